/*
 * Answers FFmpeg's interrupt polls from a stop flag and a time limit measured from the start time;
 * arming clears the earlier result, and one replaceable clock serves all instances.
 */
#include "VnIOInterrupt.h"

extern "C" {
#include <libavutil/time.h>
}

namespace {
std::atomic<VnIOInterrupt::ClockFn> g_clock{nullptr};
}

void VnIOInterrupt::setClock(ClockFn clock)
{
    g_clock.store(clock);
}

void VnIOInterrupt::openInterruptCheck(int64_t startTime)
{
    startTime_ = startTime;
    checking_ = true;
    interrupted_ = false;
    exitRequested_ = false;
}

void VnIOInterrupt::closeInterruptCheck()
{
    checking_ = false;
}

void VnIOInterrupt::exitInterruptCheck()
{
    exitRequested_ = true;
}

int VnIOInterrupt::doIOInterrupt()
{
    std::lock_guard lock(mutex_);
    // A stop is tested before the armed flag, so it aborts even while the check is disarmed.
    if (exitRequested_) {
        interrupted_ = true;
        return 1;
    }
    if (!checking_)
        return 0;
    const ClockFn clock = g_clock.load();
    const int64_t now = clock ? clock() : av_gettime();
    if (now - startTime_ >= interruptTime_) {
        interrupted_ = true;
        return 1;
    }
    return 0;
}
