import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// The Wi-Fi provisioning dialogs: the wireless cameras on USB, the camera's networks,
// the password, the waiting and disconnecting states, the retry and the toast.
Item {
    id: wifi
    property var toast: null
    property string deviceKey: ""
    property string ssid: ""
    property bool encrypted: true
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    // A camera's arrival (a key) opens the list only while that camera is one of the
    // candidates, and the list it opened closes once no candidate is left; asked for by
    // the user (no key) it opens in any case.
    function hasCandidate(key) {
        var rows = wirelessDeviceModel.getDeviceGroupData()
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].key === key)
                return true
        return false
    }
    function openCandidates(key) {
        if (key !== "" && !hasCandidate(key)) {
            console.info("[WirelessDialogs] no candidate to provision, deviceKey: " + key)
            return
        }
        deviceKey = key
        candidates.byArrival = key !== ""
        candidates.open()
    }
    // The open dialogs, lowest first: only the top one draws the backdrop, so stacked
    // dialogs dim the window once.
    property var stack: []
    readonly property var topDialog: stack.length > 0 ? stack[stack.length - 1] : null
    function track(popup, shown) {
        var s = stack.filter(function (p) { return p !== popup })
        if (shown)
            s.push(popup)
        stack = s
    }
    component Backdrop: Rectangle {
        property var owner
        color: wifi.topDialog === owner ? Theme.backdrop : "transparent"
    }
    // The last failed join's outcome type: 4 the link's verdict (the camera took the key but
    // never joined the network in time), 5 the computer without network, another non-zero
    // value the camera's own refusal (the network refused the key).
    property int failureType: 0
    readonly property string failureKey: failureType === 4 ? "WirelessNeverJoinedTips"
                                       : failureType === 5 || failureType === 0 ? "WirelessConnectFailedTips"
                                       : "WirelessKeyRefusedTips"
    // Every provisioning dialog closes: one Cancel leaves them.
    function closeAll() {
        candidates.close(); networks.close(); passwordDialog.close(); retry.close()
        password.text = ""
    }
    // The user left the provisioning: a camera it was for that is still on USB and not yet
    // in the camera list is used over USB, as the failure texts offer.
    function leave(keys) {
        for (var i = 0; i < keys.length; ++i)
            if (keys[i] !== "")
                wirelessDeviceModel.leaveProvisioning(keys[i])
        closeAll()
    }
    function bars(strength) { return strength <= 190 ? 1 : (strength <= 223 ? 2 : 3) }
    function join(key, name, isEncrypted) {
        deviceKey = key
        ssid = name
        encrypted = isEncrypted
        if (isEncrypted) {
            password.text = ""
            passwordDialog.open()
        } else {
            wirelessDeviceModel.connectedNetwork(key, name, "", "", false, false)
        }
    }

    Timer {
        interval: 30000
        repeat: true
        running: candidates.visible || networks.visible || passwordDialog.visible || foundCameras.visible
        onTriggered: wirelessDeviceModel.scanNetDevice()
    }
    Connections {
        target: typeof wirelessDeviceModel !== "undefined" ? wirelessDeviceModel : null
        function onSigConnectedResult(deviceKey, isConnected, wiFiSsid, wiFiPwd, wiFiIsEncrypted, type) {
            if (isConnected) {
                wifi.closeAll()
                return
            }
            wifi.deviceKey = deviceKey
            wifi.ssid = wiFiSsid
            wifi.encrypted = wiFiIsEncrypted
            wifi.failureType = type === undefined ? 0 : type
            password.text = ""
            retry.open()
        }
        function onSigShowConfigWifiDlg(deviceKey, deviceName, deviceImgUrl) {
            wifi.deviceKey = deviceKey
            wirelessNetworkModel.clearAllNetWork()
            wirelessDeviceModel.scanWifi(deviceKey)
            networks.open()
        }
        function onSigShowWirelessReconnectFailedToast() {
            if (wifi.toast) wifi.toast.show(wifi.tr("WirelessReconnectFailedTip"))
        }
        function onSigFoundNetDeviceAdded(deviceName, isAdded) {
            // Added: the list has done its work and the new camera's tile is on the page.
            if (isAdded)
                foundCameras.close()
            if (wifi.toast) wifi.toast.show(wifi.tr(isAdded ? "FoundNetCameraAdded" : "FoundNetCameraAddFailed") + " " + deviceName)
        }
    }

    component Panel: Popup {
        id: panel
        modal: true
        Overlay.modal: Backdrop { owner: panel }
        onVisibleChanged: wifi.track(panel, visible)
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, wifi.width - 40)
        padding: 18
        background: Rectangle { radius: Theme.radius; color: Theme.surface; border.color: Theme.border }
    }

    Panel {
        id: candidates
        objectName: "wirelessCandidatesDialog"
        readonly property var rows: visible ? wirelessDeviceModel.deviceGroupData : []
        property var keys: []
        property bool byArrival: false
        onRowsChanged: {
            var k = []
            for (var i = 0; i < rows.length; ++i)
                k.push(rows[i].key)
            if (k.join("\n") !== keys.join("\n"))
                keys = k
            if (visible && byArrival && k.length === 0) {
                console.info("[WirelessDialogs] the camera to provision left, the list closes")
                close()
            }
        }
        function row(key) {
            for (var i = 0; i < rows.length; ++i)
                if (rows[i].key === key)
                    return rows[i]
            return ({})
        }
        contentItem: Column {
            spacing: 10
            Text { textFormat: Text.PlainText; text: wifi.tr("ConnectWirelessDevice"); color: Theme.text; font.pixelSize: Theme.titleSize }
            Text {
                objectName: "noWirelessCandidate"
                textFormat: Text.PlainText
                width: candidates.availableWidth
                visible: candidates.visible && candidates.keys.length === 0
                text: wifi.tr("NoWirelessCandidateTips")
                color: Theme.textDim
                font.pixelSize: Theme.fontSize
                wrapMode: Text.Wrap
            }
            // One row per camera key: a refresh of a camera's record (battery, network
            // flags) updates its row in place, so a click under way is not lost.
            Repeater {
                model: candidates.keys
                Rectangle {
                    objectName: "candidate_" + index
                    readonly property var candidate: candidates.row(modelData)
                    width: candidates.availableWidth
                    height: 52
                    radius: Theme.radius
                    color: Theme.surfaceRaised
                    Component.onCompleted: wirelessDeviceModel.refreshIsSameNetAsComputer(modelData)
                    Text {
                        textFormat: Text.PlainText
                        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        width: parent.width - 200
                        elide: Text.ElideRight
                        text: candidate.name || ""
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                    }
                    Row {
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        spacing: 6
                        VnButton {
                            objectName: "useNetwork_" + index
                            enabled: wirelessNetworkModel.hasNetwork || !wirelessNetworkModel.isComputerUseWifi
                            text: enabled ? wifi.tr("UseNetwork") : wifi.tr("PleaseCheckNetwork")
                            onClicked: {
                                if (candidate.computerWiFiIsConfigured && wirelessNetworkModel.isComputerUseWifi) {
                                    wirelessDeviceModel.isWirelessConnDlgLoading = true
                                    wirelessDeviceModel.currentConnectingDeviceKey = modelData
                                    wirelessDeviceModel.connectedNetworkWithoutPwd(modelData)
                                } else {
                                    wirelessDeviceModel.toShowConfigWifiDlg(modelData, candidate.name, candidate.imgUrl)
                                }
                            }
                        }
                        VnButton {
                            objectName: "useUsb_" + index
                            text: wifi.tr("UseUsb")
                            onClicked: { wirelessDeviceModel.connectedWithUsb(modelData); candidates.close() }
                        }
                    }
                }
            }
            // Same height as the one Cancel button: the rows above keep their places.
            Row {
                anchors.right: parent.right
                spacing: 10
                VnButton {
                    objectName: "showFoundNetCameras"
                    text: wifi.tr("FoundNetCameras")
                    onClicked: { candidates.close(); foundCameras.open() }
                }
                VnButton { objectName: "candidatesCancel"; text: wifi.tr("Cancel"); onClicked: wifi.leave(candidates.keys) }
            }
        }
    }

    // Cameras that answer on the network but have no record yet: added here, linked once verified.
    Panel {
        id: foundCameras
        objectName: "foundNetCamerasDialog"
        readonly property var found: visible ? wirelessDeviceModel.foundNetDevices : []
        // Opening the list looks for cameras on the network at once.
        onOpened: wirelessDeviceModel.scanNetDevice()
        contentItem: Column {
            spacing: 10
            Text { textFormat: Text.PlainText; text: wifi.tr("FoundNetCameras"); color: Theme.text; font.pixelSize: Theme.titleSize }
            Text {
                objectName: "noFoundNetCamera"
                textFormat: Text.PlainText
                width: foundCameras.availableWidth
                visible: foundCameras.found.length === 0
                text: wifi.tr("NoFoundNetCameraTips")
                color: Theme.textDim
                font.pixelSize: Theme.fontSize
                wrapMode: Text.Wrap
            }
            ListView {
                objectName: "foundNetCameraList"
                width: foundCameras.availableWidth
                height: Math.min(contentHeight, 240)
                spacing: 6
                clip: true
                model: foundCameras.found
                delegate: Rectangle {
                    objectName: "foundNetCamera_" + index
                    property string text: modelData.name
                    width: ListView.view.width
                    height: 52
                    radius: Theme.radius
                    color: Theme.surfaceRaised
                    Column {
                        anchors { left: parent.left; leftMargin: 10; right: addButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; text: modelData.name; color: Theme.text; font.pixelSize: Theme.fontSize }
                        Text { textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; text: modelData.model; color: Theme.textDim; font.pixelSize: Theme.fontSize - 2 }
                    }
                    VnButton {
                        id: addButton
                        objectName: "addFoundNetCamera_" + index
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        enabled: !modelData.adding
                        text: modelData.adding ? wifi.tr("Connecting") : wifi.tr("AddFoundNetCamera")
                        onClicked: {
                            // Refused at once: the camera left the list (a rescan) or got a record meanwhile.
                            if (!wirelessDeviceModel.addFoundNetDevice(modelData.index) && wifi.toast)
                                wifi.toast.show(wifi.tr("FoundNetCameraAddFailed") + " " + modelData.name)
                        }
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                VnButton { objectName: "searchNetCameras"; text: wifi.tr("SearchNetCameras"); onClicked: wirelessDeviceModel.scanNetDevice() }
                VnButton { objectName: "foundNetCamerasClose"; text: wifi.tr("Close"); onClicked: foundCameras.close() }
            }
        }
    }

    Panel {
        id: networks
        objectName: "wirelessNetworksDialog"
        property bool loading: wirelessNetworkModel.count === 0 && !loadLimit.expired
        onOpened: loadLimit.restart()
        Timer { id: loadLimit; interval: 10000; property bool expired: false; onRunningChanged: if (running) expired = false; onTriggered: expired = true }
        contentItem: Column {
            spacing: 8
            Text { textFormat: Text.PlainText; text: wifi.tr("ChooseNetwork"); color: Theme.text; font.pixelSize: Theme.titleSize }
            // The computer's own network, when it is on Wi-Fi.
            VnButton {
                objectName: "hostNetwork"
                visible: wirelessNetworkModel.isComputerUseWifi && wirelessNetworkModel.hostWifiName !== ""
                text: Theme.noMnemonic(wirelessNetworkModel.hostWifiName)
                onClicked: wifi.join(wifi.deviceKey, wirelessNetworkModel.hostWifiName, wirelessNetworkModel.isComputerWifiEncrypt)
            }
            BusyIndicator { visible: networks.loading; running: visible; height: 32; width: 32 }
            ListView {
                objectName: "networkList"
                width: networks.availableWidth
                height: Math.min(contentHeight, 240)
                clip: true
                model: wirelessNetworkModel
                delegate: Rectangle {
                    objectName: "network_" + ssid
                    width: ListView.view.width
                    height: 36
                    color: mouse.containsMouse ? Theme.surfaceRaised : "transparent"
                    Row {
                        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                        spacing: 8
                        Row {
                            spacing: 2
                            anchors.verticalCenter: parent.verticalCenter
                            Repeater {
                                model: 3
                                Rectangle {
                                    width: 4; height: 6 + index * 4
                                    anchors.bottom: parent.bottom
                                    color: index < wifi.bars(signalStrength) ? Theme.accent : Theme.border
                                }
                            }
                        }
                        Text { textFormat: Text.PlainText; text: ssid + (isEncrypted ? "  · " + wifi.tr("Encrypted") : ""); color: Theme.text; font.pixelSize: Theme.fontSize }
                    }
                    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: wifi.join(wifi.deviceKey, ssid, isEncrypted) }
                }
            }
            VnButton { objectName: "networksCancel"; anchors.right: parent.right; text: wifi.tr("Cancel"); onClicked: networks.close() }
        }
    }

    Panel {
        id: passwordDialog
        objectName: "wirelessPasswordDialog"
        contentItem: Column {
            spacing: 10
            Text { textFormat: Text.PlainText; width: passwordDialog.availableWidth; text: wifi.tr("EnterPassword") + " " + wifi.ssid; color: Theme.text; font.pixelSize: Theme.fontSize; elide: Text.ElideRight }
            VnTextField { id: password; objectName: "wirelessPassword"; width: passwordDialog.availableWidth; secret: true }
            Row {
                anchors.right: parent.right
                spacing: 10
                VnButton { objectName: "wirelessPasswordCancel"; text: wifi.tr("Cancel"); onClicked: wifi.leave([wifi.deviceKey]) }
                VnButton {
                    objectName: "wirelessJoin"
                    primary: true
                    text: wifi.tr("Connect")
                    enabled: password.text.length > 0
                    onClicked: {
                        passwordDialog.close()
                        wirelessDeviceModel.connectedNetwork(wifi.deviceKey, wifi.ssid, "", password.text, true, false)
                        password.text = ""
                    }
                }
            }
        }
    }

    Panel {
        id: waiting
        objectName: "wirelessWaitingDialog"
        closePolicy: Popup.NoAutoClose
        visible: typeof wirelessDeviceModel !== "undefined" && (wirelessDeviceModel.isWirelessConnDlgLoading || wirelessDeviceModel.isWirelessDisconnDlgLoading)
        readonly property bool connecting: visible && wirelessDeviceModel.isWirelessConnDlgLoading
        readonly property string connectingKey: wirelessDeviceModel.currentConnectingDeviceKey
        // The connect's time limit counted down as the model runs it (restarted with the key).
        property double deadline: 0
        property int secondsLeft: 0
        function restartCountdown() {
            deadline = Date.now() + wirelessDeviceModel.connectWaitMs
            secondsLeft = Math.ceil(wirelessDeviceModel.connectWaitMs / 1000)
        }
        onConnectingChanged: if (connecting) restartCountdown()
        onConnectingKeyChanged: if (connecting && connectingKey !== "") restartCountdown()
        Timer {
            interval: 1000
            repeat: true
            running: waiting.connecting
            onTriggered: waiting.secondsLeft = Math.max(0, Math.ceil((waiting.deadline - Date.now()) / 1000))
        }
        contentItem: Column {
            spacing: 10
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: waiting.visible }
            Text {
                textFormat: Text.PlainText
                width: waiting.availableWidth
                horizontalAlignment: Text.AlignHCenter
                text: wirelessDeviceModel.isWirelessDisconnDlgLoading ? wifi.tr("Disconnecting") : wifi.tr("Connecting")
                color: Theme.text
                font.pixelSize: Theme.fontSize
            }
            Text {
                objectName: "wirelessTimeLeft"
                textFormat: Text.PlainText
                width: waiting.availableWidth
                visible: waiting.connecting
                horizontalAlignment: Text.AlignHCenter
                text: wifi.tr("WirelessConnectTimeLeft").arg(Math.floor(waiting.secondsLeft / 60) + ":"
                                                             + ("0" + waiting.secondsLeft % 60).slice(-2))
                color: Theme.textDim
                font.pixelSize: Theme.fontSize
            }
            VnButton {
                objectName: "wirelessWaitingCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: wifi.tr("Cancel")
                onClicked: {
                    if (wirelessDeviceModel.isWirelessDisconnDlgLoading)
                        wirelessDeviceModel.cancelDisconnect(wirelessDeviceModel.currentDisconnectingDeviceKey)
                    else
                        wirelessDeviceModel.cancelConnectWireless(wirelessDeviceModel.currentConnectingDeviceKey)
                }
            }
        }
    }

    VnDialog {
        id: retry
        objectName: "wirelessRetryDialog"
        Overlay.modal: Backdrop { owner: retry }
        onVisibleChanged: wifi.track(retry, visible)
        title: wifi.tr("WirelessConnectFailed")
        text: wifi.tr(wifi.failureKey).arg(wifi.ssid)
        rejectText: wifi.tr("Cancel")
        acceptText: wifi.tr("Retry")
        onAccepted: {
            // A new try starts from an empty key.
            password.text = ""
            if (wifi.encrypted)
                passwordDialog.open()
            else
                wirelessDeviceModel.connectedNetwork(wifi.deviceKey, wifi.ssid, "", "", false, false)
        }
        onRejected: wifi.leave([wifi.deviceKey])
    }
}
