/*
 * Opens a network stream, or an I/O context supplied through the hooks, prepares its video and
 * audio decoding and runs the capture on a thread of its own. open() connects, probes the streams
 * and sets up decoders and converters; startCapture() is refused until that has succeeded. Video
 * is required, while audio is dropped if its decoder cannot be set up. stop() joins the thread and
 * then frees the contexts, including those of a failed open. The delay filter and the audio
 * resampler are guarded by their own mutexes.
 */
#include "MediaCaptureImpl.h"

#include "AudioCaptureImpl.h"
#include "AudioDelayFilter.h"
#include "FramePool.h"
#include "VnCaptureProbes.h"
#include "VnEngineSupport.h"
#include "VnFFmpegHelper.h"
#include "VnMediaTool.h"
#include "VnRistInput.h"
#include "VnThreadName.h"

#include <algorithm>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

using Steady = std::chrono::steady_clock;

using vn_engine_text::format;
using vn_engine_text::str;

}  // namespace

// Runs with default hooks, so no custom I/O context is set unless Hooks itself provides one.
MediaCaptureImpl::MediaCaptureImpl(uint32_t deviceIndex, const char* name, const LogCallback& logCallback)
    : MediaCaptureImpl(deviceIndex, name, logCallback, Hooks{})
{}

// pts_ is built from hooks_, and members are initialised in the order the class declares them, so
// hooks_ has to be declared before pts_. The lambdas keep a pointer to this object, which ties
// pts_ and flow_ to its address. A null name becomes an empty string.
MediaCaptureImpl::MediaCaptureImpl(uint32_t deviceIndex, const char* name, const LogCallback& logCallback, Hooks hooks)
    : deviceIndex_(deviceIndex), name_(name ? name : ""), hooks_(std::move(hooks)),
      pts_(hooks_.nowMs, hooks_.zoneOffsetMs, [this](const std::string& line) { printLog(line, 0); }),
      flow_(deviceIndex, nullptr, [this](const std::string& line) { printLog(line, 0); })
{
    std::lock_guard<std::mutex> lock(logCbMutex_);
    logCb_ = logCallback;
}

// Joins the capture thread and frees the FFmpeg contexts while all members still exist.
MediaCaptureImpl::~MediaCaptureImpl()
{
    stop();
}

// These supply the register and unregister methods, such as unregisterVideoCallback() used in
// stop(). Each callback has its own mutex, so replacing one does not wait for another.
VN_ENGINE_CALLBACK(MediaCaptureImpl, VideoCallback, videoCb_, videoCbMutex_, const FrameCallback&)
VN_ENGINE_CALLBACK(MediaCaptureImpl, AudioCallback, audioCb_, audioCbMutex_, const FrameCallback&)
VN_ENGINE_CALLBACK(MediaCaptureImpl, LogCallback, logCb_, logCbMutex_, const LogCallback&)
VN_ENGINE_CALLBACK(MediaCaptureImpl, ScreenshotCallback, shotCb_, shotCbMutex_, const ScreenshotCallback&)
VN_ENGINE_CALLBACK(MediaCaptureImpl, ErrorCallback, errorCb_, errorCbMutex_, const ErrorCallback&)

void MediaCaptureImpl::printLog(const std::string& message, int code)
{
    std::lock_guard<std::mutex> lock(logCbMutex_);
    if (logCb_)
        logCb_(message, code);
}

// The text is read when the stream is opened, so a later change has no effect on a stream already
// open. It should hold a plain number of milliseconds: the RIST path converts it with atoi(),
// which turns other text into 0.
void MediaCaptureImpl::setRistBufferSize(const std::string& ms)
{
    ristBuffer_ = ms;
    printLog("Set RIST buf to: " + ms + "ms", 0);
}

