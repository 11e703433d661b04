#pragma once

#include "VnClock.h"
#include "VnInstalled.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// Snapshot of one stream's rates. A negative rate or gap means missing or stale.
struct PerfStreamFps {
    int cam = -1;
    double expectedFps = 0;
    double captureFps = 0;
    double outputFps = -1;
    double previewFps = -1;
    double actualFps = 0;
    int percent = 0;
    double captureMinGapMs = -1;
    double captureMaxGapMs = -1;
    double outputMinGapMs = -1;
    double outputMaxGapMs = -1;
    double previewMinGapMs = -1;
    double previewMaxGapMs = -1;
    int previewRepeatMax = -1;
    double previewArrival[3] = {-1, -1, -1};
    double previewDispatchLag[3] = {-1, -1, -1};
    double previewFrameAge[3] = {-1, -1, -1};
};

// Process-wide store of the measured frame rates of every camera stream and of the
// CPU load. Reporters and queries take one mutex and may run on any thread; the
// system metrics are GUI-thread only and take no lock.
class PerfMonitor {
public:
    struct CamStat {
        double expectedFps = 0;
        double captureFps = 0;
        double outputFps = 0;
        double captureMinGapMs = -1;
        double captureMaxGapMs = -1;
        double outputMinGapMs = -1;
        double outputMaxGapMs = -1;
        qint64 captureAt = 0;
        qint64 outputAt = 0;
        bool attached = false;
        qint64 stoppedAt = 0;
    };

    // Per-processor tick counters, four per processor: user, system, idle, nice.
    using CpuSampler = std::function<std::optional<std::vector<uint64_t>>()>;

    // The process's monitor: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static PerfMonitor* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<PerfMonitor>& installed();

    // Tests make their own monitor with a clock and a CPU source. The clock never
    // reads 0 (0 means "never" in the stored times); the monotonic one counts from boot.
    explicit PerfMonitor(vn::Clock clock = {}, CpuSampler cpuSampler = {});

    void reportCaptureFps(int cam, double fps, double expectedFps, double minGapMs, double maxGapMs);
    void reportCaptureAttached(int cam);
    void reportCaptureStopped(int cam);
    void reportOutputFps(int cam, double fps, double minGapMs, double maxGapMs);
    void reportPreviewFps(double fps, double minGapMs, double maxGapMs);
    void reportPreviewArrivalFps(double a, double b, double c);
    void reportPreviewDispatchLag(double a, double b, double c);
    void reportPreviewFrameAge(double a, double b, double c);
    void reportPreviewRepeatMax(int count);
    void setSelectedCam(int cam, double fps);

    int selectedCam() const;
    bool currentStream(PerfStreamFps* out) const;
    bool hasActiveStream() const;
    QList<PerfStreamFps> streams() const;
    void pruneStaleStreams();

    // GUI thread.
    void updateSystemMetrics();
    double systemCpuPercent() const { return cpuPercent_; }
    int gpuPercent() const { return gpuPercent_; }
    QString gpuName() const { return gpuName_; }
    bool gpuAvailable() const { return gpuPercent_ >= 0; }

    // Health percentage of a stream (0..100).
    static int healthPercent(double actualFps, double expectedFps);
    // CPU load between two samples of the same size; nullopt when it cannot be told.
    static std::optional<double> cpuPercentBetween(const std::vector<uint64_t>& previous,
                                                   const std::vector<uint64_t>& current);
    // The per-processor "cpuN" lines of /proc/stat as user, system, idle, nice
    // counters (iowait counts as idle; irq, softirq and steal as system).
    static std::optional<std::vector<uint64_t>> parseProcStat(const QByteArray& text);

private:
    struct Triple {
        double v[3] = {-1, -1, -1};
        qint64 at = 0;
    };
    bool snapshotLocked(int cam, const CamStat& stat, qint64 now, PerfStreamFps* out) const;
    qint64 now() const { return clock_.nowMs(); }

    vn::Clock clock_;
    CpuSampler cpuSampler_;

    mutable std::mutex mutex_;
    std::map<int, CamStat> cams_;
    int selectedCam_ = -1;
    bool selectionMade_ = false;
    double previewFps_ = -1;
    double previewMinGapMs_ = -1;
    double previewMaxGapMs_ = -1;
    qint64 previewAt_ = 0;
    Triple arrival_, dispatchLag_, frameAge_;
    int previewRepeatMax_ = -1;
    qint64 previewRepeatAt_ = 0;

    double cpuPercent_ = -1;
    int gpuPercent_ = -1;
    QString gpuName_;
    std::vector<uint64_t> previousCpu_;
};
