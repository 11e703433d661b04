#pragma once

#include "VnClock.h"
#include "VnInstalled.h"
#include "VnMutex.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>

// Process-wide collector of per-frame latencies at fixed points of the video path,
// the monitor path's audio latency, dropped capture frames and the last decode cost.
// Off until enabled: every report made while off is ignored. Reports from any
// thread, allocation-free; snapshots (usually once a second) from the GUI thread.
class LatencyStats {
public:
    enum Node : int {
        CaptureArrival = 0,
        DecodeDone,
        ConvertDone,
        Enqueue,
        Dequeue,
        EffectDone,
        ObsInject,
        ObsDequeue,
        RenderEntry,
        TextureScale,
        SharedCopy,
        QtSubmit,
        OnScreen,
        NodeCount
    };

    struct NodeStats {
        QString name;
        double fps = 0;
        double latMs = 0;
        double segMs = 0;
        double gapAvgMs = 0;
        double gapMinMs = 0;
        double gapMaxMs = 0;
        quint32 frames = 0;
        bool active = false;
    };

    struct AudioStats {
        bool valid = false;
        double fps = 0;
        double mixMs = 0;
        double sinkMs = 0;
        double totalMs = 0;
        double gapAvgMs = 0;
        double gapMaxMs = 0;
    };

    struct CaptureDropStats {
        quint32 perSec = 0;
        qint64 total = 0;
    };

    static constexpr int kRingSize = 64;

    // The process's statistics: the ones the start-up installed (made on the first call
    // when make-on-first-use is on).
    static LatencyStats& Instance();
    // Where the start-up installs the ones it owns.
    static vn::Installed<LatencyStats>& installed();

    void report(Node node, qint64 timestampMs);
    void reportAudio(qint64 timestampMs, double sinkMs);
    void reportCaptureDrop();

    std::array<NodeStats, NodeCount> takeSnapshot();
    AudioStats takeAudioSnapshot();
    CaptureDropStats takeCaptureDropSnapshot();
    void resetCaptureDrop();

    static QString nodeName(Node node);

    // Installs the capture layer's decode-cost and latency probes into Instance().
    static void installAvProbe();

    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    void setEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    qint64 lastDecodeCostUs() const { return lastDecodeCostUs_.load(std::memory_order_relaxed); }
    void setLastDecodeCostUs(qint64 us) { lastDecodeCostUs_.store(us, std::memory_order_relaxed); }

    // Wall clock in ms since the epoch by default; tests pass a manual one.
    void setClock(vn::Clock clock) { clock_.store(clock); }

    LatencyStats();
    LatencyStats(const LatencyStats&) = delete;
    LatencyStats& operator=(const LatencyStats&) = delete;

private:
    struct Entry {
        qint64 ts = 0;
        double lat = 0;
    };

    // The time window of a report stream and the gaps between its reports.
    struct ReportWindow {
        // A report at t: the first opens the window, each later one adds its gap.
        void note(qint64 t);
        qint64 elapsed(qint64 t) const { return windowStart > 0 ? t - windowStart : 0; }
        // A new window from t; the last report stays for the next gap.
        void restart(qint64 t);

        double gapSum = 0;
        double gapMin = 0;
        double gapMax = 0;
        qint64 lastReport = 0;
        qint64 windowStart = 0;
    };

    struct Slot {
        mutable vn::Mutex mutex;
        std::array<Entry, kRingSize> ring VN_GUARDED_BY(mutex){};
        int pos VN_GUARDED_BY(mutex) = 0;
        quint32 frames VN_GUARDED_BY(mutex) = 0;
        double latSum VN_GUARDED_BY(mutex) = 0;
        double segSum VN_GUARDED_BY(mutex) = 0;
        quint32 segCount VN_GUARDED_BY(mutex) = 0;
        ReportWindow window VN_GUARDED_BY(mutex);
    };

    struct AudioBlock {
        vn::Mutex mutex;
        quint32 reports VN_GUARDED_BY(mutex) = 0;
        double mixSum VN_GUARDED_BY(mutex) = 0;
        double sinkSum VN_GUARDED_BY(mutex) = 0;
        ReportWindow window VN_GUARDED_BY(mutex);
    };

    struct DropWindow {
        vn::Mutex mutex;
        qint64 prevTotal VN_GUARDED_BY(mutex) = 0;
        qint64 prevTime VN_GUARDED_BY(mutex) = 0;
    };

    qint64 now() const { return clock_.load().nowMs(); }

    std::array<Slot, NodeCount> slots_;
    AudioBlock audio_;
    DropWindow drop_;
    std::atomic<qint64> dropTotal_{0};
    std::atomic<qint64> lastDecodeCostUs_{-1};
    std::atomic<bool> enabled_{false};
    std::atomic<vn::Clock> clock_;
};
