import QtQuick
import QtQuick.Templates as T
import "qrc:/qml/Theme"

T.SpinBox {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentItem.implicitWidth + 2 * padding + up.implicitIndicatorWidth
                            + down.implicitIndicatorWidth)
    implicitHeight: Math.max(implicitContentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight,
                             up.implicitIndicatorHeight,
                             down.implicitIndicatorHeight)
    padding: 4
    leftPadding: padding + (control.mirrored ? (up.indicator ? up.indicator.width : 0) : (down.indicator ? down.indicator.width : 0))
    rightPadding: padding + (control.mirrored ? (down.indicator ? down.indicator.width : 0) : (up.indicator ? up.indicator.width : 0))
    editable: true
    hoverEnabled: true

    validator: IntValidator {
        locale: control.locale.name
        bottom: Math.min(control.from, control.to)
        top: Math.max(control.from, control.to)
    }

    contentItem: TextInput {
        text: control.displayText
        font: control.font
        color: Theme.text
        selectionColor: Theme.accent
        selectedTextColor: "#ffffff"
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: control.inputMethodHints
        clip: width < implicitWidth
    }

    component Step: Rectangle {
        property bool pressed: false
        property bool hovered: false
        property string glyph: ""
        implicitWidth: 28
        implicitHeight: 32
        radius: Theme.radius
        color: pressed ? Theme.surface : hovered ? Theme.border : "transparent"
        opacity: enabled ? 1.0 : 0.5
        Text {
            anchors.centerIn: parent
            text: parent.glyph
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.fontSize + 2
        }
    }

    up.indicator: Step {
        x: control.mirrored ? 0 : control.width - width
        height: control.height
        pressed: control.up.pressed
        hovered: control.up.hovered
        enabled: control.value < control.to
        glyph: "+"
    }
    down.indicator: Step {
        x: control.mirrored ? control.width - width : 0
        height: control.height
        pressed: control.down.pressed
        hovered: control.down.hovered
        enabled: control.value > control.from
        glyph: "−"
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 32
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.accent : Theme.border
        opacity: control.enabled ? 1.0 : 0.5
    }
}
