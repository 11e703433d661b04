#pragma once

#include "AudioTypes.h"
#include "Ringbuf.h"
#include "SRCDriftCompensator.h"
#include "VnClock.h"
#include "VnMutex.h"
#include "VnThreadSafeQueue.h"
#include "vn_thread_annotations.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
struct AVFrame;
struct SwrContext;
}

// One 20 ms block of a line, its bytes inside the line's ring.
struct AudioChunk {
    int32_t channels = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int64_t pts = 0;
    int64_t reserved = 0;
};

// One line's share of one mix row.
struct LineData {
    int32_t slot = 0;
    int32_t channels = 2;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int64_t pts = 0;
    AVRational timeBase{1, 1000};
};

class AudioChunkPool {
public:
    explicit AudioChunkPool(size_t count);
    AudioChunk* take() VN_EXCLUDES(mutex_);
    void give(AudioChunk* c) VN_EXCLUDES(mutex_);
    size_t freeCount() const VN_EXCLUDES(mutex_);

private:
    std::vector<AudioChunk> storage_;
    mutable vn::Mutex mutex_;
    std::vector<AudioChunk*> free_ VN_GUARDED_BY(mutex_);
};

// Aligns up to 16 independently clocked audio lines on one timeline and mixes them
// into 48 kHz stereo float blocks of 20 ms, delivered to one callback.
class StreamMultipleAudioSyncHandler {
public:
    static constexpr int kMaxLines = 16;
    static constexpr int kBlockMs = 20;
    static constexpr int kRows = 4;

    enum ResetState : int32_t { RstStateIdle = 0, RstStateMixProc = 1, RstStateMicIn = 2, RstStateDataIn = 3 };

    using MixerFn = std::function<uint32_t(float* out, float** inputs, uint32_t inputCount, uint32_t channels,
                                           uint32_t samples)>;

    explicit StreamMultipleAudioSyncHandler(MixerType requested = MIXER_GENERAL);
    ~StreamMultipleAudioSyncHandler();
    StreamMultipleAudioSyncHandler(const StreamMultipleAudioSyncHandler&) = delete;
    StreamMultipleAudioSyncHandler& operator=(const StreamMultipleAudioSyncHandler&) = delete;

    int getSampleFormat() const { return 3; }
    int getSampleRate() const { return sampleRate_; }
    uint64_t getChannelLayout() const { return 3; }

    void setMixerOutCallback(std::function<int(AVFrame*)> cb) VN_EXCLUDES(callbackMutex_);
    int startMixer();
    void stopMixer() VN_EXCLUDES(rowMutex_, aiMutex_, slotMutex_, mapMutex_);

    int addAudioLine(uint64_t lineId, AudioLineType type) VN_EXCLUDES(mapMutex_, slotMutex_, aiMutex_);
    void delAudioLine(uint64_t lineId) VN_EXCLUDES(ingestMutex_, mapMutex_, slotMutex_, aiMutex_);
    bool isAudioLineExist(uint64_t lineId) const VN_EXCLUDES(mapMutex_, slotMutex_);
    void selAudioLine(uint64_t lineId) VN_EXCLUDES(ingestMutex_, mapMutex_, slotMutex_, aiMutex_);
    std::set<uint32_t> getAudioLine() const VN_EXCLUDES(slotMutex_);

    int addAudioData(uint64_t lineId, AVFrame* frame)
        VN_EXCLUDES(ingestMutex_, mapMutex_, slotMutex_, queryMutex_, clockMutex_);
    void requestMixFrame();
    void resetRefPts();
    void resetBufferDepth();
    void notifyXrun(XrunType type);
    void setOutputBufferingQuery(std::function<bool()> q) VN_EXCLUDES(queryMutex_);
    void setOutputLevelQuery(std::function<unsigned()> q) VN_EXCLUDES(queryMutex_);

