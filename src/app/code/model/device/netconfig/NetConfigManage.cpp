#include "NetConfigManage.h"

#include "DeviceControlManage.h"
#include "NetDeviceManager.h"
#include "NetDeviceState.h"
#include "NetworkManage.h"
#include "ServiceForwardCore.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"
#include "VnNetCmdHelper.h"
#include "VnNetDevice.h"

#include <QDebug>
#include <QPointer>

namespace {

NetConfigManage* g_instance = nullptr;

// Forwards the registry's calls while the service lives.
class RegistryNeighbour : public RegistryNetConfig, private vn::device::ServiceForward<NetConfigManage> {
public:
    explicit RegistryNeighbour(NetConfigManage* cfg) : ServiceForward(cfg) {}
    void updateConnStaByProductName(const QString& productName) override
    {
        call(&NetConfigManage::updateConnStaByProductName, productName);
    }
    void finishDisconnect(const QString& deviceKey) override { call(&NetConfigManage::finishDisconnect, deviceKey); }
    void sendGetStaNetInfo(const QString& deviceKey) override { call(&NetConfigManage::sendGetStaNetInfo, deviceKey); }
    void refreshIsSameNetAsComputer(const QString& deviceKey) override
    {
        call(&NetConfigManage::refreshIsSameNetAsComputer, deviceKey);
    }
};

bool isVerified(const std::shared_ptr<VnNetDevice>& d)
{
    return d && d->getState() == NetDeviceState::Verified;
}

}  // namespace

NetConfigManage* NetConfigManage::Instance()
{
    return g_instance;
}

void NetConfigManage::install(NetConfigManage* instance)
{
    g_instance = instance;
}

NetConfigManage::NetConfigManage(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    if (!options_.hostWifiName)
        options_.hostWifiName = [] { return NetworkManage::Instance()->hostWifiName(); };
    NetDeviceManager* l = link();
    connect(l, &NetDeviceManager::cmdRespRecvSig, this,
            [this](quint32 index, int cmd, const QByteArray& json) { onCmdResp(index, cmd, json); });
    connect(l, &NetDeviceManager::connStaChgSig, this,
            [this](const QString&, quint32 index, int from, int to) { onConnStaChanged(index, from, to); });
}

NetConfigManage::~NetConfigManage()
{
    if (g_instance == this)
        g_instance = nullptr;
}

std::shared_ptr<RegistryNetConfig> NetConfigManage::registryNeighbour()
{
    return std::make_shared<RegistryNeighbour>(this);
}

VideoDeviceManage* NetConfigManage::registry() const
{
    return options_.registry ? options_.registry : VideoDeviceManage::Instance();
}

DeviceControlManage* NetConfigManage::control() const
{
    return options_.control ? options_.control : DeviceControlManage::Instance();
}

NetDeviceManager* NetConfigManage::link() const
{
    return options_.link ? options_.link : NetDeviceManager::instance();
}

std::shared_ptr<VnNetDevice> NetConfigManage::getNetDeviceByProductName(const QString& productName,
                                                                        const QString& sn) const
{
    // A record with a serial takes only the camera whose id ends it; one without, the
    // camera announced under its name (as the registry matched it).
    for (const auto& d : link()->getNetDevices()) {
        if (!sn.isEmpty()) {
            const QString id = d->deviceId();
            if (!id.isEmpty() && sn.endsWith(id))
                return d;
        } else if (!productName.isEmpty() && d->deviceName() == productName) {
            return d;
        }
    }
    return {};
}

std::shared_ptr<VnNetDevice> NetConfigManage::deviceOf(const QString& key) const
{
    const auto record = registry()->findVideoDeviceByKey(key);
    if (!record || record->connectedType() != WIFI_CONNECTED || !NetDeviceManager::isNetDevice(record->deviceIndex()))
        return {};
    return link()->getNetDevice(record->deviceIndex());
}

