import QtQuick
import "qrc:/qml/Theme"

// "uvcAdvanceParam": the advanced and focus rows, the focus lock and the zoom value.
Column {
    id: root
    objectName: "uvcAdvanceParamModule"
    spacing: 8
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    UvcParamList {
        width: root.width
        rows: uvcConfigVM.advanceUvcParamList
    }
    UvcParamList {
        width: root.width
        rows: uvcConfigVM.focusParamList
    }
    UvcLockSwitch {
        objectName: "focusLock"
        width: root.width
        visible: uvcConfigVM.supportsUvcExtLock
        label: root.tr("FocusLock")
        locked: uvcConfigVM.focusLock
        onLockRequested: function(lock) { uvcConfigVM.focusLock = lock }
    }
    Item {
        width: root.width
        height: 28
        visible: uvcConfigVM.zoomFilterValue !== 0
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: root.tr("Zoom")
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }
        Text {
            textFormat: Text.PlainText
            objectName: "zoomValue"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: uvcConfigVM.zoomFilterValue.toFixed(1) + "x"
            color: Theme.textDim
            font.pixelSize: Theme.fontSize
        }
    }
}
