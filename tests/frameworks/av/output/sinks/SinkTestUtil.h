#pragma once

#include "OutputTestUtil.h"
#include "VnFrame.h"
#include "VnStream.h"
#include "VnSyncer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace sinktest {

constexpr int64_t kT0 = 100000;      // first video frame: the syncer's start drop
constexpr int64_t kV0 = kT0 + 1000;  // first kept video frame

// Video frame k on the 30 fps grid, in ms.
inline int64_t frameMs(int k)
{
    return kV0 + int64_t(k) * 100 / 3;
}

// A canvas picture as the producers make it: planes from av_image_alloc, pts in ms.
inline vn::FramePointer videoFrame(int w, int h, int64_t ptsMs, int index, int format = 0)
{
    auto f = std::make_shared<vn::Frame>();
    f->kind = vn::Frame::VIDEO;
    f->index = 9999;
    f->pts = ptsMs;
    AVFrame* av = av_frame_alloc();
    av->format = format;
    av->width = w;
    av->height = h;
    av_image_alloc(av->data, av->linesize, w, h, static_cast<AVPixelFormat>(format), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            av->data[0][y * av->linesize[0] + x] = static_cast<uint8_t>((x * 3 + y * 5 + index * 7) & 0xff);
    const int chroma = format == AV_PIX_FMT_NV12 ? 1 : 2;
    for (int p = 1; p <= chroma; ++p)
        for (int y = 0; y < h / 2; ++y)
            std::memset(av->data[p] + y * av->linesize[p], 128, av->linesize[p]);
    av->pts = ptsMs;
    av->time_base = AVRational{1, 1000};
    f->frame = av;
    return f;
}

// Interleaved S32 stereo, 48 kHz: a 440 Hz tone, the right channel at half level.
inline vn::FramePointer audioFrame(int64_t ptsMs, int64_t phase, int samples = 1024, bool xrun = false)
{
    auto f = std::make_shared<vn::Frame>();
    f->kind = vn::Frame::AUDIO;
    f->pts = ptsMs;
    f->xrun = xrun;
    AVFrame* av = av_frame_alloc();
    av->format = AV_SAMPLE_FMT_S32;
    av->sample_rate = 48000;
    av_channel_layout_default(&av->ch_layout, 2);
    av->nb_samples = samples;
    av_frame_get_buffer(av, 0);
    auto* d = reinterpret_cast<int32_t*>(av->data[0]);
    for (int i = 0; i < samples; ++i) {
        const auto v = static_cast<int32_t>(0.3 * 2147483647.0 * std::sin(2.0 * M_PI * 440.0 * (phase + i) / 48000.0));
        d[2 * i] = v;
        d[2 * i + 1] = v / 2;
    }
    av->pts = ptsMs;
    av->time_base = AVRational{1, 1000};
    f->frame = av;
    return f;
}

// First time (s) at which the luma average of the video exceeds 128.
inline double flashTime(const std::string& file)
{
    const std::string text =
        outtest::run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -i '" + file +
                     "' -vf signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=- -an -f null - 2>&1");
    double t = -1;
    for (const auto& line : outtest::splitLines(text)) {
        if (line.rfind("frame:", 0) == 0) {
            const size_t at = line.find("pts_time:");
            t = at == std::string::npos ? -1 : std::atof(line.c_str() + at + 9);
        } else if (line.find("YAVG=") != std::string::npos && std::atof(line.c_str() + line.find('=') + 1) > 128) {
            return t;
        }
    }
    return -1;
}

// End of the first silence, where the beep begins (s).
inline double beepTime(const std::string& file)
{
    const std::string text = outtest::run(std::string(VN_FFMPEG_BIN) + " -nostdin -i '" + file +
                                          "' -map 0:a:0 -af silencedetect=n=-50dB:d=0.5 -f null - 2>&1");
    const size_t at = text.find("silence_end: ");
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + 13);
}

// A canvas picture of one grey level over the whole frame (16 black, 235 white).
inline vn::FramePointer greyPicture(int w, int h, int64_t ptsMs, bool white)
{
    auto f = videoFrame(w, h, ptsMs, 0);
    for (int y = 0; y < h; ++y)
        std::memset(f->frame->data[0] + y * f->frame->linesize[0], white ? 235 : 16, size_t(w));
    return f;
}

// Feeds media in time order (video at 30 fps, 1024-sample audio frames between the
// pictures), each video frame only after the syncer has sent the one before; `more`
// goes on from where the last call stopped.
class Feeder {
public:
    Feeder(const outtest::LogSink& log, const vn::FrameSenderPointer& video, const vn::FrameSenderPointer& audio,
           std::shared_ptr<VnSyncer> syncer, int w = 160, int h = 120)
        : log_(log), video_(video.lock()), audio_(audio.lock()), syncer_(std::move(syncer)), w_(w), h_(h),
          fromStart_(syncer_ && syncer_->recordsFromStart())
    {}
    void more(int64_t ms)
    {
        if (k_ < 0) {
            // Frames queued before the send thread runs are dropped by it. A recorder keeps
            // its first frame; a pusher drops its first second (kT0 to kV0).
            log_.waitFor("========Thread [videoSendThread] startded!");
            video_->push(fromStart_ ? videoFrame(w_, h_, frameMs(0), 1) : videoFrame(w_, h_, kT0, 0));
            outtest::vnWait([&] { return video_->empty(); });
            // A kept first frame is sent before the next is pushed, else every later wait
            // would be met by the frame before it and the last one left queued at a stop.
            if (fromStart_)
                outtest::vnWait([&] { return syncer_->counters().fatal || syncer_->counters().sentVideoFrames > 0; });
            k_ = fromStart_ ? 1 : 0;
        }
        const int64_t end = frameMs(k_) + ms;
        for (; frameMs(k_) <= end; ++k_) {
            for (;;) {
                const int64_t pts = kV0 + 1 + (int64_t(audioFrames_) * 1024) / 48;
                if (pts > frameMs(k_))
                    break;
                audio_->push(audioFrame(pts, int64_t(audioFrames_) * 1024));
                ++audioFrames_;
                outtest::vnWait([&] { return audio_->empty(); });
            }
            const int64_t before = syncer_->counters().sentVideoFrames;
            video_->push(videoFrame(w_, h_, frameMs(k_), k_ + 1));
            outtest::vnWait([&] { return syncer_->counters().fatal || syncer_->counters().sentVideoFrames > before; });
        }
    }

private:
    const outtest::LogSink& log_;
    std::shared_ptr<vn::FrameSender> video_;
    std::shared_ptr<vn::FrameSender> audio_;
    std::shared_ptr<VnSyncer> syncer_;
    int w_;
    int h_;
    bool fromStart_;
    int k_ = -1;
    int audioFrames_ = 0;
};

inline void feed(const outtest::LogSink& log, const vn::FrameSenderPointer& video, const vn::FrameSenderPointer& audio,
                 const std::shared_ptr<VnSyncer>& syncer, int64_t ms, int w = 160, int h = 120)
{
    Feeder(log, video, audio, syncer, w, h).more(ms);
}

}  // namespace sinktest