std::shared_ptr<VnNetDevice> NetConfigManage::getNetDeviceByDeviceKey(const QString& deviceKey) const
{
    return deviceOf(deviceKey);
}

std::optional<ConnectedSta> NetConfigManage::generateConnStaByProductName(const QString& productName) const
{
    const auto record = registry()->findVideoDeviceByProductName(productName);
    const auto device = getNetDeviceByProductName(productName, record ? record->deviceSn() : QString());
    if (!device)
        return std::nullopt;
    return isVerified(device) ? CONNECTED_STA_CONNECTED : CONNECTED_STA_INITIAL;
}

void NetConfigManage::updateConnStaByProductName(const QString& productName)
{
    auto record = registry()->findVideoDeviceByProductName(productName);
    if (!record)
        return;
    const auto device = getNetDeviceByProductName(productName, record->deviceSn());
    if (!device)
        return;
    // Field by field: a whole-record write of this copy would undo what others changed meanwhile.
    registry()->updateDeviceIndexByKey(record->deviceKey(), device->index());
    registry()->updateDeviceIsSavedByDeviceKey(record->deviceKey(), true);
    if (!isVerified(device)) {
        qInfo() << "updateConnStaByProductName Tcp Not Connected! To Connect Tcp";
        device->connectManually();
        if (record->connectedSta() == CONNECTED_STA_CONNECTED)
            registry()->updateDeviceConnectedSta(record->deviceKey(), CONNECTED_STA_INITIAL);
    } else if (record->connectedSta() != CONNECTED_STA_CONNECTED) {
        qInfo() << "updateConnStaByProductName Tcp Connected! To updateDeviceConnectedSta";
        registry()->updateDeviceConnectedSta(record->deviceKey(), CONNECTED_STA_CONNECTED);
    }
}

void NetConfigManage::onConnStaChanged(quint32 index, int from, int to)
{
    if (onConfiguringConnStaChanged(link()->getNetDevice(index), to))
        return;
    const auto record = registry()->findVideoDeviceByIndex(index);
    if (!record || record->connectedType() != WIFI_CONNECTED)
        return;
    if (to == NetDeviceState::Verified && record->connectedSta() != CONNECTED_STA_CONNECTED) {
        qInfo() << "onConnStaChanged verified, deviceKey:" << record->deviceKey();
        registry()->updateDeviceConnectedSta(record->deviceKey(), CONNECTED_STA_CONNECTED);
    } else if (from == NetDeviceState::Verified && to != NetDeviceState::Verified &&
               record->connectedSta() == CONNECTED_STA_CONNECTED) {
        qInfo() << "onConnStaChanged left verified, deviceKey:" << record->deviceKey() << "to:" << to;
        registry()->updateDeviceConnectedSta(record->deviceKey(), CONNECTED_STA_INITIAL);
    }
}

void NetConfigManage::initNetConfigByIndex(quint32 deviceIndex)
{
    const auto device = link()->getNetDevice(deviceIndex);
    if (!device)
        return;
    const int state = device->getState();
    if (state != NetDeviceState::Verified && state != NetDeviceState::Connected)
        return;
    qInfo() << "initNetConfigByIndex, deviceIndex:" << deviceIndex;
    VnNetCmdHelper::getDeviceBasicInfo(device);
    VnNetCmdHelper::getDeviceAlias(device);
    VnNetCmdHelper::getDeviceFuncUsageSta(device);
    VnNetCmdHelper::getStaNetInfo(device);
    VnNetCmdHelper::getVersionInfo(device);
    VnNetCmdHelper::getDeviceVersion(device);
    refreshNetConfig(device);
}

