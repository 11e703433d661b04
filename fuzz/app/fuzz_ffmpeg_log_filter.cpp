// The FFmpeg log filter on arbitrary lines: each input is split at newlines into lines
// fed in order, a manual clock stepping by the first byte between them.
#include "FuzzQuiet.h"
#include "VnClock.h"
#include "VnFFmpegLogFilter.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (vn::fuzz::silenceQtLogging(), true);
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    vn::ManualClock clock;
    int drops = 0;
    VnFFmpegLogFilter filter([&] { ++drops; }, vn::Clock(&clock));
    const qint64 step = qint64(data[0]) * 40;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        filter.filter(text.substr(start, end - start));
        clock.advance(step);
        start = end + 1;
    }
    if (filter.keyCount() > VnFFmpegLogFilter::kMaxKeys + 1) {
        __builtin_trap();
    }
    return 0;
}