// Time since the last open() with a URL, for the start-up log lines; -1 if there has been none.
// The steady clock keeps the figure right when the system time is changed.
int64_t MediaCaptureImpl::msSinceRistStart() const
{
    if (!ristStarted_)
        return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - ristStart_).count();
}

// Stores the requested format first, because the steps below read it from the members. On failure
// the contexts already made stay in place until stop(), and opened_ is not set.
bool MediaCaptureImpl::open(const MediaCaptureContext& context)
{
    if (context.url.empty()) {
        printLog("Stream URL is empty", 0);
        return false;
    }
    ristStart_ = Steady::now();
    ristStarted_ = true;
    printLog("[RIST-FIRST] start | bufferMs=" + ristBuffer_ + " | url=" + context.url, 0);
    requestedWidth_ = context.width;
    requestedHeight_ = context.height;
    requestedFps_ = context.fps;
    outSampleRate_ = context.sampleRate;
    outChannels_ = context.channels;
    audioDelay_ = context.audioDelayMs;
    flow_.setRequestedFps(requestedFps_);

    AVDictionary* options = nullptr;
    // options needs no cleanup here: openNetworkStream() frees the dictionary on each of its
    // return paths.
    if (!openNetworkStream(context.url, &options))
        return false;
    if (!initStreams())
        return false;
    // The filter is made even for a delay of 0, so that setAudioDelay() can raise it later.
    // Without an audio stream there is none, and setAudioDelay() returns false.
    if (audioStreamIndex_ >= 0)
        initAudioDelayFilter(audioDelay_);
    opened_ = true;
    printLog("MediaCaptureImpl::open succeeded, url: " + context.url, 0);
    return true;
}

// Chooses where the bytes come from: the I/O context of the hooks, the RIST receiver, or
// libavformat opening the URL itself. The first two carry MPEG-TS, so the demuxer is forced for
// them instead of probed.
bool MediaCaptureImpl::openNetworkStream(const std::string& url, AVDictionary** options)
{
    av_dict_set(options, "video_size", (str(requestedWidth_) + "x" + str(requestedHeight_)).c_str(), 0);
    av_dict_set(options, "framerate", str(requestedFps_).c_str(), 0);
    av_dict_set(options, "avoid_negative_ts", "1", 0);
    av_dict_set(options, "buffer_size", ristBuffer_.c_str(), 0);
    av_dict_set(options, "fflags", "nobuffer", 0);
    av_dict_set(options, "flags", "low_delay", 0);

    formatCtx_ = avformat_alloc_context();
    if (!formatCtx_) {
        av_dict_free(options);
        printLog("avformat_alloc_context failed", -1);
        return false;
    }
    formatCtx_->interrupt_callback.callback = &VnEngineIo<MediaCaptureImpl>::interrupt;
    formatCtx_->interrupt_callback.opaque = this;
    // Started before the RIST receiver is opened, so one time limit covers both that and
    // avformat_open_input().
    openInterruptCheck(av_gettime());
    setInterruptTime(10000000);

    const AVInputFormat* forced = nullptr;
    // Comes first, so with a custom context even a RIST URL does not open a receiver.
    if (hooks_.customIo) {
        formatCtx_->pb = hooks_.customIo;
        formatCtx_->flags |= AVFMT_FLAG_CUSTOM_IO;
        forced = av_find_input_format("mpegts");
    } else if (VnRistInput::isRistUrl(url)) {
        // Our librist receiver feeds the mpegts demuxer; the "buffer_size" option is ours.
        std::string error;
        // The receiver gets the same interrupt callback as the demuxer, so one abort reaches both.
        ristInput_ = VnRistInput::open(url, std::atoi(ristBuffer_.c_str()), formatCtx_->interrupt_callback, error);
        // A null value removes the entry. The buffer size has already gone to the receiver as a
        // number and must not reach the demuxer too.
        av_dict_set(options, "buffer_size", nullptr, 0);
        if (!ristInput_) {
            closeInterruptCheck();
            av_dict_free(options);
            // avformat_open_input() has not seen this context yet, so it has to be freed by hand.
            avformat_free_context(formatCtx_);
            formatCtx_ = nullptr;
            printLog("RIST input failed: " + error, AVERROR(EINVAL));
            return false;
        }
        // The I/O context belongs to ristInput_, which therefore has to outlive formatCtx_. The
        // flag below keeps libavformat from closing it.
        formatCtx_->pb = ristInput_->avio();
        formatCtx_->flags |= AVFMT_FLAG_CUSTOM_IO;
        forced = av_find_input_format("mpegts");
    }

    printLog("Opening input: " + url, 0);
    // Measures avformat_open_input() alone; the time spent opening the RIST receiver shows up only
    // in sinceStart.
    const auto t0 = Steady::now();
    const int ret = avformat_open_input(&formatCtx_, url.c_str(), forced, options);
    const int64_t cost = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t0).count();
    printLog("Opening input done", ret);
    printLog(format("[RIST-FIRST] openInput cost=%lldms | sinceStart=%lldms | bufferMs=%s | ret=%d", (long long)cost,
                    (long long)msSinceRistStart(), ristBuffer_.c_str(), ret),
             0);
    closeInterruptCheck();
    av_dict_free(options);
    // libavformat has already freed the context and set formatCtx_ to null. A RIST receiver stays
    // open until stop().
    if (ret != 0) {
        printLog("avformat_open_input failed: " + VnFFmpegHelper::err2str(ret), ret);
        if (ret == AVERROR_EXIT)
            printLog("avformat_open_input timeout!", 0);
        return false;
    }
    printLog("Stream opened successfully", 0);
    return true;
}

