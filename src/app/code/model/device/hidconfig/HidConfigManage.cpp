#include "HidConfigManage.h"

#include "DeviceControlManage.h"
#include "SupportDeviceConfig.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"
#include "VnDeviceUpgradeManager.h"

#include <QDebug>
#include <QPointer>

namespace {

HidConfigManage* g_instance = nullptr;

// The registry's calls into this object.
class HidRegistryNeighbour final : public RegistryHidConfig, public RegistryHidArrival {
public:
    explicit HidRegistryNeighbour(HidConfigManage* hid) : hid_(hid) {}

    void getFirmwareConfigFromServers(DeviceType type, bool flag) override
    {
        if (hid_)
            hid_->getFirmwareConfigFromServers(type, flag);
    }
    std::optional<VnUsbDevice> getUsbDeviceByDeviceKey(const QString& deviceKey) override
    {
        return hid_ ? hid_->getUsbDeviceByDeviceKey(deviceKey) : std::nullopt;
    }
    void sendGetBatteryLevel(const QString& deviceKey) override
    {
        if (hid_)
            hid_->sendGetBatteryLevel(deviceKey);
    }
    void sendGetChargeStatus(const QString& deviceKey) override
    {
        if (hid_)
            hid_->sendGetChargeStatus(deviceKey);
    }
    void checkIsNeedUpdatedByDeviceKey(const QString& deviceKey) override
    {
        if (hid_)
            hid_->checkIsNeedUpdatedByDeviceKey(deviceKey);
    }
    void failedUpgradeStaDuringUpgrade() override
    {
        if (hid_)
            emit hid_->sigFailedUpgradeStaDuaringUpgrade();
    }

private:
    QPointer<HidConfigManage> hid_;
};

}  // namespace

HidConfigManage* HidConfigManage::Instance()
{
    return g_instance;
}

void HidConfigManage::install(HidConfigManage* instance)
{
    g_instance = instance;
}

HidConfigManage::HidConfigManage(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    if (auto* up = upgrade()) {
        connect(up, &VnDeviceUpgradeManager::sigJsonInfoUpdated, this, &HidConfigManage::onJsonInfoUpdated);
        connect(up, &VnDeviceUpgradeManager::sigRemoteInfoUpdated, this, &HidConfigManage::onRemoteInfoUpdated);
        connect(up, &VnDeviceUpgradeManager::sigStartOrDone, this,
                [this](bool isStart) { connection_.onUpgradeStartOrDone(isStart); });
    }
    connect(this, &HidConfigManage::sigUpgradeStatusChanged, this, &HidConfigManage::onUpgradeStatusChanged);
    rollAxis_.initGimbalTimers();
}

HidConfigManage::~HidConfigManage()
{
    if (motorQueries_)
        motorQueries_->waitForDone();
    network_.stopSsidHistory();
    if (g_instance == this)
        g_instance = nullptr;
}

std::shared_ptr<RegistryHidConfig> HidConfigManage::registryNeighbour()
{
    return std::make_shared<HidRegistryNeighbour>(this);
}

std::shared_ptr<RegistryHidArrival> HidConfigManage::registryArrival()
{
    return std::make_shared<HidRegistryNeighbour>(this);
}

VideoDeviceManage* HidConfigManage::registry() const
{
    return options_.registry ? options_.registry : VideoDeviceManage::Instance();
}

DeviceControlManage* HidConfigManage::control() const
{
    return options_.control ? options_.control : DeviceControlManage::Instance();
}

VnDeviceUpgradeManager* HidConfigManage::upgrade() const
{
    return options_.upgrade ? options_.upgrade : VnDeviceUpgradeManager::Instance();
}

QString HidConfigManage::keyOf(quint16 vid, quint16 pid, const QString& sn, quint16 realProductId)
{
    return VideoDeviceManage::generateUniqueSn(vid, pid, sn, realProductId);
}

