import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.CheckBox {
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
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        radius: 4
        color: control.checkState !== Qt.Unchecked ? Theme.accent
               : control.hovered ? Theme.surfaceRaised : Theme.surface
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.focusRing : control.checkState !== Qt.Unchecked ? Theme.accent : Theme.border
        opacity: control.enabled ? 1.0 : 0.5
        scale: control.down ? 0.9 : 1.0
        // A tick drawn as two strokes; a bar when partly checked.
        Rectangle {
            visible: control.checkState === Qt.Checked
            x: 4; y: 8; width: 6; height: 2; radius: 1; rotation: 45; antialiasing: true
            color: "#ffffff"
        }
        Rectangle {
            visible: control.checkState === Qt.Checked
            x: 6; y: 7; width: 10; height: 2; radius: 1; rotation: -50; antialiasing: true
            color: "#ffffff"
        }
        Rectangle {
            visible: control.checkState === Qt.PartiallyChecked
            anchors.centerIn: parent; width: 10; height: 2; radius: 1
            color: "#ffffff"
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: Theme.shownText(control.text)
        textFormat: Text.PlainText
        font: control.font
        color: Theme.text
        opacity: control.enabled ? 1.0 : 0.5
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
