// The FFmpeg log filter on arbitrary lines: each input is split at newlines into lines
// fed in order, a manual clock stepping by the first byte between them. Each answer is
// checked against a plain model of the rule (a map of keys, emptied past 128).
#include "FuzzQuiet.h"
#include "VnClock.h"
#include "VnFFmpegLogFilter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

struct ModelEntry {
    qint64 startMs = -1;
    int suppressed = 0;
};

}  // namespace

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
    std::map<std::string, ModelEntry> model;
    const qint64 step = qint64(data[0]) * 40;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        const QString out = filter.admit(line);
        if (model.size() > size_t(VnFFmpegLogFilter::kMaxKeys)) {
            model.clear();
        }
        ModelEntry& e = model[VnFFmpegLogFilter::keyOf(line)];
        const qint64 elapsed = clock.nowMs() - e.startMs;
        const bool held = e.startMs >= 0 && elapsed < VnFFmpegLogFilter::kWindowMs;
        if (held != out.isEmpty()) {
            __builtin_trap();
        }
        if (held) {
            ++e.suppressed;
        } else {
            const QString note =
                QStringLiteral(" (suppressed %1 similar logs in last %2s)").arg(e.suppressed).arg(elapsed / 1000);
            if (!out.startsWith(QStringLiteral("FFmpeg log: ")) || (e.suppressed > 0 && !out.endsWith(note))) {
                __builtin_trap();
            }
            e.suppressed = 0;
            e.startMs = clock.nowMs();
        }
        if (filter.keyCount() != int(model.size())) {
            __builtin_trap();
        }
        clock.advance(step);
        start = end + 1;
    }
    if (filter.keyCount() > VnFFmpegLogFilter::kMaxKeys + 1) {
        __builtin_trap();
    }
    return 0;
}
