/*
 * Keeps a smoothed network lag that CanvasFrameTiming reads through query(). feed() takes samples
 * only while heartbeat() is recent, and query() answers only while an accepted sample is recent.
 * The state is process-wide, in atomics that are updated one by one, not as a group.
 */
#include "VnNetLagGauge.h"

#include <atomic>

namespace {

std::atomic<vn::Clock> g_clock{vn::Clock::wall()};
std::atomic<long long> g_heartbeatMs{0};
std::atomic<long long> g_estimateQ10{-1};  // ms * 1024, -1 none
std::atomic<long long> g_lastInst{0};
std::atomic<long long> g_lastAcceptMs{0};
std::atomic<long long> g_snaps{0};
std::atomic<long long> g_clamps{0};

long long nowMs()
{
    return g_clock.load().nowMs();
}

}  // namespace

void VnNetLagGauge::heartbeat()
{
    g_heartbeatMs.store(nowMs());
}

void VnNetLagGauge::feed(long long lagMs)
{
    if (nowMs() - g_heartbeatMs.load() > kStaleMs)
        return;
    if (lagMs < kMinLagMs || lagMs > kMaxLagMs) {
        // A sample out of range is dropped and does not renew the accept time, so a run of them
        // lets query() expire.
        g_clamps.fetch_add(1);
        return;
    }
    g_lastInst.store(lagMs);
    const long long est = g_estimateQ10.load();
    const long long sample = lagMs * 1024;
    if (est < 0) {
        g_estimateQ10.store(sample);
    } else {
        const long long current = est / 1024;
        if (lagMs - current >= kSnapMs || current - lagMs >= kSnapMs) {
            g_estimateQ10.store(sample);
            g_snaps.fetch_add(1);
        } else {
            // Moves 1/128 of the way. From 100 ms, a 110 ms sample adds 80/1024 ms, a step whole
            // milliseconds would lose.
            g_estimateQ10.store(est + ((sample - est) >> 7));
        }
    }
    g_lastAcceptMs.store(nowMs());
}

bool VnNetLagGauge::query(long long& outLagMs)
{
    const long long est = g_estimateQ10.load();
    if (est < 0 || nowMs() - g_lastAcceptMs.load() > kStaleMs)
        return false;
    outLagMs = est / 1024;
    return true;
}

long long VnNetLagGauge::lastInstLag()
{
    return g_lastInst.load();
}

long long VnNetLagGauge::snapCount()
{
    return g_snaps.load();
}

long long VnNetLagGauge::clampCount()
{
    return g_clamps.load();
}

void VnNetLagGauge::setClock(vn::Clock clock)
{
    g_clock.store(clock);
}

void VnNetLagGauge::resetForTest()
{
    g_heartbeatMs.store(0);
    g_estimateQ10.store(-1);
    g_lastInst.store(0);
    g_lastAcceptMs.store(0);
    g_snaps.store(0);
    g_clamps.store(0);
}
