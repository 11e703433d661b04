#pragma once

#include "VnClock.h"
#include "VnInstalled.h"

#include <QList>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
struct AVFrame;
}

// Decouples camera frame arrival from the OBS render loop: stages submit frames (copied
// into a small per-camera ring); once per rendered OBS frame each channel's inject
// function gets at most one queued frame, on the OBS graphics thread with the channel
// lock held (the inject function must not call back into the pacer). Lock order: pacer
// lock before a channel lock.
class ObsInjectPacer {
public:
    using InjectFn = std::function<void(AVFrame*)>;

    struct Stats {
        bool valid = false;
        double feedMs = 0;
        int depth = 0;
        int underrunPerSec = 0;
        int overrunPerSec = 0;
        int64_t underrunTotal = 0;
        int64_t overrunTotal = 0;
    };

    static constexpr int kDefaultDepth = 4;
    static constexpr int64_t kPrefillTimeoutMs = 500;
    // Frames queued beyond the depth before a submit drops one: a frame whose tick libobs
    // skipped is shown a tick late instead of being lost.
    static constexpr int kLateFrames = 2;
    // How long more than the prefill stays queued before one frame is dropped to shorten
    // the queue again: at most one frame per period.
    static constexpr int64_t kCatchUpMs = 100;
    // Luma samples of a frame's grid that tell how much it differs from the one before.
    static constexpr int kSigColumns = 16;
    static constexpr int kSigRows = 9;
    using Signature = std::array<uint8_t, kSigColumns * kSigRows>;
    // Sum of sample differences below which two changes count as equal (4 levels a sample).
    static constexpr int kSigSlack = 4 * kSigColumns * kSigRows;
    static constexpr int64_t kLogWindowMs = 5000;

    // The process's pacer: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static ObsInjectPacer& instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<ObsInjectPacer>& installed();

    void registerChannel(quint32 camIndex, InjectFn fn);
    void unregisterChannel(quint32 camIndex);
    // Copies the frame; the caller keeps it.
    void submitFrame(quint32 camIndex, const AVFrame* frame);
    // Read-and-reset of the per-read counters.
    Stats stats(quint32 camIndex) const;
    void resetTotals();
    QList<quint32> channels() const;
    // Frames the channel's ring has made (at most its ring size); -1 for no channel.
    int ringFrames(quint32 camIndex) const;

    // VN_PACER_DEPTH, read once per process.
    static int configuredQueueDepth();
    // 1..8 when the text is such a number, else 4.
    static int parseQueueDepth(const char* text);
    static int prefillDepth(int depth);

    void onTick();
    static void onTickThunk(void* param);

    // The wall clock of every time stamp (tests); whether a tick hook is installed in
    // libobs on the first registration (off for tests that tick by hand).
    void setClock(vn::Clock clock) { clock_.store(clock); }
    void setInstallHook(bool on) { installHook_ = on; }

    ObsInjectPacer();
    ~ObsInjectPacer();
    ObsInjectPacer(const ObsInjectPacer&) = delete;
    ObsInjectPacer& operator=(const ObsInjectPacer&) = delete;

private:
    struct Channel {
        InjectFn inject;
        quint32 camIndex = 0;
        std::mutex mutex;
        std::deque<AVFrame*> ready;
        std::deque<AVFrame*> free;
        std::vector<AVFrame*> ring;
        // Each ring frame's samples (same order as ring), and those of the frame shown last.
        std::vector<Signature> sigs;
        Signature shownSig{};
        bool hasShownSig = false;
        int ringWidth = 0, ringHeight = 0, ringFormat = -1;
        int queueDepth = kDefaultDepth;
        int ringSize = kDefaultDepth + 2;
        bool filled = false;
        int64_t fillStart = 0;
        // Since when more than the prefill is queued after a tick; 0 = not.
        int64_t surplusSince = 0;
        int64_t lastOutput = 0;
        double intervalSum = 0;
        int intervalCount = 0;
        int underrunsSinceRead = 0, overrunsSinceRead = 0;
        int64_t underrunTotal = 0, overrunTotal = 0;
        int64_t statsWindowStart = 0;
        int64_t logWindowStart = 0;
        int windowUnderruns = 0, windowOverruns = 0;
        int windowDepthSum = 0, windowTicks = 0;
        void freeRing();
    };
    using ChannelPtr = std::shared_ptr<Channel>;

    void ensureTickHook();
    // After a tick: a queue longer than the prefill for kCatchUpMs loses a frame.
    static void dropSurplus(Channel& c, int64_t t);
    // Drops the oldest queued frame that changes the picture about as little as the least
    // changing one: a frame where the scene changes is kept, a steady motion loses its oldest.
    static void dropOne(Channel& c);
    static const Signature& signatureOf(const Channel& c, const AVFrame* f);
    std::vector<ChannelPtr> snapshot() const;
    // The channel of the camera, or null.
    ChannelPtr channel(quint32 camIndex) const;
    int64_t now() const { return clock_.load().nowMs(); }

    mutable std::mutex mutex_;
    bool hookInstalled_ = false;
    bool installHook_ = true;
    std::atomic<bool> shuttingDown_{false};
    std::map<quint32, ChannelPtr> channels_;
    std::atomic<vn::Clock> clock_{vn::Clock::wall()};
};
