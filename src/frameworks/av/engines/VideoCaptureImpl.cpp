/*
 * Opens one camera through FFmpeg, decodes its packets, scales each picture to the requested size
 * as YUV420P in a pool frame and hands that frame to registered callbacks. The expected order is
 * open, then startCapture, then stop. startCapture launches a capture thread that reads, decodes
 * and converts, plus a delivery thread when the jitter buffer is on; the two share frameBuffer_
 * under bufferMutex_. Frames belong to FramePoolManager until the video callback receives them,
 * and every path that does not reach that callback gives them back. Along the way the code tracks
 * whether the camera appears to be held by another application, and reports that through the
 * occupancy callback.
 */
#include "VideoCaptureImpl.h"

#include "FramePool.h"
#include "VnCaptureInput.h"
#include "VnCaptureProbes.h"
#include "VnEngineSupport.h"
#include "VnFFmpegHelper.h"
#include "VnMediaTool.h"
#include "VnThreadName.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdio>
#include <vector>

// Frees the dictionary on every way out of open, including the early failures. It is passed by
// reference, because a copy would free the same dictionary twice.
struct VideoCaptureImpl::OptionList {
    AVDictionary* dict = nullptr;
    ~OptionList() { av_dict_free(&dict); }
};

namespace {

// Millisecond time base: frame timestamps are rescaled to it before they leave processFrame.
constexpr AVRational kMs{1, 1000};
constexpr int kMaxDecodeErrors = 30;
constexpr int kIoBufferSize = 4096;
// Shared by all captures in the process and bumped from their separate capture threads, hence
// atomic.
std::atomic<uint64_t> g_decodedFrames{0};

using vn_engine_text::str;

std::string flag(bool v)
{
    return v ? "1" : "0";
}

// Microseconds as milliseconds with one truncated decimal.
std::string msText(int64_t us)
{
    // For example, 33333 gives 33 and 333 / 100 = 3, so the text is "33.3".
    return std::to_string(us / 1000) + "." + std::to_string((us % 1000) / 100);
}

int64_t steadyUs()
{
    // This clock has a different origin from av_gettime, so a value from one must not be
    // subtracted from a value of the other. It is used here for decode cost, which a change of the
    // system time must not distort.
    return av_gettime_relative();
}

const char* pixName(int fmt)
{
    // The name is null for an unknown format. Callers append the result to a std::string or print
    // it with %s, neither of which may be given null.
    const char* n = av_get_pix_fmt_name(AVPixelFormat(fmt));
    return n ? n : "?";
}

}  // namespace

VideoCaptureImpl::VideoCaptureImpl(uint32_t camIndex, const char*, LogCallback log) : camIndex_(camIndex)
{
    std::lock_guard<std::mutex> lock(logMutex_);
    logCallback_ = std::move(log);
}

VideoCaptureImpl::~VideoCaptureImpl()
{
    // Both threads use this object, and destroying a std::thread that is still joinable terminates
    // the process, so they have to be joined before the members go.
    stop();
}

// Each callback has a mutex of its own, so a video callback that runs for a long time under
// videoMutex_ does not block the logging or preview callbacks.
VN_ENGINE_CALLBACK(VideoCaptureImpl, LogCallback, logCallback_, logMutex_, LogCallback)
VN_ENGINE_CALLBACK(VideoCaptureImpl, VideoCallback, videoCallback_, videoMutex_, FrameCallback)
VN_ENGINE_CALLBACK(VideoCaptureImpl, RawPreviewCallback, rawPreviewCallback_, rawPreviewMutex_, FrameCallback)
VN_ENGINE_CALLBACK(VideoCaptureImpl, ScreenshotCallback, screenshotCallback_, screenshotMutex_, ScreenshotCallback)
VN_ENGINE_CALLBACK(VideoCaptureImpl, OccupancyCallback, occupancyCallback_, occupancyMutex_, OccupancyCallback)
VN_ENGINE_CALLBACK(VideoCaptureImpl, CaptureStoppedCallback, captureStoppedCallback_, stoppedMutex_,
                   CaptureStoppedCallback)

void VideoCaptureImpl::printLog(const std::string& message, int32_t code)
{
    // The callback runs with logMutex_ held. A log receiver must therefore not call back into a
    // method that logs, such as stop, or the thread would wait for itself.
    std::lock_guard<std::mutex> lock(logMutex_);
    if (logCallback_)
        logCallback_(message, code);
}

std::string VideoCaptureImpl::elapsedText(int64_t startUs) const
{
    // startUs must come from av_gettime, in microseconds; the result is whole milliseconds.
    return str((av_gettime() - startUs) / 1000);
}

// Runs the three steps in order and stops at the first that fails. Whatever a failed step had
// already opened stays in the members until the next open, stop or the destructor releases it.
// Since it frees the contexts the capture thread works on, capture has to be stopped before it is
// called.
bool VideoCaptureImpl::open(const char* uniqueId, std::pair<int, int> size, int32_t fps)
{
    if (!uniqueId)
        return false;
    const int64_t start = av_gettime();
    printLog("[OCCUPY][TRACE] open enter, camIndex=" + str(camIndex_) + " resolution=" + str(size.first) + "x" +
                 str(size.second) + " fps=" + str(fps),
             0);
    // Stored before initVideo, which builds the scaler for this size; processFrame later asks the
    // pool for frames of the same size.
    reqWidth_ = size.first;
    reqHeight_ = size.second;
    // A second attempt starts from nothing: what a failed first one opened goes first.
    releaseContexts();
    opened_ = false;

    // Logs the step and returns false, so each caller can leave with a single return statement.
    auto failed = [&](const char* step) {
        printLog(std::string("[OCCUPY][TRACE] open failed at ") + step + ", camIndex=" + str(camIndex_) +
                     " elapsedMs=" + elapsedText(start) + " inUse=" + flag(cameraInUse_),
                 -1);
        return false;
    };
    OptionList options;
    if (!prepareUsbVideoDevice(size, fps, options))
        return failed("prepareUsbVideoDevice");
    if (!openVideoDevice(uniqueId, size, fps, options))
        return failed("openVideoDevice");
    if (!initVideo())
        return failed("initVideo");

    // The stream's average rate counts only between 1 and 240, rounded to the nearest integer:
    // 30000/1001 is 29.97 and becomes 30. A rate of 1000 leaves rounded at 0, although the log
    // still shows the raw figure.
    int rounded = 0;
    std::string avgText = "n/a";
    if (videoStream_) {
        const AVRational r = videoStream_->avg_frame_rate;
        if (r.num > 0 && r.den > 0) {
            const double x = double(r.num) / r.den;
            if (x >= 1.0 && x <= 240.0)
                rounded = int(x + 0.5);
            avgText = std::to_string(x);
        } else {
            avgText = std::to_string(0.0);
        }
    }
    // The first usable value wins: expectedFps_, then the stream's rate, then the requested fps if
    // it is 1 to 240, then 30. The result is therefore at least 1, which startCapture needs
    // because it divides by it.
    targetFps_ = expectedFps_ > 0 ? expectedFps_ : rounded > 0 ? rounded : (fps >= 1 && fps <= 240) ? fps : 30;
    printLog("[JitterBuffer] targetFps=" + str(targetFps_) + " (avg_frame_rate=" + avgText + ", openFps=" + str(fps) +
                 ", expectedFps=" + str(expectedFps_) + ")",
             0);
    // Comes after the choice of targetFps_, which it prints.
    printStreamInfo();
    opened_ = true;
    printLog("[OCCUPY][TRACE] open done, camIndex=" + str(camIndex_) + " elapsedMs=" + elapsedText(start) +
                 " targetFps=" + str(targetFps_) + " inUse=" + flag(cameraInUse_),
             0);
    return true;
}

