import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// "uvcParamExposure": EV and Gain with the automatic switch; folds with the section.
Column {
    id: root
    objectName: "uvcParamExposureModule"
    spacing: 8
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    Item {
        width: root.width
        height: 28
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: root.tr("Explosure")
            color: Theme.text
            font.pixelSize: Theme.fontSize
            font.bold: true
        }
        Text {
            textFormat: Text.PlainText
            objectName: "exposureFold"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: uvcConfigVM.exposureSectionOpen ? "\u25B4" : "\u25BE"
            color: Theme.textDim
            font.pixelSize: Theme.fontSize
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                cursorShape: Qt.PointingHandCursor
                onClicked: uvcConfigVM.exposureSectionOpen = !uvcConfigVM.exposureSectionOpen
            }
        }
    }
    UvcParamList {
        width: root.width
        visible: uvcConfigVM.exposureSectionOpen
        rows: uvcConfigVM.exposureParamList
    }
    UvcLockSwitch {
        objectName: "exposureLock"
        width: root.width
        visible: uvcConfigVM.supportsUvcExtLock && uvcConfigVM.exposureSectionOpen
        label: root.tr("ExposureLock")
        locked: uvcConfigVM.exposureLock
        onLockRequested: function(lock) { uvcConfigVM.exposureLock = lock }
    }
}