void NetConfigManage::refreshNetConfig(const std::shared_ptr<VnNetDevice>& d)
{
    using H = VnNetCmdHelper;
    // The camera sets its clock from the program's time server.
    link()->setNtpInfo(d->index());
    H::getDeviceMode(d);
    H::getImageHdrSwitch(d);
    H::getPrivacyTriggerTime(d);
    H::getAutoShutdownTime(d);
    H::getImageFlipSwitch(d);
    H::getImageMeterMode(d);
    H::getGestureRecogSta(d, int(GestureType::Palm));
    H::getGestureRecogSta(d, int(GestureType::Yes));
    H::getAudioMode(d);
    H::getMicInUse(d);
    H::getMicIsAgc(d);
    H::getUsbAutoPowerOn(d);
    H::getLedLightBrightness(d, int(LedIndicatorType::StatusLight));
    H::getMotorPowerOnDefaultPosMode(d);
}

void NetConfigManage::onResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart)
{
    if (!isSuccess || isRestart)
        return;
    if (const auto device = deviceOf(deviceKey))
        initNetConfigByIndex(device->index());
}

void NetConfigManage::reloadImageParams(const std::shared_ptr<VnNetDevice>& d)
{
    using H = VnNetCmdHelper;
    H::getImageBrightness(d);
    H::getImageContrast(d);
    H::getImageHue(d);
    H::getImageSaturation(d);
    H::getImageSharpness(d);
    H::getImageWhiteBalanceMode(d);
    H::getImageWhiteBalance(d);
    H::getImageBacklightCompensation(d);
    H::getImageGain(d);
    H::getImageDefaultPowerLine(d);
    H::getImageExposureMode(d);
    H::getImageExposureTime(d);
}

// Send operations.

void NetConfigManage::sendSetDeviceMode(const QString& key, const DeviceMode& mode)
{
    VnNetCmdHelper::setDeviceMode(deviceOf(key), int(mode));
}

void NetConfigManage::sendSetImageHdrSwitch(const QString& key, bool on)
{
    VnNetCmdHelper::setImageHdrSwitch(deviceOf(key), on ? 1 : 0);
}

void NetConfigManage::sendSetPrivacyTriggerTime(const QString& key, const TimeType& time)
{
    VnNetCmdHelper::setPrivacyTriggerTime(deviceOf(key), int(time));
}

void NetConfigManage::sendSetAutoShutdownTime(const QString& key, const TimeType& time)
{
    VnNetCmdHelper::setAutoShutdownTime(deviceOf(key), time == Time_Never ? 0 : 1, int(time));
}

void NetConfigManage::sendSetGestureRecogSta(const QString& key, GestureType gesture, bool on)
{
    VnNetCmdHelper::setGestureRecogSta(deviceOf(key), int(gesture), on ? 1 : 0);
}

void NetConfigManage::sendSetImageFlipSwitch(const QString& key, const ReverseType& type, quint8 value)
{
    const auto device = deviceOf(key);
    if (!device)
        return;
    // The camera takes all three switches at once: the others keep their reported state.
    const QString k = registry()->findVideoDeviceByKey(key)->deviceKey();
    std::array<int, 3> s = flipStates_.value(k, {0, 0, 0});
    const int on = value ? 1 : 0;
    if (type == ReverseType::Horizontal || type == ReverseType::Both)
        s[0] = on;
    if (type == ReverseType::Vertical || type == ReverseType::Both)
        s[1] = on;
    if (type == ReverseType::ReversePtz)
        return;
    VnNetCmdHelper::setImageFlipSwitch(device, s[0], s[1], s[2]);
}

void NetConfigManage::sendSetAudioMode(const QString& key, const MusicMode& mode)
{
    VnNetCmdHelper::setAudioMode(deviceOf(key), int(mode));
}

void NetConfigManage::sendSetMicSwitch(const QString& key, const DeviceMicType& type)
{
    VnNetCmdHelper::setMicSwitch(deviceOf(key), int(type));
}

void NetConfigManage::sendSetMicDecibelsLevel(const QString& key, int dB)
{
    VnNetCmdHelper::setAudioGain(deviceOf(key), 0, dB);
}

