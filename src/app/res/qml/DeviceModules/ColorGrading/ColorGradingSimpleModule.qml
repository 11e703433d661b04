import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// "colorGradingSimple": the palette (six presets, then the picked colours, then the
// picker entry), hue, saturation and brightness of the selected slot, the filter cards
// and the filter strength. Attaches the view model to the camera while shown.
Column {
    id: root
    objectName: "colorGradingSimpleModule"
    spacing: 10
    enabled: !colorGradingVM.upgradeActive
    opacity: enabled ? 1.0 : 0.5

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    readonly property var presets: [
        { value: 0, color: "#ff0000" }, { value: 120, color: "#00ff00" }, { value: 240, color: "#0000ff" },
        { value: 60, color: "#ffff00" }, { value: 180, color: "#00ffff" }, { value: 300, color: "#ff00ff" }
    ]
    readonly property bool originFilter: colorGradingVM.currentFilter === 0
    // Base hue of the slot: the preset's value or the picked colour's own hue.
    readonly property real baseHue: {
        if (colorGradingVM.selectedIsPicked) {
            var list = colorGradingVM.favoriteColors
            var i = colorGradingVM.selectedFavoriteIndex
            if (i >= 0 && i < list.length) {
                var h = Qt.color(list[i].color).hsvHue
                return h < 0 ? 0 : h * 360
            }
        }
        return colorGradingVM.selectedPreset
    }
    function hueAt(value) {
        var deg = root.baseHue + (value - colorGradingVM.hslOffsetCenter) * colorGradingVM.hueDegPerUnit
        return Qt.hsva((((deg % 360) + 360) % 360) / 360, 1, 1, 1)
    }

    Component.onCompleted: {
        colorGradingVM.simpleModuleActive = true
        colorGradingVM.activate()
    }
    Component.onDestruction: {
        colorGradingVM.simpleModuleActive = false
        colorGradingVM.deactivate()
    }

    Connections {
        target: colorGradingVM
        function onColorPicked(hexColor) { colorGradingVM.addFavoriteColor(hexColor) }
    }

    // Palette.
    Item {
        width: parent.width
        height: 22
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: root.tr("ColorGradingPalette")
            color: Theme.text
            font.pixelSize: Theme.fontSize
        }
        Text {
            textFormat: Text.PlainText
            objectName: "colorGradingRestoreAll"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.tr("ColorGradingRestoreAll")
            color: restoreMouse.enabled ? Theme.accent : Theme.textDim
            font.pixelSize: Theme.fontSize - 2
            MouseArea {
                id: restoreMouse
                anchors.fill: parent
                enabled: root.originFilter && colorGradingVM.hasGradingEffect
                cursorShape: Qt.PointingHandCursor
                onClicked: restoreDialog.open()
            }
        }
    }
    Flow {
        id: palette
        objectName: "colorGradingPalette"
        width: parent.width
        spacing: 8
        enabled: root.originFilter
        opacity: enabled ? 1.0 : 0.4
        Repeater {
            model: root.presets
            Rectangle {
                objectName: "colorPreset_" + modelData.value
                readonly property bool selected: !colorGradingVM.selectedIsPicked
                                                 && colorGradingVM.selectedPreset === modelData.value
                width: 30; height: 30; radius: 15
                color: modelData.color
                border.width: selected ? 3 : 1
                border.color: selected ? Theme.text : Theme.border
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: colorGradingVM.selectPreset(modelData.value)
                }
            }
        }
        Repeater {
            model: colorGradingVM.favoriteColors
            Rectangle {
                objectName: "pickedColor_" + modelData.index
                readonly property bool selected: colorGradingVM.selectedIsPicked
                                                 && colorGradingVM.selectedFavoriteIndex === modelData.index
                width: 30; height: 30; radius: 15
                color: modelData.color
                border.width: selected ? 3 : 1
                border.color: selected ? Theme.text : Theme.border
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: colorGradingVM.selectedFavoriteIndex = modelData.index
                }
                // Delete badge.
                Rectangle {
                    objectName: "pickedColorRemove_" + modelData.index
                    anchors { right: parent.right; top: parent.top; margins: -4 }
                    width: 14; height: 14; radius: 7
                    color: Theme.surfaceRaised
                    border.color: Theme.border
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "×"; color: Theme.text; font.pixelSize: 10 }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: colorGradingVM.removeFavoriteColor(modelData.index)
                    }
                }
            }
        }
        Rectangle {
            objectName: "colorPickerEntry"
            visible: colorGradingVM.supportsPickedColor && colorGradingVM.favoriteCount < 6
            width: 30; height: 30; radius: 15
            color: colorGradingVM.colorPickState === 1 ? Theme.accent : Theme.surfaceRaised
            border.color: Theme.border
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "+"; color: Theme.text; font.pixelSize: Theme.fontSize }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: colorGradingVM.colorPickState = 1
            }
        }
    }

    // The three offsets of the selected slot.
    Repeater {
        model: [
            { key: "hue", label: "Hue", min: colorGradingVM.hueSimpleMin, max: colorGradingVM.hueSimpleMax },
            { key: "saturation", label: "Saturation", min: colorGradingVM.hslOffsetMin, max: colorGradingVM.hslOffsetMax },
            { key: "brightness", label: "Brightness", min: colorGradingVM.hslOffsetMin, max: colorGradingVM.hslOffsetMax }
        ]
        Item {
            width: root.width
            height: 44
            enabled: root.originFilter
            opacity: enabled ? 1.0 : 0.4
            readonly property int value: modelData.key === "hue" ? colorGradingVM.hueOffset
                                        : modelData.key === "saturation" ? colorGradingVM.saturationOffset
                                        : colorGradingVM.brightnessOffset
            Text {
                textFormat: Text.PlainText
                id: offsetLabel
                anchors { left: parent.left; top: parent.top }
                text: root.tr(modelData.label)
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 2
            }
            Text {
                textFormat: Text.PlainText
                anchors { right: parent.right; top: parent.top }
                text: parent.value - colorGradingVM.hslOffsetCenter
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 2
            }
            Slider {
                id: offsetSlider
                objectName: "colorGradingSlider_" + modelData.key
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 24
                from: modelData.min
                to: modelData.max
                stepSize: 1
                value: parent.value
                background: Rectangle {
                    x: offsetSlider.leftPadding
                    y: offsetSlider.topPadding + offsetSlider.availableHeight / 2 - height / 2
                    width: offsetSlider.availableWidth
                    height: 6
                    radius: 3
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop {
                            position: 0
                            color: modelData.key === "hue" ? root.hueAt(offsetSlider.from)
                                   : modelData.key === "saturation" ? "#808080" : "#000000"
                        }
                        GradientStop {
                            position: 0.5
                            color: modelData.key === "hue" ? root.hueAt((offsetSlider.from + offsetSlider.to) / 2)
                                                            : root.hueAt(colorGradingVM.hslOffsetCenter)
                        }
                        GradientStop {
                            position: 1
                            color: modelData.key === "hue" ? root.hueAt(offsetSlider.to)
                                   : modelData.key === "saturation" ? root.hueAt(colorGradingVM.hslOffsetCenter)
                                   : "#ffffff"
                        }
                    }
                }
                onMoved: {
                    var v = Math.round(value)
                    if (modelData.key === "hue")
                        colorGradingVM.setHueOffset(v)
                    else if (modelData.key === "saturation")
                        colorGradingVM.setSaturationOffset(v)
                    else
                        colorGradingVM.setBrightnessOffset(v)
                }
            }
        }
    }
    VnButton {
        objectName: "colorGradingReset"
        text: root.tr("ColorGradingReset")
        enabled: root.originFilter && colorGradingVM.currentPresetModified
        onClicked: colorGradingVM.resetCurrentPreset()
    }

    // Filters.
    Text {
        textFormat: Text.PlainText
        text: root.tr("ColorGradingFilter")
        color: Theme.text
        font.pixelSize: Theme.fontSize
    }
    Flow {
        objectName: "colorGradingFilters"
        width: parent.width
        spacing: 8
        Repeater {
            model: colorGradingVM.filterList()
            Rectangle {
                objectName: "gradingFilter_" + modelData.key
                readonly property bool selected: colorGradingVM.currentFilter === modelData.key
                width: 80
                height: 66
                radius: Theme.radius
                color: Theme.surfaceRaised
                border.width: selected ? 2 : 1
                border.color: selected ? Theme.accent : Theme.border
                Image {
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4 }
                    height: 40
                    fillMode: Image.PreserveAspectCrop
                    source: modelData.img
                }
                Text {
                    textFormat: Text.PlainText
                    anchors { bottom: parent.bottom; bottomMargin: 3; left: parent.left; right: parent.right }
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: root.tr(modelData.labelKey)
                    color: Theme.text
                    font.pixelSize: Theme.fontSize - 3
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (!parent.selected) colorGradingVM.applyFilter(modelData.key)
                }
            }
        }
    }
    Item {
        objectName: "colorGradingStrength"
        visible: colorGradingVM.filterIntensitySupported && !root.originFilter
        width: parent.width
        height: 44
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; top: parent.top }
            text: root.tr("ColorGradingStrength")
            color: Theme.textDim
            font.pixelSize: Theme.fontSize - 2
        }
        Text {
            textFormat: Text.PlainText
            anchors { right: parent.right; top: parent.top }
            text: Math.round(strengthSlider.value)
            color: Theme.textDim
            font.pixelSize: Theme.fontSize - 2
        }
        Slider {
            id: strengthSlider
            objectName: "colorGradingStrengthSlider"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 24
            from: colorGradingVM.filterIntensityMin
            to: colorGradingVM.filterIntensityMax
            stepSize: 1
            value: colorGradingVM.filterIntensity >= 0 ? colorGradingVM.filterIntensity
                   : Math.round((colorGradingVM.filterIntensityMin + colorGradingVM.filterIntensityMax) / 2)
            onMoved: colorGradingVM.setFilterIntensity(Math.round(value))
            onPressedChanged: {
                if (pressed)
                    colorGradingVM.beginFilterIntensityDrag()
                else
                    colorGradingVM.endFilterIntensityDrag()
            }
        }
    }

    VnDialog {
        id: restoreDialog
        objectName: "colorGradingRestoreDialog"
        title: root.tr("ColorGradingRestoreAll")
        text: root.tr("ColorGradingRestoreAllConfirm")
        acceptText: root.tr("Confirm")
        rejectText: root.tr("Cancel")
        onAccepted: colorGradingVM.restoreAllColors()
    }
}