void HidConfigManage::after(int ms, std::function<void()> fn)
{
    auto* timer = new vn::ClockTimer(options_.clock, this);
    timer->setSingleShot(true);
    connect(timer, &vn::ClockTimer::timeout, this, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

// ---- look-ups ----

std::optional<VnUsbDevice> HidConfigManage::getUsbDeviceByDeviceKey(const QString& deviceKey)
{
    const QList<VnUsbDevice> devices = context_.usbDevices();
    for (const VnUsbDevice& d : devices) {
        if (keyOf(d.vendorId, d.productId, QString::fromStdString(d.serialNumber), d.realProductId) == deviceKey)
            return d;
    }
    qInfo().noquote() << "not find device:" << deviceKey << " | getVnUsbDevices,devicesList.length:" << devices.size();
    return std::nullopt;
}

std::shared_ptr<UsbHidCtrl> HidConfigManage::getUsbHidCtrlByKey(QString deviceKey)
{
    if (deviceKey.isEmpty())
        deviceKey = registry()->controlledDeviceKey();
    const auto device = getUsbDeviceByDeviceKey(deviceKey);
    if (!device || !options_.hidCtrl)
        return {};
    return options_.hidCtrl(*device);
}

quint16 HidConfigManage::getHidProtocolVer(const QString& deviceKey)
{
    const auto device = getUsbDeviceByDeviceKey(deviceKey);
    if (!device)
        return 2;
    return SupportDeviceConfig::getHidProtocolVer(device->vendorId, device->productId);
}

DeviceType HidConfigManage::deviceTypeOf(const QString& deviceKey)
{
    return registry()->generateDeviceType(deviceKey);
}

// ---- replies ----

void HidConfigManage::onHidDataRecv(quint16 vid, quint16 pid, QString sn, QByteArray pData, size_t length)
{
    onHidReport(VnHidReport::decode(vid, pid, std::move(sn), std::move(pData), length));
}

void HidConfigManage::dispatchReply(const QString& deviceKey, const QString& extraParam, quint32 value,
                                    const QByteArray& bytes, quint16 length, const std::shared_ptr<UsbHidCtrl>& ctrl,
                                    const VideoDeviceInfo& device)
{
    if (system_.dispatchReply(deviceKey, value, bytes, length))
        return;
    if (deviceMode_.dispatchReply(deviceKey, value, bytes, length))
        return;
    if (connection_.dispatchReply(deviceKey, value, bytes, length))
        return;
    if (reset_.dispatchReply(deviceKey, value, bytes, length))
        return;
    if (gimbal_.dispatchReply(deviceKey, extraParam, value, bytes, length))
        return;
    if (tracking_.dispatchReply(deviceKey, value, bytes, length, ctrl))
        return;
    if (audio_.dispatchReply(deviceKey, value, bytes, length, ctrl))
        return;
    if (image_.dispatchReply(deviceKey, value, bytes, length, ctrl))
        return;
    if (sdCard_.dispatchReply(deviceKey, value, bytes, length, ctrl, device))
        return;
    if (network_.dispatchReply(deviceKey, value, bytes, length))
        return;
    if (light_.dispatchReply(deviceKey, value, bytes, length, device, ctrl) ||
        lightColour_.dispatchReply(deviceKey, value, bytes, length, device.deviceType(), ctrl))
        return;
    commands_.dispatchReply(deviceKey, value, bytes, length);
}

HidCmdCallback HidConfigManage::getCallback(const QString& deviceKey, const QString& extraParam)
{
    QPointer<HidConfigManage> self(this);
    return [self, deviceKey, extraParam](RetType ret, const quint8* data, quint16 length) {
        if (self)
            self->handleHidResponse(deviceKey, extraParam, ret, data, length);
    };
}

// ---- device lifecycle ----

void HidConfigManage::onDeviceRemoved(const QString& deviceKey)
{
    control()->clearGestureAvailabilityConfig(deviceKey);
    connection_.forget(deviceKey);
    gimbal_.onDeviceRemoved(deviceKey);
    clearRollAxisReadback(deviceKey);
}

void HidConfigManage::onHidChannelLost(const QString& deviceKey, const QString& reason)
{
    const bool wasReady = connection_.forget(deviceKey);
    clearRollAxisReadback(deviceKey);
    qWarning().noquote().nospace() << "[HID][Health] ready cleared, deviceKey=" << deviceKey
                                   << " wasReady=" << (wasReady ? "true" : "false") << " reason=" << reason;
}

void HidConfigManage::onHidChannelRestored(const QString& deviceKey)
{
    connection_.restoreChannel(deviceKey);
}

void HidConfigManage::onHidChannelUnavailable(const QString& deviceKey)
{
    connection_.stopHandshake(deviceKey);
    clearRollAxisReadback(deviceKey);
    qCritical().noquote().nospace()
        << "[HID][Health] channel unavailable, control disabled, retrying every 5s, deviceKey=" << deviceKey;
}

// ---- firmware-server information ----

void HidConfigManage::onJsonInfoUpdated()
{
    for (const VideoDeviceInfo& device : registry()->getAllVideoDevices()) {
        const FirmwareConfig config = device.firmwareConfig().value_or(FirmwareConfig());
        checkIsNeedUpdated(device.deviceKey(), device.deviceType(), config, device.deviceSn());
        checkNewestFirmware(device.deviceKey(), device.deviceType(), config);
    }
}

void HidConfigManage::onRemoteInfoUpdated(DeviceType type)
{
    const QMap<QString, QString> notes = upgrade()->getReleaseNotesI18n(type);
    for (const VideoDeviceInfo& device : registry()->getAllVideoDevices()) {
        if (device.deviceType() != type)
            continue;
        const FirmwareConfig config = device.firmwareConfig().value_or(FirmwareConfig());
        checkIsNeedUpdated(device.deviceKey(), device.deviceType(), config, device.deviceSn());
        checkNewestFirmware(device.deviceKey(), device.deviceType(), config);
        if (!notes.isEmpty())
            registry()->setReleaseNotesI18n(device.deviceKey(), notes);
    }
}

// ---- the concerns' members ----

#define VN_HID_FORWARD(ret, name, params, via, args) \
    ret HidConfigManage::name params                 \
    {                                                \
        return via name args;                        \
    }

VN_HID_FORWARD(void, sendGetGestureRecogSta, (const QString& deviceKey, const GestureType& type), tracking_.,
               (deviceKey, type))
VN_HID_FORWARD(void, sendSetGestureRecogSta, (const QString& deviceKey, const GestureType& type, quint8 enable),
               tracking_., (deviceKey, type, enable))
VN_HID_FORWARD(void, sendSetObjectTrack,
               (const QString& deviceKey, const ObjectTrackMode& mode, quint8 objId, float x, float y, float w, float h,
                float conf),
               tracking_., (deviceKey, mode, objId, x, y, w, h, conf))

// The one-command requests.
#define VN_HID_GET(member, line, send)                                                                     \
    VN_HID_FORWARD(void, member, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), requests_., \
                   (deviceKey, std::move(ctrl)))
#define VN_HID_KEY_GET(member, line, send) \
    VN_HID_FORWARD(void, member, (const QString& deviceKey), requests_., (deviceKey))
#define VN_HID_SET(member, T, arg, text, shown, sent, send) \
    VN_HID_FORWARD(void, member, (const QString& deviceKey, T arg), requests_., (deviceKey, arg))
#define VN_HID_KEYED(member, T, arg, text, label, shown, sent, send) VN_HID_SET(member, T, arg, text, shown, sent, send)
#include "HidConfigRequests.def"

VN_HID_FORWARD(void, onHidReport, (const VnHidReport& report), replies_., (report))
VN_HID_FORWARD(void, handleHidResponse,
               (const QString& deviceKey, const QString& extraParam, RetType ret, const quint8* data, quint16 length),
               replies_., (deviceKey, extraParam, ret, data, length))
VN_HID_FORWARD(void, parseHidResponse,
               (const QString& deviceKey, const QString& extraParam, QByteArray bytes, quint16 length), replies_.,
               (deviceKey, extraParam, std::move(bytes), length))
bool HidConfigManage::parseHidResponseV1(const QString& deviceKey, const QString&, QByteArray bytes, quint16 length)
{
    return replies_.parseReplyV1(deviceKey, bytes, vnHidDecodeReply(bytes, length));
}

VN_HID_FORWARD(bool, isHidReady, (const QString& deviceKey), connection_., (deviceKey))
VN_HID_FORWARD(void, initHidConfig, (QString deviceKey), connection_., (deviceKey))
VN_HID_FORWARD(void, requestHidReady, (const QString& deviceKey, int attempt), connection_., (deviceKey, attempt))
VN_HID_FORWARD(bool, handleHidReadyResponse, (const QString& deviceKey, const QByteArray& bytes, quint16 length),
               connection_., (deviceKey, bytes, vnHidDecodeReply(bytes, length)))
VN_HID_FORWARD(bool, handleHidReadyResponse,
               (const QString& deviceKey, const QByteArray& bytes, const VnHidReply& reply), connection_.,
               (deviceKey, bytes, reply))
VN_HID_FORWARD(void, startHidConfig, (const QString& deviceKey), connection_., (deviceKey))
VN_HID_FORWARD(bool, startDeferredHidConfig, (const QString& deviceKey), connection_., (deviceKey))
VN_HID_FORWARD(void, schedulePostUpgradeHidReadyProbe, (const QString& deviceKey), connection_., (deviceKey))
VN_HID_FORWARD(void, restartOnNewChannel,
               (const QString& deviceKey, const std::shared_ptr<UsbHidCtrl>& stored,
                const std::shared_ptr<UsbHidCtrl>& current),
               connection_., (deviceKey, stored, current))
VN_HID_FORWARD(void, requestPostUpgradeHidReady, (const QString& deviceKey, int attempt), connection_.,
               (deviceKey, attempt))
VN_HID_FORWARD(void, refreshHidConfig, (QString deviceKey, bool afterReset), connection_., (deviceKey, afterReset))
VN_HID_FORWARD(void, sendGetDeviceFuncUsageSta, (const QString& deviceKey), connection_., (deviceKey))
VN_HID_FORWARD(void, sendResetFactory, (const QString& deviceKey), reset_., (deviceKey))
VN_HID_FORWARD(void, onResetFactoryResult, (const QString& deviceKey, bool success, bool isRestart), reset_.,
               (deviceKey, success, isRestart))
VN_HID_FORWARD(void, sendGetStaNetInfo, (const QString& deviceKey), network_., (deviceKey))
VN_HID_FORWARD(void, sendGetSsidHistory, (const QString& deviceKey, QString ssid), network_.,
               (deviceKey, std::move(ssid)))

VN_HID_FORWARD(LedIndicatorType, toLedIndicatorType, (HidLedIndicatorType type), HidConfigLight::, (type))
VN_HID_FORWARD(HidConfigManage::HidLedIndicatorType, toHidLedIndicatorType, (LedIndicatorType type), HidConfigLight::,
               (type))
VN_HID_FORWARD(void, sendGetLedLightSwitch,
               (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LedIndicatorType& type), light_.,
               (deviceKey, std::move(ctrl), type))
VN_HID_FORWARD(void, sendGetLedLight,
               (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LedIndicatorType& type), light_.,
               (deviceKey, std::move(ctrl), type))
VN_HID_FORWARD(void, sendGetLightMode, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LightId& id),
               light_., (deviceKey, std::move(ctrl), id))
