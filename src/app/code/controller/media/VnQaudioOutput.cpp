/*
 * Plays audio on the selected speaker by pull. play() writes sample bytes into the pull buffer,
 * and the sink reads them through the monitor device, which is built on that buffer. The sink
 * starts once the buffer holds the watermark; if no format opens, a timer drains the buffer in its
 * place. Sink changes run on this object's thread under outputMutex_, while play() sees running_
 * and the other atomics and posts what touches the sink. Underruns and overruns go to the xrun
 * callback, except while a run of underruns without real playback is being handled by rebuilding
 * the sink.
 */
#include "VnQaudioOutput.h"

#include "AudioPullDevice.h"
#include "AvGlobalProperties.h"
#include "UsbDeviceMac.h"
#include "VnGlobalSignalSlot.h"
#include "VnMacMonitorDevice.h"
#include "VnMediaTool.h"
#include "VnTsanPostedCall.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QDebug>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// The byte size follows from the device format: stereo Int32 at 48000 Hz gives 48000 × 8 × 0.1 =
// 38400 bytes.
constexpr qint64 kSinkBufferUs = 100000;
constexpr qreal kVolumeOn = 1.0;
// Muted: silent, but the sink keeps pulling so the mixer stays paced.
constexpr qreal kVolumeMuted = 0.0;
// Least time between two overrun callbacks of one output; drops in between are still counted.
constexpr qint64 kOverrunReportMs = 500;
constexpr qint64 kOverflowWarnMs = 5000;
constexpr qint64 kInvalidFrameLogMs = 30000;
// An underrun counts as zero-consume when the sink has processed at most this much, just under 50
// ms.
constexpr qint64 kZeroConsumeMaxUs = 49999;
// The comparison is strict, so zero-consume underruns up to 2000 ms apart belong to one chain.
constexpr qint64 kChainWindowMs = 2001;
constexpr int kStormEntry = 6;
// The wait before another storm rebuild grows fivefold with each rebuild: 1000, 5000, 25000, then
// 30000 instead of 125000.
constexpr int kBackoffStartMs = 1000;
constexpr int kBackoffMaxMs = 30000;

// Process-wide, shared by every output.
std::atomic<int32_t> gDropCount{0};
// Counts storm underruns of all outputs together, so the logged total is not that of one device.
std::atomic<int32_t> gIsolatedUnderruns{0};
// Time of the last such log line; -1 means none yet, so the first one is due at once.
std::atomic<qint64> gOverflowWarnMs{-1};
std::atomic<qint64> gInvalidLogMs{-1};

// Answers whether a throttled message is due and, if so, starts its interval anew. With an
// interval of 5000 and a last time of 1000, a call at 5999 gets false and one at 6000 gets true.
bool dueAndRestart(std::atomic<qint64>& last, qint64 now, qint64 interval)
{
    qint64 prev = last.load();
    if (prev >= 0 && now - prev < interval)
        return false;
    // When several threads find the message due together, the exchange succeeds for one; the
    // others see a changed value and stay quiet.
    return last.compare_exchange_strong(prev, now);
}

// The default sink: passes each call on to a QAudioSink, so the output depends on the
// VnMonitorSink interface alone.
class QtMonitorSink final : public VnMonitorSink {
public:
    QtMonitorSink(const QAudioDevice& device, const QAudioFormat& format, QObject* parent)
        : VnMonitorSink(parent), sink_(new QAudioSink(device, format, this))
    {
        // Forwarded within the sink's own call; the move to the event loop happens at the queued
        // connection in startMacMonitor.
        connect(sink_, &QAudioSink::stateChanged, this, &VnMonitorSink::stateChanged, Qt::DirectConnection);
    }
    void start(QIODevice* device) override { sink_->start(device); }
    void stop() override { sink_->stop(); }
    void reset() override { sink_->reset(); }
    QAudio::State state() const override { return sink_->state(); }
    QAudio::Error error() const override { return sink_->error(); }
    void setBufferSize(qsizetype bytes) override { sink_->setBufferSize(bytes); }
    void setVolume(qreal volume) override { sink_->setVolume(volume); }
    qreal volume() const override { return sink_->volume(); }
    qint64 processedUSecs() const override { return sink_->processedUSecs(); }

private:
    // A child of this wrapper, so it is deleted along with it.
    QAudioSink* sink_;
};

}  // namespace

