import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.Button {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 4
    spacing: 6
    hoverEnabled: true
    icon.width: 16
    icon.height: 16
    icon.color: Theme.text
    // Enter and Return click like Space.
    function keyClick_() {
        if (checkable)
            toggle()
        clicked()
    }
    Keys.onReturnPressed: keyClick_()
    Keys.onEnterPressed: keyClick_()

    contentItem: IconText {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: Theme.text
        opacity: control.enabled ? 1.0 : 0.5
    }

    background: Rectangle {
        readonly property color base: control.highlighted || control.checked ? Theme.accent
                                      : control.flat ? "transparent" : Theme.surfaceRaised
        implicitWidth: 80
        implicitHeight: 24
        radius: Theme.radius
        color: control.down ? Qt.darker(Theme.surfaceRaised, 1.25)
                            : control.hovered && control.enabled ? Qt.lighter(control.flat ? Theme.surface : base, 1.2) : base
        border.width: control.visualFocus ? 2 : (control.flat ? 0 : 1)
        border.color: control.visualFocus ? Theme.focusRing : Theme.border
        opacity: control.enabled ? 1.0 : 0.5
    }
}
