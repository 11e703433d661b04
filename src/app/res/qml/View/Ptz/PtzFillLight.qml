import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// The fill light of the controlled camera: its switch, the light-mode cards, the ambient
// light and its colours, brightness within the mode's range and, on the models with a
// palette, the palette, favourites, breathing and the power-on effect. Every command goes
// to "ptzDeviceOptVM" with "" for the controlled camera; the state is the camera's
// "fillLightConfig" as "deviceInfoVM" shows it.
Column {
    id: light
    objectName: "ptzFillLight"
    spacing: 12

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    readonly property var cfg: {
        var c = deviceInfoVM.deviceInfo.deviceCtrlConfig
        return c && c.fillLightConfig ? c.fillLightConfig : ({})
    }
    readonly property int deviceType: deviceInfoVM.deviceInfo.deviceType || 0
    readonly property bool morrin: deviceType === 0x0125
    readonly property bool withPalette: deviceType === 0x0129 || deviceType === 0x012D
    readonly property int lightMode: cfg.lightMode !== undefined ? cfg.lightMode : 255
    readonly property var range: ptzDeviceOptVM.getFillLightBrightnessRange(lightMode)
    // The colour the page shows now: the palette colour, else the ambient preset's, else the device's RGB.
    function hslColor(text) {
        var p = String(text).split(",")
        if (p.length !== 3)
            return "transparent"
        return Qt.hsla(Number(p[0]) / 360, Number(p[1]) / 100, Number(p[2]) / 100, 1)
    }
    function favoriteColor(text) {
        var ui = ptzDeviceOptVM.getFillLightFavoriteUiColor(text)
        return ui !== "" ? ui : hslColor(text)
    }
    function ambientUiColor(value) {
        var items = ptzDeviceOptVM.fillLightAmbientColorOptions
        for (var i = 0; i < items.length; ++i)
            if (items[i].value === value)
                return items[i].color
        return ""
    }
    function shownColor() {
        if (cfg.paletteHsl)
            return hslColor(cfg.paletteHsl).toString()
        var ui = ambientUiColor(cfg.ambientColor)
        return ui !== "" ? ui : (cfg.rgbColor || "")
    }

    PtzSwitchRow {
        objectName: "ptzFillLightSwitch"
        width: light.width
        title: light.tr("FillLight")
        checked: light.cfg.enabled === true
        onToggledTo: function(on) { ptzDeviceOptVM.changeFillLightEnabled("", on) }
    }

    // The Morrin light: three colour modes.
    PtzChoiceRow {
        objectName: "ptzMorrinLightMode"
        width: light.width
        visible: light.morrin
        title: light.tr("LightMode")
        options: ptzDeviceOptVM.morrinLightColorOptions
        selected: light.lightMode
        onChosen: function(value) { ptzDeviceOptVM.changeFillLightColorTemp("", value) }
    }

    // Light-mode cards; the ambient card (the last) only while the ambient light is on.
    Column {
        width: light.width
        spacing: 6
        visible: !light.morrin
        Text {
            textFormat: Text.PlainText
            text: light.tr("LightMode")
            color: Theme.textDim
            font.pixelSize: Theme.fontSize
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: ptzDeviceOptVM.fillLightColorTempOptions
                VnButton {
                    objectName: "ptzFillLightMode_" + modelData.value
                    text: modelData.label
                    enabled: modelData.value !== 3 || light.cfg.ambientEnabled === true
                    primary: modelData.value === ptzDeviceOptVM.fillLightHighlightedMode
                    onClicked: {
                        if (modelData.value === 3)
                            ptzDeviceOptVM.changeFillLightAmbientColor("", light.cfg.ambientColor !== undefined
                                                                           && light.cfg.ambientColor !== 255
                                                                           ? light.cfg.ambientColor : 9)
                        else
                            ptzDeviceOptVM.changeFillLightColorTemp("", modelData.value)
                    }
                }
            }
        }
    }

    PtzSwitchRow {
        objectName: "ptzFillLightAmbientSwitch"
        width: light.width
        visible: !light.morrin
        title: light.tr("AmbientLight")
        checked: light.cfg.ambientEnabled === true
        onToggledTo: function(on) { ptzDeviceOptVM.changeFillLightAmbientEnabled("", on) }
    }

    // Ambient colours: the running colours and the presets.
    Flow {
        objectName: "ptzFillLightAmbientColors"
        width: light.width
        spacing: 10
        visible: !light.morrin && ptzDeviceOptVM.fillLightShowAmbientColors
        Repeater {
            model: ptzDeviceOptVM.fillLightAmbientColorOptions
            Rectangle {
                objectName: "ptzFillLightAmbient_" + modelData.value
                readonly property bool running: modelData.color === ""
                readonly property bool current: running ? light.lightMode === 4
                                                        : light.lightMode === 3 && !light.cfg.paletteHsl
                                                          && light.cfg.ambientColor === modelData.value
                width: 32
                height: 32
                radius: 16
                color: running ? "transparent" : modelData.color
                border.width: current ? 3 : 1
                border.color: current ? Theme.text : Theme.border
                gradient: running ? rainbow : null
                Gradient {
                    id: rainbow
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "#ff3b30" }
                    GradientStop { position: 0.33; color: "#ffd60a" }
                    GradientStop { position: 0.66; color: "#34c759" }
                    GradientStop { position: 1.0; color: "#0a84ff" }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: ptzDeviceOptVM.changeFillLightAmbientColor("", modelData.value)
                }
            }
        }
    }

    // Brightness within the range of the current mode (the Morrin light: 0..100).
    VnSliderRow {
        id: brightness
        objectName: "ptzFillLightBrightness"
        width: light.width
        property int pending: -1
        row: ({
            "key": "fillLightBrightness", "label": light.tr("Brightness"),
            "min": light.morrin ? 0 : light.range.min, "max": light.morrin ? 100 : light.range.max,
            "val": light.cfg.brightness !== undefined ? light.cfg.brightness : 0
        })
        onMoved: function(value) { pending = value }
        onReleased: {
            if (pending >= 0)
                ptzDeviceOptVM.changeFillLightBrightness("", pending, light.lightMode)
            pending = -1
        }
    }

    // Palette and favourites.
    Column {
        width: light.width
        spacing: 8
        visible: light.withPalette
        Text {
            textFormat: Text.PlainText
            text: light.tr("Palette")
            color: Theme.textDim
            font.pixelSize: Theme.fontSize
        }
        Row {
            spacing: 12
        Rectangle {
            id: hueStrip
            objectName: "ptzFillLightPalette"
            width: Math.min(light.width - 36, 360)
            height: 24
            radius: 4
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.hsla(0, 1, 0.5, 1) }
                GradientStop { position: 0.17; color: Qt.hsla(0.17, 1, 0.5, 1) }
                GradientStop { position: 0.33; color: Qt.hsla(0.33, 1, 0.5, 1) }
                GradientStop { position: 0.5; color: Qt.hsla(0.5, 1, 0.5, 1) }
                GradientStop { position: 0.67; color: Qt.hsla(0.67, 1, 0.5, 1) }
                GradientStop { position: 0.83; color: Qt.hsla(0.83, 1, 0.5, 1) }
                GradientStop { position: 1.0; color: Qt.hsla(1, 1, 0.5, 1) }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: function(mouse) {
                    var h = Math.round(Math.max(0, Math.min(1, mouse.x / hueStrip.width)) * 360)
                    ptzDeviceOptVM.changeFillLightPaletteHsl("", h + ",100,50")
                }
            }
        }
        // The palette colour the light shows, when it shows one.
        Rectangle {
            objectName: "ptzFillLightPaletteColor"
            width: 24
            height: 24
            radius: 12
            visible: !!light.cfg.paletteHsl
            color: light.hslColor(light.cfg.paletteHsl || "")
            border.color: Theme.border
        }
        }
        Text {
            textFormat: Text.PlainText
            text: light.tr("FavoriteColors")
            color: Theme.textDim
            font.pixelSize: Theme.fontSize
        }
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: light.cfg.favoriteHslColors || []
                Rectangle {
                    objectName: "ptzFillLightFavorite_" + index
                    width: 32
                    height: 32
                    radius: 16
                    color: light.favoriteColor(modelData)
                    border.width: light.cfg.paletteHsl === modelData ? 3 : 1
                    border.color: light.cfg.paletteHsl === modelData ? Theme.text : Theme.border
                    // Click applies it as stored; right click deletes it.
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: function(mouse) {
                            if (mouse.button === Qt.RightButton)
                                ptzDeviceOptVM.removeFillLightFavoriteColor(modelData)
                            else
                                ptzDeviceOptVM.changeFillLightPaletteHsl("", modelData)
                        }
                    }
                }
            }
            VnButton {
                objectName: "ptzFillLightAddFavorite"
                width: 32
                height: 32
                text: "+"
                visible: (light.cfg.favoriteHslColors || []).length < ptzDeviceOptVM.fillLightFavoriteColorsMax
                onClicked: ptzDeviceOptVM.addFillLightFavoriteColor(light.shownColor())
            }
        }
        PtzSwitchRow {
            objectName: "ptzFillLightBreathing"
            width: parent.width
            enabled: ptzDeviceOptVM.fillLightShowAmbientColors
            title: light.tr("Breathing")
            checked: ptzDeviceOptVM.fillLightBreathingActive
            onToggledTo: function(on) { ptzDeviceOptVM.changeFillLightBreathingEnabled("", on) }
        }
        PtzSwitchRow {
            objectName: "ptzFillLightPowerOnEffect"
            width: parent.width
            title: light.tr("PowerOnEffect")
            checked: light.cfg.powerOnEffectEnabled === true
            onToggledTo: function(on) { ptzDeviceOptVM.changeFillLightPowerOnEffectEnabled("", on) }
        }
    }

    VnToast {
        id: toast
        objectName: "ptzFillLightToast"
        parent: light.Window.window ? light.Window.window.contentItem : light
        showMs: 3000
    }
    Connections {
        target: ptzDeviceOptVM
        function onSigShowFillLightFavoriteExistToast() { toast.show(light.tr("FillLightFavoriteExistTips")) }
    }
}