// Probes the input, picks the first video and the first audio stream and fills mediaParams_. It
// fails without a usable video stream of the requested size; a problem with the audio only removes
// the audio.
bool MediaCaptureImpl::initStreams()
{
    if (!formatCtx_)
        return false;
    openInterruptCheck(av_gettime());
    setInterruptTime(5000000);
    const int level = av_log_get_level();
    // The log level is global to the process, so FFmpeg messages from other engines are silenced
    // during the probe too. It is restored before the result is looked at, so a failed probe does
    // not leave it muted.
    av_log_set_level(AV_LOG_QUIET);
    const int ret = avformat_find_stream_info(formatCtx_, nullptr);
    av_log_set_level(level);
    closeInterruptCheck();
    printLog(format("[RIST-FIRST] findStreamInfo cost=%lldms | sinceStart=%lldms | ret=%d",
                    (long long)msSinceRistStart(), (long long)msSinceRistStart(), ret),
             0);
    if (ret < 0) {
        printLog("avformat_find_stream_info failed", ret);
        return false;
    }
    for (unsigned i = 0; i < formatCtx_->nb_streams; ++i) {
        AVStream* st = formatCtx_->streams[i];
        // The index test keeps the first stream of each kind; later ones are ignored.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && videoStreamIndex_ < 0) {
            videoStreamIndex_ = int32_t(i);
            videoStream_ = st;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audioStreamIndex_ < 0) {
            audioStreamIndex_ = int32_t(i);
            audioStream_ = st;
        }
    }
    if (videoStreamIndex_ < 0) {
        printLog("No video stream found", 0);
        return false;
    }
    if (!initVideoDecoder()) {
        printLog("Failed to init video decoder", 0);
        return false;
    }
    const int w = videoDecoder_->width, h = videoDecoder_->height;
    printLog("[RIST-RESOLUTION] Requested: " + str(requestedWidth_) + "x" + str(requestedHeight_) +
                 " | Actual: " + str(w) + "x" + str(h),
             0);
    // A stream of another size fails the open: 1280x720 arriving for a request of 1920x1080 ends
    // here, before the audio is set up.
    if (w != requestedWidth_ || h != requestedHeight_) {
        printLog("[RIST-RESOLUTION] WARNING: resolution mismatch! Requested " + str(requestedWidth_) + "x" +
                     str(requestedHeight_) + " but stream is " + str(w) + "x" + str(h) +
                     ", sws_scale will stretch/crop the output",
                 0);
        return false;
    }
    // Clearing index and stream together marks the audio as absent, so open() creates no delay
    // filter and the audio fields below are skipped.
    if (audioStream_ && !initAudioDecoder()) {
        printLog("Failed to init audio decoder, continuing without audio", 0);
        audioStreamIndex_ = -1;
        audioStream_ = nullptr;
    }
    mediaParams_.width = w;
    mediaParams_.height = h;
    mediaParams_.sampleRate = outSampleRate_;
    mediaParams_.channels = outChannels_;
    if (audioStreamIndex_ >= 0) {
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, outChannels_);
        // The mask is meaningful only for a native layout. For other orders the union holds
        // something else, so 0 is stored.
        mediaParams_.channelLayout = layout.order == AV_CHANNEL_ORDER_NATIVE ? int64_t(layout.u.mask) : 0;
        av_channel_layout_uninit(&layout);
        mediaParams_.sampleFormat = outSampleFormat_;
        mediaParams_.timeBase = audioStream_->time_base;
    }
    return true;
}

