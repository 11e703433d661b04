import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.ItemDelegate {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6
    hoverEnabled: true
    icon.width: 18
    icon.height: 18
    icon.color: Theme.text

    contentItem: IconText {
        spacing: control.spacing
        display: control.display
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        icon: control.icon
        text: control.text
        font: control.font
        color: control.highlighted ? "#ffffff" : Theme.text
        opacity: control.enabled ? 1.0 : 0.5
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 20
        radius: Theme.radius - 2
        color: control.highlighted ? Theme.accent
               : control.down ? Theme.surface : control.hovered || control.visualFocus ? Theme.surfaceRaised : "transparent"
    }
}
