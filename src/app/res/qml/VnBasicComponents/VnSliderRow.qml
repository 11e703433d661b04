import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"

// One image-parameter slider row built from a row map of the image-parameter view model
// ("key", "label", "min", "max", "val", "isAuto", "isShowAuto", "unit" and the display
// fields). moved() while the handle moves, released() once when it is let go,
// autoToggled() when the automatic switch is flipped.
Item {
    id: root
    property var row: ({})
    // Set by the page when the row follows another row's automatic flag ("followAutoFrom").
    property bool followedAuto: false
    property bool darkTheme: true
    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }

    signal moved(int value)
    signal released()
    signal autoToggled(bool isAuto)

    readonly property bool compact: row.compactMode === true
    readonly property bool showLabel: row.hideLabel !== true
    readonly property bool showAuto: row.isShowAuto === true
    readonly property bool showValue: row.showValueEditor !== false
    readonly property bool isAuto: row.isAuto === true
    readonly property bool locked: isAuto || (row.followAutoFrom !== undefined && followedAuto)
    readonly property bool reversed: row.reverseGradient === true || (row.reverseGradientInDark === true && darkTheme)

    // The track as horizontal pieces between colour stops: the row's own stops, or a
    // dark-to-light ramp (light-to-dark when reversed).
    readonly property var segments: {
        var stops = row.gradientStops
        if (!stops || stops.length < 2) {
            var dark = "#3a3b42", light = "#e8e8ec"
            return [{ from: 0, to: 1, c0: reversed ? light : dark, c1: reversed ? dark : light }]
        }
        var out = []
        for (var i = 1; i < stops.length; ++i)
            out.push({ from: stops[i - 1].position, to: stops[i].position, c0: stops[i - 1].color, c1: stops[i].color })
        return out
    }

    objectName: "sliderRow_" + (row.key || "")
    implicitWidth: 320
    implicitHeight: column.implicitHeight + (row.bottomSpacing !== undefined ? row.bottomSpacing : 0)

    Column {
        id: column
        width: parent.width
        spacing: root.compact ? 2 : 6

        Item {
            width: parent.width
            height: Math.max(labelText.implicitHeight, autoSwitch.visible ? autoSwitch.implicitHeight : 0, 20)
            visible: root.showLabel || root.showAuto || root.showValue
            Text {
                textFormat: Text.PlainText
                id: labelText
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                visible: root.showLabel
                text: row.label || ""
                color: Theme.text
                font.pixelSize: root.compact ? Theme.fontSize - 1 : Theme.fontSize
            }
            Text {
                textFormat: Text.PlainText
                id: valueText
                objectName: "sliderValue"
                anchors { right: autoSwitch.visible ? autoSwitch.left : parent.right; rightMargin: autoSwitch.visible ? 8 : 0
                          verticalCenter: parent.verticalCenter }
                visible: root.showValue
                text: (slider.pressed ? Math.round(slider.value) : (row.val !== undefined ? row.val : 0))
                      + (row.unit ? " " + row.unit : "")
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 1
            }
            Switch {
                id: autoSwitch
                objectName: "autoSwitch"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: root.showAuto
                text: root.tr("Auto")
                checked: root.isAuto
                onToggled: root.autoToggled(checked)
            }
        }

        Slider {
            id: slider
            objectName: "slider"
            width: parent.width
            height: root.compact ? 20 : 28
            from: row.min !== undefined ? row.min : 0
            to: row.max !== undefined && row.max > from ? row.max : from + 1
            stepSize: 1
            enabled: !root.locked
            opacity: enabled ? 1 : 0.5
            onMoved: root.moved(Math.round(value))
            onPressedChanged: if (!pressed) root.released()
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 6
                radius: 3
                color: Theme.border
                Row {
                    anchors.fill: parent
                    visible: row.flatGradient !== true
                    Repeater {
                        model: root.segments
                        Rectangle {
                            width: (modelData.to - modelData.from) * parent.width
                            height: parent.height
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0.0; color: modelData.c0 }
                                GradientStop { position: 1.0; color: modelData.c1 }
                            }
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: leftLabel.implicitHeight
            visible: row.leftText !== undefined || row.rightText !== undefined
            Text {
                textFormat: Text.PlainText
                id: leftLabel
                anchors.left: parent.left
                text: row.leftText || ""
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 2
            }
            Text {
                textFormat: Text.PlainText
                anchors.right: parent.right
                text: row.rightText || ""
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 2
            }
        }
    }

    // The handle follows the camera's value except while the user holds it.
    Binding {
        target: slider
        property: "value"
        value: row.val !== undefined ? row.val : 0
        when: !slider.pressed
        restoreMode: Binding.RestoreNone
    }

}
