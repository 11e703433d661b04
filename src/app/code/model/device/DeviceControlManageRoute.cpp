// The commands by connection type, their "only when changed" rules, and the rules that
// span several settings (HDR against the capture rate, colour restoration against white
// balance, image-parameter change reports).

#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

template <typename T> bool differs(const std::optional<T>& stored, const T& value)
{
    return !stored || *stored != value;
}

// Nearest integer, halves away from zero.
int roundAway(double value)
{
    return int(std::lround(value));
}

// Change-flag masks of the report and the one parameter each names.
struct UvcChangeFlag {
    quint64 mask;
    FilterParamKey key;
};
constexpr std::array<UvcChangeFlag, 5> kUvcChangeFlags{{
    {0xC00, FilterParamKey::Focus},
    {0x1000, FilterParamKey::Zoom},
    {0x80000, FilterParamKey::Sharpness},
    {0x100000, FilterParamKey::Saturation},
    {0x800000, FilterParamKey::Brightness},
}};
constexpr qsizetype kUvcFlagsOffset = 8;
constexpr qsizetype kUvcMaxFlags = 64;

}  // namespace

void DeviceControlManage::sendSetDeviceMode(const QString& deviceKey, DeviceMode mode)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (config && !config->isStandby && !differs(config->deviceMode, mode))
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetDeviceMode(deviceKey, mode);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetDeviceMode(deviceKey, mode);
}

void DeviceControlManage::sendSetImageHdrSwitch(const QString& deviceKey, bool on)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == USB_CONNECTED && hid_)
        hid_->sendSetImageHdrSwitch(deviceKey, on);
    else if (type == WIFI_CONNECTED && net_)
        net_->sendSetImageHdrSwitch(deviceKey, on);
}

void DeviceControlManage::sendSetLowLightSwitch(const QString& deviceKey, bool on)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendSetLowLightSwitch(deviceKey, on);
}

void DeviceControlManage::sendSetGimbalMode(const QString& deviceKey, GimbalMode mode)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendSetGimbalMode(deviceKey, mode);
}

void DeviceControlManage::sendSetGimbalFollowSpeed(const QString& deviceKey, GimbalFollowSpeed speed)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendSetGimbalFollowSpeed(deviceKey, speed);
}

void DeviceControlManage::sendSetMotorEnable(const QString& deviceKey, bool enable, quint8 motorType)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendSetMotorEnable(deviceKey, enable, motorType);
}

void DeviceControlManage::sendSetObjectTrack(const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x,
                                             float y, float w, float h, float conf)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendSetObjectTrack(deviceKey, mode, objId, x, y, w, h, conf);
}

void DeviceControlManage::sendSetObjectTrackReport(const QString& deviceKey, bool enable)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendSetObjectTrackReport(deviceKey, enable);
}

void DeviceControlManage::sendGetObjectTrack(const QString& deviceKey)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendGetObjectTrack(deviceKey);
}

void DeviceControlManage::sendGetObjectTrackReport(const QString& deviceKey)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendGetObjectTrackReport(deviceKey);
}

void DeviceControlManage::sendSetPowerLineMode(const QString& deviceKey, bool isAutoMode)
{
    if (connectedTypeOf(deviceKey) == USB_CONNECTED && hid_)
        hid_->sendSetPowerLineMode(deviceKey, isAutoMode);
}

void DeviceControlManage::sendSetPrivacyTriggerTime(const QString& deviceKey, const TimeType& time)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (config && !differs(config->privacyTime, qint32(time)))
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetPrivacyTriggerTime(deviceKey, time);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetPrivacyTriggerTime(deviceKey, time);
}

void DeviceControlManage::sendSetAutoShutdownTime(const QString& deviceKey, const TimeType& time)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (config && !differs(config->autoPowerOffTime, qint32(time)))
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetAutoShutdownTime(deviceKey, time);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetAutoShutdownTime(deviceKey, time);
}

void DeviceControlManage::sendSetGestureRecogSta(const QString& deviceKey, GestureType gesture, bool on)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (const auto& config = device->deviceCtrlConfig()) {
        if (gesture == GestureType::Palm && on == config->isOpenPalmGesture)
            return;
        if (gesture == GestureType::Yes && on == config->isOpenYesGesture)
            return;
    }
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetGestureRecogSta(deviceKey, gesture, on);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetGestureRecogSta(deviceKey, gesture, on);
}

void DeviceControlManage::sendSetReverseSta(const QString& deviceKey, const ReverseType& type, quint8 value)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetReverseSta(deviceKey, type, value);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetImageFlipSwitch(deviceKey, type, value);
}

