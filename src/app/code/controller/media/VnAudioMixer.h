#pragma once

// The audio bus of the media graph: one receiver per audio source (by source index and
// line type), a worker thread that drains them into the multi-line synchroniser, and
// the mix-out path that applies the output volume and the drift correction and hands
// every mixed 20 ms block (s32, 48 kHz, stereo) to the monitor player and the senders.

#include "AudioTypes.h"
#include "VnAudioGainer.h"
#include "VnClock.h"
#include "VnMutex.h"
#include "VnStream.h"
#include "VnStreamInterfaces.h"
#include "vn_thread_annotations.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

extern "C" {
struct AVFrame;
}

class AudioResample;
class AudioSyncHandlerWrapper;
class SRCDriftCompensator;
class VnQaudioOutput;

// An empty tag base of the media controller's audio objects.
class VnAudioBuffer {};

// Delivery continuity of the vntp bus line; worker thread only.
struct VntpBusDeliveryState {
    bool valid = false;
    uint64_t generation = 0;
    uint64_t sequence = 0;
    uint64_t nextPosition = 0;  // samples
};

// What the bus does with one frame of the vntp bus line, given its delivery words.
struct VntpBusDecision {
    enum Action {
        Drop,
        Feed,
        FillThenFeed,
        Discontinuity
    };
    Action action = Drop;
    uint64_t gap = 0;  // samples of silence before the frame (FillThenFeed)
};
// Updates state as an accepted frame does (every action but Drop).
VntpBusDecision decideVntpBusDelivery(VntpBusDeliveryState& state, uint64_t generation, uint64_t sequence,
                                      uint64_t position, int samples);

