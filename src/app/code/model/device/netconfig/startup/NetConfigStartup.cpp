#include "NetConfigStartup.h"

#include "AppContext.h"
#include "DeviceControlManage.h"
#include "NetConfigManage.h"
#include "PresetPosManage.h"
#include "ServiceForward.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

#include <QSet>
#include <QTimer>

namespace netconfig {

namespace {

// Device control's commands to network cameras: those the USB cameras take too, and these.
class NetCommands final : public vn::startup::CameraCommands<DeviceControlNet, NetConfigManage> {
public:
    using CameraCommands::CameraCommands;
    void sendSetGestureRecogSta(const QString& key, GestureType gesture, bool on) override
    {
        call(&NetConfigManage::sendSetGestureRecogSta, key, gesture, on);
    }
    void sendSetImageFlipSwitch(const QString& key, ReverseType type, quint8 value) override
    {
        call(&NetConfigManage::sendSetImageFlipSwitch, key, type, value);
    }
    void sendSetAudioMode(const QString& key, MusicMode mode) override
    {
        call(&NetConfigManage::sendSetAudioMode, key, mode);
    }
    void sendSetMicDecibelsLevel(const QString& key, int dB) override
    {
        call(&NetConfigManage::sendSetMicDecibelsLevel, key, dB);
    }
    void sendSetMicIsMute(const QString& key, bool mute) override
    {
        call(&NetConfigManage::sendSetMicIsMute, key, mute);
    }
    void sendSetMoveMotorWithOneKey(const QString& key, float yaw, float pitch, float roll) override
    {
        call(&NetConfigManage::sendSetMoveMotorWithOneKey, key, yaw, pitch, roll);
    }
    void sendSetMotorRelativePosition(const QString& key, MotorType motor, float delta) override
    {
        call(&NetConfigManage::sendSetMotorRelativePosition, key, motor, delta);
    }
    void sendSetMotorPosition(const QString& key, MotorType motor, float pos) override
    {
        call(&NetConfigManage::sendSetMotorPosition, key, motor, pos);
    }
    void sendGetSdcardInfo(const QString& key) override { call(&NetConfigManage::sendGetSdcardInfo, key); }
    void sendGetSdcardRecordSupportVideoParam(const QString& key) override
    {
        if (!service_)
            return;
        if (const auto device = service_->getNetDeviceByDeviceKey(key))
            service_->sendGetSdcardRecordSupportVideoParam(device);
    }
    void sendSetSdcardRecordStart(const QString& key) override
    {
        call(&NetConfigManage::sendSetSdcardRecordStart, key);
    }
    void sendSetSdcardRecordStop(const QString& key) override { call(&NetConfigManage::sendSetSdcardRecordStop, key); }
    void sendResetUvc(const QString& key) override { call(&NetConfigManage::sendResetUvc, key); }
};

}  // namespace

vn::startup::Step netConfigService(AppContext& ctx)
{
    return {kNetConfigService,
            [&ctx] {
                ctx.netConfig = std::make_unique<NetConfigManage>(NetConfigManage::Options{});
                NetConfigManage::install(ctx.netConfig.get());
                return true;
            },
            [&ctx] {
                NetConfigManage::install(nullptr);
                ctx.netConfig.reset();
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
                DeviceControlManage::NetConfigService service;
                service.initNetConfigByIndex = vn::startup::guarded(cfg, &NetConfigManage::initNetConfigByIndex);
                service.onResetFactoryResult = vn::startup::guarded(cfg, &NetConfigManage::onResetFactoryResult);
                service.sendGetStaNetInfo = vn::startup::guarded(cfg, &NetConfigManage::sendGetStaNetInfo);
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
