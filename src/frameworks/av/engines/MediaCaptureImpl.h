#pragma once

#include "VnIOInterrupt.h"
#include "VnLogWindow.h"
#include "VnMediaParams.h"
#include "VnNetFlowStats.h"
#include "VnNetPtsMapper.h"
#include "VnScreenshotRequest.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/samplefmt.h>
}

template <class Engine> struct VnEngineIo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;
class AudioDelayFilter;
class VnRistInput;

// What the network capturer hands its engine.
struct MediaCaptureContext {
    std::string url;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t audioDelayMs = 0;
};

// FFmpeg engine of one network camera: opens its stream URL (rist:// through our
// librist input and FFmpeg's mpegts demuxer, anything else through FFmpeg's own
// inputs), decodes video into pooled YUV420P frames and audio into interleaved S32 at
// the requested rate, stamps both in epoch ms and hands them to the callbacks on its
// capture thread. One engine per start: construct, register, setRistBufferSize,
// open, startCapture, stop, delete.
class MediaCaptureImpl : public VnIOInterrupt {
public:
    using LogCallback = std::function<void(const std::string&, int)>;
    using FrameCallback = std::function<void(AVFrame*)>;
    using ScreenshotCallback = std::function<void(const std::string&, bool)>;
    using ErrorCallback = std::function<void()>;

    // Test seams; the defaults are the host's clocks and zone, 10 s per read.
    struct Hooks {
        VnNetPtsMapper::NowFn nowMs;
        VnNetPtsMapper::ZoneFn zoneOffsetMs;
        int64_t readTimeoutUs = 10000000;
        // MPEG-TS bytes from this I/O context (not owned) in place of the URL's input.
        AVIOContext* customIo = nullptr;
    };

    MediaCaptureImpl(uint32_t deviceIndex, const char* name, const LogCallback& logCallback);
    MediaCaptureImpl(uint32_t deviceIndex, const char* name, const LogCallback& logCallback, Hooks hooks);
    ~MediaCaptureImpl() override;
    MediaCaptureImpl(const MediaCaptureImpl&) = delete;
    MediaCaptureImpl& operator=(const MediaCaptureImpl&) = delete;

    void registerVideoCallback(const FrameCallback& cb);
    void unregisterVideoCallback();
    void registerAudioCallback(const FrameCallback& cb);
    void unregisterAudioCallback();
    void registerLogCallback(const LogCallback& cb);
    void unregisterLogCallback();
    void registerScreenshotCallback(const ScreenshotCallback& cb);
    void unregisterScreenshotCallback();
    void registerErrorCallback(const ErrorCallback& cb);
    void unregisterErrorCallback();

    void setRistBufferSize(const std::string& ms);
    bool open(const MediaCaptureContext& context);
    void startCapture();
    void stop();
    void requestScreenshot(const std::string& directory, const std::string& name, const std::string& extension);
    bool setAudioDelay(int ms);
    void initAudioDelayFilter(int ms);
    void deinitAudioDelayFilter();
    const VnSrcMediaParamContext* getMediaParams() const { return &mediaParams_; }
    bool hasAudioStream() const { return audioStreamIndex_ >= 0; }
    void setAudioMuted(bool muted) { audioMuted_ = muted; }
    void resetFrameCounters();
    void printFrameCounters();
    uint64_t videoFrames() const { return videoFrames_; }
    uint64_t audioFrames() const { return audioFrames_; }
    uint64_t corruptVideoFrames() const { return corruptVideoFrames_; }
    int64_t msSinceRistStart() const;
    void printLog(const std::string& message, int code);
    static AVFrame* createAudioFrame(int sampleRate, AVSampleFormat format, int channels, int samples);

    // The timestamp pipeline.
    bool tryInversePts(int64_t devicePts, int64_t& epochMs, const char* stream);
    void checkNetPtsWrap(int64_t devicePts, const char* stream);
    int timestampMode() const { return pts_.mode(); }

    static constexpr int kAudioDiscardPackets = 50;

private:
    friend struct VnEngineIo<MediaCaptureImpl>;
    bool openNetworkStream(const std::string& url, struct AVDictionary** options);
    bool initStreams();
    // Finds, makes and opens the decoder of stream; false after a log line that names it
    // title first in a line, kind within one.
    bool openDecoder(AVStream* stream, AVCodecContext*& decoder, const char* title, const char* kind);
    bool initVideoDecoder();
    bool initVideoSwsContext(int srcW, int srcH, int srcFormat, int dstW, int dstH, int dstFormat);
    bool initAudioDecoder();
    bool initAudioSwrContext(int inRate, int inFormat, int inChannels, int outRate, int outFormat, int outChannels);
    bool initAudioSwrContextLocked(int inRate, int inFormat, int inChannels, int outRate, int outFormat,
                                   int outChannels);