bool VideoCaptureImpl::prepareUsbVideoDevice(std::pair<int, int>, int32_t, OptionList& options)
{
    // The device's own options (size, rate, pixel format) come with its capture input
    // at the device open; these hold for every input.
    av_dict_set(&options.dict, "avoid_negative_ts", "1", 0);
    // The demuxer then stamps packets with the wall clock at arrival instead of the device's own
    // time, so they can be compared with av_gettime.
    av_dict_set(&options.dict, "use_wallclock_as_timestamps", "1", 0);
    return true;
}

bool VideoCaptureImpl::openVideoDevice(const char* uniqueId, std::pair<int, int> size, int32_t fps, OptionList& options)
{
    // A negative index means the device was not found; the capture backend is then not asked at
    // all.
    const int index = getVideoCaptureIndex(uniqueId);
    std::optional<vn::os::capture::CaptureInput> in;
    if (index >= 0)
        in = vn::os::capture::captureInputBackend()->videoInput(uniqueId, size.first, size.second, fps);
    if (index < 0 || !in) {
        printLog("not found capture device", 0);
        return false;
    }
    // Device formats can be found by name only once libavdevice has registered them.
    avdevice_register_all();
    inputFormat_ = av_find_input_format(in->format.c_str());
    if (!inputFormat_) {
        printLog("no input format " + in->format, -1);
        return false;
    }
    // A device option replaces a general one that has the same key.
    for (const auto& [key, value] : in->options)
        av_dict_set(&options.dict, key.c_str(), value.c_str(), 0);
    std::string text = "[OpenOptions]";
    const AVDictionaryEntry* e = nullptr;
    // An empty key with the ignore-suffix flag matches every entry, and passing the previous entry
    // back moves on to the next.
    while ((e = av_dict_get(options.dict, "", e, AV_DICT_IGNORE_SUFFIX)))
        text += std::string(" ") + e->key + "=" + e->value;
    printLog(text, 0);
    // Kept in a member because it is needed beyond this function: the read callback registered
    // below works through this object for as long as the format context is open.
    input_ = std::make_unique<vn::os::capture::CaptureInput>(std::move(*in));

    const std::string address = input_->reader ? std::string("reader:") + str(index) : input_->url;
    printLog(std::string("uvcUniqueId-->listDeviceIndex: ") + uniqueId + "," + str(index), 0);
    videoFmtCtx_ = avformat_alloc_context();
    if (!videoFmtCtx_) {
        printLog("[OCCUPY][TRACE] avformat_alloc_context failed, camIndex=" + str(camIndex_), -1);
        return false;
    }
    // Set before the open call, since that call can block on the device and FFmpeg polls this
    // callback to learn whether to give up. It holds a raw pointer to this object, which must
    // outlive the context.
    videoFmtCtx_->interrupt_callback.callback = &VnEngineIo<VideoCaptureImpl>::interrupt;
    videoFmtCtx_->interrupt_callback.opaque = this;
    if (input_->nonBlocking)
        videoFmtCtx_->flags |= AVFMT_FLAG_NONBLOCK;
    if (input_->reader) {
        // The buffer has to come from av_malloc, because FFmpeg may free it and put another in its
        // place. Once the I/O context exists, it must be reached through ioCtx_->buffer, not
        // through this local pointer.
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        ioCtx_ = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, this, &VnEngineIo<VideoCaptureImpl>::read,
                                             nullptr, nullptr)
                        : nullptr;
        if (!ioCtx_) {
            // Without a context nobody else holds the buffer. av_free accepts null, so this also
            // covers a failed av_malloc.
            av_free(buffer);
            printLog("[OCCUPY][TRACE] avio_alloc_context failed, camIndex=" + str(camIndex_), -1);
            return false;
        }
        videoFmtCtx_->pb = ioCtx_;
        // Tells FFmpeg that the I/O context belongs to the caller, so closing the input leaves it
        // alone and releaseContexts frees it.
        videoFmtCtx_->flags |= AVFMT_FLAG_CUSTOM_IO;
    }

    openInterruptCheck(av_gettime());
    setInterruptTime(5000000);
    printLog("before avformat_open_input videoDevice:" + address, 0);
    const int64_t t0 = av_gettime();
    // On failure FFmpeg frees the format context and sets videoFmtCtx_ to null. ioCtx_ and input_
    // survive that and are released later by releaseContexts.
    const int ret =
        avformat_open_input(&videoFmtCtx_, input_->reader ? "" : input_->url.c_str(), inputFormat_, &options.dict);
    printLog("after avformat_open_input videoDevice:" + address + " ret=" + str(ret) +
                 " elapsedMs=" + str((av_gettime() - t0) / 1000) + " camIndex=" + str(camIndex_),
             0);
    closeInterruptCheck();
    // After the open the dictionary holds the entries that no one consumed. Freeing sets the
    // pointer to null, so the destructor of OptionList finds nothing left to free.
    av_dict_free(&options.dict);
    if (ret != 0) {
        printLog("avformat_open_input failed," + VnFFmpegHelper::err2str(ret) + "," + address, ret);
        // Only EBUSY marks the camera as in use here; other errors leave cameraInUse_ as it was.
        if (ret == AVERROR(EBUSY)) {
            // The device node is held by another application.
            lastOpenError_ = ret;
            cameraInUse_ = true;
            printLog("Device already in use by other application", 0);
        }
        return false;
    }
    cameraInUse_ = false;
    return true;
}