VnQaudioOutput::VnQaudioOutput(QObject* parent, vn::Clock clock, VnMonitorSinkFactory sinkFactory)
    : VnAbstractAudioOutput(parent), clock_(clock), sinkFactory_(std::move(sinkFactory))
{
    // An empty factory selects the real audio sink. A sink from any factory belongs to this
    // output, which deletes it itself.
    if (!sinkFactory_)
        sinkFactory_ = [](const QAudioDevice& d, const QAudioFormat& f, QObject* p) -> VnMonitorSink* {
            return new QtMonitorSink(d, f, p);
        };
    // play() copies bytes without converting them, so frames must arrive in this format; the
    // monitor device is configured to go from it to the format of the sink.
    mixFormat_.setSampleFormat(QAudioFormat::Int32);
    mixFormat_.setChannelCount(2);
    mixFormat_.setChannelConfig(QAudioFormat::ChannelConfigUnknown);
    mixFormat_.setSampleRate(48000);
    // Needed before init, which hands the buffer to the monitor device and clears it. The size
    // follows the rule of resetBuffer(frames): whole frames plus one byte.
    pullBuffer_ = new AudioPullBuffer(size_t(7) * size_t(frameSize_) + 1);
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::speakerChanged, this,
            [this](const QAudioDevice& device) {
                qInfo() << "Output speaker changed to:" << device.description();
                init(device);
            });
    const QAudioDevice def =
        UsbDiscoveryRules::followedOutput(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs());
    qInfo() << "defaultOutputDevice:" << def.description();
    // Prepares the device without opening a sink, since nothing was playing; the first start comes
    // from play() at the watermark.
    init(def);
}

VnQaudioOutput::~VnQaudioOutput()
{
    // Qt's PulseAudio sink runs this thread's event loop in its destructor: no queued
    // call or tick of ours may run then, and the sink goes outside the lock.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    if (drainTimer_)
        drainTimer_->stop();
    VnMonitorSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(outputMutex_);
        sink = sink_.data();
        sink_ = nullptr;
        running_ = false;
    }
    if (sink) {
        sink->stop();
        sink->disconnect();
        delete sink;
    }
    // The sink is gone by now, so nothing pulls from the monitor device any more. The device holds
    // a pointer to the pull buffer and therefore goes before it, not later as a child of this
    // object.
    std::lock_guard<std::mutex> lock(outputMutex_);
    if (monitorDevice_) {
        monitorDevice_->close();
        delete monitorDevice_;
        monitorDevice_ = nullptr;
    }
    delete pullBuffer_;
    pullBuffer_ = nullptr;
    qInfo() << "VnQaudioOutput::~VnQaudioOutput";
}

int64_t VnQaudioOutput::GetAudioPts()
{
    return AudioPts;
}

QString VnQaudioOutput::deviceText() const
{
    return device_.description();
}

// The watermark in bytes, kept at least one frame below the capacity so that it can be reached.
// Capacity 3 with depth 4 gives 2 frames; capacity 0 gives 0.
size_t VnQaudioOutput::depthBytes() const
{
    const uint32_t cap = capacityFrames_.load();
    const uint32_t depth = cap == 0 ? 0 : std::min(cap - 1, watermarkDepth_.load());
    return size_t(depth) * size_t(frameSize_);
}

void VnQaudioOutput::deleteSink()
{
    if (!sink_)
        return;
    // Callers hold outputMutex_, and Qt's PulseAudio sink runs this thread's event loop
    // in its destructor: a queued start or a tick waiting there for the lock would hang
    // the thread. The stopped sink goes from the event loop instead, no longer a child:
    // a child would be deleted with this output, its event loop running amid that.
    VnMonitorSink* old = sink_.data();
    // Cleared before reset(), so that a state change queued by the reset finds its sink no longer
    // current and is dropped by the check in the handler.
    sink_ = nullptr;
    old->reset();
    old->disconnect(this);
    old->setParent(nullptr);
    old->deleteLater();
}

