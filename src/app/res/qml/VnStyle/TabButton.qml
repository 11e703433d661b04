import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.TabButton {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    horizontalPadding: 4
    spacing: 6
    hoverEnabled: true
    icon.width: 18
    icon.height: 18
    icon.color: checked ? Theme.text : Theme.textDim

    contentItem: IconText {
        spacing: control.spacing
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.checked ? Theme.text : Theme.textDim
        opacity: control.enabled ? 1.0 : 0.5
    }

    background: Rectangle {
        implicitHeight: 21
        color: control.down ? Theme.surface : control.hovered ? Theme.surfaceRaised : "transparent"
        radius: Theme.radius - 4
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.focusRing
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 2
            color: Theme.accent
            visible: control.checked
        }
    }
}
