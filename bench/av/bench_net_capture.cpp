// The network camera engine on a recorded 1080p30 H.264 + AAC MPEG-TS stream fed from
// memory through its AVIO path, unpaced: frames per second through demux, decode,
// copy into the pool frame, timestamps and ledgers; and, timed in the same run,
// `ffmpeg -benchmark -i capture.ts -f null -` on the same file.
#include "FramePool.h"
#include "MediaCaptureImpl.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The engine is built with this id and the callback returns frames under it, so both sides name
// the same pool.
constexpr uint32_t kCam = 21;
// At 30 fps this is a ten-second clip. The ffmpeg run is credited with this count, while the
// engine run counts what its callback receives.
constexpr int kFrames = 300;

// The first call encodes the clip and later calls return the stored path. A failed encode is
// stored too, as an empty string, so both benchmarks skip without trying again.
const std::string& captureFile()
{
    static const std::string path = [] {
        // mkdtemp writes the chosen name into its argument, which therefore has to be a writable
        // array; it returns null on failure, and /tmp itself is used then.
        char dir[] = "/tmp/vn-bench-netXXXXXX";
        const std::string d = mkdtemp(dir) ? dir : "/tmp";
        const std::string p = d + "/capture.ts";
        const std::string cmd = std::string(VN_FFMPEG_BIN) +
                                " -v error -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i "
                                "sine=frequency=440:sample_rate=48000 -frames:v " +
                                std::to_string(kFrames) +
                                " -c:v libx264 -preset ultrafast -tune zerolatency -g 30 -c:a aac -ac 2 -f mpegts -y " +
                                p;
        return std::system(cmd.c_str()) == 0 ? p : std::string();
    }();
    return path;
}

// Holds the stream and the read position for one iteration. The AVIO context keeps a raw pointer
// to it, so it has to outlive that context.
struct Memory {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    // AVIO read callback: short reads are allowed and the end must be AVERROR_EOF, not 0. With
    // 100000 bytes and requests of 65536, it returns 65536, then 34464, then AVERROR_EOF.
    static int read(void* opaque, uint8_t* buf, int size)
    {
        auto* m = static_cast<Memory*>(opaque);
        if (m->pos >= m->bytes.size())
            return AVERROR_EOF;
        const size_t n = std::min(size_t(size), m->bytes.size() - m->pos);
        std::memcpy(buf, m->bytes.data() + m->pos, n);
        m->pos += n;
        return int(n);
    }
};

void BM_EngineFramesThroughAvio(benchmark::State& state)
{
    av_log_set_level(AV_LOG_FATAL);
    if (captureFile().empty()) {
        state.SkipWithError("recording failed");
        return;
    }
    std::ifstream in(captureFile(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int64_t frames = 0;
    for (auto _ : state) {
        // The stream is copied before the clock starts, so the copy is not in the measured time,
        // and the position begins at 0 again.
        Memory memory{bytes, 0};
        auto* buffer = static_cast<unsigned char*>(av_malloc(65536));
        // Write flag 0 makes the context read-only, and the null seek callback leaves the demuxer
        // to read forward as from a live stream.
        AVIOContext* io = avio_alloc_context(buffer, 65536, 0, &memory, &Memory::read, nullptr, nullptr);
        std::mutex m;
        std::condition_variable cv;
        bool ended = false;
        int64_t delivered = 0;
        MediaCaptureImpl::Hooks hooks;
        hooks.customIo = io;
        {
            // The inner scope destroys the engine before the AVIO context it reads from is freed.
            MediaCaptureImpl engine(
                kCam, "bench",
                [&](const std::string& text, int) {
                    // rfind with position 0 is a prefix test. This log line is the one signal that
                    // ends the wait below, so its text must stay in step with the engine's.
                    if (text.rfind("End of stream reached", 0) == 0) {
                        std::lock_guard<std::mutex> lock(m);
                        ended = true;
                        cv.notify_one();
                    }
                },
                hooks);
            engine.registerVideoCallback([&](AVFrame* f) {
                // The picture goes straight back to the pool; the count is read after the engine's
                // scope has closed.
                FramePoolManager::instance()->returnFrame(kCam, f);
                ++delivered;
            });
            engine.registerAudioCallback([](AVFrame*) {});
            MediaCaptureContext c{"memory:capture.ts", 1920, 1080, 30, 48000, 2, 0};
            // Started before open, so opening the stream counts along with decoding.
            const auto t0 = std::chrono::steady_clock::now();
            if (!engine.open(c)) {
                state.SkipWithError("open failed");
                break;
            }
            engine.startCapture();
            std::unique_lock<std::mutex> lock(m);
            // The predicate covers an end that was reported before this thread began to wait.
            cv.wait(lock, [&] { return ended; });
            lock.unlock();
            // Read before stop, so shutting the engine down is not measured.
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            engine.stop();
        }
        frames += delivered;
        // libavformat may replace the buffer while probing, so it is freed through the context and
        // not through the first pointer. avio_context_free does not release it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_EngineFramesThroughAvio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_FfmpegBenchmarkProgram(benchmark::State& state)
{
    if (captureFile().empty()) {
        state.SkipWithError("recording failed");
        return;
    }
    // The output goes to /dev/null, so ffmpeg's own benchmark figures are not read; the wall time
    // around the process, start-up included, is the result.
    const std::string cmd =
        std::string(VN_FFMPEG_BIN) + " -v error -benchmark -i " + captureFile() + " -f null - > /dev/null 2>&1";
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // Three iterations of 300 frames give 900 items over the summed manual times.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FfmpegBenchmarkProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
