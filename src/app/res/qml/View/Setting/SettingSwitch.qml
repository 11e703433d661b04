import QtQuick
import "qrc:/qml/Theme"

// A labelled on/off switch.
Item {
    id: sw
    property string text: ""
    property bool checked: false
    signal toggled(bool value)
    implicitWidth: 360; implicitHeight: 36

    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        text: sw.text; color: Theme.text; font.pixelSize: Theme.fontSize
    }
    Rectangle {
        objectName: sw.objectName + "Track"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 44; height: 24; radius: 12
        color: sw.checked ? Theme.accent : Theme.surfaceRaised
        border.color: Theme.border
        Rectangle {
            width: 18; height: 18; radius: 9; y: 3
            x: sw.checked ? parent.width - width - 3 : 3
            color: Theme.text
        }
        MouseArea { anchors.fill: parent; onClicked: sw.toggled(!sw.checked) }
    }
}
