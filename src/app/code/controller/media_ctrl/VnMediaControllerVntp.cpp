// Network cameras over vntp in the media controller.

#include "VnMediaControllerVntp.h"

#include "AudioTypes.h"
#include "NetDeviceManager.h"
#include "UIToAVConverter.h"
#include "VideoEffectManager.h"
#include "VnAudioMixer.h"
#include "VnMediaGraph.h"
#include "VnNetDevice.h"
#include "VntpInput.h"

#include <QDebug>

namespace {

constexpr quint32 kVntpPushTimeoutMs = 5000;
constexpr quint32 kVntpStopTimeoutMs = 1500;
// At the thread's end the stop commands are queued without waiting for their answers: the
// camera's queue is served by the GUI thread, which is waiting for this thread to end.
constexpr quint32 kVntpExitStopTimeoutMs = 0;

// The limits are on width and height as given, not on the longer side: 1920x1080 at 60 passes,
// 1080x1920 fails on its height. Zero and negative values must go here, since start() later casts
// these ints to quint32, where -1 would become a huge number.
bool validVntpStream(int width, int height, int fps, int bitrate)
{
    return width >= 1 && width <= 1920 && height >= 1 && height <= 1080 && fps >= 1 && fps <= 60 && bitrate > 0;
}

}  // namespace

// The graph and the hooks are held by reference and must outlive this object.
VnMediaControllerVntp::VnMediaControllerVntp(VnMediaGraph& graph, const VnMediaController::Hooks& hooks, Events events)
    : graph_(graph), hooks_(hooks), events_(std::move(events))
{}

// Defaulted here, where VntpInput.h is included: the unique_ptr needs the complete type to delete
// it.
VnMediaControllerVntp::~VnMediaControllerVntp() = default;

// The one place where starts are answered; it also gives the running sinks their audio back, on
// failure as on success. The count is taken out of the map before the callbacks run, so a start()
// made from within an answer isn't counted with this batch.
void VnMediaControllerVntp::finishStart(quint32 index, bool success)
{
    graph_.setSinksAudioEnabled(true, index, true, success);
    // Every request is answered, also one that came while the first was pending.
    const int answers = 1 + waitingStarts_.take(index);
    for (int i = 0; i < answers; ++i)
        events_.media.started(success, index);
}

