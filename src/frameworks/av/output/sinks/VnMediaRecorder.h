#pragma once

#include "VnMediaParams.h"
#include "VnMutex.h"
#include "VnSinkTypes.h"
#include "VnStreamInterfaces.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class VnRecorderInputTrace;
class VnSyncer;

// Recording sink: canvas video and mixed audio arrive through two streams of its own
// and go to a file-output syncer; the syncer's callbacks come back as signals.
// Called on the owner's thread; the deliveries run on the streams' receiving threads.
class VnMediaRecorder : public QObject,
                        public vn::VideoRendererInterface,
                        public vn::AudioRendererInterface,
                        public vn::StreamControllerInterface,
                        public vn::PathProperty {
    Q_OBJECT
    Q_INTERFACES(vn::VideoRendererInterface vn::AudioRendererInterface vn::StreamControllerInterface vn::PathProperty)
public:
    explicit VnMediaRecorder(QObject* parent = nullptr);
    ~VnMediaRecorder() override;

    virtual vn::FrameSenderPointer getVideoSender() const override;
    virtual vn::FrameSenderPointer getAudioSender() const override;
    virtual void startWork() override;
    virtual void stopWork() override;
    virtual bool isWorking() const override;
    virtual void setVideoEnabled(bool enabled) override;
    virtual bool isVideoEnabled() const override;
    virtual void setAudioEnabled(bool enabled) override;
    virtual bool isAudioEnabled() const override;

    // segmentDurationS > 0 cuts a new file each time it elapses; vntpOnly selects the
    // shared-origin timing and permits the input trace.
    void startWork(int segmentDurationS, bool vntpOnly);
    void setEncoderContext(const VnEncoderParamContext& context);
    const VnEncoderParamContext& getEncoderContext() const;
    void setAudioDropPpm(double ppm);
    void setAudioLeadMs(int ms);
    void setRecAnchorVideo(bool on);
    // The syncer of the running or the last recording, for diagnostics and tests.
    std::shared_ptr<VnSyncer> syncer() const;

signals:
    void sigStartResp(bool sta, int errCode);
    void sigStopResp(QString url);
    void sigEventRecv(QString url, PusherEvent_E event, PusherErrType_E errType, int errCode);
    void sigTimeRecv(QString url, quint64 ms);

private:
    bool workingLocked() const VN_REQUIRES(mutex_);
    void deliverVideo(vn::FramePointer&& frame);
    void deliverAudio(vn::FramePointer&& frame);

    mutable vn::RecursiveMutex mutex_;
    // Replaced only while both streams are stopped; the deliveries read them unlocked.
    std::shared_ptr<VnSyncer> syncer_;
    std::shared_ptr<VnRecorderInputTrace> trace_;
    VnEncoderParamContext context_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<vn::FrameStream> videoStream_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<vn::FrameStream> audioStream_ VN_GUARDED_BY(mutex_);
    std::atomic<bool> videoEnabled_{true};
    std::atomic<bool> audioEnabled_{true};
    double audioDropPpm_ VN_GUARDED_BY(mutex_) = 0.0;
    int32_t audioLeadMs_ VN_GUARDED_BY(mutex_) = 0;
    bool recAnchorVideo_ VN_GUARDED_BY(mutex_) = false;
};
