#pragma once

namespace vn::heap {

// Allocations this size and over are mapped on their own (the program sets it at its start).
inline constexpr int kMmapThreshold = 4 << 20;

}  // namespace vn::heap
