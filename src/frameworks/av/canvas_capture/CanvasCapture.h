#pragma once

#include "CanvasFrameTiming.h"
#include "VnClock.h"
#include "VnStream.h"
#include "VnStreamInterfaces.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct video_data;

// Taps the composed canvas as raw I420 video: each frame goes into a pooled yuv420p
// AVFrame of source index 9999 with a pts in ms and reaches every registered sender as
// one shared vn::Frame, on libobs' video output thread. Also takes canvas screenshots
// and keeps the process-wide records the frame timing reads (displayed source, vntp
// sources, recently rendered source timestamps). start, stop, screenshot and the
// sender calls come from the owner's thread.
class CanvasCapture : public QObject, public vn::VideoSourceInterface, public vn::StreamControllerInterface {
    Q_OBJECT
    Q_INTERFACES(vn::VideoSourceInterface vn::StreamControllerInterface)
public:
    static constexpr unsigned kSourceIndex = 9999;
    static constexpr int kRingSize = 16;
    static constexpr int kPoolReportSeconds = 5;
    static constexpr size_t kObsInputMapLimit = 101;

    explicit CanvasCapture(QObject* parent = nullptr);
    ~CanvasCapture() override;

    virtual void insertVideoSender(vn::FrameSenderPointer sender) override;
    virtual void removeVideoSender(vn::FrameSenderPointer sender) override;
    virtual void setVideoEnabled(bool enabled) override;
    virtual bool isVideoEnabled() const override;
    virtual void startWork() override;
    virtual void stopWork() override;
    virtual bool isWorking() const override;

    void setResolution(int width, int height);
    // One still of the next frame. An empty directory means the user's pictures folder,
    // an empty name a time-stamped one, an empty format png; names with a path separator
    // and formats other than png, jpg and jpeg are refused.
    void screenshot(const QString& dir, const QString& name, const QString& format);
    void setLogCallback(const std::function<void(const std::string&, int)>& cb);
    // Clocks of the pool-empty report (monotonic) and of the frame timing (tests).
    void setClocks(vn::Clock steady, vn::Clock obsMono, vn::Clock wall);
    const CanvasFrameTiming& timing() const { return timing_; }
    uint64_t frameCount() const { return frameCount_.load(); }
    uint64_t poolEmptyTotal() const { return poolEmptyTotal_.load(); }

    static bool getOutputColorInfo(AVColorSpace& space, AVColorRange& range);
    // The encoder colour of a libobs output colour space and range.
    static void colorInfoFor(int obsColorspace, int obsRange, AVColorSpace& space, AVColorRange& range);

    static void rawVideoCallback(void* param, video_data* frame);
    // A pooled yuv420p frame of the canvas index holding a copy of the three planes, or
    // null when the pool has none free.
    static AVFrame* copyIntoPool(uint8_t* const planes[3], const uint32_t linesizes[3], int width, int height);
    // The same from an NV12 picture (a Y plane and an interleaved UV plane).
    static AVFrame* copyNv12IntoPool(uint8_t* const planes[2], const uint32_t linesizes[2], int width, int height);

    static void setDisplayedSource(const void* source);
    static const void* displayedSource();
    static void setVntpSource(const void* source, bool isVntp);
    static bool isDisplayingVntpSource();
    static bool usbSourceAxisEnabled();
    static void pushRenderedPts(long long wallMs, long long ptsMs, const void* source);
    static void pushRenderedPts(long long wallMs, long long ptsMs);
    static long long renderedPtsAt(long long wallMs);
    static long long renderedPtsMs();
    static uint64_t tapForeignDropCount();
    static long long gpuLatencyMs();
    static long long getNextObsInputSeq();
    static void recordObsInput(long long seq, long long a, long long b);
    static std::pair<long long, long long> getObsInputInfo(long long seq);
    // Empties the ring and the displayed and vntp source records (tests).
    static void resetRecordsForTest();

signals:
    void screenshotFinished(QString path, bool suc);
    void sigVideoFrameComing(AVFrame* frame);
    // The canvas's frames are no longer taken (emitted by stopWork, on its caller's thread).
    void sigStopped();

public slots:
    void onVideoFrameComing(AVFrame* frame);

private:
    void handleVideoFrame(video_data* frame);
    void convertToAVFrame(video_data* frame, AVFrame* out);
    void takeScreenshot(AVFrame* frame);
    void reportPoolEmpty();
    void log(const std::string& message, int code);

    vn::FrameSenderSet senders_;
    std::atomic<bool> videoEnabled_{true};
    std::atomic<bool> working_{false};
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    std::atomic<bool> inputNv12_{false};  // libobs hands the canvas over in NV12
    AVPixelFormat pixelFormat_ = AV_PIX_FMT_YUV420P;
    std::mutex logMutex_;
    std::function<void(const std::string&, int)> logCallback_;
    std::atomic<uint64_t> frameCount_{0};
    CanvasFrameTiming timing_;
    std::atomic<bool> screenshotPending_{false};
    QString screenshotDir_;
    QString screenshotName_;
    QString screenshotFormat_;
    long long lastPoolReportMs_ = -1;  // none yet: the first drop reports at once
    int poolReportSeconds_ = kPoolReportSeconds;
    std::atomic<uint64_t> poolEmptyTotal_{0};
    uint64_t poolEmptyAtReport_ = 0;
    std::atomic<vn::Clock> steady_{vn::Clock::steady()};
    // libobs's tick counters and the steady time at the start, for the stop report.
    uint32_t obsTicksAtStart_ = 0;
    uint32_t obsLaggedAtStart_ = 0;
    long long startedMs_ = 0;
    // Serialises start and stop between the owner's thread and the video reset guard.
    std::mutex controlMutex_;
};
