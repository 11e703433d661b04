/*
 * Keeps the newest link report for a flow and ties it to a camera by looking up the report's URL
 * among the registered streams. Registration, reports and queries may come from different threads,
 * so one read-write lock covers the maps and the log clock. A report is stored and matched under
 * that lock, then logged at a limited rate and announced after release. A stream must be
 * registered before its report arrives; otherwise the report carries camera index -1.
 */
#include "RistStreamStats.h"

#include <QDebug>

#include <cassert>

namespace {

RistStreamStats* makeStats()
{
    return RistStreamStats::create().release();
}

// Constant-initialised, so code that runs during static initialisation elsewhere finds the slot
// already set up.
constinit vn::Installed<RistStreamStats> g_installed{"RistStreamStats", &makeStats};

}  // namespace

RistStreamStats* RistStreamStats::Instance()
{
    RistStreamStats* stats = g_installed.get();
    assert(stats);
    return stats;
}

vn::Installed<RistStreamStats>& RistStreamStats::installed()
{
    return g_installed;
}

std::unique_ptr<RistStreamStats> RistStreamStats::create()
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<RistStreamStats>(new RistStreamStats());
}

std::function<void(const VnFFmpegHelper::RistNetStats&)> RistStreamStats::consumer()
{
    // Captures nothing and looks the store up per report, so the consumer can be created before
    // the store is installed.
    return [](const VnFFmpegHelper::RistNetStats& stats) { Instance()->updateStats(stats); };
}

void RistStreamStats::registerStream(const QString& url, uint camIndex)
{
    QWriteLocker locker(&lock_);
    // Registering a URL again replaces its camera index; the last caller wins.
    camByUrl_.insert(url, camIndex);
}

void RistStreamStats::unregisterStream(const QString& url)
{
    QWriteLocker locker(&lock_);
    camByUrl_.remove(url);
}

void RistStreamStats::setClockForTest(std::function<qint64()> clock)
{
    QWriteLocker locker(&lock_);
    testClock_ = std::move(clock);
}

qint64 RistStreamStats::nowMs()
{
    // Call with the write lock held: testClock_ is read and logClock_ may be started here. The
    // first real reading is therefore about 0.
    if (testClock_)
        return testClock_();
    if (!logClock_.isValid())
        logClock_.start();
    return logClock_.elapsed();
}

void RistStreamStats::updateStats(const VnFFmpegHelper::RistNetStats& stats)
{
    VnFFmpegHelper::RistNetStats copy = stats;
    // Applies to the copy, so the stored, logged and published figures agree: 32767 is kept, 32768
    // becomes 0.
    if (copy.lostPackets >= 32768) {
        qWarning().noquote() << QStringLiteral(
                                    "[RIST-STATS] flow=%1 lost=%2 exceeds half ring, librist ring-wrap artifact, "
                                    "zeroed for stats")
                                    .arg(copy.flowId)
                                    .arg(copy.lostPackets);
        copy.lostPackets = 0;
    }
    qint64 camIndex = -1;
    bool log = false;
    {
        QWriteLocker locker(&lock_);
        statsByFlow_[copy.flowId] = copy;
        const auto it = camByUrl_.constFind(QString::fromUtf8(copy.url.c_str()));
        if (it != camByUrl_.constEnd())
            camIndex = qint64(it.value());
        const qint64 now = nowMs();
        const auto last = lastLogByFlow_.constFind(copy.flowId);
        // Limited per flow, so a busy flow cannot silence another. With a last line at 1000 ms, a
        // report at 1899 is not logged and one at 1900 is.
        if (last == lastLogByFlow_.constEnd() || now - last.value() >= 900) {
            lastLogByFlow_.insert(copy.flowId, now);
            log = true;
        }
    }
    // Added as doubles, so large counters cannot wrap. 990 received and 10 lost give 1.0 percent;
    // an idle flow gives 0 instead of dividing by zero.
    const double total = double(copy.receivedPackets) + double(copy.lostPackets);
    const double lossResPct = total > 0 ? double(copy.lostPackets) * 100.0 / total : 0.0;
    if (log) {
        const double jitterRange = copy.minSpacingMs < copy.maxSpacingMs ? copy.maxSpacingMs - copy.minSpacingMs : 0.0;
        qInfo().noquote() << QStringLiteral(
                                 "[RIST-STATS] cam=%1 flow=%2 bwKbps=%3 lossRawPct=%4 lossResPct=%5 jitterRangeMs=%6 "
                                 "jitterRfcMs=%7 rttMs=%8 dropLate=%9 dropFull=%10 bufMs=%11")
                                 .arg(camIndex)
                                 .arg(copy.flowId)
                                 .arg(copy.bandwidthBps / 1000.0, 0, 'f', 1)
                                 .arg(100.0 - copy.quality, 0, 'f', 2)
                                 .arg(lossResPct, 0, 'f', 2)
                                 .arg(jitterRange, 0, 'f', 2)
                                 .arg(copy.jitterRfcMs, 0, 'f', 2)
                                 .arg(copy.rttMs)
                                 .arg(copy.dropLate)
                                 .arg(copy.dropFull)
                                 .arg(qulonglong(copy.bufMs));
    }
    // Sent for unlogged reports too. With the lock released, a directly connected slot can call
    // latest() without deadlocking.
    emit statsUpdated(copy.flowId, camIndex);
}

VnFFmpegHelper::RistNetStats RistStreamStats::latest(uint flowId) const
{
    QReadLocker locker(&lock_);
    const auto it = statsByFlow_.find(flowId);
    // Returned by value, so the caller keeps nothing that a later report could overwrite; an
    // unknown flow yields a default-constructed record.
    return it == statsByFlow_.end() ? VnFFmpegHelper::RistNetStats{} : it->second;
}
