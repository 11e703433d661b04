#include "VnCapturePlatform.h"

#include "linux/VnV4l2Capture.h"

#include <cmath>
#include <mutex>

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
std::mutex g_mutex;
std::shared_ptr<CaptureBackend> g_backend;
}  // namespace

std::shared_ptr<CaptureBackend> captureBackend()
{
    std::lock_guard lock(g_mutex);
    if (!g_backend)
        g_backend = makeV4l2CaptureBackend();
    return g_backend;
}

std::shared_ptr<CaptureBackend> setCaptureBackend(std::shared_ptr<CaptureBackend> backend)
{
    std::lock_guard lock(g_mutex);
    auto previous = std::move(g_backend);
    g_backend = std::move(backend);
    return previous;
}

}  // namespace vn::os::capture
