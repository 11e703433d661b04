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

// Nearest integer, halves away from zero.
int roundAway(double value)
{
    return int(std::lround(value));
}

// Change-flag masks of the report and the one parameter each names.
struct UvcChangeFlag {
    // May span several bits: 0xC00 is bits 10 and 11, and either of them selects Focus.
    quint64 mask;
    FilterParamKey key;
};
// Changes that can be reloaded singly. A flag outside this table makes refreshUvcArgs reload
// everything, so a new row narrows the reload for its flag.
constexpr std::array<UvcChangeFlag, 5> kUvcChangeFlags{{
    {0xC00, FilterParamKey::Focus},
    {0x1000, FilterParamKey::Zoom},
    {0x80000, FilterParamKey::Sharpness},
    {0x100000, FilterParamKey::Saturation},
    {0x800000, FilterParamKey::Brightness},
}};
// Index of the first flag byte in a report; the bytes before it are not looked at.
constexpr qsizetype kUvcFlagsOffset = 8;

// A microphone command: over USB to the microphone service, over Wi-Fi to the network
// configuration, each only when installed.
template <typename ToUac, typename ToNet>
void toMic(const VideoDeviceInfo& device, const std::shared_ptr<DeviceControlUac>& uac, ToUac toUac,
           const std::shared_ptr<DeviceControlNet>& net, ToNet toNet)
{
    // No fallback from one service to the other: with the matching service absent, or on another
    // connection, the command is dropped quietly.
    if (device.connectedType() == USB_CONNECTED && uac)
        toUac(*uac);
    else if (device.connectedType() == WIFI_CONNECTED && net)
        toNet(*net);
}
// The flags are gathered one bit each in a quint64, which has room for no more than this.
constexpr qsizetype kUvcMaxFlags = 64;

}  // namespace

// Picks the service by connection. Null stands for an unknown device, another connection or a
// service that is not installed, so callers test the result. The pointer is borrowed from the
// member that owns the service and should not be kept.
DeviceControlCamera* DeviceControlManage::cameraService(std::optional<ConnectedType> type) const
{
    if (type == USB_CONNECTED)
        return hid_.get();
    if (type == WIFI_CONNECTED)
        return net_.get();
    return nullptr;
}

DeviceControlHid* DeviceControlManage::usbHid(std::optional<ConnectedType> type) const
{
    return type == USB_CONNECTED ? hid_.get() : nullptr;
}

// Commands that go, under the same name, to the service of the camera's connection.
#define VN_TO_CAMERA(Member, Params, ...)                             \
    void DeviceControlManage::Member Params                           \
    {                                                                 \
        if (auto* camera = cameraService(connectedTypeOf(deviceKey))) \
            camera->Member(deviceKey __VA_OPT__(, ) __VA_ARGS__);     \
    }

// Commands that go, under the same name, to a USB camera's HID configuration only.
#define VN_USB_ONLY(Member, Params, ...)                       \
    void DeviceControlManage::Member Params                    \
    {                                                          \
        if (auto* hid = usbHid(connectedTypeOf(deviceKey)))    \
            hid->Member(deviceKey __VA_OPT__(, ) __VA_ARGS__); \
    }

// The parameter list is in parentheses so that its commas reach the macro as one argument, and its
// first parameter must be called deviceKey, as the body uses that name. The trailing arguments are
// forwarded in the order given; for a command without any, __VA_OPT__ drops the comma.
VN_TO_CAMERA(sendSetImageHdrSwitch, (const QString& deviceKey, bool on), on)
VN_TO_CAMERA(sendSetMicIsAgc, (const QString& deviceKey, bool on), on)
VN_TO_CAMERA(sendSetIsPowerOnWhenUsbConnect, (const QString& deviceKey, bool on), on)
VN_TO_CAMERA(sendSetLedLight, (const QString& deviceKey, const LedIndicatorType& type, quint8 value), type, value)
VN_TO_CAMERA(sendGetDeviceAlias, (const QString& deviceKey))
VN_TO_CAMERA(sendSetDeviceAlias, (const QString& deviceKey, const QString& alias), alias)

