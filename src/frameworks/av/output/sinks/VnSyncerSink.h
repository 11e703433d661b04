#pragma once

#include "VnMediaParams.h"
#include "VnMutex.h"
#include "VnOutputNames.h"
#include "VnSinkTypes.h"
#include "VnStreamInterfaces.h"
#include "VnSyncer.h"

#include <QObject>
#include <QString>
#include <QtDebug>

#include <atomic>
#include <memory>
#include <string>

class VnRecorderInputTrace;

// What the sinks share: a video and an audio stream of their own in front of one syncer,
// the encoder context and the on/off switches. The deliveries run on the streams'
// receiving threads and read the syncer and the trace unlocked: both are replaced only
// while the streams are stopped.
class VnSyncerSink : public QObject,
                     public vn::VideoRendererInterface,
                     public vn::AudioRendererInterface,
                     public vn::StreamControllerInterface,
                     public vn::PathProperty {
    Q_OBJECT
    Q_INTERFACES(vn::VideoRendererInterface vn::AudioRendererInterface vn::StreamControllerInterface vn::PathProperty)
public:
    vn::FrameSenderPointer getVideoSender() const override;
    vn::FrameSenderPointer getAudioSender() const override;
    bool isWorking() const override;
    void setVideoEnabled(bool enabled) override;
    bool isVideoEnabled() const override;
    void setAudioEnabled(bool enabled) override;
    bool isAudioEnabled() const override;

    void setEncoderContext(const VnEncoderParamContext& context);
    const VnEncoderParamContext& getEncoderContext() const;
    std::shared_ptr<VnSyncer> syncer() const;

protected:
    // name: the sink's class, for its birth and end log lines.
    VnSyncerSink(const char* name, QObject* parent);
    ~VnSyncerSink() override;

    // The sink's destructor calls this first: its own stopWork, then everything let go.
    void shutDown();

    bool workingLocked() const VN_REQUIRES(mutex_);
    // The syncer's events and times logged and passed on as the sink's signals.
    template <typename Sink> void watchSyncer(Sink* sink)
    {
        syncer_->setEventCallback([sink](std::string url, PusherEvent_E event, const PusherErrInfo_T& err) {
            qInfo() << "Pusher event, url:" << vnLogUrl(url).c_str() << ", event:" << int(event)
                    << ", errType:" << int(err.type) << ", errCode:" << err.code;
            emit sink->sigEventRecv(QString::fromStdString(url), event, err.type, err.code);
        });
        syncer_->setTimeCallback([sink](std::string url, uint64_t ms) {
            qDebug() << "Pusher time, url:" << vnLogUrl(url).c_str() << ", time:" << ms;
            emit sink->sigTimeRecv(QString::fromStdString(url), ms);
        });
    }
    void createStreams() VN_REQUIRES(mutex_);
    // Audio first, then video.
    void startStreams() VN_REQUIRES(mutex_);
    virtual void releaseLocked() VN_REQUIRES(mutex_);

    mutable vn::RecursiveMutex mutex_;
    std::shared_ptr<VnSyncer> syncer_;
    // Recording only: the input trace, when one is asked for.
    std::shared_ptr<VnRecorderInputTrace> trace_;
    VnEncoderParamContext context_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<vn::FrameStream> videoStream_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<vn::FrameStream> audioStream_ VN_GUARDED_BY(mutex_);

private:
    const char* const name_;

    void deliverVideo(vn::FramePointer&& frame);
    void deliverAudio(vn::FramePointer&& frame);

    std::atomic<bool> videoEnabled_{true};
    std::atomic<bool> audioEnabled_{true};
};
