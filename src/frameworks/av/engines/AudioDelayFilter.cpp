/*
 * Holds audio frames in a queue until newer input shows that their delay has passed, and joins
 * pairs of frames into one. The delay line has no timer: time moves on only with the pts of the
 * frames given to handle(), which returns at most one frame per call. Times are compared in 48 kHz
 * ticks whatever time base a frame uses. The merger is separate and keeps one frame that it reuses
 * as its output.
 */
#include "AudioDelayFilter.h"

#include "VnFFmpegHelper.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>
#include <string>

namespace {

constexpr AVRational kMs{1, 1000};
constexpr AVRational k48k{1, 48000};

// A frame at 20 in a millisecond base gives 960 ticks. The frame must carry a valid time_base.
int64_t pts48(const AVFrame* f)
{
    return av_rescale_q(f->pts, f->time_base, k48k);
}

void freeFrame(AVFrame* f)
{
    av_frame_unref(f);
    av_frame_free(&f);
}

}  // namespace

// The delay is kept both in ms, for stamping, and in ticks, for comparing: 100 ms is 4800 ticks.
AudioDelayFilter::AudioDelayFilter(int32_t delayMs) : delayMs_(delayMs), delayPts_(av_rescale_q(delayMs, kMs, k48k)) {}

AudioDelayFilter::~AudioDelayFilter()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (AVFrame* f : frameQueue_)
        freeFrame(f);
    frameQueue_.clear();
}

int32_t AudioDelayFilter::delayMs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return delayMs_;
}

size_t AudioDelayFilter::queuedFrames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frameQueue_.size();
}

// Both forms of the delay change under one lock, so handle() never sees them disagree. Queued
// frames are not touched here; handle() judges them by the new delay.
bool AudioDelayFilter::setAudioDelay(int32_t delayMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    VnCommonTools::printLog("setAudioDelay, delayMs=" + std::to_string(delayMs), 0);
    delayMs_ = delayMs;
    delayPts_ = av_rescale_q(delayMs, kMs, k48k);
    return true;
}

AVFrame* AudioDelayFilter::handle(AVFrame* frame)
{
    if (!frame)
        return nullptr;
    // Frames without a positive pts cannot be placed in time, so they go back at once, undelayed
    // and unqueued.
    if (frame->pts <= 0)
        return frame;
    std::lock_guard<std::mutex> lock(mutex_);
    if (delayPts_ == 0)
        return frame;

    // After a cut from 200 to 100 ms, with the last frame released at 1000 ms (48000 ticks), a
    // queued frame at 880 ms would come out at 42240 + 4800 = 47040 and is dropped. One at 900 ms
    // gives exactly 48000 and stays.
    while (!frameQueue_.empty() && pts48(frameQueue_.front()) + delayPts_ < ptsPre_) {
        AVFrame* first = frameQueue_.front();
        VnCommonTools::printLog(
            "Drop from head, ptsPre_=" + std::to_string(ptsPre_) + ", durationPre_=" + std::to_string(durationPre_) +
                ", ptsFirst=" + std::to_string(pts48(first)) +
                ", durationFirst=" + std::to_string(first->pkt_duration) + ", delayPts_=" + std::to_string(delayPts_),
            0);
        frameQueue_.pop_front();
        freeFrame(first);
    }
    // The new frame gets the same test as the queue. It is freed here, so the caller must not use
    // it after a null return.
    const int64_t cur = pts48(frame);
    if (cur + delayPts_ < ptsPre_) {
        VnCommonTools::printLog(
            "Drop from cur, ptsPre_=" + std::to_string(ptsPre_) + ", durationPre_=" + std::to_string(durationPre_) +
                ", ptsCur=" + std::to_string(cur) + ", durationCur=" + std::to_string(frame->pkt_duration) +
                ", delayPts_=" + std::to_string(delayPts_),
            0);
        freeFrame(frame);
        return nullptr;
    }
    frameQueue_.push_back(frame);
    AVFrame* head = frameQueue_.front();
    const int64_t headPts = pts48(head);
    // With 100 ms of delay and a frame every 20 ms from 1000 ms on, the frames up to 1080 return
    // null. The one at 1100 releases the frame of 1000, and five stay queued.
    if (cur < headPts + delayPts_)
        return nullptr;
    frameQueue_.pop_front();
    // The delay is added in the time base of the frame itself, so a frame at 1000 in milliseconds
    // leaves stamped 1100.
    head->pts += av_rescale_q(delayMs_, kMs, head->time_base);
    ptsPre_ = headPts + delayPts_;
    // Length in 48 kHz ticks, used for the log lines above: 1024 samples at 44100 Hz become 1115.
    // A missing sample rate gives 0 instead of a division by zero.
    durationPre_ = head->sample_rate > 0 ? av_rescale(head->nb_samples, 48000, head->sample_rate) : 0;
    return head;
}

AudioMerge::AudioMerge() : frame_(av_frame_alloc()) {}

AudioMerge::~AudioMerge()
{
    av_frame_free(&frame_);
}

// Puts the samples of b after those of a and keeps the pts and properties of a. Neither input is
// freed. Only data[0] is copied, so planar formats with one plane per channel do not fit.
AVFrame* AudioMerge::mergeAudioFrames(AVFrame* a, AVFrame* b)
{
    if (!a || !b || !frame_)
        return nullptr;
    if (a->sample_rate != b->sample_rate || a->ch_layout.nb_channels != b->ch_layout.nb_channels ||
        a->format != b->format) {
        av_log(nullptr, AV_LOG_ERROR, "Frame parameters do not match.\n");
        return nullptr;
    }
    // Drops only our reference to the previous buffer; a clone returned earlier keeps its own.
    // Format, layout and sample count must be set again before av_frame_get_buffer(), which sizes
    // the buffer from them.
    av_frame_unref(frame_);
    av_frame_copy_props(frame_, a);
    av_channel_layout_copy(&frame_->ch_layout, &a->ch_layout);
    frame_->sample_rate = a->sample_rate;
    frame_->format = a->format;
    frame_->nb_samples = a->nb_samples + b->nb_samples;
    frame_->pkt_duration = a->pkt_duration + b->pkt_duration;
    frame_->pts = a->pts;
    frame_->time_base = a->time_base;
    if (av_frame_get_buffer(frame_, 0) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Could not allocate memory for output frame.\n");
        return nullptr;
    }
    // The line sizes stay those of the allocation, which covers both inputs.
    const int channels = a->ch_layout.nb_channels;
    // 480 samples of stereo S32 make 480 * 2 * 4 = 3840 bytes, which is also the offset where b
    // begins.
    const size_t bytesA =
        size_t(a->nb_samples) * size_t(channels) * size_t(av_get_bytes_per_sample(AVSampleFormat(a->format)));
    const size_t bytesB =
        size_t(b->nb_samples) * size_t(channels) * size_t(av_get_bytes_per_sample(AVSampleFormat(b->format)));
    std::memcpy(frame_->data[0], a->data[0], bytesA);
    std::memcpy(frame_->data[0] + bytesA, b->data[0], bytesB);
    return av_frame_clone(frame_);
}
