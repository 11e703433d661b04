import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// A titled switch; `toggledTo(on)` when the user flips it.
Item {
    id: row
    property string title: ""
    property bool checked: false
    signal toggledTo(bool on)
    implicitHeight: 36

    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; right: toggle.left; verticalCenter: parent.verticalCenter }
        text: row.title
        color: Theme.text
        font.pixelSize: Theme.fontSize
        elide: Text.ElideRight
    }
    Switch {
        id: toggle
        objectName: row.objectName + "_switch"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        checked: row.checked
        onToggled: row.toggledTo(checked)
    }
}