bool VideoCaptureImpl::initVideo()
{
    printLog("initVideo started", 0);
    if (!videoFmtCtx_) {
        printLog("videoFmtCtx_ == nullptr", -1);
        return false;
    }
    openInterruptCheck(av_gettime());
    setInterruptTime(3000000);
    printLog("avformat_find_stream_info started", 0);
    const int64_t t0 = av_gettime();
    int ret = avformat_find_stream_info(videoFmtCtx_, nullptr);
    printLog("avformat_find_stream_info finished, ret=" + str(ret) + " elapsedMs=" + str((av_gettime() - t0) / 1000) +
                 " nb_streams=" + str(videoFmtCtx_->nb_streams) + " camIndex=" + str(camIndex_),
             0);
    // Taken before the check is closed. It tells a probe that was cut off by the time limit from
    // one that failed by itself: only the first is read as a sign that another application holds
    // the camera.
    const bool fired = isInterrupted();
    closeInterruptCheck();
    if (ret < 0) {
        if (fired) {
            printLog("avformat_find_stream_info timeout, device may be occupied", AVERROR_EXIT);
            cameraInUse_ = true;
        } else {
            printLog("video avformat_find_stream_info failed, " + VnFFmpegHelper::err2str(ret), ret);
        }
        return false;
    }
    // The limit may pass while the probe still ends with a usable result; success then counts for
    // more than the elapsed time.
    if (fired)
        printLog("avformat_find_stream_info slow but succeeded, continuing", 0);
    // The first video stream is used. videoCapture drops packets that carry another index.
    videoIndex_ = -1;
    for (unsigned i = 0; i < videoFmtCtx_->nb_streams; ++i) {
        if (videoFmtCtx_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoIndex_ = int(i);
            break;
        }
    }
    if (videoIndex_ < 0) {
        printLog("videoIndex_ == -1", -1);
        return false;
    }
    videoStream_ = videoFmtCtx_->streams[videoIndex_];
    // Without a decoder for the codec id the context stays null, so one test covers both a missing
    // decoder and a failed allocation.
    const AVCodec* codec = avcodec_find_decoder(videoStream_->codecpar->codec_id);
    videoCodecCtx_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!videoCodecCtx_) {
        printLog("video avcodec_alloc_context3 failed", -1);
        return false;
    }
    ret = avcodec_parameters_to_context(videoCodecCtx_, videoStream_->codecpar);
    if (ret < 0) {
        printLog("video avcodec_parameters_to_context failed, " + VnFFmpegHelper::err2str(ret), ret);
        return false;
    }
    printLog("avcodec_open2 started", 0);
    ret = avcodec_open2(videoCodecCtx_, codec, nullptr);
    printLog("avcodec_open2 finished, thread_count=" + str(videoCodecCtx_->thread_count) +
                 " thread_type=" + str(videoCodecCtx_->thread_type),
             0);
    if (ret != 0) {
        printLog("video avcodec_open2 failed, " + VnFFmpegHelper::err2str(ret), ret);
        return false;
    }
    const char* codecName = avcodec_get_name(videoCodecCtx_->codec_id);
    const AVRational avg = videoStream_->avg_frame_rate;
    printLog("[OCCUPY][TRACE] stream info: camIndex=" + str(camIndex_) + " videoIndex=" + str(videoIndex_) + " codec=" +
                 (codecName ? codecName : "?") + " " + str(videoCodecCtx_->width) + "x" + str(videoCodecCtx_->height) +
                 " pix_fmt=" + pixName(videoCodecCtx_->pix_fmt) + " want=" + str(reqWidth_) + "x" + str(reqHeight_) +
                 " avgFps=" + std::to_string(avg.den > 0 ? double(avg.num) / avg.den : 0.0),
             0);
    // Builds the scaler early, so an unsupported conversion fails the open rather than the first
    // frame. processFrame checks it again for each picture, as the decoded size or format can
    // differ from what the codec parameters announced.
    if (!ensureSwsContext(videoCodecCtx_->width, videoCodecCtx_->height, videoCodecCtx_->pix_fmt, reqWidth_, reqHeight_,
                          AV_PIX_FMT_YUV420P))
        return false;
    printLog("initVideo finished", 0);
    return true;
}

// Keeps the current scaler while source and destination size and format are unchanged, and
// rebuilds it otherwise. For example, a camera that switches from 1280x720 to 640x480 gets a new
// scaler on the first smaller frame.
bool VideoCaptureImpl::ensureSwsContext(int srcW, int srcH, int srcFmt, int dstW, int dstH, int dstFmt)
{
    const int key[6] = {srcW, srcH, srcFmt, dstW, dstH, dstFmt};
    // swsKey_ has meaning only while swsCtx_ is set. After releaseContexts or a failed build the
    // pointer is null, so an old key that happens to match is not trusted.
    if (swsCtx_ && std::equal(key, key + 6, swsKey_))
        return true;
    sws_freeContext(swsCtx_);
    swsCtx_ = sws_getContext(srcW, srcH, AVPixelFormat(srcFmt), dstW, dstH, AVPixelFormat(dstFmt), SWS_FAST_BILINEAR,
                             nullptr, nullptr, nullptr);
    if (!swsCtx_) {
        printLog("sws_getContext failed", 0);
        return false;
    }
    // Recorded only after success, so the key always describes the scaler that exists.
    std::copy(key, key + 6, swsKey_);
    return true;
}

