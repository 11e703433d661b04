#include "PtzOptionLists.h"

#include "PtzDeviceContext.h"
#include "PtzForwarding.h"

using ptz_vm::makeRows;

namespace {

bool isDravik(DeviceType type)
{
    const quint32 v = static_cast<quint32>(type);
    return v == 0x00C0 || v == 0x0102 || v == 0x0116 || v == 0x0118;
}

}  // namespace

PtzOptionLists::PtzOptionLists(Events events) : events_(std::move(events)) {}

PtzOptionLists::~PtzOptionLists()
{
    for (auto* list : {&deviceModeOptions_, &privacyTimeOptions_, &musicModeOptions_, &denoiseModeOptions_,
                       &autoPowerOffTimeOptions_, &brightnessOptions_, &singleClickOptionsOfPower_})
        qDeleteAll(*list);
}

#define VN_PTZ_LIST_SETTER(Name, member, event) VN_PTZ_SETTER(PtzOptionLists, set##Name, const List&, member, event)

VN_PTZ_LIST_SETTER(DeviceModeOptions, deviceModeOptions_, deviceModeOptionsChanged)
VN_PTZ_LIST_SETTER(PrivacyTimeOptions, privacyTimeOptions_, privacyTimeOptionsChanged)
VN_PTZ_LIST_SETTER(MusicModeOptions, musicModeOptions_, musicModeOptionsChanged)
VN_PTZ_LIST_SETTER(DenoiseModeOptions, denoiseModeOptions_, denoiseModeOptionsChanged)
VN_PTZ_LIST_SETTER(AutoPowerOffTimeOptions, autoPowerOffTimeOptions_, autoPowerOffTimeOptionsChanged)
VN_PTZ_LIST_SETTER(BrightnessOptions, brightnessOptions_, brightnessOptionsChanged)
VN_PTZ_LIST_SETTER(SingleClickOptionsOfPower, singleClickOptionsOfPower_, singleClickOptionsOfPowerChanged)
#undef VN_PTZ_LIST_SETTER

void PtzOptionLists::replace(const List& current, Setter setter, List next)
{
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

void PtzOptionLists::initDeviceModeOptionsForDevice(DeviceType type)
{
    if (type != ptz_vm::kTargetIdType) {
        initDeviceModeOptions();
        return;
    }
    replace(deviceModeOptions_, &PtzOptionLists::setDeviceModeOptions,
            makeRows({{0, "Manual"}, {1, "PortraitTracking"}, {2, "Privacy"}}));
}

void PtzOptionLists::initMusicModeOptionsForDevice(DeviceType type)
{
    if (type != ptz_vm::kTargetIdType) {
        initMusicModeOptions();
        return;
    }
    replace(musicModeOptions_, &PtzOptionLists::setMusicModeOptions,
            makeRows({{3, "Origin"}, {1, "NoiseReductionMode"}}));
}

void PtzOptionLists::initPrivacyTimeOptionsForDravikDevices(DeviceType type)
{
    if (!isDravik(type)) {
        initPrivacyTimeOptions();
        return;
    }
    replace(privacyTimeOptions_, &PtzOptionLists::setPrivacyTimeOptions,
            makeRows({{10, "Min10s"}, {60, "Min1"}, {900, "Min15"}, {0, "Never"}}));
}
