import QtQuick
import QtQuick.Window

// A button window laid over another window's title bar (the compact bar, the separate
// preview window). Visible only while its host is visible and has settled.
Window {
    id: overlay
    required property var hostWindow
    property int rightMargin: 12
    // Render-failure fallback: nothing on this platform.
    property var fallbackIcons: []
    property color fallbackIconColor: "white"
    signal outputFallbackClicked(int index)

    default property alias content: contentItem.data

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.NoDropShadowWindowHint
    color: "transparent"
    width: contentItem.childrenRect.width > 0 ? contentItem.childrenRect.width : 28
    height: contentItem.childrenRect.height > 0 ? contentItem.childrenRect.height : 28
    transientParent: hostWindow

    visible: false

    x: hostWindow ? hostWindow.x + hostWindow.width - width - rightMargin : 0
    y: (hostWindow && typeof titleExpandWindow !== "undefined" && titleExpandWindow)
       ? titleExpandWindow.titleBarButtonY(hostWindow, hostWindow.y, height) : 0

    Item {
        id: contentItem
        anchors.fill: parent
    }

    Timer {
        id: settleTimer
        interval: 0
        onTriggered: if (overlay.hostWindow && overlay.hostWindow.visible) overlay.show()
    }
    Timer {
        id: bindTimer
        interval: 0
        onTriggered: {
            if (typeof titleExpandWindow !== "undefined" && titleExpandWindow && overlay.hostWindow)
                titleExpandWindow.bindChildWindow(overlay, overlay.hostWindow)
        }
    }

    Connections {
        target: overlay.hostWindow
        function onVisibleChanged() {
            if (overlay.hostWindow.visible) {
                settleTimer.restart()
            } else {
                settleTimer.stop()
                overlay.hide()
            }
        }
    }

    onVisibleChanged: if (visible) bindTimer.restart()
    Component.onCompleted: if (hostWindow && hostWindow.visible) settleTimer.restart()
}
