#pragma once

#include "VnClock.h"

#include <QString>
#include <QtGlobal>

#include <functional>

struct FrameGapStats {
    double fps = 0;
    double minGapMs = 0;
    double maxGapMs = 0;
    double peakGapMs = 0;  // largest gap over the last five statistics windows
};

// Watches the arrival of frames on one stream: warns about gaps at or above the
// threshold, logs a frame-rate summary every report interval and hands rolling
// statistics to statsCallback. Used by one thread at a time (the frame thread).
class VnFrameGapMonitor {
public:
    explicit VnFrameGapMonitor(QString name, vn::Clock clock = {});

    void onFrame();

    qint64 gapThresholdMs = 100;
    double expectedFps = 0;
    std::function<void(const FrameGapStats&)> statsCallback;

    double lastReportedFps() const { return lastFps_; }
    void setReportIntervalMs(qint64 ms) { reportIntervalMs_ = ms; }
    void setStatsIntervalMs(qint64 ms) { statsIntervalMs_ = ms; }

private:
    struct Watch {
        bool valid = false;
        qint64 start = 0;
    };
    void resetSummary();

    QString name_;
    vn::Clock clock_;
    qint64 reportIntervalMs_ = 5000;
    qint64 statsIntervalMs_ = 1000;
    Watch frameClock_, reportClock_, statsClock_;
    qint64 lastFrameTime_ = 0;
    qint64 summaryFrames_ = 0;
    qint64 statsFrames_ = 0;
    qint64 maxGap_ = 0;
    qint64 drops_ = 0;
    qint64 minGap_ = -1;
    qint64 gapSum_ = 0;
    qint64 gapCount_ = 0;
    qint64 statsMinGap_ = -1;
    qint64 statsMaxGap_ = 0;
    qint64 ring_[5] = {0, 0, 0, 0, 0};
    int ringIndex_ = 0;
    int ringFill_ = 0;
    double lastFps_ = 0;
};
