#include "HidConfigStartup.h"

#include "DeviceControlManage.h"
#include "DeviceUpgradeHelper.h"
#include "HidConfigManage.h"
#include "PresetPosManage.h"
#include "UacManage.h"
#include "UacNeighbours.h"
#include "UsbDeviceManager.h"
#include "UvcExtConfigManage.h"
#include "UvcFilterManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

#include <QPointer>

namespace hidconfig {

namespace {

// The upgrade session, made when an upgrade first needs it; it reports back through
// the HID configuration's signals.
DeviceUpgradeHelper* upgradeSession()
{
    static DeviceUpgradeHelper* helper = [] {
        DeviceUpgradeHelper* h = DeviceUpgradeHelper::Instance();
        DeviceUpgradeHelper::HidConfigHooks hooks;
        hooks.progressChanged = [](const QString& key, int progress) {
            if (HidConfigManage* hid = HidConfigManage::Instance())
                emit hid->sigUpgradeProgressChanged(key, progress);
        };
        hooks.statusChanged = [](const QString& key, UpgradeStatus status) {
            if (HidConfigManage* hid = HidConfigManage::Instance())
                emit hid->sigUpgradeStatusChanged(key, HidUpgradeStatus(status));
        };
        h->setHidConfigHooks(std::move(hooks));
        return h;
    }();
    return helper;
}

// The registry's HID queries of a camera's function usage and networks.
class HidQueries final : public RegistryHidQueries {
public:
    explicit HidQueries(HidConfigManage* hid) : hid_(hid) {}
    void sendGetStaNetInfo(const QString& deviceKey) override
    {
        if (hid_)
            hid_->sendGetStaNetInfo(deviceKey);
    }
    void sendGetDeviceFuncUsageSta(const QString& deviceKey) override
    {
        if (hid_)
            hid_->sendGetDeviceFuncUsageSta(deviceKey);
    }
    void sendGetSsidHistory(const QString& deviceKey, const QString& hostWifiName) override
    {
        if (hid_)
            hid_->sendGetSsidHistory(deviceKey, hostWifiName);
    }

private:
    QPointer<HidConfigManage> hid_;
};

// Device control's commands to USB cameras.
class HidCommands final : public DeviceControlHid {
public:
    explicit HidCommands(HidConfigManage* hid) : hid_(hid) {}
    void sendSetDeviceMode(const QString& key, DeviceMode mode) override
    {
        if (hid_)
            hid_->sendSetDeviceMode(key, mode);
    }
    void sendSetImageHdrSwitch(const QString& key, bool on) override
    {
        if (hid_)
            hid_->sendSetImageHdrSwitch(key, on);
    }
    void sendSetLowLightSwitch(const QString& key, bool on) override
    {
        if (hid_)
            hid_->sendSetLowLightSwitch(key, on);
    }
    void sendSetGimbalMode(const QString& key, GimbalMode mode) override
    {
        if (hid_)
            hid_->sendSetGimbalMode(key, mode);
    }
    void sendSetGimbalFollowSpeed(const QString& key, GimbalFollowSpeed speed) override
    {
        if (hid_)
            hid_->sendSetGimbalFollowSpeed(key, speed);
    }
    void sendSetMotorEnable(const QString& key, bool enable, quint8 motorType) override
    {
        if (hid_)
            hid_->sendSetMotorEnable(key, enable, motorType);
    }
    void sendSetObjectTrack(const QString& key, ObjectTrackMode mode, quint8 objId, float x, float y, float w, float h,
                            float conf) override
    {
        if (hid_)
            hid_->sendSetObjectTrack(key, mode, objId, x, y, w, h, conf);
    }
    void sendSetObjectTrackReport(const QString& key, bool enable) override
    {
        if (hid_)
            hid_->sendSetObjectTrackReport(key, enable);
    }
    void sendGetObjectTrack(const QString& key) override
    {
        if (hid_)
            hid_->sendGetObjectTrack(key, nullptr);
    }
    void sendGetObjectTrackReport(const QString& key) override
    {
        if (hid_)
            hid_->sendGetObjectTrackReport(key, nullptr);
    }
    void sendSetPowerLineMode(const QString& key, bool isAutoMode) override
    {
        if (hid_)
            hid_->sendSetPowerLineMode(key, isAutoMode);
    }
    void sendSetPrivacyTriggerTime(const QString& key, TimeType time) override
    {
        if (hid_)
            hid_->sendSetPrivacyTriggerTime(key, time);
    }
    void sendSetAutoShutdownTime(const QString& key, TimeType time) override
    {
        if (hid_)
            hid_->sendSetAutoShutdownTime(key, time);
    }
    void sendSetGestureRecogSta(const QString& key, GestureType gesture, bool on) override
    {
        if (hid_)
            hid_->sendSetGestureRecogSta(key, gesture, on ? 1 : 0);
    }
    void sendSetReverseSta(const QString& key, ReverseType type, quint8 value) override
    {
        if (hid_)
            hid_->sendSetReverseSta(key, type, value);
    }
    void sendSetMusicMode(const QString& key, MusicMode mode) override
    {
        if (hid_)
            hid_->sendSetMusicMode(key, mode);
    }
    void sendSetDeviceDenoiseSta(const QString& key, bool on) override
    {
        if (hid_)
            hid_->sendSetDeviceDenoiseSta(key, on);
    }
    void sendSetMicSwitch(const QString& key, DeviceMicType type) override
    {
        if (hid_)
            hid_->sendSetMicSwitch(key, type);
    }
    void sendSetMicIsAgc(const QString& key, bool on) override
    {
        if (hid_)
            hid_->sendSetMicIsAgc(key, on);
    }
    void sendSetIsPowerOnWhenUsbConnect(const QString& key, bool on) override
    {
        if (hid_)
            hid_->sendSetIsPowerOnWhenUsbConnect(key, on);
    }
    void sendSetLedLight(const QString& key, LedIndicatorType type, quint8 value) override
    {
        if (hid_)
            hid_->sendSetLedLight(key, type, value);
    }
    void sendSetSingleClickOfPower(const QString& key, SingleClickKeyType keyType, SingleClickFunType fun) override
    {
        if (hid_)
            hid_->sendSetSingleClickOfPower(key, keyType, fun);
    }
    void sendGetDeviceAlias(const QString& key) override
    {
        if (hid_)
            hid_->sendGetDeviceAlias(key);
    }
    void sendSetDeviceAlias(const QString& key, const QString& alias) override
    {
        if (hid_)
            hid_->sendSetDeviceAlias(key, alias);
    }
    void sendUnionRemoteDevice(const QString& key) override
    {
        if (hid_)
            hid_->sendUnionRemoteDevice(key);
    }
    void sendSetMultiSpectral(const QString& key, quint8 enable) override
    {
        if (hid_)
            hid_->sendSetMultiSpectral(key, enable);
    }
    void sendSetMotorRunning(const QString& key, float yaw, float pitch, float roll) override
    {
        if (hid_)
            hid_->sendSetMotorRunning(key, yaw, pitch, roll);
    }
    void sendSetMotorRelativePos(const QString& key, MotorType motor, float delta) override
    {
        if (hid_)
            hid_->sendSetMotorRelativePos(key, motor, delta);
    }
    void sendSetMotorPos(const QString& key, MotorType motor, float pos) override
    {
        if (hid_)
            hid_->sendSetMotorPos(key, motor, pos);
    }
    void sendGetMotorPos(const QString& key, const QString& presetPosKey, MotorType motor) override
    {
        if (hid_)
            hid_->sendGetMotorPos(key, presetPosKey, motor);
    }
    void sendSetMotorPowerOnDefaultPosMode(const QString& key, DefaultPosMode mode) override
    {
        if (hid_)
            hid_->sendSetMotorPowerOnDefaultPosMode(key, mode);
    }
    void sendSetFocusMode(const QString& key, FocusMode mode, const SquareInfo& area) override
    {
        if (hid_)
            hid_->sendSetFocusMode(key, mode, area);
    }
    void sendSetMeterMode(const QString& key, FocusMode mode, const SquareInfo& area) override
    {
        if (hid_)
            hid_->sendSetMeterMode(key, mode, area);
    }
    void sendSetSdcardFormat(const QString& key) override
    {
        if (hid_)
            hid_->sendSetSdcardFormat(key);
    }
    void sendGetSdcardInfo(const QString& key) override
    {
        if (hid_)
            hid_->sendGetSdcardInfo(key, nullptr);
    }
    void sendGetSdcardRecordSupportVideoParam(const QString& key) override
    {
        if (hid_)
            hid_->sendGetSdcardRecordSupportVideoParam(key, nullptr);
    }
    void sendSetSdcardRecordParam(const QString& key, int videoFormat, int videoBitrate, int width, int height, int fps,
                                  int audioFormat, int audioBitrate, int audioChannel) override
    {
        if (hid_)
            hid_->sendSetSdcardRecordParam(key, videoFormat, videoBitrate, width, height, fps, audioFormat,
                                           audioBitrate, audioChannel);
    }
    void sendSetSdRecordSegmentDuration(const QString& key, TimeType duration) override
    {
        if (hid_)
            hid_->sendSetSdRecordSegmentDuration(key, duration);
    }
    void sendSetSdcardRecordStatus(const QString& key, RecordSta sta) override
    {
        if (hid_)
            hid_->sendSetSdcardRecordStatus(key, sta);
    }
    void sendResetFactory(const QString& key) override
    {
        if (hid_)
            hid_->sendResetFactory(key);
    }
    void sendGetImageHdrSwitch(const QString& key) override
    {
        if (hid_)
            hid_->sendGetImageHdrSwitch(key, nullptr);
    }
    void sendResetGimbal(const QString& key) override
    {
        if (hid_)
            hid_->sendResetGimbal(key);
    }

private:
    QPointer<HidConfigManage> hid_;
};

// The extension unit as device control reaches it.
class UvcExtCommands final : public DeviceControlUvcExt {
public:
    explicit UvcExtCommands(UvcExtConfigManage* ext) : ext_(ext) {}
    bool isSonixCtrlAvailable(quint32 index) override { return ext_ && ext_->isSonixCtrlAvailable(index); }
    bool getAllLockStatus(quint32 index, bool& exposure, bool& whiteBalance, bool& focus) override
    {
        return ext_ && ext_->getAllLockStatus(index, exposure, whiteBalance, focus);
    }
    bool getPowerLineFrequency(quint32 index, bool& is60Hz) override
    {
        return ext_ && ext_->getPowerLineFrequency(index, is60Hz);
    }
    bool getDeviceSn(quint32 index, QString& sn) override { return ext_ && ext_->getDeviceSn(index, sn); }
    bool getPcbaCode(quint32 index, QString& pcba) override { return ext_ && ext_->getPcbaCode(index, pcba); }
    bool getDeviceVersion(quint32 index, QString& version) override
    {
        return ext_ && ext_->getDeviceVersion(index, version);
    }
    bool setExposureLock(quint32 index, bool lock) override { return ext_ && ext_->setExposureLock(index, lock); }
    bool setWhiteBalanceLock(quint32 index, bool lock) override
    {
        return ext_ && ext_->setWhiteBalanceLock(index, lock);
    }
    bool setFocusLock(quint32 index, bool lock) override { return ext_ && ext_->setFocusLock(index, lock); }
    bool setPowerLineFrequency(quint32 index, bool is60Hz) override
    {
        return ext_ && ext_->setPowerLineFrequency(index, is60Hz);
    }

private:
    QPointer<UvcExtConfigManage> ext_;
};

// Device control's commands to the microphone of a USB camera.
class UacCommands final : public DeviceControlUac {
public:
    void sendSetMicDecibelsLevel(const QString& key, quint32 deviceIndex, float dB) override
    {
        UacManage::Instance()->sendSetMicDecibelsLevel(key, deviceIndex, dB);
    }
    void sendSetMicVolume(const QString& key, quint32 deviceIndex, float volume) override
    {
        UacManage::Instance()->sendSetMicVolume(key, deviceIndex, volume);
    }
    void sendSetMicIsMute(const QString& key, quint32 deviceIndex, bool mute) override
    {
        UacManage::Instance()->sendSetMicIsMute(key, deviceIndex, mute);
    }
};

// The microphone service's reports into the registry, through device control.
class UacReports final : public UacDeviceControl {
public:
    explicit UacReports(DeviceControlManage* control) : control_(control) {}
    void setDeviceMicIsMuteConfig(const QString& deviceKey, bool mute) override
    {
        if (control_)
            control_->setDeviceMicIsMuteConfig(deviceKey, mute);
    }
    void setDeviceMicGainConfig(const QString& deviceKey, float gain, float volume) override
    {
        if (control_)
            control_->setDeviceMicGainConfig(deviceKey, gain, volume);
    }
    void setDeviceMicGainRangeConfig(const QString& deviceKey, float minGain, float maxGain) override
    {
        if (control_)
            control_->setDeviceMicGainRangeConfig(deviceKey, minGain, maxGain);
    }

private:
    QPointer<DeviceControlManage> control_;
};

}  // namespace

vn::startup::Step hidConfigService(AppContext&)
{
    return {kHidConfigService, [] {
                HidConfigManage::Options o;
                o.usbDevices = [] {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    return m ? m->getVnUsbDevices() : QList<VnUsbDevice>();
                };
                o.hidCtrl = [](const VnUsbDevice& d) -> std::shared_ptr<UsbHidCtrl> {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    return m ? m->getUsbHidCtrl(d, false) : nullptr;
                };
                o.uvcCtrl = [](quint32 index) -> std::shared_ptr<UsbUvcCtrl> {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    VnUsbDevice d;
                    if (!m || m->getDeviceByIndex(index, d) != 0)
                        return nullptr;
                    return m->getUsbUvcCtrl(d, nullptr);
                };
                o.takeUpgradeHandle = [](const QString& key, bool force) {
                    return upgradeSession()->initHandleWithID(key, force);
                };
                o.isUpgradingDevice = [](const QString& key) { return upgradeSession()->isUpgradingDevice(key); };
                o.loadSingleUvcParam = [](const QString& key, quint32 index, FilterParamKey param) {
                    UvcFilterManage::Instance()->loadSingleUvcParamByUsbDevice(key, index, param);
                };
                o.updateMotorPosOfPresetPos = [](const QString& key, const QString& preset, MotorType type, float v) {
                    PresetPosManage::Instance()->updateMotorPosOfPresetPos(key, preset, type, v);
                };
                o.refreshUvcArgs = [](const QString& key, const QByteArray& report, size_t length) {
                    DeviceControlManage::Instance()->refreshUvcArgs(key, report, length);
                };
                HidConfigManage::install(new HidConfigManage(std::move(o), VnApplication::Instance()));
                return true;
            }};
}

vn::startup::Step hidConfiguration(AppContext&)
{
    return {kHidConfiguration, [] {
                HidConfigManage* hid = HidConfigManage::Instance();
                if (!hid)
                    return false;
                hid->attachUsbSignals(UsbDeviceManager::instance());
                QObject::connect(
                    hid, &HidConfigManage::sigStartUpgradeFirmware, hid,
                    [](const QString&, const VnDeviceLocalInfo& info) { upgradeSession()->onUpgradeBtnClicked(info); });
                QObject::connect(hid, &HidConfigManage::sigStartUpgradeFirmwareOffline, hid,
                                 [](const QString&, const VnDeviceLocalInfo& info, const QString& file) {
                                     upgradeSession()->onOfflineUpgradeBtnClicked(info, file);
                                 });
                QObject::connect(hid, &HidConfigManage::sigStartUpgradeFirmwareOfflineDir, hid,
                                 [](const QString&, const VnDeviceLocalInfo& info, const QString& dir) {
                                     upgradeSession()->onOfflineDirUpgradeBtnClicked(info, dir);
                                 });
                DeviceControlManage::Instance()->installWbFineTuneSender(
                    [guard = QPointer<HidConfigManage>(hid)](const QString& key, int value) {
                        if (guard)
                            guard->sendSetWbFineTune(key, value);
                    });
                DeviceControlManage::Instance()->installSsidHistorySender(
                    [guard = QPointer<HidConfigManage>(hid)](const QString& key, const QString& ssid) {
                        if (guard)
                            guard->sendGetSsidHistory(key, ssid);
                    });
                // A connected camera's set-up goes through device control.
                DeviceControlManage* control = DeviceControlManage::Instance();
                const QPointer<HidConfigManage> guard(hid);
                DeviceControlManage::HidConfigService service;
                service.initHidConfig = [guard](const QString& key) {
                    if (guard)
                        guard->initHidConfig(key);
                };
                service.onResetFactoryResult = [guard](const QString& key, bool success, bool isRestart) {
                    if (guard)
                        guard->onResetFactoryResult(key, success, isRestart);
                };
                service.sendGetStaNetInfo = [guard](const QString& key) {
                    if (guard)
                        guard->sendGetStaNetInfo(key);
                };
                control->installHidConfigService(std::move(service));
                control->installHid(std::make_shared<HidCommands>(hid));
                control->installUac(std::make_shared<UacCommands>());
                control->installUacInit(
                    [](const QString& key, quint32 index) { UacManage::Instance()->initUac(key, index); });
                UacManage::Instance()->installDeviceControl(std::make_shared<UacReports>(control));
                QObject::connect(hid, &HidConfigManage::sigSetDeviceAliasResult, control,
                                 &DeviceControlManage::sigSetDeviceAliasResult);
                QObject::connect(hid, &HidConfigManage::sigSetObjectTrackResult, control,
                                 &DeviceControlManage::sigSetObjectTrackResult);
                UvcExtConfigManage* ext = UvcExtConfigManage::instance();
                QObject::connect(ext, &UvcExtConfigManage::exposureLockChanged, control,
                                 &DeviceControlManage::onUvcExtExposureLockChanged);
                QObject::connect(ext, &UvcExtConfigManage::whiteBalanceLockChanged, control,
                                 &DeviceControlManage::onUvcExtWhiteBalanceLockChanged);
                QObject::connect(ext, &UvcExtConfigManage::focusLockChanged, control,
                                 &DeviceControlManage::onUvcExtFocusLockChanged);
                QObject::connect(ext, &UvcExtConfigManage::powerLineFrequencyChanged, control,
                                 &DeviceControlManage::onUvcExtPowerLineFreqChanged);
                control->installUvcExt(std::make_shared<UvcExtCommands>(ext));
                VideoDeviceManage* registry = VideoDeviceManage::Instance();
                registry->installHidConfig(hid->registryNeighbour());
                registry->installHidArrival(hid->registryArrival());
                registry->installDeviceControl(control->registryNeighbour());
                registry->installHidQueries(std::make_shared<HidQueries>(hid));
                return true;
            }};
}

}  // namespace hidconfig
