#pragma once

#include "VnFFmpegHelper.h"
#include "VnInstalled.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// The latest RIST link statistics of every network-camera flow, each flow tied to its
// camera through the URL the capturer registered. Reports arrive on the RIST input's
// threads; statsUpdated is emitted there, after the lock is released.
class RistStreamStats : public QObject {
    Q_OBJECT
public:
    // The process's store: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static RistStreamStats* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<RistStreamStats>& installed();
    static std::unique_ptr<RistStreamStats> create();
    // What the media controller hands VnFFmpegHelper::setUp as its statistics consumer.
    static std::function<void(const VnFFmpegHelper::RistNetStats&)> consumer();

    void registerStream(const QString& url, uint camIndex);
    void unregisterStream(const QString& url);
    void updateStats(const VnFFmpegHelper::RistNetStats& stats);
    VnFFmpegHelper::RistNetStats latest(uint flowId) const;

    // Tests: the monotonic ms clock of the log rate limit (null restores the real one).
    void setClockForTest(std::function<qint64()> clock);

signals:
    void statsUpdated(uint flowId, qint64 camIndex);

private:
    RistStreamStats() = default;
    qint64 nowMs();

    mutable QReadWriteLock lock_;
    std::map<uint32_t, VnFFmpegHelper::RistNetStats> statsByFlow_;
    QHash<QString, uint> camByUrl_;
    QElapsedTimer logClock_;
    QHash<uint32_t, qint64> lastLogByFlow_;
    std::function<qint64()> testClock_;
};