VN_HID_FORWARD(void, sendGetLightRgbBrightness,
               (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const RepairLightMode& mode), light_.,
               (deviceKey, std::move(ctrl), mode))
VN_HID_FORWARD(void, sendSetLedLightSwitch, (const QString& deviceKey, const LedIndicatorType& type, bool open),
               light_., (deviceKey, type, open))
VN_HID_FORWARD(void, sendSetLightBreathingSwitch, (const QString& deviceKey, bool enabled), light_.,
               (deviceKey, enabled))
VN_HID_FORWARD(void, sendSetLightPowerOnEffectSwitch, (const QString& deviceKey, bool enabled), light_.,
               (deviceKey, enabled))
VN_HID_FORWARD(void, sendSetLedLight, (const QString& deviceKey, const LedIndicatorType& type, quint8 val), light_.,
               (deviceKey, type, val))
VN_HID_FORWARD(void, sendSetLightMode, (const QString& deviceKey, const LightId& id, const RepairLightMode& mode),
               light_., (deviceKey, id, mode))
VN_HID_FORWARD(void, sendSetLightBrightness, (const QString& deviceKey, const RepairLightMode& mode, quint8 brightness),
               light_., (deviceKey, mode, brightness))
VN_HID_FORWARD(void, initLight, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), light_.,
               (deviceKey, std::move(ctrl)))

