#include "VnStreamPusher.h"

#include "VnOutputNames.h"
#include "VnSyncer.h"

#include <QtDebug>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Stream keys stay out of the log.
QString logUrl(const QString& url)
{
    return QString::fromStdString(vnLogUrl(url.toStdString()));
}

}  // namespace

VnStreamPusher::VnStreamPusher(QObject* parent) : QObject(parent)
{
    qInfo() << "VnStreamPusher()";
}

VnStreamPusher::~VnStreamPusher()
{
    stopWork();
    qInfo() << "~VnStreamPusher()";
    vn::LockGuard lock(mutex_);
    urls_.clear();
    videoStream_.reset();
    audioStream_.reset();
    syncer_.reset();
}

void VnStreamPusher::setEncoderContext(const VnEncoderParamContext& context)
{
    vn::LockGuard lock(mutex_);
    context_ = context;
}

const VnEncoderParamContext& VnStreamPusher::getEncoderContext() const
{
    vn::LockGuard lock(mutex_);
    return context_;
}

std::shared_ptr<VnSyncer> VnStreamPusher::syncer() const
{
    vn::LockGuard lock(mutex_);
    return syncer_;
}

QSet<QString> VnStreamPusher::getUrlSet() const
{
    vn::LockGuard lock(mutex_);
    return urls_;
}

vn::FrameSenderPointer VnStreamPusher::getVideoSender() const
{
    vn::LockGuard lock(mutex_);
    return videoStream_ ? vn::FrameSenderPointer(videoStream_) : vn::FrameSenderPointer();
}

vn::FrameSenderPointer VnStreamPusher::getAudioSender() const
{
    vn::LockGuard lock(mutex_);
    return audioStream_ ? vn::FrameSenderPointer(audioStream_) : vn::FrameSenderPointer();
}

bool VnStreamPusher::workingLocked() const
{
    return videoStream_ && audioStream_ && videoStream_->isRunning() && audioStream_->isRunning();
}

bool VnStreamPusher::isWorking() const
{
    vn::LockGuard lock(mutex_);
    return workingLocked();
}

void VnStreamPusher::setVideoEnabled(bool enabled)
{
    videoEnabled_ = enabled;
}

bool VnStreamPusher::isVideoEnabled() const
{
    return videoEnabled_;
}

void VnStreamPusher::setAudioEnabled(bool enabled)
{
    audioEnabled_ = enabled;
    vn::LockGuard lock(mutex_);
    if (workingLocked() && syncer_) {
        syncer_->setAudioEnable(enabled);
        if (enabled)
            syncer_->notifyXrun();
    }
}

bool VnStreamPusher::isAudioEnabled() const
{
    return audioEnabled_;
}

void VnStreamPusher::startWork() {}

void VnStreamPusher::stopWork()
{
    const QSet<QString> urls = getUrlSet();
    for (const QString& url : urls)
        removePusher(url);
}

bool VnStreamPusher::addPusher(QString url)
{
    if (url.isEmpty())
        return false;
    std::shared_ptr<VnSyncer> syncer;
    VnEncoderParamContext context;
    quint64 attempt = 0;
    {
        vn::LockGuard lock(mutex_);
        if (urls_.contains(url)) {
            qDebug() << "Url contains:" << logUrl(url);
            return false;
        }
        if (urls_.isEmpty()) {
            syncer_ = std::make_shared<VnSyncer>(false, 6, std::string());
            syncer_->setEventCallback([this](std::string u, PusherEvent_E event, const PusherErrInfo_T& err) {
                qInfo() << "Pusher event, url:" << vnLogUrl(u).c_str() << ", event:" << int(event)
                        << ", errType:" << int(err.type) << ", errCode:" << err.code;
                emit sigEventRecv(QString::fromStdString(u), event, err.type, err.code);
            });
            syncer_->setTimeCallback([this](std::string u, uint64_t ms) {
                qDebug() << "Pusher time, url:" << vnLogUrl(u).c_str() << ", time:" << ms;
                emit sigTimeRecv(QString::fromStdString(u), ms);
            });
            if (!audioStream_)
                audioStream_ = std::make_shared<vn::FrameStream>();
            if (!videoStream_)
                videoStream_ = std::make_shared<vn::FrameStream>();
            audioStream_->start([this](vn::FramePointer&& f) { deliverAudio(std::move(f)); });
            videoStream_->start([this](vn::FramePointer&& f) { deliverVideo(std::move(f)); });
        }
        qInfo() << "push path:" << logUrl(url) << ", push frame res" << qMakePair(context_.width, context_.height);
        urls_.insert(url);
        attempt = ++lastAttempt_;
        attempts_.insert(url, attempt);
        syncer = syncer_;
        context = context_;
    }
    // The connect may take the whole RTMP time-out: no lock is held meanwhile, so the
    // other calls go on and removePusher interrupts it.
    PusherErrInfo_T err;
    const bool connected = syncer->addSender(url.toStdString(), &context, err, 0);
    bool withdrawn = false;
    {
        vn::LockGuard lock(mutex_);
        withdrawn = attempts_.value(url) != attempt || syncer_ != syncer;
        if (!withdrawn && !connected) {
            // A failed URL stays held until the owner removes it.
            attempts_.remove(url);
        }
    }
    if (withdrawn) {
        // Removed while connecting: an output that got through anyway is taken down.
        qInfo() << "push withdrawn while connecting, path:" << logUrl(url);
        if (connected)
            syncer->removeSender(url.toStdString());
        return false;
    }
    if (connected) {
        emit sigStartResp(url, true, 0);
    } else {
        qInfo() << "push error, path:" << logUrl(url) << ", error code:" << err.code;
        syncer->removeSender(url.toStdString());
        emit sigStartResp(url, false, err.code);
    }
    return connected;
}

bool VnStreamPusher::removePusher(QString url)
{
    vn::LockGuard lock(mutex_);
    if (!urls_.contains(url))
        return false;
    urls_.remove(url);
    attempts_.remove(url);
    if (urls_.isEmpty()) {
        if (syncer_)
            syncer_->interruptAllEncoders();
        if (audioStream_)
            audioStream_->stop();
        if (videoStream_)
            videoStream_->stop();
        emit sigResEmpty();
    }
    if (syncer_)
        syncer_->removeSender(url.toStdString());
    emit sigStopResp(url);
    return true;
}

void VnStreamPusher::deliverVideo(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::VIDEO || !syncer_ || !frame->frame)
        return;
    syncer_->pushVideoFrame(frame->index, av_frame_clone(frame->frame));
}

void VnStreamPusher::deliverAudio(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::AUDIO)
        return;
    if (frame->xrun && syncer_)
        syncer_->notifyXrun();
    if (!syncer_ || !frame->frame)
        return;
    syncer_->pushAudioFrame(av_frame_clone(frame->frame));
}
