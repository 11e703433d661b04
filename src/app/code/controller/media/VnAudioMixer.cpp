/*
 * Keeps the map of audio receivers in step with the synchroniser's lines, and starts and stops the
 * worker that mixes them. A producer's push reaches audioDataNotify through pushLink_, which sets
 * dataReady_ and wakes the worker; the player's callbacks come back through playerLink_.
 * receiversMutex_ guards the receiver map, the network index set and other threads' use of
 * syncHandler_, so lines can come and go while the worker runs. Receivers may be created before
 * startWork, because the worker registers those it finds in the map. Destruction stops the worker
 * first and then detaches both links.
 */
#include "VnAudioMixer.h"

#include "AudioResample.h"
#include "AudioSyncHandlerWrapper.h"
#include "SRCDriftCompensator.h"
#include "VnQaudioOutput.h"

#include <QDebug>

#include <algorithm>

VnAudioMixer::VnAudioMixer(QPointer<QObject> parent, vn::Clock steady, vn::Clock wall,
                           std::shared_ptr<VnQaudioOutput> player)
    : QObject(parent.data()), player_(std::move(player)), steady_(steady), wall_(wall)
{
    // A player handed in wins; otherwise one is created on the same steady clock, so player_ is
    // set before the callbacks below are installed on it.
    if (!player_)
        player_ = std::make_shared<VnQaudioOutput>(nullptr, steady_);
    outputGainer_.setInputFormat({pcmParams_.sampleFormat, pcmParams_.sampleRate, pcmParams_.channelLayout});
    outputGainer_.setVolumeSettingMode(VOLUME_LINEAR);
    playerLink_ = std::make_shared<MixerLink>();
    {
        vn::LockGuard<vn::Mutex> lk(playerLink_->mutex);
        playerLink_->mixer = this;
    }
    pushLink_ = std::make_shared<MixerLink>();
    {
        vn::LockGuard<vn::Mutex> lk(pushLink_->mutex);
        pushLink_->mixer = this;
    }
    // Installed once: replacing them later would race with the player's audio thread.
    std::shared_ptr<MixerLink> link = playerLink_;
    // Both callbacks hold the link, not the mixer itself: the shared link stays valid for as long
    // as the player keeps them, and its null pointer tells them that the mixer is gone.
    player_->setMixerRequestCallback([link] {
        vn::LockGuard<vn::Mutex> lk(link->mutex);
        if (link->mixer)
            link->mixer->requestMix();
    });
    player_->setXrunCallback([link](XrunType type) {
        vn::LockGuard<vn::Mutex> lk(link->mutex);
        if (link->mixer)
            link->mixer->handleXrun(type);
    });
}

VnAudioMixer::~VnAudioMixer()
{
    // A running worker must not outlive the object.
    stopWork();
    {
        // A producer may still hold a receiver and push into it.
        vn::LockGuard<vn::Mutex> lk(pushLink_->mutex);
        pushLink_->mixer = nullptr;
    }
    vn::LockGuard<vn::Mutex> lk(playerLink_->mutex);
    playerLink_->mixer = nullptr;
}

vn::FrameSenderPointer VnAudioMixer::createAudioReceiver(quint32 index)
{
    return createAudioReceiver(index, AUDIO_LINE_USB);
}

