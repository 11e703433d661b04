/*
 * Converts PCM frames from one sample format, rate and channel layout to another with
 * libswresample. Initialize() must succeed before Resample(), which writes into a single frame
 * whose sample memory is reallocated when a larger block needs it.
 */
#include "AudioResample.h"

#include <QDebug>
#include <cstdio>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

AudioResample::AudioResample(PcmParams in, PcmParams out) : in_(in), out_(out) {}

AudioResample::~AudioResample()
{
    swr_free(&swr_);
    if (frame_) {
        // av_samples_alloc() puts the planes in one block that the frame does not reference-count,
        // so it is freed through data[0] before the frame itself.
        av_freep(&frame_->data[0]);
        av_frame_free(&frame_);
    }
}

int AudioResample::Initialize()
{
    AVChannelLayout outLayout{}, inLayout{};
    av_channel_layout_from_mask(&outLayout, out_.channelLayout);
    av_channel_layout_from_mask(&inLayout, in_.channelLayout);
    const char* failure = nullptr;
    int ret = swr_alloc_set_opts2(&swr_, &outLayout, AVSampleFormat(out_.sampleFormat), out_.sampleRate,
                                  &inLayout, AVSampleFormat(in_.sampleFormat), in_.sampleRate, 0, nullptr);
    if (ret < 0 || !swr_)
        failure = "swr_alloc_set_opts2 failed";
    else if (swr_init(swr_) < 0)
        failure = "swr_init failed";
    else if (!(frame_ = av_frame_alloc()))
        failure = "av_frame_alloc failed";
    // The converter keeps its own copies of the layouts, so both are released on success and
    // failure alike.
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    if (failure) {
        std::fputs(failure, stdout);
        std::fflush(stdout);
        swr_free(&swr_);
        av_frame_free(&frame_);
        return -1;
    }
    capacity_ = 0;
    return 0;
}

AVFrame* AudioResample::Resample(AVFrame* in)
{
    if (!in)
        return nullptr;
    // An upper bound that includes samples still held inside the converter, so it can exceed the
    // plain rate ratio.
    const int needed = swr_ ? swr_get_out_samples(swr_, in->nb_samples) : -1;
    if (needed <= 0) {
        qCritical() << "swr_get_out_samples failed";
        return nullptr;
    }
    if (needed > capacity_) {
        av_freep(&frame_->data[0]);
        // Unref resets the frame's fields, so format, rate and layout are set again.
        av_frame_unref(frame_);
        frame_->format = out_.sampleFormat;
        frame_->sample_rate = out_.sampleRate;
        av_channel_layout_from_mask(&frame_->ch_layout, out_.channelLayout);
        // Stays zero until the allocation succeeds, so that a failed one is tried again on the
        // next call.
        capacity_ = 0;
        if (av_samples_alloc(frame_->data, frame_->linesize, frame_->ch_layout.nb_channels, needed,
                             AVSampleFormat(out_.sampleFormat), 1) < 0) {
            qCritical() << "av_samples_alloc failed";
            frame_->data[0] = nullptr;
            return nullptr;
        }
        frame_->nb_samples = needed;
        capacity_ = needed;
    }
    const int got =
        swr_convert(swr_, frame_->data, frame_->nb_samples, const_cast<const uint8_t**>(in->data), in->nb_samples);
    if (got <= 0) {
        qCritical() << "swr_convert failed";
        return nullptr;
    }
    frame_->nb_samples = got;
    frame_->pts = in->pts;
    frame_->pkt_dts = in->pkt_dts;
    return frame_;
}
