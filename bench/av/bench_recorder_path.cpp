// The whole recording path through the recording sink at 1920x1080, 30 fps with 48 kHz
// stereo audio, as one file and as 2 s segments, fed without drops; beside the ffmpeg
// program with the same x264 and AAC settings on the same raw input.
#include "VnFFmpegHelper.h"
#include "VnFrame.h"
#include "VnMediaRecorder.h"
#include "VnSyncer.h"

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kFps = 30;
constexpr int kFrames = 300;
// Whole blocks of 1024 samples: 300 * 48000 / 30 is 480000 samples, or 468.75 blocks, cut to 468.
// The sound thus ends 16 ms before the pictures do.
constexpr int kAudioFrames = kFrames * 48000 / kFps / 1024;

// Holds the input in memory for the recorder and as raw files for ffmpeg, so both encode the same
// bytes. The directory is removed on destruction, with the recordings of both.
struct Clip {
    std::string dir;
    std::string rawVideo;
    std::string rawAudio;
    std::vector<std::vector<uint8_t>> pictures;  // I420, tightly packed
    std::vector<std::vector<int32_t>> blocks;    // 1024 interleaved stereo S32 samples
    Clip()
    {
        char tmpl[] = "/tmp/vn-bench-rec-XXXXXX";
        dir = mkdtemp(tmpl);
        rawVideo = dir + "/clip.yuv";
        rawAudio = dir + "/clip.s32";
        std::ofstream v(rawVideo, std::ios::binary);
        for (int i = 0; i < kFrames; ++i) {
            std::vector<uint8_t> p(size_t(kW) * kH * 3 / 2);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    p[size_t(y) * kW + x] = static_cast<uint8_t>((x * 3 + y * 2 + i * 5) ^ (x >> 4));
            // U and V lie one after the other behind the luma, so one running index fills both,
            // with values from 128 to 191.
            for (size_t k = size_t(kW) * kH; k < p.size(); ++k)
                p[k] = static_cast<uint8_t>(128 + ((k + i) & 63));
            v.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
            pictures.push_back(std::move(p));
        }
        std::ofstream a(rawAudio, std::ios::binary);
        for (int j = 0; j < kAudioFrames; ++j) {
            std::vector<int32_t> b(2048);
            for (int i = 0; i < 1024; ++i) {
                // Time comes from the sample's position in the whole clip, so the sine runs on
                // across block borders without a jump.
                const double t = double(j * 1024 + i) / 48000.0;
                // At 0.3 of full scale the peak is about 644 million, well inside int32_t. The
                // left channel carries 440 Hz and the right 660 Hz.
                b[2 * i] = static_cast<int32_t>(0.3 * 2147483647.0 * std::sin(2 * M_PI * 440 * t));
                b[2 * i + 1] = static_cast<int32_t>(0.3 * 2147483647.0 * std::sin(2 * M_PI * 660 * t));
            }
            // 2048 samples of 4 bytes make 8192 bytes a block. They are written in native byte
            // order, which has to be little-endian to match the s32le given to ffmpeg.
            a.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size() * 4));
            blocks.push_back(std::move(b));
        }
    }
    ~Clip() { std::filesystem::remove_all(dir); }
};

Clip& clip()
{
    static Clip c;
    return c;
}

// Wraps one picture as a new frame with its own copy of the pixels. It is called inside the
// measured part, so the 3 MB copy counts towards the recorder's time.
vn::FramePointer picture(const Clip& c, int i, int64_t pts)
{
    auto f = std::make_shared<vn::Frame>();
    f->kind = vn::Frame::VIDEO;
    f->index = 9999;
    f->pts = pts;
    AVFrame* av = av_frame_alloc();
    av->format = AV_PIX_FMT_YUV420P;
    av->width = kW;
    av->height = kH;
    av->pts = pts;
    av->time_base = AVRational{1, 1000};
    // Fills data and linesize without attaching an AVBufferRef, so the frame is not reference
    // counted. Alignment 1 packs the planes back to back, and a single memcpy can fill all three.
    av_image_alloc(av->data, av->linesize, kW, kH, AV_PIX_FMT_YUV420P, 1);
    std::memcpy(av->data[0], c.pictures[size_t(i)].data(), c.pictures[size_t(i)].size());
    f->frame = av;
    return f;
}

