// Microphones of the media controller and the audio settings.

#include "VnMediaControllerAudio.h"

#include "AudioCapturer.h"
#include "AvGlobalProperties.h"
#include "MediaCapturer.h"
#include "NetDeviceManager.h"
#include "VnAudioMixer.h"
#include "VnMediaControllerRist.h"
#include "VnMediaGraph.h"

#include <QDebug>

#include <cmath>

namespace {
// Opens, closes and tunes local microphones. A create request is checked, given a device id and
// settings from the hooks, and entered in the capturer table under a serial before its capturer
// starts. The capturer's start and close signals come back queued to onStarted and onStopped,
// which turn the serial into a microphone index, join the capturer to the mixer or drop it, and
// send the answer. Input settings go to a local or a network capturer, while output volume and
// monitoring go to the mixer when there is one.
const QString kNoDevice = QStringLiteral("-1");
// The audio page offers delays of 0 to 3 s.
constexpr double kMaxDelaySec = 3.0;
}  // namespace

VnMediaControllerAudio::VnMediaControllerAudio(VnMediaGraph& graph, const VnMediaController::Hooks& hooks,
                                               VnMediaControllerRist& net, Answer started, Answer stopped)
    : graph_(graph), hooks_(hooks), net_(net), started_(std::move(started)), stopped_(std::move(stopped))
{}

// Refusals are answered at once with started_(false, ...). An accepted request is answered later,
// from the capturer's signals, so the caller must not expect the microphone to be working on
// return.
void VnMediaControllerAudio::create(quint32 micIndex)
{
    if (micIndex < 1) {
        qCritical() << "micIndex < 1, logic error";
        started_(false, 0);
        return;
    }
    if (exists(micIndex)) {
        qInfo().noquote() << QStringLiteral("micIndex %1 exist, do not startAudioCapturer").arg(micIndex);
        started_(false, micIndex);
        return;
    }
    auto context = std::make_shared<MicContext>();
    // Without a permission hook, access counts as granted. A denied permission is turned into the
    // "-1" device id, so it leaves by the same branch as a missing microphone.
    const bool permitted = !hooks_.microphonePermission || hooks_.microphonePermission();
    context->path = permitted ? deviceUid(micIndex) : kNoDevice;
    if (context->path.isEmpty()) {
        qCritical() << "audio path is empty, do not capture";
        started_(false, micIndex);
        return;
    }
    if (context->path == kNoDevice) {
        // No access, or no such microphone: an open could only fail after its time-out.
        qCritical() << "no microphone to capture, index:" << micIndex << "permitted:" << permitted;
        started_(false, micIndex);
        return;
    }
    context->sampleRate = 48000;
    context->channels = 2;
    const double delaySec = hooks_.micDelaySec ? hooks_.micDelaySec(micIndex) : 0.0;
    // Seconds from the hook become whole milliseconds, the fraction cut off: 0.25 s gives 250. A
    // missing hook means no delay.
    context->delayMs = static_cast<int32_t>(delaySec * 1000.0);
    // Percent becomes a linear factor: 80 gives 0.8, and a missing hook gives 100, so 1.0.
    context->volume = (hooks_.micVolumePercent ? hooks_.micVolumePercent(micIndex) : 100) / 100.0;
    qInfo() << "createAudioCapturerSlot micIndex:" << micIndex << "volume:" << context->volume
            << "delayMs:" << context->delayMs;
    startCapturer(micIndex, std::make_shared<AudioCapturer>(micIndex, context));
}

void VnMediaControllerAudio::release(quint32 micIndex)
{
    if (micIndex < 1) {
        qCritical() << "micIndex < 1, logic error";
        stopped_(false, 0);
        return;
    }
    if (!exists(micIndex)) {
        qInfo().noquote() << QStringLiteral("micIndex %1 not exist, do not stopAudioCapturer").arg(micIndex);
        stopped_(false, micIndex);
        return;
    }
    qInfo().noquote() << QStringLiteral("releaseAudioCapturerSlot %1").arg(micIndex);
    stopCapturer(micIndex);
}

