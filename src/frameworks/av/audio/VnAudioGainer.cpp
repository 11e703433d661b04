/*
 * Changes the volume of audio frames, and converts their format where needed, with a libavfilter
 * graph that runs from a buffer source through the volume filter to a buffer sink. Settings live
 * in a queue of contexts: the front one is in use, and each volume or input format change appends
 * a new one at the back. pushFrame moves to the newest context and builds its graph before feeding
 * the frame, and popFrame then fetches the result. The recursive mutex_ guards the queue and the
 * graphs, while the volume mode is an atomic beside them.
 */
#include "VnAudioGainer.h"

#include <QDebug>
#include <QString>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace {
QString errText(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof(buf));
    return QString::fromUtf8(buf);
}

// libavfilter takes layouts as text here, so the mask is turned into its name; the stereo mask 3
// becomes "stereo".
QString layoutText(uint64_t mask)
{
    AVChannelLayout layout{};
    av_channel_layout_from_mask(&layout, mask);
    char buf[64] = {0};
    av_channel_layout_describe(&layout, buf, sizeof(buf));
    av_channel_layout_uninit(&layout);
    return QString::fromUtf8(buf);
}

// `ret` is printed only when `withCode` is set, because a failed filter lookup has no error code.
// `extra` adds the layout text to the message.
void stepFailed(int step, const char* what, int ret = 0, bool withCode = false, const QString& extra = {})
{
    if (withCode) {
        if (extra.isEmpty())
            qCritical() << "[VnAudioGainer] InitlizeContext: Step" << step << what << ret << ", error:"
                        << errText(ret).toUtf8().constData();
        else
            qCritical() << "[VnAudioGainer] InitlizeContext: Step" << step << what << ret << ", ch_layout ="
                        << extra.toUtf8().constData() << ", error:" << errText(ret).toUtf8().constData();
    } else {
        qCritical() << "[VnAudioGainer] InitlizeContext: Step" << step << what;
    }
}
}  // namespace

VnAudioGainer::VnAudioGainer(QPointer<QObject> parent) : QObject(parent.data()) {}

VnAudioGainer::~VnAudioGainer()
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    // InitlizeContext is only run on the front context, so those queued behind it have no graph to
    // free.
    if (!contexts_.empty())
        ReleaseContext(contexts_.front());
    contexts_.clear();
}

VnAudioGainer::Context& VnAudioGainer::current()
{
    // An empty queue gets a default context first, so the returned reference is valid. Even a mere
    // read through this method can therefore fill the queue.
    if (contexts_.empty())
        contexts_.emplace_back();
    return contexts_.front();
}

VnAudioGainer::Context& VnAudioGainer::newest()
{
    if (contexts_.empty())
        contexts_.emplace_back();
    return contexts_.back();
}

double VnAudioGainer::getVolume() const
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    return const_cast<VnAudioGainer*>(this)->current().volume;
}

void VnAudioGainer::setVolume(double volume)
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    // Only the settings are copied, so the graph pointers stay with the context that owns them. On
    // an empty queue newest() adds a default first, which leaves two contexts, and two is the
    // count at which pushFrame builds a graph.
    Context c;
    const Context& n = newest();
    c.input = n.input;
    c.output = n.output;
    c.volume = volume;
    contexts_.push_back(c);
}

// Output format and volume carry over from the newest context rather than the one in use, so
// several changes made before the next pushFrame add up.
void VnAudioGainer::setInputFormat(const Format& format)
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    Context c;
    const Context& n = newest();
    c.input = format;
    c.output = n.output;
    c.volume = n.volume;
    contexts_.push_back(c);
}

// The mode is copied into a context just before its graph is built. Changing it alone leaves a
// running graph as it is until another setting brings a rebuild.
void VnAudioGainer::setVolumeSettingMode(VolumeSettingMode mode) { mode_.store(mode); }

bool VnAudioGainer::hasContext() const
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    return !contexts_.empty();
}

bool VnAudioGainer::hasNewContext() const
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    // The front context is the one in use, so more than one means that a change is waiting.
    return contexts_.size() > 1;
}

void VnAudioGainer::syncNewestContext()
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    while (contexts_.size() > 1)
        contexts_.pop_front();
}