VN_HID_FORWARD(void, setFillLightSwitchConfig,
               (const QString& deviceKey, const HidLedIndicatorType& type, bool enabled), fillLight_.,
               (deviceKey, type, enabled))
VN_HID_FORWARD(void, setFillLightBreathingConfig, (const QString& deviceKey, bool enabled), fillLight_.,
               (deviceKey, enabled))
VN_HID_FORWARD(void, setFillLightPowerOnEffectConfig, (const QString& deviceKey, bool enabled), fillLight_.,
               (deviceKey, enabled))
VN_HID_FORWARD(void, setFillLightModeConfig, (const QString& deviceKey, const RepairLightMode& mode), fillLight_.,
               (deviceKey, mode))
VN_HID_FORWARD(void, setFillLightModeAndBrightnessConfig,
               (const QString& deviceKey, const RepairLightMode& mode, quint8 brightness), fillLight_.,
               (deviceKey, mode, brightness))
VN_HID_FORWARD(void, setFillLightBrightnessConfig, (const QString& deviceKey, quint8 brightness), fillLight_.,
               (deviceKey, brightness))
VN_HID_FORWARD(void, setFillLightLimitBrightnessConfig, (const QString& deviceKey, quint8 limitBrightness), fillLight_.,
               (deviceKey, limitBrightness))
