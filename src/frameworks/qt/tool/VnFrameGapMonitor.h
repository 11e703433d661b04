#pragma once

#include "VnClock.h"
#include "VnLogLimiter.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// Statistics of one closed window, handed to the window callback.
struct VnFrameWindowStat {
    double fps = 0.0;
    double minGapMs = -1.0;
    double maxGapMs = -1.0;
    double recentMaxGapMs = -1.0;  // largest window maximum of the last five windows
};

// Watches the rhythm of one stream: the owner calls onFrame() per arriving frame; the
// monitor warns about gaps at or above thresholdMs (a few per 10 s and each one longer than
// those before it; the rest are counted and the count logged with the next summary), hands per-window statistics
// to onWindow every windowMs and logs a frame-rate summary every logIntervalMs. Not
// thread-safe: one thread feeds it and changes its thresholds (also from inside the
// callback).
class VnFrameGapMonitor {
public:
    explicit VnFrameGapMonitor(QString name, vn::Clock clock = {});

    void onFrame();

    // Two frame intervals for a known target rate: 2000 / fps rounded, within
    // [20, 2000] ms. Owners retune from their window callback.
    static qint64 thresholdForFps(double fps);
    // expectedFps and thresholdMs from a target rate above 0; otherwise nothing.
    void retune(double targetFps);

    qint64 thresholdMs = 100;
    double expectedFps = 0.0;  // 0 or less: no expected rate
    std::function<void(const VnFrameWindowStat&)> onWindow;

private:
    struct Watch {
        bool valid = false;
        qint64 start = 0;
        qint64 elapsed(qint64 now) const { return now - start; }
    };
    void windowStep(qint64 now);
    void summaryStep(qint64 now);
    void logHeldBack(const std::vector<VnLogLimiter::HeldBack>& due) const;

    QString name_;
    vn::Clock clock_;
    VnLogLimiter gapLines_;
    qint64 logIntervalMs_ = 5000;
    qint64 windowMs_ = 1000;
    Watch gapClock_;
    Watch logClock_;
    Watch windowClock_;
    qint64 lastFrameMs_ = 0;
    qint64 logFrames_ = 0;
    qint64 windowFrames_ = 0;
    qint64 logMaxGapMs_ = 0;
    qint64 logLateFrames_ = 0;
    qint64 logMinGapMs_ = -1;
    qint64 logGapSumMs_ = 0;
    qint64 logGapCount_ = 0;
    qint64 windowMinGapMs_ = -1;
    qint64 windowMaxGapMs_ = 0;
    qint64 recentMaxGaps_[5] = {0, 0, 0, 0, 0};
    int recentIndex_ = 0;
    int recentCount_ = 0;
};
