#include "VnFrameGapMonitor.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

VnFrameGapMonitor::VnFrameGapMonitor(QString name, vn::Clock clock) : name_(std::move(name)), clock_(clock) {}

qint64 VnFrameGapMonitor::thresholdForFps(double fps)
{
    const auto ms = static_cast<qint64>(2000.0 / fps + 0.5);
    return std::clamp<qint64>(ms, 20, 2000);
}

void VnFrameGapMonitor::retune(double targetFps)
{
    if (!(targetFps > 0))
        return;
    expectedFps = targetFps;
    thresholdMs = thresholdForFps(targetFps);
}

void VnFrameGapMonitor::onFrame()
{
    const qint64 now = clock_.nowMs();
    if (!gapClock_.valid) {
        gapClock_ = {true, now};
        logClock_ = {true, now};
        lastFrameMs_ = 0;
        return;
    }
    const qint64 elapsed = gapClock_.elapsed(now);
    const qint64 gap = elapsed - lastFrameMs_;
    lastFrameMs_ = elapsed;
    ++logFrames_;
    ++windowFrames_;

    logMaxGapMs_ = std::max(logMaxGapMs_, gap);
    if (logMinGapMs_ < 0 || gap < logMinGapMs_)
        logMinGapMs_ = gap;
    logGapSumMs_ += gap;
    ++logGapCount_;

    if (windowMinGapMs_ < 0 || gap < windowMinGapMs_)
        windowMinGapMs_ = gap;
    windowMaxGapMs_ = std::max(windowMaxGapMs_, gap);

    if (onWindow)
        windowStep(now);

    // Judged against the threshold in force after the callback.
    if (gap >= thresholdMs) {
        ++logLateFrames_;
        QString detail;
        if (expectedFps > 0) {
            detail = QStringLiteral("expected %1fps ~%2ms/frame, threshold %3ms")
                         .arg(expectedFps, 0, 'f', 1)
                         .arg(qint64(std::round(1000.0 / expectedFps)))
                         .arg(thresholdMs);
        } else {
            detail = QStringLiteral("threshold %1ms").arg(thresholdMs);
        }
        QString text;
        QDebug(&text).nospace() << name_ << " frame gap " << gap << "ms (" << detail << ")";
        std::vector<VnLogLimiter::HeldBack> due;
        const bool pass = gapLines_.admit(text.toStdString(), now, &due, gap);
        logHeldBack(due);
        if (pass)
            qWarning().noquote() << QStringLiteral("[FrameGap] ") + text;
    }

    summaryStep(now);
}

void VnFrameGapMonitor::windowStep(qint64 now)
{
    if (!windowClock_.valid) {
        windowClock_ = {true, now};
        return;
    }
    const qint64 elapsed = windowClock_.elapsed(now);
    if (elapsed < windowMs_)
        return;
    windowClock_.start = now;
    VnFrameWindowStat s;
    s.fps = elapsed > 0 ? double(windowFrames_) * 1000.0 / double(elapsed) : 0.0;
    s.minGapMs = double(windowMinGapMs_);
    s.maxGapMs = double(windowMaxGapMs_);
    recentMaxGaps_[recentIndex_] = windowMaxGapMs_;
    recentIndex_ = (recentIndex_ + 1) % 5;
    if (recentCount_ < 5)
        ++recentCount_;
    qint64 recent = 0;
    for (int i = 0; i < recentCount_; ++i)
        recent = std::max(recent, recentMaxGaps_[i]);
    s.recentMaxGapMs = double(recent);
    onWindow(s);
    windowFrames_ = 0;
    windowMinGapMs_ = -1;
    windowMaxGapMs_ = 0;
}

void VnFrameGapMonitor::logHeldBack(const std::vector<VnLogLimiter::HeldBack>& due) const
{
    for (const VnLogLimiter::HeldBack& h : due)
        qWarning().nospace() << "[FrameGap] " << name_ << " " << h.count << " more gaps in "
                             << (h.windowMs + 500) / 1000 << " s, longest " << h.largest << "ms";
}

void VnFrameGapMonitor::summaryStep(qint64 now)
{
    const qint64 elapsed = logClock_.elapsed(now);
    if (elapsed < logIntervalMs_)
        return;
    std::vector<VnLogLimiter::HeldBack> due;
    gapLines_.takeDue(now, &due);
    logHeldBack(due);
    logClock_.start = now;
    const double fps = elapsed > 0 ? double(logFrames_) * 1000.0 / double(elapsed) : 0.0;
    const double avg = logGapCount_ > 0 ? double(logGapSumMs_) / double(logGapCount_) : 0.0;
    // Built piece by piece: the stream name may hold '%'.
    const QString line = QStringLiteral("[帧率] \"") + name_ + QStringLiteral("\" ") + QString::number(logFrames_) +
                         QStringLiteral(" 帧/") + QString::number(elapsed) + QStringLiteral("ms（约 ") +
                         QString::number(qint64(std::round(fps))) + QStringLiteral("fps），间隔 avg=") +
                         QString::number(avg, 'f', 1) + QStringLiteral("ms min=") +
                         (logMinGapMs_ < 0 ? QStringLiteral("-") : QString::number(logMinGapMs_)) +
                         QStringLiteral("ms max=") + QString::number(logMaxGapMs_) + QStringLiteral("ms，掉帧 ") +
                         QString::number(logLateFrames_) + QStringLiteral(" 次");
    qInfo().noquote() << line;
    logFrames_ = 0;
    logMaxGapMs_ = 0;
    logLateFrames_ = 0;
    logGapSumMs_ = 0;
    logGapCount_ = 0;
    logMinGapMs_ = -1;
}
