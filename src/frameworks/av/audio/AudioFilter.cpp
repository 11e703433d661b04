/*
 * Builds a four-stage libavfilter graph that delays audio, and runs frames through it. The
 * constructor calls init(); process() then pushes a frame into source_ and pulls the delayed one
 * from sink_. A new delay is applied by tearing the graph down and building another, and between
 * the two process() finds null pointers and returns -1. init(), deinit() and process() each lock
 * mutex_ themselves, so none of them may be called with it held.
 */
#include "AudioFilter.h"

#include <QDebug>

#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace {
const char* errText(int code, char* buf, size_t n)
{
    av_strerror(code, buf, n);
    return buf;
}
}  // namespace

AudioFilter::AudioFilter(int sampleRate, int channels, unsigned long long channelLayout, AVSampleFormat fmt,
                         int delayMs)
    : sampleRate_(sampleRate), channels_(channels), channelLayout_(channelLayout), sampleFormat_(fmt)
{
    if (init(sampleRate, channels, channelLayout, fmt, delayMs) < 0) {
        deinit();
        qDebug() << "Error: Failed to initialize filter graph.";
    }
}

AudioFilter::~AudioFilter()
{
    std::lock_guard<std::mutex> lk(mutex_);
    freeGraphLocked();
}

// The caller holds mutex_. Freeing the graph also frees its filter contexts, so the stage pointers
// are nulled with it; process() relies on that to detect a missing graph.
void AudioFilter::freeGraphLocked()
{
    avfilter_graph_free(&graph_);
    source_ = sink_ = delayStage_ = formatStage_ = nullptr;
}

void AudioFilter::deinit()
{
    std::lock_guard<std::mutex> lk(mutex_);
    freeGraphLocked();
}

// Returns 0 or -1. A failure part way leaves the stages built so far in place, so the caller
// follows it with deinit(), as the constructor and updateDelay() do. graph_ is overwritten here,
// so an earlier graph must be released first.
int AudioFilter::init(int sampleRate, int channels, unsigned long long channelLayout, AVSampleFormat fmt, int delayMs)
{
    std::lock_guard<std::mutex> lk(mutex_);
    delay_ = delayMs;
    graph_ = avfilter_graph_alloc();
    if (!graph_) {
        qDebug() << "Error: Unable to create filter graph.";
        return -1;
    }
    // Null for an unknown format, which must not reach the %s conversions below.
    const char* fmtName = av_get_sample_fmt_name(fmt);
    char args[512];
    std::snprintf(args, sizeof(args), "sample_rate=%d:channel_layout=0x%llx:channels=%d:sample_fmt=%s", sampleRate,
                  channelLayout, channels, fmtName ? fmtName : "");
    qDebug() << "args:" << args;
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("abuffer"), "in", args, nullptr, graph_) < 0) {
        qDebug() << "Error: Unable to create abuffer filter.";
        return -1;
    }
    // adelay takes one delay per channel, separated by bars: 20 ms gives "20" for mono and "20|20"
    // for stereo. Any other channel count leaves the string empty and init() fails.
    char delayArgs[64] = {0};
    if (channels == 1)
        std::snprintf(delayArgs, sizeof(delayArgs), "%d", delayMs);
    else if (channels == 2)
        std::snprintf(delayArgs, sizeof(delayArgs), "%d|%d", delayMs, delayMs);
    if (delayArgs[0] == 0) {
        qDebug() << "Error: Unable to create adelay filter.";
        return -1;
    }
    qDebug() << "args:" << delayArgs;
    if (avfilter_graph_create_filter(&delayStage_, avfilter_get_by_name("adelay"), "delay", delayArgs, nullptr,
                                     graph_) < 0) {
        qDebug() << "Error: Unable to create adelay filter.";
        return -1;
    }
    const AVFilter* aformat = avfilter_get_by_name("aformat");
    if (!aformat) {
        qDebug() << "Error: aformat filter not found.";
        return -1;
    }
    // Pins the output to the input's sample format, since format negotiation in
    // avfilter_graph_config() may convert between stages.
    char fmtArgs[64];
    std::snprintf(fmtArgs, sizeof(fmtArgs), "sample_fmts=%s", fmtName ? fmtName : "");
    if (avfilter_graph_create_filter(&formatStage_, aformat, "aformat", fmtArgs, nullptr, graph_) < 0) {
        qDebug() << "Error: Unable to create aformat filter.";
        return -1;
    }
    if (avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_) <
        0) {
        qDebug() << "Error: Unable to create abuffersink filter.";
        return -1;
    }
    if (avfilter_link(source_, 0, delayStage_, 0) < 0) {
        qDebug() << "Error: Unable to link abuffer to adelay filter.";
        return -1;
    }
    if (avfilter_link(delayStage_, 0, formatStage_, 0) < 0) {
        qDebug() << "Error: Unable to link adelay to aformat filter.";
        return -1;
    }
    if (avfilter_link(formatStage_, 0, sink_, 0) < 0) {
        qDebug() << "Error: Unable to link adelay to abuffersink filter.";
        return -1;
    }
    if (avfilter_graph_config(graph_, nullptr) < 0) {
        qDebug() << "Error: Unable to configure filter graph.";
        return -1;
    }
    return 0;
}

// An unchanged delay keeps the running graph. Otherwise the audio still held in the old adelay
// stage is lost with it. No lock is taken here because deinit() and init() lock the non-recursive
// mutex_ in turn.
int AudioFilter::updateDelay(int delayMs)
{
    if (delayMs == delay_)
        return 0;
    deinit();
    if (init(sampleRate_, channels_, channelLayout_, sampleFormat_, delayMs) < 0) {
        deinit();
        qDebug() << "Error: Failed to initialize filter graph.";
        return -1;
    }
    return 0;
}

void AudioFilter::setDelay(int delayMs)
{
    if (updateDelay(delayMs) == -1)
        qDebug() << "Error: Failed to update delay filter.";
}

int AudioFilter::process(AVFrame* out, AVFrame* in)
{
    std::lock_guard<std::mutex> lk(mutex_);
    if (!source_ || !sink_ || !graph_)
        return -1;
    char buf[AV_ERROR_MAX_STRING_SIZE];
    // KEEP_REF makes the graph take its own reference, so the caller's frame stays intact; without
    // the flag the source would take over the reference and reset the frame.
    int ret = av_buffersrc_add_frame_flags(source_, in, AV_BUFFERSRC_FLAG_KEEP_REF);
    if (ret < 0) {
        qDebug() << "Error: Unable to send frame to filter graph, FFmpeg error:" << errText(ret, buf, sizeof(buf));
        return -1;
    }
    ret = av_buffersink_get_frame(sink_, out);
    if (ret < 0) {
        qDebug() << "Error: Unable to get frame from filter graph, FFmpeg error:" << errText(ret, buf, sizeof(buf));
        av_frame_unref(out);
        return -1;
    }
    out->time_base = in->time_base;
    return 0;
}
