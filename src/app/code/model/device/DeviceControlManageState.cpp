#include "DeviceControlManage.h"
#include "DeviceCtrlConfigHelper.h"
#include "LightColorTables.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <algorithm>
#include <array>

namespace {

constexpr DeviceMode kStandbyMode = DeviceMode(3);
constexpr std::array<int, 6> kPrivacyTimes{0, 10, 60, 900, 1800, 3600};
constexpr std::array<int, 5> kAutoShutdownTimes{0, 900, 1800, 3600, 7200};

template <std::size_t N> bool accepted(const std::array<int, N>& set, int seconds)
{
    return std::find(set.begin(), set.end(), seconds) != set.end();
}

}  // namespace

// Every member below looks the device up first and does nothing for a key the
// registry does not hold. "Always" members store on every call, even when the
// value is unchanged; the others return early when the value is already held.

void DeviceControlManage::setDeviceModeConfig(const QString& deviceKey, const DeviceMode& mode)
{
    const bool stored = editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        c.deviceMode = mode == kStandbyMode ? DeviceMode::Manual : mode;
        c.isStandby = false;
    });
    if (stored)
        emit sigDeviceModeChanged(deviceKey, mode);
}

void DeviceControlManage::setDeviceStandbyConfig(const QString& deviceKey, bool isStandby)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        if (c.isStandby == isStandby)
            return false;
        qInfo() << "DEVICE_MODE,setDeviceStandbyConfig deviceKey:" << deviceKey << "isStandby:" << isStandby;
        c.isStandby = isStandby;
        return true;
    });
}

void DeviceControlManage::setMeterModeConfig(const QString& deviceKey, const FocusMode& mode, const SquareInfo& area)
{
    // Reports that arrive while this device's correction is being sent are ignored;
    // the device answers the correction later, as an ordinary report.
    if (meterModeCorrecting_.contains(deviceKey))
        return;
    auto device = findDevice(deviceKey);
    if (!device)
        return;
    const DeviceType type = device->deviceType();
    const DeviceCtrlConfigHelper* helper = DeviceCtrlConfigHelper::Instance();
    if (helper->isMeterModeSupported(type, mode)) {
        editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) { c.meterMode = mode; });
        return;
    }
    if (!helper->isMeterModeAvailable(type))
        return;
    meterModeCorrecting_.insert(deviceKey);
    if (meterModeSender_)
        meterModeSender_(deviceKey, helper->getDefaultMeterMode(type), area);
    else
        // Sent even when the registry already holds the default: the device is not in it.
        queueMeterMode(deviceKey, helper->getDefaultMeterMode(type), area, false);
    meterModeCorrecting_.remove(deviceKey);
}

void DeviceControlManage::setPrivacyTimeConfig(const QString& deviceKey, int seconds)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        if (accepted(kPrivacyTimes, seconds)) {
            c.privacyTime = seconds;
        } else {
            qInfo() << "PRIVACY_TRIGGER_TIME,不在枚举中，重置为Never.privacyTime:" << seconds;
            c.privacyTime = 0;
        }
    });
}

void DeviceControlManage::setAutoShutdownTimeConfig(const QString& deviceKey, int seconds, bool enabled)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        if (accepted(kAutoShutdownTimes, seconds)) {
            c.autoPowerOffTime = enabled ? seconds : 0;
        } else {
            qInfo() << "AUTO_SHUTDOWN_TIME,不在枚举中，重置为Never";
            c.autoPowerOffTime = 0;
        }
    });
}

void DeviceControlManage::setGestureCtrlConfig(const QString& deviceKey, GestureType type, quint8 enabled,
                                               std::optional<bool> available)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        c.updateGestureAvailability(type, available);
        if (type == GestureType::Palm)
            c.isOpenPalmGesture = enabled != 0;
        else if (type == GestureType::Yes)
            c.isOpenYesGesture = enabled != 0;
    });
}

void DeviceControlManage::clearGestureAvailabilityConfig(const QString& deviceKey)
{
    auto device = findDevice(deviceKey);
    if (!device || !device->deviceCtrlConfig())
        return;
    DeviceCtrlConfig c = *device->deviceCtrlConfig();
    c.palmGestureAvailable.reset();
    c.yesGestureAvailable.reset();
    storeCtrlConfig(*device, c);
}

void DeviceControlManage::setReverseStaConfig(const QString& deviceKey, const ReverseType& type, quint8 on)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        switch (quint8(type)) {
        case 1: c.isHorizontalFlip = on != 0; break;
        case 2: c.isVerticalFlip = on != 0; break;
        case 4: c.isAutoRotateWhenUpDown = on != 0; break;
        default: break;
        }
    });
}

// Members that write one field and store on every call.
#define VN_ALWAYS_STORES(Member, Param, field, value)                             \
    void DeviceControlManage::Member(const QString& deviceKey, Param)             \
    {                                                                             \
        editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) { c.field = value; }); \
    }