// Runs in the order lane, effect stage, push command, guard timer. A zero or positive push result
// is no answer yet: that comes from onFirstPicture(), the timer or cleanup(), whichever first
// removes the index from pendingStarts_.
void VnMediaControllerVntp::start(quint32 index, const QString& uuid, bool attachVideo)
{
    VnAudioMixer* mixer = graph_.mixer.data();
    if (!mixer || events_.shuttingDown()) {
        finishStart(index, false);
        return;
    }
    // Made at the first start and kept until stopAll(), so the signals are connected once. Being
    // direct connections, the lambdas run on whatever thread emits; firstPicture therefore only
    // queues the index and leaves the rest to the controller's thread.
    if (!input_) {
        input_ = std::make_unique<VntpInput>();
        QObject& owner = graph_.owner;
        QObject::connect(
            input_.get(), &VntpInput::linkStatistics, &owner,
            [this](uint i, int loss, int rtt, int buffer, bool live) {
                events_.linkStatistics(i, loss, rtt, buffer, live);
            },
            Qt::DirectConnection);
        QObject::connect(
            input_.get(), &VntpInput::rawPicture, &owner,
            [this](uint i, const std::shared_ptr<AVFrame>& frame) { events_.rawPreviewFrame(i, frame); },
            Qt::DirectConnection);
        QObject::connect(
            input_.get(), &VntpInput::firstPicture, &owner, [this](uint i) { queueFirstPicture(i); },
            Qt::DirectConnection);
    }
    auto& converter = UIToAVConverter::instance();
    VntpReceiver& receiver = input_->receiver();
    // A lane already there is never added or pushed again. Three starts before the first picture
    // leave 2 in waitingStarts_ and get 1 + 2 = 3 answers from one finishStart(); a start after
    // that is answered at once with the lane's present state.
    if (receiver.contains(index)) {
        if (attachVideo) {
            const auto [w, h] = converter.getInputResolution(index);
            this->attachVideo(index, uuid, w, h);
        }
        if (pendingStarts_.contains(index)) {
            waitingStarts_[index] += 1;  // answered with the running start
            return;
        }
        finishStart(index, input_->ready(index));
        return;
    }
    const std::shared_ptr<VnNetDevice> device = NetDeviceManager::instance()->getNetDevice(index);
    if (!device && !hooks_.vntpLocalAddress) {
        finishStart(index, false);
        return;
    }
    const auto [width, height] = converter.getInputResolution(index);
    const int fps = converter.getInputFps(index);
    const int bitrate = converter.getInputBitrate(index);
    if (!validVntpStream(width, height, fps, bitrate)) {
        qWarning() << "[VNTP] Invalid stream parameters" << index;
        finishStart(index, false);
        return;
    }
    bool busCreated = false;
    // All vntp cameras share one bus line, made for the first lane and deleted by cleanup() after
    // the last. busCreated lets a failed add() undo just what this call made; the input drops the
    // bus before the mixer deletes it.
    if (receiver.empty()) {
        input_->setBus(mixer->createAudioReceiver(VntpInput::kBusIndex, AUDIO_LINE_BUS));
        busCreated = true;
    }
    const QString local = hooks_.vntpLocalAddress ? hooks_.vntpLocalAddress(index) : device->ipFrom();
    const QString camera = hooks_.vntpCameraAddress ? hooks_.vntpCameraAddress(index) : device->ipTo();
    std::string error;
    const std::string url = receiver.add(index, local.toStdString(), camera.toStdString(), error);
    if (url.empty()) {
        qWarning() << "[VNTP] Receiver creation failed" << index << QString::fromStdString(error);
        if (busCreated) {
            input_->setBus({});
            mixer->deleteAudioReceiver(VntpInput::kBusIndex);
        }
        finishStart(index, false);
        return;
    }
    deviceUuids_[index] = uuid;
    // Marked before the push goes out, because onFirstPicture() passes over an index that isn't
    // pending.
    pendingStarts_.insert(index);
    // The hook speaks in percent, the receiver takes a factor: 80 becomes 0.8, and without a hook
    // it is 1.0.
    receiver.setVolume(index, (hooks_.micVolumePercent ? hooks_.micVolumePercent(index) : 100) / 100.0);
    if (attachVideo)
        this->attachVideo(index, uuid, width, height);

    const QString pushUrl = QString::fromStdString(url);
    const int r =
        hooks_.startVntpPush
            ? hooks_.startVntpPush(index, pushUrl, quint32(fps), quint32(width), quint32(height), quint32(bitrate),
                                   kVntpPushTimeoutMs)
            : NetDeviceManager::instance()->startVntpPush(index, pushUrl, quint32(fps), quint32(width), quint32(height),
                                                          quint32(bitrate), kVntpPushTimeoutMs);
    if (r < 0) {
        qWarning() << "[VNTP] Device start failed" << index << r;
        // Unmarked before cleanup(), which answers a start it finds pending; left in, the request
        // would be answered there and once more below.
        pendingStarts_.remove(index);
        cleanup(index);
        if (r == -2) {
            if (hooks_.retryVerify)
                hooks_.retryVerify(index);
            else
                NetDeviceManager::instance()->retryVerify(index);
        }
        finishStart(index, false);
        return;
    }
    // Ties the timer to this start. If the first start gets 1, its stop makes that 2 and the next
    // start 3, so the first timer finds 3 instead of 1 and returns without ending the newer
    // stream.
    const quint64 generation = startGeneration_.value(index, 0) + 1;
    startGeneration_[index] = generation;
    graph_.singleShot(hooks_.vntpFirstPictureMs, [this, index, generation] {
        if (startGeneration_.value(index, 0) != generation || !pendingStarts_.remove(index))
            return;
        qWarning() << "[VNTP] First picture timed out" << index;
        cleanup(index);
        finishStart(index, false);
    });
}

void VnMediaControllerVntp::queueFirstPicture(quint32 index)
{
    {
        // The lock is let go before wake(), so the woken side doesn't have to wait for it.
        vn::LockGuard<vn::Mutex> lock(firstMutex_);
        firstPictures_.push_back(index);
    }
    events_.wake();
}