void VnAudioGainer::pushFrame(AVFrame* frame)
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    if (contexts_.empty()) {
        const Context def = newest();
        Context c;
        if (frame) {
            c.input.sampleFormat = frame->format;
            c.input.sampleRate = frame->sample_rate;
            // Only a native-order layout stores its channels as a mask in this union; for other
            // orders 0 is passed on.
            c.input.channelLayout = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
        }
        c.output = def.output;
        c.volume = def.volume;
        contexts_.push_back(c);
        Context& cur = current();
        cur.mode = VolumeSettingMode(mode_.load());
        InitlizeContext(cur);
    } else if (contexts_.size() >= 2) {
        // The old graph is freed before its context is popped, as the pointer would be lost
        // otherwise. Output not yet popped from it goes too. Contexts in between are skipped, so
        // three volume changes since the last frame cost one rebuild.
        ReleaseContext(contexts_.front());
        while (contexts_.size() > 1)
            contexts_.pop_front();
        Context& cur = current();
        cur.mode = VolumeSettingMode(mode_.load());
        InitlizeContext(cur);
    }
    PushFrame(current(), frame);
}

// The caller owns the returned frame and must free it with av_frame_free. Null covers a missing
// graph, a sink with nothing ready and an error alike.
AVFrame* VnAudioGainer::popFrame()
{
    std::lock_guard<std::recursive_mutex> lk(mutex_);
    Context& cur = current();
    if (!cur.initialised)
        return nullptr;
    AVFrame* out = nullptr;
    if (PopFrame(cur, &out))
        return out;
    return nullptr;
}

