#include "PtzDeviceSettings.h"

#include "PtzDeviceContext.h"
#include "PtzDeviceOptVM.h"
#include "PtzForwarding.h"
#include "PtzPeers.h"

PtzDeviceSettings::PtzDeviceSettings(const PtzDeviceContext& context) : PtzFeature(context) {}

void PtzDeviceSettings::changeMusicMode(QString deviceKey, int mode)
{
    context_.peers()->sendSetMusicMode(deviceKey, MusicMode(static_cast<quint8>(mode)));
}

void PtzDeviceSettings::changeDenoiseMode(QString deviceKey, int mode)
{
    context_.peers()->sendSetDenoiseMode(deviceKey, DenoiseMode(static_cast<quint8>(mode)));
}

void PtzDeviceSettings::changeIsHdrOpen(QString deviceKey, bool isOpen)
{
    context_.peers()->sendSetImageHdrSwitch(deviceKey, isOpen);
}

void PtzDeviceSettings::changeIsLowLightOpen(QString deviceKey, bool isOpen)
{
    context_.peers()->sendSetLowLightSwitch(deviceKey, isOpen);
}

void PtzDeviceSettings::changeAutoPowerOffTime(QString deviceKey, int mode)
{
    context_.peers()->sendSetAutoShutdownTime(deviceKey, TimeType(mode));
}

void PtzDeviceSettings::changeIsPowerOnWhenUsbConnect(QString deviceKey, bool isOpen)
{
    context_.peers()->sendSetIsPowerOnWhenUsbConnect(deviceKey, isOpen);
}

void PtzDeviceSettings::changeSingleClickOfPower(QString deviceKey, uchar val)
{
    context_.peers()->sendSetSingleClickOfPower(deviceKey, SingleClickFunType(static_cast<quint32>(val)));
}

void PtzDeviceSettings::changePrivacyTime(QString deviceKey, int mode)
{
    context_.peers()->sendSetPrivacyTriggerTime(deviceKey, TimeType(mode));
}

void PtzDeviceSettings::changeIsOpenPalmGesture(QString deviceKey, bool isOpen)
{
    context_.peers()->sendSetGestureRecogSta(deviceKey, GestureType(2), isOpen);
}

void PtzDeviceSettings::changeIsOpenYesGesture(QString deviceKey, bool isOpen)
{
    context_.peers()->sendSetGestureRecogSta(deviceKey, GestureType(3), isOpen);
}

void PtzDeviceSettings::resetCloud(QString deviceKey)
{
    context_.peers()->resetCloud(deviceKey);
}

void PtzDeviceSettings::restoreEffectParams(QString deviceKey)
{
    context_.peers()->restoreEffectParams(deviceKey);
}

void PtzDeviceSettings::resetFactory(QString key)
{
    context_.peers()->resetFactory(key);
}

// A NaN never equals, so a NaN bound always counts as a change.
VN_PTZ_SETTER(PtzDeviceSettings, setWirelessGainMin, float, wirelessGainMin_, wirelessGainMinChanged)
VN_PTZ_SETTER(PtzDeviceSettings, setWirelessGainMax, float, wirelessGainMax_, wirelessGainMaxChanged)

void PtzDeviceSettings::onDeviceMicInfoChanged(QString deviceKey, std::optional<DeviceMicInfo> info)
{
    if (!context_.isControlled(deviceKey) || !info)
        return;
    setWirelessGainMin(info->deviceMicGainMin());
    setWirelessGainMax(info->deviceMicGainMax());
}
