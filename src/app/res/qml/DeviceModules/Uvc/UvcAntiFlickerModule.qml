import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// "uvcAdvanceAntiFlicker": automatic or a fixed 50/60 Hz; applies only while exposure is
// automatic. Folds together with the exposure section.
Column {
    id: root
    objectName: "uvcAntiFlickerModule"
    spacing: 6
    visible: uvcConfigVM.exposureSectionOpen
    enabled: uvcConfigVM.antiFlickerEnabled
    opacity: enabled ? 1 : 0.5
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    Item {
        width: root.width
        height: 32
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: root.tr("AntiFlicker")
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }
        Switch {
            objectName: "antiFlickerAuto"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.tr("Auto")
            checked: uvcConfigVM.antiFlickerAutoMode
            onToggled: {
                var wanted = checked
                checked = Qt.binding(function() { return uvcConfigVM.antiFlickerAutoMode })
                uvcConfigVM.setAntiFlickerAutoMode(wanted)
                if (!uvcConfigVM.hasAntiFlickerAutoCapability)
                    uvcConfigVM.commitSonixParam("PowerLineFrequency")
            }
        }
    }
    Row {
        spacing: 8
        visible: !uvcConfigVM.antiFlickerAutoMode
        Repeater {
            model: ["50Hz", "60Hz"]
            Rectangle {
                objectName: "antiFlicker_" + modelData
                width: 72
                height: 28
                radius: Theme.radius
                color: uvcConfigVM.activeAntiFlicker === modelData ? Theme.accent : Theme.surfaceRaised
                border.color: Theme.border
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: modelData
                    color: Theme.text
                    font.pixelSize: Theme.fontSize - 1
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: uvcConfigVM.changeActiveAntiFlicker(modelData)
                }
            }
        }
    }
}
