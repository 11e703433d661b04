import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

// Flat until hovered; checked shows the accent as a ring.
T.ToolButton {
    id: control
    // Enter and Return click like Space.
    function keyClick_() {
        if (checkable)
            toggle()
        clicked()
    }
    Keys.onReturnPressed: keyClick_()
    Keys.onEnterPressed: keyClick_()
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6
    hoverEnabled: true
    icon.width: 20
    icon.height: 20
    icon.color: control.checked ? Theme.accent : Theme.text

    contentItem: IconText {
        spacing: control.spacing
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.checked ? Theme.accent : Theme.text
        opacity: control.enabled ? 1.0 : 0.5
    }

    background: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        radius: Theme.radius
        color: control.down ? Theme.surface : control.hovered ? Theme.surfaceRaised : "transparent"
        border.width: control.visualFocus ? 2 : control.checked ? 1 : 0
        border.color: control.visualFocus ? Theme.focusRing : Theme.accent
    }
}