// Switches to a device and restarts playback if it was under way. It takes outputMutex_, which is
// not recursive, so callers must not hold it.
void VnQaudioOutput::init(const QAudioDevice& device)
{
    std::lock_guard<std::mutex> lock(outputMutex_);
    device_ = device;
    zeroConsumeCount_ = 0;
    bool wasRunning = running_.exchange(false);
    // Draining without a speaker counts as running too, so that a new device is tried right away
    // after one that could not be opened.
    if (!wasRunning)
        wasRunning = drainTimer_ && drainTimer_->isActive();
    deleteSink();
    // Created once and kept across device changes; callbacks that were set earlier are handed over
    // here.
    if (!monitorDevice_) {
        monitorDevice_ = new VnMacMonitorDevice(pullBuffer_, this);
        if (mixerRequest_) {
            monitorDevice_->setRequestCallback(mixerRequest_);
            monitorDevice_->setFrameSize(size_t(frameSize_));
        }
        if (sourceRequest_)
            monitorDevice_->setSourceRequestCallback(sourceRequest_);
        // Stands in for the sink when no format opens: every 20 ms it lets the monitor device
        // consume, so the buffer does not simply stay full.
        drainTimer_ = new QTimer(this);
        drainTimer_->setTimerType(Qt::PreciseTimer);
        drainTimer_->setInterval(20);
        connect(drainTimer_, &QTimer::timeout, this, [this] {
            std::lock_guard<std::mutex> tick(outputMutex_);
            if (monitorDevice_)
                monitorDevice_->consumeWithoutSpeaker();
        });
    }
    // Must stop before startMacMonitor, which returns early while the timer is active.
    drainTimer_->stop();
    // A fresh list for this device; formats that failed earlier get another chance here.
    candidates_ = VnMacMonitorDevice::supportedFormats(device, mixFormat_);
    monitorDevice_->setWatermark(size_t(frameSize_) * watermarkDepth_.load());
    monitorDevice_->resetEmptyReadCount();
    pullBuffer_->clear();
    // Signalled only on a change from unavailable. The mutex is held during the emit, so a slot
    // that runs directly must not call a method here that takes it.
    if (unavailable_.exchange(false))
        emit VnGlobalSignalSlot::instance()->macMonitorUnavailableChanged(false);
    if (wasRunning)
        startMacMonitor();
}

