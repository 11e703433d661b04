#include "VnCapturePlatform.h"

#include "linux/VnV4l2Capture.h"

#include "VnBackends.h"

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
    const __int128 l = static_cast<__int128>(a.value) * b.timescale;
    const __int128 r = static_cast<__int128>(b.value) * a.timescale;
    return l < r ? -1 : (l > r ? 1 : 0);
}

namespace {
BackendSlot<CaptureBackend>& slot()
{
    static BackendSlot<CaptureBackend> s("capture", [] { return makeV4l2CaptureBackend(); });
    return s;
}
}  // namespace

std::shared_ptr<CaptureBackend> captureBackend()
{
    return slot().get();
}

std::shared_ptr<CaptureBackend> setCaptureBackend(std::shared_ptr<CaptureBackend> backend)
{
    return slot().set(std::move(backend));
}

}  // namespace vn::os::capture