VN_USB_ONLY(sendSetLowLightSwitch, (const QString& deviceKey, bool on), on)
VN_USB_ONLY(sendSetGimbalMode, (const QString& deviceKey, GimbalMode mode), mode)
VN_USB_ONLY(sendSetGimbalFollowSpeed, (const QString& deviceKey, GimbalFollowSpeed speed), speed)
VN_USB_ONLY(sendSetMotorEnable, (const QString& deviceKey, bool enable, quint8 motorType), enable, motorType)
VN_USB_ONLY(sendSetObjectTrack,
            (const QString& deviceKey, ObjectTrackMode mode, quint8 objId, float x, float y, float w, float h,
             float conf),
            mode, objId, x, y, w, h, conf)
VN_USB_ONLY(sendSetObjectTrackReport, (const QString& deviceKey, bool enable), enable)
VN_USB_ONLY(sendGetObjectTrack, (const QString& deviceKey))
VN_USB_ONLY(sendGetObjectTrackReport, (const QString& deviceKey))
VN_USB_ONLY(sendSetPowerLineMode, (const QString& deviceKey, bool isAutoMode), isAutoMode)

#undef VN_USB_ONLY
#undef VN_TO_CAMERA

void DeviceControlManage::sendSetDeviceMode(const QString& deviceKey, DeviceMode mode)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    // Skipped only when the camera is awake and already in this mode. In standby the command goes
    // out even for an equal mode, and so it does when no config is stored.
    if (config && !config->isStandby && config->deviceMode == mode)
        return;
    if (auto* camera = cameraService(device->connectedType()))
        camera->sendSetDeviceMode(deviceKey, mode);
}

void DeviceControlManage::sendSetPrivacyTriggerTime(const QString& deviceKey, const TimeType& time)
{
    // The config holds the time as a plain integer, hence the conversion for the comparison; the
    // command itself carries the TimeType.
    if (const auto device = deviceUnlessStored(deviceKey, &DeviceCtrlConfig::privacyTime, qint32(time)))
        if (auto* camera = cameraService(device->connectedType()))
            camera->sendSetPrivacyTriggerTime(deviceKey, time);
}

void DeviceControlManage::sendSetAutoShutdownTime(const QString& deviceKey, const TimeType& time)
{
    if (const auto device = deviceUnlessStored(deviceKey, &DeviceCtrlConfig::autoPowerOffTime, qint32(time)))
        if (auto* camera = cameraService(device->connectedType()))
            camera->sendSetAutoShutdownTime(deviceKey, time);
}

void DeviceControlManage::sendSetGestureRecogSta(const QString& deviceKey, GestureType gesture, bool on)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    // Palm and Yes are the gestures with a stored state to compare. Another gesture, or a camera
    // without a config, gets the command each time.
    if (const auto& config = device->deviceCtrlConfig()) {
        if (gesture == GestureType::Palm && on == config->isOpenPalmGesture)
            return;
        if (gesture == GestureType::Yes && on == config->isOpenYesGesture)
            return;
    }
    if (auto* camera = cameraService(device->connectedType()))
        camera->sendSetGestureRecogSta(deviceKey, gesture, on);
}

// Routed by connection because the network service knows this setting as an image flip switch.
void DeviceControlManage::sendSetReverseSta(const QString& deviceKey, const ReverseType& type, quint8 value)
{
    if (const auto device = findDevice(deviceKey))
        sendOverLink(
            device->connectedType(), [&](DeviceControlHid& hid) { hid.sendSetReverseSta(deviceKey, type, value); },
            [&](DeviceControlNet& net) { net.sendSetImageFlipSwitch(deviceKey, type, value); });
}

void DeviceControlManage::sendSetMusicMode(const QString& deviceKey, const MusicMode& mode)
{
    if (const auto device = deviceUnlessStored(deviceKey, &DeviceCtrlConfig::musicMode, mode))
        sendOverLink(
            device->connectedType(), [&](DeviceControlHid& hid) { hid.sendSetMusicMode(deviceKey, mode); },
            [&](DeviceControlNet& net) { net.sendSetAudioMode(deviceKey, mode); });
}

