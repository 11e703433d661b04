import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.Popup {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 6
    // Open, it takes the focus, so Escape reaches it before the page under it; closed, the
    // focus goes back where it was unless another popup took it.
    focus: true
    property Item focusBefore_: null
    onAboutToShow: focusBefore_ = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: {
        const w = focusBefore_ ? focusBefore_.Window.window : null
        if (w && focusBefore_.visible && (!w.activeFocusItem || w.activeFocusItem === w.contentItem))
            focusBefore_.forceActiveFocus()
        focusBefore_ = null
    }

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.border
    }

    // A dimmed backdrop over the picture behind modal popups.
    T.Overlay.modal: Rectangle { color: Theme.backdrop }
    T.Overlay.modeless: Rectangle { color: "#40000000" }
}
