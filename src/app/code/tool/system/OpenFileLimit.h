#pragma once

#include <sys/resource.h>

namespace vn {

// The soft limit on open descriptors the program asks for: its hard limit, at most this.
inline constexpr rlim_t kOpenFileLimitBound = 65536;

struct OpenFileLimit {
    rlim_t before = 0;
    rlim_t after = 0;
    rlim_t hard = 0;
    bool ok = false;  // read (and raised where it was lower)
};

// Raises the soft limit of open descriptors to the hard limit, at most `bound`; never
// lowers it. Logs the outcome in one line.
OpenFileLimit raiseOpenFileLimit(rlim_t bound = kOpenFileLimitBound);

}  // namespace vn