void VideoCaptureImpl::printStreamInfo()
{
    if (!videoStream_)
        return;
    // Needs videoStream_, but tolerates a missing codec context by printing "?" and zeros.
    const AVCodecDescriptor* desc = videoCodecCtx_ ? avcodec_descriptor_get(videoCodecCtx_->codec_id) : nullptr;
    const AVRational a = videoStream_->avg_frame_rate;
    const AVRational r = videoStream_->r_frame_rate;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "[StreamInfo] cam=%u codec=%s %dx%d pix=%s avgFps=%.3f rFps=%.3f timeBase=%d/%d targetFps=%d "
                  "jitter=%d",
                  camIndex_, desc && desc->name ? desc->name : "?", videoCodecCtx_ ? videoCodecCtx_->width : 0,
                  videoCodecCtx_ ? videoCodecCtx_->height : 0, videoCodecCtx_ ? pixName(videoCodecCtx_->pix_fmt) : "?",
                  a.den < 1 ? 0.0 : double(a.num) / a.den, r.den < 1 ? 0.0 : double(r.num) / r.den,
                  videoStream_->time_base.num, videoStream_->time_base.den, targetFps_, enableJitterBuffer_ ? 1 : 0);
    printLog(buf, 0);
}

// Decides whether a read that ended early means that another application has the camera. That
// holds only if not one video packet has arrived since startCapture and nobody asked to stop: a
// camera that delivered 200 packets and then failed is not tagged. Returns true when it tagged the
// camera and sent the notice.
bool VideoCaptureImpl::tagOccupiedIfNoPacket(const std::string& reason, int ret, int64_t blockedUs)
{
    const int count = packetCount_.load();
    const bool stopped = stopRequested_.load();
    printLog("[OCCUPY][TRACE] read exit: reason=" + reason + " ret=" + str(ret) + " blockMs=" + str(blockedUs / 1000) +
                 " packets=" + str(count) + " stopRequested=" + flag(stopped) + " camIndex=" + str(camIndex_),
             ret);
    if (stopped || count != 0)
        return false;
    cameraInUse_ = true;
    occupancyReported_ = true;
    printLog("[OCCUPY] no frame before " + reason + ", tag as third-party occupied, camIndex=" + str(camIndex_), ret);
    notifyOccupancy(true);
    return true;
}

void VideoCaptureImpl::notifyOccupancy(bool occupied)
{
    vnCallUnlocked(occupancyMutex_, occupancyCallback_, occupied);
}

void VideoCaptureImpl::notifyCaptureStopped()
{
    vnCallUnlocked(stoppedMutex_, captureStoppedCallback_);
}

// Frees everything open has built and can be called repeatedly, as each pointer ends up null. The
// capture thread must not be running, since it uses these contexts without a lock.
void VideoCaptureImpl::releaseContexts()
{
    if (videoFmtCtx_) {
        VnDshowQueueProbe::onClose(videoFmtCtx_);
        // Goes first: closing may still use the I/O context and the input behind it, so those two
        // are released afterwards.
        avformat_close_input(&videoFmtCtx_);
    }
    if (ioCtx_) {
        // avio_context_free does not free the buffer, and it may no longer be the one allocated at
        // open, so it is released through the context.
        av_freep(&ioCtx_->buffer);
        avio_context_free(&ioCtx_);
    }
    input_.reset();
    avcodec_free_context(&videoCodecCtx_);
    sws_freeContext(swsCtx_);
    swsCtx_ = nullptr;
    inputFormat_ = nullptr;
    videoStream_ = nullptr;
    videoIndex_ = -1;
}

void VideoCaptureImpl::startCapture()
{
    // opened_ becomes true as the last step of open, when the contexts and targetFps_ are in
    // place. A capture that has already run must be stopped first, as assigning to a std::thread
    // that is still joinable terminates the process.
    if (!opened_) {
        printLog("startCapture: not opened, skip", 0);
        return;
    }
    enqueueFrameCount_ = 0;
    consecutiveDecodeErrors_ = 0;
    printLog("[JitterBuffer] camIndex=" + str(camIndex_) +
                 " enableJitterBuffer=" + (enableJitterBuffer_ ? "true" : "false") + " targetFps=" + str(targetFps_),
             0);
    // At 30 fps this is 33333 microseconds. It is set before the delivery thread starts, which
    // reads it once at the top of its loop function.
    frameIntervalUs_ = 1000000 / targetFps_;
    // Delivery begins once three frames are queued, about 100 ms at 30 fps. deliveryLoop can raise
    // the depth to five, and only a new start brings it back to three.
    jitterDepth_ = 3;
    filling_ = true;
    firstWindow_ = FirstWindow{};
    if (enableJitterBuffer_) {
        // Set before the thread exists, because the loop would otherwise see false and end at
        // once. The same holds for working_ and the capture thread below.
        deliveryRunning_ = true;
        deliveryThread_ = std::thread(&VideoCaptureImpl::deliveryLoop, this);
    }
    stopRequested_ = false;
    packetCount_ = 0;
    occupancyReported_ = false;
    firstPacketSeen_ = false;
    cameraInUse_ = false;
    printLog("[OCCUPY][TRACE] startCapture: counters reset, camIndex=" + str(camIndex_) +
                 " targetFps=" + str(targetFps_) + " jitterBuffer=" + flag(enableJitterBuffer_),
             0);
    working_ = true;
    captureThread_ = std::thread(&VideoCaptureImpl::videoCapture, this);
}

