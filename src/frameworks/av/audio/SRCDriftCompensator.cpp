/*
 * Turns timing errors into small sample-count corrections for a resampler. feedTimeDelta and
 * feedBufferDepth reduce their inputs to an error in milliseconds for feedError, which smooths it
 * and, once per evaluation interval, compares it with a dead zone. Outside the zone it requests a
 * correction limited by maxPpm; inside, a running correction is halved until it is dropped. Times
 * are in milliseconds and must not be negative, because -1 marks an unset start.
 */
#include "SRCDriftCompensator.h"

#include <QDebug>
#include <QString>

#include <atomic>
#include <cmath>

extern "C" {
#include <libswresample/swresample.h>
}

namespace {
// Shared by all instances, so each of these two diagnostics appears once per process.
std::atomic<bool> g_firstFeedLogged{false};
std::atomic<bool> g_nullSwrLogged{false};

QString hexAddr(const void* p) { return QString::number(reinterpret_cast<quintptr>(p), 16); }
}  // namespace

// Replaces unusable settings instead of failing, so later divisions and comparisons can rely on
// them. A gain of 0 or less is kept and merely stops corrections from being computed.
SRCDriftCompensator::SRCDriftCompensator(SRCDriftConfig config) : cfg_(std::move(config))
{
    const QString tag = cfg_.tag.empty() ? QStringLiteral("?") : QString::fromStdString(cfg_.tag);
    if (cfg_.sampleRate <= 0) {
        qWarning().noquote() << QString("[SRC_DRIFT][%1] invalid sampleRate=%2, forcing 48000").arg(tag).arg(cfg_.sampleRate);
        cfg_.sampleRate = 48000;
    }
    if (cfg_.evalIntervalMs <= 0) {
        qWarning().noquote() << QString("[SRC_DRIFT][%1] invalid evalIntervalMs=%2, forcing 1000").arg(tag).arg(cfg_.evalIntervalMs);
        cfg_.evalIntervalMs = 1000;
    }
    // At 1 the average equals the latest error; at 0 it would never move.
    if (cfg_.emaAlpha <= 0 || cfg_.emaAlpha > 1) {
        qWarning().noquote() << QString("[SRC_DRIFT][%1] invalid emaAlpha=%2 (must be in (0,1]), forcing 0.1")
                                    .arg(tag).arg(cfg_.emaAlpha, 0, 'f', 3);
        cfg_.emaAlpha = 0.1;
    }
    if (cfg_.correctionGain <= 0) {
        qWarning().noquote() << QString("[SRC_DRIFT][%1] correctionGain=%2 ≤ 0, compensator in observe-only mode")
                                    .arg(tag).arg(cfg_.correctionGain, 0, 'f', 3);
    }
    if (cfg_.maxPpm < 0) {
        qWarning().noquote() << QString("[SRC_DRIFT][%1] invalid maxPpm=%2, forcing 200").arg(tag).arg(cfg_.maxPpm, 0, 'f', 1);
        cfg_.maxPpm = 200.0;
    }
    if (cfg_.thresholdSamples < 0) {
        qWarning().noquote() << QString("[SRC_DRIFT][%1] invalid thresholdSamples=%2, forcing 0").arg(tag).arg(cfg_.thresholdSamples);
        cfg_.thresholdSamples = 0;
    }
    // With the default settings an interval holds 144000 samples and 500 ppm of that is 72, so the
    // warning needs a threshold above 3600. With maxPpm at 0 the whole interval stands in as the
    // limit.
    const int32_t samplesPerEval = int32_t(int64_t(cfg_.sampleRate) * cfg_.evalIntervalMs / 1000);
    const double maxSamples = (cfg_.maxPpm > 0 && samplesPerEval > 0) ? cfg_.maxPpm * samplesPerEval / 1000000.0
                                                                        : double(samplesPerEval);
    if (maxSamples > 0 && cfg_.thresholdSamples > 50 * maxSamples) {
        qWarning().noquote() << QString("[SRC_DRIFT][%1] thresholdSamples=%2 >> 50×maxSamples=%3, dead zone far exceeds correction capacity → OVERRUN risk")
                                    .arg(tag).arg(cfg_.thresholdSamples).arg(maxSamples, 0, 'f', 1);
    }
    qInfo().noquote() << QString("[SRC_HB][%1] created inst=%2 mode=%3 sr=%4 evalMs=%5 thrSmpl=%6 gain=%7 maxPpm=%8 ema=%9")
                             .arg(tag, hexAddr(this), cfg_.mode == 1 ? "BD" : "TB")
                             .arg(cfg_.sampleRate)
                             .arg(cfg_.evalIntervalMs)
                             .arg(cfg_.thresholdSamples)
                             .arg(cfg_.correctionGain, 0, 'f', 2)
                             .arg(cfg_.maxPpm, 0, 'f', 0)
                             .arg(cfg_.emaAlpha, 0, 'f', 3);
    // The methods below build their log tag from cfg_.tag, so the placeholder is stored for them.
    if (cfg_.tag.empty())
        cfg_.tag = "?";
}

