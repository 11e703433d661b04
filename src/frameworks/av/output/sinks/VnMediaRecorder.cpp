#include "VnMediaRecorder.h"

#include "VnOutputNames.h"
#include "VnRecorderInputTrace.h"
#include "VnSyncer.h"

#include <QtDebug>

extern "C" {
#include <libavutil/frame.h>
}

VnMediaRecorder::VnMediaRecorder(QObject* parent) : QObject(parent)
{
    qInfo() << "VnMediaRecorder()";
}

VnMediaRecorder::~VnMediaRecorder()
{
    stopWork();
    qInfo() << "~VnMediaRecorder()";
    vn::LockGuard lock(mutex_);
    videoStream_.reset();
    audioStream_.reset();
    trace_.reset();
    syncer_.reset();
}

void VnMediaRecorder::setEncoderContext(const VnEncoderParamContext& context)
{
    vn::LockGuard lock(mutex_);
    context_ = context;
}

const VnEncoderParamContext& VnMediaRecorder::getEncoderContext() const
{
    vn::LockGuard lock(mutex_);
    return context_;
}

std::shared_ptr<VnSyncer> VnMediaRecorder::syncer() const
{
    vn::LockGuard lock(mutex_);
    return syncer_;
}

vn::FrameSenderPointer VnMediaRecorder::getVideoSender() const
{
    vn::LockGuard lock(mutex_);
    return videoStream_ ? vn::FrameSenderPointer(videoStream_) : vn::FrameSenderPointer();
}

vn::FrameSenderPointer VnMediaRecorder::getAudioSender() const
{
    vn::LockGuard lock(mutex_);
    return audioStream_ ? vn::FrameSenderPointer(audioStream_) : vn::FrameSenderPointer();
}

bool VnMediaRecorder::workingLocked() const
{
    return videoStream_ && audioStream_ && videoStream_->isRunning() && audioStream_->isRunning();
}

bool VnMediaRecorder::isWorking() const
{
    vn::LockGuard lock(mutex_);
    return workingLocked();
}

void VnMediaRecorder::setVideoEnabled(bool enabled)
{
    videoEnabled_ = enabled;
}

bool VnMediaRecorder::isVideoEnabled() const
{
    return videoEnabled_;
}

void VnMediaRecorder::setAudioEnabled(bool enabled)
{
    audioEnabled_ = enabled;
    vn::LockGuard lock(mutex_);
    if (workingLocked() && syncer_) {
        syncer_->setAudioEnable(enabled);
        if (enabled)
            syncer_->notifyXrun();
    }
}

bool VnMediaRecorder::isAudioEnabled() const
{
    return audioEnabled_;
}

void VnMediaRecorder::setAudioDropPpm(double ppm)
{
    vn::LockGuard lock(mutex_);
    audioDropPpm_ = ppm;
    if (syncer_)
        syncer_->setAudioDropPpm(ppm);
}

void VnMediaRecorder::setAudioLeadMs(int ms)
{
    vn::LockGuard lock(mutex_);
    audioLeadMs_ = ms;
    if (syncer_)
        syncer_->setAudioLeadMs(ms);
}

void VnMediaRecorder::setRecAnchorVideo(bool on)
{
    vn::LockGuard lock(mutex_);
    recAnchorVideo_ = on;
    if (syncer_)
        syncer_->setRecAnchorVideo(on);
}

void VnMediaRecorder::startWork()
{
    startWork(0, false);
}

void VnMediaRecorder::startWork(int segmentDurationS, bool vntpOnly)
{
    vn::LockGuard lock(mutex_);
    if (workingLocked())
        return;
    const int flags = vntpOnly && qEnvironmentVariableIntValue("VNS_VNTP_RECORD_SHARED_ORIGIN") == 1 ? 14 : 6;
    syncer_ = std::make_shared<VnSyncer>(true, flags, std::string());
    syncer_->setAudioDropPpm(audioDropPpm_);
    syncer_->setAudioLeadMs(audioLeadMs_);
    syncer_->setRecAnchorVideo(recAnchorVideo_);
    qInfo() << "record path" << path() << "segmentDurationS" << segmentDurationS;
    syncer_->setEventCallback([this](std::string url, PusherEvent_E event, const PusherErrInfo_T& err) {
        qInfo() << "Pusher event, url:" << vnLogUrl(url).c_str() << ", event:" << int(event)
                << ", errType:" << int(err.type) << ", errCode:" << err.code;
        emit sigEventRecv(QString::fromStdString(url), event, err.type, err.code);
    });
    syncer_->setTimeCallback([this](std::string url, uint64_t ms) {
        qDebug() << "Pusher time, url:" << vnLogUrl(url).c_str() << ", time:" << ms;
        emit sigTimeRecv(QString::fromStdString(url), ms);
    });
    PusherErrInfo_T err;
    if (!syncer_->addSender(path().toStdString(), &context_, err, segmentDurationS)) {
        syncer_.reset();
        emit sigStartResp(false, err.code);
        return;
    }
    if (!audioStream_)
        audioStream_ = std::make_shared<vn::FrameStream>();
    if (!videoStream_)
        videoStream_ = std::make_shared<vn::FrameStream>();
    trace_.reset();
    if (vntpOnly && qEnvironmentVariableIntValue("VNS_RECORD_INPUT_TRACE") == 1)
        trace_ = std::make_shared<VnRecorderInputTrace>(path());
    audioStream_->start([this](vn::FramePointer&& f) { deliverAudio(std::move(f)); });
    videoStream_->start([this](vn::FramePointer&& f) { deliverVideo(std::move(f)); });
    emit sigStartResp(true, 0);
}

void VnMediaRecorder::stopWork()
{
    vn::LockGuard lock(mutex_);
    if (!workingLocked())
        return;
    // Joins the receiving threads: no frame reaches the syncer after this.
    audioStream_->stop();
    videoStream_->stop();
    QString url = path();
    if (syncer_) {
        const std::string current = syncer_->getCurrentUrl();
        if (!current.empty()) {
            url = QString::fromStdString(current);
            qInfo() << "VnMediaRecorder::stopWork - using actual path:" << url;
        }
        syncer_->removeSender(path().toStdString());
    }
    if (trace_) {
        trace_->save();
        trace_.reset();
    }
    emit sigStopResp(url);
}

void VnMediaRecorder::deliverVideo(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::VIDEO || !syncer_ || !frame->frame)
        return;
    if (trace_)
        trace_->addVideoFrame(frame->frame);
    syncer_->pushVideoFrame(frame->index, av_frame_clone(frame->frame));
}

void VnMediaRecorder::deliverAudio(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::AUDIO)
        return;
    if (frame->xrun && syncer_)
        syncer_->notifyXrun();
    if (!syncer_ || !frame->frame)
        return;
    if (trace_)
        trace_->addAudioFrame(frame->frame);
    syncer_->pushAudioFrame(av_frame_clone(frame->frame));
}
