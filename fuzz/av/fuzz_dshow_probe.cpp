// VnDshowQueueProbe::onFFmpegLog on arbitrary packet-line texts: oversized lines,
// missing, partial or huge timestamps, any packet type; then dequeues and a close.
// Input: byte 0 picks the context and whether a dequeue follows, the rest is the text
// that FFmpeg's format would carry.
#include "VnCaptureProbes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool feed(void* ctx, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool consumed = VnDshowQueueProbe::onFFmpegLog(ctx, 40, format, args);
    va_end(args);
    return consumed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        VnDshowQueueProbe::setEnabledForTest(true);
        VnDshowQueueProbe::setLogger([](const std::string& line) { (void)line.size(); });
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    static int contexts[4];
    void* ctx = &contexts[data[0] & 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    feed(ctx, "passing through packet %s", text.c_str());
    feed(ctx, "%s passing through packet", text.c_str());
    if (data[0] & 4) {
        VnDshowQueueProbe::Sample s;
        VnDshowQueueProbe::onDequeue(ctx, static_cast<int64_t>(size) * 1000, s);
    }
    if (data[0] & 8)
        VnDshowQueueProbe::onClose(ctx);
    return 0;
}