    int getUsbReadyFrameNum() const { return usbSafety_.load() + 1; }
    int getNetReadyFrameNum() const { return netSafety_.load() + 1; }
    int getActiveMixerType() const { return activeMixerType_.load(); }
    int selectBestReferenceChannel() const VN_EXCLUDES(slotMutex_);
    void resetMixer(int slot) VN_EXCLUDES(ingestMutex_, slotMutex_);
    void destoryAudioLine() VN_EXCLUDES(slotMutex_, mapMutex_);

    uint32_t generalMixerProc(float* out, float** inputs, uint32_t inputCount, uint32_t channels, uint32_t samples);
    int mixOutProc(float* samples, uint32_t sampleCount, int64_t pts, AVRational timeBase);

    // The beamforming mixer is installed by its owner; until then the general mixer runs.
    // onLines hears every line change while the AI mixer is chosen or when the choice
    // flips: (active mixer, whether it just switched). Called on the changing thread.
    using MixerSwitchFn = std::function<void(MixerType active, bool switched)>;
    void setAiMixer(MixerFn fn, MixerSwitchFn onLines = {}) VN_EXCLUDES(aiMutex_);
    // Wall clock in ms since the epoch; tests inject their own.
    void setWallClock(vn::Clock clock) VN_EXCLUDES(clockMutex_);

    // Diagnostics.
    int32_t resetState() const { return resetState_.load(); }
    bool isMixerStarted() const { return mixerStarted_.load(); }
    int64_t mixerPts() const { return mixerPts_.load(); }
    int refLine() const { return refLine_.load(); }
    int64_t linePts(uint64_t lineId) const VN_EXCLUDES(mapMutex_);
    size_t lineQueueSize(uint64_t lineId) const VN_EXCLUDES(mapMutex_);
    // Bytes the line's ring holds (handed-out blocks included).
    size_t lineRingUsed(uint64_t lineId) const VN_EXCLUDES(mapMutex_);
    // Exact position of the line in ms: next block start plus samples not yet cut.
    // Ingesting thread only.
    double linePosition(uint64_t lineId) const VN_EXCLUDES(mapMutex_);
    const SRCDriftCompensator* lineCompensator(uint64_t lineId) const VN_EXCLUDES(mapMutex_);
    size_t poolFreeCount() const { return pool_.freeCount(); }
    float limiterGain() const { return limiterGain_; }

private:
    struct LineContext {
        vn::ThreadSafeQueue<AudioChunk*> dataQueue{32};
        SwrContext* swr = nullptr;
        int32_t inFormat = -1;
        int32_t inRate = 0;
        uint64_t inMask = 0;
        AVFrame* conv = nullptr;
        int32_t convLinesize = 0;
        AVRational inTimeBase{1, 1000};
        std::atomic<int64_t> linePts{0};
        int64_t linePtsUs = 0;  // exact position in µs; linePts is its whole-ms part
        int64_t ptsDelta = 0;
        std::atomic<bool> started{false};
        int64_t lastPts = 0;
        int32_t discontinuities = 0;
        int64_t ptsOffset = 0;
        bool offsetValid = false;
        AudioLineType type = AUDIO_LINE_USB;
        bool reanchorXrun = false;
        std::unique_ptr<SRCDriftCompensator> compensator;
        int32_t skippedFeeds = 0;
        int64_t lastSkipLog = -1;
        int64_t evictCount = 0;
        int64_t evictTimer = -1;
        int64_t overflowCount = 0;
        int64_t overflowTimer = -1;
    };

    int lookupSlot(uint64_t lineId) const VN_EXCLUDES(mapMutex_);
    std::set<uint32_t> usedSlots() const VN_EXCLUDES(slotMutex_);
    void resetMixerInternal(uint32_t slot) VN_REQUIRES(ingestMutex_, slotMutex_);
    // resetMixer with the ingest lock already held (the ingesting thread's own reset).
    void resetLine(uint32_t slot) VN_REQUIRES(ingestMutex_) VN_EXCLUDES(slotMutex_);
    void updateMixerType() VN_EXCLUDES(slotMutex_, aiMutex_);
    void tellAiMixer(MixerType active, bool switched) VN_EXCLUDES(aiMutex_);
    void releaseChunk(uint32_t slot, AudioChunk* c, bool discardBytes);
    void setLinePts(LineContext& lc, int64_t ms);
    void pushRequest();
    int64_t wallNow() const VN_EXCLUDES(clockMutex_);
    static int64_t steadyNow();
    static void freeOutFrame(AVFrame* f);
    // Queues one output frame stamped with the reset generation it was mixed in.
    void queueOutFrame(float* samples, uint32_t sampleCount, int64_t pts, AVRational timeBase, uint64_t generation);

