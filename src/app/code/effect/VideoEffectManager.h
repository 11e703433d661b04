#pragma once

#include "VnStream.h"
#include "VnStreamInterfaces.h"
#include "WhiteboardDetector.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

extern "C" {
struct AVFrame;
}
struct obs_source;
struct obs_source_frame2;
struct merge_remap_task_s;

// The stage of one camera between its capturer and its OBS input source. Frames arrive
// on the input stream's receiving thread, are handed to the inject pacer and written into
// the OBS source by the pacer's tick (graphics thread). Owner thread: construction,
// start, stop, destruction, screenshots, geometry.
class VideoEffectManager : public QObject, public vn::VideoTransformerInterface {
    Q_OBJECT
    Q_INTERFACES(vn::VideoTransformerInterface)
public:
    enum PerspectiveType : int {
        CorrectionNone = 0,
        CorrectionDesk = 1,
        CorrectionWhiteboard = 2
    };
    enum WhiteboardStateMachineType : int {
        WbIdle = 0,
        WbDetecting = 1,
        WbCornersSet = 2,
        WbCorrecting = 3
    };
    static constexpr float kDeskFov = 70.0f;
    static constexpr float kDeskPitch = 45.0f;
    static constexpr int kMarginFill = 0x101010;

    VideoEffectManager(quint32 camIndex, std::pair<int, int> inputSize, const QString& uuid, QObject* parent = nullptr,
                       bool vntpSource = false);
    ~VideoEffectManager() override;

    virtual vn::FrameSenderPointer getVideoSender() const override;
    virtual void insertVideoSender(vn::FrameSenderPointer sender) override;
    virtual void removeVideoSender(vn::FrameSenderPointer sender) override;
    virtual void startWork();
    virtual void stopWork();
    virtual bool isWorking() const;
    virtual void setVideoEnabled(bool enabled) override;
    virtual bool isVideoEnabled() const override;

    std::pair<int, int> getInputResolution() const;
    std::pair<int, int> getOutputResolution() const;
    std::pair<int, int> getOutputOrigin() const;
    std::pair<int, int> getScaledResolution(double factor) const;
    std::pair<int, int> getScaledSpace() const;
    std::pair<int, int> getScaleOriginByLast(std::pair<int, int> lastSize, double factor, double lastFactor) const;

    // A still of the next processed frame. An empty directory means the user's pictures
    // folder; names with a path separator and formats other than png, jpg and jpeg fail.
    void requestScreenshot(const QString& dir, const QString& name, const QString& format);

    // Fills the OBS frame record from the frame (planes are borrowed, not copied); false
    // for a pixel format outside the table or colour parameters libobs refuses.
    static bool avframeToObsFrame(const AVFrame* frame, obs_source_frame2* out);

    int setWhiteboardCornerPoint(const point_s* corners);
    void setWhiteboardStateMachineType(WhiteboardStateMachineType t);
    void setPersepctiveType(PerspectiveType t);
    PerspectiveType correctionType() const { return static_cast<PerspectiveType>(correctionType_.load()); }
    WhiteboardStateMachineType whiteboardState() const
    {
        return static_cast<WhiteboardStateMachineType>(wbState_.load());
    }
    std::array<point_s, 4> whiteboardCorners() const;
    // Each x into 0..width and y into 0..height (a size below 1 leaves that axis alone).
    static std::array<point_s, 4> clampCorners(const QList<QPoint>& points, int width, int height);
    // The camera the device views control (read by the desk-mode toggle); none until set.
    static void setControlledDeviceIndexSource(std::function<quint32()> source);
    // Connects a new stage's onDeskModeToggled to the device views' desk-mode switch; none
    // until set.
    using DeskModeConnector = std::function<void(VideoEffectManager* stage)>;
    static void setDeskModeConnector(DeskModeConnector connect);
    // Where the stage reports a frame's capture stamp as it is taken from the queue (node
    // 4), after its effects (5) and when it goes into the OBS source (6); none by default.
    using LatencyReportFn = void (*)(int node, int64_t ptsMs);
    static void setLatencyReport(LatencyReportFn report);

public slots:
    void onScalingFactorChanged(quint32 camIndex, double factor);
    void onScalingOriginChanged(std::pair<int, int> origin);
    void onWhiteBoardToggled(quint32 camIndex, bool on);
    void onManualWhiteBoardChecked(int camIndex, QVariant points);
    void onDeskModeToggled(bool on);

signals:
    void sigScreenshotSaved(quint32 camIndex, bool success, const QString& path);
    void sigWhiteboardDetectFinish(quint32 camIndex, bool found);

private:
    void getObsSource(bool vntpSource);
    void forwardFrameToObs(AVFrame* frame);
    void onFrame(vn::FramePointer&& frame);
    void saveScreenshot(AVFrame* frame);
    void ensureEffectResolution(int width, int height);
    bool init();
    void deinit();
    void perspectiveInit(std::pair<int, int> size, bool desk, bool whiteboard);
    bool perspectiveProcess(AVFrame* frame, int type);
    void whiteboardDetectTask();
    void createRemapTasks(int width, int height);
    void applyWhiteboardCorners(const point_s* corners, bool whiteboardType);
    void ensureCorrectionResources();
    bool hasCorrectionResources() const;
    void ensureDetector();
    void freeEffectResources();

    const quint32 camIndex_;
    mutable std::recursive_mutex workMutex_;
    std::shared_ptr<vn::FrameStream> input_;
    vn::FrameSenderSet senders_;
    std::atomic<bool> videoEnabled_{true};
    mutable std::mutex effectMutex_;
    std::pair<int, int> inputResolution_;
    std::pair<int, int> outputResolution_;
    double scaleFactor_ = 1.0;
    std::pair<int, int> outputOrigin_{0, 0};
    obs_source* obsSrc_ = nullptr;
    std::unique_ptr<obs_source_frame2> obsFrame_;
    bool colorTrcAttached_ = false;
    const QString uuid_;
    bool firstFrameLogged_ = false;
    std::atomic<bool> screenshotRequested_{false};
    QString screenshotDir_, screenshotName_, screenshotFormat_;
    std::mutex screenshotMutex_;

    std::atomic<int> correctionType_{CorrectionNone};
    std::atomic<int> wbState_{WbIdle};
    merge_remap_task_s* wbTask_ = nullptr;
    merge_remap_task_s* deskTask_ = nullptr;
    point_s corners_[4] = {};
    std::atomic<bool> rebuild_{false};
    std::unique_ptr<WhiteboardDetector> detector_;
    std::atomic<bool> detecting_{false};
    std::thread detectThread_;
    AVFrame* workFrame_ = nullptr;
    AVFrame* effectFrame_ = nullptr;
};
