// A vntp lane's H.264 decoding (the session's host decoder: queue, decode thread, picture
// hand-over) beside FFmpeg decoding the same access units with two threads, as
// `ffmpeg -threads 2 -i v.h264 -f null -` does. One iteration decodes the whole 1080p30
// clip. Ratio ours / FFmpeg at or below 1.0 is the aim.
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

const std::vector<Unit>& clip()
{
    static const std::vector<Unit> units = [] {
        std::vector<Unit> out;
        char dir[] = "/tmp/vn-lane-bench-XXXXXX";
        if (!mkdtemp(dir))
            return out;
        const std::string path = std::string(dir) + "/v.h264";
        const std::string cmd = std::string(VN_FFMPEG_BIN) +
                                " -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v 120 "
                                "-c:v libx264 -preset veryfast -bf 0 -g 30 -b:v 8M -pix_fmt yuv420p " +
                                path;
        if (std::system(cmd.c_str()) != 0)
            return out;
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
        std::remove(path.c_str());
        rmdir(dir);
        return out;
    }();
    return units;
}

std::atomic<long> pictures{0};

void onPicture(vntp_session_s*, const vntp_picture_s* rec)
{
    pictures.fetch_add(1, std::memory_order_relaxed);
    VntpLaneDecoders::videoRelease(nullptr, rec->picture);
}

void BM_LaneDecoders(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<Unit>& units = clip();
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
        for (const Unit& u : units) {
            // A camera's units arrive paced; keep the queue short rather than overflow it.
            while (d->queuedUnits() >= 8)
                std::this_thread::yield();
            VntpLaneDecoders::videoPush(d.get(), u.data.data(), uint32_t(u.data.size()), 0, id, id, u.key, 0);
            ++id;
        }
        while (pictures.load() < long(units.size()))
            std::this_thread::yield();
    }
    state.counters["pictures"] = double(units.size());
}
BENCHMARK(BM_LaneDecoders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegTwoThreads(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<Unit>& units = clip();
    if (units.empty()) {
        state.SkipWithError("no clip (ffmpeg with libx264 missing)");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    for (auto _ : state) {
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 2;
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
        benchmark::DoNotOptimize(got);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
    }
}
BENCHMARK(BM_FfmpegTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
