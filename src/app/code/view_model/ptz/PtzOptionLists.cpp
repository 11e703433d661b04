/*
 * Builds the fixed option rows of the device pages and swaps them into the member lists. Each init
 * method makes new rows with makeRows and hands them to replace, which goes through the list's
 * setter so that the change signal is emitted. The forms that take a device type go through
 * initVariant, which uses the model's own rows or falls back to the standard init method. The
 * class owns the row objects, and the getters hand out lists of the same pointers, not copies of
 * the rows.
 */
#include "PtzOptionLists.h"

#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzForwarding.h"

using ptz_vm::makeRows;

namespace {

// Compares raw numbers, so a further model gets the short privacy times only once its number is
// added here.
bool isDravik(DeviceType type)
{
    const quint32 v = static_cast<quint32>(type);
    return v == 0x00C0 || v == 0x0102 || v == 0x0116 || v == 0x0118;
}

}  // namespace

PtzOptionLists::PtzOptionLists(const PtzDeviceContext& context) : PtzFeature(context) {}

PtzOptionLists::~PtzOptionLists()
{
    // qDeleteAll frees the rows but leaves the pointers in the lists, so a list taken from a
    // getter must not be used after this. A new list member has to be added here as well, or its
    // rows leak.
    for (auto* list : {&deviceModeOptions_, &privacyTimeOptions_, &musicModeOptions_, &denoiseModeOptions_,
                       &autoPowerOffTimeOptions_, &brightnessOptions_, &singleClickOptionsOfPower_})
        qDeleteAll(*list);
}

// One row a list: setName stores member_ and emits memberChanged.
#define VN_PTZ_LIST_SETTER(Name, member) \
    VN_PTZ_SETTER(PtzOptionLists, set##Name, const List&, member##_, member##Changed)

VN_PTZ_LIST_SETTER(DeviceModeOptions, deviceModeOptions)
VN_PTZ_LIST_SETTER(PrivacyTimeOptions, privacyTimeOptions)
VN_PTZ_LIST_SETTER(MusicModeOptions, musicModeOptions)
VN_PTZ_LIST_SETTER(DenoiseModeOptions, denoiseModeOptions)
VN_PTZ_LIST_SETTER(AutoPowerOffTimeOptions, autoPowerOffTimeOptions)
VN_PTZ_LIST_SETTER(BrightnessOptions, brightnessOptions)
VN_PTZ_LIST_SETTER(SingleClickOptionsOfPower, singleClickOptionsOfPower)
#undef VN_PTZ_LIST_SETTER

void PtzOptionLists::replace(const List& current, Setter setter, List next)
{
    // Binding the member pointer to this lets one helper serve all the lists while each change
    // still passes through its own setter and signal.
    ptz_vm::replaceList(
        current, [this, setter](const List& list) { (this->*setter)(list); }, std::move(next));
}

void PtzOptionLists::initDeviceModeOptions()
{
    replace(deviceModeOptions_, &PtzOptionLists::setDeviceModeOptions,
            makeRows({{0, "Manual"}, {1, "Tracking"}, {2, "Privacy"}}));
}

void PtzOptionLists::initMusicModeOptions()
{
    replace(musicModeOptions_, &PtzOptionLists::setMusicModeOptions,
            makeRows({{2, "LiveMode"}, {1, "NoiseReductionMode"}, {3, "Origin"}}));
}

void PtzOptionLists::initDenoiseModeOptions()
{
    replace(denoiseModeOptions_, &PtzOptionLists::setDenoiseModeOptions,
            makeRows({{4, "NoiseReductionMode"}, {3, "Origin"}}));
}

void PtzOptionLists::initPrivacyTimeOptions()
{
    // The values are seconds: Min15 is 15 * 60 = 900. Zero stands for no time limit.
    replace(privacyTimeOptions_, &PtzOptionLists::setPrivacyTimeOptions,
            makeRows({{900, "Min15"}, {1800, "Min30"}, {3600, "Min60"}, {0, "Never"}}));
}

void PtzOptionLists::initAutoPowerOffTimeOptions()
{
    replace(autoPowerOffTimeOptions_, &PtzOptionLists::setAutoPowerOffTimeOptions,
            makeRows({{7200, "Min120"}, {3600, "Min60"}, {1800, "Min30"}, {900, "Min15"}, {0, "Never"}}));
}

void PtzOptionLists::initBrightnessOptions()
{
    replace(brightnessOptions_, &PtzOptionLists::setBrightnessOptions,
            makeRows({{100, "100%"}, {80, "80%"}, {60, "60%"}, {40, "40%"}, {20, "20%"}, {0, "OFF"}}));
}

void PtzOptionLists::initSingleClickOptionsOfPower()
{
    replace(singleClickOptionsOfPower_, &PtzOptionLists::setSingleClickOptionsOfPower,
            makeRows({{2, "ShowWifiSignalInfo"}, {1, "StartSdRecording"}, {0, "None"}}));
}

void PtzOptionLists::initVariant(bool ownRows, void (PtzOptionLists::*standard)(), const List& current, Setter setter,
                                 std::initializer_list<ptz_vm::Row> rows)
{
    // The standard method replaces the list by itself, so going on would set it a second time.
    if (!ownRows) {
        (this->*standard)();
        return;
    }
    replace(current, setter, makeRows(rows));
}

void PtzOptionLists::initDeviceModeOptionsForDevice(DeviceType type)
{
    // Only the label of value 1 differs from the standard list; the stored values stay 0, 1 and 2.
    initVariant(type == ptz_vm::kTargetIdType, &PtzOptionLists::initDeviceModeOptions, deviceModeOptions_,
                &PtzOptionLists::setDeviceModeOptions, {{0, "Manual"}, {1, "PortraitTracking"}, {2, "Privacy"}});
}

void PtzOptionLists::initMusicModeOptionsForDevice(DeviceType type)
{
    // This variant has no LiveMode row (value 2) and puts Origin first.
    initVariant(type == ptz_vm::kTargetIdType, &PtzOptionLists::initMusicModeOptions, musicModeOptions_,
                &PtzOptionLists::setMusicModeOptions, {{3, "Origin"}, {1, "NoiseReductionMode"}});
}

void PtzOptionLists::initPrivacyTimeOptionsForDravikDevices(DeviceType type)
{
    initVariant(isDravik(type), &PtzOptionLists::initPrivacyTimeOptions, privacyTimeOptions_,
                &PtzOptionLists::setPrivacyTimeOptions, {{10, "Min10s"}, {60, "Min1"}, {900, "Min15"}, {0, "Never"}});
}