// Wraps one block of sound. Unlike the picture, its buffer comes from av_frame_get_buffer and is
// reference counted.
vn::FramePointer block(const Clip& c, int j, int64_t pts)
{
    auto f = std::make_shared<vn::Frame>();
    f->kind = vn::Frame::AUDIO;
    f->pts = pts;
    AVFrame* av = av_frame_alloc();
    av->format = AV_SAMPLE_FMT_S32;
    av->sample_rate = 48000;
    av_channel_layout_default(&av->ch_layout, 2);
    av->nb_samples = 1024;
    // Format, layout and sample count must be set before this call, which sizes the buffer from
    // them.
    av_frame_get_buffer(av, 0);
    // 1024 samples * 2 channels * 4 bytes; S32 is interleaved, so both channels are in the first
    // plane.
    std::memcpy(av->data[0], c.blocks[size_t(j)].data(), 8192);
    av->pts = pts;
    av->time_base = AVRational{1, 1000};
    f->frame = av;
    return f;
}

// Counts the send threads reported in the log; recordOnce needs it above zero before it pushes.
std::atomic<int> g_sendThreads{0};

// Polls every 200 microseconds without a timeout, so the condition must be one that another thread
// will make true.
template <typename Pred> void waitFor(Pred pred)
{
    while (!pred())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// One recording of the clip; seconds from the first frame to the closed files.
double recordOnce(Clip& c, int segmentS, int64_t* dropped)
{
    // Emptied before each recording, so files of an earlier round or segment setting do not pile
    // up.
    std::filesystem::remove_all(c.dir + "/vn");
    std::filesystem::create_directory(c.dir + "/vn");
    VnMediaRecorder rec;
    VnEncoderParamContext p;
    p.inWidth = p.width = kW;
    p.inHeight = p.height = kH;
    p.fps = kFps;
    p.crf = 23;
    p.maxrate = 8000000;
    p.bufsize = 16000000;
    p.audioChannels = 2;
    rec.setEncoderContext(p);
    rec.setPath(QString::fromStdString(c.dir + "/vn/VANTREL-REC-20261219-100000.mp4"));
    // Reset before startWork, or the count of the last round would end the wait too early.
    g_sendThreads = 0;
    rec.startWork(segmentS, false);
    // Taken while the recording runs and used again after stopWork, to read the drop counts.
    auto syncer = rec.syncer();
    // The locked pointers are kept for the whole function, so the two queues stay alive while they
    // are fed and polled.
    auto video = rec.getVideoSender().lock();
    auto audio = rec.getAudioSender().lock();
    // Frames queued before the send thread runs would be dropped by it.
    waitFor([] { return g_sendThreads.load() > 0; });
    video->push(picture(c, 0, 100000));  // the start drop
    waitFor([&] { return video->empty(); });
    const auto t0 = std::chrono::steady_clock::now();
    int j = 0;
    for (int i = 0; i < kFrames; ++i) {
        // Rounded to the nearest millisecond from the index: 101000, 101033, 101067. The clip
        // begins a full second after the start picture.
        const int64_t vpts = 101000 + (int64_t(i) * 1000 + kFps / 2) / kFps;
        // Sound due up to this picture's time goes in first, which keeps the two interleaved. At
        // 101033 the blocks for 101001 and 101022 are pushed and the one for 101043 waits. The
        // last picture, at 110967, is late enough for the last block, at 110963.
        for (; j < kAudioFrames && 101001 + int64_t(j) * 1024 / 48 <= vpts; ++j) {
            waitFor([&] { return audio->size() < 16; });
            audio->push(block(c, j, 101001 + int64_t(j) * 1024 / 48));
        }
        // Fed without drops: never more than the queues hold.
        waitFor([&] { return video->empty() && syncer->counters().queuedVideoFrames < 8; });
        video->push(picture(c, i, vpts));
    }
    // The picture passes through two queues, the recorder's and the syncer's, so both must be
    // empty, and the audio queue too, before stopWork.
    waitFor([&] { return video->empty() && audio->empty() && syncer->counters().queuedVideoFrames == 0; });
    rec.stopWork();
    const double s = seconds(std::chrono::steady_clock::now() - t0);
    *dropped = syncer->counters().videoDropCnt + syncer->audioCounters().dropCnt;
    return s;
}

double cliOnce(Clip& c, int segmentS)
{
    std::filesystem::remove_all(c.dir + "/cli");
    std::filesystem::create_directory(c.dir + "/cli");
    // Zero asks for one file, other values for the segment muxer. That muxer cuts at key frames,
    // which -g 30 places a second apart at 30 fps, so 2 s cuts can fall on one. The fragment flags
    // go through segment_format_options, as they belong to the inner MP4 muxer.
    const std::string out =
        segmentS > 0 ? " -f segment -segment_time " + std::to_string(segmentS) +
                           " -segment_format mp4 -segment_format_options movflags=frag_keyframe+empty_moov " + c.dir +
                           "/cli/seg%03d.mp4"
                     : " -movflags frag_keyframe+empty_moov " + c.dir + "/cli/one.mp4";
    const std::string cli = std::string(VN_FFMPEG_BIN) +
                            " -nostdin -y -v error -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 30 -i " + c.rawVideo +
                            " -f s32le -ar 48000 -ac 2 -i " + c.rawAudio +
                            " -c:v libx264 -preset faster -profile:v high -bf 0 -g 30 -coder 1 -crf 23"
                            " -maxrate 8000000 -bufsize 16000000 -c:a aac -b:a 128k" +
                            out;
    // Clearing the directory comes before the clock, as in recordOnce.
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cli.c_str()) != 0)
        return -1;
    return seconds(std::chrono::steady_clock::now() - t0);
}