VN_HID_FORWARD(void, setFillLightPaletteColorConfig,
               (const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness), fillLight_.,
               (deviceKey, hue, saturation, lightness))
VN_HID_FORWARD(void, setFillLightColorTypeConfig, (const QString& deviceKey, const LightColorType& type), fillLight_.,
               (deviceKey, type))
VN_HID_FORWARD(void, setFillLightFavoriteColorsConfig, (const QString& deviceKey, const QList<HidHslColor>& colors),
               fillLight_., (deviceKey, colors))
VN_HID_FORWARD(void, setFillLightRgbColorConfig, (const QString& deviceKey, quint8 red, quint8 green, quint8 blue),
               fillLight_., (deviceKey, red, green, blue))

VN_HID_FORWARD(const LightColorRgbMap&, getPresetLightColorRgbMap, (bool useCurrent), HidConfigLightColour::,
               (useCurrent))
VN_HID_FORWARD(QString, paletteRgbText, (quint16 hue, quint8 saturation, quint8 lightness), HidConfigLightColour::,
               (hue, saturation, lightness))
VN_HID_FORWARD(void, setUseNewPresetRgbSource, (std::function<bool()> source), lightColour_., (std::move(source)))
VN_HID_FORWARD(void, sendGetLightRgbColor,
               (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LightId& id), lightColour_.,
               (deviceKey, std::move(ctrl), id))
VN_HID_FORWARD(void, sendSetLightRgbColor, (const QString& deviceKey, const LightId& id, const LightColor& color),
               lightColour_., (deviceKey, id, color))
VN_HID_FORWARD(void, sendSetLightRgbColorRaw,
               (const QString& deviceKey, const LightId& id, quint8 red, quint8 green, quint8 blue), lightColour_.,
               (deviceKey, id, red, green, blue))
VN_HID_FORWARD(void, sendSetLightPaletteColor,
               (const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness), lightColour_.,
               (deviceKey, hue, saturation, lightness))
VN_HID_FORWARD(void, ensureLightColorType, (const QString& deviceKey, const LightColorType& type), lightColour_.,
               (deviceKey, type))
VN_HID_FORWARD(void, sendSaveLightFavoriteColor,
               (const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness), lightColour_.,
               (deviceKey, hue, saturation, lightness))
VN_HID_FORWARD(void, sendDeleteLightFavoriteColor,
               (const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness), lightColour_.,
               (deviceKey, hue, saturation, lightness))

VN_HID_FORWARD(void, sendGetDeviceMode, (const QString& deviceKey), deviceMode_., (deviceKey))
VN_HID_FORWARD(void, sendSetDeviceMode, (const QString& deviceKey, const DeviceMode& mode), deviceMode_.,
               (deviceKey, mode))
VN_HID_FORWARD(void, scheduleModeReadback, (const QString& deviceKey), deviceMode_., (deviceKey))
VN_HID_FORWARD(void, pollDeviceModeWhileStandby, (const QString& deviceKey), deviceMode_., (deviceKey))
VN_HID_FORWARD(void, sendGetPrivacyTriggerTime, (const QString& deviceKey), deviceMode_., (deviceKey))
VN_HID_FORWARD(void, sendSetPrivacyTriggerTime, (const QString& deviceKey, const TimeType& time), deviceMode_.,
               (deviceKey, time))