// Swapping the list out keeps the lock short and lets the answers, which call outside code, run
// without it. One call takes all the notes so far; a later wake that finds the list empty does
// nothing.
void VnMediaControllerVntp::drainFirstPictures()
{
    std::vector<quint32> indices;
    {
        vn::LockGuard<vn::Mutex> lock(firstMutex_);
        indices.swap(firstPictures_);
    }
    for (const quint32 index : indices)
        onFirstPicture(index);
}

// A note may come after its camera was stopped or timed out, so it counts only for a ready lane
// with a pending start. The removal stands last in the condition: while the lane isn't ready the
// start stays pending, under the timer's guard.
void VnMediaControllerVntp::onFirstPicture(quint32 index)
{
    if (input_ && input_->ready(index) && pendingStarts_.remove(index))
        finishStart(index, true);
}

// Needs the lane in place. An index that already has a stage keeps it, with its old size and uuid,
// and only the sender is set again. The sender is fetched under the stages' lock, so the stage
// can't be stopped in between.
void VnMediaControllerVntp::attachVideo(quint32 index, const QString& uuid, int width, int height)
{
    if (!input_ || !input_->receiver().contains(index))
        return;
    graph_.stages.start(index, {width, height}, uuid, true);
    graph_.stages.with(
        index,
        [&](VideoEffectManager* stage) {
            if (stage)
                input_->setVideo(index, stage->getVideoSender());
            return 0;
        },
        0);
    deviceUuids_[index] = uuid;
}

// The input lets go of the sender before its stage is stopped. Lane, push and stored uuid stay, so
// contains() remains true and attachVideo() can bring the pictures back.
void VnMediaControllerVntp::detachVideo(quint32 index)
{
    if (input_)
        input_->setVideo(index, {});
    graph_.stages.stop(index);
}

bool VnMediaControllerVntp::setMuted(quint32 index, bool muted)
{
    if (!deviceUuids_.contains(index) || !input_)
        return false;
    input_->receiver().setMuted(index, muted);
    return true;
}

void VnMediaControllerVntp::stopPush(quint32 index, quint32 timeoutMs)
{
    if (hooks_.stopVntpPush)
        hooks_.stopVntpPush(index, timeoutMs);
    else
        NetDeviceManager::instance()->stopVntpPush(index, timeoutMs);
}

// Undoes start() for one index; shared by stop(), a failed push and the timeout. Raising the
// generation disarms the guard, and the video sender is taken from the input before the stage
// stops. A pending start is answered last, when the index is free again, so a listener may start
// it anew.
void VnMediaControllerVntp::cleanup(quint32 index)
{
    if (!input_)
        return;
    startGeneration_[index] = startGeneration_.value(index, 0) + 1;
    // A start still pending here was stopped before its first picture: it is answered too.
    const bool stoppedWhilePending = pendingStarts_.remove(index);
    VntpReceiver& receiver = input_->receiver();
    input_->setVideo(index, {});
    receiver.setMuted(index, true);
    stopPush(index, kVntpStopTimeoutMs);
    receiver.remove(index);
    input_->forget(index);
    events_.linkStatistics(index, -1, -1, -1, false);
    graph_.stages.stop(index);
    deviceUuids_.remove(index);
    if (receiver.empty() && graph_.mixer) {
        input_->setBus({});
        graph_.mixer->deleteAudioReceiver(VntpInput::kBusIndex);
    }
    if (stoppedWhilePending)
        finishStart(index, false);
}

void VnMediaControllerVntp::stop(quint32 index, const QString& uuid)
{
    // Read before cleanup() forgets it; the caller's uuid serves only when none is stored. The
    // stop is reported as a success even for an index that was never opened.
    const QString stored = deviceUuids_.value(index, uuid);
    cleanup(index);
    events_.media.stopped(true, index, stored);
}

// Pending starts are dropped without an answer. The uuids must last until the loop has sent its
// stop commands, and the input goes at the end. Notes of first pictures drained later do nothing,
// as onFirstPicture() checks for the input.
void VnMediaControllerVntp::stopAll()
{
    if (!input_)
        return;
    input_->receiver().stop();
    for (auto it = deviceUuids_.cbegin(); it != deviceUuids_.cend(); ++it)
        stopPush(it.key(), kVntpExitStopTimeoutMs);
    deviceUuids_.clear();
    pendingStarts_.clear();
    input_.reset();
}

int32_t VnMediaControllerVntp::laneGain(quint32 index) const
{
    return input_ ? input_->receiver().laneGain(index) : -1;
}
