import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// One extension-unit lock of the controlled camera; flips when the camera confirms.
Item {
    id: root
    property string label: ""
    property bool locked: false
    signal lockRequested(bool lock)
    implicitHeight: 32
    implicitWidth: 240
    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        text: root.label
        color: Theme.text
        font.pixelSize: Theme.fontSize
    }
    Switch {
        objectName: "lockSwitch"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        checked: root.locked
        onToggled: {
            var wanted = checked
            checked = Qt.binding(function() { return root.locked })
            root.lockRequested(wanted)
        }
    }
}
