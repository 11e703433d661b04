#pragma once

#include "RawPreviewRenderer.h"
#include "VnCapturerBase.h"
#include "VnClock.h"
#include "VnMutex.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct AVFrame;
class MediaCaptureImpl;
class VnFrameGapMonitor;
namespace vn {
class ClockTimer;
}

// Capture parameters of one network camera, filled by the media controller.
struct MediaCaptureInfo {
    QString url;
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t fps = 30;  // below 1: no link-health verdict and no frame-gap retuning
    int32_t sampleRate = 48000;
    int32_t channels = 2;
    int32_t audioDelayMs = 0;
    int32_t ristBufferMs = 1000;
    double volume = 1.0;  // linear gain
    QString uuid;
};

// The link-health rule: corrupt frames plus the shortfall against the target rate,
// as a share of the frames expected in the window.
struct VnLinkHealth {
    static constexpr double kDegraded = 0.2;
    // 0 when nothing was expected; at most 1.
    static double ratio(int fps, double windowSec, uint64_t frames, uint64_t corrupt);
};

// A decoded video frame on its way to the capturer's thread; a hand-over that is
// never delivered still returns its pool frame.
struct NetVideoHandOver {
    vn::FramePointer frame;
};
Q_DECLARE_METATYPE(NetVideoHandOver)

// Media-graph source of one network camera whose picture and sound arrive over RIST:
// opens and closes its engine on the global thread pool, wraps the engine's frames on
// its own thread and fans them out, applies the volume, samples the link health every
// 5 s and restarts the stream when the engine's read watchdog fires.
class MediaCapturer : public QObject,
                      public VnCapturerBase,
                      public VnCapturerVideoSenders,
                      public VnCapturerAudioSenders {
    Q_OBJECT
    Q_INTERFACES(vn::VideoSourceInterface vn::AudioSourceInterface vn::StreamControllerInterface vn::VolumeProperty)
public:
    // Neighbours installed by their owners; the defaults are off.
    struct NetLagGauge {
        std::function<void()> heartbeat;
        std::function<void(int64_t lagMs)> feed;
    };
    static void setNetLagGauge(NetLagGauge gauge);
    static void setAudioSetDialogVisibleQuery(std::function<bool()> query);
    // Latency statistics of one graph node (node, pts in ms); default none.
    static void setLatencyReport(std::function<void(int node, int64_t ptsMs)> report);

    // Test seams: the clock of the link-health timer and the watchdog's reconnect, and
    // the engine's hooks.
    struct Timing {
        vn::Clock clock = vn::Clock::steady();
        int64_t readTimeoutUs = 10000000;
    };

    MediaCapturer(unsigned int index, std::shared_ptr<MediaCaptureInfo> info, QObject* parent = nullptr);
    MediaCapturer(unsigned int index, std::shared_ptr<MediaCaptureInfo> info, QObject* parent, Timing timing);
    ~MediaCapturer() override;

    void init(std::shared_ptr<MediaCaptureInfo> info);
    std::shared_ptr<MediaCaptureInfo> context() const;

    void startWork() override;
    void stopWork() override;

    void requestScreenshot(const QString& saveDir, const QString& fileName, const QString& format);
    void registerRawPreviewCallback();
    void unregisterRawPreviewCallback();
    void setAudioDelay(int ms);
    void setAudioMuted(bool muted);
    bool hasAudioStream() const;
    void resetFrameCounters();
    void printFrameCounters();
    uint64_t videoFrameCount() const { return videoFrameCount_; }
    uint64_t audioFrameCount() const { return audioFrameCount_; }

signals:
    void sigStart(bool success);
    void sigClose();
    void sigScreenshotSaved(uint deviceIndex, bool success, QString filePath);
    void sigRistTimeout(uint deviceIndex);
    void sigRawPreviewFrame(uint deviceIndex, AVFramePtr frame);
    void sigWirelessLinkDegraded(uint deviceIndex, double degradedRatio, double actualFps);

private slots:
    void onSyncOpenStream();
    void onSyncCloseStream();
    void onRistTimeoutRestart();
    void onVideoFrameComing(NetVideoHandOver frame);
    void onAudioFrameComing(AVFramePtr frame);
    void onLinkHealthSample();

private:
    void onStarted(bool success);
    void onClosed();
    void onWindow(double fps, double minGapMs, double recentMaxGapMs);
    void reconnect();

    const uint32_t deviceIndex_;
    std::unique_ptr<MediaCaptureImpl> captureImpl_ VN_GUARDED_BY(captureMutex_);
    mutable vn::Mutex captureMutex_;
    std::atomic<bool> rawPreviewEnabled_{false};
    std::shared_ptr<MediaCaptureInfo> info_;
    bool initialized_ = false;
    QString uuid_;
    std::atomic<uint64_t> videoFrameCount_{0};
    std::atomic<uint64_t> audioFrameCount_{0};
    std::unique_ptr<VnFrameGapMonitor> gapMonitor_;
    Timing timing_;
    vn::ClockTimer* linkHealthTimer_ = nullptr;
    std::optional<int64_t> linkHealthStartMs_;
    bool linkHealthBaselineSet_ = false;
    uint64_t lastVideoFrames_ = 0;
    uint64_t lastCorruptFrames_ = 0;
    bool reconnectAfterClose_ = false;
};
