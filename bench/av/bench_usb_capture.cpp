// The USB camera engine at 1920x1080 from the simulated camera (FFmpeg's generated
// NV12 picture, unpaced): frames delivered per second through open, read, decode,
// conversion into pool frames and the callback; the NV12 to I420 conversion alone
// per frame; and, timed in the same run, the ffmpeg program doing the same
// generation and conversion.
#include "FramePool.h"
#include "VideoCaptureImpl.h"
#include "VnCaptureInput.h"
#include "VnSimCaptureInput.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr uint32_t kCam = 11;

void BM_EngineFramesDelivered(benchmark::State& state)
{
    av_log_set_level(AV_LOG_FATAL);
    auto backend = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
    backend->addCamera("bench-cam");
    auto previous = vn::os::capture::setCaptureInputBackend(backend);
    std::mutex m;
    std::condition_variable cv;
    int64_t delivered = 0;
    {
        VideoCaptureImpl engine(kCam, "bench", nullptr);
        engine.registerVideoCallback([&](AVFrame* f) {
            FramePoolManager::instance()->returnFrame(kCam, f);
            std::lock_guard<std::mutex> lock(m);
            ++delivered;
            cv.notify_one();
        });
        if (!engine.open("bench-cam", {kW, kH}, 30)) {
            state.SkipWithError("open failed");
            vn::os::capture::setCaptureInputBackend(previous);
            return;
        }
        engine.startCapture();
        int64_t seen = 0;
        for (auto _ : state) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return delivered > seen; });
            seen = delivered;
        }
        engine.stop();
    }
    state.SetItemsProcessed(state.iterations());
    vn::os::capture::setCaptureInputBackend(previous);
}
BENCHMARK(BM_EngineFramesDelivered)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's conversion step: fast-bilinear scaler, NV12 to YUV420P, same size.
void BM_Nv12ToI420Conversion(benchmark::State& state)
{
    AVFrame* src = av_frame_alloc();
    src->format = AV_PIX_FMT_NV12;
    src->width = kW;
    src->height = kH;
    av_frame_get_buffer(src, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            src->data[0][y * src->linesize[0] + x] = uint8_t(x + y);
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW; ++x)
            src->data[1][y * src->linesize[1] + x] = uint8_t(x ^ y);
    AVFrame* dst = FramePoolManager::instance()->getFrame(kCam + 1, kW, kH);
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_NV12, kW, kH, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr,
                                     nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(sws_scale(sws, src->data, src->linesize, 0, kH, dst->data, dst->linesize));
    state.SetItemsProcessed(state.iterations());
    sws_freeContext(sws);
    FramePoolManager::instance()->returnFrame(kCam + 1, dst);
    av_frame_free(&src);
}
BENCHMARK(BM_Nv12ToI420Conversion)->Unit(benchmark::kMicrosecond);

// ffmpeg generating and converting the same picture: 300 frames per run.
void BM_FfmpegProgram(benchmark::State& state)
{
    constexpr int kFrames = 300;
    const std::string cmd = std::string(VN_FFMPEG_BIN) +
                            " -v error -f lavfi -i testsrc2=size=1920x1080,format=nv12 -frames:v " +
                            std::to_string(kFrames) + " -pix_fmt yuv420p -f rawvideo -y /dev/null";
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FfmpegProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
