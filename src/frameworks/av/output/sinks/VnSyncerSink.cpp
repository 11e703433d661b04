/*
 * Feeds one syncer from two frame streams, one for video and one for audio. Derived sinks create
 * and start the streams; frames sent into them arrive at deliverVideo and deliverAudio, which drop
 * the wrong kind, record the rest in the optional trace and push clones to the syncer. The control
 * methods share mutex_, while the deliveries take no lock, so streams must be stopped before the
 * syncer or trace changes.
 */
#include "VnSyncerSink.h"

#include "VnRecorderInputTrace.h"

extern "C" {
#include <libavutil/frame.h>
}

VnSyncerSink::VnSyncerSink(const char* name, QObject* parent) : QObject(parent), name_(name)
{
    qInfo().nospace() << name_ << "()";
}

VnSyncerSink::~VnSyncerSink() = default;

// Must run from the derived destructor: by the time the base destructor runs, virtual calls to
// stopWork and releaseLocked no longer reach the derived overrides.
void VnSyncerSink::shutDown()
{
    stopWork();
    qInfo().nospace() << "~" << name_ << "()";
    vn::LockGuard lock(mutex_);
    releaseLocked();
}

void VnSyncerSink::setEncoderContext(const VnEncoderParamContext& context)
{
    vn::LockGuard lock(mutex_);
    context_ = context;
}

const VnEncoderParamContext& VnSyncerSink::getEncoderContext() const
{
    vn::LockGuard lock(mutex_);
    return context_;
}

std::shared_ptr<VnSyncer> VnSyncerSink::syncer() const
{
    vn::LockGuard lock(mutex_);
    return syncer_;
}

vn::FrameSenderPointer VnSyncerSink::getVideoSender() const
{
    vn::LockGuard lock(mutex_);
    return videoStream_ ? vn::FrameSenderPointer(videoStream_) : vn::FrameSenderPointer();
}

vn::FrameSenderPointer VnSyncerSink::getAudioSender() const
{
    vn::LockGuard lock(mutex_);
    return audioStream_ ? vn::FrameSenderPointer(audioStream_) : vn::FrameSenderPointer();
}

bool VnSyncerSink::workingLocked() const
{
    return videoStream_ && audioStream_ && videoStream_->isRunning() && audioStream_->isRunning();
}

bool VnSyncerSink::isWorking() const
{
    vn::LockGuard lock(mutex_);
    return workingLocked();
}

void VnSyncerSink::setVideoEnabled(bool enabled)
{
    videoEnabled_ = enabled;
}

bool VnSyncerSink::isVideoEnabled() const
{
    return videoEnabled_;
}

void VnSyncerSink::setAudioEnabled(bool enabled)
{
    audioEnabled_ = enabled;
    vn::LockGuard lock(mutex_);
    // With the streams not both running, only the flag is stored and the syncer hears nothing from
    // this call.
    if (workingLocked() && syncer_) {
        syncer_->setAudioEnable(enabled);
        if (enabled)
            syncer_->notifyXrun();
    }
}

bool VnSyncerSink::isAudioEnabled() const
{
    return audioEnabled_;
}

void VnSyncerSink::createStreams()
{
    // An existing stream is kept, so senders already handed out for it stay connected when this is
    // called again.
    if (!audioStream_)
        audioStream_ = std::make_shared<vn::FrameStream>();
    if (!videoStream_)
        videoStream_ = std::make_shared<vn::FrameStream>();
}

void VnSyncerSink::startStreams()
{
    audioStream_->start([this](vn::FramePointer&& f) { deliverAudio(std::move(f)); });
    videoStream_->start([this](vn::FramePointer&& f) { deliverVideo(std::move(f)); });
}

void VnSyncerSink::releaseLocked()
{
    // The streams go first because their callbacks use the trace and the syncer.
    videoStream_.reset();
    audioStream_.reset();
    trace_.reset();
    syncer_.reset();
}

void VnSyncerSink::deliverVideo(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::VIDEO || !syncer_ || !frame->frame)
        return;
    if (trace_)
        trace_->addVideoFrame(frame->frame);
    // The clone is a separate AVFrame sharing the same buffers, so it does not depend on how long
    // this FramePointer lives.
    syncer_->pushVideoFrame(frame->index, av_frame_clone(frame->frame));
}

void VnSyncerSink::deliverAudio(vn::FramePointer&& frame)
{
    if (!frame || frame->kind != vn::Frame::AUDIO)
        return;
    // Tested before the check for samples, so a frame that carries only the xrun mark still
    // reaches the syncer.
    if (frame->xrun && syncer_)
        syncer_->notifyXrun();
    if (!syncer_ || !frame->frame)
        return;
    if (trace_)
        trace_->addAudioFrame(frame->frame);
    syncer_->pushAudioFrame(av_frame_clone(frame->frame));
}