// Tries the candidate formats in order until a sink runs, else falls back to the drain timer.
// Callers hold outputMutex_ and run on this object's thread. Repeated calls are harmless: while
// the sink or the timer runs, the call does nothing, so several starts queued by play() open one
// sink.
void VnQaudioOutput::startMacMonitor()
{
    if (running_.load() || (drainTimer_ && drainTimer_->isActive()))
        return;
    while (!candidates_.isEmpty()) {
        const QAudioFormat format = candidates_.first();
        // A sink that was stopped or left behind by stopAndReset, resetBuffer or reenterBuffering
        // can still be here; each start uses a new one.
        deleteSink();
        if (!monitorDevice_->configure(mixFormat_, format)) {
            useNextMacFormat();
            continue;
        }
        VnMonitorSink* sink = sinkFactory_(device_, format, this);
        sink_ = sink;
        // 100 ms, not 40: Qt's PulseAudio sink writes one 20 ms period at a time from this
        // thread's event loop. With 40 ms the stream's prebuffer is never reached, so it never
        // starts playing; with 60 ms the server grants 45 ms, and a 25 ms stall of this thread
        // on a loaded machine underruns it, which resets the whole mix. 100 ms is granted as
        // 70 ms: 50 ms of stall absorbed, and three periods still reach the prebuffer.
        sink->setBufferSize(format.bytesForDuration(kSinkBufferUs));
        const bool monitoring = AvGlobalProperties::instance()->getBool(AvKey::MonitoringEnabled, false);
        sink->setVolume(monitoring ? kVolumeOn : kVolumeMuted);
        // The handler runs queued, possibly after the sink was deleted; the guard then reads null.
        QPointer<VnMonitorSink> guard(sink);
        connect(
            sink, &VnMonitorSink::stateChanged, this,
            [this, guard](QAudio::State newState) {
                // Drops outdated news: the sink is gone, has been replaced, or has moved on to
                // another state since the signal.
                if (!guard || guard != sink_ || guard->state() != newState)
                    return;
                // Idle without an underrun error is no fault and is ignored. With one, the handler
                // runs without the mutex, so the xrun callback is not called under it.
                if (newState == QAudio::IdleState) {
                    if (guard->error() == QAudio::UnderrunError)
                        handleStateChanged(newState);
                    return;
                }
                // The sink failed after a good start. Its format is still first in the list,
                // because a successful start does not remove it, so it is dropped here and the
                // next one tried.
                if (newState == QAudio::StoppedState && guard->error() != QAudio::NoError) {
                    std::lock_guard<std::mutex> lock(outputMutex_);
                    // useNextMacFormat takes the first entry and must not meet an empty list.
                    if (candidates_.isEmpty())
                        return;
                    useNextMacFormat();
                    monitorDevice_->resetEmptyReadCount();
                    monitorDevice_->resetToBuffering();
                    startMacMonitor();
                    return;
                }
                handleStateChanged(newState);
            },
            Qt::QueuedConnection);
        sink->start(monitorDevice_);
        const auto st = sink->state();
        // Idle is accepted as well as active, since a sink that has just started may not have
        // received data yet.
        if ((st == QAudio::ActiveState || st == QAudio::IdleState) && sink->error() == QAudio::NoError) {
            running_ = true;
            qInfo() << "Monitor output started:" << deviceText() << format;
            return;
        }
        useNextMacFormat();
    }
    // No format is left. The mix format on both sides means no conversion, and the timer takes
    // over the reading. unavailable_ keeps play() from queuing further starts until init runs
    // again.
    monitorDevice_->configure(mixFormat_, mixFormat_);
    drainTimer_->start();
    unavailable_ = true;
    qWarning() << "Monitoring unavailable on selected output:" << deviceText();
    emit VnGlobalSignalSlot::instance()->macMonitorUnavailableChanged(true);
}

// Gives up the first candidate, which must exist. The log line comes before deleteSink because it
// reads the error from the sink; without a sink it reports an open error.
void VnQaudioOutput::useNextMacFormat()
{
    const QAudioFormat removed = candidates_.takeFirst();
    qWarning() << "Monitor format failed:" << deviceText() << removed
               << "error:" << (sink_ ? sink_->error() : QAudio::OpenError);
    deleteSink();
    // Otherwise the startMacMonitor that follows a failure during playback would return early.
    running_ = false;
}

// Sorts underruns into ordinary ones, which are reported, and storms, which are isolated. Other
// states are just logged. Reached for idle only with an underrun error.
void VnQaudioOutput::handleStateChanged(QAudio::State state)
{
    qDebug() << "[VnQaudioOutput::handleStateChanged] newState:" << state
             << "| error:" << (sink_ ? sink_->error() : QAudio::NoError)
             << "| volume:" << (sink_ ? sink_->volume() : -1.0);
    switch (state) {
    case QAudio::ActiveState: qDebug() << "[VnQaudioOutput] ActiveState - playing audio"; return;
    case QAudio::SuspendedState: qDebug() << "[VnQaudioOutput] SuspendedState - paused"; return;
    case QAudio::StoppedState:
        if (sink_ && sink_->error() != QAudio::NoError)
            qWarning() << "QAudioSink stopped with error:" << sink_->error();
        return;
    case QAudio::IdleState: break;
    }
    qWarning() << "[VnQaudioOutput] XRUN(Underrun) - hw buffer drained";
    const qint64 processed = sink_ ? sink_->processedUSecs() : 0;
    const qint64 now = clock_.nowMs();
    // Real playback happened before this underrun, which breaks the chain and ends a storm. The
    // end is thus noticed at the next underrun, and that one is reported normally.
    if (processed > kZeroConsumeMaxUs) {
        zeroConsumeCount_ = 0;
        if (storm_.exchange(false)) {
            rebuildBackoffMs_ = kBackoffStartMs;
            qCritical() << "[VnQaudioOutput] [SINK-STORM] cleared: sink resumed real playback"
                        << "| processedUs:" << processed;
        }
    } else {
        // Zero-consume underruns at 0, 1500 and 3000 ms count 1, 2, 3; one at 6000 ms starts again
        // at 1. hadZeroConsume_ keeps the first from being compared with a time that was not
        // recorded.
        zeroConsumeCount_ = hadZeroConsume_ && now - lastZeroConsumeMs_ < kChainWindowMs ? zeroConsumeCount_ + 1 : 1;
        lastZeroConsumeMs_ = now;
        hadZeroConsume_ = true;
    }
    // The first five of a chain still reach the callback; the sixth enters the storm and is
    // already withheld.
    if (!storm_.load() && zeroConsumeCount_ >= kStormEntry) {
        storm_ = true;
        qCritical() << "[VnQaudioOutput] [SINK-STORM] entered: consecutive zero-consume underruns:" << zeroConsumeCount_
                    << "| the sink's resampler is likely poisoned (MF_E_NOTACCEPTING)";
    }
    if (storm_.load()) {
        scheduleStormRebuild();
        const int total = ++gIsolatedUnderruns;
        // Logs the 1st, 65th, 129th and so on.
        if (total % 64 == 1)
            qCritical() << "[VnQaudioOutput] [SINK-STORM] underrun isolated"
                        << "(xrun callback suppressed to protect recording), total:" << total;
        stopAndReset();
        return;
    }
    if (xrun_)
        xrun_(UNDERRUN);
}