// Body of the capture thread. It ends when working_ is cleared, on end of file, an I/O error,
// device removal, an interrupted read or too many decode errors. Every one of these ways leads
// through the same exit, which frees the packet and frame, clears working_ and sends the stopped
// notice.
void VideoCaptureImpl::videoCapture()
{
    vnSetThreadName("[AV][video capture]");
    printLog("[Thread] videoCapture started", 0);
    const int64_t threadStart = av_gettime();
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t retryCount = 0;
    int64_t prevReadEnd = 0, outsideUs = 0, insideUs = 0, loops = 0, decodeUs = 0, decoded = 0;
    const AVRational tb = videoStream_ ? videoStream_->time_base : AVRational{1, 1000000};

    // If an allocation failed, the loop is skipped and the thread goes straight to the normal
    // exit, so the receiver still gets the stopped notice.
    while (working_ && packet && frame) {
        if (ioCtx_) {
            // Each read of a byte source stands alone, as a device read does: an
            // earlier "no data yet" or error must not answer this one.
            ioCtx_->error = 0;
            ioCtx_->eof_reached = 0;
        }
        const int64_t readStart = av_gettime();
        const int ret = av_read_frame(videoFmtCtx_, packet);
        const int64_t readEnd = av_gettime();
        // Tested before the timing sums and error handling, because an empty poll is neither a
        // frame nor a failure. The short sleep keeps the polling from using a whole core.
        if (ret == AVERROR(EAGAIN)) {
            // Non-blocking device: no frame yet.
            if (stopRequested_) {
                printLog("AVERROR_EXIT by stopRequested (fast stop), camIndex=" + str(camIndex_), 0);
                break;
            }
            av_usleep(2000);
            continue;
        }
        // Splits each cycle into time inside av_read_frame and time between reads. The first read
        // has no predecessor and is skipped. Empty polls leave prevReadEnd alone, so their waiting
        // counts as time between reads.
        if (prevReadEnd > 0) {
            outsideUs += readStart - prevReadEnd;
            insideUs += readEnd - readStart;
            ++loops;
        }
        prevReadEnd = readEnd;
        // Averages over 150 cycles and logs only slow ones: 28 ms or more between reads, or a
        // period of at least 36 ms. A steady 30 fps stream, about 33.3 ms per cycle, stays silent,
        // while a 25 fps one at 40 ms is logged for each window.
        if (loops >= 150) {
            const int64_t avgOut = outsideUs / loops, avgIn = insideUs / loops;
            if (avgOut > 27999 || avgOut + avgIn >= 36000)
                printLog("[LOOP] blockMs=" + msText(avgIn) + " procMs=" + msText(avgOut) +
                             " decodeMs=" + (decoded < 1 ? std::string("0.0") : msText(decodeUs / decoded)) +
                             " restMs=" + msText((outsideUs - decodeUs) / loops) +
                             " cvtMs=0.0 periodMs=" + msText(avgOut + avgIn) + " camIndex=" + str(camIndex_),
                         0);
            loops = outsideUs = insideUs = decodeUs = decoded = 0;
        }
        if (ret < 0) {
            av_packet_unref(packet);
            if (ret == AVERROR(EIO)) {
                tagOccupiedIfNoPacket("EIO", ret, readEnd - readStart);
                printLog("I/O error. Camera might be unplugged", ret);
                break;
            }
            if (ret == AVERROR(ENODEV)) {
                printLog("Device removed. Camera was unplugged, camIndex=" + str(camIndex_), ret);
                break;
            }
            if (ret == AVERROR_EOF) {
                printLog("End of file reached", AVERROR_EOF);
                printLog("[OCCUPY][TRACE] read exit: reason=EOF packets=" + str(packetCount_) +
                             " camIndex=" + str(camIndex_),
                         AVERROR_EOF);
                break;
            }
            // The interrupt callback broke off the read. With a stop request this is the normal
            // fast exit; without one it is a timeout, which may mean that the camera is occupied.
            if (ret == AVERROR_EXIT) {
                if (stopRequested_) {
                    printLog("AVERROR_EXIT by stopRequested (fast stop), camIndex=" + str(camIndex_), 0);
                } else {
                    printLog("AVERROR_EXIT by timeout, camIndex=" + str(camIndex_), 0);
                    tagOccupiedIfNoPacket("read timeout(3s)", AVERROR_EXIT, av_gettime() - readStart);
                }
                break;
            }
            // Any other error is taken as temporary and retried after 1 ms. Attempts 0 to 4 are
            // logged, then only multiples of 200, so a lasting error does not flood the log.
            av_usleep(1000);
            if (retryCount < 5 || retryCount % 200 == 0)
                printLog("[OCCUPY][TRACE] read error (retry): ret=" + str(ret) + " " + VnFFmpegHelper::err2str(ret) +
                             " blockMs=" + str((av_gettime() - readStart) / 1000) + " packets=" + str(packetCount_) +
                             " retryCnt=" + str(retryCount) + " camIndex=" + str(camIndex_),
                         ret);
            ++retryCount;
            continue;
        }
        if (VnDshowQueueProbe::enabled()) {
            VnDshowQueueProbe::Sample s;
            s.deqCount = s.enqCount = s.depth = s.maxDepth = 0;
            if (VnDshowQueueProbe::onDequeue(videoFmtCtx_, av_gettime() / 1000, s))
                printLog("[VN-DQLAG] camIndex=" + str(camIndex_) + " deq=" + str(s.deqCount) +
                             " enq=" + str(s.enqCount) + " depth=" + str(s.depth) + " lagMs=" + str(s.lagMs) +
                             " maxDepth1s=" + str(s.maxDepth) + " maxLagMs1s=" + str(s.maxLagMs) + " devDiffMs=" +
                             str(s.devDiffMs) + " devMin1s=" + str(s.minDevDiffMs) + " devMax1s=" + str(s.maxDevDiffMs),
                         0);
        }
        if (packet->stream_index != videoIndex_) {
            av_packet_unref(packet);
            printLog("av_read_frame return a non-video packet", 0);
            continue;
        }
        // Counts video packets only. tagOccupiedIfNoPacket relies on that to tell a camera that
        // never delivered from one that failed later.
        const int count = ++packetCount_;
        if (count == 1) {
            const std::string since = str((av_gettime() - threadStart) / 1000);
            printLog("[OCCUPY][TRACE] first video packet: camIndex=" + str(camIndex_) + " bytes=" + str(packet->size) +
                         " pts=" + str(packet->pts) + " sinceThreadStartMs=" + since,
                     0);
            // The first packet proves that the camera is ours. The notice goes out even if no
            // occupation was reported before, so the receiver learns the state once per start.
            if (!firstPacketSeen_.exchange(true)) {
                const bool previously = occupancyReported_.exchange(false);
                cameraInUse_ = false;
                printLog("[OCCUPY] first packet received, clear occupied state, camIndex=" + str(camIndex_) +
                             " previouslyOccupied=" + flag(previously) + " sinceThreadStartMs=" + since,
                         0);
                notifyOccupancy(false);
            }
        }
        sampleFirstWindow(readStart, readEnd, packet->pts, packet->size);
        if (packet->pts != AV_NOPTS_VALUE)
            av::reportLatency(av::LatencyStage::Arrived, av_rescale_q(packet->pts, tb, kMs));

        const int64_t sendUs = steadyUs();
        // Read before the packet is released below; av_packet_unref resets its size to zero.
        const int packetKB = packet->size / 1024;
        int sret = avcodec_send_packet(videoCodecCtx_, packet);
        av_packet_unref(packet);
        if (sret < 0) {
            // Logs the first three failures in a row and the thirtieth. Up to 29 the packet is
            // skipped and reading goes on; the thirtieth ends the capture. One accepted packet
            // sets the count back to zero.
            const int before = consecutiveDecodeErrors_++;
            if (before < 3 || consecutiveDecodeErrors_ == kMaxDecodeErrors)
                printLog("video avcodec_send_packet failed," + VnFFmpegHelper::err2str(sret) +
                             " consecutive=" + str(consecutiveDecodeErrors_),
                         sret);
            if (consecutiveDecodeErrors_ < kMaxDecodeErrors)
                continue;
            printLog("Too many consecutive decode errors (" + str(consecutiveDecodeErrors_) +
                         "), stopping capture to trigger reopen",
                     0);
            break;
        }
        consecutiveDecodeErrors_ = 0;
        // A packet can yield no frame, one or several, so the decoder is drained until it asks for
        // more input.
        while (true) {
            const int rret = avcodec_receive_frame(videoCodecCtx_, frame);
            if (rret == AVERROR(EAGAIN))
                break;
            if (rret < 0) {
                if (rret != AVERROR_EOF)
                    printLog("video avcodec_receive_frame failed" + VnFFmpegHelper::err2str(rret), rret);
                break;
            }
            // processFrame uses the frame pool without checking it, so this test has to come
            // first. It also drops pictures that are decoded after a stop has begun.
            if (!working_ || !FramePoolManager::instance()) {
                av_frame_unref(frame);
                break;
            }
            processFrame(frame, sendUs, packetKB);
            av_frame_unref(frame);
            // Measured from the send and taken after processFrame, so the sum also includes
            // scaling and, without the jitter buffer, the receiver's callback.
            decodeUs += steadyUs() - sendUs;
            ++decoded;
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    printLog("[OCCUPY][TRACE] videoCapture EXIT: camIndex=" + str(camIndex_) + " packets=" + str(packetCount_) +
                 " outputFrames=" + str(enqueueFrameCount_) + " occupancyReported=" + flag(occupancyReported_) +
                 " cameraInUse=" + flag(cameraInUse_) + " stopRequested=" + flag(stopRequested_) +
                 " threadAliveMs=" + str((av_gettime() - threadStart) / 1000),
             0);
    // Cleared before the notice, so a receiver that looks at the state finds the capture already
    // ended.
    working_ = false;
    notifyCaptureStopped();
    printLog("[Thread] videoCapture stopped", 0);
}

// Converts one decoded picture into a pool frame and passes it on. Once getFrame has succeeded,
// each way out must either push the frame or return it, or the pool would run short.
void VideoCaptureImpl::processFrame(AVFrame* decoded, int64_t sendUs, int packetKB)
{
    const AVRational tb = videoStream_->time_base;
    // Converts to milliseconds: with a time base of 1/1000000, a pts of 1500000 becomes 1500. A
    // picture without a timestamp gets the current wall clock in the same unit.
    decoded->pts = decoded->pts == AV_NOPTS_VALUE ? av_gettime() / 1000 : av_rescale_q(decoded->pts, tb, kMs);
    av::reportLatency(av::LatencyStage::Decoded, decoded->pts);
    av::reportDecodeCost(steadyUs() - sendUs);
    // fetch_add returns the old value, so the very first picture is logged and then every 150th,
    // counted over all cameras together.
    if (g_decodedFrames.fetch_add(1) % 150 == 0) {
        const char* codecName = videoCodecCtx_->codec ? videoCodecCtx_->codec->name : nullptr;
        printLog(std::string("[CODEC] name=") + (codecName ? codecName : "?") + " out=" + pixName(decoded->format) +
                     " " + str(decoded->width) + "x" + str(decoded->height) + " pktKB=" + str(packetKB) +
                     " threads=" + str(videoCodecCtx_->thread_count) +
                     " threadType=" + str(videoCodecCtx_->active_thread_type) + " camIndex=" + str(camIndex_),
                 0);
    }
    decoded->time_base = kMs;
    AVFrame* poolFrame = FramePoolManager::instance()->getFrame(camIndex_, reqWidth_, reqHeight_);
    // An empty pool means that the receivers hold all frames. The picture is dropped instead of
    // blocking the camera read, and the warning appears at most once per poolWarnIntervalSec_
    // seconds.
    if (!poolFrame) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPoolWarnTime_ >= std::chrono::seconds(poolWarnIntervalSec_)) {
            printLog("No more frame in pool, camIndex_:" + str(camIndex_), 0);
            lastPoolWarnTime_ = now;
        }
        return;
    }
    AVColorRange range = decoded->color_range;
    if (range == AVCOL_RANGE_UNSPECIFIED) {
        const int f = decoded->format;
        // The YUVJ formats carry full range in the format itself, so the range can be filled in
        // even when the decoder left it unset. For other formats it stays unspecified.
        range = (f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P ||
                 f == AV_PIX_FMT_YUVJ440P)
                    ? AVCOL_RANGE_JPEG
                    : AVCOL_RANGE_UNSPECIFIED;
    }
    // The scaler follows the decoded picture, so a camera that ignores the requested
    // size is scaled into the pool frame rather than written past it.
    int rows = 0;
    if (ensureSwsContext(decoded->width, decoded->height, decoded->format, poolFrame->width, poolFrame->height,
                         AV_PIX_FMT_YUV420P))
        rows = sws_scale(swsCtx_, decoded->data, decoded->linesize, 0, decoded->height, poolFrame->data,
                         poolFrame->linesize);
    poolFrame->time_base = decoded->time_base;
    poolFrame->pts = decoded->pts;
    poolFrame->color_range = range;
    poolFrame->colorspace = decoded->colorspace;
    poolFrame->color_primaries = decoded->color_primaries;
    poolFrame->color_trc = decoded->color_trc;
    // Covers both a scaler that could not be built and a failed conversion; rows is 0 in the first
    // case.
    if (rows <= 0) {
        FramePoolManager::instance()->returnFrame(camIndex_, poolFrame);
        av_usleep(1000);
        return;
    }
    // Must follow the copying above, as it overrides the decoder's tags: frames from NV12 sources
    // are always labelled limited range BT.709.
    if (decoded->format == AV_PIX_FMT_NV12) {
        poolFrame->color_range = AVCOL_RANGE_MPEG;
        poolFrame->color_primaries = AVCOL_PRI_BT709;
        poolFrame->color_trc = AVCOL_TRC_BT709;
        poolFrame->colorspace = AVCOL_SPC_BT709;
    }
    // The screenshot is written before the frame is handed on: after that the
    // receiver owns it and may release it at any time.
    handleScreenshotRequest(poolFrame);
    pushToFrameBuffer(poolFrame);
    // Only frames that were handed on are counted, so the total can be below the number of
    // packets.
    ++enqueueFrameCount_;
}

