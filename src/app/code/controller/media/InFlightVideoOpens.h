#pragma once

#include <atomic>
#include <cstdint>

namespace vn_shutdown {
// Engine opens of USB cameras begun and not yet finished, over every capturer.
extern std::atomic<int32_t> g_inFlightVideoOpens;
int inFlightVideoOpenCount();
}  // namespace vn_shutdown
