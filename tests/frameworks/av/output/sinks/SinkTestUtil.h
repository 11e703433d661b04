#pragma once

#include "OutputTestUtil.h"
#include "VnFrame.h"
#include "VnStream.h"
#include "VnSyncer.h"

#include <cmath>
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

// Feeds `ms` of media after kV0 (video at 30 fps, 1024-sample audio frames in time
// order), each video frame only after the syncer has sent the one before.
inline void feed(const outtest::LogSink& log, const vn::FrameSenderPointer& video, const vn::FrameSenderPointer& audio,
                 const std::shared_ptr<VnSyncer>& syncer, int64_t ms, int w = 160, int h = 120)
{
    auto v = video.lock();
    auto a = audio.lock();
    const auto sent = [&] { return syncer->counters().sentVideoFrames; };
    // Frames queued before the send thread runs are dropped by it.
    log.waitFor("========Thread [videoSendThread] startded!");
    v->push(videoFrame(w, h, kT0, 0));
    outtest::vnWait([&] { return v->empty(); });
    int audioFrames = 0;
    for (int k = 0; frameMs(k) <= kV0 + ms; ++k) {
        for (;;) {
            const int64_t pts = kV0 + 1 + (int64_t(audioFrames) * 1024) / 48;
            if (pts > frameMs(k))
                break;
            a->push(audioFrame(pts, int64_t(audioFrames) * 1024));
            ++audioFrames;
            outtest::vnWait([&] { return a->empty(); });
        }
        const int64_t before = sent();
        v->push(videoFrame(w, h, frameMs(k), k + 1));
        outtest::vnWait([&] { return syncer->counters().fatal || sent() > before; });
    }
}

}  // namespace sinktest