VN_HID_FORWARD(DeviceMicType, toDeviceMicType, (quint8 hidMicType), HidConfigAudio::, (hidMicType))
VN_HID_FORWARD(quint8, toHidDeviceMicType, (const DeviceMicType& type), HidConfigAudio::, (type))
VN_HID_FORWARD(void, sendGetMusicMode, (const QString& deviceKey), audio_., (deviceKey))
VN_HID_FORWARD(void, sendSetMusicMode, (const QString& deviceKey, const MusicMode& mode), audio_., (deviceKey, mode))
VN_HID_FORWARD(void, sendSetMicSwitch, (const QString& deviceKey, const DeviceMicType& type), audio_.,
               (deviceKey, type))
VN_HID_FORWARD(void, setDenoiseStaConfig, (const QString& deviceKey, const DenoiseMode& mode), audio_.,
               (deviceKey, mode))

VN_HID_FORWARD(void, sendGetSdcardInfo, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), sdCard_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetSdcardRecordParam, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), sdCard_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetSdcardRecordStatus, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), sdCard_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetSdcardRecordTime, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), sdCard_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetSdRecordSegmentDuration, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl),
               sdCard_., (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetSdcardRecordSupportVideoParam, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl),
               sdCard_., (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendSetSdcardFormat, (const QString& deviceKey), sdCard_., (deviceKey))
VN_HID_FORWARD(void, sendSetSdcardRecordParam,
               (const QString& deviceKey, int videoFormat, int videoBitrate, int videoWidth, int videoHeight, int fps,
                int audioFormat, int audioBitrate, int audioChannels),
               sdCard_.,
               (deviceKey, videoFormat, videoBitrate, videoWidth, videoHeight, fps, audioFormat, audioBitrate,
                audioChannels))
VN_HID_FORWARD(void, sendSetSdcardRecordStatus, (const QString& deviceKey, const RecordSta& sta), sdCard_.,
               (deviceKey, sta))
VN_HID_FORWARD(void, sendSetSdRecordSegmentDuration, (const QString& deviceKey, const TimeType& duration), sdCard_.,
               (deviceKey, duration))
VN_HID_FORWARD(void, setSdCardInfoConfig, (const QString& deviceKey, const SdInfo& info), sdCard_., (deviceKey, info))
VN_HID_FORWARD(void, setSdCardRecordInfoConfig, (const QString& deviceKey, const SdRecordInfo& info), sdCard_.,
               (deviceKey, info))

VN_HID_FORWARD(void, sendGetLowLightSwitch, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), image_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetPowerLineMode, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), image_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetHdmiConnectStatus, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), image_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendSetPowerLineMode, (const QString& deviceKey, bool isAutoMode), image_.,
               (deviceKey, isAutoMode))
VN_HID_FORWARD(void, sendSetWbFineTune, (const QString& deviceKey, int uiVal), image_., (deviceKey, uiVal))
VN_HID_FORWARD(void, sendSetLock, (const QString& deviceKey, const FilterParamKey& key, bool isLock, long value),
               image_., (deviceKey, key, isLock, value))
VN_HID_FORWARD(void, sendGetLock, (const QString& deviceKey, const FilterParamKey& key), image_., (deviceKey, key))

VN_HID_FORWARD(void, sendGetPackageSn, (const QString& deviceKey), commands_., (deviceKey))
VN_HID_FORWARD(void, sendGetDeviceAlias, (const QString& deviceKey), commands_., (deviceKey))
VN_HID_FORWARD(void, sendSetDeviceAlias, (const QString& deviceKey, const QString& alias), commands_.,
               (deviceKey, alias))
VN_HID_FORWARD(void, sendGetBatteryLevel, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), commands_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetChargeStatus, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), commands_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendGetIsPowerOnWhenUsbConnect, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl),
               commands_., (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendSetIsPowerOnWhenUsbConnect, (const QString& deviceKey, bool on), commands_., (deviceKey, on))
VN_HID_FORWARD(void, sendGetAutoShutdownTime, (const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl), commands_.,
               (deviceKey, std::move(ctrl)))