// Queues a rebuild of the sink unless the last one is too recent. storm_ survives the rebuild, so
// if the new sink fails in the same way, the next try waits for the longer backoff.
void VnQaudioOutput::scheduleStormRebuild()
{
    const qint64 now = clock_.nowMs();
    if (hadRebuild_ && now - lastRebuildMs_ < rebuildBackoffMs_)
        return;
    hadRebuild_ = true;
    lastRebuildMs_ = now;
    rebuildBackoffMs_ = std::min(rebuildBackoffMs_ * 5, kBackoffMaxMs);
    qCritical() << "[VnQaudioOutput] [SINK-STORM] rebuilding audio sink"
                << "(destroy+recreate, fresh resampler; stop/start proven useless by V2 experiment)"
                << "| next backoff ms:" << rebuildBackoffMs_;
    // Posted, so it runs after the current handler. By then stopAndReset has cleared running_, so
    // init removes the old sink, and play() starts a new one when the buffer reaches the
    // watermark.
    QMetaObject::invokeMethod(this, vn::tsanPosted([this] { init(device_); }), Qt::QueuedConnection);
}

// Stores the frame's bytes without waiting and returns how many were taken; 0 means an unusable
// frame or no room. It also reports overruns and triggers the start of the sink.
int VnQaudioOutput::play(const vn::FramePointer& frame)
{
    if (!frame || !frame->frame || !pullBuffer_) {
        if (dueAndRestart(gInvalidLogMs, clock_.nowMs(), kInvalidFrameLogMs))
            qInfo() << "frame == nullptr || frame->data == nullptr || pullBuffer_ == nullptr";
        return 0;
    }
    const int size = VnAudioConvert::GetAudioFrameDataSize(frame->frame);
    const size_t stored = size > 0 ? pullBuffer_->write(frame->frame->data[0], size_t(size)) : 0;
    if (running_.load()) {
        if (stored == 0) {
            const int drops = ++gDropCount;
            if (dueAndRestart(gOverflowWarnMs, clock_.nowMs(), kOverflowWarnMs))
                qWarning() << qPrintable(
                    QString("[VnQaudioOutput] write overflow (non-blocking drop) | pts=%1 | dataSize=%2 | "
                            "available=%3 | freeSpace=%4 | dropCount=%5")
                        .arg(frame->frame->pts)
                        .arg(size)
                        .arg(qulonglong(pullBuffer_->available()))
                        .arg(qulonglong(pullBuffer_->freeSpace()))
                        .arg(drops));
            // running_ is read again because another thread may have stopped the output since the
            // first check. A full buffer that no sink reads would refuse each further frame, so it
            // is emptied.
            if (!running_.load() && pullBuffer_->freeSpace() < size_t(size)) {
                pullBuffer_->clear();
                if (monitorDevice_)
                    monitorDevice_->resetEmptyReadCount();
                qWarning() << "[VnQaudioOutput] Deadlock broken: buffer full + WASAPI stopped, cleared buffer";
            }
            const qint64 now = clock_.nowMs();
            // The first overrun is reported at once, later ones at least 500 ms apart. The
            // callback runs on the thread that called play().
            if (xrun_ && (!overrunReported_ || now - lastOverrunMs_.load() >= kOverrunReportMs)) {
                overrunReported_ = true;
                lastOverrunMs_ = now;
                qWarning() << "[VnQaudioOutput] XRUN(Overrun) triggered | dropCount:" << drops;
                xrun_(OVERRUN);
            }
        }
    } else if (!unavailable_.load() &&
               pullBuffer_->available() >= size_t(frameSize_) * size_t(watermarkDepth_.load())) {
        // The sink and the timer belong to this object's thread, so the start is posted there.
        QMetaObject::invokeMethod(this, vn::tsanPosted([this] {
                                      std::lock_guard<std::mutex> lock(outputMutex_);
                                      // The buffer may have been cleared while the call was
                                      // queued; starting below the watermark would invite an
                                      // underrun.
                                      if (pullBuffer_->available() >=
                                          size_t(frameSize_) * size_t(watermarkDepth_.load()))
                                          startMacMonitor();
                                  }),
                                  Qt::QueuedConnection);
    }
    return int(stored);
}

