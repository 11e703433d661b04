// Roll-axis read-back and the gimbal-limit poll. The roll angle reaches device
// control only when a reading may be trusted: on arrival at the target (or when the
// arrival read-back gives up), or, after connection, once two readings agree.

#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnClockTimer.h"

#include <QDebug>
#include <QPointer>

#include <cmath>
#include <limits>

using namespace hidconfig;

namespace {

constexpr float kArrivalTolerance = 0.1f;
constexpr float kStableTolerance = 0.05f;
constexpr float kTargetChange = 0.1f;
constexpr int kStableRequired = 2;

// Query spacing of the connection-init read-back by elapsed time.
qint64 initInterval(qint64 e)
{
    if (e < 5000)
        return 500;
    if (e < 10000)
        return 1000;
    if (e < 15000)
        return 1500;
    return 2000;
}

// Whole degrees toward zero; a reading beyond the int range is held at its end.
int truncated(float v)
{
    const double t = std::trunc(double(v));
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

}  // namespace

void HidConfigManage::initGimbalTimers()
{
    rollAxisReadbackTimer_ = new vn::ClockTimer(options_.clock, this);
    rollAxisReadbackTimer_->setSingleShot(true);
    connect(rollAxisReadbackTimer_, &vn::ClockTimer::timeout, this, &HidConfigManage::onRollAxisReadbackTick);
    rollAxisRereadTimer_ = new vn::ClockTimer(options_.clock, this);
    rollAxisRereadTimer_->setSingleShot(true);
    connect(rollAxisRereadTimer_, &vn::ClockTimer::timeout, this, [this] {
        if (!rollAxisRereadKey_.isEmpty())
            sendGetMotorPos(rollAxisRereadKey_, QString(), MotorType::Roll);
    });
    gimbalLimitPollTimer_ = new vn::ClockTimer(options_.clock, this);
    connect(gimbalLimitPollTimer_, &vn::ClockTimer::timeout, this, &HidConfigManage::onGimbalLimitPollTick);
}

qint64 HidConfigManage::elapsedMs(const RollAxisReadbackState& state) const
{
    return state.startMs < 0 ? 0 : options_.clock.nowMs() - state.startMs;
}

void HidConfigManage::beginRollAxisReadback(const QString& deviceKey, bool requireArrival, bool connectionInit,
                                            qint64 nextQueryMs)
{
    RollAxisReadbackState state;
    state.startMs = options_.clock.nowMs();
    state.requireArrival = requireArrival;
    state.connectionInit = connectionInit;
    state.nextQueryMs = nextQueryMs;
    state.hidCtrl = getUsbHidCtrlByKey(deviceKey);
    rollAxisReadbacks_.insert(deviceKey, state);
}

void HidConfigManage::startRollAxisReadback(const QString& deviceKey, bool requireArrival)
{
    beginRollAxisReadback(deviceKey, requireArrival, false, kRollArrivalIntervalMs);
    qInfo().noquote() << "[HidConfigManage] Roll arrival readback scheduled. deviceKey:" << deviceKey
                      << "| requireArrival:" << boolText(requireArrival) << "| retryDelayMs:" << kRollArrivalIntervalMs
                      << "| timeoutMs:" << kRollArrivalTimeoutMs;
    scheduleRollAxisReadback();
}

void HidConfigManage::startRollAxisConnectionInitReadback(const QString& deviceKey, bool schedule)
{
    beginRollAxisReadback(deviceKey, true, true, kRollInitDelayMs);
    qInfo().noquote() << "[HidConfigManage] Roll connection init readback scheduled. deviceKey:" << deviceKey
                      << "| initialDelayMs:" << kRollInitDelayMs
                      << "| retryProfile: 0-5s/500ms, 5-10s/1000ms, 10-15s/1500ms, 15-20s/2000ms"
                      << "| observationWindowMs:" << kRollInitWindowMs;
    if (schedule)
        scheduleRollAxisReadback();
}

void HidConfigManage::scheduleRollAxisReadback()
{
    if (rollAxisReadbacks_.isEmpty()) {
        rollAxisReadbackTimer_->stop();
        return;
    }
    qint64 wait = -1;
    for (const RollAxisReadbackState& s : std::as_const(rollAxisReadbacks_)) {
        qint64 due = s.nextQueryMs;
        if (s.connectionInit)
            due = std::min<qint64>(due, kRollInitWindowMs);
        qint64 w = due - elapsedMs(s);
        if (w < 2)
            w = 1;
        if (wait < 0 || w < wait)
            wait = w;
    }
    rollAxisReadbackTimer_->start(int(wait));
}

void HidConfigManage::onRollAxisReadbackTick()
{
    const QStringList keys = rollAxisReadbacks_.keys();
    for (const QString& key : keys) {
        auto it = rollAxisReadbacks_.find(key);
        if (it == rollAxisReadbacks_.end())
            continue;
        const RollAxisReadbackState state = *it;
        const qint64 e = elapsedMs(state);
        if (!isRollAxisReadbackConnectionValid(key, state)) {
            qWarning().noquote() << "[HidConfigManage] Stop roll readback for unavailable connection. deviceKey:" << key
                                 << "| connectionInit:" << boolText(state.connectionInit) << "| elapsedMs:" << e;
            clearRollAxisReadback(key);
            continue;
        }
        if (!state.connectionInit && e >= kRollArrivalTimeoutMs) {
            qWarning().noquote() << "[HidConfigManage] Roll arrival readback timed out. deviceKey:" << key
                                 << "| lastCurPos:" << state.lastCurPos.value_or(0.f);
            if (state.lastCurPos)
                control()->setRollAxisConfig(key, truncated(*state.lastCurPos));
            rollAxisReadbacks_.remove(key);
            continue;
        }
        if (state.connectionInit && e >= kRollInitWindowMs) {
            qInfo().noquote() << "[HidConfigManage] Roll connection init finished. deviceKey:" << key
                              << "| stableCount:" << state.stableCount
                              << "| lastCurPos:" << state.lastCurPos.value_or(0.f) << "| elapsedMs:" << e;
            rollAxisReadbacks_.remove(key);
            continue;
        }
        if (e >= state.nextQueryMs) {
            sendGetMotorPos(key, QString(), MotorType::Roll);
            auto after = rollAxisReadbacks_.find(key);
            if (after != rollAxisReadbacks_.end()) {
                const qint64 now = elapsedMs(*after);
                after->nextQueryMs = now + (after->connectionInit ? initInterval(now) : kRollArrivalIntervalMs);
            }
        }
    }
    scheduleRollAxisReadback();
}

void HidConfigManage::handleRollReading(const QString& deviceKey, float toPos, float curPos)
{
    if (!std::isfinite(toPos) || !std::isfinite(curPos))
        return;
    auto it = rollAxisReadbacks_.find(deviceKey);
    if (it == rollAxisReadbacks_.end()) {
        control()->setRollAxisConfig(deviceKey, truncated(curPos));
        return;
    }
    RollAxisReadbackState& s = *it;
    const bool targetChanged = s.lastToPos && std::fabs(toPos - *s.lastToPos) > kTargetChange;
    if (targetChanged) {
        s.stableCount = 0;
        s.lastCurPos.reset();
    }
    if (s.connectionInit) {
        bool stable = false;
        if (!s.lastCurPos) {
            s.stableCount = 1;
        } else {
            stable = std::fabs(curPos - *s.lastCurPos) <= kStableTolerance;
            s.stableCount = stable ? s.stableCount + 1 : 1;
        }
        const qint64 e = elapsedMs(s);
        qInfo().noquote() << "[HidConfigManage] Roll connection init check. deviceKey:" << deviceKey
                          << "| toPos:" << toPos << "| curPos:" << curPos
                          << "| targetChanged:" << boolText(targetChanged)
                          << "| consecutiveSampleStable:" << boolText(stable) << "| stableCount:" << s.stableCount
                          << "| requiredCount:" << kStableRequired << "| elapsedMs:" << e;
        s.lastToPos = toPos;
        s.lastCurPos = curPos;
        const int angle = truncated(curPos);
        if (s.stableCount >= kStableRequired && s.lastReportedRoll != angle) {
            qInfo().noquote() << "[HidConfigManage] Roll connection init UI updated. deviceKey:" << deviceKey
                              << "| toPos:" << toPos << "| curPos:" << curPos << "| stableCount:" << s.stableCount
                              << "| elapsedMs:" << e;
            s.lastReportedRoll = angle;
            control()->setRollAxisConfig(deviceKey, angle);
        }
        // The updater may have changed the map; look the read-back up again.
        auto again = rollAxisReadbacks_.find(deviceKey);
        if (again == rollAxisReadbacks_.end())
            return;
        if (e >= kRollInitWindowMs) {
            qInfo().noquote() << "[HidConfigManage] Roll connection init finished. deviceKey:" << deviceKey
                              << "| stableCount:" << again->stableCount << "| curPos:" << curPos << "| elapsedMs:" << e;
            rollAxisReadbacks_.erase(again);
            if (rollAxisReadbacks_.isEmpty())
                rollAxisReadbackTimer_->stop();
            return;
        }
        again->nextQueryMs = e + initInterval(e);
        scheduleRollAxisReadback();
        return;
    }
    const bool arrived = std::fabs(curPos - toPos) <= kArrivalTolerance;
    s.lastToPos = toPos;
    s.lastCurPos = curPos;
    const bool requireArrival = s.requireArrival;
    qInfo().noquote() << "[HidConfigManage] Roll arrival check. deviceKey:" << deviceKey << "| toPos:" << toPos
                      << "| curPos:" << curPos << "| arrived:" << boolText(arrived)
                      << "| requireArrival:" << boolText(requireArrival) << "| elapsedMs:" << elapsedMs(s);
    if (arrived) {
        rollAxisReadbacks_.erase(it);
        if (rollAxisReadbacks_.isEmpty())
            rollAxisReadbackTimer_->stop();
        control()->setRollAxisConfig(deviceKey, truncated(curPos));
    } else if (!requireArrival) {
        control()->setRollAxisConfig(deviceKey, truncated(curPos));
    }
}

void HidConfigManage::queryRollAxisConnectionInitReadback(const QString& deviceKey)
{
    auto it = rollAxisReadbacks_.find(deviceKey);
    if (it == rollAxisReadbacks_.end() || !it->connectionInit)
        return;
    if (!isRollAxisReadbackConnectionValid(deviceKey, *it)) {
        qWarning().noquote() << "[HidConfigManage] Skip connection init roll readback for unavailable connection. "
                                "deviceKey:"
                             << deviceKey;
        clearRollAxisReadback(deviceKey);
        return;
    }
    sendGetMotorPos(deviceKey, QString(), MotorType::Roll);
    auto after = rollAxisReadbacks_.find(deviceKey);
    if (after == rollAxisReadbacks_.end())
        return;
    const qint64 e = elapsedMs(*after);
    after->nextQueryMs = e + initInterval(e);
    scheduleRollAxisReadback();
}

bool HidConfigManage::isUsbConnected(const QString& deviceKey)
{
    const auto device = registry()->findVideoDeviceByKey(deviceKey);
    return device && device->connectedSta() == CONNECTED_STA_CONNECTED && device->connectedType() == USB_CONNECTED;
}

bool HidConfigManage::isRollAxisReadbackConnectionValid(const QString& deviceKey, const RollAxisReadbackState& state)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = state.hidCtrl.lock();
    if (!ctrl || !ctrl->isHealthy())
        return false;
    if (getUsbHidCtrlByKey(deviceKey) != ctrl)
        return false;
    return isUsbConnected(deviceKey);
}

