#pragma once

#include <QtGlobal>

#include <chrono>

// Monotonic millisecond clock used by the timing guards. Tests substitute a clock
// type with the same static nowMs() so they never have to wait.
struct VnSteadyClock {
    static qint64 nowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};
