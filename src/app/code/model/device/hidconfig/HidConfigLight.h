#pragma once

#include "DeviceControlTypes.h"
#include "HidConfigContext.h"
#include "HidDeviceParams.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class UsbHidCtrl;
class VideoDeviceInfo;

namespace vn {
class ClockTimer;
}

// LED indicators and the fill light of the USB cameras: switches, brightness, light mode,
// the supply status, the light queries of each model and the commit of a new light mode
// with its brightness. GUI thread only.
class HidConfigLight : private HidConfigConcern {
public:
    // LED id on the wire; LedIndicatorType is the application's name of the same lights.
    enum class HidLedIndicatorType : quint32 {
        StatusLight = 0,
        BatteryLight = 1,
        SecondIndicator = 2,
        AmbientLight = 3,
        FillLight = 255,
        Unknown = 256,
    };
    // Light channel of the mode and colour commands; the wire carries its low byte.
    enum class LightId : quint32 {
        FillLight = 0,
    };
    static LedIndicatorType toLedIndicatorType(HidLedIndicatorType type);
    static HidLedIndicatorType toHidLedIndicatorType(LedIndicatorType type);

    explicit HidConfigLight(const HidConfigContext& context) : HidConfigConcern(context) {}

    // The light queries of the device's model.
    void initLight(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl);
    // Switches and brightness of the LEDs.
    void sendSetLedLightSwitch(const QString& deviceKey, const LedIndicatorType& type, bool open);
    void sendGetLedLightSwitch(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                               const LedIndicatorType& type);
    void sendSetLedLight(const QString& deviceKey, const LedIndicatorType& type, quint8 val);
    void sendGetLedLight(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LedIndicatorType& type);
    // The fill light's effects, mode and brightness.
    void sendSetLightBreathingSwitch(const QString& deviceKey, bool enabled);
    void sendSetLightPowerOnEffectSwitch(const QString& deviceKey, bool enabled);
    void sendSetLightMode(const QString& deviceKey, const LightId& id, const RepairLightMode& mode);
    void sendGetLightMode(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LightId& id);
    void sendSetLightBrightness(const QString& deviceKey, const RepairLightMode& mode, quint8 brightness);
    void sendGetLightRgbBrightness(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl,
                                   const RepairLightMode& mode);
    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                       const VideoDeviceInfo& device, const std::shared_ptr<UsbHidCtrl>& ctrl);

private:
    void onLightModeCommitTimeout(const QString& deviceKey);

    // A new light mode waiting for its brightness, one per device.
    struct PendingLightMode {
        RepairLightMode mode{};
        vn::ClockTimer* timer = nullptr;
    };
    QHash<QString, PendingLightMode> pendingLightModes_;
};
