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

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.border
    }

    // A dimmed backdrop over the picture behind modal popups.
    T.Overlay.modal: Rectangle { color: "#99000000" }
    T.Overlay.modeless: Rectangle { color: "#40000000" }
}
