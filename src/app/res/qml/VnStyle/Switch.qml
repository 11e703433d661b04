import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.Switch {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6
    hoverEnabled: true

    indicator: Rectangle {
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 36
        implicitHeight: 20
        radius: 10
        color: control.checked ? Theme.accent : (control.hovered ? Qt.lighter(Theme.border, 1.2) : Theme.border)
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.focusRing
        opacity: control.enabled ? 1.0 : 0.5
        Rectangle {
            x: Math.max(2, Math.min(parent.width - width - 2,
                                    control.visualPosition * parent.width - width / 2))
            anchors.verticalCenter: parent.verticalCenter
            width: control.down ? 18 : 16
            height: 16
            radius: 8
            color: "#ffffff"
            Behavior on x { enabled: !control.down; NumberAnimation { duration: 120 } }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Theme.text
        opacity: control.enabled ? 1.0 : 0.5
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