VN_HID_FORWARD(void, sendSetAutoShutdownTime, (const QString& deviceKey, const TimeType& time), commands_.,
               (deviceKey, time))
VN_HID_FORWARD(void, sendGetSingleClickOfPower,
               (const QString& deviceKey, const SingleClickKeyType& key, std::shared_ptr<UsbHidCtrl> ctrl), commands_.,
               (deviceKey, key, std::move(ctrl)))
VN_HID_FORWARD(void, sendSetSingleClickOfPower,
               (const QString& deviceKey, const SingleClickKeyType& key, const SingleClickFunType& fun), commands_.,
               (deviceKey, key, fun))
VN_HID_FORWARD(void, sendSetRtcTime, (const QString& deviceKey), commands_., (deviceKey))
VN_HID_FORWARD(void, sendUnionRemoteDevice, (const QString& deviceKey), commands_., (deviceKey))
VN_HID_FORWARD(void, sendGetFocusMode, (const QString& deviceKey), commands_., (deviceKey))
VN_HID_FORWARD(void, sendGetMeterMode, (const QString& deviceKey), commands_., (deviceKey))
VN_HID_FORWARD(void, sendSetFocusMode, (const QString& deviceKey, const FocusMode& mode, const SquareInfo& square),
               commands_., (deviceKey, mode, square))
VN_HID_FORWARD(void, sendSetMeterMode, (const QString& deviceKey, const FocusMode& mode, const SquareInfo& square),
               commands_., (deviceKey, mode, square))
VN_HID_FORWARD(void, sendGetReverseSta, (const QString& deviceKey, const ReverseType& type), commands_.,
               (deviceKey, type))
VN_HID_FORWARD(void, sendSetReverseSta, (const QString& deviceKey, const ReverseType& type, quint8 sta), commands_.,
               (deviceKey, type, sta))
VN_HID_FORWARD(void, setFocusModeConfig, (const QString& deviceKey, const FocusMode& mode, const SquareInfo& square),
               commands_., (deviceKey, mode, square))

VN_HID_FORWARD(void, initFirmwareVer, (const QString& deviceKey), firmware_., (deviceKey))
VN_HID_FORWARD(void, sendGetFirmwareVer, (const QString& deviceKey), firmware_., (deviceKey))
VN_HID_FORWARD(void, sendGetDeviceVer, (const QString& deviceKey), firmware_., (deviceKey))
VN_HID_FORWARD(void, sendGetFirmwareVerForOrder, (const QString& deviceKey, Order order, int attempt), firmware_.,
               (deviceKey, order, attempt))
VN_HID_FORWARD(void, checkFirmwareVerTimeout, (const QString& deviceKey, Order order, int attempt), firmware_.,
               (deviceKey, order, attempt))
VN_HID_FORWARD(void, setFirmwareConfig, (const QString& deviceKey, const FirmwareModule& module, quint16 version),
               firmware_., (deviceKey, module, version))
VN_HID_FORWARD(void, setFirmwareVersionText,
               (const QString& deviceKey, const FirmwareModule& module, const QString& version), firmware_.,
               (deviceKey, module, version))
VN_HID_FORWARD(void, updateDeviceFirmwareVersion, (const QString& deviceKey, const QString& version), firmware_.,
               (deviceKey, version))
VN_HID_FORWARD(void, checkIsNeedUpdated,
               (const QString& deviceKey, const DeviceType& type, FirmwareConfig config, const QString& sn), firmware_.,
               (deviceKey, type, std::move(config), sn))
VN_HID_FORWARD(void, checkIsNeedUpdatedByDeviceKey, (const QString& deviceKey), firmware_., (deviceKey))
VN_HID_FORWARD(void, checkNewestFirmware, (const QString& deviceKey, const DeviceType& type, FirmwareConfig config),
               firmware_., (deviceKey, type, std::move(config)))
VN_HID_FORWARD(void, getFirmwareConfigFromServers, (const DeviceType& type, bool force), firmware_., (type, force))
VN_HID_FORWARD(bool, prepareUpgrade, (const QString& deviceKey, VnDeviceLocalInfo& localInfo, bool& handleOk),
               firmware_., (deviceKey, localInfo, handleOk))
