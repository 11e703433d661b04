import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// "detailEnhancement": multi-spectral colour restoration and HDR of the controlled camera.
Column {
    id: root
    objectName: "detailEnhancementModule"
    spacing: 6
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    readonly property var config: deviceInfoVM.deviceInfo.deviceCtrlConfig || ({})
    Repeater {
        model: [
            { name: "multiSpectral", label: "MultiSpectral", field: "isMultiSpectralOpen" },
            { name: "hdr", label: "HDR", field: "isHdrOpen" }
        ]
        Item {
            width: root.width
            height: 32
            Text {
                textFormat: Text.PlainText
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: root.tr(modelData.label)
                color: Theme.text
                font.pixelSize: Theme.fontSize
            }
            Switch {
                objectName: "detail_" + modelData.name
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                checked: root.config[modelData.field] === true
                onToggled: {
                    var wanted = checked
                    checked = Qt.binding(function() { return root.config[modelData.field] === true })
                    if (modelData.name === "hdr")
                        detailEnhancementVM.setHdr(wanted)
                    else
                        detailEnhancementVM.setMultiSpectral(wanted)
                }
            }
        }
    }
}
