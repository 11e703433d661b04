pragma Singleton
import QtQuick

// Whether the canvas preview is shown in a window of its own instead of the main window.
QtObject {
    property bool detached: false

    function toggleRequested() {
        detached = !detached
        console.info("[CanvasWindow] " + (detached ? "detached" : "attached"))
    }
    function attach() {
        if (detached)
            toggleRequested()
    }
}
