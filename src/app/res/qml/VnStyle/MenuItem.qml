import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.MenuItem {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6
    hoverEnabled: true
    icon.width: 18
    icon.height: 18
    icon.color: Theme.text

    contentItem: IconText {
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        spacing: control.spacing
        display: control.display
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        icon: control.icon
        text: control.text
        font: control.font
        color: Theme.text
        opacity: control.enabled ? 1.0 : 0.5
    }

    indicator: Text {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.checkable
        text: control.checked ? "✓" : ""
        textFormat: Text.PlainText
        color: Theme.accent
        font.pixelSize: Theme.fontSize
    }

    arrow: Text {
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.subMenu
        text: "›"
        textFormat: Text.PlainText
        color: Theme.textDim
        font.pixelSize: Theme.fontSize
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 20
        radius: Theme.radius - 2
        color: control.down ? Theme.accent : control.highlighted ? Theme.surfaceRaised : "transparent"
    }
}