void VnQaudioOutput::setMixerRequestCallback(std::function<void()> cb)
{
    mixerRequest_ = std::move(cb);
    if (monitorDevice_) {
        monitorDevice_->setRequestCallback(mixerRequest_);
        monitorDevice_->setFrameSize(size_t(frameSize_));
    }
}

void VnQaudioOutput::setSourceRequestCallback(std::function<void()> cb)
{
    sourceRequest_ = std::move(cb);
    if (monitorDevice_)
        monitorDevice_->setSourceRequestCallback(sourceRequest_);
}

// The callback is called from two places: underruns come from this object's event loop, overruns
// from the caller of play().
void VnQaudioOutput::setXrunCallback(std::function<void(XrunType)> cb)
{
    xrun_ = std::move(cb);
}

// Gives the buffer a new capacity, losing the running state. With 10 frames and depth 4 the
// watermark is 4 frames; with 3 frames it is cut to 2.
void VnQaudioOutput::resetBuffer(unsigned frames)
{
    std::lock_guard<std::mutex> lock(outputMutex_);
    // The sink must stop pulling before the buffer changes size beneath it.
    if (sink_)
        sink_->stop();
    pullBuffer_->resize(size_t(frames) * size_t(frameSize_) + 1);
    capacityFrames_ = frames;
    if (monitorDevice_) {
        const unsigned depth = std::min(frames == 0 ? 0u : frames - 1, watermarkDepth_.load());
        monitorDevice_->setWatermark(size_t(depth) * size_t(frameSize_));
    }
    // Lets play() start a new sink once the watermark is reached again.
    running_ = false;
}

// Empties the buffer at its present size and leaves the sink running; the monitor device goes back
// to buffering.
void VnQaudioOutput::resetBuffer()
{
    pullBuffer_->clear();
    if (monitorDevice_)
        monitorDevice_->resetToBuffering();
}

// Chooses 3 frames for a network device or fewer than two devices, else 4. play() uses the new
// depth at once for its start check; the monitor device gets it at the next init, reset or
// re-entry into buffering.
void VnQaudioOutput::resetWatermarkDepth(bool isNetwork, uint32_t totalDevices)
{
    const uint32_t next = isNetwork || totalDevices < 2 ? 3 : 4;
    const uint32_t old = watermarkDepth_.exchange(next);
    if (old != next)
        qInfo() << "[VnQaudioOutput] Watermark reset:" << old << "->" << next
                << "| device:" << (isNetwork ? "NET" : "USB") << "| totalDevices:" << totalDevices;
}