void NetConfigManage::sendSetMicIsAgc(const QString& key, bool on)
{
    VnNetCmdHelper::setMicIsAgc(deviceOf(key), on ? 1 : 0);
}

void NetConfigManage::sendSetMicIsMute(const QString& key, bool mute)
{
    VnNetCmdHelper::setMicIsMute(deviceOf(key), 0, mute ? 1 : 0);
}

void NetConfigManage::sendSetIsPowerOnWhenUsbConnect(const QString& key, bool on)
{
    VnNetCmdHelper::setUsbAutoPowerOn(deviceOf(key), on ? 1 : 0);
}

void NetConfigManage::sendSetLedLight(const QString& key, const LedIndicatorType& type, quint8 value)
{
    VnNetCmdHelper::setLedLightBrightness(deviceOf(key), int(type), value);
}

void NetConfigManage::sendSetSingleClickOfPower(const QString& key, const SingleClickKeyType& keyType,
                                                const SingleClickFunType& fun)
{
    VnNetCmdHelper::setSingleClickOfKey(deviceOf(key), int(keyType), int(fun));
}

void NetConfigManage::sendGetDeviceAlias(const QString& key)
{
    VnNetCmdHelper::getDeviceAlias(deviceOf(key));
}

void NetConfigManage::sendSetDeviceAlias(const QString& key, const QString& alias)
{
    VnNetCmdHelper::setDeviceAlias(deviceOf(key), alias);
}

void NetConfigManage::sendGetStaNetInfo(const QString& key) const
{
    const auto record = registry()->findVideoDeviceByKey(key);
    if (!record)
        return;
    const auto device = link()->getNetDevice(record->deviceIndex());
    if (!device)
        return;
    qInfo() << "VnNetCmdHelper::getStaNetInfo.deviceKey:" << key;
    VnNetCmdHelper::getStaNetInfo(device);
}

void NetConfigManage::sendResetUvc(const QString& key)
{
    VnNetCmdHelper::setImageRestoreDefault(deviceOf(key));
}

void NetConfigManage::sendResetFactory(const QString& key)
{
    VnNetCmdHelper::setResetFactory(deviceOf(key));
}

void NetConfigManage::sendSetMoveMotorWithOneKey(const QString& key, float yaw, float pitch, float roll)
{
    VnNetCmdHelper::setMoveMotorWithOneKey(deviceOf(key), yaw, pitch, roll);
}

void NetConfigManage::sendSetMotorRelativePosition(const QString& key, const MotorType& motor, float delta)
{
    VnNetCmdHelper::setMotorRelativePosition(deviceOf(key), int(motor), delta);
}

void NetConfigManage::sendSetMotorPosition(const QString& key, const MotorType& motor, float pos)
{
    VnNetCmdHelper::setMotorPosition(deviceOf(key), int(motor), pos);
}

void NetConfigManage::sendGetMotorPos(const QString& key, const QString&, MotorType motor)
{
    // The reply carries no preset key.
    VnNetCmdHelper::getMotorPosition(deviceOf(key), int(motor));
}

void NetConfigManage::sendSetMotorPowerOnDefaultPosMode(const QString& key, const DefaultPosMode& mode)
{
    VnNetCmdHelper::setMotorPowerOnDefaultPosMode(deviceOf(key), int(mode));
}

void NetConfigManage::sendSetMeterMode(const QString& key, const FocusMode& mode, const SquareInfo& area)
{
    VnNetCmdHelper::setImageMeterMode(deviceOf(key), int(mode), area.x, area.y, area.w, area.h);
}

void NetConfigManage::sendGetSdcardInfo(const QString& key)
{
    VnNetCmdHelper::getSdcardInfo(deviceOf(key), 0);
}

void NetConfigManage::sendGetSdcardRecordSupportVideoParam(const std::shared_ptr<VnNetDevice>& device)
{
    VnNetCmdHelper::getSdcardRecordSupportVideoParam(device);
}

