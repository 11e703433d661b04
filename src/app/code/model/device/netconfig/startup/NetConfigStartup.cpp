#include "NetConfigStartup.h"

#include "DeviceControlManage.h"
#include "NetConfigManage.h"
#include "PresetPosManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

namespace netconfig {

namespace {

// Device control's commands to network cameras.
class NetCommands final : public DeviceControlNet {
public:
    explicit NetCommands(NetConfigManage* cfg) : cfg_(cfg) {}
    void sendSetDeviceMode(const QString& key, DeviceMode mode) override
    {
        if (cfg_)
            cfg_->sendSetDeviceMode(key, mode);
    }
    void sendSetImageHdrSwitch(const QString& key, bool on) override
    {
        if (cfg_)
            cfg_->sendSetImageHdrSwitch(key, on);
    }
    void sendSetPrivacyTriggerTime(const QString& key, TimeType time) override
    {
        if (cfg_)
            cfg_->sendSetPrivacyTriggerTime(key, time);
    }
    void sendSetAutoShutdownTime(const QString& key, TimeType time) override
    {
        if (cfg_)
            cfg_->sendSetAutoShutdownTime(key, time);
    }
    void sendSetGestureRecogSta(const QString& key, GestureType gesture, bool on) override
    {
        if (cfg_)
            cfg_->sendSetGestureRecogSta(key, gesture, on);
    }
    void sendSetImageFlipSwitch(const QString& key, ReverseType type, quint8 value) override
    {
        if (cfg_)
            cfg_->sendSetImageFlipSwitch(key, type, value);
    }
    void sendSetAudioMode(const QString& key, MusicMode mode) override
    {
        if (cfg_)
            cfg_->sendSetAudioMode(key, mode);
    }
    void sendSetMicSwitch(const QString& key, DeviceMicType type) override
    {
        if (cfg_)
            cfg_->sendSetMicSwitch(key, type);
    }
    void sendSetMicDecibelsLevel(const QString& key, int dB) override
    {
        if (cfg_)
            cfg_->sendSetMicDecibelsLevel(key, dB);
    }
    void sendSetMicIsAgc(const QString& key, bool on) override
    {
        if (cfg_)
            cfg_->sendSetMicIsAgc(key, on);
    }
    void sendSetMicIsMute(const QString& key, bool mute) override
    {
        if (cfg_)
            cfg_->sendSetMicIsMute(key, mute);
    }
    void sendSetIsPowerOnWhenUsbConnect(const QString& key, bool on) override
    {
        if (cfg_)
            cfg_->sendSetIsPowerOnWhenUsbConnect(key, on);
    }
    void sendSetLedLight(const QString& key, LedIndicatorType type, quint8 value) override
    {
        if (cfg_)
            cfg_->sendSetLedLight(key, type, value);
    }
    void sendSetSingleClickOfPower(const QString& key, SingleClickKeyType keyType, SingleClickFunType fun) override
    {
        if (cfg_)
            cfg_->sendSetSingleClickOfPower(key, keyType, fun);
    }
    void sendGetDeviceAlias(const QString& key) override
    {
        if (cfg_)
            cfg_->sendGetDeviceAlias(key);
    }
    void sendSetDeviceAlias(const QString& key, const QString& alias) override
    {
        if (cfg_)
            cfg_->sendSetDeviceAlias(key, alias);
    }
    void sendSetMoveMotorWithOneKey(const QString& key, float yaw, float pitch, float roll) override
    {
        if (cfg_)
            cfg_->sendSetMoveMotorWithOneKey(key, yaw, pitch, roll);
    }
    void sendSetMotorRelativePosition(const QString& key, MotorType motor, float delta) override
    {
        if (cfg_)
            cfg_->sendSetMotorRelativePosition(key, motor, delta);
    }
    void sendSetMotorPosition(const QString& key, MotorType motor, float pos) override
    {
        if (cfg_)
            cfg_->sendSetMotorPosition(key, motor, pos);
    }
    void sendGetMotorPos(const QString& key, const QString& presetPosKey, MotorType motor) override
    {
        if (cfg_)
            cfg_->sendGetMotorPos(key, presetPosKey, motor);
    }
    void sendSetMotorPowerOnDefaultPosMode(const QString& key, DefaultPosMode mode) override
    {
        if (cfg_)
            cfg_->sendSetMotorPowerOnDefaultPosMode(key, mode);
    }
    void sendSetMeterMode(const QString& key, FocusMode mode, const SquareInfo& area) override
    {
        if (cfg_)
            cfg_->sendSetMeterMode(key, mode, area);
    }
    void sendSetSdcardFormat(const QString& key) override
    {
        if (cfg_)
            cfg_->sendSetSdcardFormat(key);
    }
    void sendGetSdcardInfo(const QString& key) override
    {
        if (cfg_)
            cfg_->sendGetSdcardInfo(key);
    }
    void sendGetSdcardRecordSupportVideoParam(const QString& key) override
    {
        if (!cfg_)
            return;
        if (const auto device = cfg_->getNetDeviceByDeviceKey(key))
            cfg_->sendGetSdcardRecordSupportVideoParam(device);
    }
    void sendSetSdcardRecordParam(const QString& key, int videoFormat, int videoBitrate, int width, int height, int fps,
                                  int audioFormat, int audioBitrate, int audioChannel) override
    {
        if (cfg_)
            cfg_->sendSetSdcardRecordParam(key, videoFormat, videoBitrate, width, height, fps, audioFormat,
                                           audioBitrate, audioChannel);
    }
    void sendSetSdRecordSegmentDuration(const QString& key, TimeType duration) override
    {
        if (cfg_)
            cfg_->sendSetSdRecordSegmentDuration(key, duration);
    }
    void sendSetSdcardRecordStart(const QString& key) override
    {
        if (cfg_)
            cfg_->sendSetSdcardRecordStart(key);
    }
    void sendSetSdcardRecordStop(const QString& key) override
    {
        if (cfg_)
            cfg_->sendSetSdcardRecordStop(key);
    }
    void sendResetUvc(const QString& key) override
    {
        if (cfg_)
            cfg_->sendResetUvc(key);
    }
    void sendResetFactory(const QString& key) override
    {
        if (cfg_)
            cfg_->sendResetFactory(key);
    }

private:
    QPointer<NetConfigManage> cfg_;
};

}  // namespace

vn::startup::Step netConfigService(AppContext&)
{
    return {kNetConfigService, [] {
                NetConfigManage::install(new NetConfigManage(NetConfigManage::Options{}, VnApplication::Instance()));
                return true;
            }};
}

vn::startup::Step networkConfiguration(AppContext&)
{
    return {kNetworkConfiguration, [] {
                NetConfigManage* cfg = NetConfigManage::Instance();
                if (!cfg)
                    return false;
                cfg->installMotorPosUpdater([](const QString& key, const QString& preset, MotorType type, float v) {
                    PresetPosManage::Instance()->updateMotorPosOfPresetPos(key, preset, type, v);
                });
                VideoDeviceManage::Instance()->installNetConfig(cfg->registryNeighbour());
                // A connected network camera's set-up goes through device control.
                const QPointer<NetConfigManage> guard(cfg);
                DeviceControlManage::NetConfigService service;
                service.initNetConfigByIndex = [guard](quint32 index) {
                    if (guard)
                        guard->initNetConfigByIndex(index);
                };
                service.onResetFactoryResult = [guard](const QString& key, bool success, bool isRestart) {
                    if (guard)
                        guard->onResetFactoryResult(key, success, isRestart);
                };
                service.sendGetStaNetInfo = [guard](const QString& key) {
                    if (guard)
                        guard->sendGetStaNetInfo(key);
                };
                DeviceControlManage* control = DeviceControlManage::Instance();
                control->installNetConfigService(std::move(service));
                control->installNet(std::make_shared<NetCommands>(cfg));
                QObject::connect(cfg, &NetConfigManage::sigSetDeviceAliasResult, control,
                                 &DeviceControlManage::sigSetDeviceAliasResult);
                return true;
            }};
}

vn::startup::Step deviceModeAfterConfig(AppContext&)
{
    return {kDeviceModeAfterConfig, [] {
                bool ok = false;
                const int mode = qEnvironmentVariableIntValue("VN_DEVICE_MODE_AFTER_CONFIG", &ok);
                if (!ok)
                    return true;
                qInfo().noquote() << "VN_DEVICE_MODE_AFTER_CONFIG: each camera gets mode" << mode
                                  << "after its configuration";
                DeviceControlManage* control = DeviceControlManage::Instance();
                auto sent = std::make_shared<QSet<QString>>();
                // A camera's first mode report ends its configuration (HID and network alike);
                // later reports show what the registry stores.
                QObject::connect(control, &DeviceControlManage::sigDeviceModeChanged, control,
                                 [control, sent, mode](const QString& key, DeviceMode) {
                                     if (sent->contains(key)) {
                                         const auto record = VideoDeviceManage::Instance()->findVideoDeviceByKey(key);
                                         if (record && record->deviceCtrlConfig())
                                             qInfo().noquote()
                                                 << "VN_DEVICE_MODE_AFTER_CONFIG: registry mode deviceKey=" << key
                                                 << "mode="
                                                 << (record->deviceCtrlConfig()->deviceMode
                                                         ? int(*record->deviceCtrlConfig()->deviceMode)
                                                         : -1);
                                         return;
                                     }
                                     sent->insert(key);
                                     QTimer::singleShot(0, control, [control, key, mode] {
                                         qInfo().noquote()
                                             << "VN_DEVICE_MODE_AFTER_CONFIG: sendSetDeviceMode deviceKey=" << key
                                             << "mode=" << mode;
                                         control->sendSetDeviceMode(key, DeviceMode(mode));
                                     });
                                 });
                return true;
            }};
}

}  // namespace netconfig
