// A vntp lane's H.264 decoding (the session's host decoder: queue, decode thread, picture
// hand-over) beside FFmpeg decoding the same access units: with two threads as
// `ffmpeg -threads 2 -i v.h264 -f null -` does (frame threads), with one thread, and with two
// slice threads as the lane's decoder is set up. One iteration decodes the whole 1080p30 clip,
// encoded with one slice per picture (as the cameras and `vn-devsim`'s fixtures send), with
// two, and with two and no deblocking (FFmpeg deblocks across slice edges on one thread after
// the slices, so only there do both slice threads run all the way). Ratio ours / FFmpeg's two
// threads at or below 1.0 is the aim.
#include "VntpLaneDecoders.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

struct Unit {
    std::vector<uint8_t> data;
    bool key = false;
};

std::vector<Unit> encodeClip(int slices, bool deblock)
{
    std::vector<Unit> out;
    char dir[] = "/tmp/vn-lane-bench-XXXXXX";
    if (!mkdtemp(dir))
        return out;
    const std::string path = std::string(dir) + "/v.h264";
    const std::string cmd = std::string(VN_FFMPEG_BIN) +
                            " -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v 120 "
                            "-c:v libx264 -preset veryfast -bf 0 -g 30 -b:v 8M -pix_fmt yuv420p -x264-params slices=" +
                            std::to_string(slices) + (deblock ? "" : ":no-deblock=1") + " " + path;
    if (std::system(cmd.c_str()) == 0) {
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) == 0) {
            AVPacket* pkt = av_packet_alloc();
            while (av_read_frame(fmt, pkt) >= 0) {
                out.push_back(
                    {std::vector<uint8_t>(pkt->data, pkt->data + pkt->size), (pkt->flags & AV_PKT_FLAG_KEY) != 0});
                av_packet_unref(pkt);
            }
            av_packet_free(&pkt);
            avformat_close_input(&fmt);
        }
    }
    std::remove(path.c_str());
    rmdir(dir);
    return out;
}

// The clip with one or two slices per picture, deblocked or not.
const std::vector<Unit>& clip(int slices, bool deblock)
{
    static const std::vector<Unit> one = encodeClip(1, true);
    static const std::vector<Unit> two = encodeClip(2, true);
    static const std::vector<Unit> twoUnfiltered = encodeClip(2, false);
    return slices == 1 ? one : deblock ? two : twoUnfiltered;
}

std::atomic<long> pictures{0};

void onPicture(vntp_session_s*, const vntp_picture_s* rec)
{
    VntpLaneDecoders::videoRelease(nullptr, rec->picture);
    pictures.fetch_add(1, std::memory_order_release);
    pictures.notify_all();
}

void BM_LaneDecoders(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<Unit>& units = clip(int(state.range(0)), state.range(1) != 0);
    if (units.empty()) {
        state.SkipWithError("no clip (ffmpeg with libx264 missing)");
        return;
    }
    for (auto _ : state) {
        auto d = VntpLaneDecoders::create();
        vntp_pic_sink_s sink{nullptr, &onPicture};
        VntpLaneDecoders::videoStart(d.get(), 96, 0, 0, &sink, nullptr);
        pictures = 0;
        int64_t id = 0;
        // A camera's units arrive paced: at most 8 ahead of the pictures out. The feeder sleeps
        // on the picture count rather than spinning on the decoder's queue lock.
        const auto awaitPictures = [](long n) {
            for (long seen = pictures.load(std::memory_order_acquire); seen < n;
                 seen = pictures.load(std::memory_order_acquire))
                pictures.wait(seen, std::memory_order_acquire);
        };
        for (const Unit& u : units) {
            awaitPictures(long(id) - 7);
            VntpLaneDecoders::videoPush(d.get(), u.data.data(), uint32_t(u.data.size()), 0, id, id, u.key, 0);
            ++id;
        }
        awaitPictures(long(units.size()));
    }
    state.counters["pictures"] = double(units.size());
}
BENCHMARK(BM_LaneDecoders)
    ->ArgNames({"slices", "deblock"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// FFmpeg's own decode of the clip: args are slices per picture, deblocking, threads, and
// whether only slice threads are allowed (0: FFmpeg's default, frame threads first).
void BM_Ffmpeg(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<Unit>& units = clip(int(state.range(0)), state.range(1) != 0);
    if (units.empty()) {
        state.SkipWithError("no clip (ffmpeg with libx264 missing)");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    for (auto _ : state) {
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = int(state.range(2));
        if (state.range(3) != 0)
            ctx->thread_type = FF_THREAD_SLICE;
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        long got = 0;
        for (const Unit& u : units) {
            av_new_packet(pkt, int(u.data.size()));
            std::copy(u.data.begin(), u.data.end(), pkt->data);
            avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(ctx, frame) >= 0) {
                ++got;
                av_frame_unref(frame);
            }
        }
        avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            ++got;
            av_frame_unref(frame);
        }
        if (got != long(units.size()))
            state.SkipWithError("FFmpeg lost pictures");
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
    state.counters["pictures"] = double(units.size());
}
BENCHMARK(BM_Ffmpeg)
    ->ArgNames({"slices", "deblock", "threads", "slice_only"})
    ->ArgsProduct({{1}, {1}, {2, 1}, {0}})
    ->Args({1, 1, 2, 1})
    ->ArgsProduct({{2}, {1, 0}, {2, 1}, {0}})
    ->Args({2, 1, 2, 1})
    ->Args({2, 0, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