void HidConfigManage::clearRollAxisReadback(const QString& deviceKey)
{
    const bool removed = rollAxisReadbacks_.remove(deviceKey) > 0;
    if (deviceKey == rollAxisRereadKey_) {
        rollAxisRereadTimer_->stop();
        rollAxisRereadKey_.clear();
    }
    if (removed)
        scheduleRollAxisReadback();
}

void HidConfigManage::rereadRollAxis(const QString& deviceKey, RollAxisReadbackMode mode)
{
    switch (mode) {
    case RollAxisReadbackMode::ArrivalOnly:
        if (deviceKey == rollAxisRereadKey_) {
            rollAxisRereadTimer_->stop();
            rollAxisRereadKey_.clear();
        }
        startRollAxisReadback(deviceKey, true);
        break;
    case RollAxisReadbackMode::Immediate:
        rollAxisReadbacks_.remove(deviceKey);
        scheduleRollAxisReadback();
        sendGetMotorPos(deviceKey, QString(), MotorType::Roll);
        rollAxisRereadKey_ = deviceKey;
        rollAxisRereadTimer_->start(kRollRereadMs);
        break;
    case RollAxisReadbackMode::Continuous: startRollAxisReadback(deviceKey, false); break;
    }
}

void HidConfigManage::handlePowerOnRollPosition(const QString& deviceKey, const DefaultPosMode& mode, float roll)
{
    if (!DeviceCapabilityConfig::Instance()->hasCapability(deviceTypeOf(deviceKey), CAP_ROLL_AXIS))
        return;
    auto it = rollAxisReadbacks_.find(deviceKey);
    if (it == rollAxisReadbacks_.end() || !it->connectionInit) {
        startRollAxisConnectionInitReadback(deviceKey, false);
        it = rollAxisReadbacks_.find(deviceKey);
    }
    it->lastToPos.reset();
    it->lastCurPos.reset();
    it->stableCount = 0;
    qInfo().noquote() << "[HidConfigManage] Power-on roll position received, reread current angle. deviceKey:"
                      << deviceKey << "| defaultPosMode:" << int(mode) << "| savedRollPos:" << roll;
    const qint64 e = elapsedMs(*it);
    if (e >= kRollInitDelayMs) {
        queryRollAxisConnectionInitReadback(deviceKey);
    } else {
        qInfo().noquote()
            << "[HidConfigManage] Current angle readback deferred until connection init delay elapsed. deviceKey:"
            << deviceKey << "| elapsedMs:" << e;
        scheduleRollAxisReadback();
    }
}

