#pragma once

#include "VnStreamInterfaces.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

extern "C" {
struct AVFrame;
}
struct obs_source;
struct obs_source_frame2;

// The stage of one camera between its capturer and its OBS input source. Frames arrive
// on the input stream's receiving thread, are handed to the inject pacer and written into
// the OBS source by the pacer's tick (graphics thread). Owner thread: construction,
// start, stop, destruction, screenshots, geometry.
class VideoEffectManager : public QObject, public vn::VideoTransformerInterface {
    Q_OBJECT
    Q_INTERFACES(vn::VideoTransformerInterface)
public:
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

public slots:
    void onScalingFactorChanged(quint32 camIndex, double factor);
    void onScalingOriginChanged(std::pair<int, int> origin);

signals:
    void sigScreenshotSaved(quint32 camIndex, bool success, const QString& path);
    void sigWhiteboardDetectFinish(quint32 camIndex, bool found);

private:
    void getObsSource(bool vntpSource);
    void forwardFrameToObs(AVFrame* frame);
    void onFrame(vn::FramePointer&& frame);
    void processScreenshot(AVFrame* frame);
    void ensureEffectResolution(int width, int height);

    const quint32 camIndex_;
    mutable std::recursive_mutex workMutex_;
    std::shared_ptr<vn::FrameStream> input_;
    std::unordered_set<vn::FrameSenderPointer> senders_;
    std::mutex sendersMutex_;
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
};
