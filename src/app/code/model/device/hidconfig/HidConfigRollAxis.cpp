// Roll-axis read-back and the gimbal-limit poll. The roll angle reaches device
// control only when a reading may be trusted: on arrival at the target (or when the
// arrival read-back gives up), or, after connection, once two readings agree.

#include "HidConfigRollAxis.h"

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

void HidConfigRollAxis::initGimbalTimers()
{
    HidConfigManage* hid = &context_.hid();
    rollAxisReadbackTimer_ = new vn::ClockTimer(context_.clock(), hid);
    rollAxisReadbackTimer_->setSingleShot(true);
    QObject::connect(rollAxisReadbackTimer_, &vn::ClockTimer::timeout, hid, [this] { onRollAxisReadbackTick(); });
    rollAxisRereadTimer_ = new vn::ClockTimer(context_.clock(), hid);
    rollAxisRereadTimer_->setSingleShot(true);
    QObject::connect(rollAxisRereadTimer_, &vn::ClockTimer::timeout, hid, [this] {
        if (!rollAxisRereadKey_.isEmpty())
            context_.hid().sendGetMotorPos(rollAxisRereadKey_, QString(), MotorType::Roll);
    });
    gimbalLimitPollTimer_ = new vn::ClockTimer(context_.clock(), hid);
    QObject::connect(gimbalLimitPollTimer_, &vn::ClockTimer::timeout, hid, [this] { onGimbalLimitPollTick(); });
}

qint64 HidConfigRollAxis::elapsedMs(const RollAxisReadbackState& state) const
{
    return state.startMs < 0 ? 0 : context_.clock().nowMs() - state.startMs;
}

void HidConfigRollAxis::beginRollAxisReadback(const QString& deviceKey, bool requireArrival, bool connectionInit,
                                              qint64 nextQueryMs)
{
    RollAxisReadbackState state;
    state.startMs = context_.clock().nowMs();
    state.requireArrival = requireArrival;
    state.connectionInit = connectionInit;
    state.nextQueryMs = nextQueryMs;
    state.hidCtrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    rollAxisReadbacks_.insert(deviceKey, state);
}

void HidConfigRollAxis::startRollAxisReadback(const QString& deviceKey, bool requireArrival)
{
    beginRollAxisReadback(deviceKey, requireArrival, false, HidConfigManage::kRollArrivalIntervalMs);
    qInfo().noquote() << "[HidConfigManage] Roll arrival readback scheduled. deviceKey:" << deviceKey
                      << "| requireArrival:" << boolText(requireArrival)
                      << "| retryDelayMs:" << HidConfigManage::kRollArrivalIntervalMs
                      << "| timeoutMs:" << HidConfigManage::kRollArrivalTimeoutMs;
    scheduleRollAxisReadback();
}

void HidConfigRollAxis::startRollAxisConnectionInitReadback(const QString& deviceKey, bool schedule)
{
    beginRollAxisReadback(deviceKey, true, true, HidConfigManage::kRollInitDelayMs);
    qInfo().noquote() << "[HidConfigManage] Roll connection init readback scheduled. deviceKey:" << deviceKey
                      << "| initialDelayMs:" << HidConfigManage::kRollInitDelayMs
                      << "| retryProfile: 0-5s/500ms, 5-10s/1000ms, 10-15s/1500ms, 15-20s/2000ms"
                      << "| observationWindowMs:" << HidConfigManage::kRollInitWindowMs;
    if (schedule)
        scheduleRollAxisReadback();
}

void HidConfigRollAxis::scheduleRollAxisReadback()
{
    if (rollAxisReadbacks_.isEmpty()) {
        rollAxisReadbackTimer_->stop();
        return;
    }
    qint64 wait = -1;
    for (const RollAxisReadbackState& s : std::as_const(rollAxisReadbacks_)) {
        qint64 due = s.nextQueryMs;
        if (s.connectionInit)
            due = std::min<qint64>(due, HidConfigManage::kRollInitWindowMs);
        qint64 w = due - elapsedMs(s);
        if (w < 2)
            w = 1;
        if (wait < 0 || w < wait)
            wait = w;
    }
    rollAxisReadbackTimer_->start(int(wait));
}

void HidConfigRollAxis::onRollAxisReadbackTick()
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
        if (!state.connectionInit && e >= HidConfigManage::kRollArrivalTimeoutMs) {
            qWarning().noquote() << "[HidConfigManage] Roll arrival readback timed out. deviceKey:" << key
                                 << "| lastCurPos:" << state.lastCurPos.value_or(0.f);
            if (state.lastCurPos)
                context_.control()->setRollAxisConfig(key, truncated(*state.lastCurPos));
            rollAxisReadbacks_.remove(key);
            continue;
        }
        if (state.connectionInit && e >= HidConfigManage::kRollInitWindowMs) {
            qInfo().noquote() << "[HidConfigManage] Roll connection init finished. deviceKey:" << key
                              << "| stableCount:" << state.stableCount
                              << "| lastCurPos:" << state.lastCurPos.value_or(0.f) << "| elapsedMs:" << e;
            rollAxisReadbacks_.remove(key);
            continue;
        }
        if (e >= state.nextQueryMs) {
            context_.hid().sendGetMotorPos(key, QString(), MotorType::Roll);
            auto after = rollAxisReadbacks_.find(key);
            if (after != rollAxisReadbacks_.end()) {
                const qint64 now = elapsedMs(*after);
                after->nextQueryMs =
                    now + (after->connectionInit ? initInterval(now) : HidConfigManage::kRollArrivalIntervalMs);
            }
        }
    }
    scheduleRollAxisReadback();
}