VN_ALWAYS_STORES(setHdrConfig, int value, isHdrOpen, value != 0)
VN_ALWAYS_STORES(setLowLightConfig, int value, isLowLightOpen, value != 0)
VN_ALWAYS_STORES(setObjectTrackReportEnableConfig, bool enable, objectTrackReportEnable, enable)
VN_ALWAYS_STORES(setGimbalModeConfig, GimbalMode mode, gimbalMode, mode)
VN_ALWAYS_STORES(setGimbalFollowSpeedConfig, GimbalFollowSpeed speed, gimbalFollowSpeed, speed)
VN_ALWAYS_STORES(setGimbalLimitReachedConfig, bool reached, isGimbalLimitReached, reached)
VN_ALWAYS_STORES(setMultiSpectralConfig, bool open, isMultiSpectralOpen, open)
VN_ALWAYS_STORES(setHdmiConnectedConfig, bool connected, isHdmiConnected, connected)
VN_ALWAYS_STORES(setHdmiVideoDirConfig, const HdmiVideoDir& dir, hdmiVideoDir, dir)
VN_ALWAYS_STORES(setUvcVideoDirConfig, const UvcVideoDir& dir, uvcVideoDir, dir)
VN_ALWAYS_STORES(setAudioModeConfig, const MusicMode& mode, musicMode, mode)
VN_ALWAYS_STORES(setIsUsbAutoPowerOnConfig, bool on, isPowerOnWhenUsbConnect, on)
VN_ALWAYS_STORES(setLedIndicatorColorConfig, const LightColor& color, ledIndicatorConfig, LedIndicatorConfig{color})
#undef VN_ALWAYS_STORES

// Members that write one field and store only when it changes.
#define VN_STORES_CHANGED(Member, Param, field, value)                \
    void DeviceControlManage::Member(const QString& deviceKey, Param) \
    {                                                                 \
        editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {          \
            if (c.field == value)                                     \
                return false;                                         \
            c.field = value;                                          \
            return true;                                              \
        });                                                           \
    }

VN_STORES_CHANGED(setRollAxisConfig, int angle, rollAxisAngle, angle)
VN_STORES_CHANGED(setObjectTrackModeConfig, ObjectTrackMode mode, objectTrackMode, mode)
#undef VN_STORES_CHANGED

void DeviceControlManage::setDevicePostureModeConfig(const QString& deviceKey, DevicePostureMode mode)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        const bool postureChanged = c.devicePostureMode != mode;
        const bool gimbalModeReady = c.gimbalMode.has_value();
        qInfo() << "[DeviceControlManage][Posture] deviceKey:" << deviceKey << "| mode:" << int(mode)
                << "| gimbalModeReady:" << gimbalModeReady << "| postureChanged:" << postureChanged;
        if (!postureChanged)
            return false;
        c.devicePostureMode = mode;
        return true;
    });
}

void DeviceControlManage::setGimbalProtectConfig(const QString& deviceKey, bool protect)
{
    bool changed = false;
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        changed = c.isGimbalProtect != protect;
        c.isGimbalProtect = protect;
    });
    if (changed)
        emit sigGimbalProtectChanged(deviceKey, protect);
}

void DeviceControlManage::setWbFineTuneConfig(const QString& deviceKey, int value)
{
    // Marked first, so that the copy below already holds whatever its announcement stored.
    registry()->updateSupportWbFineTune(deviceKey, true);
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) { c.wbFineTune = value; });
}

void DeviceControlManage::sendSetWbFineTune(const QString& deviceKey, int value)
{
    const auto type = registry()->findConnectedTypeByKey(deviceKey);
    if (!type || *type != USB_CONNECTED || !wbFineTuneSender_)
        return;
    wbFineTuneSender_(deviceKey, value);
}

void DeviceControlManage::setPowerLineModeConfig(const QString& deviceKey, bool isAutoMode)
{
    qInfo() << "[DeviceControlManage] setPowerLineModeConfig deviceKey:" << deviceKey << ", isAutoMode:" << isAutoMode;
    if (!editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) { c.isPowerLineAutoMode = isAutoMode; })) {
        qWarning() << "[DeviceControlManage] setPowerLineModeConfig skipped, device not found:" << deviceKey;
        return;
    }
    emit sigPowerLineModeChanged(deviceKey, isAutoMode);
}

void DeviceControlManage::setLedLightConfig(const QString& deviceKey, const LedIndicatorType& type, quint8 level)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        if (type == LedIndicatorType::StatusLight)
            c.statusLight = level;
        else if (type == LedIndicatorType::BatteryLight)
            c.batteryLight = level;
    });
}

void DeviceControlManage::setLedIndicatorColorFromRgb(const QString& deviceKey, quint8 r, quint8 g, quint8 b)
{
    const LightColor color = lightColorFromRgb(r, g, b);
    qDebug() << "setLedIndicatorColorFromRgb: RGB(" << int(r) << int(g) << int(b) << ") -> LightColor:" << int(color);
    if (color == LightColor::None)
        return;
    setLedIndicatorColorConfig(deviceKey, color);
}

void DeviceControlManage::setDeviceSingleClickConfig(const QString& deviceKey, const SingleClickKeyType& key,
                                                     const SingleClickFunType& fun)
{
    editCtrlConfig(deviceKey, [&](DeviceCtrlConfig& c) {
        if (key == SingleClickKeyType::Power)
            c.singleClickOfPower = fun;
    });
}