void DeviceControlManage::sendSetDenoiseMode(const QString& deviceKey, const DenoiseMode& mode)
{
    // The whole mode is compared but just on or off is sent. Changing between two modes other than
    // Off therefore passes the comparison and sends "on" again.
    if (const auto device = deviceUnlessStored(deviceKey, &DeviceCtrlConfig::denoiseMode, mode))
        if (auto* hid = usbHid(device->connectedType()))
            hid->sendSetDeviceDenoiseSta(deviceKey, mode != DenoiseMode::Off);
}

void DeviceControlManage::sendSetMicSwitch(const QString& deviceKey, const DeviceMicType& type)
{
    if (const auto device = findDevice(deviceKey))
        if (auto* camera = cameraService(device->connectedType()))
            camera->sendSetMicSwitch(deviceKey, type);
}

// USB takes the gain with its fraction, Wi-Fi in whole decibels: 2.5 is sent as 3 and -2.5 as -3.
void DeviceControlManage::sendSetMicGain(const QString& deviceKey, float gainDb)
{
    if (const auto device = findDevice(deviceKey))
        toMic(
            *device, uac_,
            [&](DeviceControlUac& uac) { uac.sendSetMicDecibelsLevel(deviceKey, device->deviceIndex(), gainDb); }, net_,
            [&](DeviceControlNet& net) { net.sendSetMicDecibelsLevel(deviceKey, roundAway(gainDb)); });
}

// Sets the volume from a fraction or a percentage. The USB service accepts a volume directly; over
// Wi-Fi it is converted to a gain within the microphone's range.
void DeviceControlManage::sendSetMicVolume(const QString& deviceKey, float volume)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    // Values above 1 are read as percentages, so 75 becomes 0.75. Exactly 1 is full volume, not
    // one percent.
    if (volume > 1.0f)
        volume /= 100.0f;
    if (device->connectedType() == USB_CONNECTED) {
        if (uac_)
            uac_->sendSetMicVolume(deviceKey, device->deviceIndex(), volume);
        return;
    }
    if (device->connectedType() != WIFI_CONNECTED || !net_)
        return;
    // Range assumed until the microphone's own limits are known.
    double minDb = -3.0;
    double maxDb = 3.0;
    if (const auto& mic = device->deviceMicInfo()) {
        minDb = mic->deviceMicGainMin();
        maxDb = mic->deviceMicGainMax();
    }
    // Keeps the result inside the gain range whatever the caller passes, including negative
    // volumes and percentages over 100.
    const double fraction = std::clamp(double(volume), 0.0, 1.0);
    // With the default range, a volume of 0.75 gives -3 + 6 * 0.75 = 1.5 and is sent as 2 dB.
    net_->sendSetMicDecibelsLevel(deviceKey, roundAway(minDb + (maxDb - minDb) * fraction));
}

void DeviceControlManage::sendSetMicIsMute(const QString& deviceKey, bool mute)
{
    if (const auto device = findDevice(deviceKey))
        toMic(
            *device, uac_, [&](DeviceControlUac& uac) { uac.sendSetMicIsMute(deviceKey, device->deviceIndex(), mute); },
            net_, [&](DeviceControlNet& net) { net.sendSetMicIsMute(deviceKey, mute); });
}

void DeviceControlManage::toggleMicIsMute(const QString& deviceKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& mic = device->deviceMicInfo();
    // Works from the stored state, so a second call before the registry has changed sends the same
    // value again. With no microphone record the first toggle mutes.
    sendSetMicIsMute(deviceKey, mic ? !mic->isMute() : true);
}

void DeviceControlManage::sendSetSingleClickOfPower(const QString& deviceKey, const SingleClickFunType& fun)
{
    // Always addresses the power key; the caller chooses just the function.
    if (auto* camera = cameraService(connectedTypeOf(deviceKey)))
        camera->sendSetSingleClickOfPower(deviceKey, SingleClickKeyType::Power, fun);
}

void DeviceControlManage::unionRemoteDevice(const QString& deviceKey)
{
    if (findDevice(deviceKey) && hid_)
        hid_->sendUnionRemoteDevice(deviceKey);
}

