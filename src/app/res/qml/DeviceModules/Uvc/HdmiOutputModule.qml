import QtQuick
import "qrc:/qml/Theme"

// "hdmiOutput": the five orientations of the HDMI output; the current one and the
// connection as the controlled camera reports them.
Column {
    id: root
    objectName: "hdmiOutputModule"
    spacing: 8
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    readonly property var config: deviceInfoVM.deviceInfo.deviceCtrlConfig || ({})
    Item {
        width: root.width
        height: 28
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: root.tr("HdmiOutput")
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }
        Text {
            textFormat: Text.PlainText
            objectName: "hdmiConnection"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.config.isHdmiConnected === true ? root.tr("Connected") : root.tr("NotConnected")
            color: Theme.textDim
            font.pixelSize: Theme.fontSize - 1
        }
    }
    Flow {
        width: root.width
        spacing: 8
        Repeater {
            model: hdmiOutputVM.orientationList()
            Rectangle {
                objectName: "hdmiOrientation_" + modelData.key
                width: Math.max(96, label.implicitWidth + 16)
                height: 28
                radius: Theme.radius
                color: root.config.hdmiVideoDir === modelData.key ? Theme.accent : Theme.surfaceRaised
                border.color: Theme.border
                Text {
                    textFormat: Text.PlainText
                    id: label
                    anchors.centerIn: parent
                    text: root.tr(modelData.labelKey)
                    color: Theme.text
                    font.pixelSize: Theme.fontSize - 1
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: hdmiOutputVM.setOrientation(modelData.key)
                }
            }
        }
    }
}