vn::FrameSenderPointer VnAudioMixer::createAudioReceiver(quint32 index, AudioLineType type)
{
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    auto it = indexAudioReceiverMap_.find(index);
    // An index has one receiver. Asking again returns the existing stream and ignores the type
    // given, so the index must be deleted before its line type can change.
    if (it != indexAudioReceiverMap_.end()) {
        qInfo() << "[VnAudioMixer::createAudioReceiver] Receiver already exists for index:" << index;
        return vn::FrameSenderPointer(it->second.receiver);
    }
    AudioReceiverEntry entry;
    if (type == AUDIO_LINE_BUS) {
        entry.busState = std::make_shared<VntpBusDeliveryState>();
        hasVntpBus_.store(true);
    }
    entry.receiver = std::make_shared<vn::FrameStream>();
    if (type == AUDIO_LINE_BUS)
        entry.receiver->setCapacity(24);
    // Runs on the pushing thread and takes the link's lock, then receiversMutex_ inside
    // audioDataNotify. Code that already holds receiversMutex_ must therefore not set off this
    // notice, or it would wait for itself.
    entry.receiver->setPushNotify([link = pushLink_] {
        vn::LockGuard<vn::Mutex> lk(link->mutex);
        if (link->mixer)
            link->mixer->audioDataNotify();
    });
    vn::FrameSenderPointer handle(entry.receiver);
    indexAudioReceiverMap_.emplace(index, std::move(entry));
    receiversChanged_.notify_one();
    qInfo() << "[VnAudioMixer::createAudioReceiver] Created receiver for index:" << index
            << "type:" << (type == AUDIO_LINE_USB ? "USB" : "Network")
            << "indexAudioReceiverMap_ size:" << indexAudioReceiverMap_.size();
    // A bus line counts as a network line too, so it also gets the larger player buffer.
    if (type != AUDIO_LINE_USB)
        networkLineIndexes_.insert(index);
    // Null until the worker has built its output path. A receiver created before that is
    // registered by buildOutputPath; since both sides hold receiversMutex_, it is added by exactly
    // one of them.
    if (syncHandler_) {
        syncHandler_->addAudioLine(index, type);
        syncHandler_->resetRefPts();
        syncHandler_->resetBufferDepth();
        qInfo() << "[VnAudioMixer::createAudioReceiver] Added audio line to mixer for index:" << index;
    }
    resizePlayerBuffers();
    emit sigAudioLinesChanged();
    return handle;
}

void VnAudioMixer::deleteAudioReceiver(quint32 index)
{
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    auto it = indexAudioReceiverMap_.find(index);
    if (it != indexAudioReceiverMap_.end()) {
        if (it->second.busState)
            hasVntpBus_.store(false);
        // The worker's snapshot may still share this stream, so the queue is emptied here instead
        // of being left to go with the map entry.
        it->second.receiver->queue().clear();
        indexAudioReceiverMap_.erase(it);
    }
    networkLineIndexes_.erase(index);
    emit sigAudioLinesChanged();
    if (syncHandler_) {
        syncHandler_->delAudioLine(index);
        syncHandler_->resetRefPts();
        syncHandler_->resetBufferDepth();
    }
    resizePlayerBuffers();
}

vn::FrameSenderPointer VnAudioMixer::getAudioReceiver(quint32 index)
{
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    auto it = indexAudioReceiverMap_.find(index);
    if (it == indexAudioReceiverMap_.end())
        return {};
    return vn::FrameSenderPointer(it->second.receiver);
}

void VnAudioMixer::resizePlayerBuffers()
{
    if (!player_)
        return;
    // One network or bus line is enough to choose the larger size: two USB lines give 7 frames,
    // and adding a network line to them gives 10.
    const bool hasNetwork = !networkLineIndexes_.empty();
    const auto total = uint32_t(indexAudioReceiverMap_.size());
    player_->resetWatermarkDepth(hasNetwork, total);
    const unsigned frames = hasNetwork ? 10 : 7;
    player_->resetBuffer(frames);
    qInfo() << "[VnAudioMixer] PullBuffer resized to" << frames << "frames"
            << "(hasNetwork:" << (hasNetwork ? "true" : "false") << ", totalDevices:" << total << ")";
}

void VnAudioMixer::insertAudioSender(vn::FrameSenderPointer sender)
{
    senders_.insert(sender);
}

void VnAudioMixer::insertAudioSenderWithRecent(vn::FrameSenderPointer sender)
{
    vn::LockGuard<vn::Mutex> lk(recentMutex_);
    wantRecent_.push_back(std::move(sender));
}