// Sets decoder as soon as it is allocated. If a later step fails, the context stays in the member
// passed in, and stop() frees it.
bool MediaCaptureImpl::openDecoder(AVStream* stream, AVCodecContext*& decoder, const char* title, const char* kind)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        printLog(std::string(title) + " codec not found", 0);
        return false;
    }
    decoder = avcodec_alloc_context3(codec);
    if (!decoder) {
        printLog(std::string("Failed to alloc ") + kind + " codec context", 0);
        return false;
    }
    int ret = avcodec_parameters_to_context(decoder, stream->codecpar);
    if (ret < 0) {
        printLog(std::string("Failed to copy ") + kind + " codec params", ret);
        return false;
    }
    ret = avcodec_open2(decoder, codec, nullptr);
    if (ret != 0) {
        printLog(std::string("Failed to open ") + kind + " codec", ret);
        return false;
    }
    return true;
}

// YUV420P is used as decoded, with no scaler. Any other known format gets a converter to YUV420P
// at the same size, so only the pixel format changes.
bool MediaCaptureImpl::initVideoDecoder()
{
    if (!openDecoder(videoStream_, videoDecoder_, "Video", "video"))
        return false;
    const AVPixelFormat fmt = videoDecoder_->pix_fmt;
    if (fmt == AV_PIX_FMT_YUV420P)
        return true;
    const char* fmtName = av_get_pix_fmt_name(fmt);
    printLog(std::string("pix_fmt is not YUV420P, need sws convert: ") + (fmtName ? fmtName : "unknown") + " (" +
                 str(fmt) + ")",
             0);
    // Catches a format the probe could not determine, such as AV_PIX_FMT_NONE (-1), before it
    // reaches sws_getContext().
    if (!av_pix_fmt_desc_get(fmt)) {
        printLog("Invalid pix_fmt, cannot init sws context: " + str(fmt), 0);
        return false;
    }
    if (!initVideoSwsContext(videoDecoder_->width, videoDecoder_->height, fmt, videoDecoder_->width,
                             videoDecoder_->height, AV_PIX_FMT_YUV420P)) {
        printLog("Failed to init sws context", 0);
        return false;
    }
    return true;
}

// Replaces any earlier scaler. On failure sws_ is null, not a pointer to the old one.
bool MediaCaptureImpl::initVideoSwsContext(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat)
{
    if (sws_) {
        sws_freeContext(sws_);
        sws_ = nullptr;
    }
    sws_ = sws_getContext(srcW, srcH, AVPixelFormat(srcFormat), dstW, dstH, AVPixelFormat(dstFormat), SWS_FAST_BILINEAR,
                          nullptr, nullptr, nullptr);
    if (!sws_) {
        printLog("sws_getContext failed", 0);
        return false;
    }
    return true;
}

