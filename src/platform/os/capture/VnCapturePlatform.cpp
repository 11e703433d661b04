/*
 * Does the arithmetic on frame durations as fractions and defines the access to the process-wide
 * capture backend, V4L2 by default.
 */
#include "VnCapturePlatform.h"

#include "VnBackends.h"
#include "linux/VnV4l2Capture.h"

#include <cmath>

namespace vn::os::capture {

FrameDuration FrameDuration::fromSeconds(double s, int32_t timescale)
{
    if (timescale <= 0 || !std::isfinite(s))
        return {};
    return {static_cast<int64_t>(std::llround(s * timescale)), timescale};
}

int compare(const FrameDuration& a, const FrameDuration& b)
{
    // Cross-multiplied in 128 bits, so a 64-bit value times a 32-bit timescale cannot overflow.
    // 1/30 against 1001/30000 compares 30000 with 30030 and gives -1.
    const __int128 l = static_cast<__int128>(a.value) * b.timescale;
    const __int128 r = static_cast<__int128>(b.value) * a.timescale;
    return l < r ? -1 : (l > r ? 1 : 0);
}

VN_BACKEND_ACCESSORS(CaptureBackend, "capture", makeV4l2CaptureBackend, captureBackend, setCaptureBackend)

}  // namespace vn::os::capture