void DeviceControlManage::sendSetMusicMode(const QString& deviceKey, const MusicMode& mode)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (config && !differs(config->musicMode, mode))
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetMusicMode(deviceKey, mode);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetAudioMode(deviceKey, mode);
}

void DeviceControlManage::sendSetDenoiseMode(const QString& deviceKey, const DenoiseMode& mode)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    if (config && !differs(config->denoiseMode, mode))
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetDeviceDenoiseSta(deviceKey, mode != DenoiseMode::Off);
}

void DeviceControlManage::sendSetMicSwitch(const QString& deviceKey, const DeviceMicType& type)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (device->connectedType() == USB_CONNECTED && hid_)
        hid_->sendSetMicSwitch(deviceKey, type);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMicSwitch(deviceKey, type);
}

void DeviceControlManage::sendSetMicGain(const QString& deviceKey, float gainDb)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (device->connectedType() == USB_CONNECTED && uac_)
        uac_->sendSetMicDecibelsLevel(deviceKey, device->deviceIndex(), gainDb);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMicDecibelsLevel(deviceKey, roundAway(gainDb));
}

void DeviceControlManage::sendSetMicVolume(const QString& deviceKey, float volume)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (volume > 1.0f)
        volume /= 100.0f;
    if (device->connectedType() == USB_CONNECTED) {
        if (uac_)
            uac_->sendSetMicVolume(deviceKey, device->deviceIndex(), volume);
        return;
    }
    if (device->connectedType() != WIFI_CONNECTED || !net_)
        return;
    double minDb = -3.0;
    double maxDb = 3.0;
    if (const auto& mic = device->deviceMicInfo()) {
        minDb = mic->deviceMicGainMin();
        maxDb = mic->deviceMicGainMax();
    }
    const double fraction = std::clamp(double(volume), 0.0, 1.0);
    net_->sendSetMicDecibelsLevel(deviceKey, roundAway(minDb + (maxDb - minDb) * fraction));
}

void DeviceControlManage::sendSetMicIsAgc(const QString& deviceKey, bool on)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == USB_CONNECTED && hid_)
        hid_->sendSetMicIsAgc(deviceKey, on);
    else if (type == WIFI_CONNECTED && net_)
        net_->sendSetMicIsAgc(deviceKey, on);
}

void DeviceControlManage::sendSetMicIsMute(const QString& deviceKey, bool mute)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    if (device->connectedType() == USB_CONNECTED && uac_)
        uac_->sendSetMicIsMute(deviceKey, device->deviceIndex(), mute);
    else if (device->connectedType() == WIFI_CONNECTED && net_)
        net_->sendSetMicIsMute(deviceKey, mute);
}

void DeviceControlManage::toggleMicIsMute(const QString& deviceKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& mic = device->deviceMicInfo();
    sendSetMicIsMute(deviceKey, mic ? !mic->isMute() : true);
}

void DeviceControlManage::sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == USB_CONNECTED && hid_)
        hid_->sendSetIsPowerOnWhenUsbConnect(deviceKey, on);
    else if (type == WIFI_CONNECTED && net_)
        net_->sendSetIsPowerOnWhenUsbConnect(deviceKey, on);
}

void DeviceControlManage::sendSetLedLight(const QString& deviceKey, const LedIndicatorType& type, quint8 value)
{
    const auto connected = connectedTypeOf(deviceKey);
    if (connected == USB_CONNECTED && hid_)
        hid_->sendSetLedLight(deviceKey, type, value);
    else if (connected == WIFI_CONNECTED && net_)
        net_->sendSetLedLight(deviceKey, type, value);
}

void DeviceControlManage::sendSetSingleClickOfPower(const QString& deviceKey, const SingleClickFunType& fun)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == USB_CONNECTED && hid_)
        hid_->sendSetSingleClickOfPower(deviceKey, SingleClickKeyType::Power, fun);
    else if (type == WIFI_CONNECTED && net_)
        net_->sendSetSingleClickOfPower(deviceKey, SingleClickKeyType::Power, fun);
}

void DeviceControlManage::sendGetDeviceAlias(const QString& deviceKey)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == USB_CONNECTED && hid_)
        hid_->sendGetDeviceAlias(deviceKey);
    else if (type == WIFI_CONNECTED && net_)
        net_->sendGetDeviceAlias(deviceKey);
}

void DeviceControlManage::sendSetDeviceAlias(const QString& deviceKey, const QString& alias)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == USB_CONNECTED && hid_)
        hid_->sendSetDeviceAlias(deviceKey, alias);
    else if (type == WIFI_CONNECTED && net_)
        net_->sendSetDeviceAlias(deviceKey, alias);
}