// Gathers arrival statistics for the start of a capture and logs them once. start holds the state:
// 0 before the first packet, positive while collecting, -1 when finished, after which calls return
// at once.
void VideoCaptureImpl::sampleFirstWindow(int64_t readStartUs, int64_t readEndUs, int64_t ts, int64_t bytes)
{
    FirstWindow& w = firstWindow_;
    if (w.start < 0)
        return;
    if (w.start == 0) {
        w.start = w.lastArrival = readEndUs;
        w.lastTs = ts == AV_NOPTS_VALUE ? std::nullopt : std::optional<int64_t>(ts);
        w.samples = 1;
        w.bytes = bytes;
        return;
    }
    const int64_t gap = (readEndUs - w.lastArrival) / 1000;
    const int64_t block = (readEndUs - readStartUs) / 1000;
    w.lastArrival = readEndUs;
    const int32_t before = w.samples;
    w.samples += 1;
    w.bytes += bytes;
    w.gapSumMs += gap;
    w.blockSumMs += block;
    w.maxGapMs = std::max<int32_t>(w.maxGapMs, int32_t(gap));
    w.maxBlockMs = std::max<int32_t>(w.maxBlockMs, int32_t(block));
    // Tests for a gap above one and a half frame intervals without fractions. At 30 fps, 1000 / 30
    // = 33 and 33 * 3 = 99, so a gap of 50 ms counts (100 > 99) and one of 49 ms does not. The log
    // prints 99 / 2 = 49 as the limit.
    const int threshold = targetFps_ > 0 ? (1000 / targetFps_) * 3 : 99;
    if (2 * gap > threshold)
        ++w.gapsOver;
    if (ts != AV_NOPTS_VALUE && w.lastTs && videoStream_) {
        const int64_t d = av_rescale_q(ts - *w.lastTs, videoStream_->time_base, kMs);
        // Backward steps and jumps of five seconds or more are clock changes rather than frame
        // gaps, so they are left out. lastTs still moves on, so one jump spoils a single gap only.
        if (d >= 0 && d <= 4999) {
            w.tsGapSumMs += d;
            ++w.tsGaps;
            w.maxTsGapMs = std::max<int32_t>(w.maxTsGapMs, int32_t(d));
        }
    }
    if (ts != AV_NOPTS_VALUE)
        w.lastTs = ts;
    const int64_t elapsed = readEndUs - w.start;
    // The window closes after three seconds or with the 240th packet, whichever comes first:
    // before is 239 when samples reaches 240.
    if (elapsed < 3000000 && before < 239)
        return;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "[FirstWin] cam=%u elapsedMs=%lld frames=%d fps=%.2f avgGapMs=%.1f maxGapMs=%d gapsOver%dms=%d "
                  "blockAvgMs=%.1f blockMaxMs=%d ptsGapAvgMs=%.1f ptsMaxGapMs=%d avgPktBytes=%lld",
                  camIndex_, (long long)(elapsed / 1000), w.samples,
                  elapsed < 1000 ? 0.0 : w.samples * 1000.0 / double(elapsed / 1000), double(w.gapSumMs) / w.samples,
                  w.maxGapMs, threshold / 2, w.gapsOver, double(w.blockSumMs) / w.samples, w.maxBlockMs,
                  w.tsGaps ? double(w.tsGapSumMs) / w.tsGaps : 0.0, w.maxTsGapMs, (long long)(w.bytes / w.samples));
    printLog(buf, 0);
    w.start = -1;
}

