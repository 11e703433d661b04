#pragma once

#include "InFlightVideoOpens.h"
#include "RawPreviewRenderer.h"
#include "VnCapturerBase.h"
#include "VnClock.h"
#include "VnMutex.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct AVFrame;
struct VnUsbDevice;
class MacFpsPolicy;
namespace vn {
class ClockTimer;
}
class VideoCaptureImpl;
class VnFrameGapMonitor;

// Capture parameters of one USB camera, filled by the media controller.
struct VideoCaptureInfo {
    int32_t width = 0;
    int32_t height = 0;
    QString device = QStringLiteral("");  // the camera's unique id
    int32_t fps = 0;                      // the user's rate; 0 or less: none
    QString uuid;
    double openTimeoutSec = 3.0;
};

// Media-graph source of one USB camera: opens and closes its engine on a thread of its
// own per request, wraps each delivered frame into a vn::Frame for its senders, and keeps
// the liveness data the controller judges a stream by.
class VideoCapturer : public QObject,
                      public VnCapturerBase,
                      public VnCapturerInfo<VideoCaptureInfo>,
                      public VnCapturerVideoSenders {
    Q_OBJECT
    Q_INTERFACES(vn::VideoSourceInterface vn::StreamControllerInterface)
public:
    // The USB device manager's record of a camera index (true when listed).
    using DeviceLookup = std::function<bool(uint32_t camIndex, VnUsbDevice& device)>;
    // Latency statistics of one graph node (node, pts in ms).
    using LatencyReport = std::function<void(int node, int64_t ptsMs)>;
    // Installed by their owners; the defaults find no device and report nothing.
    static void setDeviceLookup(DeviceLookup lookup);
    static void setLatencyReport(LatencyReport report);

    VideoCapturer(unsigned camIndex, std::shared_ptr<VideoCaptureInfo> info, QObject* parent = nullptr,
                  vn::Clock clock = vn::Clock::wall());
    ~VideoCapturer() override;

    double expectedFps() const;

    void startWork() override;
    void stopWork() override;
    bool isWorking() const override;

    bool isOpened() const;
    bool isCameraInUse() const;
    int64_t msSinceLastFrame() const;
    bool isStreamStalled(int64_t thresholdMs) const;
    void resetVideoCapFrameCnt();
    void printVideoCapFrameCnt();
    void registerRawPreviewCallback();
    void unregisterRawPreviewCallback();
    void requestScreenshot(const QString& saveDir, const QString& fileName, const QString& format);

signals:
    void sigStart(bool ok);
    void sigClose();
    void cameraInUse(uint cameraIndex, bool inUse);
    void sigScreenshotSaved(uint cameraIndex, bool success, QString filePath);
    void sigRawPreviewFrame(uint cameraIndex, AVFramePtr frame);
    void sigVideoFrameComing(AVFrame* frame);

public slots:
    void onSyncOpenStream();
    void onSyncCloseStream();
    void onVideoFrameComing(AVFrame* frame);
    int systemVideoIndex(int index = 0);
    void lockCamera(int index = 0);
    void unlockCamera(int index = 0);
    void armFirstFrameWatchdog();

private:
    void onWindow(double fps, double minGapMs, double recentMaxGapMs);
    void engineLog(const std::string& text, int32_t code);
    void startWatchdogTimer(int generation);

    const uint32_t camIndex_;
    QString uuid_;
    std::unique_ptr<VideoCaptureImpl> capImpl_;
    mutable std::mutex captureMutex_;
    std::atomic<bool> captureRunning_{false};
    std::atomic<int32_t> videoFrameCount_{0};
    std::unique_ptr<VnFrameGapMonitor> gapMonitor_;
    std::unique_ptr<MacFpsPolicy> fpsPolicy_;
    std::atomic<bool> firstFrameSeen_{true};
    std::atomic<int32_t> watchdogGeneration_{0};
    std::atomic<int64_t> openTimeMs_{0};
    std::atomic<int64_t> lastFrameMs_{0};
    std::atomic<bool> lastReportedOccupied_{false};
    const vn::Clock clock_;
    // The first-frame watchdog's timer lives on the capturer's thread without a parent: the
    // capturer may be let go on another thread, and a timer is stopped only on its own. Its
    // timeout uses the capturer only while `alive`.
    struct Watchdog {
        vn::Mutex mutex;
        bool alive VN_GUARDED_BY(mutex) = true;
        vn::ClockTimer* timer VN_GUARDED_BY(mutex) = nullptr;
    };
    const std::shared_ptr<Watchdog> watchdog_ = std::make_shared<Watchdog>();
};
