import QtQuick
import QtQuick.Controls
import "qrc:/qml/Theme"
import "qrc:/qml/VnBasicComponents"

// The controlled camera's operation modules of the device page, by module value. Every
// command goes to "ptzDeviceOptVM" with "" for the controlled camera; the marked
// choices come from the camera's control record in "deviceInfoVM".
QtObject {
    id: modules

    function tr(key) { return qsTranslate("VANTRELSTUDIO", key) }
    // The modules by their value in the device's module tree.
    function byValue() {
        return {
            "deviceMode": deviceMode,
            "audioMode": audioMode,
            "meter": meter,
            "focusMode": focusMode,
            "autoPrivacy": autoPrivacy,
            "autoPowerOff": autoPowerOff,
            "singleClickSetOfPower": singleClickSetOfPower,
            "powerOnWhenUsbConnect": powerOnWhenUsbConnect,
            "gestureControl": gestureControl,
            "uvcAdvanceHDR": uvcAdvanceHDR,
            "uvcAdvanceLowLight": uvcAdvanceLowLight,
            "effectsRestore": effectsRestore,
            "ledIndicatorBrightness": ledIndicatorBrightness,
            "cloudControl": cloudControl,
            "autoRotate": autoRotate,
            "cameraDirection": cameraDirection,
            "unionRemote": unionRemote,
            "presetPos": presetPos,
            "deviceLight": deviceLight
        }
    }
    function ctrl() {
        var c = deviceInfoVM.deviceInfo.deviceCtrlConfig
        return c ? c : ({})
    }

    property Component deviceMode: Component {
        PtzChoiceRow {
            objectName: "ptzDeviceMode"
            title: modules.tr("DeviceMode")
            options: ptzDeviceOptVM.deviceModeOptions
            selected: deviceInfoVM.supportsTrackEverything ? ptzDeviceOptVM.deviceModeSelectedValue
                                                           : modules.ctrl().deviceMode
            onChosen: function(value) {
                if (deviceInfoVM.supportsTrackEverything)
                    ptzDeviceOptVM.applyDeviceModeSelection(value)
                else
                    deviceInfoVM.changeDeviceMode("", value)
            }
        }
    }
    // Metering modes of the model, then the white-balance fine tune where offered.
    property Component meter: Component {
        Column {
            spacing: 12
            PtzChoiceRow {
                objectName: "ptzMeterMode"
                width: parent.width
                visible: ptzDeviceOptVM.meterModeOptions.length > 0
                title: modules.tr("Meter")
                options: ptzDeviceOptVM.meterModeOptions
                selected: ptzDeviceOptVM.meterModeIntent
                onChosen: function(value) { ptzDeviceOptVM.changeMeterMode("", value) }
            }
            VnSliderRow {
                objectName: "ptzWbFineTune"
                width: parent.width
                visible: ptzDeviceOptVM.wbFineTuneSupported
                row: ({
                    "label": modules.tr("WbFineTune"), "min": -50, "max": 50,
                    "val": modules.ctrl().wbFineTune !== undefined ? modules.ctrl().wbFineTune : 0,
                    "gradientStops": [{ "position": 0, "color": "#e0524a" }, { "position": 1, "color": "#4ec27a" }]
                })
                onMoved: function(value) { ptzDeviceOptVM.changeWbFineTune("", value) }
            }
        }
    }
    // Focus modes: each choice also sets the metering mode.
    property Component focusMode: Component {
        PtzChoiceRow {
            objectName: "ptzFocusMode"
            title: modules.tr("FocusMode")
            options: ptzDeviceOptVM.focusModeOptions
            selected: ptzDeviceOptVM.focusModeIntent
            onChosen: function(value) {
                ptzDeviceOptVM.changeFocusMode("", value)
                ptzDeviceOptVM.changeMeterMode("", value)
            }
        }
    }
    property Component audioMode: Component {
        PtzChoiceRow {
            objectName: "ptzAudioMode"
            title: modules.tr("AudioMode")
            options: ptzDeviceOptVM.musicModeOptions
            selected: modules.ctrl().musicMode
            onChosen: function(value) { ptzDeviceOptVM.changeMusicMode("", value) }
        }
    }
    property Component autoPrivacy: Component {
        PtzChoiceRow {
            objectName: "ptzAutoPrivacy"
            title: modules.tr("AutoPrivacy")
            options: ptzDeviceOptVM.privacyTimeOptions
            selected: modules.ctrl().privacyTime
            onChosen: function(value) { ptzDeviceOptVM.changePrivacyTime("", value) }
        }
    }
    property Component autoPowerOff: Component {
        PtzChoiceRow {
            objectName: "ptzAutoPowerOff"
            title: modules.tr("AutoPowerOff")
            options: ptzDeviceOptVM.autoPowerOffTimeOptions
            selected: modules.ctrl().autoPowerOffTime
            onChosen: function(value) { ptzDeviceOptVM.changeAutoPowerOffTime("", value) }
        }
    }
    property Component singleClickSetOfPower: Component {
        PtzChoiceRow {
            objectName: "ptzSingleClick"
            title: modules.tr("SingleClickSetOfPower")
            options: ptzDeviceOptVM.singleClickOptionsOfPower
            selected: modules.ctrl().singleClickOfPower
            onChosen: function(value) { ptzDeviceOptVM.changeSingleClickOfPower("", value) }
        }
    }
    property Component powerOnWhenUsbConnect: Component {
        PtzSwitchRow {
            objectName: "ptzPowerOnUsb"
            title: modules.tr("PowerOnWhenUsbConnect")
            checked: modules.ctrl().isPowerOnWhenUsbConnect === true
            onToggledTo: function(on) { ptzDeviceOptVM.changeIsPowerOnWhenUsbConnect("", on) }
        }
    }
    property Component gestureControl: Component {
        Column {
            spacing: 4
            PtzSwitchRow {
                objectName: "ptzPalmGesture"
                width: parent.width
                title: modules.tr("PalmGesture")
                checked: modules.ctrl().isOpenPalmGesture === true
                onToggledTo: function(on) { ptzDeviceOptVM.changeIsOpenPalmGesture("", on) }
            }
            PtzSwitchRow {
                objectName: "ptzYesGesture"
                width: parent.width
                title: modules.tr("YesGesture")
                checked: modules.ctrl().isOpenYesGesture === true
                onToggledTo: function(on) { ptzDeviceOptVM.changeIsOpenYesGesture("", on) }
            }
        }
    }
    property Component uvcAdvanceHDR: Component {
        PtzSwitchRow {
            objectName: "ptzHdr"
            title: modules.tr("HDR")
            checked: modules.ctrl().isHdrOpen === true
            onToggledTo: function(on) { ptzDeviceOptVM.changeIsHdrOpen("", on) }
        }
    }
    property Component uvcAdvanceLowLight: Component {
        PtzSwitchRow {
            objectName: "ptzLowLight"
            title: modules.tr("LowLight")
            checked: modules.ctrl().isLowLightOpen === true
            onToggledTo: function(on) { ptzDeviceOptVM.changeIsLowLightOpen("", on) }
        }
    }
    property Component effectsRestore: Component {
        VnButton {
            objectName: "ptzEffectsRestore"
            text: modules.tr("EffectsRestore")
            onClicked: ptzDeviceOptVM.restoreEffectParams("")
        }
    }

    // Status light (and on wireless cameras the battery light) levels, the LED colour where
    // the model has one; switching the tracking camera's status light off asks first.
    property Component ledIndicatorBrightness: Component {
        Column {
            id: leds
            spacing: 12
            PtzChoiceRow {
                objectName: "ptzStatusLight"
                width: parent.width
                visible: !deviceInfoVM.isWirelessDevice
                title: modules.tr("Status")
                options: ptzDeviceOptVM.brightnessOptions
                selected: modules.ctrl().statusLight
                onChosen: function(value) { ptzDeviceOptVM.applyStatusLightSelection("", value) }
            }
            Repeater {
                model: deviceInfoVM.isWirelessDevice ? ptzDeviceOptVM.ledBrightnessCascadingOptions : []
                PtzChoiceRow {
                    objectName: "ptzLedLight_" + modelData.value
                    width: leds.width
                    title: modelData.label
                    options: modelData.children
                    selected: modelData.value === 3 ? modules.ctrl().batteryLight : modules.ctrl().statusLight
                    onChosen: function(value) { ptzDeviceOptVM.changeLedLight("", modelData.value, value) }
                }
            }
            PtzChoiceRow {
                objectName: "ptzLedColor"
                width: parent.width
                visible: ptzDeviceOptVM.ledIndicatorColorOptions.length > 0
                title: modules.tr("LedIndicatorColor")
                options: ptzDeviceOptVM.ledIndicatorColorOptions
                selected: modules.ctrl().ledIndicatorConfig ? modules.ctrl().ledIndicatorConfig.color : undefined
                onChosen: function(value) { ptzDeviceOptVM.changeLedIndicatorColor("", value) }
            }
            VnDialog {
                id: ledDialog
                objectName: "ptzTurnOffLedDialog"
                title: modules.tr("Status")
                text: modules.tr("TurnOffLedTips")
                rejectText: modules.tr("Cancel")
                onAccepted: ptzDeviceOptVM.confirmTurnOffLed()
            }
            Connections {
                target: ptzDeviceOptVM
                function onSigNeedConfirmTurnOffLed() { ledDialog.open() }
            }
        }
    }

    // Pan and tilt: a joystick pad (deflection -1..1 each way, back to rest on release)
    // and four arrows, one step per click and a long step when held.
    property Component cloudControl: Component {
        Column {
            id: cloud
            spacing: 12
        Row {
            id: ptz
            spacing: 24
            Rectangle {
                id: pad
                objectName: "ptzJoystick"
                width: 140
                height: 140
                radius: 70
                color: Theme.surfaceRaised
                border.color: Theme.border
                Rectangle {
                    id: knob
                    width: 40
                    height: 40
                    radius: 20
                    color: Theme.accent
                    x: (pad.width - width) / 2
                    y: (pad.height - height) / 2
                }
                MouseArea {
                    anchors.fill: parent
                    // The page's scrolling must not take a drag over: the pad would never
                    // see its release and the gimbal would keep turning.
                    preventStealing: true
                    function rest() {
                        knob.x = (pad.width - knob.width) / 2
                        knob.y = (pad.height - knob.height) / 2
                        ptzDeviceOptVM.updateJoystickPos("", 0, 0, 0)
                    }
                    function send(mx, my) {
                        var r = pad.width / 2
                        var dx = Math.max(-1, Math.min(1, (mx - r) / r))
                        var dy = Math.max(-1, Math.min(1, (my - r) / r))
                        knob.x = r + dx * (r - knob.width / 2) - knob.width / 2
                        knob.y = r + dy * (r - knob.height / 2) - knob.height / 2
                        ptzDeviceOptVM.updateJoystickPos("", dx, -dy, 0)
                    }
                    onPressed: function(mouse) { send(mouse.x, mouse.y) }
                    onPositionChanged: function(mouse) { if (pressed) send(mouse.x, mouse.y) }
                    onReleased: rest()
                    onCanceled: rest()
                }
            }
            Grid {
                columns: 3
                spacing: 6
                Repeater {
                    // 0 up, 1 down, 2 left, 3 right; -1 an empty cell.
                    model: [-1, 0, -1, 2, -1, 3, -1, 1, -1]
                    Item {
                        width: 44
                        height: 44
                        VnButton {
                            objectName: "ptzArrow_" + modelData
                            anchors.fill: parent
                            visible: modelData >= 0
                            // A side-mounted stabilised camera moves only its pitch.
                            enabled: !(ptzDeviceOptVM.stabilizePitchOnly && (modelData === 2 || modelData === 3))
                            text: ["▲", "▼", "◀", "▶"][Math.max(0, modelData)]
                            property bool held: false
                            onPressed: held = false
                            onPressAndHold: {
                                held = true
                                ptzDeviceOptVM.updateRelativePosForPresss("", modelData, true)
                            }
                            onClicked: {
                                if (!held)
                                    ptzDeviceOptVM.updateRelativePosForPresss("", modelData, false)
                            }
                        }
                    }
                }
            }
        }
            Loader {
                width: cloud.width
                sourceComponent: modules.gimbalControls
            }
        }
    }

    // Stabilisation mode, follow speed and roll of a gimbal camera, with the protection exit.
    property Component gimbalControls: Component {
        Column {
            id: gimbal
            spacing: 10
            visible: deviceInfoVM.supportsStabilization
            PtzChoiceRow {
                objectName: "ptzGimbalMode"
                width: gimbal.width
                title: modules.tr("Stabilization")
                options: ptzDeviceOptVM.gimbalModeOptions.map(function(r) {
                    return { "value": r.mode, "label": modules.tr(r.key) } })
                selected: {
                    var rows = ptzDeviceOptVM.gimbalModeOptions
                    for (var i = 0; i < rows.length; ++i)
                        if (rows[i].selected)
                            return rows[i].mode
                    return undefined
                }
                onChosen: function(value) { ptzDeviceOptVM.changeGimbalMode("", value) }
            }
            PtzChoiceRow {
                objectName: "ptzFollowSpeed"
                width: gimbal.width
                title: modules.tr("FollowSpeed")
                options: ptzDeviceOptVM.gimbalFollowSpeedOptions.map(function(r) {
                    return { "value": r.value, "label": modules.tr(r.key) } })
                selected: {
                    var rows = ptzDeviceOptVM.gimbalFollowSpeedOptions
                    for (var i = 0; i < rows.length; ++i)
                        if (rows[i].selected)
                            return rows[i].value
                    return undefined
                }
                onChosen: function(value) { ptzDeviceOptVM.changeGimbalFollowSpeed("", value) }
            }
            VnSliderRow {
                objectName: "ptzRollAxis"
                width: gimbal.width
                visible: deviceInfoVM.supportsRollAxis && !ptzDeviceOptVM.stabilizePitchOnly
                row: ({ "label": modules.tr("RollAxis"), "min": -60, "max": 60,
                        "val": modules.ctrl().rollAxisAngle !== undefined ? modules.ctrl().rollAxisAngle : 0 })
                onMoved: function(value) { ptzDeviceOptVM.changeRollAxis("", Math.round(value)) }
            }
            VnButton {
                objectName: "ptzExitProtect"
                visible: modules.ctrl().isGimbalProtect === true
                text: modules.tr("ExitProtect")
                enabled: !ptzDeviceOptVM.gimbalProtectExiting
                onClicked: ptzDeviceOptVM.exitGimbalProtect(deviceInfoVM.deviceInfo.deviceKey)
            }
        }
    }
    property Component autoRotate: Component {
        PtzSwitchRow {
            objectName: "ptzAutoRotate"
            title: modules.tr("AutoRotate")
            checked: modules.ctrl().isAutoRotateWhenUpDown === true
            onToggledTo: function(on) { ptzDeviceOptVM.changeIsAutoRotateWhenUpDown("", on) }
        }
    }
    property Component cameraDirection: Component {
        PtzChoiceRow {
            objectName: "ptzCameraDirection"
            title: modules.tr("CameraDirection")
            options: [{ "value": 0, "label": modules.tr("Portrait") }, { "value": 1, "label": modules.tr("Landscape") }]
            selected: modules.ctrl().uvcVideoDir !== undefined ? modules.ctrl().uvcVideoDir : 1
            onChosen: function(value) { ptzDeviceOptVM.changeUvcVideoDirection("", value) }
        }
    }
    property Component unionRemote: Component {
        VnButton {
            objectName: "ptzUnionRemote"
            text: modules.tr("UnionRemote")
            onClicked: ptzDeviceOptVM.changeUnionRemote("")
        }
    }

    // Up to eight saved views with their pictures, and the power-on position where offered.
    property Component presetPos: Component {
        Column {
            id: presets
            spacing: 10
            Row {
                spacing: 8
                VnButton {
                    objectName: "ptzPresetTab"
                    text: modules.tr("PresetPos")
                    primary: !presets.powerOnTab
                    onClicked: presets.powerOnTab = false
                }
                VnButton {
                    objectName: "ptzPowerOnTab"
                    visible: ptzDeviceOptVM.supportsPowerOnPos
                    text: modules.tr("PowerOnPos")
                    primary: presets.powerOnTab
                    onClicked: presets.powerOnTab = true
                }
            }
            property bool powerOnTab: false
            Text {
                objectName: "ptzPresetCount"
                textFormat: Text.PlainText
                visible: !presets.powerOnTab
                text: ptzDeviceOptVM.presetPosGroupData.length === 0
                      ? modules.tr("PresetPosEmptyTips")
                      : modules.tr("PresetPosCount").arg(ptzDeviceOptVM.presetPosGroupData.length).arg(8)
                color: Theme.textDim
                font.pixelSize: Theme.fontSize - 1
            }
            // Each preset: a click on its picture goes there; under it, the current view is
            // saved into it or it is deleted (after a confirmation).
            Flow {
                width: presets.width
                spacing: 8
                visible: !presets.powerOnTab
                Repeater {
                    model: ptzDeviceOptVM.presetPosGroupData
                    Column {
                        spacing: 4
                        Rectangle {
                            objectName: "ptzPreset_" + index
                            width: 128
                            height: 72
                            radius: Theme.radius
                            color: Theme.surfaceRaised
                            border.color: modelData.buttonKey === ptzDeviceOptVM.presetPosKey ? Theme.accent : Theme.border
                            border.width: 2
                            clip: true
                            Image {
                                objectName: "ptzPresetImage_" + index
                                anchors.fill: parent
                                anchors.margins: 2
                                source: modelData.bgImageSource
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "ptzPresetTag_" + index
                                anchors { right: parent.right; top: parent.top; margins: 4 }
                                text: modelData.topRightTagText
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                                style: Text.Outline
                                styleColor: "#000000"
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: ptzDeviceOptVM.changePresetPosKey("", modelData.buttonKey)
                            }
                        }
                        Row {
                            spacing: 4
                            VnButton {
                                objectName: "ptzPresetSave_" + index
                                width: 62
                                height: 26
                                text: modules.tr("Save")
                                onClicked: ptzDeviceOptVM.updatePresetPos("", modelData.buttonKey)
                            }
                            VnButton {
                                objectName: "ptzPresetDelete_" + index
                                width: 62
                                height: 26
                                text: modules.tr("Delete")
                                onClicked: {
                                    presetDeleteDialog.presetKey = modelData.buttonKey
                                    presetDeleteDialog.text = modules.tr("PresetPosDeleteTips").arg(modelData.topRightTagText)
                                    presetDeleteDialog.open()
                                }
                            }
                        }
                    }
                }
                VnButton {
                    objectName: "ptzPresetAdd"
                    visible: ptzDeviceOptVM.presetPosGroupData.length < 8
                    width: 128
                    height: 72
                    text: "+ " + modules.tr("PresetPosAdd")
                    onClicked: ptzDeviceOptVM.addPresetPos()
                }
            }
            VnDialog {
                id: presetDeleteDialog
                objectName: "ptzPresetDeleteDialog"
                property string presetKey: ""
                title: modules.tr("Delete")
                acceptText: modules.tr("Delete")
                rejectText: modules.tr("Cancel")
                onAccepted: ptzDeviceOptVM.deletePresetPos("", presetKey)
            }
            Row {
                spacing: 8
                visible: presets.powerOnTab
                Image {
                    objectName: "ptzPowerOnShot"
                    width: 160
                    height: 90
                    visible: ptzDeviceOptVM.powerOnPosData.isSet === true
                    source: ptzDeviceOptVM.powerOnPosData.screenshotPath || ""
                    fillMode: Image.PreserveAspectCrop
                }
                VnButton {
                    objectName: "ptzPowerOnSet"
                    text: modules.tr(ptzDeviceOptVM.hasPowerOnPos ? "Update" : "Set")
                    primary: true
                    onClicked: ptzDeviceOptVM.hasPowerOnPos ? ptzDeviceOptVM.updatePowerOnPos()
                                                            : ptzDeviceOptVM.setPowerOnPos()
                }
                VnButton {
                    objectName: "ptzPowerOnClear"
                    visible: ptzDeviceOptVM.hasPowerOnPos
                    text: modules.tr("Clear")
                    onClicked: ptzDeviceOptVM.clearPowerOnPos()
                }
            }
        }
    }

    // The fill light of the light-equipped models.
    property Component deviceLight: Component {
        PtzFillLight {}
    }

    // On the device card: renaming and the factory reset, with the name's error notice.
    property Component deviceCardActions: Component {
        Item {
            id: card
            objectName: "ptzDeviceCardActions"
            implicitHeight: actions.implicitHeight
            Column {
                id: actions
                width: card.width
                spacing: 8
                Row {
                    spacing: 8
                    visible: deviceInfoVM.canEditDeviceName
                    VnTextField {
                        id: nameField
                        objectName: "ptzDeviceNameField"
                        width: Math.max(160, actions.width - saveName.width - resetName.width - 16)
                        placeholderText: modules.tr("DeviceName")
                        // What the user types stays until the camera takes a name, the name is
                        // reset or another camera is shown; a refresh of the record keeps it.
                        property bool edited: false
                        property string shownKey: deviceInfoVM.deviceInfo.deviceKey || ""
                        function sync() {
                            if (!edited)
                                text = deviceInfoVM.displayDeviceName
                        }
                        Component.onCompleted: sync()
                        onTextEdited: edited = true
                        onShownKeyChanged: { edited = false; sync() }
                        Connections {
                            target: deviceInfoVM
                            function onDeviceInfoChanged() {
                                if (nameField.edited && deviceInfoVM.displayDeviceName === nameField.text.trim())
                                    nameField.edited = false
                                nameField.sync()
                            }
                        }
                    }
                    VnButton {
                        id: saveName
                        objectName: "ptzDeviceNameSave"
                        text: modules.tr("Save")
                        primary: true
                        onClicked: {
                            if (nameField.text.trim() === "")
                                nameField.edited = false
                            ptzDeviceOptVM.changeCustomDeviceName("", nameField.text)
                        }
                    }
                    VnButton {
                        id: resetName
                        objectName: "ptzDeviceNameReset"
                        text: modules.tr("ResetName")
                        onClicked: {
                            nameField.edited = false
                            ptzDeviceOptVM.resetToFactoryName("")
                            nameField.sync()
                        }
                    }
                }
                // Stays until the next rename is sent or taken.
                Text {
                    textFormat: Text.PlainText
                    objectName: "ptzDeviceNameError"
                    width: actions.width
                    visible: text !== ""
                    text: ptzDeviceOptVM.deviceNameError
                    color: Theme.danger
                    font.pixelSize: Theme.fontSize
                    wrapMode: Text.Wrap
                }
                VnButton {
                    objectName: "ptzFactoryReset"
                    text: modules.tr("FactoryReset")
                    onClicked: factoryDialog.openFor(deviceInfoVM.deviceInfo.deviceKey)
                }
            }
            VnDialog {
                id: factoryDialog
                objectName: "ptzFactoryResetDialog"
                title: modules.tr("FactoryReset")
                text: modules.tr("FactoryResetTips")
                rejectText: modules.tr("Cancel")
                onAccepted: ptzDeviceOptVM.resetFactory(deviceKey)
            }
        }
    }
}
