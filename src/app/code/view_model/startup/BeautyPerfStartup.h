#pragma once

#include "QmlTable.h"
#include "StartupRunner.h"

struct AppContext;

// The beauty panel's and the performance indicator's rows of the root-context table:
// "beautyFileterVM" (on the beauty manager's settings) and "perfStatusVM" (whose timers
// start right after it is set), each installed behind its accessor; both are uninstalled
// and deleted after the event loop.
namespace beauty_perf {

vn::startup::QmlEntries rows();

inline constexpr const char* kNetworkStatus = "network status view model";
inline constexpr const char* kLatencyStatus = "latency status view model";

// The developer overlays' view models, kept in the composition root and installed behind
// their accessors, before the media controller that reports link figures to the network
// one; stopped after it.
vn::startup::Step networkStatus(AppContext& ctx);
vn::startup::Step latencyStatus(AppContext& ctx);

}  // namespace beauty_perf