// Discards Qt's messages, so console output neither costs time nor mixes with the results.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Alternating runs, best of each, so that a shared machine's load hits both alike.
void BM_RecorderPath(benchmark::State& state)
{
    const int segmentS = static_cast<int>(state.range(0));
    Clip& c = clip();
    qInstallMessageHandler(quiet);
    // Registered once for both rounds. The text must match the logged line exactly, or recordOnce
    // waits forever.
    VnCommonTools::registerLogCallback([](const std::string& text, int) {
        if (text.find("[videoSendThread] startded!") != std::string::npos)
            ++g_sendThreads;
    });
    for (auto _ : state) {
        double vn = 1e9;
        double ff = 1e9;
        int64_t dropped = 0;
        for (int round = 0; round < 2; ++round) {
            vn = std::min(vn, recordOnce(c, segmentS, &dropped));
            const double f = cliOnce(c, segmentS);
            if (f < 0) {
                state.SkipWithError("ffmpeg failed");
                break;
            }
            ff = std::min(ff, f);
        }
        // Speeds use the best round of each side, while the dropped count, video and audio
        // together, is that of the last round.
        state.counters["vn_fps"] = kFrames / vn;
        state.counters["cli_fps"] = kFrames / ff;
        state.counters["vn_over_cli"] = vn / ff;
        state.counters["dropped"] = static_cast<double>(dropped);
    }
    VnCommonTools::unregisterLogCallback();
    // Null brings back Qt's default handler.
    qInstallMessageHandler(nullptr);
}
// 0 records a single file and 2 cuts every two seconds; both share the clip built on first use.
BENCHMARK(BM_RecorderPath)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("segmentS")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
