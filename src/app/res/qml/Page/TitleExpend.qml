import QtQuick
import "../View"
import "qrc:/qml/State"

// Buttons laid over the right end of the main window's title bar.
Row {
    id: root
    height: 30
    spacing: 12

    readonly property color glyphColor: "#c8c9d0"
    readonly property bool previewDetached: CanvasWindowState.detached

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }

    // Compact layout: a wide bar over a thin one.
    TitleExpendButton {
        objectName: "miniLayoutButton"
        anchors.verticalCenter: parent.verticalCenter
        tooltip: root.tr("TooltipMiniLayout")
        onClicked: MiniModeState.enterRequested()
        Rectangle { x: 7; y: 9; width: 14; height: 6; radius: 1; color: "transparent"; border.color: root.glyphColor; border.width: 1.5 }
        Rectangle { x: 7; y: 17; width: 14; height: 2; radius: 1; color: root.glyphColor }
    }

    // Separate preview window: a frame with an inner window, filled while detached.
    TitleExpendButton {
        objectName: "previewWindowButton"
        anchors.verticalCenter: parent.verticalCenter
        tooltip: root.tr(root.previewDetached ? "TooltipExitPreviewWindow" : "TooltipOpenPreviewWindow")
        onClicked: CanvasWindowState.toggleRequested()
        Rectangle { x: 6; y: 7; width: 16; height: 14; radius: 2; color: "transparent"; border.color: root.glyphColor; border.width: 1.5 }
        Rectangle {
            x: 13; y: 13; width: 7; height: 6; radius: 1
            color: root.previewDetached ? root.glyphColor : "transparent"
            border.color: root.glyphColor; border.width: 1
        }
    }

    // More: opens the global settings.
    TitleExpendButton {
        objectName: "settingsButton"
        anchors.verticalCenter: parent.verticalCenter
        tooltip: root.tr("TooltipGlobalSettings")
        onClicked: if (typeof cppGlobalViewModel !== "undefined" && cppGlobalViewModel) cppGlobalViewModel.globalSettingOpen()
        Rectangle { x: 7; y: 12; width: 3.5; height: 3.5; radius: 1.75; color: root.glyphColor }
        Rectangle { x: 13; y: 12; width: 3.5; height: 3.5; radius: 1.75; color: root.glyphColor }
        Rectangle { x: 19; y: 12; width: 3.5; height: 3.5; radius: 1.75; color: root.glyphColor }
    }
}