    // Ingestion of one frame (addAudioData), step by step; ingesting thread only.
    bool passResetGate() VN_EXCLUDES(slotMutex_);
    void applyNetworkOffset(LineContext& lc, uint32_t slot, AVFrame* frame, int64_t wall) VN_EXCLUDES(slotMutex_);
    static uint64_t normaliseChannelLayout(AVFrame* frame);
    bool ensureResampler(LineContext& lc, const AVFrame* frame, uint64_t mask);
    void checkImplausiblePts(LineContext& lc, uint32_t slot, int64_t pts, int64_t threshold) VN_REQUIRES(ingestMutex_)
        VN_EXCLUDES(slotMutex_);
    void feedDrift(LineContext& lc, const Ringbuf& ring, uint32_t slot, int64_t pts);
    bool convertFrame(LineContext& lc, const AVFrame* frame, int& bytes);
    void anchorLine(LineContext& lc, uint32_t slot, int64_t pts, int64_t wall);
    void checkDiscontinuity(LineContext& lc, uint32_t slot, int64_t pts, int64_t threshold);
    void fillNetworkGap(LineContext& lc, Ringbuf& ring, uint32_t slot, int64_t pts);
    void storeConverted(LineContext& lc, Ringbuf& ring, uint64_t lineId, uint32_t slot, int bytes);
    void cutBlocks(LineContext& lc, Ringbuf& ring, uint64_t lineId, uint32_t slot, int channels, bool isNet)
        VN_EXCLUDES(queryMutex_);
    void advanceLine(LineContext& lc);
    void requestForLine(const LineContext& lc, bool isNet) VN_EXCLUDES(queryMutex_);
    void trimAtStartup(LineContext& lc, const Ringbuf& ring, uint32_t slot, int ready);
    void startMixStream(LineContext& lc, uint32_t slot, int ready, int64_t wall);

    void mixInTask() VN_EXCLUDES(slotMutex_, queryMutex_, rowMutex_);
    void mixInProc() VN_EXCLUDES(slotMutex_, queryMutex_, rowMutex_);
    void mixProcTask() VN_EXCLUDES(slotMutex_, aiMutex_, rowMutex_);
    void mixDataProc() VN_EXCLUDES(slotMutex_, aiMutex_, rowMutex_);
    void mixOutTask() VN_EXCLUDES(callbackMutex_);
    void finishRow() VN_EXCLUDES(rowMutex_);
    // A ring is cleared only between these two: no new row is built, and every row
    // already handed out (whose blocks lie in the rings) has been mixed or dropped.
    void holdRows() VN_EXCLUDES(rowMutex_, slotMutex_);
    void releaseRows() VN_EXCLUDES(rowMutex_);

    const int sampleRate_ = 48000;
    const int channels_ = 2;
    const uint32_t samplesPerBlock_;
    const uint32_t blockBytes_;

    std::atomic<bool> running_{true};
    std::atomic<int32_t> slotCapacity_{0};
    // Held through the ingestion of one frame. A line's ingest state (exact position,
    // compensator, offset, what it queues) is reset from another thread only under it,
    // so a frame that found the line before its removal never writes into it after.
    vn::Mutex ingestMutex_;
    // Never held together with the slot lock.
    mutable vn::Mutex mapMutex_;
    std::unordered_map<uint64_t, uint32_t> lineMap_ VN_GUARDED_BY(mapMutex_);
    mutable vn::Mutex slotMutex_;
    std::set<uint32_t> usedSlots_ VN_GUARDED_BY(slotMutex_);
    std::array<std::unique_ptr<LineContext>, kMaxLines> lines_;
    std::array<std::unique_ptr<Ringbuf>, kMaxLines> rings_;
    std::vector<LineData> lineDataStore_;  // kRows x kMaxLines
    std::array<std::array<LineData*, kMaxLines>, kRows> rows_{};
    std::array<uint64_t, kRows> rowGeneration_{};
    int nextRow_ = 0;
    std::vector<uint8_t> silence_;
    std::vector<float> mixBuffer_;

