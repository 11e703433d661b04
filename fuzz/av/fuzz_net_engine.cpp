// Arbitrary MPEG-TS bytes through a memory AVIO into the network engine's open and
// capture loop: no crash, and every pool frame handed to the video callback (and
// those the engine kept) is back in its pool once the engine stopped.
// Input: bytes 0-1 and 2-3 the requested width and height, the rest the stream.
#include "FramePool.h"
#include "MediaCaptureImpl.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

constexpr uint32_t kCam = 31;

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    static int read(void* opaque, uint8_t* buf, int n)
    {
        auto* m = static_cast<Memory*>(opaque);
        if (m->pos >= m->size)
            return AVERROR_EOF;
        const size_t k = std::min(size_t(n), m->size - m->pos);
        std::memcpy(buf, m->data + m->pos, k);
        m->pos += k;
        return int(k);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    if (size < 4)
        return 0;
    const int width = (data[0] | data[1] << 8) & 0x7ff;
    const int height = (data[2] | data[3] << 8) & 0x7ff;
    Memory memory{data + 4, size - 4};
    auto* buffer = static_cast<unsigned char*>(av_malloc(4096));
    AVIOContext* io = avio_alloc_context(buffer, 4096, 0, &memory, &Memory::read, nullptr, nullptr);
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    MediaCaptureImpl::Hooks hooks;
    hooks.customIo = io;
    hooks.readTimeoutUs = 200000;
    {
        MediaCaptureImpl engine(
            kCam, "fuzz",
            [&](const std::string& text, int) {
                if (text.find("captureLoop stopped") != std::string::npos) {
                    std::lock_guard<std::mutex> lock(m);
                    ended = true;
                    cv.notify_one();
                }
            },
            hooks);
        engine.registerVideoCallback([](AVFrame* f) { FramePoolManager::instance()->returnFrame(kCam, f); });
        engine.registerAudioCallback([](AVFrame*) {});
        MediaCaptureContext c{"memory:fuzz.ts", width, height, 30, 48000, 2, 0};
        if (engine.open(c)) {
            engine.startCapture();
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, std::chrono::seconds(2), [&] { return ended; });
        }
        engine.stop();
    }
    if (FramePoolManager::instance()->inUseCount(kCam) > 0)  // -1: no pool was made
        std::abort();
    av_freep(&io->buffer);
    avio_context_free(&io);
    return 0;
}
