#pragma once

#include "VnClock.h"

// One process-wide, smoothed estimate of how late network-camera frames arrive
// (wall clock now minus the frame's capture timestamp, ms). heartbeat and feed run on
// the camera's delivery thread, query and the readers on the canvas tap's thread; no
// lock, each value is read and written whole.
class VnNetLagGauge {
public:
    static constexpr long long kMinLagMs = 200;
    static constexpr long long kMaxLagMs = 10000;
    static constexpr long long kSnapMs = 501;
    static constexpr long long kStaleMs = 2000;

    static void heartbeat();
    static void feed(long long lagMs);
    // True and the estimate in whole ms while it exists and is fresh; out untouched otherwise.
    static bool query(long long& outLagMs);
    static long long lastInstLag();
    static long long snapCount();
    static long long clampCount();

    // The wall clock every operation reads (the system clock by default).
    static void setClock(vn::Clock clock);
    // Back to the state of a new process (tests).
    static void resetForTest();
};