// Takes over the frame. Without the jitter buffer it is delivered right here on the capture
// thread, otherwise it waits for deliveryLoop.
void VideoCaptureImpl::pushToFrameBuffer(AVFrame* frame)
{
    if (!enableJitterBuffer_) {
        deliver(frame);
        return;
    }
    std::lock_guard<std::mutex> lock(bufferMutex_);
    frameBuffer_.push_back(frame);
    // Below five frames the delivery thread is paced by its own deadline and needs no wake-up.
    if (frameBuffer_.size() > 4)
        bufferCv_.notify_one();
}

void VideoCaptureImpl::deliver(AVFrame* frame)
{
    {
        // The preview only borrows the frame: it must not release it or keep the pointer, since
        // the same frame goes on to the video callback or back to the pool.
        std::lock_guard<std::mutex> lock(rawPreviewMutex_);
        if (rawPreviewCallback_)
            rawPreviewCallback_(frame);
    }
    // Held during the callback, so stop, which takes the same mutex to clear it, waits for a call
    // in progress. The receiver must for that reason not call stop from inside the callback.
    std::lock_guard<std::mutex> lock(videoMutex_);
    if (videoCallback_) {
        av::reportLatency(av::LatencyStage::Converted, frame->pts);
        videoCallback_(frame);
    } else {
        FramePoolManager::instance()->returnFrame(camIndex_, frame);
    }
}

