#pragma once

#include "HidConfigContext.h"
#include "HidDeviceParams.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class UsbHidCtrl;

namespace vn {
class ClockTimer;
}

// Roll-axis read-back of the USB gimbal cameras and the gimbal-limit poll, with their
// timers (children of the front, on its clock). GUI thread only.
class HidConfigRollAxis : private HidConfigConcern {
public:
    enum class RollAxisReadbackMode {
        ArrivalOnly = 0,
        Immediate = 1,
        Continuous = 2
    };
    struct RollAxisReadbackState {
        qint64 startMs = -1;  // clock time the read-back started; -1 not started
        qint64 nextQueryMs = 1000;
        bool requireArrival = true;
        bool connectionInit = false;
        int stableCount = 0;
        std::optional<int> lastReportedRoll;
        std::optional<float> lastToPos;
        std::optional<float> lastCurPos;
        std::weak_ptr<UsbHidCtrl> hidCtrl;
    };

    explicit HidConfigRollAxis(const HidConfigContext& context) : HidConfigConcern(context) {}

    // Made once, by the front's constructor.
    void initGimbalTimers();
    void beginRollAxisReadback(const QString& deviceKey, bool requireArrival, bool connectionInit, qint64 nextQueryMs);
    void startRollAxisReadback(const QString& deviceKey, bool requireArrival);
    void startRollAxisConnectionInitReadback(const QString& deviceKey, bool schedule);
    void queryRollAxisConnectionInitReadback(const QString& deviceKey);
    bool isRollAxisReadbackConnectionValid(const QString& deviceKey, const RollAxisReadbackState& state);
    void clearRollAxisReadback(const QString& deviceKey);
    void scheduleRollAxisReadback();
    void rereadRollAxis(const QString& deviceKey, RollAxisReadbackMode mode);
    void scheduleConnectionInitGimbalReadback(const QString& deviceKey, const std::weak_ptr<UsbHidCtrl>& hidCtrl,
                                              bool rollAxis, bool limitTip, bool protect);
    void updateGimbalLimitPoll(const QString& deviceKey, bool limitReached);
    // A roll reading of a motor-position reply, and the roll of the power-on position.
    void handleRollReading(const QString& deviceKey, float toPos, float curPos);
    void handlePowerOnRollPosition(const QString& deviceKey, const DefaultPosMode& mode, float roll);

    QMap<QString, RollAxisReadbackState>& readbacks() { return rollAxisReadbacks_; }
    QSet<QString>& limitPollKeys() { return gimbalLimitPollKeys_; }

private:
    void onRollAxisReadbackTick();
    void onGimbalLimitPollTick();
    qint64 elapsedMs(const RollAxisReadbackState& state) const;
    bool isUsbConnected(const QString& deviceKey);

    QMap<QString, RollAxisReadbackState> rollAxisReadbacks_;
    vn::ClockTimer* rollAxisReadbackTimer_ = nullptr;
    vn::ClockTimer* rollAxisRereadTimer_ = nullptr;
    QString rollAxisRereadKey_;
    vn::ClockTimer* gimbalLimitPollTimer_ = nullptr;
    QSet<QString> gimbalLimitPollKeys_;
};