// Switches HDR off when the new capture rate does not go with it. It acts only if the stored
// config says HDR is on, and it does not switch HDR back on when the rate returns.
void DeviceControlManage::onDeviceCaptureFpsChanged(const QString& deviceKey, float fps)
{
    const auto device = findDevice(deviceKey);
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->isHdrOpen)
        return;
    // Compared as a whole number so that fractional rates match: 29.97 counts as 30 and 59.94 as
    // 60.
    const int rate = roundAway(fps);
    const DeviceType type = device->deviceType();
    bool close = false;
    // Models with colour restoration keep HDR at 30 only. The two models in the other branch lose
    // it at 60 only, and are looked at just when they lack that capability.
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

// Turns colour restoration off when white balance goes from automatic to manual. It remembers the
// last state per camera, because a report carries the current state and not the change.
void DeviceControlManage::onUvcParamChangedForLinkage(const QString& deviceKey, const FilterParamKey& key,
                                                      const FilterParam& param)
{
    if (key != FilterParamKey::WhiteBalance)
        return;
    const bool isAuto = param.getIsAuto();
    const auto previous = whiteBalanceAutoMap_.constFind(deviceKey);
    const bool known = previous != whiteBalanceAutoMap_.constEnd();
    // Copied out before the insert below, which may invalidate the iterator.
    const bool wasAuto = known ? *previous : true;
    whiteBalanceAutoMap_.insert(deviceKey, isAuto);
    // The first report for a camera just sets the starting point. For the sequence manual,
    // automatic, manual, the third report is the one that acts.
    if (!known || !wasAuto || isAuto)
        return;
    const auto device = findDevice(deviceKey);
    if (!device || !device->deviceCtrlConfig() || !device->deviceCtrlConfig()->isMultiSpectralOpen)
        return;
    qInfo().noquote() << "[DeviceControlManage] WB switched to manual, close TrueColor:" << deviceKey;
    if (hid_)
        hid_->sendSetMultiSpectral(deviceKey, 0);
}

// Reloads the parameters that a change report names, or the full set if the report cannot be
// matched to single ones.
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
    // Counted up to the smaller of the stated length and the real size, so a wrong length cannot
    // lead past the buffer. A report too short to hold flags gives zero or a negative count, and
    // one with over 64 is not read; both leave flags at 0.
    const qsizetype count = end - kUvcFlagsOffset;
    quint64 flags = 0;
    // Since the first byte ends up highest, a bit's value depends on how many flag bytes there
    // are. With 24 of them and only the first set, the result is 0x800000, which selects
    // Brightness.
    if (count > 0 && count <= kUvcMaxFlags)
        for (qsizetype i = kUvcFlagsOffset; i < end; ++i)
            flags = (flags << 1) | (report.at(i) != 0 ? 1u : 0u);
    // Derived from the table, so a new row needs no second change here.
    quint64 known = 0;
    for (const auto& flag : kUvcChangeFlags)
        known |= flag.mask;
    // No flag at all, or a single unknown one among known ones, leads to the full reload; loading
    // just the known parameters would miss the other change.
    if (flags == 0 || (flags & ~known) != 0) {
        uvcParams_->loadUvcParamsByUsbAsyncCtrl(deviceKey, device->connectedType(), device->deviceIndex());
        return;
    }
    // Several flags may be set together, and each one loads its parameter in table order.
    for (const auto& flag : kUvcChangeFlags)
        if (flags & flag.mask)
            uvcParams_->loadSingleUvcParamByUsbDevice(deviceKey, device->deviceIndex(), flag.key);
}

// The extension service identifies a camera by index while listeners expect the key, so the index
// is translated here. A report for an index the registry does not hold is dropped.
void DeviceControlManage::announceUvcExtChange(quint32 deviceIndex, bool value,
                                               void (DeviceControlManage::*signal)(const QString&, bool))
{
    const auto device = registry()->findVideoDeviceByIndex(deviceIndex);
    if (device)
        emit(this->*signal)(device->deviceKey(), value);
}

// Emits the same signal as a successful sendSetExposureLock, so listeners handle a change made
// here and one reported by the service alike. The three handlers below pair up with their setters
// in the same way.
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