// The converter is borrowed and never freed here, so it must be rebound or set to null before its
// owner frees it. Smoothing state and the current correction survive a rebind.
void SRCDriftCompensator::setSwrContext(SwrContext* converter)
{
    swr_ = converter;
    ++binds_;
    qInfo().noquote() << QString("[SRC_HB][%1] bind inst=%2 swr=%3 binds=%4 feedsSoFar=%5")
                             .arg(QString::fromStdString(cfg_.tag), hexAddr(this), hexAddr(converter))
                             .arg(binds_)
                             .arg(feeds_);
}

// The first time also serves as the clock for the intervals. Times 1010 and 1000 give +10 ms,
// which asks for samples to be added.
void SRCDriftCompensator::feedTimeDelta(long long a, long long b) { feedError(double(a - b), a); }

// Depth and target are in frames. A depth of 6 against a target of 4 with 10 ms frames gives -20
// ms, so samples are taken away.
void SRCDriftCompensator::feedBufferDepth(double depth, int target, double frameMs, long long time)
{
    if (!headroomEvaluated_ && frameMs > 0 && cfg_.capacity > 0) {
        headroomEvaluated_ = true;
        // Room above the target: capacity 10, target 4 and 10 ms frames leave 60 ms, or 2880
        // samples at 48000 Hz. A dead zone at least that wide would let the buffer fill before any
        // correction starts.
        const double headroomSamples = cfg_.sampleRate * ((cfg_.capacity - target) * frameMs) / 1000.0;
        if (headroomSamples > 0 && cfg_.thresholdSamples >= headroomSamples) {
            qWarning().noquote()
                << QString("[SRC_DRIFT][%1] HEADROOM WARNING: thresholdSamples=%2 >= headroomSamples=%3 (capacity=%4 target=%5 frameMs=%6ms) — dead zone covers full headroom, SRC cannot prevent overflow!")
                       .arg(QString::fromStdString(cfg_.tag))
                       .arg(cfg_.thresholdSamples)
                       .arg(headroomSamples, 0, 'f', 1)
                       .arg(cfg_.capacity, 0, 'f', 1)
                       .arg(target)
                       .arg(frameMs, 0, 'f', 1);
        }
    }
    feedError((target - depth) * frameMs, time);
}

int SRCDriftCompensator::distance() const
{
    return int(cfg_.evalIntervalMs * cfg_.sampleRate / 1000);
}

// 72 samples over a distance of 144000 is 500 ppm.
double SRCDriftCompensator::correctionPpm() const
{
    const int d = distance();
    return active_ && d > 0 ? correction_ * 1000000.0 / d : 0.0;
}

void SRCDriftCompensator::applyCompensation(int delta, int distance)
{
    if (swr_)
        swr_set_compensation(swr_, delta, distance);
}

