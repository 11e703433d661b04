import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// A titled row of buttons, one per option item; the one whose value equals `selected`
// is marked. `chosen(value)` when the user clicks one.
Column {
    id: row
    property string title: ""
    property var options: []
    property var selected: undefined
    signal chosen(var value)
    spacing: 6

    Text {
        textFormat: Text.PlainText
        text: row.title
        color: Theme.textDim
        font.pixelSize: Theme.fontSize
        elide: Text.ElideRight
        width: row.width
    }
    Flow {
        width: row.width
        spacing: 8
        Repeater {
            model: row.options
            VnButton {
                objectName: row.objectName + "_" + modelData.value
                text: modelData.label
                primary: row.selected !== undefined && modelData.value === row.selected
                onClicked: row.chosen(modelData.value)
            }
        }
    }
}
