import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"
import "qrc:/qml/View/Ptz"

// The device page: the camera grid on the left, the controlled camera's setting tabs on
// the right, the remote entry in the header.
Rectangle {
    id: page
    objectName: "devicePage"
    color: Theme.background
    signal closeRequested()

    readonly property var wirelessTypes: [0x00DD, 0x0117, 0x0126]
    readonly property string controlledKey: videoDeviceVM.controlledDeviceKey
    property int currentTab: 0

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    // The wireless-connection dialog: the Wi-Fi-capable cameras on USB, each to be given a
    // network (provisioning) or taken over USB.
    function showWirelessConnect(deviceKey) {
        console.info("[DevicePage] wireless-connection dialog for " + deviceKey)
        if (extrasLoader.item)
            extrasLoader.item.openWirelessCandidates(deviceKey)
        else
            wirelessDialog.openFor(deviceKey)
    }
    function isWirelessCapable(key) {
        var info = deviceInfoVM.getInfoByKey(key)
        return info.deviceType !== undefined && wirelessTypes.indexOf(info.deviceType) >= 0
    }

    // Setting modules by their value; a value not listed here shows nothing.
    readonly property var moduleComponents: Object.assign({
        "deviceInfo": deviceInfoModule,
        "wiredDeviceStatus": wiredStatusModule,
        "wifiInfo": wifiInfoModule,
        "deviceRemove": deviceRemoveModule,
        "disConnected": disConnectedModule,
        "uvcParam": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/UvcParamModule.qml"),
        "uvcParamExposure": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/UvcParamExposureModule.qml"),
        "uvcParamColor": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/UvcParamColorModule.qml"),
        "uvcAdvanceTitle": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/UvcAdvanceTitleModule.qml"),
        "uvcAdvanceParam": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/UvcAdvanceParamModule.qml"),
        "uvcFilter": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/UvcFilterModule.qml"),
        "uvcAdvanceAntiFlicker": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/UvcAntiFlickerModule.qml"),
        "hdmiOutput": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/HdmiOutputModule.qml"),
        "detailEnhancement": Qt.createComponent("qrc:/qml/DeviceModules/Uvc/DetailEnhancementModule.qml"),
        "colorGradingSimple": Qt.createComponent("qrc:/qml/DeviceModules/ColorGrading/ColorGradingSimpleModule.qml")
    }, typeof ptzDeviceOptVM !== "undefined" ? ptzModules.byValue() : {},
       extrasLoader.item ? extrasLoader.item.byValue() : {})
    property PtzModules ptzModules: PtzModules {}

    // Header: title, remote entry, close.
    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: page.tr("Device")
            color: Theme.text
            font.pixelSize: Theme.titleSize
            font.bold: true
        }
        Row {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 8
            VnButton {
                objectName: "addWirelessDevice"
                text: page.tr("AddWirelessDevice")
                onClicked: page.showWirelessConnect("")
            }
            VnButton {
                id: remoteEntry
                objectName: "remoteEntry"
                visible: remoteDeviceVM.hasDevice
                text: page.tr("RemoteControl")
                onClicked: remotePopup.open()
            }
            Button {
                objectName: "devicePageClose"
                text: "\u2715"
                flat: true
                onClicked: page.closeRequested()
            }
        }
    }

    // Camera grid.
    Rectangle {
        id: gridPane
        anchors { left: parent.left; top: header.bottom; bottom: parent.bottom; margins: 12 }
        width: Math.max(288, Math.min(page.width * 0.34, 430))
        radius: Theme.radius
        color: Theme.surface

        GridView {
            id: grid
            objectName: "deviceGrid"
            anchors { fill: parent; margins: 8 }
            visible: videoDeviceVM.deviceCount > 0
            clip: true
            cellWidth: Math.floor(width / Math.max(1, Math.floor(width / 136)))
            cellHeight: 116
            model: videoDeviceVM.deviceGroupData
            interactive: !dragArea.dragging
            delegate: Item {
                id: cell
                width: grid.cellWidth
                height: grid.cellHeight
                readonly property string key: modelData.buttonKey
                VnTile {
                    objectName: "deviceTile_" + cell.key
                    anchors { fill: parent; margins: 4 }
                    name: modelData.bottomTagText
                    status: modelData.isUpgradeMode === true ? page.tr("UpgradeMode") : ""
                    imageSource: modelData.bgImageSource
                    offline: modelData.isOffline
                    badge: modelData.badgeConfig
                    selected: cell.key === page.controlledKey
                    opacity: dragArea.dragging && dragArea.movingKey === cell.key ? 0.5 : 1.0
                }
            }
        }

        // Click, drag and drop, context menu over the whole grid.
        MouseArea {
            id: dragArea
            objectName: "deviceGridMouse"
            anchors.fill: grid
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            enabled: grid.visible
            property bool dragging: false
            property string movingKey: ""
            property point start
            function keyAt(x, y) {
                var i = grid.indexAt(x + grid.contentX, y + grid.contentY)
                return i < 0 ? "" : grid.model[i].buttonKey
            }
            onPressed: function(mouse) {
                start = Qt.point(mouse.x, mouse.y)
                movingKey = keyAt(mouse.x, mouse.y)
                dragging = false
            }
            onPositionChanged: function(mouse) {
                if (movingKey !== "" && (mouse.buttons & Qt.LeftButton)
                        && Math.abs(mouse.x - start.x) + Math.abs(mouse.y - start.y) > 12)
                    dragging = true
            }
            onReleased: function(mouse) {
                var target = keyAt(mouse.x, mouse.y)
                if (mouse.button === Qt.RightButton) {
                    if (target !== "")
                        tileMenu.openFor(target, mouse.x, mouse.y)
                } else if (dragging) {
                    videoDeviceVM.moveDeviceBefore(movingKey, target === movingKey ? movingKey : target)
                } else if (target !== "" && target !== page.controlledKey) {
                    videoDeviceVM.changeControlledDeviceKey(target)
                }
                dragging = false
            }
        }

        Column {
            objectName: "noDeviceView"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: videoDeviceVM.deviceCount === 0
            spacing: 12
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96; height: 72
                sourceSize: Qt.size(96, 72)
                source: "qrc:/res2/data/image/icon/device_page/placeholder.svg"
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.tr("NoDeviceTips")
                color: Theme.textDim
                font.pixelSize: Theme.fontSize
                wrapMode: Text.Wrap
            }
        }

        Menu {
            id: tileMenu
            objectName: "tileMenu"
            property string key: ""
            property var record: ({})
            function openFor(k, x, y) {
                key = k
                var list = videoDeviceVM.deviceGroupData
                for (var i = 0; i < list.length; ++i)
                    if (list[i].buttonKey === k)
                        record = list[i]
                wireless = page.isWirelessCapable(k)
                popup(dragArea, x, y)
            }
            property bool wireless: false
            MenuItem {
                objectName: "menuSwitch"
                text: page.tr("SwitchConnection")
                visible: tileMenu.wireless && !tileMenu.record.isOffline
                height: visible ? implicitHeight : 0
                onTriggered: videoDeviceVM.toggleConnectedType(tileMenu.key)
            }
            MenuItem {
                objectName: "menuReconnect"
                text: page.tr("Reconnect")
                visible: tileMenu.wireless && tileMenu.record.isOffline === true
                height: visible ? implicitHeight : 0
                onTriggered: videoDeviceVM.refreshConnect(tileMenu.key)
            }
            MenuItem {
                objectName: "menuDisconnect"
                text: page.tr("Disconnect")
                visible: tileMenu.record.isOffline === false
                height: visible ? implicitHeight : 0
                onTriggered: videoDeviceVM.disConnect(tileMenu.key)
            }
            MenuItem {
                objectName: "menuRemove"
                text: page.tr("Remove")
                onTriggered: videoDeviceVM.removeDevice(tileMenu.key)
            }
        }
    }

    // The controlled camera's setting tabs.
    Rectangle {
        id: card
        anchors { left: gridPane.right; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 12 }
        radius: Theme.radius
        color: Theme.surface
        visible: videoDeviceVM.deviceCount > 0

        // A camera waiting in its chip's upgrade mode offers the upgrade only.
        readonly property bool upgradeMode: deviceInfoVM.isUpgradeMode

        // The information card, the tabs and the tab's modules scroll as one where the card
        // is shorter than they are.
        Flickable {
            id: moduleArea
            objectName: "deviceModuleArea"
            anchors { fill: parent; topMargin: 8; bottomMargin: 12 }
            clip: true
            contentHeight: cardContent.height
            boundsBehavior: Flickable.StopAtBounds
            // Shown whenever the card holds more than it shows.
            ScrollBar.vertical: ScrollBar {
                objectName: "deviceModuleScrollBar"
                policy: moduleArea.contentHeight > moduleArea.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            Column {
                id: cardContent
                // Clear of the scroll bar, with the presses a module takes around its edge.
                width: moduleArea.width - 20
                spacing: 8

                // The information card of the controlled camera.
                Loader {
                    id: infoCard
                    objectName: "deviceInfoCard"
                    x: 16
                    width: parent.width - 16
                    sourceComponent: card.upgradeMode ? upgradeModeModule : deviceInfoModule
                }
                Loader {
                    id: ptzCardActions
                    x: 16
                    width: parent.width - 16
                    sourceComponent: typeof ptzDeviceOptVM !== "undefined" && !card.upgradeMode ? page.ptzModules.deviceCardActions : null
                }

                TabBar {
                    id: tabs
                    objectName: "deviceTabBar"
                    visible: !card.upgradeMode
                    x: 8
                    width: parent.width - 8
                    background: Item {}
                    currentIndex: Math.min(page.currentTab, Math.max(0, count - 1))
                    onCurrentIndexChanged: page.currentTab = currentIndex
                    Repeater {
                        model: deviceModuleConfigVM.controlledDeviceModules
                        VnTabButton {
                            objectName: "deviceTab_" + modelData.value
                            text: page.tr(modelData.label)
                            width: Math.max(72, implicitWidth)
                        }
                    }
                }

                Column {
                    id: modules
                    visible: !card.upgradeMode
                    x: 12
                    width: parent.width - 12
                    spacing: 12
                    Repeater {
                        model: {
                            var list = deviceModuleConfigVM.controlledDeviceModules
                            return tabs.currentIndex >= 0 && tabs.currentIndex < list.length
                                    ? list[tabs.currentIndex].children : []
                        }
                        Loader {
                            objectName: "module_" + modelData.value
                            width: modules.width
                            sourceComponent: page.moduleComponents[modelData.value] || null
                        }
                    }
                }
            }
        }
    }

    Component {
        id: deviceInfoModule
        Column {
            objectName: "deviceInfoRows"
            Repeater {
                model: deviceInfoVM.infoOptions
                VnOptionRow {
                    objectName: "infoRow_" + modelData.key
                    width: parent.width
                    implicitHeight: 32
                    label: modelData.label
                    value: modelData.children
                    icon: modelData.key === "packageSn" || modelData.key === "deviceSn" ? modelData.icon : ""
                    trailingInset: upgradeButton.visible ? upgradeButton.width + 8 : 0
                    onIconClicked: {
                        deviceInfoVM.copyDeviceInfo()
                        toast.show(page.tr("CopySuccess"))
                    }
                    VnButton {
                        id: upgradeButton
                        objectName: "firmwareUpgradeButton"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        visible: modelData.key === "firmwareVersion" && (modelData.btnText || "") !== ""
                                 && extrasLoader.item !== null
                        text: modelData.btnText || ""
                        onClicked: extrasLoader.item.openUpgrade(page.controlledKey)
                    }
                }
            }
        }
    }
    Component {
        id: upgradeModeModule
        Column {
            objectName: "upgradeModeCard"
            spacing: 10
            VnOptionRow {
                objectName: "upgradeModeModel"
                width: parent.width
                implicitHeight: 32
                label: page.tr("DeviceModel")
                value: deviceInfoVM.upgradeModeModelName
            }
            Text {
                objectName: "upgradeModeTips"
                textFormat: Text.PlainText
                width: parent.width
                text: page.tr("UpgradeModeTips")
                color: Theme.text
                font.pixelSize: Theme.fontSize
                wrapMode: Text.Wrap
            }
            VnButton {
                objectName: "upgradeModeButton"
                primary: true
                visible: extrasLoader.item !== null
                text: page.tr("Upgrade")
                onClicked: extrasLoader.item.openUpgrade(page.controlledKey)
            }
        }
    }
    Component {
        id: wiredStatusModule
        VnOptionRow {
            objectName: "wiredStatusRow"
            label: page.tr("ConnectionStatus")
            value: {
                var info = deviceInfoVM.deviceInfo
                if (info.connectedSta !== 1)
                    return page.tr("Offline")
                return info.connectedType === 2 ? page.tr("WirelessConnected") : page.tr("UsbConnected")
            }
        }
    }
    Component {
        id: wifiInfoModule
        VnOptionRow {
            objectName: "wifiInfoRow"
            label: page.tr("WifiName")
            value: {
                var wifi = deviceInfoVM.deviceInfo.connWifiInfo
                return wifi && wifi.ssid ? wifi.ssid : ""
            }
        }
    }
    Component {
        id: deviceRemoveModule
        VnButton {
            objectName: "deviceRemoveButton"
            text: page.tr("Remove")
            onClicked: videoDeviceVM.removeDevice("")
        }
    }
    Component {
        id: disConnectedModule
        VnButton {
            objectName: "deviceDisconnectButton"
            text: page.tr("Disconnect")
            onClicked: videoDeviceVM.disConnect(page.controlledKey)
        }
    }

    // Notices of the camera list.
    VnDialog {
        id: usbConnectedDialog
        objectName: "usbConnectedDialog"
        title: page.tr("UsbConnected")
        text: page.tr("UsbConnectedTips")
        acceptText: page.tr("UseUsb")
        rejectText: page.tr("KeepWireless")
        onAccepted: videoDeviceVM.toggleConnectedType(deviceKey)
    }
    VnDialog {
        id: usbNotConnectedDialog
        objectName: "usbNotConnectedDialog"
        text: page.tr("UsbNotConnectedTips")
        onAccepted: videoDeviceVM.sureSwitchToUsb(page.controlledKey)
    }
    VnDialog {
        id: wirelessDialog
        objectName: "wirelessConnectDialog"
        title: page.tr("ConnectWirelessDevice")
        text: page.tr("ConnectWirelessDeviceTips")
        rejectText: page.tr("Cancel")
    }
    Connections {
        target: videoDeviceVM
        function onSigShowUsbConnectedDlg(deviceKey) { usbConnectedDialog.openFor(deviceKey) }
        function onSigShowUsbNotConnectedDlg(deviceKey) { usbNotConnectedDialog.openFor(deviceKey) }
        function onSigShowWirelessConnectTipsDlg(deviceKey) { page.showWirelessConnect(deviceKey) }
    }
    Connections {
        target: deviceInfoVM
        function onSigShowResetResultDlg(isSuccess, isRestart) {
            if (!isSuccess)
                toast.show(page.tr("ResetFailed"))
            else
                toast.show(isRestart ? page.tr("ResetSuccess") + " " + page.tr("ResetRestartTips")
                                     : page.tr("ResetSuccess"))
        }
    }

    // The remotes: list, key mapping, settings.
    Popup {
        id: remotePopup
        objectName: "remotePopup"
        x: page.width - width - 12
        y: header.height
        width: 300
        padding: 12
        background: Rectangle { radius: Theme.radius; color: Theme.surfaceRaised; border.color: Theme.border }
        Connections {
            target: remoteDeviceVM
            function onDeviceCountChanged() { if (!remoteDeviceVM.hasDevice) remotePopup.close() }
        }
        contentItem: Column {
            spacing: 8
            Repeater {
                model: remoteDeviceVM.deviceList
                Item {
                    width: parent.width
                    height: 36
                    Text {
                        textFormat: Text.PlainText
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        text: modelData.displayName
                        color: remoteDeviceVM.selectedDeviceSn === modelData.serialNumber ? Theme.accent : Theme.text
                        font.pixelSize: Theme.fontSize
                    }
                    VnButton {
                        objectName: "keyMapping_" + index
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: page.tr("KeyMapping")
                        onClicked: remoteDeviceVM.openKeyMapping(modelData.serialNumber)
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                visible: remoteDeviceVM.showKeyMapping
                text: page.tr("KeyMappingTips")
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 1
                wrapMode: Text.Wrap
            }
            VnButton {
                objectName: "remoteSetting"
                width: parent.width
                text: page.tr("RemoteControlSetting")
                onClicked: { remoteDeviceVM.closeKeyMapping(); remotePopup.close(); remoteDeviceVM.openRemoteControlSetting() }
            }
        }
        onClosed: remoteDeviceVM.closeKeyMapping()
    }

    // Microphone and SD-card modules, the upgrade dialog and the Wi-Fi dialogs (when the
    // program provides their view models).
    Loader {
        id: extrasLoader
        anchors.fill: parent
        z: 10
        source: typeof deviceMicInfoVM !== "undefined" ? "qrc:/qml/DeviceModules/Extras/DeviceExtras.qml" : ""
        onLoaded: item.toast = toast
    }

    VnToast { id: toast; objectName: "deviceToast" }
}