QString VnMediaControllerAudio::deviceUid(quint32 micIndex) const
{
    return hooks_.micDeviceUid ? hooks_.micDeviceUid(micIndex) : kNoDevice;
}

bool VnMediaControllerAudio::isWorking(quint32 index) const
{
    const auto c = capturer(index);
    return c && c->isWorking();
}

std::shared_ptr<AudioCapturer> VnMediaControllerAudio::capturer(quint32 index) const
{
    return capturers_.find(index);
}

void VnMediaControllerAudio::clear()
{
    capturers_.clear();
}

void VnMediaControllerAudio::startCapturer(quint32 index, std::shared_ptr<AudioCapturer> c)
{
    if (exists(index)) {
        qInfo() << "startAudioCapturer index exist";
        started_(false, index);
        return;
    }
    // The handlers capture the serial, not the index, because an index can be taken again once its
    // capturer has closed. They look the index up when the signal is handled and treat 0 as a
    // capturer that is no longer in the table.
    const quint64 serial = capturers_.add(index, c);
    QObject& owner = graph_.owner;
    QObject::connect(
        c.get(), &AudioCapturer::sigStart, &owner, [this, serial](bool ok) { onStarted(serial, ok); },
        Qt::QueuedConnection);
    QObject::connect(
        c.get(), &AudioCapturer::sigClose, &owner, [this, serial] { onStopped(serial); }, Qt::QueuedConnection);
    qInfo() << "indexAudioCapMap_ size index" << capturers_.size() << index;
    // Started only after both signals are connected, so that an early result is not lost.
    c->startWork();
}

// Begins the closing and does not finish it. The capturer stays in the table until sigClose
// reaches onStopped, so a create for the same index in between is refused by exists().
void VnMediaControllerAudio::stopCapturer(quint32 index)
{
    const auto c = capturer(index);
    if (!c) {
        qInfo() << "stopAudioCapturer itor == indexAudioCapMap_.end() index:" << index;
        // With no capturer left, no close signal will come, so the answer is given here. A pending
        // failed start is answered as a start, anything else as a stop.
        if (failedStarts_.remove(index))
            started_(false, index);
        else
            stopped_(false, index);
        return;
    }
    // The sender is detached first because stopPlay asks the mixer for this index's receiver,
    // which the next step deletes. Capture stops last, when nothing in the mixer is tied to it any
    // more.
    stopPlay(index);
    if (graph_.mixer)
        graph_.mixer->deleteAudioReceiver(index);
    c->stopWork();
}

bool VnMediaControllerAudio::startPlay(quint32 index)
{
    if (index == 0)
        return false;
    const auto c = capturer(index);
    if (!c || !c->isWorking()) {
        qWarning() << "startPlayAudio: capturer not working, index:" << index;
        return false;
    }
    if (!graph_.mixer) {
        qWarning() << "startPlayAudio: mixer_ is null, mic not connected to audio pipeline, index:" << index;
        return true;
    }
    // The mixer makes a receiver for this microphone's index and the capturer sends its sound
    // there. stopPlay later finds the same receiver by index.
    c->insertAudioSender(graph_.mixer->createAudioReceiver(index, AudioLineType(0)));
    return true;
}

void VnMediaControllerAudio::stopPlay(quint32 index)
{
    const auto c = index == 0 ? nullptr : capturer(index);
    if (c && graph_.mixer)
        c->removeAudioSender(graph_.mixer->getAudioReceiver(index));
}

void VnMediaControllerAudio::onStarted(quint64 serial, bool success)
{
    const quint32 index = capturers_.indexOf(serial);
    if (index == 0) {
        qCritical() << "onStartAudioCapturer index == 0";
        started_(false, 0);
        return;
    }
    if (success) {
        qInfo() << "onStartAudioCapturer" << index;
        startPlay(index);
        started_(true, index);
        return;
    }
    // Marked before the stop, since both stopCapturer and onStopped read the mark to choose the
    // answer. Without it the caller who asked for a start would be told of a stop instead.
    failedStarts_.insert(index, true);
    qInfo() << "startAudioCapturer failed, go to stopAudioCapturer, index:" << index;
    stopCapturer(index);
}

