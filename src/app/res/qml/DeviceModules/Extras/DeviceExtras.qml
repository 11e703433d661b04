import QtCore
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// The device page's microphone and SD-card modules, the firmware-upgrade dialog and the
// Wi-Fi provisioning dialogs. Fills the page; its dialogs open over it.
Item {
    id: extras
    property var toast: null
    readonly property bool ready: typeof deviceMicInfoVM !== "undefined"

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    function byValue() {
        if (!ready)
            return {}
        return {
            "microphoneWired": micModule,
            "microphoneWireless": micModule,
            "sdRecordingQty": sdRecordingModule,
            "sdInfo": sdInfoModule
        }
    }
    function openUpgrade(deviceKey) {
        firmwareUpgradeVM.setUpgradeDevice(deviceKey)
        upgradeDialog.open()
    }
    function gainMin() {
        if (typeof ptzDeviceOptVM !== "undefined" && ptzDeviceOptVM.wirelessGainMax !== undefined)
            return ptzDeviceOptVM.wirelessGainMin
        var m = deviceMicInfoVM.deviceMicInfo.deviceMicGainMin
        return m !== undefined ? m : 0
    }
    function gainMax() {
        if (typeof ptzDeviceOptVM !== "undefined" && ptzDeviceOptVM.wirelessGainMax !== undefined)
            return ptzDeviceOptVM.wirelessGainMax
        var m = deviceMicInfoVM.deviceMicInfo.deviceMicGainMax
        return m !== undefined ? m : 100
    }

    // ---- Microphone.
    Component {
        id: micModule
        Column {
            id: micPanel
            objectName: "micPanel"
            spacing: 8
            readonly property var info: deviceMicInfoVM.deviceMicInfo
            Component.onCompleted: deviceMicInfoVM.setAudioPanelVisible(micPanel, visible)
            onVisibleChanged: deviceMicInfoVM.setAudioPanelVisible(micPanel, visible)
            Component.onDestruction: deviceMicInfoVM.setAudioPanelVisible(micPanel, false)
            Text { textFormat: Text.PlainText; text: extras.tr("Microphone"); color: Theme.text; font.pixelSize: Theme.fontSize }
            Flow {
                width: micPanel.width
                spacing: 8
                visible: deviceMicInfoVM.deviceMicOptions.length > 0
                Repeater {
                    model: deviceMicInfoVM.deviceMicOptions
                    VnButton {
                        objectName: "micInput_" + modelData.value
                        text: modelData.label
                        primary: micPanel.info.deviceMicType === modelData.value
                        onClicked: deviceMicInfoVM.changeActiveDeviceMic("", modelData.value)
                    }
                }
            }
            Row {
                spacing: 8
                Text { textFormat: Text.PlainText; width: 90; text: extras.tr("Gain"); color: Theme.textDim; font.pixelSize: Theme.fontSize }
                Slider {
                    objectName: "micGain"
                    width: Math.max(120, micPanel.width - 160)
                    from: extras.gainMin(); to: extras.gainMax()
                    value: micPanel.info.deviceMicGain !== undefined ? micPanel.info.deviceMicGain : from
                    enabled: micPanel.info.isAutoGain !== true
                    onMoved: deviceMicInfoVM.changeDeviceMicGain("", value)
                }
            }
            Row {
                spacing: 8
                Text { textFormat: Text.PlainText; width: 90; text: extras.tr("Volume"); color: Theme.textDim; font.pixelSize: Theme.fontSize }
                Slider {
                    objectName: "micVolume"
                    width: Math.max(120, micPanel.width - 160)
                    from: 0; to: 100; stepSize: 1
                    value: micPanel.info.deviceVolume !== undefined ? Math.round(micPanel.info.deviceVolume * 100) : 0
                    onMoved: deviceMicInfoVM.changeDeviceVolume("", Math.round(value))
                }
                Text { textFormat: Text.PlainText; text: Math.round(micPanel.info.deviceVolume * 100 || 0); color: Theme.text; font.pixelSize: Theme.fontSize }
            }
            Row {
                spacing: 8
                Switch {
                    objectName: "micAgc"
                    checked: micPanel.info.isAutoGain === true
                    onToggled: deviceMicInfoVM.changeIsAutoGain("", checked)
                }
                Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: extras.tr("AutoGain"); color: Theme.text; font.pixelSize: Theme.fontSize }
                // The mute button's fill rises with the input level.
                Rectangle {
                    objectName: "micMute"
                    width: 36; height: 36; radius: 18
                    color: Theme.surfaceRaised
                    border.color: micPanel.info.isMute === true ? Theme.danger : Theme.border
                    clip: true
                    Rectangle {
                        objectName: "micLevelFill"
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: parent.height * deviceMicInfoVM.micLevel / 100
                        color: Theme.accent
                        opacity: 0.6
                        Behavior on height { NumberAnimation { duration: 80 } }
                    }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: micPanel.info.isMute === true ? "✕" : "♪"; color: Theme.text }
                    MouseArea { anchors.fill: parent; onClicked: deviceMicInfoVM.toggleMicIsMute("") }
                }
            }
        }
    }

    // ---- SD-card recording.
    Component {
        id: sdRecordingModule
        Column {
            id: sdPanel
            objectName: "sdRecordingPanel"
            spacing: 8
            readonly property var rec: sdCardOptVM.sdCardRecordInfo
            readonly property bool recording: rec.sdRecordSta === 1
            readonly property bool listsReady: sdCardOptVM.sdRecordResolutions.length > 0
                                               && sdCardOptVM.sdRecordFpsOptions.length > 0
            Text { textFormat: Text.PlainText; text: extras.tr("SdRecording"); color: Theme.text; font.pixelSize: Theme.fontSize }
            Repeater {
                model: [
                    { name: "sdResolution", title: "Resolution", list: sdCardOptVM.sdRecordResolutions, key: "sdRecordResolution" },
                    { name: "sdFps", title: "FrameRate", list: sdCardOptVM.sdRecordFpsOptions, key: "sdRecordFps" },
                    { name: "sdSegment", title: "MaxFileLength", list: sdCardOptVM.sdRecordSegDurationOptions, key: "sdRecordSegDuration" }
                ]
                Column {
                    width: sdPanel.width
                    spacing: 4
                    readonly property var rowData: modelData
                    Text { textFormat: Text.PlainText; text: extras.tr(rowData.title); color: Theme.textDim; font.pixelSize: Theme.fontSize }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: rowData.list
                            VnButton {
                                objectName: rowData.name + "_" + modelData.value
                                text: modelData.label
                                primary: sdPanel.rec[rowData.key] === modelData.value
                                enabled: !sdPanel.recording && (rowData.key === "sdRecordSegDuration" || sdPanel.listsReady)
                                onClicked: {
                                    if (sdPanel.rec[rowData.key] === modelData.value)
                                        return
                                    if (rowData.key === "sdRecordResolution")
                                        sdCardOptVM.changeSdRecordResolution("", modelData.value)
                                    else if (rowData.key === "sdRecordFps")
                                        sdCardOptVM.changeSdRecordFps("", modelData.value)
                                    else
                                        sdCardOptVM.changeSdRecordSegDuration("", modelData.value)
                                }
                            }
                        }
                    }
                }
            }
            Row {
                spacing: 8
                Switch {
                    objectName: "sdRecordSwitch"
                    checked: sdPanel.recording
                    enabled: sdPanel.recording || sdPanel.listsReady
                    onToggled: sdCardOptVM.toggleRecord("")
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: sdPanel.recording ? (sdPanel.rec.recordTimeStr || "") : extras.tr("StartRecording")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: !sdPanel.listsReady
                width: sdPanel.width
                wrapMode: Text.Wrap
                text: extras.tr("SdRecordNotAvailable")
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 1
            }
        }
    }
    Component {
        id: sdInfoModule
        Column {
            id: sdInfoPanel
            objectName: "sdInfoPanel"
            spacing: 6
            Component.onCompleted: sdCardOptVM.timedFetchSdInfo("", true)
            Component.onDestruction: sdCardOptVM.timedFetchSdInfo("", false)
            readonly property var card: deviceInfoVM.deviceInfo.sdCardInfo || ({})
            Text { textFormat: Text.PlainText; text: extras.tr("SdCard"); color: Theme.text; font.pixelSize: Theme.fontSize }
            Text {
                textFormat: Text.PlainText
                objectName: "sdCapacity"
                text: sdInfoPanel.card.isMounted === true
                      ? (sdInfoPanel.card.usedSpaceStr + " / " + sdInfoPanel.card.totalSpaceStr)
                      : extras.tr("SdCardUnMounted")
                color: Theme.textDim
                font.pixelSize: Theme.fontSize
            }
        }
    }
    Connections {
        target: extras.ready ? sdCardOptVM : null
        function onSigShowSdCardRecordAbnormalToast(deviceKey, errTips) { if (extras.toast) extras.toast.show(errTips) }
        function onSigShowSdCardRecordAbnormalDlg(deviceKey, errTips) { noticeDialog.text = errTips; noticeDialog.openFor(deviceKey) }
    }
    VnDialog { id: noticeDialog; objectName: "deviceExtrasNotice" }

    // ---- Firmware upgrade.
    Popup {
        id: upgradeDialog
        objectName: "firmwareUpgradeDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, extras.width - 40)
        padding: 20
        // Held open only while the upgrade runs; once it has ended Escape closes it as Close does.
        closePolicy: status === 1 ? Popup.NoAutoClose : Popup.CloseOnEscape
        focus: true
        background: Rectangle { radius: Theme.radius; color: Theme.surface; border.color: Theme.border }
        readonly property int status: extras.ready ? firmwareUpgradeVM.upgradeStatusNum : 0
        readonly property string key: extras.ready ? firmwareUpgradeVM.upgradingDeviceKey : ""
        readonly property string failureKey: extras.ready ? firmwareUpgradeVM.upgradeFailureKey : ""
        onOpened: console.info("[DeviceExtras] upgrade dialog opened")
        onClosed: {
            console.info("[DeviceExtras] upgrade dialog closed")
            if (extras.ready && (status !== 0 || key !== ""))
                firmwareUpgradeVM.cancelUpgrade()
        }
        readonly property int fileCount: extras.ready ? firmwareUpgradeVM.offlineUpgradeFileCount(key) : 0
        property var pendingVerdict: ({})
        // The name the device card shows: the user's own name first.
        function deviceName() {
            if (!extras.ready || key === "")
                return ""
            var info = deviceInfoVM.getInfoByKey(key)
            return info.customDeviceName || info.deviceName || ""
        }
        property string pendingPath: ""
        function startOffline(path, isDir) {
            var v = isDir ? firmwareUpgradeVM.inspectOfflineFirmwareDir(key, path)
                          : firmwareUpgradeVM.inspectOfflineFirmware(key, path)
            pendingPath = path
            pendingVerdict = v
            if (v.blocking) {
                var warn = v.level === "unsupported" ? extras.tr("FirmwareUnsupportedTips")
                                                     : extras.tr("FirmwareModelChangeTips")
                confirmDialog.text = warn.replace("%1", v.pidText)
                        + (v.weakEvidence ? "\n" + extras.tr("FirmwareWeakEvidenceTips") : "")
                confirmDialog.isDir = isDir
                console.info("[DeviceExtras] offline upgrade asks for confirmation, level: " + v.level
                             + " pid: " + v.pidText + " text: " + confirmDialog.text)
                confirmDialog.open()
                return
            }
            launch(isDir)
        }
        function launch(isDir) {
            firmwareUpgradeVM.setUpgradeDevice(key)
            if (isDir)
                firmwareUpgradeVM.startOfflineUpgradeFromDir(key, pendingPath)
            else
                firmwareUpgradeVM.startOfflineUpgrade(key, pendingPath)
        }
        contentItem: Column {
            spacing: 12
            Text {
                textFormat: Text.PlainText
                width: upgradeDialog.availableWidth
                text: extras.tr("FirmwareUpgrade") + "  " + upgradeDialog.deviceName()
                color: Theme.text
                font.pixelSize: Theme.titleSize
                elide: Text.ElideRight
            }
            Text {
                id: upgradeStatusText
                textFormat: Text.PlainText
                objectName: "upgradeStatusText"
                width: upgradeDialog.availableWidth
                wrapMode: Text.Wrap
                color: upgradeDialog.status === 3 ? Theme.danger : Theme.textDim
                font.pixelSize: Theme.fontSize
                text: upgradeDialog.status === 1 ? extras.tr("Upgrading") + " " + firmwareUpgradeVM.upgradeProgress + "%"
                    : upgradeDialog.status === 2 ? extras.tr("UpgradeSuccess")
                    : upgradeDialog.status === 3 ? extras.tr("UpgradeFailed")
                    : extras.tr("UpgradeTips")
                onTextChanged: if (upgradeDialog.status === 2 || upgradeDialog.status === 3)
                                   console.info("[DeviceExtras] upgrade dialog shows: " + upgradeStatusText.text)
            }
            // Why it failed and what to do, when the upgrade says.
            Text {
                textFormat: Text.PlainText
                objectName: "upgradeFailureText"
                width: upgradeDialog.availableWidth
                visible: upgradeDialog.status === 3 && upgradeDialog.failureKey !== ""
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: Theme.fontSize
                text: visible ? extras.tr(upgradeDialog.failureKey) : ""
                onTextChanged: if (text !== "") console.info("[DeviceExtras] upgrade failure shows: " + text)
            }
            ProgressBar {
                objectName: "upgradeProgress"
                width: upgradeDialog.availableWidth
                visible: upgradeDialog.status === 1
                from: 0; to: 100
                value: extras.ready ? firmwareUpgradeVM.upgradeProgress : 0
            }
            Flow {
                width: upgradeDialog.availableWidth
                spacing: 8
                visible: upgradeDialog.status === 0 && upgradeDialog.fileCount > 0
                VnButton {
                    objectName: "offlineFileButton"
                    visible: upgradeDialog.fileCount === 1
                    text: extras.tr("OfflineUpgradeFile")
                    onClicked: fileDialog.open()
                }
                VnButton {
                    objectName: "offlineDirButton"
                    visible: upgradeDialog.fileCount > 1
                    text: extras.tr("OfflineUpgradeFolder")
                    onClicked: folderDialog.open()
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                VnButton {
                    objectName: "upgradeClose"
                    visible: upgradeDialog.status !== 1
                    text: extras.tr("Close")
                    onClicked: { firmwareUpgradeVM.cancelUpgrade(); upgradeDialog.close() }
                }
                VnButton {
                    objectName: "upgradeStart"
                    visible: upgradeDialog.status === 0
                    primary: true
                    text: extras.tr("Upgrade")
                    onClicked: firmwareUpgradeVM.startUpgrade(upgradeDialog.key)
                }
                VnButton {
                    objectName: "upgradeOk"
                    visible: upgradeDialog.status === 2
                    primary: true
                    text: extras.tr("OK")
                    onClicked: { firmwareUpgradeVM.initUpgradeStatus(); upgradeDialog.close() }
                }
            }
        }
    }
    VnDialog {
        id: confirmDialog
        objectName: "offlineConfirmDialog"
        property bool isDir: false
        title: extras.tr("FirmwareUpgrade")
        rejectText: extras.tr("Cancel")
        acceptText: extras.tr("ContinueUpgrade")
        onAccepted: upgradeDialog.launch(isDir)
        onRejected: console.info("[DeviceExtras] offline upgrade declined, nothing started")
    }
    // The choosers open in the user's home, not in the program's working folder.
    FileDialog {
        id: fileDialog
        currentFolder: StandardPaths.standardLocations(StandardPaths.HomeLocation)[0]
        onAccepted: upgradeDialog.startOffline(decodeURIComponent(selectedFile.toString().replace(/^file:\/\//, "")), false)
    }
    FolderDialog {
        id: folderDialog
        currentFolder: StandardPaths.standardLocations(StandardPaths.HomeLocation)[0]
        onAccepted: upgradeDialog.startOffline(decodeURIComponent(selectedFolder.toString().replace(/^file:\/\//, "")), true)
    }
    Connections {
        target: extras.ready ? firmwareUpgradeVM : null
        function onSigShowFirmwareUpgradeAbnormalDlg(deviceKey, errTips) { noticeDialog.text = errTips; noticeDialog.openFor(deviceKey) }
    }

    // ---- Wi-Fi provisioning.
    WirelessDialogs {
        id: wireless
        anchors.fill: parent
        visible: extras.ready
        toast: extras.toast
    }
    function openWirelessCandidates(deviceKey) { if (ready) wireless.openCandidates(deviceKey) }
}