// Adds one frame of depth, up to 4 and below the capacity: with capacity 10, depth 3 becomes 4 and
// then stays. Like resetWatermarkDepth, it leaves the monitor device untouched.
void VnQaudioOutput::increaseWatermark()
{
    const uint32_t cap = capacityFrames_.load();
    const uint32_t maximum = std::min(cap == 0 ? 0u : cap - 1, 4u);
    const uint32_t old = watermarkDepth_.load();
    const uint32_t next = std::min(maximum, old + 1);
    watermarkDepth_ = next;
    qInfo() << "[VnQaudioOutput] Watermark increased:" << old << "->" << next << "| max:" << maximum
            << "| device:" << (cap == 10 ? "NET" : "USB");
}

// Empties the buffer and stops the sink, so that playback begins anew from the watermark. The flag
// changes at once, the sink itself later from the event loop.
void VnQaudioOutput::stopAndReset()
{
    running_ = false;
    pullBuffer_->clear();
    if (monitorDevice_) {
        const size_t bytes = depthBytes();
        monitorDevice_->setWatermark(bytes);
        monitorDevice_->resetEmptyReadCount();
        qInfo() << "[VnQaudioOutput] stopAndReset | watermark:" << bytes / size_t(frameSize_) << "frames (" << bytes
                << "bytes)";
    }
    QMetaObject::invokeMethod(this, vn::tsanPosted([this] {
                                  std::lock_guard<std::mutex> lock(outputMutex_);
                                  // A start may have run before this call's turn; running_ is then
                                  // true again, and the new sink must not be stopped.
                                  if (!running_.load() && sink_ && sink_->state() != QAudio::StoppedState) {
                                      sink_->stop();
                                      qInfo() << "[VnQaudioOutput] stopAndReset: audioSink stopped";
                                  }
                              }),
                              Qt::QueuedConnection);
}

// The milder counterpart of stopAndReset: buffered samples stay and the sink is not stopped. With
// running_ cleared, play() replaces the sink once the watermark is met.
void VnQaudioOutput::reenterBuffering()
{
    if (monitorDevice_) {
        const size_t bytes = depthBytes();
        monitorDevice_->setWatermark(bytes);
        monitorDevice_->resetEmptyReadCount();
        qInfo() << "[VnQaudioOutput] reenterBuffering | watermark:" << bytes / size_t(frameSize_) << "frames (" << bytes
                << "bytes)";
    }
    running_ = false;
}

bool VnQaudioOutput::isOutputBuffering() const
{
    return monitorDevice_ ? monitorDevice_->isBuffering() : true;
}

// Whole frames, rounded down: two and a half buffered frames give 2 here and 2.5 from
// pullBufferDepthF.
unsigned VnQaudioOutput::pullBufferFrameCount() const
{
    return pullBuffer_ ? unsigned(pullBuffer_->available() / size_t(frameSize_)) : 0;
}

double VnQaudioOutput::pullBufferDepthF() const
{
    return pullBuffer_ ? double(pullBuffer_->available()) / double(frameSize_) : 0.0;
}

size_t VnQaudioOutput::pullBufferCapacity() const
{
    return pullBuffer_ ? pullBuffer_->capacity() : 0;
}

// A copy taken under the lock. The list shrinks as formats fail, and while a sink runs, its format
// is the first entry.
QList<QAudioFormat> VnQaudioOutput::candidateFormats() const
{
    std::lock_guard<std::mutex> lock(outputMutex_);
    return candidates_;
}

// Changes the volume and leaves the sink running. The wish is recorded even when there is no sink
// to apply it to.
void VnQaudioOutput::setMute(bool mute)
{
    mute_ = mute;
    const qreal target = mute ? kVolumeMuted : kVolumeOn;
    std::lock_guard<std::mutex> lock(outputMutex_);
    if (!sink_)
        return;
    sink_->setVolume(target);
    // Read back because a sink may not take the value; differences up to 0.01 pass as rounding.
    const qreal actual = sink_->volume();
    if (std::abs(actual - target) > 0.01)
        qWarning() << "VnQaudioOutput::setMute - Volume mismatch! Expected:" << target << "but got:" << actual;
    qInfo() << "VnQaudioOutput::setMute - mute:" << (mute ? "true" : "false") << "volume:" << target
            << "actual:" << actual;
}

bool VnQaudioOutput::isMute() const
{
    return mute_;
}
