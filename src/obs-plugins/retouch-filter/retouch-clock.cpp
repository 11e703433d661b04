/*
 * Supplies the filter's time: the held instant, or os_gettime_ns() when none is held, plus a
 * shift; both values are atomics shared by the three functions.
 */
#include "retouch-clock.h"

#include <atomic>
#include <util/platform.h>

namespace {
std::atomic<int64_t> g_shift{0};
std::atomic<uint64_t> g_held{0};  // 0: follows libobs time
}  // namespace

uint64_t retouch_now_ns()
{
    const uint64_t held = g_held.load();
    return (held ? held : os_gettime_ns()) + static_cast<uint64_t>(g_shift.load());
}

void retouch_filter_shift_clock_ns(int64_t ns)
{
    g_shift += ns;
}

void retouch_filter_hold_clock(bool hold)
{
    g_held = hold ? os_gettime_ns() : 0;
}
