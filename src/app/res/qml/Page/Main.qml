import QtQuick
import QtQuick.Controls
import QtQuick.Window
import OBSModule 1.0
import "qrc:/qml/View/Account"
import "qrc:/qml/View/Setting"
import "qrc:/qml/VnBasicComponents"
import "../View"
import "qrc:/qml/State"

Window {
    id: root
    color: "#1e1f24"

    PreviewPage {
        anchors.fill: parent
        covered: root.openPage !== null
        stageHost: CanvasWindowState.detached ? previewWindow.host : null
    }

    // The separate preview window, shown while the preview is detached.
    PreviewWindow {
        id: previewWindow
        title: root.title
    }
    // The first time over the main window's picture area (clear of the side bar and the
    // output bar) at its size; after that where and as large as the user left it.
    function placePreviewWindow() {
        const saved = typeof windowPlaces !== "undefined" ? windowPlaces.place("previewWindow") : Qt.rect(0, 0, 0, 0)
        if (saved.width > 0 && saved.height > 0) {
            previewWindow.x = saved.x
            previewWindow.y = saved.y
            previewWindow.width = saved.width
            previewWindow.height = saved.height
            console.info("[CanvasWindow] placed where it was left: " + saved.x + " " + saved.y + " " + saved.width + " " + saved.height)
            return
        }
        const at = pageArea.mapToGlobal(0, 0)
        previewWindow.width = Math.max(previewWindow.minimumWidth, Math.round(pageArea.width))
        previewWindow.height = Math.max(previewWindow.minimumHeight, Math.round(pageArea.height))
        previewWindow.x = Math.round(at.x)
        previewWindow.y = Math.round(at.y)
        console.info("[CanvasWindow] placed over the picture area: " + previewWindow.x + " " + previewWindow.y + " "
                     + previewWindow.width + " " + previewWindow.height)
    }
    Connections {
        target: CanvasWindowState
        function onDetachedChanged() {
            if (CanvasWindowState.detached) {
                root.placePreviewWindow()
                previewWindow.show()
                previewWindow.raise()
                previewWindow.requestActivate()
            } else {
                previewWindow.hide()
            }
        }
    }

    // The compact bar: the main window hides while it is shown; the first time at the main
    // window's top, after that where the user left it (its size follows its content).
    function placeMiniBar() {
        const saved = typeof windowPlaces !== "undefined" ? windowPlaces.place("miniBar") : Qt.rect(0, 0, 0, 0)
        if (saved.width > 0 && saved.height > 0) {
            miniBar.x = saved.x
            miniBar.y = saved.y
            console.info("[MiniMode] bar placed where it was left: " + saved.x + " " + saved.y)
            return
        }
        miniBar.x = root.x + Math.max(0, (root.width - miniBar.width) / 2)
        miniBar.y = root.y
    }
    MiniBar {
        id: miniBar
        title: root.title
        onLivePageRequested: {
            MiniModeState.leave()
            if (!liveLoader.active)
                root.togglePage(liveLoader)
        }
    }
    Binding {
        target: outputFlowVM
        property: "quickMode"
        value: MiniModeState.active
    }
    // Where the main window was: it comes back there, not where the window manager would put it.
    property point placeBeforeMini
    Connections {
        target: MiniModeState
        function onActiveChanged() {
            if (MiniModeState.active) {
                for (const page of root.pages)
                    page.active = false
                root.placeBeforeMini = Qt.point(root.x, root.y)
                root.placeMiniBar()
                miniBar.show()
                miniBar.raise()
                miniBar.requestActivate()
                root.hide()
            } else {
                root.x = root.placeBeforeMini.x
                root.y = root.placeBeforeMini.y
                root.show()
                root.raise()
                root.requestActivate()
                miniBar.hide()
            }
        }
    }

    // A press beside the open page or panel closes it and goes no further; the side bar,
    // the output bar and the title-bar buttons above stay usable.
    MouseArea {
        objectName: "pageBackdrop"
        anchors.fill: parent
        enabled: root.openPage !== null
        onPressed: mouse => {
            const page = root.openPage
            const at = mapToItem(page, mouse.x, mouse.y)
            mouse.accepted = !page.contains(at)
            if (mouse.accepted)
                page.active = false
        }
    }

    // Where pages and panels go: below the top bar, beside the side bar, above the output bar.
    Item {
        id: pageArea
        objectName: "pageArea"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: outputBar.top
                  leftMargin: 180; topMargin: 48; bottomMargin: 8 }
    }

    AccountLayer { anchors.fill: parent }
    GlobalSettingDialog {}
    UpgradeDialogs {}
    // The handheld remote's tips: a key the current camera cannot serve.
    VnMessage { id: remoteTips; objectName: "remoteControlTips" }
    Connections {
        target: VnGlobalSignalSlot
        function onSigShowRemoteControlTips(tipsKey) { remoteTips.show(qsTranslate("VANTRELSTUDIO", tipsKey)) }
    }
    // A second address answering for a connected network camera: shown once per camera and
    // address (the hub signals each pair once); for a camera not bound to its MAC it also
    // says how to make it so. One pass over the placeholders, so a name holding "%2" stays
    // as it is.
    VnMessage { id: conflictNotice; objectName: "netDeviceConflictNotice"; showMs: 10000 }
    Connections {
        target: VnGlobalSignalSlot
        function onSigShowNetDeviceConflict(deviceName, knownAddress, otherAddress, bound) {
            const parts = [deviceName, otherAddress, knownAddress]
            conflictNotice.show(qsTranslate("VANTRELSTUDIO", bound ? "NetDeviceConflictTips"
                                                                   : "NetDeviceConflictUntrustedTips")
                                .replace(/%([1-3])/g, (m, n) => parts[n - 1]))
            console.info("[Main] conflict notice shows: " + conflictNotice.text)
        }
        // A host with another MAC answering as a saved camera: the notice names that host.
        function onSigShowNetDeviceImpostor(deviceName, otherAddress, otherMac) {
            const parts = [deviceName, otherAddress, otherMac]
            conflictNotice.show(qsTranslate("VANTRELSTUDIO", "NetDeviceImpostorTips")
                                .replace(/%([1-3])/g, (m, n) => parts[n - 1]))
            console.info("[Main] conflict notice shows: " + conflictNotice.text)
        }
    }
    readonly property var pages: [beautyLoader, audioLoader, deviceLoader, liveLoader, inspirationLoader]
    readonly property Item openPage: pages.find(page => page.active) || null
    // The focus moves into the page opened and back where it was once none is open.
    property Item focusBefore: null
    onOpenPageChanged: {
        if (openPage) {
            if (!focusBefore)
                focusBefore = activeFocusItem
            openPage.forceActiveFocus()
        } else if (focusBefore) {
            focusBefore.forceActiveFocus()
            focusBefore = null
        }
    }
    // Escape closes the open page; a popup over it has the focus and takes the key first.
    // One page or panel at a time: opening one closes the one open before.
    function togglePage(loader) {
        const open = !loader.active
        for (const page of pages)
            if (page !== loader)
                page.active = false
        loader.active = open
    }
    // Side bar: the performance indicator and the pages' buttons.
    Column {
        anchors { left: parent.left; top: parent.top; margins: 16 }
        spacing: 8
        PerfIndicator {}
        Button {
            objectName: "beautyButton"
            icon.source: "qrc:/icons/beauty.svg"
            text: qsTranslate("VANTRELSTUDIO", "Beauty")
            checked: beautyLoader.active
            onClicked: root.togglePage(beautyLoader)
        }
        Button {
            objectName: "audioButton"
            icon.source: "qrc:/icons/audio.svg"
            text: qsTranslate("VANTRELSTUDIO", "Audio")
            checked: audioLoader.active
            onClicked: root.togglePage(audioLoader)
        }
        Button {
            objectName: "deviceButton"
            icon.source: "qrc:/icons/devices.svg"
            text: qsTranslate("VANTRELSTUDIO", "Devices")
            checked: deviceLoader.active
            onClicked: root.togglePage(deviceLoader)
        }
        Button {
            objectName: "liveButton"
            icon.source: "qrc:/icons/live.svg"
            text: qsTranslate("VANTRELSTUDIO", "Live")
            checked: liveLoader.active
            onClicked: root.togglePage(liveLoader)
        }
        Button {
            objectName: "inspirationButton"
            icon.source: "qrc:/icons/inspiration.svg"
            text: qsTranslate("VANTRELSTUDIO", "Inspiration")
            checked: inspirationLoader.active
            onClicked: if (!inspirationLoader.active) root.togglePage(inspirationLoader)
        }
    }

    Loader {
        id: beautyLoader
        objectName: "beautyLoader"
        Keys.onEscapePressed: active = false
        z: 2
        // At the top of the page area, as tall as it lets them be.
        anchors { left: pageArea.left; top: pageArea.top; topMargin: 8 }
        height: item ? Math.min(item.implicitHeight, pageArea.height - 8) : 0
        active: false
        source: "BeautyPanel.qml"
        Connections {
            target: beautyLoader.item
            function onCloseRequested() { beautyLoader.active = false }
        }
    }

    Loader {
        id: inspirationLoader
        objectName: "inspirationLoader"
        Keys.onEscapePressed: active = false
        z: 2
        anchors.fill: pageArea
        active: false
        source: "InspirationPage.qml"
        Connections {
            target: inspirationLoader.item
            function onCloseRequested() { inspirationLoader.active = false }
        }
    }

    Loader {
        id: audioLoader
        objectName: "audioLoader"
        Keys.onEscapePressed: active = false
        z: 2
        // At the top of the page area, as tall as it lets them be.
        anchors { left: pageArea.left; top: pageArea.top; topMargin: 8 }
        height: item ? Math.min(item.implicitHeight, pageArea.height - 8) : 0
        active: false
        source: "AudioPage.qml"
        Connections {
            target: audioLoader.item
            function onCloseRequested() { audioLoader.active = false }
        }
    }

    Loader {
        id: deviceLoader
        objectName: "deviceLoader"
        Keys.onEscapePressed: active = false
        z: 2
        anchors.fill: pageArea
        active: false
        source: "DevicePage.qml"
        Connections {
            target: deviceLoader.item
            function onCloseRequested() { deviceLoader.active = false }
        }
        // A Wi-Fi-capable camera plugged in while the page is closed: the page opens with the
        // wireless-connection dialog (the open page answers the notice itself).
        Connections {
            target: videoDeviceVM
            function onSigShowWirelessConnectTipsDlg(deviceKey) {
                if (deviceLoader.active)
                    return
                // Gone again before the notice was read: nothing to provision.
                if (!wirelessDeviceModel.getDeviceGroupData().some(function (c) { return c.key === deviceKey })) {
                    console.info("[Main] wireless camera no longer on USB, deviceKey: " + deviceKey)
                    return
                }
                root.togglePage(deviceLoader)  // in place of the page open before
                if (deviceLoader.item)
                    deviceLoader.item.showWirelessConnect(deviceKey)
            }
        }
    }

    Loader {
        id: liveLoader
        objectName: "liveLoader"
        Keys.onEscapePressed: active = false
        z: 2
        // At the top of the page area, as tall as it lets them be.
        anchors { left: pageArea.left; top: pageArea.top; topMargin: 8 }
        height: item ? Math.min(item.implicitHeight, pageArea.height - 8) : 0
        active: false
        source: "LivePage.qml"
        Connections {
            target: liveLoader.item
            function onCloseRequested() { liveLoader.active = false }
        }
    }

    // A factory reset asked by the remote's restore key waits for the user's yes, as the
    // device page's own reset does.
    VnDialog {
        id: remoteResetConfirm
        objectName: "remoteResetConfirm"
        z: 4
        title: qsTranslate("VANTRELSTUDIO", "FactoryReset")
        text: qsTranslate("VANTRELSTUDIO", "FactoryResetTips")
        rejectText: qsTranslate("VANTRELSTUDIO", "Cancel")
        onAccepted: ptzDeviceOptVM.resetFactory(deviceKey)
        Connections {
            target: VnGlobalSignalSlot
            function onSigConfirmFactoryReset(deviceKey) { remoteResetConfirm.openFor(deviceKey) }
        }
    }

    // The title-bar buttons inside the window's own top bar, where every window manager
    // shows them; the tool bar leaves its right end free for them.
    TitleExpend {
        objectName: "titleBarButtons"
        z: 4
        anchors { right: parent.right; rightMargin: 24; top: parent.top; topMargin: 9 }
    }

    OutputBar {
        id: outputBar
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        onLiveRequested: root.togglePage(liveLoader)
    }

    // A live start that failed: shown for 2 s.
    Rectangle {
        id: liveError
        objectName: "liveErrorNotice"
        z: 3
        visible: false
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 56 }
        width: liveErrorText.implicitWidth + 24
        height: liveErrorText.implicitHeight + 16
        radius: 8
        color: "#34353c"
        Text {
            textFormat: Text.PlainText
            id: liveErrorText
            objectName: "LiveErrorText"
            anchors.centerIn: parent
            color: "#ff6b6b"
            text: {
                const t = qsTranslate("VANTRELSTUDIO", "LiveErrorText")
                return t !== "LiveErrorText" ? t : "Streaming failed. Please check your network or streaming configuration."
            }
        }
        Timer { id: liveErrorTimer; interval: 2000; onTriggered: liveError.visible = false }
        Connections {
            target: liveVM
            function onSigLiveStartFailed() { liveError.visible = true; liveErrorTimer.restart() }
        }
    }
}
