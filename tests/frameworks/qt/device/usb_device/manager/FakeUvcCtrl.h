/*
 * Stands in for a camera's UVC controls in memory, so a test can script what a worker reads, make
 * its writes fail or drift, and freeze it in the middle of a call. The per-control getters and
 * setters funnel into get() and set(), which lock one mutex, log the call, pass the gate and only
 * then touch the stored control. To freeze a caller, a test calls hold(), lets the worker issue a
 * call, polls waiting() until it is true, and ends with release().
 */
#pragma once

// A UVC control for worker tests: per-control values, read step, set results and
// read-back offsets, a call log, and a gate that holds the calling thread on demand.

#include "UsbUvcCtrl.h"
#include "UvcKind.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <mutex>

class FakeUvcCtrl final : public UsbUvcCtrl {
public:
    struct Control {
        long value = 0;
        long step = 1;
        // Returned by set() as it stands; any value other than 0 also leaves the stored value
        // unchanged.
        int setResult = 0;
        long readOffset = 0;  // added to a set value when it is stored
    };

    bool isAvailable() override { return true; }
    UVCParameter getBrightness() override { return get(UvcKind::Brightness); }
    // The auto flag reaches the call log but is not stored, so a later read does not reflect it.
    int setBrightness(long value, bool isAuto) override { return set(UvcKind::Brightness, value, isAuto); }
    UVCParameter getContrast() override { return get(UvcKind::Contrast); }
    int setContrast(long value, bool isAuto) override { return set(UvcKind::Contrast, value, isAuto); }
    UVCParameter getHue() override { return get(UvcKind::Hue); }
    int setHue(long value, bool isAuto) override { return set(UvcKind::Hue, value, isAuto); }
    UVCParameter getSaturation() override { return get(UvcKind::Saturation); }
    int setSaturation(long value, bool isAuto) override { return set(UvcKind::Saturation, value, isAuto); }
    UVCParameter getSharpness() override { return get(UvcKind::Sharpness); }
    int setSharpness(long value, bool isAuto) override { return set(UvcKind::Sharpness, value, isAuto); }
    UVCParameter getGamma() override { return get(UvcKind::Gamma); }
    int setGamma(long value, bool isAuto) override { return set(UvcKind::Gamma, value, isAuto); }
    UVCParameter getColorEnable() override { return get(UvcKind::ColorEnable); }
    int setColorEnable(long value, bool isAuto) override { return set(UvcKind::ColorEnable, value, isAuto); }
    UVCParameter getWhiteBalance() override { return get(UvcKind::WhiteBalance); }
    int setWhiteBalance(long value, bool isAuto) override { return set(UvcKind::WhiteBalance, value, isAuto); }
    UVCParameter getBacklightCompensation() override { return get(UvcKind::BacklightCompensation); }
    int setBacklightCompensation(long value, bool isAuto) override
    {
        return set(UvcKind::BacklightCompensation, value, isAuto);
    }
    UVCParameter getGain() override { return get(UvcKind::Gain); }
    int setGain(long value, bool isAuto) override { return set(UvcKind::Gain, value, isAuto); }
    UVCParameter getPowerLineFrequency() override { return get(UvcKind::PowerLineFrequency); }
    int setPowerLineFrequency(long value, bool isAuto) override
    {
        return set(UvcKind::PowerLineFrequency, value, isAuto);
    }
    UVCParameter getPan() override { return get(UvcKind::Pan); }
    int setPan(long value, bool isAuto) override { return set(UvcKind::Pan, value, isAuto); }
    UVCParameter getTilt() override { return get(UvcKind::Tilt); }
    int setTilt(long value, bool isAuto) override { return set(UvcKind::Tilt, value, isAuto); }
    UVCParameter getRoll() override { return get(UvcKind::Roll); }
    int setRoll(long value, bool isAuto) override { return set(UvcKind::Roll, value, isAuto); }
    UVCParameter getZoom() override { return get(UvcKind::Zoom); }
    int setZoom(long value, bool isAuto) override { return set(UvcKind::Zoom, value, isAuto); }
    UVCParameter getExposure() override { return get(UvcKind::Exposure); }
    int setExposure(long value, bool isAuto) override { return set(UvcKind::Exposure, value, isAuto); }
    UVCParameter getIris() override { return get(UvcKind::Iris); }
    int setIris(long value, bool isAuto) override { return set(UvcKind::Iris, value, isAuto); }
    UVCParameter getFocus() override { return get(UvcKind::Focus); }
    int setFocus(long value, bool isAuto) override { return set(UvcKind::Focus, value, isAuto); }
    // Does not go through set(), so a reset leaves no log entry, keeps the stored values and is
    // not stopped by the gate.
    int cameraReset() override { return 0; }
    void setControlChangeCallback(std::function<void(UvcControlId)>) override {}
    bool isSystemChangeMonitorSupported() override { return false; }

    // Replaces the whole control, including a value stored by an earlier set. It also works while
    // a call is held, and that call then sees the new settings because it looks the control up
    // after the gate.
    void configure(UvcKind kind, Control control)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        controls_[kind] = control;
    }
    // The next call waits in the control until release().
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
        // Cleared so that waiting() answers for this hold and not for an earlier one.
        waiting_ = false;
    }
    bool waiting() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // release() does not reset this, so true means that a call has reached the gate since the
        // last hold(), not that one is still blocked.
        return waiting_;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        cv_.notify_all();
    }
    // "get 1", "set 1 50 0" per call, in order.
    QStringList calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, which stays unchanged while the worker goes on logging.
        return calls_;
    }
    void clearCalls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

private:
    // The caller must own mutex_ through lock. The wait gives the mutex up while it blocks, which
    // is what lets the test thread call waiting(), calls(), configure() and release() in the
    // meantime.
    void gate(std::unique_lock<std::mutex>& lock)
    {
        if (!held_)
            return;
        waiting_ = true;
        cv_.notify_all();
        // The predicate sends the thread back to waiting after a spurious wakeup or a notify that
        // came while held_ is still true.
        cv_.wait(lock, [this] { return !held_; });
    }
    UVCParameter get(UvcKind kind)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Logged before the gate, so a held call already shows up in calls().
        calls_ << QStringLiteral("get %1").arg(quint16(kind));
        gate(lock);
        // A kind that was never configured is created here with the defaults: value 0, step 1.
        const Control& c = controls_[kind];
        UVCParameter p;
        p.val = c.value;
        p.step = c.step;
        p.max = 1000;
        return p;
    }
    int set(UvcKind kind, long value, bool isAuto)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        calls_ << QStringLiteral("set %1 %2 %3").arg(quint16(kind)).arg(value).arg(isAuto ? 1 : 0);
        gate(lock);
        Control& c = controls_[kind];
        if (c.setResult == 0)
            c.value = value + c.readOffset;
        return c.setResult;
    }

    // Guards the fields below; mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool held_ = false;
    bool waiting_ = false;
    std::map<UvcKind, Control> controls_;
    QStringList calls_;
};
