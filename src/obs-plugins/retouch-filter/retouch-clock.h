// libobs time for the filter's retry timing; tests move it forward.
#pragma once

#include <cstdint>

uint64_t retouch_now_ns();

extern "C" {
// Moves the filter's clock by the given nanoseconds (tests only).
__attribute__((visibility("default"))) void retouch_filter_shift_clock_ns(int64_t ns);
// Holds the filter's clock at the current time (true) so only shifts move it, or lets it
// follow libobs time again (false) (tests only).
__attribute__((visibility("default"))) void retouch_filter_hold_clock(bool hold);
}