VN_HID_FORWARD(bool, upgradeFirmware, (const QString& deviceKey), firmware_., (deviceKey))
VN_HID_FORWARD(bool, upgradeFirmwareOffline, (const QString& deviceKey, const QString& filePath), firmware_.,
               (deviceKey, filePath))
VN_HID_FORWARD(bool, upgradeFirmwareOfflineDir, (const QString& deviceKey, const QString& dirPath), firmware_.,
               (deviceKey, dirPath))
VN_HID_FORWARD(void, cancelUpgrade, (const QString& deviceKey), firmware_., (deviceKey))

VN_HID_FORWARD(void, beginRollAxisReadback,
               (const QString& deviceKey, bool requireArrival, bool connectionInit, qint64 nextQueryMs), rollAxis_.,
               (deviceKey, requireArrival, connectionInit, nextQueryMs))
VN_HID_FORWARD(void, startRollAxisReadback, (const QString& deviceKey, bool requireArrival), rollAxis_.,
               (deviceKey, requireArrival))
VN_HID_FORWARD(void, startRollAxisConnectionInitReadback, (const QString& deviceKey, bool schedule), rollAxis_.,
               (deviceKey, schedule))
VN_HID_FORWARD(void, queryRollAxisConnectionInitReadback, (const QString& deviceKey), rollAxis_., (deviceKey))
VN_HID_FORWARD(bool, isRollAxisReadbackConnectionValid, (const QString& deviceKey, const RollAxisReadbackState& state),
               rollAxis_., (deviceKey, state))
VN_HID_FORWARD(void, clearRollAxisReadback, (const QString& deviceKey), rollAxis_., (deviceKey))
VN_HID_FORWARD(void, scheduleRollAxisReadback, (), rollAxis_., ())
VN_HID_FORWARD(void, rereadRollAxis, (const QString& deviceKey, RollAxisReadbackMode mode), rollAxis_.,
               (deviceKey, mode))
VN_HID_FORWARD(void, scheduleConnectionInitGimbalReadback,
               (const QString& deviceKey, const std::weak_ptr<UsbHidCtrl>& hidCtrl, bool rollAxis, bool limitTip,
                bool protect),
               rollAxis_., (deviceKey, hidCtrl, rollAxis, limitTip, protect))
VN_HID_FORWARD(void, updateGimbalLimitPoll, (const QString& deviceKey, bool limitReached), rollAxis_.,
               (deviceKey, limitReached))

VN_HID_FORWARD(void, sendSetMotorPos, (const QString& deviceKey, const MotorType& type, float toPos), gimbal_.,
               (deviceKey, type, toPos))
VN_HID_FORWARD(void, sendGetMotorPos, (const QString& deviceKey, const QString& extraParam, const MotorType& type),
               gimbal_., (deviceKey, extraParam, type))
VN_HID_FORWARD(void, sendSetMotorSpeed, (const QString& deviceKey, const MotorType& type, float speed), gimbal_.,
               (deviceKey, type, speed))
VN_HID_FORWARD(void, sendSetMotorRelativePos, (const QString& deviceKey, const MotorType& type, float step), gimbal_.,
               (deviceKey, type, step))
VN_HID_FORWARD(void, sendSetMotorRunning, (const QString& deviceKey, float yaw, float pitch, float roll), gimbal_.,
               (deviceKey, yaw, pitch, roll))
VN_HID_FORWARD(void, sendSetMotorDefaultPos, (const QString& deviceKey), gimbal_., (deviceKey))
VN_HID_FORWARD(void, sendSetMotorPresetPos, (const QString& deviceKey, quint8 preset), gimbal_., (deviceKey, preset))
VN_HID_FORWARD(void, sendSetMotorPresetPosMode, (const QString& deviceKey, const DefaultPosMode& mode, quint8 order),
               gimbal_., (deviceKey, mode, order))
VN_HID_FORWARD(void, sendGetMotorPresetPosMode, (const QString& deviceKey, const Order& order), gimbal_.,
               (deviceKey, order))
VN_HID_FORWARD(void, sendSetMotorPowerOnDefaultPosMode, (const QString& deviceKey, const DefaultPosMode& mode),
               gimbal_., (deviceKey, mode))
VN_HID_FORWARD(void, sendSetMotorEnable, (const QString& deviceKey, bool enable, quint8 motorType), gimbal_.,
               (deviceKey, enable, motorType))