    void captureLoop();
    void processVideoPacket(AVPacket* packet);
    void processAudioPacket(AVPacket* packet);
    AVFrame* convertVideoFrame(AVFrame* frame);
    AVFrame* resampleAudioFrame(AVFrame* frame);
    AVFrame* audioDelayHandle(AVFrame* frame);
    void handleScreenshot(AVFrame* frame);
    void captureDelayLatch(int64_t timestamp);
    int64_t streamPtsMs(int64_t pts, const AVStream* stream) const;
    // The [FIRST-FRAME-kind] line of a stream's first packet.
    void logFirstPacket(const char* kind, int64_t pts, const AVStream* stream);

    const uint32_t deviceIndex_;
    const std::string name_;
    Hooks hooks_;
    std::string ristBuffer_ = "500";

    AVFormatContext* formatCtx_ = nullptr;
    std::unique_ptr<VnRistInput> ristInput_;
    int32_t videoStreamIndex_ = -1;
    AVStream* videoStream_ = nullptr;
    AVCodecContext* videoDecoder_ = nullptr;
    SwsContext* sws_ = nullptr;
    int32_t audioStreamIndex_ = -1;
    AVStream* audioStream_ = nullptr;
    AVCodecContext* audioDecoder_ = nullptr;
    SwrContext* swr_ = nullptr;
    std::mutex swrMutex_;
    // The resampler's input, under swrMutex_: a decoded frame in another format sets it up anew.
    int swrInRate_ = 0;
    int swrInFormat_ = -1;
    int swrInChannels_ = 0;
    int32_t requestedWidth_ = 0;
    int32_t requestedHeight_ = 0;
    int32_t requestedFps_ = 30;
    int32_t outSampleRate_ = 48000;
    AVSampleFormat outSampleFormat_ = AV_SAMPLE_FMT_S32;
    int32_t outChannels_ = 2;
    VnSrcMediaParamContext mediaParams_;
    std::unique_ptr<AudioDelayFilter> delayFilter_;
    std::mutex delayMutex_;
    int32_t audioDelay_ = 0;
    std::atomic<bool> opened_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> audioMuted_{false};
    VnScreenshotRequest screenshot_;
    std::thread captureThread_;
    std::atomic<bool> ristStarted_{false};
    std::chrono::steady_clock::time_point ristStart_{};
    std::atomic<uint64_t> videoFrames_{0};
    std::atomic<uint64_t> audioFrames_{0};
    std::atomic<uint64_t> corruptVideoFrames_{0};
    std::atomic<int32_t> outputFrameCount_{0};

    std::mutex videoCbMutex_, audioCbMutex_, logCbMutex_, shotCbMutex_, errorCbMutex_;
    FrameCallback videoCb_;
    FrameCallback audioCb_;
    LogCallback logCb_;
    ScreenshotCallback shotCb_;
    ErrorCallback errorCb_;

    VnNetPtsMapper pts_;
    VnNetFlowStats flow_;

    // Capture loop state (capture thread only).
    int32_t consecutiveTimeouts_ = 0;
    bool firstKeySeen_ = false;
    bool rebuildRequested_ = false;
    int64_t lastRebuildMs_ = 0;
    bool firstVideoPktLogged_ = false, firstKeyPktLogged_ = false, firstDecodedLogged_ = false;
    int64_t highestDelivered_ = -1;
    int64_t oooDropped_ = 0;
    int64_t oooWindowStartMs_ = -1;
    int oooWindowLines_ = 0;
    // Lines about damaged input: a stream of bad frames gives a few per window, not one per frame.
    VnLogWindow corruptPktLog_{5, 10000}, corruptFrameLog_{5, 10000}, sendFailLog_{5, 10000}, receiveFailLog_{5, 10000};
    bool admitLog(VnLogWindow& window, const char* tag);
    std::array<int64_t, 24> latchRing_{};
    int latchIndex_ = 0, latchFill_ = 0, latchStreak_ = 0;
    uint64_t latchNormal_ = 0, latchSub_ = 0, latchHigh_ = 0, latchRebuilds_ = 0, latchCooldown_ = 0, latchWarmup_ = 0,
             latchTrace_ = 0;
    // Per engine, so a second camera or a restarted stream gets the same treatment.
    int audioDiscarded_ = 0;
    bool firstAudioPktLogged_ = false, firstAudioFrameLogged_ = false;
    uint64_t flowVideoCount_ = 0, flowAudioCount_ = 0;
};
