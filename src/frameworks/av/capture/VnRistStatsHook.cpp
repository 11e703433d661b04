/*
 * Keeps the process-wide statistics hook in an atomic, so threads can swap and read it.
 */
#include "VnRistStatsHook.h"

#include <atomic>

namespace {
std::atomic<VnRistStatsHookFn> g_hook{nullptr};
}

extern "C" void av_vantrel_rist_set_stats_sink(VnRistStatsHookFn hook)
{
    g_hook.store(hook);
}

extern "C" VnRistStatsHookFn av_vantrel_rist_stats_sink(void)
{
    return g_hook.load();
}