// Opens the decoder and, if the source format is known, the resampler. A true return does not mean
// that swr_ exists: with no sample rate yet, it is left unset.
bool MediaCaptureImpl::initAudioDecoder()
{
    if (!openDecoder(audioStream_, audioDecoder_, "Audio", "audio"))
        return false;
    if (audioDecoder_->sample_rate <= 0) {
        // The stream-info read ended before an audio frame (a slow or late sender): the
        // resampler is set up from the first decoded frame instead.
        printLog("Audio parameters not known yet, the resampler follows the first decoded frame", 0);
        return true;
    }
    int inChannels = audioDecoder_->ch_layout.nb_channels;
    // A missing channel count is replaced by the output count, so a stereo output treats the
    // source as stereo.
    if (inChannels < 1) {
        inChannels = outChannels_;
        printLog("Source ch_layout.nb_channels invalid, using fallback: " + str(inChannels), 0);
    }
    if (!initAudioSwrContext(audioDecoder_->sample_rate, audioDecoder_->sample_fmt, inChannels, outSampleRate_,
                             outSampleFormat_, outChannels_)) {
        printLog("Failed to init swr context", 0);
        return false;
    }
    printLog("Audio decoder initialized: " + str(audioDecoder_->sample_rate) + "Hz, " + str(inChannels) + " channels",
             0);
    return true;
}

bool MediaCaptureImpl::initAudioSwrContext(int inRate, int inFormat, int inChannels, int outRate, int outFormat,
                                           int outChannels)
{
    std::lock_guard<std::mutex> lock(swrMutex_);
    return initAudioSwrContextLocked(inRate, inFormat, inChannels, outRate, outFormat, outChannels);
}

// The caller must hold swrMutex_. The lock is taken in the wrapper because std::mutex is not
// recursive, so code that already has it must call this form.
bool MediaCaptureImpl::initAudioSwrContextLocked(int inRate, int inFormat, int inChannels, int outRate, int outFormat,
                                                 int outChannels)
{
    swr_free(&swr_);
    // Reset to values no real source has, and filled in only after the resampler has opened. A
    // failed attempt therefore leaves no record of a source format that has no resampler.
    swrInRate_ = 0;
    swrInFormat_ = -1;
    swrInChannels_ = 0;
    AVChannelLayout inLayout{}, outLayout{};
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, outChannels);
    const bool ok =
        vnOpenResampler(&swr_, &outLayout, AVSampleFormat(outFormat), outRate, &inLayout, AVSampleFormat(inFormat),
                        inRate, [this](const char* text, int code) { printLog(text, code); });
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (!ok)
        return false;
    swrInRate_ = inRate;
    swrInFormat_ = inFormat;
    swrInChannels_ = inChannels;
    return true;
}

// Frames waiting in an earlier filter are freed when it is replaced.
void MediaCaptureImpl::initAudioDelayFilter(int ms)
{
    std::lock_guard<std::mutex> lock(delayMutex_);
    delayFilter_ = std::make_unique<AudioDelayFilter>(ms);
    audioDelay_ = ms;
}

void MediaCaptureImpl::deinitAudioDelayFilter()
{
    std::lock_guard<std::mutex> lock(delayMutex_);
    delayFilter_.reset();
}

// A negative delay is refused before the lock. With no filter, audioDelay_ stays as it was, so it
// matches the delay of the filter in use.
bool MediaCaptureImpl::setAudioDelay(int ms)
{
    if (ms < 0)
        return false;
    std::lock_guard<std::mutex> lock(delayMutex_);
    if (!delayFilter_)
        return false;
    audioDelay_ = ms;
    return delayFilter_->setAudioDelay(ms);
}

