// The recording path at 1920x1080, 30 fps: one raw I420 clip through the syncer's video
// send thread, the encoder and the MP4 writer, beside the ffmpeg program with the same
// x264 options on the same clip; and the send thread's same-size picture and 720p->1080p
// scale beside libyuv.
#include "VnFFmpegHelper.h"
#include "VnPictureCopy.h"
#include "VnSyncer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libyuv.h>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kFps = 30;
// Ten seconds at 30 fps. One I420 picture takes 1920 * 1080 * 3 / 2 = 3110400 bytes, so the clip
// needs about 933 MB in memory and the same again on disk.
constexpr int kFrames = 300;

// Returns a reference-counted I420 frame that the caller frees with av_frame_free. Width and
// height should be even, as the chroma planes are filled at half of each. The index shifts the
// pattern, so successive pictures differ and the encoder has motion to code.
AVFrame* makeFrame(int w, int h, int index)
{
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    // Alignment 1 asks for rows without padding, but the loops still step by linesize. The buffer
    // is reference counted, which lets av_frame_clone share it without copying pixels.
    av_frame_get_buffer(f, 1);
    // The cast keeps the low eight bits. For x = 100, y = 0 and index = 1 the sum is 305, 305 ^ 6
    // is 311, and 55 is stored.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>((x * 3 + y * 2 + index * 5) ^ (x >> 4));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            // The masks keep U within 128 to 191 and V within 65 to 128, so neither wraps.
            f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(128 + ((x + index) & 63));
            f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(128 - ((y + 2 * index) & 63));
        }
    return f;
}

// Keeps the same pictures twice: as frames in memory for the syncer and as a raw file for ffmpeg.
// It owns the frames and the directory, so it is passed by reference.
struct Clip {
    std::string dir;
    std::string raw;
    std::vector<AVFrame*> frames;
    Clip()
    {
        char tmpl[] = "/tmp/vn-bench-output-XXXXXX";
        dir = mkdtemp(tmpl);
        raw = dir + "/clip.yuv";
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < kFrames; ++i) {
            AVFrame* f = makeFrame(kW, kH, i);
            for (int p = 0; p < 3; ++p) {
                // Planes go out as Y, U, V, with the chroma planes at half size each way, which is
                // the layout ffmpeg expects for rawvideo yuv420p. Writing row by row leaves out
                // any padding that linesize may include.
                const int pw = p ? kW / 2 : kW;
                const int ph = p ? kH / 2 : kH;
                for (int y = 0; y < ph; ++y)
                    out.write(reinterpret_cast<const char*>(f->data[p] + y * f->linesize[p]), pw);
            }
            frames.push_back(f);
        }
    }
    ~Clip()
    {
        // Iterating by reference lets av_frame_free null the stored pointers. The directory goes
        // last, with the MP4 files of both contenders in it.
        for (AVFrame*& f : frames)
            av_frame_free(&f);
        std::filesystem::remove_all(dir);
    }
};

Clip& clip()
{
    // Built on the first call, which comes from BM_RecordingPath; the copy and scale benchmarks
    // make their own frames and do not pay for it.
    static Clip c;
    return c;
}