class VnAudioMixer : public QObject,
                     public VnAudioBuffer,
                     public vn::MultiAudioInputInterface,
                     public vn::AudioOutputInterface,
                     public vn::StreamControllerInterface,
                     public vn::AudioControllerInterface {
    Q_OBJECT
    Q_INTERFACES(vn::MultiAudioInputInterface vn::AudioOutputInterface vn::StreamControllerInterface
                     vn::AudioControllerInterface)
public:
    static constexpr quint32 kVntpBusIndex = 4294967294u;

    // What the bus uses of services that live elsewhere; their owners install the
    // real ones. Defaults: the registry knows no device, latency statistics are off.
    struct Neighbours {
        // Device key of the registry device with that index; empty when there is none.
        std::function<QString(quint32 index)> deviceKey;
        std::function<bool()> latencyEnabled;
        std::function<void(long long pts, double bufferMs)> reportAudio;
    };

    // steady: the monotonic clock of the rate-limited lines and the silence check;
    // wall: milliseconds since the epoch for the age lines. player: the monitor player
    // to use (tests); by default one is created on the default speaker.
    explicit VnAudioMixer(QPointer<QObject> parent = nullptr, vn::Clock steady = {}, vn::Clock wall = vn::Clock::wall(),
                          std::shared_ptr<VnQaudioOutput> player = {});
    ~VnAudioMixer() override;
    VnAudioMixer(const VnAudioMixer&) = delete;
    VnAudioMixer& operator=(const VnAudioMixer&) = delete;

    // Media controller's thread.
    vn::FrameSenderPointer createAudioReceiver(quint32 index) override;
    vn::FrameSenderPointer createAudioReceiver(quint32 index, AudioLineType type) VN_EXCLUDES(receiversMutex_);
    void deleteAudioReceiver(quint32 index) override VN_EXCLUDES(receiversMutex_);
    vn::FrameSenderPointer getAudioReceiver(quint32 index) VN_EXCLUDES(receiversMutex_);
    void insertAudioSender(vn::FrameSenderPointer sender) override;
    // A sender that also takes the blocks mixed in the last second, before the next one (a
    // recording that begins with the click although its first pictures come later).
    void insertAudioSenderWithRecent(vn::FrameSenderPointer sender) VN_EXCLUDES(recentMutex_);
    void removeAudioSender(vn::FrameSenderPointer sender) override;
    void startWork() override;
    // Always returns: the worker is woken under its lock, so the stop is never missed.
    void stopWork() override VN_EXCLUDES(receiversMutex_);
    bool isWorking() const override { return working_.load(); }
    void setAudioEnabled(bool enabled) override { audioEnabled_.store(enabled); }
    bool isAudioEnabled() const override { return audioEnabled_.load(); }

    // Linear factor: 1.0 keeps the level; the bus is silent until this is called.
    void setOutputVolume(double volume);
    void setMute(bool mute);
    std::shared_ptr<VnQaudioOutput> getAudioPlayer() const { return player_; }
    // Any thread: a producer pushed.
    void audioDataNotify() VN_EXCLUDES(receiversMutex_);

    void logActiveAudioSources(const QString& label) VN_EXCLUDES(receiversMutex_, neighboursMutex_);
    std::vector<QString> activeUsbAudioDeviceKeys() VN_EXCLUDES(receiversMutex_, neighboursMutex_);
    bool hasOnlyVntpBus() VN_EXCLUDES(receiversMutex_);
    bool hasNetworkAudioLine() VN_EXCLUDES(receiversMutex_);

    void setNeighbours(Neighbours n) VN_EXCLUDES(neighboursMutex_);
    // The player's xrun callback: the policy for its underruns and overruns.
    void handleXrun(XrunType type) VN_EXCLUDES(receiversMutex_, driftMutex_, handlerMutex_);

signals:
    void sigAudioLinesChanged();

private:
    struct AudioReceiverEntry {
        std::shared_ptr<vn::FrameStream> receiver;
        std::shared_ptr<VntpBusDeliveryState> busState;
    };
    struct SnapshotEntry {
        quint32 index;
        std::shared_ptr<vn::FrameStream> receiver;
        std::shared_ptr<VntpBusDeliveryState> busState;
    };
    struct WorkerState;
    // What the player's callbacks and the receivers' push notices reach; the mixer
    // detaches itself when it goes, so a player or a producer's stream that outlives it
    // calls nothing. A call runs under the link's lock, which the detach waits for.
    struct MixerLink {
        vn::Mutex mutex;
        VnAudioMixer* mixer VN_GUARDED_BY(mutex) = nullptr;
    };
    struct MixOutState {
        int64_t nextReportMs = 0;
        uint32_t blockCount = 0;
        double maxLevel = 0.0;
    };

    void resizePlayerBuffers() VN_REQUIRES(receiversMutex_);
    QString deviceKeyOf(quint32 index) VN_EXCLUDES(neighboursMutex_);

    // Worker (VnAudioMixerWorker.cpp).
    void asyncMixAudioTask() VN_EXCLUDES(receiversMutex_);
    void buildOutputPath() VN_EXCLUDES(receiversMutex_);
    void shutdownOutputPath() VN_EXCLUDES(receiversMutex_);
    void handleInputFrame(WorkerState& ws, const SnapshotEntry& e, vn::FramePointer frame) VN_EXCLUDES(receiversMutex_);
    // True when the frame is to be fed.
    bool applyBusDelivery(const SnapshotEntry& e, const vn::FramePointer& frame) VN_EXCLUDES(receiversMutex_);
    void fillDeliveryGap(quint32 index, const vn::FramePointer& frame, uint64_t gap);
    int mixOut(MixOutState& st, AVFrame* block) VN_EXCLUDES(driftMutex_, neighboursMutex_);
    void requestMix() VN_EXCLUDES(handlerMutex_);

    std::shared_ptr<VnQaudioOutput> player_;
    vn::Clock steady_;
    vn::Clock wall_;
    // Set and cleared by the worker under receiversMutex_; used by it without the lock
    // in between, by every other thread only under the lock.
    std::unique_ptr<AudioSyncHandlerWrapper> syncHandler_;
    // The same facade for the player's threads, which must not take receiversMutex_
    // (the media thread holds it while it stops the player's sink).
    vn::Mutex handlerMutex_;
    AudioSyncHandlerWrapper* activeHandler_ VN_GUARDED_BY(handlerMutex_) = nullptr;
    std::shared_ptr<MixerLink> playerLink_;
    // Its own lock: producers' notices do not wait for the player's callbacks.
    std::shared_ptr<MixerLink> pushLink_;
    const PcmParams pcmParams_{2, 48000, 3};

    mutable vn::Mutex receiversMutex_;
    std::unordered_map<quint32, AudioReceiverEntry> indexAudioReceiverMap_ VN_GUARDED_BY(receiversMutex_);
    std::unordered_set<quint32> networkLineIndexes_ VN_GUARDED_BY(receiversMutex_);
    std::condition_variable receiversChanged_;
    std::condition_variable dataCond_;

    vn::FrameSenderSet senders_;
    // The last blocks handed out, for a sender that wants them (mix-out thread and inserts).
    static constexpr size_t kRecentBlocks = 31;
    vn::Mutex recentMutex_;
    std::deque<vn::FramePointer> recent_ VN_GUARDED_BY(recentMutex_);
    std::vector<vn::FrameSenderPointer> wantRecent_ VN_GUARDED_BY(recentMutex_);

    std::thread worker_;
    std::atomic<bool> working_{false};
    std::atomic<bool> audioEnabled_{true};
    VnAudioGainer outputGainer_;
    std::unique_ptr<AudioResample> outputResampler_;
    // The compensator's feed (output thread) and reset (xrun) meet only under this lock.
    vn::Mutex driftMutex_;
    std::unique_ptr<SRCDriftCompensator> driftCompensator_ VN_PT_GUARDED_BY(driftMutex_);
    std::atomic<bool> dataReady_{false};
    std::atomic<bool> hasVntpBus_{false};

    vn::Mutex neighboursMutex_;
    Neighbours neighbours_ VN_GUARDED_BY(neighboursMutex_);
};
