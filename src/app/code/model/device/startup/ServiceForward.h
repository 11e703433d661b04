#pragma once

#include "DeviceControlServices.h"
#include "ServiceForwardCore.h"

#include <QString>

#include <utility>

// The adapters the device start-up units install: each hands a port's calls on to one
// service object, and drops them once that object is gone.
namespace vn::startup {

using vn::device::guarded;
using vn::device::ServiceForward;

// The commands that the USB and the network cameras take alike, each to the service's
// function of the same name. `Port` is DeviceControlHid or DeviceControlNet.
template <typename Port, typename Service> class CameraCommands : public Port, protected ServiceForward<Service> {
public:
    explicit CameraCommands(Service* service) : ServiceForward<Service>(service) {}

    void sendSetDeviceMode(const QString& key, DeviceMode mode) override
    {
        this->call(&Service::sendSetDeviceMode, key, mode);
    }
    void sendSetImageHdrSwitch(const QString& key, bool on) override
    {
        this->call(&Service::sendSetImageHdrSwitch, key, on);
    }
    void sendSetPrivacyTriggerTime(const QString& key, TimeType time) override
    {
        this->call(&Service::sendSetPrivacyTriggerTime, key, time);
    }
    void sendSetAutoShutdownTime(const QString& key, TimeType time) override
    {
        this->call(&Service::sendSetAutoShutdownTime, key, time);
    }
    void sendSetMicSwitch(const QString& key, DeviceMicType type) override
    {
        this->call(&Service::sendSetMicSwitch, key, type);
    }
    void sendSetMicIsAgc(const QString& key, bool on) override { this->call(&Service::sendSetMicIsAgc, key, on); }
    void sendSetIsPowerOnWhenUsbConnect(const QString& key, bool on) override
    {
        this->call(&Service::sendSetIsPowerOnWhenUsbConnect, key, on);
    }
    void sendSetLedLight(const QString& key, LedIndicatorType type, quint8 value) override
    {
        this->call(&Service::sendSetLedLight, key, type, value);
    }
    void sendSetSingleClickOfPower(const QString& key, SingleClickKeyType keyType, SingleClickFunType fun) override
    {
        this->call(&Service::sendSetSingleClickOfPower, key, keyType, fun);
    }
    void sendGetDeviceAlias(const QString& key) override { this->call(&Service::sendGetDeviceAlias, key); }
    void sendSetDeviceAlias(const QString& key, const QString& alias) override
    {
        this->call(&Service::sendSetDeviceAlias, key, alias);
    }
    void sendGetMotorPos(const QString& key, const QString& presetPosKey, MotorType motor) override
    {
        this->call(&Service::sendGetMotorPos, key, presetPosKey, motor);
    }
    void sendSetMotorPowerOnDefaultPosMode(const QString& key, DefaultPosMode mode) override
    {
        this->call(&Service::sendSetMotorPowerOnDefaultPosMode, key, mode);
    }
    void sendSetMeterMode(const QString& key, FocusMode mode, const SquareInfo& area) override
    {
        this->call(&Service::sendSetMeterMode, key, mode, area);
    }
    void sendSetSdcardFormat(const QString& key) override { this->call(&Service::sendSetSdcardFormat, key); }
    void sendSetSdcardRecordParam(const QString& key, int videoFormat, int videoBitrate, int width, int height, int fps,
                                  int audioFormat, int audioBitrate, int audioChannel) override
    {
        this->call(&Service::sendSetSdcardRecordParam, key, videoFormat, videoBitrate, width, height, fps, audioFormat,
                   audioBitrate, audioChannel);
    }
    void sendSetSdRecordSegmentDuration(const QString& key, TimeType duration) override
    {
        this->call(&Service::sendSetSdRecordSegmentDuration, key, duration);
    }
    void sendResetFactory(const QString& key) override { this->call(&Service::sendResetFactory, key); }
};

}  // namespace vn::startup
