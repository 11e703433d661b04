/*
 * Frames pushed into the stream reach consume(), which converts a reference of each one, hands the
 * result to the shared VirtualAudioManager and reports the queue's depth to the drift compensator.
 * The compensator works on the converter's own context, so the two are swapped in together and the
 * compensator goes first when they are freed. Stopping is split: the stream stops on the caller's
 * thread, while the output is closed from a pool task that may outlive the sink. What that task
 * needs lives in a shared block, where a flag says whether the sink may still be signalled.
 */
#include "MacVirtualMicrophone.h"

#include "AudioResample.h"
#include "SRCDriftCompensator.h"
#include "VirtualAudioManager.h"
#include "VnThreadName.h"
#include "VnTsanPostedCall.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

// The start trim keeps 4 frames and the compensator steers towards 3, so changing either constant
// alone fails the build.
static_assert(VirtualAudioManager::kStartDepth == MacVirtualMicrophone::kTargetDepth + 1);

SRCDriftConfig driftConfig()
{
    SRCDriftConfig c;
    c.tag = "vmac";
    c.mode = 1;
    c.sampleRate = 48000;
    c.evalIntervalMs = 5000;
    // At 48000 Hz these 1200 samples are 25 ms, slightly more than one frame of 1024 samples (21.3
    // ms).
    c.thresholdSamples = 1200;
    c.correctionGain = 0.5;
    c.maxPpm = 200;
    c.emaAlpha = 0.05;
    c.capacity = 8;
    return c;
}

}  // namespace

MacVirtualMicrophone::MacVirtualMicrophone(QObject* parent, vn::Clock clock) : QObject(parent), clock_(clock)
{
    qDebug() << "MacVirtualMicrophone()";
}

MacVirtualMicrophone::~MacVirtualMicrophone()
{
    qDebug() << "~MacVirtualMicrophone()";
    {
        // Waits for a close task that is just emitting sigClose; a task that gets the mutex later
        // finds alive false and leaves the sink alone.
        vn::LockGuard lock(shared_->mutex);
        shared_->alive = false;
    }
    // The close sequence, here without a task that could outlive the sink: whether or
    // not the sink was working, no consumer call runs past the stream's stop.
    const bool wasWorking = running_.exchange(false);
    if (stream_)
        stopStream(*shared_, *stream_);
    // After a stopWork() the flag is already false, and the close task it queued closes the output
    // instead.
    if (wasWorking) {
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            VirtualAudioManager::shared().stopAudio();
        else  // never waits for the GUI thread, which may be waiting for this one
            QMetaObject::invokeMethod(app, vn::tsanPosted([] { VirtualAudioManager::shared().stopAudio(); }),
                                      Qt::QueuedConnection);
    }
    {
        vn::LockGuard lock(convMutex_);
        compensator_.reset();
        resampler_.reset();
    }
    stream_.reset();
}

// Static, with all it needs passed in, so the close task can call it after the sink is gone.
void MacVirtualMicrophone::stopStream(Shared& shared, vn::FrameStream& stream)
{
    vn::LockGuard lock(shared.streamMutex);
    stream.stop();
}

vn::FrameSenderPointer MacVirtualMicrophone::getAudioSender() const
{
    qDebug() << "getAudioSender";
    // There is no sender before the first startWork(), which creates the stream; later starts keep
    // the same one.
    if (!stream_)
        return {};
    return vn::FrameSenderPointer(stream_);
}

void MacVirtualMicrophone::startWork()
{
    qDebug() << "startWork";
    const PcmParams in{AV_SAMPLE_FMT_S32, 48000, 3};
    const PcmParams out{AV_SAMPLE_FMT_FLT, 48000, 3};
    auto resampler = std::make_unique<AudioResample>(in, out);
    const int initialised = resampler->Initialize();
    auto compensator = std::make_unique<SRCDriftCompensator>(driftConfig());
    // A converter that did not initialise has no context: every frame then fails.
    compensator->setSwrContext(initialised == 0 ? resampler->swrContext() : nullptr);
    {
        // A consumer in the middle of a frame holds this mutex, so the swap waits until that frame
        // is done with the old pair.
        vn::LockGuard lock(convMutex_);
        compensator_.swap(compensator);
        resampler_.swap(resampler);
    }
    // The previous ones go here, outside the lock.
    compensator.reset();
    resampler.reset();
    if (!stream_)
        stream_ = std::make_shared<vn::FrameStream>();
    {
        vn::LockGuard lock(shared_->streamMutex);
        stream_->start([this](vn::FramePointer&& frame) { consume(std::move(frame)); });
    }
    running_.store(true);
    // The output starts on a later turn of the sink's event loop. Until then enQueueAudioFrame()
    // drops what consume() hands it, unless the manager is already running.
    QMetaObject::invokeMethod(this, vn::tsanPosted([] { VirtualAudioManager::shared().startAudio(); }),
                              Qt::QueuedConnection);
}

void MacVirtualMicrophone::consume(vn::FramePointer&& frame)
{
    if (!frame || !frame->frame || frame->kind != vn::Frame::AUDIO)
        return;
    vn::LockGuard lock(convMutex_);
    if (!resampler_)
        return;
    AVFrame* copy = av_frame_clone(frame->frame);
    AVFrame* converted = copy ? resampler_->Resample(copy) : nullptr;
    av_frame_free(&copy);
    if (!converted) {
        qCritical() << "resampledFrame nullptr";
        return;
    }
    auto& output = VirtualAudioManager::shared();
    output.enQueueAudioFrame(converted);
    // The depth is read after this frame was queued: with two frames waiting before it, the count
    // is 3, which is the target.
    if (compensator_)
        compensator_->feedBufferDepth(output.queueCount(), kTargetDepth, kFrameMs, clock_.nowMs());
}

void MacVirtualMicrophone::stopWork()
{
    if (!isWorking())
        return;
    // Cleared before the task is queued, so a second stopWork() returns early and queues no second
    // close.
    running_.store(false);
    stopStream(*shared_, *stream_);
    // The task holds the shared block and the stream by shared pointer, but the sink only as a raw
    // pointer, to be used under the mutex while alive is true. stopAudio() waits for the GUI
    // thread when called from the pool, which is why it is not called directly here.
    QThreadPool::globalInstance()->start(vn::tsanPosted([shared = shared_, stream = stream_, self = this] {
        vnSetThreadName("[AV][MacVMic close]");
        qDebug() << "onClose";
        stopStream(*shared, *stream);
        VirtualAudioManager::shared().stopAudio();
        qDebug() << "closeInternal";
        {
            vn::LockGuard lock(shared->mutex);
            if (shared->alive)
                emit self->sigClose();
        }
        vnSetThreadName("[Qt][ThreadPool]");
    }));
}

bool MacVirtualMicrophone::isWorking() const
{
    return running_.load() && stream_ && stream_->isRunning();
}

void MacVirtualMicrophone::setAudioEnabled(bool enabled)
{
    audioEnabled_.store(enabled);
}

bool MacVirtualMicrophone::isAudioEnabled() const
{
    return audioEnabled_.load();
}

QObject* vnMakeVirtualMicrophone()
{
    return new MacVirtualMicrophone();
}
