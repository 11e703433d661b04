import QtQuick
import QtQuick.Window
import "qrc:/qml/Theme"
import "qrc:/qml/State"
import "../View"

// The canvas preview in a window of its own, any size. Its close button, and the button in
// its top-right corner, put the preview back into the main window; only the application's
// quit closes it.
Window {
    id: w
    objectName: "previewWindow"
    flags: Qt.Window
    color: Theme.background
    transientParent: null
    width: 960
    height: 540
    minimumWidth: 320
    minimumHeight: 180

    // The preview page puts its picture in here.
    readonly property Item host: holder

    onVisibleChanged: {
        console.info("[CanvasWindow] window " + (visible ? "shown" : "hidden"))
        applyAppearance()
    }

    // The window tells the desktop its dark or light variant when shown and when the theme
    // changes (1 is the dark theme).
    function applyAppearance() {
        if (visible && typeof titleExpandWindow !== "undefined" && typeof cppGlobalViewModel !== "undefined")
            titleExpandWindow.configWindowThemeAppearance(w, cppGlobalViewModel.themeModeId === 1)
    }
    Connections {
        target: typeof cppGlobalViewModel !== "undefined" ? cppGlobalViewModel : null
        function onThemeModeIdChanged() { w.applyAppearance() }
    }

    // Where the user leaves it, for the next opening and the next start.
    function keepPlace() {
        if (visible && typeof windowPlaces !== "undefined")
            windowPlaces.setPlace("previewWindow", Qt.rect(x, y, width, height))
    }
    onXChanged: keepPlace()
    onYChanged: keepPlace()
    onWidthChanged: keepPlace()
    onHeightChanged: keepPlace()

    onClosing: close => {
        if (cppGlobalViewModel.appQuitting)
            return
        close.accepted = false
        CanvasWindowState.attach()
    }

    Item {
        id: holder
        objectName: "previewWindowHost"
        anchors.fill: parent
    }

    TitleExpendButton {
        objectName: "reattachPreviewButton"
        z: 200
        anchors { right: parent.right; top: parent.top; margins: 12 }
        tooltip: qsTranslate("VANTRELSTUDIO", "TooltipExitPreviewWindow")
        onClicked: CanvasWindowState.attach()
        Rectangle { anchors.fill: parent; radius: 4; color: "#99000000" }
        Rectangle { x: 6; y: 7; width: 16; height: 14; radius: 2; color: "transparent"; border.color: "#c8c9d0"; border.width: 1.5 }
        Rectangle { x: 13; y: 13; width: 7; height: 6; radius: 1; color: "#c8c9d0" }
    }
}