// Evens out the arrival of frames by releasing them at fixed intervals. It first lets the queue
// fill to jitterDepth_, then delivers one frame per interval; when the queue runs dry it raises
// the depth and fills again.
void VideoCaptureImpl::deliveryLoop()
{
    using Clock = std::chrono::steady_clock;
    vnSetThreadName("[AV][video delivery]");
    printLog("[Thread] deliveryLoop started, targetFps=" + str(targetFps_), 0);
    const auto interval = std::chrono::microseconds(frameIntervalUs_);
    auto deadline = Clock::now() + interval;
    while (deliveryRunning_) {
        bool signalMode = false;
        {
            std::unique_lock<std::mutex> lock(bufferMutex_);
            // With five or more frames queued, the loop waits for the notice from
            // pushToFrameBuffer instead of the clock, so output follows arrival while the queue is
            // this full.
            if (frameBuffer_.size() >= 5) {
                signalMode = true;
                bufferCv_.wait(lock);
                deadline = Clock::now();
            } else if (Clock::now() < deadline) {
                bufferCv_.wait_until(lock, deadline);
            }
        }
        if (!deliveryRunning_)
            break;
        // Counted from the planned deadline, not from the current time, so small delays do not add
        // up. At 30 fps the steps are 33333 microseconds apart even if one wake-up comes late.
        auto next = deadline + interval;
        if (filling_) {
            size_t queued;
            {
                std::lock_guard<std::mutex> lock(bufferMutex_);
                queued = frameBuffer_.size();
            }
            // Still too few frames: skip this interval without delivering anything.
            if (queued < size_t(jitterDepth_)) {
                deadline = next;
                continue;
            }
            filling_ = false;
            printLog("[JitterBuffer] camIndex=" + str(camIndex_) + " filling done, depth=" + str(jitterDepth_) +
                         " bufSize=" + str(int64_t(queued)),
                     0);
            // Filling may have taken many intervals, so the rhythm starts afresh from now.
            next = Clock::now() + interval;
        }
        AVFrame* frame = nullptr;
        {
            std::lock_guard<std::mutex> lock(bufferMutex_);
            if (!frameBuffer_.empty()) {
                frame = frameBuffer_.front();
                frameBuffer_.pop_front();
            }
        }
        // Delivered after bufferMutex_ is released, so the capture thread can keep queueing while
        // the receiver's callback runs.
        if (frame) {
            deliver(frame);
        } else if (signalMode) {
            if (++spuriousEmptyCount_ % 30 == 0)
                printLog("[Delivery] camIndex=" + str(camIndex_) +
                             " signal mode spurious empty, count=" + str(spuriousEmptyCount_),
                         0);
        } else if (jitterDepth_ < 5) {
            ++jitterDepth_;
            filling_ = true;
            printLog("[JitterBuffer] camIndex=" + str(camIndex_) + " buffer empty, depth -> " + str(jitterDepth_), 0);
        }
        deadline = next;
    }
    flushFrameBuffer();
    printLog("[Thread] deliveryLoop stopped", 0);
}

void VideoCaptureImpl::flushFrameBuffer()
{
    // Queued frames have had no receiver yet, so they still belong to this object and must go back
    // to the pool.
    std::lock_guard<std::mutex> lock(bufferMutex_);
    for (AVFrame* f : frameBuffer_)
        FramePoolManager::instance()->returnFrame(camIndex_, f);
    frameBuffer_.clear();
}

void VideoCaptureImpl::requestScreenshot(const std::string& directory, const std::string& name,
                                         const std::string& extension)
{
    // Only records the request. It is served on the thread that converts frames, when processFrame
    // next calls handleScreenshotRequest.
    screenshot_.request(directory, name, extension);
}

void VideoCaptureImpl::handleScreenshotRequest(AVFrame* frame)
{
    screenshot_.take(frame, screenshotMutex_, screenshotCallback_,
                     [this](const std::string& message, int code) { printLog(message, code); });
}

// Ends a capture in a fixed order: capture thread, delivery thread, queue, contexts. It also works
// when nothing was started, or when the capture thread has already ended by itself.
void VideoCaptureImpl::stop()
{
    printLog("[OCCUPY][TRACE] stop enter: camIndex=" + str(camIndex_) + " working=" + flag(working_) +
                 " hasThread=" + flag(captureThread_.joinable()) + " packets=" + str(packetCount_) +
                 " occupancyReported=" + flag(occupancyReported_),
             0);
    // A thread that left its loop has cleared working_ but still needs joining, hence the second
    // test.
    if (working_ || captureThread_.joinable()) {
        working_ = false;
        stopRequested_ = true;
        std::lock_guard<std::mutex> lock(videoMutex_);
        // Cleared before the join, so frames that are still in progress go back to the pool
        // instead of to a receiver that is shutting down. The video callback has to be registered
        // again before the next capture.
        videoCallback_ = nullptr;
    }
    // Joined before the delivery thread, so nothing is queued any more when the queue is emptied
    // for the last time.
    if (captureThread_.joinable())
        captureThread_.join();
    captureThread_ = std::thread();
    if (deliveryThread_.joinable()) {
        deliveryRunning_ = false;
        {
            std::lock_guard<std::mutex> lock(bufferMutex_);
            bufferCv_.notify_all();
        }
        deliveryThread_.join();
    }
    flushFrameBuffer();
    // Comes last, because the capture thread uses these contexts until it has been joined.
    releaseContexts();
}

void VideoCaptureImpl::resetVideoCapFrameCnt()
{
    enqueueFrameCount_ = 0;
}

void VideoCaptureImpl::printVideoCapFrameCnt()
{
    // Each printed number covers the frames since the previous print, reset or start.
    printLog("===VideoCaptureImpl enqueue frame count:" + str(enqueueFrameCount_), 0);
    enqueueFrameCount_ = 0;
}

int32_t getVideoCaptureIndex(const char* uniqueId)
{
    // A null id gives -1, which openVideoDevice treats like a device that was not found.
    return uniqueId ? vn::os::capture::videoCaptureIndex(uniqueId) : -1;
}

int32_t getAudioCaptureIndexWithUid(const char* uniqueId)
{
    return uniqueId ? vn::os::capture::audioCaptureIndex(uniqueId) : -1;
}