void VnAudioMixer::removeAudioSender(vn::FrameSenderPointer sender)
{
    {
        // The pending request goes first. mixOut moves requests into senders_ under this lock, so
        // the sender has either been moved already, and the remove below finds it, or will never
        // be moved.
        vn::LockGuard<vn::Mutex> lk(recentMutex_);
        std::erase_if(wantRecent_, [&sender](const vn::FrameSenderPointer& h) { return h.sameOwner(sender); });
    }
    senders_.remove(sender);
}

void VnAudioMixer::startWork()
{
    // A second start while the worker exists is ignored.
    if (worker_.joinable())
        return;
    working_.store(true);
    worker_ = std::thread([this] { asyncMixAudioTask(); });
}

void VnAudioMixer::stopWork()
{
    {
        // Cleared under the lock the worker tests its wait conditions with, so the
        // notice cannot fall between its test and its wait.
        vn::LockGuard<vn::Mutex> lk(receiversMutex_);
        working_.store(false);
    }
    receiversChanged_.notify_all();
    dataCond_.notify_all();
    // The worker cannot join itself, so a stop from its own thread only clears the flag. After a
    // join the thread is no longer joinable, which lets startWork run again.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void VnAudioMixer::audioDataNotify()
{
    {
        // Set under the lock the worker tests the flag with; otherwise the notice could fall
        // between its test and its wait, and the frame would lie there until the next push.
        vn::LockGuard<vn::Mutex> lk(receiversMutex_);
        dataReady_.store(true);
    }
    dataCond_.notify_one();
}

void VnAudioMixer::setOutputVolume(double volume)
{
    outputGainer_.setVolume(volume);
}

void VnAudioMixer::setMute(bool mute)
{
    qInfo() << "VnAudioMixer::setMute" << (mute ? "true" : "false") << "player_:" << (player_ ? "true" : "false");
    if (player_)
        player_->setMute(mute);
}

void VnAudioMixer::setNeighbours(Neighbours n)
{
    vn::LockGuard<vn::Mutex> lk(neighboursMutex_);
    neighbours_ = std::move(n);
}

QString VnAudioMixer::deviceKeyOf(quint32 index)
{
    std::function<QString(quint32)> fn;
    {
        // The function is copied and called without neighboursMutex_, so it may itself replace the
        // neighbours. The callers in this class do hold receiversMutex_, so it must not call back
        // into methods that take that lock.
        vn::LockGuard<vn::Mutex> lk(neighboursMutex_);
        fn = neighbours_.deviceKey;
    }
    return fn ? fn(index) : QString();
}

void VnAudioMixer::logActiveAudioSources(const QString& label)
{
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    qInfo() << "[REC_AUDIO_SRC]" << label << "| active audio line(s):" << indexAudioReceiverMap_.size();
    for (const auto& [index, entry] : indexAudioReceiverMap_) {
        (void)entry;
        qInfo() << "[REC_AUDIO_SRC]   index=" << index
                << "| type=" << (networkLineIndexes_.count(index) ? "NET" : "USB")
                << "| deviceKey=" << deviceKeyOf(index);
    }
}

std::vector<QString> VnAudioMixer::activeUsbAudioDeviceKeys()
{
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    std::vector<QString> keys;
    for (const auto& [index, entry] : indexAudioReceiverMap_) {
        (void)entry;
        if (!networkLineIndexes_.count(index))
            keys.push_back(deviceKeyOf(index));
    }
    return keys;
}

bool VnAudioMixer::hasOnlyVntpBus()
{
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    // Only bus lines carry a busState, so it tells them from plain network lines.
    return indexAudioReceiverMap_.size() == 1 && indexAudioReceiverMap_.begin()->second.busState != nullptr;
}

bool VnAudioMixer::hasNetworkAudioLine()
{
    vn::LockGuard<vn::Mutex> lk(receiversMutex_);
    return !networkLineIndexes_.empty();
}
