#include "VnSimFlashBeep.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace vn::os::capture {

namespace {

// Waits until the wall clock reaches `dueUs`; false when the reader is interrupted first.
bool waitUntil(int64_t dueUs, const std::function<bool()>& interrupted)
{
    while (true) {
        const int64_t left = dueUs - SimFlashBeepPattern::nowUs();
        if (left <= 0)
            return true;
        if (interrupted && interrupted())
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(left, 2000)));
    }
}

// The time of sample n of the wall clock's sample grid, in µs (n * 10^6 would overflow).
int64_t sampleUs(int64_t n)
{
    constexpr int64_t rate = SimFlashBeepPattern::kSampleRate;
    return n / rate * 1000000 + (n % rate) * 1000000 / rate;
}

std::vector<uint8_t> nv12(int width, int height, uint8_t luma)
{
    const size_t y = size_t(width) * size_t(height);
    std::vector<uint8_t> bytes(y + y / 2, 128);
    std::fill_n(bytes.begin(), y, luma);
    return bytes;
}

}  // namespace

bool SimFlashBeepPattern::inEvent(int64_t wallUs)
{
    return wallUs % kPeriodUs < kEventUs;
}

int64_t SimFlashBeepPattern::nowUs()
{
    return av_gettime();
}

SimFlashCamera::SimFlashCamera(int width, int height, int fps)
    : fps_(fps > 0 ? fps : 30), dark_(nv12(width, height, 16)), flash_(nv12(width, height, 235))
{}

int SimFlashCamera::read(uint8_t* buffer, int size, const std::function<bool()>& interrupted)
{
    if (!bytes_) {
        // The next frame on the grid; a reader that fell behind gets the current one.
        const int64_t current = SimFlashBeepPattern::nowUs() * fps_ / 1000000;
        const int64_t next = std::max(frame_ + 1, current);
        const int64_t startUs = (next * 1000000 + fps_ - 1) / fps_;
        if (!waitUntil(startUs, interrupted))
            return AVERROR_EXIT;
        frame_ = next;
        bytes_ = SimFlashBeepPattern::inEvent(startUs) ? &flash_ : &dark_;
        offset_ = 0;
    }
    const size_t n = std::min(size_t(std::max(size, 0)), bytes_->size() - offset_);
    std::memcpy(buffer, bytes_->data() + offset_, n);
    offset_ += n;
    if (offset_ >= bytes_->size())
        bytes_ = nullptr;
    return int(n);
}

int SimBeepMicrophone::read(uint8_t* buffer, int size, const std::function<bool()>& interrupted)
{
    constexpr int64_t rate = SimFlashBeepPattern::kSampleRate;
    const int wanted = size / int(sizeof(float));
    if (wanted < 1)
        return AVERROR(EINVAL);
    if (next_ < 0) {
        const int64_t now = SimFlashBeepPattern::nowUs();
        next_ = now / 1000000 * rate + now % 1000000 * rate / 1000000;
    }
    // Samples are readable once their time has passed, as a device delivers them.
    if (!waitUntil(sampleUs(next_ + wanted), interrupted))
        return AVERROR_EXIT;
    auto* out = reinterpret_cast<float*>(buffer);
    for (int i = 0; i < wanted; ++i, ++next_) {
        const int64_t us = sampleUs(next_);
        const double phase = double(next_ % rate) / double(rate);
        out[i] = SimFlashBeepPattern::inEvent(us) ? float(0.5 * std::sin(2 * M_PI * 1000 * phase))
                                                  : float(0.02 * std::sin(2 * M_PI * 300 * phase));
    }
    return wanted * int(sizeof(float));
}

}  // namespace vn::os::capture
