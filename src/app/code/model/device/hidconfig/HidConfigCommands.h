#pragma once

#include "DeviceControlTypes.h"
#include "HidConfigContext.h"
#include "HidDeviceParams.h"
#include "SettingEnums.h"

#include <QByteArray>
#include <QString>

#include <memory>

class UsbHidCtrl;

// Identity and power, focus, metering and picture orientation of the USB cameras: each
// send looks the device's HID channel up and queues the command; the flip of the models
// that turn the picture through UVC, and the zoom report's UVC re-read. GUI thread only.
class HidConfigCommands : private HidConfigConcern {
public:
    explicit HidConfigCommands(const HidConfigContext& context) : HidConfigConcern(context) {}

    void sendGetPackageSn(const QString& deviceKey);
    void sendGetDeviceAlias(const QString& deviceKey);
    void sendSetDeviceAlias(const QString& deviceKey, const QString& alias);
    // An empty ctrl is looked up by key.
    void sendGetBatteryLevel(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetChargeStatus(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendGetIsPowerOnWhenUsbConnect(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendSetIsPowerOnWhenUsbConnect(const QString& deviceKey, bool on);
    void sendGetAutoShutdownTime(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    void sendSetAutoShutdownTime(const QString& deviceKey, const TimeType& time);
    void sendGetSingleClickOfPower(const QString& deviceKey, const SingleClickKeyType& key,
                                   std::shared_ptr<UsbHidCtrl> ctrl);
    void sendSetSingleClickOfPower(const QString& deviceKey, const SingleClickKeyType& key,
                                   const SingleClickFunType& fun);
    void sendSetRtcTime(const QString& deviceKey);
    void sendUnionRemoteDevice(const QString& deviceKey);

    void sendGetFocusMode(const QString& deviceKey);
    void sendGetMeterMode(const QString& deviceKey);
    void sendSetFocusMode(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square);
    void sendSetMeterMode(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square);
    void sendGetReverseSta(const QString& deviceKey, const ReverseType& type);
    void sendSetReverseSta(const QString& deviceKey, const ReverseType& type, quint8 sta);
    void setFocusModeConfig(const QString& deviceKey, const FocusMode& mode, const SquareInfo& square);
    void onZoomStateReport(const QString& deviceKey);
    // The focus, metering and orientation replies and the zoom report; true when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length);

private:
    // Flip through the UVC roll mask; false when the camera has no roll control.
    bool setFlipByUvc(quint32 index, const ReverseType& type, bool on, bool& readBack);
};