void NetConfigManage::sendSetSdcardFormat(const QString& key)
{
    VnNetCmdHelper::setSdcardFormat(deviceOf(key), 0);
}

void NetConfigManage::sendSetSdcardRecordParam(const QString& key, int videoFormat, int videoBitrate, int width,
                                               int height, int fps, int audioFormat, int audioBitrate, int audioChannel)
{
    const lib_vlink_sdcard_record_param_info_s p{videoFormat, videoBitrate, width,        height,
                                                 fps,         audioFormat,  audioBitrate, audioChannel};
    VnNetCmdHelper::setSdcardRecordParam(deviceOf(key), p);
}

void NetConfigManage::sendSetSdcardRecordStart(const QString& key)
{
    VnNetCmdHelper::setSdcardRecordStart(deviceOf(key));
}

void NetConfigManage::sendSetSdcardRecordStop(const QString& key)
{
    VnNetCmdHelper::setSdcardRecordStop(deviceOf(key));
}

void NetConfigManage::sendSetSdRecordSegmentDuration(const QString& key, const TimeType& duration)
{
    VnNetCmdHelper::setSdRecordSegmentDuration(deviceOf(key), int(duration));
}

void NetConfigManage::sendGetDeviceFuncUsageSta(const std::shared_ptr<VnNetDevice>& device)
{
    VnNetCmdHelper::getDeviceFuncUsageSta(device);
}

void NetConfigManage::refreshWirelessPreviewParams(const VideoDeviceInfo& device)
{
    if (device.deviceType() == DeviceType(0x0117)) {
        registry()->updateDevicePullParam(device.deviceKey(), {PushPullParam(1920, 1080, 30, 0, 0, 0)});
        return;
    }
    VnNetCmdHelper::getRistPushSupportVideoParam(deviceOf(device.deviceKey()));
}

// Disconnect.

void NetConfigManage::disconnectNetDev(const QString& productName, const QString& deviceSn, const QString& deviceKey)
{
    if (const auto device = getNetDeviceByProductName(productName, deviceSn)) {
        qInfo() << "disconnectNetDev, deviceKey:" << deviceKey;
        device->disconnectManually();
    }
    if (deviceKey.isEmpty())
        return;
    if (vn::ClockTimer* old = disconnecting_.take(deviceKey))
        old->deleteLater();
    auto* timer = new vn::ClockTimer(options_.clock, this);
    timer->setSingleShot(true);
    connect(timer, &vn::ClockTimer::timeout, this, [this, deviceKey] { finishDisconnect(deviceKey); });
    disconnecting_.insert(deviceKey, timer);
    emit sigStartDisconnecting(deviceKey);
    timer->start(kDisconnectingMs);
}

void NetConfigManage::cancelDisconnect(const QString& deviceKey)
{
    if (vn::ClockTimer* timer = disconnecting_.take(deviceKey)) {
        timer->stop();
        timer->deleteLater();
    }
    emit sigFinishDisconnecting(deviceKey);
}

void NetConfigManage::finishDisconnect(const QString& deviceKey)
{
    vn::ClockTimer* timer = disconnecting_.take(deviceKey);
    if (!timer)
        return;
    timer->stop();
    timer->deleteLater();
    emit sigFinishDisconnecting(deviceKey);
    registry()->updateDeviceConnectedSta(deviceKey, CONNECTED_STA_INITIAL);
}

// Same network.

bool NetConfigManage::generateIsSameNetAsComputer(const QString& deviceKey) const
{
    const auto record = registry()->findVideoDeviceByKey(deviceKey);
    if (!record || !record->connWifiInfo())
        return false;
    const QString host = options_.hostWifiName();
    return !host.isEmpty() && record->connWifiInfo()->ssid() == host;
}

void NetConfigManage::refreshIsSameNetAsComputer(const QString& deviceKey)
{
    registry()->updateDeviceIsSameNetAsComputer(deviceKey, generateIsSameNetAsComputer(deviceKey));
}