// The rate settings must stay equal to the options in cliOnce, or the two encoders do different
// work. Input and output sizes are the same, so no scaling is called for.
VnEncoderParamContext params()
{
    VnEncoderParamContext p;
    p.inWidth = kW;
    p.inHeight = kH;
    p.fps = kFps;
    p.width = kW;
    p.height = kH;
    p.crf = 23;
    p.maxrate = 8000000;
    p.bufsize = 16000000;
    p.audioChannels = 2;
    return p;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Set by the log callback and polled by recordOnce, possibly from different threads, hence atomic.
std::atomic<bool> g_sendThreadUp{false};

// One recording of the clip through the syncer: seconds from the first frame to the
// closed file, and the frames sent.
double recordOnce(Clip& c, int64_t* sent, int64_t* dropped)
{
    const std::string out = c.dir + "/vn.mp4";
    VnSyncer syncer(false, 6, "");
    auto p = params();
    PusherErrInfo_T err;
    // Cleared before addSender; a value left over from the previous round would let frames in
    // before the new thread runs.
    g_sendThreadUp = false;
    syncer.addSender(out, &p, err, 0);
    // Frames queued before the send thread runs would be dropped by it.
    while (!g_sendThreadUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Past the start drop: the first second of video is not recorded.
    AVFrame* warm = av_frame_clone(c.frames[0]);
    // Timestamps are in milliseconds. This frame sits at 1000 and the clip begins at 2000, so the
    // clip starts a full second later.
    warm->time_base = AVRational{1, 1000};
    warm->pts = 1000;
    syncer.pushVideoFrame(1, warm);
    // The clock starts after the sender is up and the warm-up frame is pushed, so set-up is left
    // out.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        // Fed without drops: never more than the queue holds.
        while (syncer.counters().queuedVideoFrames >= 8)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // A clone takes a new reference to the clip's pixels, so feeding costs no picture copy and
        // the clip can be used again in the next round.
        AVFrame* f = av_frame_clone(c.frames[i]);
        f->time_base = AVRational{1, 1000};
        // Adding half the divisor rounds to the nearest millisecond: frames 0 to 3 get 2000, 2033,
        // 2067 and 2100. Computing from the index keeps rounding errors from adding up.
        f->pts = 2000 + (int64_t(i) * 1000 + kFps / 2) / kFps;
        syncer.pushVideoFrame(1, f);
    }
    // The queue is drained before the sender is removed, and removal is inside the measured time,
    // as closing the file is part of ffmpeg's run too.
    while (syncer.counters().queuedVideoFrames > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    syncer.removeSender(out);
    const double s = seconds(std::chrono::steady_clock::now() - t0);
    const auto k = syncer.counters();
    *sent = k.sentVideoFrames;
    *dropped = k.videoDropCnt;
    return s;
}

// Returns the wall time of the whole process, or -1 when ffmpeg exits with an error, which the
// caller tests for. Start-up and reading the raw file are included.
double cliOnce(Clip& c)
{
    const std::string cli = std::string(VN_FFMPEG_BIN) +
                            " -nostdin -y -v error -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 30 -i " + c.raw +
                            " -an -c:v libx264 -preset faster -profile:v high -bf 0 -g 30 -coder 1 -crf 23"
                            " -maxrate 8000000 -bufsize 16000000 -movflags frag_keyframe+empty_moov " +
                            c.dir + "/cli.mp4";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cli.c_str()) != 0)
        return -1;
    return seconds(std::chrono::steady_clock::now() - t0);
}

// Alternating runs, best of each, so that a shared machine's load hits both alike.
void BM_RecordingPath(benchmark::State& state)
{
    // Fetched before the measuring loop, so generating the clip is not timed.
    Clip& c = clip();
    // The searched text must match the logged line to the letter, spelling included: recordOnce
    // polls the flag without a timeout.
    VnCommonTools::registerLogCallback([](const std::string& text, int) {
        if (text.find("[videoSendThread] startded!") != std::string::npos)
            g_sendThreadUp = true;
    });
    for (auto _ : state) {
        // Larger than a real run, so the first measured time replaces it.
        double vn = 1e9;
        double ff = 1e9;
        int64_t sent = 0;
        int64_t dropped = 0;
        for (int round = 0; round < 3; ++round) {
            vn = std::min(vn, recordOnce(c, &sent, &dropped));
            const double f = cliOnce(c);
            if (f < 0) {
                state.SkipWithError("ffmpeg failed");
                break;
            }
            ff = std::min(ff, f);
        }
        // The ratio compares times, so below 1 means the syncer was faster: 2.0 s against 2.5 s
        // gives 150 fps, 120 fps and 0.8.
        state.counters["vn_fps"] = kFrames / vn;
        state.counters["cli_fps"] = kFrames / ff;
        state.counters["vn_over_cli"] = vn / ff;
        // These two come from the last round, which need not be the one with the best time.
        state.counters["sent"] = static_cast<double>(sent);
        state.counters["dropped"] = static_cast<double>(dropped);
    }
    VnCommonTools::unregisterLogCallback();
}
// One iteration is enough, since it already holds three rounds of both programs.
BENCHMARK(BM_RecordingPath)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The send thread's same-size step: its picture becomes a reference to the (pooled,
// reference-counted) input, the one it held before released; its copy for an input that
// is not reference counted; and av_frame_copy, which that copy stood in for.
void BM_SendCopy_Ours(benchmark::State& state)
{
    AVFrame* src = makeFrame(kW, kH, 1);
    // Left without a buffer, because the call under test makes it refer to the source's pixels and
    // does not write into it.
    AVFrame* dst = av_frame_alloc();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vnReferPicture(dst, src));
        benchmark::DoNotOptimize(dst->data[0]);
    }
    av_frame_free(&src);
    av_frame_free(&dst);
}
BENCHMARK(BM_SendCopy_Ours)->Unit(benchmark::kMicrosecond);

