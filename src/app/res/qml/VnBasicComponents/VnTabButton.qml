import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// A tab of a TabBar in the app's colours; the current one is underlined.
TabButton {
    id: tab
    implicitHeight: 34
    font.pixelSize: Theme.fontSize
    contentItem: Text {
        textFormat: Text.PlainText
        text: tab.text
        font: tab.font
        color: tab.checked ? Theme.text : Theme.textDim
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        color: "transparent"
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 2
            color: tab.checked ? Theme.accent : Theme.border
        }
    }
}