bool VnAudioGainer::InitlizeContext(Context& ctx)
{
    if (ctx.initialised) {
        qDebug() << "[VnAudioGainer] InitlizeContext: already initialized, skip";
        return false;
    }
    const char* fmtName = av_get_sample_fmt_name(AVSampleFormat(ctx.input.sampleFormat));
    const QString srcArgs = QString("sample_rate=%1:sample_fmt=%2:channel_layout=%3")
                                .arg(ctx.input.sampleRate)
                                .arg(fmtName ? fmtName : "")
                                .arg(layoutText(ctx.input.channelLayout));
    // The first "volume" names the filter, the second its option. A value of 0.5 gives
    // "volume=volume=0.5000", and -6 in decibel mode gives "volume=volume=-6.0000dB". With four
    // decimals, finer differences are lost.
    const QString desc = ctx.mode == VOLUME_DB ? QString("volume=volume=%1dB").arg(ctx.volume, 0, 'f', 4)
                                               : QString("volume=volume=%1").arg(ctx.volume, 0, 'f', 4);
    ctx.graph = avfilter_graph_alloc();
    if (!ctx.graph) {
        qCritical() << "[VnAudioGainer] InitlizeContext: avfilter_graph_alloc() failed";
        return false;
    }
    int failedStep = 0;
    int ret = 0;
    AVFilterInOut* outputs = nullptr;
    AVFilterInOut* inputs = nullptr;
    // The loop runs once; it lets each failing step break out to the shared cleanup below, with
    // failedStep recording where it stopped.
    do {
        const AVFilter* abuffer = avfilter_get_by_name("abuffer");
        if (!abuffer) {
            stepFailed(1, "- avfilter_get_by_name(abuffer) failed");
            failedStep = 1;
            break;
        }
        ret = avfilter_graph_create_filter(&ctx.source, abuffer, "in", srcArgs.toUtf8().constData(), nullptr, ctx.graph);
        if (ret < 0) {
            stepFailed(1, "- avfilter_graph_create_filter(abuffer) failed, ret =", ret, true);
            failedStep = 1;
            break;
        }
        const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
        if (!abuffersink) {
            stepFailed(2, "- avfilter_get_by_name(abuffersink) failed");
            failedStep = 2;
            break;
        }
        ret = avfilter_graph_create_filter(&ctx.sink, abuffersink, "out", nullptr, nullptr, ctx.graph);
        if (ret < 0) {
            stepFailed(2, "- avfilter_graph_create_filter(abuffersink) failed, ret =", ret, true);
            failedStep = 2;
            break;
        }
        // The sink's format, layout and rate limits must be set before the graph is configured,
        // since the configuration step negotiates formats and inserts conversions to meet them.
        // The lists end with AV_SAMPLE_FMT_NONE here and -1 for the rates.
        const AVSampleFormat outFmts[] = {AVSampleFormat(ctx.output.sampleFormat), AV_SAMPLE_FMT_NONE};
        ret = av_opt_set_int_list(ctx.sink, "sample_fmts", outFmts, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) {
            stepFailed(3, "- av_opt_set_int_list(sample_fmts) failed, ret =", ret, true);
            failedStep = 3;
            break;
        }
        const QString outLayout = layoutText(ctx.output.channelLayout);
        ret = av_opt_set(ctx.sink, "ch_layouts", outLayout.toUtf8().constData(), AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) {
            stepFailed(4, "- av_opt_set(ch_layouts) failed, ret =", ret, true, outLayout);
            failedStep = 4;
            break;
        }
        const int outRates[] = {ctx.output.sampleRate, -1};
        ret = av_opt_set_int_list(ctx.sink, "sample_rates", outRates, -1, AV_OPT_SEARCH_CHILDREN);
        if (ret < 0) {
            stepFailed(5, "- av_opt_set_int_list(sample_rates) failed, ret =", ret, true);
            failedStep = 5;
            break;
        }
        outputs = avfilter_inout_alloc();
        inputs = avfilter_inout_alloc();
        if (!outputs || !inputs) {
            ret = AVERROR(ENOMEM);
            stepFailed(6, "- avfilter_graph_parse_ptr() failed, ret =", ret, true);
            failedStep = 6;
            break;
        }
        // The names are seen from the parsed text: the source is the open output that feeds the
        // chain's "in", and the sink is the open input that takes its "out". They are allocated
        // with av_strdup because avfilter_inout_free frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = ctx.source;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = ctx.sink;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        ret = avfilter_graph_parse_ptr(ctx.graph, desc.toUtf8().constData(), &inputs, &outputs, nullptr);
        if (ret < 0) {
            stepFailed(6, "- avfilter_graph_parse_ptr() failed, ret =", ret, true);
            failedStep = 6;
            break;
        }
        ret = avfilter_graph_config(ctx.graph, nullptr);
        if (ret < 0) {
            stepFailed(7, "- avfilter_graph_config() failed, ret =", ret, true);
            failedStep = 7;
            break;
        }
    } while (false);
    // The parser updates both lists, so what is left of them is freed here on success and failure
    // alike; null lists are accepted.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (failedStep) {
        qCritical() << "[VnAudioGainer] InitlizeContext: ✗ Initialization failed at step" << failedStep;
        // Freeing the graph also frees the filters in it, so the source and sink pointers must be
        // cleared with it.
        avfilter_graph_free(&ctx.graph);
        ctx.source = ctx.sink = nullptr;
        return false;
    }
    ctx.initialised = true;
    return true;
}

bool VnAudioGainer::PushFrame(Context& ctx, AVFrame* frame)
{
    // A null frame would mean end of stream to the buffer source; it is refused here, so the graph
    // is never flushed that way.
    if (!frame || !ctx.initialised)
        return false;
    // The flag leaves the caller's reference to the frame intact; without it the source would take
    // the reference over.
    const int ret = av_buffersrc_add_frame_flags(ctx.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    if (ret < 0) {
        qDebug() << "av_buffersrc_add_frame_flags failed" << errText(ret).toUtf8().constData();
        return false;
    }
    return true;
}

bool VnAudioGainer::PopFrame(Context& ctx, AVFrame** frame)
{
    if (!ctx.initialised || !frame)
        return false;
    AVFrame* f = av_frame_alloc();
    if (!f)
        return false;
    const int ret = av_buffersink_get_frame(ctx.sink, f);
    // A sink that needs more input also reports a negative code, so this is not always an error.
    // `*frame` is written only on success.
    if (ret < 0) {
        qDebug() << "av_buffersink_get_frame failed" << errText(ret).toUtf8().constData();
        av_frame_free(&f);
        return false;
    }
    *frame = f;
    return true;
}

// Also works on a context that was never initialised, since freeing a null graph does nothing. The
// settings stay, so the context could be initialised again.
void VnAudioGainer::ReleaseContext(Context& ctx)
{
    avfilter_graph_free(&ctx.graph);
    ctx.source = ctx.sink = nullptr;
    ctx.initialised = false;
}