void BM_SendCopy_OursUncounted(benchmark::State& state)
{
    AVFrame* src = makeFrame(kW, kH, 1);
    // Allocated once at full size, so the loop measures the copy and not an allocation. The copy
    // function is called directly, although frames from makeFrame are reference counted.
    AVFrame* dst = makeFrame(kW, kH, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(vnCopyI420Picture(dst, src));
    av_frame_free(&src);
    av_frame_free(&dst);
}
BENCHMARK(BM_SendCopy_OursUncounted)->Unit(benchmark::kMicrosecond);

void BM_SendCopy_avFrameCopy(benchmark::State& state)
{
    AVFrame* src = makeFrame(kW, kH, 1);
    // av_frame_copy needs a destination already allocated with the same format and size; it copies
    // picture data and leaves properties such as pts alone.
    AVFrame* dst = makeFrame(kW, kH, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(av_frame_copy(dst, src));
    av_frame_free(&src);
    av_frame_free(&dst);
}
BENCHMARK(BM_SendCopy_avFrameCopy)->Unit(benchmark::kMicrosecond);

void BM_SendCopy_libyuvI420Copy(benchmark::State& state)
{
    AVFrame* src = makeFrame(kW, kH, 1);
    AVFrame* dst = makeFrame(kW, kH, 2);
    for (auto _ : state) {
        // libyuv takes bare planes and strides, so the frames are spelled out; the size given is
        // that of the luma plane.
        benchmark::DoNotOptimize(libyuv::I420Copy(
            src->data[0], src->linesize[0], src->data[1], src->linesize[1], src->data[2], src->linesize[2],
            dst->data[0], dst->linesize[0], dst->data[1], dst->linesize[1], dst->data[2], dst->linesize[2], kW, kH));
    }
    av_frame_free(&src);
    av_frame_free(&dst);
}
BENCHMARK(BM_SendCopy_libyuvI420Copy)->Unit(benchmark::kMicrosecond);

// The send thread's scaler: fast bilinear, 720p to the 1080p output.
void BM_SendScale_swsFastBilinear(benchmark::State& state)
{
    // The scale is 1.5 in both directions, from 921600 to 2073600 luma pixels.
    AVFrame* src = makeFrame(1280, 720, 1);
    AVFrame* dst = makeFrame(kW, kH, 2);
    // Created once outside the loop, so the filter set-up is not part of the time per picture.
    SwsContext* sws = sws_getContext(1280, 720, AV_PIX_FMT_YUV420P, kW, kH, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR,
                                     nullptr, nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(sws_scale(sws, src->data, src->linesize, 0, 720, dst->data, dst->linesize));
    sws_freeContext(sws);
    av_frame_free(&src);
    av_frame_free(&dst);
}
BENCHMARK(BM_SendScale_swsFastBilinear)->Unit(benchmark::kMicrosecond);

void BM_SendScale_libyuvI420ScaleBilinear(benchmark::State& state)
{
    AVFrame* src = makeFrame(1280, 720, 1);
    AVFrame* dst = makeFrame(kW, kH, 2);
    for (auto _ : state) {
        // There is no context to prepare here, so any set-up libyuv does is inside each timed
        // call. Both filters are bilinear in kind, but their output need not be equal bit for bit.
        benchmark::DoNotOptimize(libyuv::I420Scale(src->data[0], src->linesize[0], src->data[1], src->linesize[1],
                                                   src->data[2], src->linesize[2], 1280, 720, dst->data[0],
                                                   dst->linesize[0], dst->data[1], dst->linesize[1], dst->data[2],
                                                   dst->linesize[2], kW, kH, libyuv::kFilterBilinear));
    }
    av_frame_free(&src);
    av_frame_free(&dst);
}
BENCHMARK(BM_SendScale_libyuvI420ScaleBilinear)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
