pragma Singleton
import QtQuick

// Whether the window is the compact bar: the main window hidden, the output controls in a
// small window of their own. The main document shows and hides the windows.
QtObject {
    property bool active: false

    function enterRequested() {
        if (!active)
            console.info("[MiniMode] enter")
        active = true
    }
    function leave() {
        if (active)
            console.info("[MiniMode] leave")
        active = false
    }
}