void VnMediaControllerAudio::onStopped(quint64 serial)
{
    const quint32 index = capturers_.indexOf(serial);
    // Erased before the answer goes out, so a handler that calls create for the same index at once
    // is not refused as a duplicate.
    if (index == 0)
        qCritical() << "onStopAudioCapturer index == 0";
    else
        capturers_.erase(index);
    // remove() returns the number of entries taken out, so one call both tests the mark and clears
    // it. Index 0 is never marked, so an unknown serial ends in stopped_(false, 0).
    if (failedStarts_.remove(index))
        started_(false, index);
    else
        stopped_(index != 0, index);
}

void VnMediaControllerAudio::setInputVolumePercent(quint32 micIndex, double percent)
{
    // Written so that NaN fails too.
    if (!(percent >= 0.0 && percent <= 100.0)) {
        qCritical() << "Input volume percent out of range:" << percent << "for mic:" << micIndex;
        return;
    }
    // A network device is looked up only in the network controller's table. In either case a value
    // for a capturer that is not open is not kept here; create takes its settings from the hooks.
    if (NetDeviceManager::isNetDevice(micIndex)) {
        if (const auto c = net_.capturer(micIndex))
            c->setVolume(percent / 100.0);
        return;
    }
    if (const auto c = capturer(micIndex))
        c->setVolume(percent / 100.0);
}

void VnMediaControllerAudio::setDelay(quint32 micIndex, double delay)
{
    // Checked before the clamp: NaN would pass through std::clamp unchanged, and converting it to
    // int is undefined. Infinity is refused as well, not cut to the maximum.
    if (!std::isfinite(delay)) {
        qCritical() << "Audio delay out of range:" << delay << "for mic:" << micIndex;
        return;
    }
    // Finite values outside the range are moved to its nearest end: 4.5 becomes 3.0 and then 3000
    // ms, and -1 becomes 0.
    const double clamped = std::clamp(delay, 0.0, kMaxDelaySec);
    const int ms = static_cast<int>(clamped * 1000.0);
    if (NetDeviceManager::isNetDevice(micIndex)) {
        if (const auto c = net_.capturer(micIndex))
            c->setAudioDelay(ms);
        return;
    }
    if (const auto c = capturer(micIndex))
        c->setAudioDelay(ms);
}

void VnMediaControllerAudio::setOutputVolumePercent(double percent)
{
    if (!(percent >= 0.0 && percent <= 100.0)) {
        qCritical() << "percent out of range:" << percent;
        return;
    }
    // Stored before the mixer is looked at, so outputVolume() reports the last accepted value even
    // when there is no mixer: 25 percent is kept as 0.25.
    outputVolume_ = percent / 100.0;
    if (graph_.mixer)
        graph_.mixer->setOutputVolume(outputVolume_);
    else
        qInfo() << "setOutputVolumePercent: no mixer yet, volume kept:" << outputVolume_;
}

void VnMediaControllerAudio::enableMonitoring(bool enabled)
{
    qInfo() << "[MONITOR] enableMonitoring:" << (isMonitoringEnabled() ? "true" : "false") << "->" << enabled
            << "| mixer:" << !graph_.mixer.isNull();
    // The global property holds the state, so the choice lasts without a mixer. The mixer takes
    // the opposite sense: monitoring on means mute off.
    AvGlobalProperties::instance()->set(AvKey::MonitoringEnabled, enabled);
    if (graph_.mixer)
        graph_.mixer->setMute(!enabled);
}

bool VnMediaControllerAudio::isMonitoringEnabled() const
{
    return AvGlobalProperties::instance()->getBool(AvKey::MonitoringEnabled, false);
}
