#include "VnFrameGapMonitor.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

VnFrameGapMonitor::VnFrameGapMonitor(QString name, vn::Clock clock) : name_(std::move(name)), clock_(clock) {}

void VnFrameGapMonitor::resetSummary()
{
    summaryFrames_ = 0;
    maxGap_ = 0;
    drops_ = 0;
    minGap_ = -1;
    gapSum_ = 0;
    gapCount_ = 0;
}

void VnFrameGapMonitor::onFrame()
{
    const qint64 t = clock_.nowMs();
    if (!frameClock_.valid) {
        frameClock_ = {true, t};
        reportClock_ = {true, t};
        lastFrameTime_ = 0;
        return;
    }
    const qint64 elapsed = t - frameClock_.start;
    const qint64 gap = elapsed - lastFrameTime_;
    lastFrameTime_ = elapsed;
    ++summaryFrames_;
    ++statsFrames_;

    maxGap_ = std::max(maxGap_, gap);
    if (minGap_ < 0 || gap < minGap_)
        minGap_ = gap;
    gapSum_ += gap;
    ++gapCount_;

    if (statsMinGap_ < 0 || gap < statsMinGap_)
        statsMinGap_ = gap;
    statsMaxGap_ = std::max(statsMaxGap_, gap);

    if (statsCallback) {
        if (!statsClock_.valid) {
            statsClock_ = {true, t};
        } else if (t - statsClock_.start >= statsIntervalMs_) {
            const qint64 windowMs = t - statsClock_.start;
            statsClock_.start = t;
            FrameGapStats s;
            s.fps = windowMs > 0 ? double(statsFrames_) * 1000.0 / double(windowMs) : 0.0;
            s.minGapMs = double(statsMinGap_);
            s.maxGapMs = double(statsMaxGap_);
            ring_[ringIndex_] = statsMaxGap_;
            ringIndex_ = (ringIndex_ + 1) % 5;
            ringFill_ = std::min(ringFill_ + 1, 5);
            qint64 peak = 0;
            for (int i = 0; i < ringFill_; ++i)
                peak = std::max(peak, ring_[i]);
            s.peakGapMs = double(peak);
            lastFps_ = s.fps;
            statsCallback(s);
            statsFrames_ = 0;
            statsMinGap_ = -1;
            statsMaxGap_ = 0;
        }
    }

    if (gap >= gapThresholdMs) {
        ++drops_;
        QString detail;
        if (expectedFps > 0) {
            detail = QStringLiteral("expected %1fps ~%2ms/frame, threshold %3ms")
                         .arg(expectedFps, 0, 'f', 1)
                         .arg(qint64(std::round(1000.0 / expectedFps)))
                         .arg(gapThresholdMs);
        } else {
            detail = QStringLiteral("threshold %1ms").arg(gapThresholdMs);
        }
        qWarning().nospace() << "[FrameGap] " << name_ << " frame gap " << gap << "ms (" << detail << ")";
    }

    if (t - reportClock_.start >= reportIntervalMs_) {
        const qint64 windowMs = t - reportClock_.start;
        reportClock_.start = t;
        const double fps = windowMs > 0 ? double(summaryFrames_) * 1000.0 / double(windowMs) : 0.0;
        const double avg = gapCount_ > 0 ? double(gapSum_) / double(gapCount_) : 0.0;
        // Built piece by piece: the stream name may hold '%'.
        const QString line = QStringLiteral("[帧率] \"") + name_ + QStringLiteral("\" ") + QString::number(summaryFrames_) +
                             QStringLiteral(" 帧/") + QString::number(windowMs) + QStringLiteral("ms（约 ") +
                             QString::number(qint64(std::round(fps))) + QStringLiteral("fps），间隔 avg=") +
                             QString::number(avg, 'f', 1) + QStringLiteral("ms min=") +
                             (minGap_ < 0 ? QStringLiteral("-") : QString::number(minGap_)) + QStringLiteral("ms max=") +
                             QString::number(maxGap_) + QStringLiteral("ms，掉帧 ") + QString::number(drops_) +
                             QStringLiteral(" 次");
        qInfo().noquote() << line;
        resetSummary();
    }
}
