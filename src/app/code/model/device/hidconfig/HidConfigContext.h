#pragma once

#include "DeviceType.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "VnClock.h"
#include "VnUsbDevice.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

class DeviceControlManage;
class HidConfigManage;
class UsbUvcCtrl;
class VideoDeviceManage;
class VnDeviceUpgradeManager;

// What the concern classes of HidConfigManage share: the front (its look-ups, its
// requests and its signals), the registry and device control it works with, its timers
// and the time the reply being handled was taken in. One per front, never copied.
class HidConfigContext {
public:
    explicit HidConfigContext(HidConfigManage& hid) : hid_(hid) {}
    HidConfigContext(const HidConfigContext&) = delete;
    HidConfigContext& operator=(const HidConfigContext&) = delete;

    HidConfigManage& hid() const { return hid_; }
    // Reloads the UVC parameters a camera's change report names; only logs without the service.
    void refreshUvcArgs(const QString& deviceKey, const QByteArray& report, size_t length) const;
    VideoDeviceManage* registry() const;
    DeviceControlManage* control() const;
    VnDeviceUpgradeManager* upgrade() const;
    DeviceType deviceTypeOf(const QString& deviceKey) const;
    // Every timer of the front runs on it.
    vn::Clock clock() const;
    // Runs fn once after ms on the front's clock, unless the front is gone first.
    void after(int ms, std::function<void()> fn) const;
    // The upgrade session's handle (false when there is no session) and the developer
    // flag "isUpdateRoot".
    bool takeUpgradeHandle(const QString& deviceKey, bool force) const;
    bool isUpdateRoot() const;
    // The connected USB devices (none without the source).
    QList<VnUsbDevice> usbDevices() const;
    // Whether the upgrade session is upgrading the device (false without a session).
    bool isUpgradingDevice(const QString& deviceKey) const;
    // The computer's date and time (milliseconds since the epoch).
    qint64 wallNowMs() const;
    // Standard UVC controls of the camera with that index; null when there is none.
    std::shared_ptr<UsbUvcCtrl> uvcCtrl(quint32 index) const;
    // Re-reads one UVC parameter of a USB camera; false when the service is not there.
    bool loadSingleUvcParam(const QString& deviceKey, quint32 index, FilterParamKey key) const;
    // Stores a motor position a preset's query asked for; only logs without the service.
    void updateMotorPosOfPresetPos(const QString& deviceKey, const QString& presetPosKey, MotorType type,
                                   float value) const;
    // When the reply intake began parsing the reply being handled (monotonic microseconds).
    qint64 parseEntryUs() const;
    static qint64 monotonicUs();

    // Emits signal of the front with args.
    template <typename... P, typename... A> void tell(void (HidConfigManage::*signal)(P...), A&&... args) const
    {
        emit(hid_.*signal)(std::forward<A>(args)...);
    }

private:
    HidConfigManage& hid_;
};

// Base of the concern classes: the context they share. A concern is a member of its front.
class HidConfigConcern {
protected:
    explicit HidConfigConcern(const HidConfigContext& context) : context_(context) {}

    const HidConfigContext& context_;
};