    vn::ThreadSafeQueue<bool> requestQueue_{32};
    vn::ThreadSafeQueue<LineData**> rowQueue_{32};
    vn::ThreadSafeQueue<AVFrame*> outQueue_{32};

    vn::Mutex callbackMutex_;
    std::function<int(AVFrame*)> callback_ VN_GUARDED_BY(callbackMutex_);

    std::atomic<int64_t> mixerPts_{0};
    std::atomic<int> tbNum_{1};
    std::atomic<int> tbDen_{1000};
    std::atomic<bool> mixerStarted_{false};
    std::atomic<int32_t> refLine_{-1};
    MixerType requestedType_;
    std::atomic<int32_t> activeMixerType_{MIXER_GENERAL};
    std::atomic<int32_t> resetState_{RstStateIdle};
    std::atomic<uint64_t> resetGeneration_{0};
    std::atomic<bool> xrunPending_{false};
    std::atomic<bool> xrunRestart_{false};
    std::atomic<bool> xrunMark_{false};
    std::atomic<int32_t> xrunCount_{0};
    std::atomic<int32_t> usbSafety_{1};
    std::atomic<int32_t> netSafety_{4};
    std::atomic<int32_t> netLineCount_{0};
    std::atomic<int32_t> busLineCount_{0};
    std::atomic<int32_t> totalLineCount_{0};
    float limiterGain_ = 1.0f;

    vn::Mutex queryMutex_;
    std::function<bool()> bufferingQuery_ VN_GUARDED_BY(queryMutex_);
    std::function<unsigned()> levelQuery_ VN_GUARDED_BY(queryMutex_);

    // Rows being built or handed to the mixing thread and not yet finished; at most
    // kRows, so a queued row is never refilled.
    vn::Mutex rowMutex_;
    std::condition_variable rowFree_;
    int rowsInFlight_ VN_GUARDED_BY(rowMutex_) = 0;
    // Callers between holdRows and releaseRows; no row is built while there is one.
    int rowHolds_ VN_GUARDED_BY(rowMutex_) = 0;
    // The mixing threads have ended: rows left in flight are never read again.
    bool rowsAbandoned_ VN_GUARDED_BY(rowMutex_) = false;

    AudioChunkPool pool_;

    vn::Mutex aiMutex_;
    MixerFn aiMixer_ VN_GUARDED_BY(aiMutex_);
    MixerSwitchFn aiSwitch_ VN_GUARDED_BY(aiMutex_);

    mutable vn::Mutex clockMutex_;
    vn::Clock wallClock_ VN_GUARDED_BY(clockMutex_) = vn::Clock::wall();

    // Mix-in diagnostics (mix-in thread only).
    struct SlotLedger {
        int64_t realMs = 0, silenceMs = 0, emptyMs = 0, lateMs = 0;
        int64_t tagErrSum = 0, tagErrCount = 0;
        int64_t lateCount = 0, lateTimer = -1;
    };
    std::array<SlotLedger, kMaxLines> ledger_{};
    int64_t ledgerTimer_ = -1;
    int64_t allEmptyTimer_ = -1;
    int64_t allEmptyPerSec_ = 0;
    int32_t allEmptyRetries_ = 0;

    // Ingestion diagnostics (ingesting thread only).
    int64_t trimTotal_ = 0;
    int64_t trimTimer_ = -1;

    std::thread mixInThread_, mixProcThread_, mixOutThread_;
    bool threadsStarted_ = false;
    bool stopped_ = false;
};