void HidConfigManage::scheduleConnectionInitGimbalReadback(const QString& deviceKey,
                                                           const std::weak_ptr<UsbHidCtrl>& hidCtrl, bool rollAxis,
                                                           bool limitTip, bool protect)
{
    qInfo().noquote() << "[HidConfigManage] Connection init gimbal readback scheduled. deviceKey:" << deviceKey
                      << "| delayMs:" << kGimbalStatusDelayMs << "| rollAxis:" << boolText(rollAxis)
                      << "| limitTip:" << boolText(limitTip) << "| protect:" << boolText(protect);
    after(kGimbalStatusDelayMs, [this, deviceKey, hidCtrl, rollAxis, limitTip, protect] {
        const std::shared_ptr<UsbHidCtrl> ctrl = hidCtrl.lock();
        if (!ctrl || !isUsbConnected(deviceKey) || getUsbHidCtrlByKey(deviceKey) != ctrl)
            return;
        if (rollAxis) {
            auto it = rollAxisReadbacks_.find(deviceKey);
            if (it != rollAxisReadbacks_.end() && it->connectionInit) {
                if (elapsedMs(*it) < it->nextQueryMs)
                    scheduleRollAxisReadback();
                else
                    queryRollAxisConnectionInitReadback(deviceKey);
            }
        }
        qInfo().noquote() << "[HidConfigManage] Query gimbal status after connection. deviceKey:" << deviceKey;
        if (limitTip)
            sendGetMotorSoftLimit(deviceKey, MotorType(0));
        if (protect)
            sendGetMotorEnable(deviceKey, 0);
    });
}

void HidConfigManage::updateGimbalLimitPoll(const QString& deviceKey, bool limitReached)
{
    if (limitReached) {
        gimbalLimitPollKeys_.insert(deviceKey);
        if (!gimbalLimitPollTimer_->isActive())
            gimbalLimitPollTimer_->start(kGimbalLimitPollMs);
        return;
    }
    gimbalLimitPollKeys_.remove(deviceKey);
    if (gimbalLimitPollKeys_.isEmpty())
        gimbalLimitPollTimer_->stop();
}

void HidConfigManage::onGimbalLimitPollTick()
{
    const QList<QString> keys = gimbalLimitPollKeys_.values();
    for (const QString& key : keys) {
        if (getUsbHidCtrlByKey(key))
            sendGetMotorSoftLimit(key, MotorType(0));
        else
            gimbalLimitPollKeys_.remove(key);
    }
    if (gimbalLimitPollKeys_.isEmpty())
        gimbalLimitPollTimer_->stop();
}
