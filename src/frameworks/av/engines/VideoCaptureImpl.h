#pragma once

#include "VnIOInterrupt.h"
#include "VnScreenshotRequest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

template <class Engine> struct VnEngineIo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVInputFormat;
struct AVStream;
struct SwsContext;

namespace vn::os::capture {
struct CaptureInput;
}

// Capture engine of one USB camera: opens the camera's capture input, decodes,
// converts every picture into a pooled YUV420P frame stamped in wall-clock ms and
// hands it to the registered callbacks, on its capture thread or, with the jitter
// buffer on, on a paced delivery thread. One engine serves one capture: construct,
// register, set the three settings, open (maybe twice), startCapture, stop.
class VideoCaptureImpl : public VnIOInterrupt {
public:
    using LogCallback = std::function<void(const std::string&, int32_t)>;
    using FrameCallback = std::function<void(AVFrame*)>;
    using ScreenshotCallback = std::function<void(const std::string&, bool)>;
    using OccupancyCallback = std::function<void(bool)>;
    using CaptureStoppedCallback = std::function<void()>;

    VideoCaptureImpl(uint32_t camIndex, const char* deviceName, LogCallback log);
    ~VideoCaptureImpl() override;

    void registerLogCallback(LogCallback cb);
    void unregisterLogCallback();
    void registerVideoCallback(FrameCallback cb);
    void unregisterVideoCallback();
    void registerRawPreviewCallback(FrameCallback cb);
    void unregisterRawPreviewCallback();
    void registerScreenshotCallback(ScreenshotCallback cb);
    void unregisterScreenshotCallback();
    void registerOccupancyCallback(OccupancyCallback cb);
    void unregisterOccupancyCallback();
    void registerCaptureStoppedCallback(CaptureStoppedCallback cb);
    void unregisterCaptureStoppedCallback();

    void printLog(const std::string& message, int32_t code);

    bool open(const char* uniqueId, std::pair<int, int> size, int32_t fps);
    void startCapture();
    void stop();
    bool isCameraInUse() const { return cameraInUse_.load(); }
    bool isOpened() const { return opened_; }
    void requestScreenshot(const std::string& directory, const std::string& name, const std::string& extension);
    void resetVideoCapFrameCnt();
    void printVideoCapFrameCnt();

    int32_t targetFps() const { return targetFps_; }
    int32_t enqueuedFrameCount() const { return enqueueFrameCount_.load(); }

    // Owner settings, written before open.
    bool enableJitterBuffer_ = false;
    double openTimeoutSec_ = 3.0;
    int32_t expectedFps_ = 0;

private:
    struct OptionList;
    bool prepareUsbVideoDevice(std::pair<int, int> size, int32_t fps, OptionList& options);
    bool openVideoDevice(const char* uniqueId, std::pair<int, int> size, int32_t fps, OptionList& options);
    bool initVideo();
    void printStreamInfo();
    bool ensureSwsContext(int srcW, int srcH, int srcFmt, int dstW, int dstH, int dstFmt);
    bool tagOccupiedIfNoPacket(const std::string& reason, int ret, int64_t blockedUs);
    void notifyOccupancy(bool occupied);
    void notifyCaptureStopped();
    void releaseContexts();

    void videoCapture();
    void deliveryLoop();
    void processFrame(AVFrame* decoded, int64_t sendUs, int packetKB);
    void pushToFrameBuffer(AVFrame* frame);
    void deliver(AVFrame* frame);
    void flushFrameBuffer();
    void handleScreenshotRequest(AVFrame* frame);
    void sampleFirstWindow(int64_t readStartUs, int64_t readEndUs, int64_t ts, int64_t bytes);

    friend struct VnEngineIo<VideoCaptureImpl>;
    std::string elapsedText(int64_t startUs) const;

    int32_t reqWidth_ = 0;
    int32_t reqHeight_ = 0;
    const AVInputFormat* inputFormat_ = nullptr;
    AVFormatContext* videoFmtCtx_ = nullptr;
    AVIOContext* ioCtx_ = nullptr;
    std::unique_ptr<vn::os::capture::CaptureInput> input_;
    AVStream* videoStream_ = nullptr;
    AVCodecContext* videoCodecCtx_ = nullptr;
    SwsContext* swsCtx_ = nullptr;
    int swsKey_[6] = {0, 0, -1, 0, 0, -1};
    int32_t videoIndex_ = -1;
    bool opened_ = false;

    std::mutex logMutex_;
    LogCallback logCallback_;
    std::mutex videoMutex_;
    FrameCallback videoCallback_;
    std::mutex rawPreviewMutex_;
    FrameCallback rawPreviewCallback_;

    std::atomic<bool> working_{false};
    std::atomic<bool> stopRequested_{false};
    std::thread captureThread_;
    const uint32_t camIndex_;
    std::atomic<int32_t> enqueueFrameCount_{0};
    int32_t lastOpenError_ = 0;
    std::atomic<bool> cameraInUse_{false};
    std::mutex occupancyMutex_;
    OccupancyCallback occupancyCallback_;
    std::atomic<bool> occupancyReported_{false};
    std::atomic<bool> firstPacketSeen_{false};
    std::atomic<int32_t> packetCount_{0};
    std::mutex stoppedMutex_;
    CaptureStoppedCallback captureStoppedCallback_;

    std::mutex screenshotMutex_;
    ScreenshotCallback screenshotCallback_;
    VnScreenshotRequest screenshot_;

    std::chrono::steady_clock::time_point lastPoolWarnTime_{};
    int32_t poolWarnIntervalSec_ = 5;

    std::deque<AVFrame*> frameBuffer_;
    std::mutex bufferMutex_;
    std::condition_variable bufferCv_;
    std::thread deliveryThread_;
    std::atomic<bool> deliveryRunning_{false};
    int32_t jitterDepth_ = 3;
    bool filling_ = true;
    int32_t spuriousEmptyCount_ = 0;

    int32_t targetFps_ = 30;
    int64_t frameIntervalUs_ = 33333;

    struct FirstWindow {
        int64_t start = 0;
        int64_t lastArrival = 0;
        std::optional<int64_t> lastTs;
        int32_t samples = 0;
        int32_t gapsOver = 0;
        int32_t maxGapMs = 0;
        int32_t maxTsGapMs = 0;
        int32_t maxBlockMs = 0;
        int32_t tsGaps = 0;
        int64_t gapSumMs = 0;
        int64_t tsGapSumMs = 0;
        int64_t blockSumMs = 0;
        int64_t bytes = 0;
    } firstWindow_;
    int32_t consecutiveDecodeErrors_ = 0;
};

// Positions of a camera / microphone in the capture input lists, or -1.
int32_t getVideoCaptureIndex(const char* uniqueId);
int32_t getAudioCaptureIndexWithUid(const char* uniqueId);