void HidConfigRollAxis::handleRollReading(const QString& deviceKey, float toPos, float curPos)
{
    if (!std::isfinite(toPos) || !std::isfinite(curPos))
        return;
    auto it = rollAxisReadbacks_.find(deviceKey);
    if (it == rollAxisReadbacks_.end()) {
        context_.control()->setRollAxisConfig(deviceKey, truncated(curPos));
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
            context_.control()->setRollAxisConfig(deviceKey, angle);
        }
        // The updater may have changed the map; look the read-back up again.
        auto again = rollAxisReadbacks_.find(deviceKey);
        if (again == rollAxisReadbacks_.end())
            return;
        if (e >= HidConfigManage::kRollInitWindowMs) {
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
        context_.control()->setRollAxisConfig(deviceKey, truncated(curPos));
    } else if (!requireArrival) {
        context_.control()->setRollAxisConfig(deviceKey, truncated(curPos));
    }
}

void HidConfigRollAxis::queryRollAxisConnectionInitReadback(const QString& deviceKey)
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
    context_.hid().sendGetMotorPos(deviceKey, QString(), MotorType::Roll);
    auto after = rollAxisReadbacks_.find(deviceKey);
    if (after == rollAxisReadbacks_.end())
        return;
    const qint64 e = elapsedMs(*after);
    after->nextQueryMs = e + initInterval(e);
    scheduleRollAxisReadback();
}

bool HidConfigRollAxis::isUsbConnected(const QString& deviceKey)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    return device && device->connectedSta() == CONNECTED_STA_CONNECTED && device->connectedType() == USB_CONNECTED;
}

bool HidConfigRollAxis::isRollAxisReadbackConnectionValid(const QString& deviceKey, const RollAxisReadbackState& state)
{
    const std::shared_ptr<UsbHidCtrl> ctrl = state.hidCtrl.lock();
    if (!ctrl || !ctrl->isHealthy())
        return false;
    if (context_.hid().getUsbHidCtrlByKey(deviceKey) != ctrl)
        return false;
    return isUsbConnected(deviceKey);
}

void HidConfigRollAxis::clearRollAxisReadback(const QString& deviceKey)
{
    const bool removed = rollAxisReadbacks_.remove(deviceKey) > 0;
    if (deviceKey == rollAxisRereadKey_) {
        rollAxisRereadTimer_->stop();
        rollAxisRereadKey_.clear();
    }
    if (removed)
        scheduleRollAxisReadback();
}

void HidConfigRollAxis::rereadRollAxis(const QString& deviceKey, RollAxisReadbackMode mode)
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
        context_.hid().sendGetMotorPos(deviceKey, QString(), MotorType::Roll);
        rollAxisRereadKey_ = deviceKey;
        rollAxisRereadTimer_->start(HidConfigManage::kRollRereadMs);
        break;
    case RollAxisReadbackMode::Continuous: startRollAxisReadback(deviceKey, false); break;
    }
}

void HidConfigRollAxis::handlePowerOnRollPosition(const QString& deviceKey, const DefaultPosMode& mode, float roll)
{
    if (!DeviceCapabilityConfig::Instance()->hasCapability(context_.deviceTypeOf(deviceKey), CAP_ROLL_AXIS))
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
    if (e >= HidConfigManage::kRollInitDelayMs) {
        queryRollAxisConnectionInitReadback(deviceKey);
    } else {
        qInfo().noquote()
            << "[HidConfigManage] Current angle readback deferred until connection init delay elapsed. deviceKey:"
            << deviceKey << "| elapsedMs:" << e;
        scheduleRollAxisReadback();
    }
}

void HidConfigRollAxis::scheduleConnectionInitGimbalReadback(const QString& deviceKey,
                                                             const std::weak_ptr<UsbHidCtrl>& hidCtrl, bool rollAxis,
                                                             bool limitTip, bool protect)
{
    qInfo().noquote() << "[HidConfigManage] Connection init gimbal readback scheduled. deviceKey:" << deviceKey
                      << "| delayMs:" << HidConfigManage::kGimbalStatusDelayMs << "| rollAxis:" << boolText(rollAxis)
                      << "| limitTip:" << boolText(limitTip) << "| protect:" << boolText(protect);
    context_.after(HidConfigManage::kGimbalStatusDelayMs, [this, deviceKey, hidCtrl, rollAxis, limitTip, protect] {
        const std::shared_ptr<UsbHidCtrl> ctrl = hidCtrl.lock();
        if (!ctrl || !isUsbConnected(deviceKey) || context_.hid().getUsbHidCtrlByKey(deviceKey) != ctrl)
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
            context_.hid().sendGetMotorSoftLimit(deviceKey, MotorType(0));
        if (protect)
            context_.hid().sendGetMotorEnable(deviceKey, 0);
    });
}

void HidConfigRollAxis::updateGimbalLimitPoll(const QString& deviceKey, bool limitReached)
{
    if (limitReached) {
        gimbalLimitPollKeys_.insert(deviceKey);
        if (!gimbalLimitPollTimer_->isActive())
            gimbalLimitPollTimer_->start(HidConfigManage::kGimbalLimitPollMs);
        return;
    }
    gimbalLimitPollKeys_.remove(deviceKey);
    if (gimbalLimitPollKeys_.isEmpty())
        gimbalLimitPollTimer_->stop();
}

void HidConfigRollAxis::onGimbalLimitPollTick()
{
    const QList<QString> keys = gimbalLimitPollKeys_.values();
    for (const QString& key : keys) {
        if (context_.hid().getUsbHidCtrlByKey(key))
            context_.hid().sendGetMotorSoftLimit(key, MotorType(0));
        else
            gimbalLimitPollKeys_.remove(key);
    }
    if (gimbalLimitPollKeys_.isEmpty())
        gimbalLimitPollTimer_->stop();
}
