#include "retouch-clock.h"

#include <atomic>
#include <util/platform.h>

namespace {
std::atomic<int64_t> g_shift{0};
}

uint64_t retouch_now_ns()
{
    return os_gettime_ns() + static_cast<uint64_t>(g_shift.load());
}

void retouch_filter_shift_clock_ns(int64_t ns)
{
    g_shift += ns;
}