// Runs in stages: heartbeat, smoothing, evaluation, then the one-minute trend. The first bound
// feed after construction or reset just sets the baseline.
void SRCDriftCompensator::feedError(double errorMs, long long time)
{
    const QString tag = QString::fromStdString(cfg_.tag);
    ++feeds_;
    if (!swr_)
        ++nullFeeds_;
    // Comes before the null check so that an unbound compensator still reports itself.
    if (lastHeartbeat_ < 0 || time - lastHeartbeat_ >= 5000) {
        lastHeartbeat_ = time;
        qInfo().noquote() << QString("[SRC_HB][%1] inst=%2 swr=%3 feeds=%4 nullSwr=%5 err=%6ms ema=%7ms evals=%8 comp=%9 clamp=%10 decay=%11 skip=%12 binds=%13 resets=%14 active=%15 compSmpl=%16 pts=%17")
                                 .arg(tag, hexAddr(this), swr_ ? "ok" : "NULL")
                                 .arg(feeds_)
                                 .arg(nullFeeds_)
                                 .arg(errorMs, 0, 'f', 2)
                                 .arg(emaValid_ ? ema_ : 0.0, 0, 'f', 2)
                                 .arg(evals_)
                                 .arg(comps_)
                                 .arg(clamps_)
                                 .arg(decays_)
                                 .arg(skips_)
                                 .arg(binds_)
                                 .arg(resets_)
                                 .arg(active_ ? 1 : 0)
                                 .arg(correction_)
                                 .arg(time);
        qInfo().noquote() << QString("[SRC_CORR][%1] t=%2ms correction=%3ppm (%4 samples over %5) max=%6ppm")
                                 .arg(tag)
                                 .arg(time)
                                 .arg(correctionPpm(), 0, 'f', 1)
                                 .arg(correction_)
                                 .arg(distance())
                                 .arg(cfg_.maxPpm, 0, 'f', 0);
    }
    // exchange lets a single caller see false, even with instances on different threads.
    if (!g_firstFeedLogged.exchange(true)) {
        qInfo().noquote() << QString("[SRC_DIAG][%1] feedError first call: errorMs=%2 pts=%3 swr=%4")
                                 .arg(tag)
                                 .arg(errorMs, 0, 'f', 2)
                                 .arg(time)
                                 .arg(swr_ ? "valid" : "NULL");
    }
    // Leaves before any smoothing, so errors fed while unbound do not colour the average used once
    // a converter is bound.
    if (!swr_) {
        if (!g_nullSwrLogged.exchange(true))
            qWarning().noquote() << QString("[SRC_DIAG][%1] feedError early-return: swr_ is NULL, compensator inert!").arg(tag);
        return;
    }
    // With alpha 0.1, an average of 10 and a new error of 20 give 11. The first error is taken
    // whole, as starting from 0 would understate it for many feeds.
    if (emaValid_) {
        ema_ = ema_ + cfg_.emaAlpha * (errorMs - ema_);
    } else {
        ema_ = errorMs;
        emaValid_ = true;
    }
    // reset puts evalStart_ back to -1, so this also restarts the trend window.
    if (evalStart_ < 0) {
        evalStart_ = time;
        trendStart_ = time;
        trendStartError_ = latestError_ = ema_;
        return;
    }
    latestError_ = ema_;
    if (time - evalStart_ >= cfg_.evalIntervalMs) {
        // Milliseconds to samples: 10 ms at 48000 Hz is 480.
        const double level = cfg_.sampleRate * ema_ / 1000.0;
        // Used for the log and the trend, not for the correction. The divisor is at least one
        // interval, so it cannot be zero.
        const double ppm = std::fabs(ema_) * 1000000.0 / double(time - evalStart_);
        const int distance = this->distance();
        const char* action = "skip";
        // An error exactly at the threshold still counts as inside the dead zone.
        if (std::fabs(level) > cfg_.thresholdSamples) {
            // At 48000 Hz, 1000 ms and 5000 ppm the limit is 240 samples. With gain 0.3, a 10 ms
            // error wants 144 and is applied as is, while 20 ms wants 288 and is clamped to 240.
            const double maxCorrection = distance * cfg_.maxPpm / 1000000.0;
            const double wanted = cfg_.correctionGain > 0 ? cfg_.correctionGain * level : 0.0;
            double corr;
            if (std::fabs(wanted) > maxCorrection) {
                action = "CLAMP";
                corr = std::copysign(maxCorrection, wanted);
                ++clamps_;
            } else {
                action = "COMPENSATE";
                corr = wanted;
                ++comps_;
            }
            correction_ = int32_t(std::round(corr));
            applyCompensation(correction_, distance);
            active_ = true;
        } else if (active_) {
            // Fades out instead of stopping abruptly: 144 goes to 72, 36 and 18, then the next
            // half, 9, ends it. Division truncates toward zero, so negative corrections fade the
            // same way.
            const int32_t half = correction_ / 2;
            if (std::abs(half) > 9) {
                action = "DECAY";
                applyCompensation(half, distance);
                correction_ = half;
            } else {
                action = "DECAY_DONE";
                // A zero delta returns the converter to its nominal rate.
                applyCompensation(0, 1);
                active_ = false;
                correction_ = 0;
            }
            ++decays_;
        } else {
            ++skips_;
        }
        ++evals_;
        if (std::string(action) != "skip")
            logAction(action, level, ppm, time);
        ++trendEvals_;
        trendPpmSum_ += ppm;
        // The next interval starts at this feed, so a long gap between feeds gives one evaluation,
        // not several to catch up.
        evalStart_ = time;
    }
    if (trendStart_ >= 0 && time - trendStart_ >= 60000) {
        // Change of the smoothed error across the window: 6 ms over 60000 ms is 100 ppm.
        const double drift = latestError_ - trendStartError_;
        const double oneMinute = std::fabs(drift) * 1000000.0 / double(time - trendStart_);
        const double average = trendEvals_ > 0 ? trendPpmSum_ / trendEvals_ : 0.0;
        const char* trend = "stable";
        // Negative until one window has completed, so the first reports "stable". Later ones must
        // differ by more than 200 ppm from the window before to be called otherwise.
        if (prevOneMinute_ >= 0) {
            if (oneMinute - prevOneMinute_ > 200)
                trend = "WORSENING";
            else if (oneMinute - prevOneMinute_ < -200)
                trend = "improving";
        }
        qInfo().noquote() << QString("[SRC_DRIFT_TREND][%1] 1min_ppm=%2 avg1s_ppm=%3 drift=%4ms evalCount=%5 trend=%6")
                                 .arg(tag)
                                 .arg(oneMinute, 0, 'f', 1)
                                 .arg(average, 0, 'f', 1)
                                 .arg(drift, 0, 'f', 2)
                                 .arg(trendEvals_)
                                 .arg(trend);
        prevOneMinute_ = oneMinute;
        trendStart_ = time;
        trendStartError_ = latestError_;
        trendEvals_ = 0;
        trendPpmSum_ = 0;
    }
}