void DeviceControlManage::unionRemoteDevice(const QString& deviceKey)
{
    if (findDevice(deviceKey) && hid_)
        hid_->sendUnionRemoteDevice(deviceKey);
}

void DeviceControlManage::onDeviceCaptureFpsChanged(const QString& deviceKey, float fps)
{
    const auto device = findDevice(deviceKey);
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->isHdrOpen)
        return;
    const int rate = roundAway(fps);
    const DeviceType type = device->deviceType();
    bool close = false;
    if (DeviceCapabilityConfig::Instance()->hasCapability(type, CAP_MULTI_SPECTRAL))
        close = rate != 30;
    else if (type == toDeviceType(0x0135) || type == toDeviceType(0x012C))
        close = rate == 60;
    if (!close)
        return;
    qInfo().noquote() << "[DeviceControlManage] fps ->" << fps << ", close HDR (unsupported fps for device type"
                      << quint32(type) << ")";
    sendSetImageHdrSwitch(deviceKey, false);
}

void DeviceControlManage::onUvcParamChangedForLinkage(const QString& deviceKey, const FilterParamKey& key,
                                                      const FilterParam& param)
{
    if (key != FilterParamKey::WhiteBalance)
        return;
    const bool isAuto = param.getIsAuto();
    const auto previous = whiteBalanceAutoMap_.constFind(deviceKey);
    const bool known = previous != whiteBalanceAutoMap_.constEnd();
    const bool wasAuto = known ? *previous : true;
    whiteBalanceAutoMap_.insert(deviceKey, isAuto);
    if (!known || !wasAuto || isAuto)
        return;
    const auto device = findDevice(deviceKey);
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->isMultiSpectralOpen)
        return;
    qInfo().noquote() << "[DeviceControlManage] WB switched to manual, close TrueColor:" << deviceKey;
    if (hid_)
        hid_->sendSetMultiSpectral(deviceKey, 0);
}

void DeviceControlManage::refreshUvcArgs(const QString& deviceKey, const QByteArray& report, size_t length)
{
    const auto device = findDevice(deviceKey);
    if (!device) {
        qWarning().noquote() << "[DeviceControlManage] refreshUvcArgs: device not found, skip. deviceKey=" << deviceKey;
        return;
    }
    if (!uvcParams_)
        return;
    // One change flag a byte, the first the most significant; any non-zero byte is set.
    const qsizetype end = qsizetype(std::min<size_t>(length, size_t(report.size())));
    const qsizetype count = end - kUvcFlagsOffset;
    quint64 flags = 0;
    if (count > 0 && count <= kUvcMaxFlags)
        for (qsizetype i = kUvcFlagsOffset; i < end; ++i)
            flags = (flags << 1) | (report.at(i) != 0 ? 1u : 0u);
    quint64 known = 0;
    for (const auto& flag : kUvcChangeFlags)
        known |= flag.mask;
    if (flags == 0 || (flags & ~known) != 0) {
        uvcParams_->loadUvcParamsByUsbAsyncCtrl(deviceKey, device->connectedType(), device->deviceIndex());
        return;
    }
    for (const auto& flag : kUvcChangeFlags)
        if (flags & flag.mask)
            uvcParams_->loadSingleUvcParamByUsbDevice(deviceKey, device->deviceIndex(), flag.key);
}

void DeviceControlManage::announceUvcExtChange(quint32 deviceIndex, bool value,
                                               void (DeviceControlManage::*signal)(const QString&, bool))
{
    const auto device = registry()->findVideoDeviceByIndex(deviceIndex);
    if (device)
        emit(this->*signal)(device->deviceKey(), value);
}

void DeviceControlManage::onUvcExtExposureLockChanged(quint32 deviceIndex, bool locked)
{
    announceUvcExtChange(deviceIndex, locked, &DeviceControlManage::sigUvcExtExposureLockChanged);
}

void DeviceControlManage::onUvcExtWhiteBalanceLockChanged(quint32 deviceIndex, bool locked)
{
    announceUvcExtChange(deviceIndex, locked, &DeviceControlManage::sigUvcExtWhiteBalanceLockChanged);
}

void DeviceControlManage::onUvcExtFocusLockChanged(quint32 deviceIndex, bool locked)
{
    announceUvcExtChange(deviceIndex, locked, &DeviceControlManage::sigUvcExtFocusLockChanged);
}

void DeviceControlManage::onUvcExtPowerLineFreqChanged(quint32 deviceIndex, bool is60Hz)
{
    announceUvcExtChange(deviceIndex, is60Hz, &DeviceControlManage::sigUvcExtPowerLineFreqChanged);
}
