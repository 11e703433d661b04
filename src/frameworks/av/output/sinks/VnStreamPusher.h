#pragma once

#include "VnMediaParams.h"
#include "VnMutex.h"
#include "VnSinkTypes.h"
#include "VnStreamInterfaces.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class VnSyncer;

// Live-stream sink: one network-output syncer encodes once for every destination URL;
// the first URL starts the frame intake and the removal of the last one stops it.
// addPusher runs on pool threads and holds no lock while it connects; everything else
// runs on the owner's thread.
class VnStreamPusher : public QObject,
                       public vn::VideoRendererInterface,
                       public vn::AudioRendererInterface,
                       public vn::StreamControllerInterface,
                       public vn::PathProperty {
    Q_OBJECT
    Q_INTERFACES(vn::VideoRendererInterface vn::AudioRendererInterface vn::StreamControllerInterface vn::PathProperty)
public:
    explicit VnStreamPusher(QObject* parent = nullptr);
    ~VnStreamPusher() override;

    virtual vn::FrameSenderPointer getVideoSender() const override;
    virtual vn::FrameSenderPointer getAudioSender() const override;
    virtual void startWork() override;
    virtual void stopWork() override;
    virtual bool isWorking() const override;
    virtual void setVideoEnabled(bool enabled) override;
    virtual bool isVideoEnabled() const override;
    virtual void setAudioEnabled(bool enabled) override;
    virtual bool isAudioEnabled() const override;

    void setEncoderContext(const VnEncoderParamContext& context);
    const VnEncoderParamContext& getEncoderContext() const;
    QSet<QString> getUrlSet() const;
    bool addPusher(QString url);
    bool removePusher(QString url);
    // The syncer of the running or the last working period, for diagnostics and tests.
    std::shared_ptr<VnSyncer> syncer() const;

signals:
    void sigStartResp(QString url, bool sta, int errCode);
    void sigStopResp(QString url);
    void sigEventRecv(QString url, PusherEvent_E event, PusherErrType_E errType, int errCode);
    void sigTimeRecv(QString url, quint64 ms);
    void sigResEmpty();

private:
    bool workingLocked() const VN_REQUIRES(mutex_);
    void deliverVideo(vn::FramePointer&& frame);
    void deliverAudio(vn::FramePointer&& frame);

    mutable vn::RecursiveMutex mutex_;
    // Replaced only while the set is empty and both streams are stopped; the
    // deliveries read it unlocked.
    std::shared_ptr<VnSyncer> syncer_;
    VnEncoderParamContext context_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<vn::FrameStream> videoStream_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<vn::FrameStream> audioStream_ VN_GUARDED_BY(mutex_);
    std::atomic<bool> videoEnabled_{true};
    std::atomic<bool> audioEnabled_{true};
    QSet<QString> urls_ VN_GUARDED_BY(mutex_);
    // The add of each URL in progress or held; a removal drops it, so a connect that
    // ends afterwards knows it was withdrawn.
    QHash<QString, quint64> attempts_ VN_GUARDED_BY(mutex_);
    quint64 lastAttempt_ VN_GUARDED_BY(mutex_) = 0;
};
