import QtQuick

// "uvcParamColor": white balance with its stops and automatic switch, then the colour
// rows; folds together with the exposure section.
Column {
    id: root
    objectName: "uvcParamColorModule"
    spacing: 8
    visible: uvcConfigVM.exposureSectionOpen
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    UvcParamList {
        width: root.width
        rows: uvcConfigVM.colorParamList
    }
    UvcLockSwitch {
        objectName: "whiteBalanceLock"
        width: root.width
        visible: uvcConfigVM.supportsUvcExtLock
        label: root.tr("WhiteBalanceLock")
        locked: uvcConfigVM.whiteBalanceLock
        onLockRequested: function(lock) { uvcConfigVM.whiteBalanceLock = lock }
    }
}
