#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Time-out and stop guard behind FFmpeg's interrupt callback. The thread doing the
// blocking call arms it (openInterruptCheck + setInterruptTime) and FFmpeg polls
// doIOInterrupt from that thread; any thread may request a stop.
class VnIOInterrupt {
public:
    // Microseconds; FFmpeg's wall clock (av_gettime) unless a test installs another.
    using ClockFn = int64_t (*)();

    VnIOInterrupt() = default;
    virtual ~VnIOInterrupt() = default;
    VnIOInterrupt(const VnIOInterrupt&) = delete;
    VnIOInterrupt& operator=(const VnIOInterrupt&) = delete;

    // Arms a check from startTime (callers pass av_gettime()); clears a pending stop.
    virtual void openInterruptCheck(int64_t startTime);
    // Disarms; a pending stop request stays.
    virtual void closeInterruptCheck();
    virtual int64_t getStartTime() const { return startTime_; }
    virtual void setInterruptTime(int64_t interruptTime) { interruptTime_ = interruptTime; }
    virtual int64_t getInterruptTime() const { return interruptTime_; }

    // Every later poll interrupts until the next openInterruptCheck.
    void exitInterruptCheck();
    // 1: abort the blocking call, 0: carry on.
    int doIOInterrupt();
    bool isInterrupted() const { return interrupted_.load(); }

    // For tests: the clock doIOInterrupt reads (null restores av_gettime).
    static void setClock(ClockFn clock);

private:
    int64_t startTime_ = 0;
    int64_t interruptTime_ = 0;
    std::atomic<bool> checking_{false};
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> exitRequested_{false};
    std::mutex mutex_;
};