void MediaCaptureImpl::startCapture()
{
    if (!opened_) {
        printLog("Not initialized, cannot start capture", 0);
        return;
    }
    outputFrameCount_ = 0;
    firstKeySeen_ = false;
    flow_.resetForCapture();
    // Set before the thread is created, so the new thread cannot find it still false.
    running_ = true;
    captureThread_ = std::thread([this] { captureLoop(); });
}

// Flags and exitInterruptCheck() come before the join, since the thread may be blocked in a read
// that the join would have to wait out. Everything the thread uses is freed after the join. A
// second call finds null pointers and just logs again.
void MediaCaptureImpl::stop()
{
    running_ = false;
    stopRequested_ = true;
    exitInterruptCheck();
    // Removed before the join, so frames decoded while the thread winds down no longer reach the
    // owner. The log callback stays for the last message.
    unregisterVideoCallback();
    unregisterAudioCallback();
    if (captureThread_.joinable())
        captureThread_.join();
    {
        std::lock_guard<std::mutex> lock(delayMutex_);
        delayFilter_.reset();
    }
    {
        std::lock_guard<std::mutex> lock(swrMutex_);
        swr_free(&swr_);
    }
    if (sws_) {
        sws_freeContext(sws_);
        sws_ = nullptr;
    }
    avcodec_free_context(&audioDecoder_);
    avcodec_free_context(&videoDecoder_);
    if (formatCtx_)
        avformat_close_input(&formatCtx_);
    // Only after the demuxer is closed, because its pb belongs to this receiver.
    ristInput_.reset();
    opened_ = false;
    printLog("MediaCaptureImpl stopped", 0);
}

// Only files the request with screenshot_; no picture is taken on the calling thread by this
// method itself.
void MediaCaptureImpl::requestScreenshot(const std::string& directory, const std::string& name,
                                         const std::string& extension)
{
    screenshot_.request(directory, name, extension);
}

// Also clears outputFrameCount_, which startCapture() resets as well; the other three counters run
// on across a start unless they are cleared here.
void MediaCaptureImpl::resetFrameCounters()
{
    videoFrames_ = 0;
    audioFrames_ = 0;
    corruptVideoFrames_ = 0;
    outputFrameCount_ = 0;
}

// Each counter is loaded by itself, so during a capture the three numbers may not belong to the
// same instant.
void MediaCaptureImpl::printFrameCounters()
{
    printLog("Video frames: " + std::to_string(videoFrames_.load()) +
                 ", Audio frames: " + std::to_string(audioFrames_.load()) +
                 ", Corrupt video frames: " + std::to_string(corruptVideoFrames_.load()),
             0);
}

// The samples are not reference counted: the caller has to free data[0] with av_freep() before
// av_frame_free(), or they leak.
AVFrame* MediaCaptureImpl::createAudioFrame(int sampleRate, AVSampleFormat format, int channels, int samples)
{
    return AudioCaptureImpl::createAudioFrame(sampleRate, format, channels, samples);
}

// The result comes back through epochMs, so check the return value before using it. The state
// behind the conversion lives in pts_, which checkNetPtsWrap() also works on.
bool MediaCaptureImpl::tryInversePts(int64_t devicePts, int64_t& epochMs, const char* stream)
{
    return pts_.tryInversePts(devicePts, epochMs, stream);
}

void MediaCaptureImpl::checkNetPtsWrap(int64_t devicePts, const char* stream)
{
    pts_.checkNetPtsWrap(devicePts, stream);
}

// With a 90 kHz time base a pts of 180000 gives 2000 ms. A missing pts or stream gives 0, which a
// caller cannot tell from a real time of 0.
int64_t MediaCaptureImpl::streamPtsMs(int64_t pts, const AVStream* stream) const
{
    if (pts == AV_NOPTS_VALUE || !stream)
        return 0;
    return av_rescale_q(pts, stream->time_base, AVRational{1, 1000});
}
