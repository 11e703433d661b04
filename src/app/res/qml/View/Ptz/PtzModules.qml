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
            "autoPrivacy": autoPrivacy,
            "autoPowerOff": autoPowerOff,
            "singleClickSetOfPower": singleClickSetOfPower,
            "powerOnWhenUsbConnect": powerOnWhenUsbConnect,
            "gestureControl": gestureControl,
            "uvcAdvanceHDR": uvcAdvanceHDR,
            "uvcAdvanceLowLight": uvcAdvanceLowLight,
            "effectsRestore": effectsRestore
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