// A change of action is logged at once; repeats of the same action wait until 5000 ms have passed
// since the last line.
void SRCDriftCompensator::logAction(const char* action, double level, double ppm, long long time)
{
    if (lastAction_ == action && time - lastActionLog_ < 5000)
        return;
    lastAction_ = action;
    lastActionLog_ = time;
    qInfo().noquote() << QString("[SRC_DRIFT][%1][%2] level=%3ms (%4smpl) ppm=%5 action=%6 gain=%7 comp=%8")
                             .arg(QString::fromStdString(cfg_.tag), cfg_.mode == 1 ? "BD" : "TB")
                             .arg(ema_, 0, 'f', 2)
                             .arg(qRound64(level))
                             .arg(ppm, 0, 'f', 1)
                             .arg(action)
                             .arg(cfg_.correctionGain, 0, 'f', 2)
                             .arg(correction_);
}

// Keeps the binding and the counters, and does not call the converter, so this alone cancels no
// compensation already requested there.
void SRCDriftCompensator::reset()
{
    evalStart_ = -1;
    ++resets_;
    ema_ = 0.0;
    emaValid_ = false;
    headroomEvaluated_ = false;
    active_ = false;
    correction_ = 0;
    // Cleared so the first action after a reset is logged without waiting.
    lastAction_.clear();
    lastActionLog_ = -1;
}
