#pragma once

#include "VnSyncerSink.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// Live-stream sink: one network-output syncer encodes once for every destination URL;
// the first URL starts the frame intake and the removal of the last one stops it.
// addPusher runs on pool threads and holds no lock while it connects; everything else
// runs on the owner's thread.
class VnStreamPusher : public VnSyncerSink {
    Q_OBJECT
public:
    explicit VnStreamPusher(QObject* parent = nullptr);
    ~VnStreamPusher() override;

    virtual void startWork() override;
    virtual void stopWork() override;

    QSet<QString> getUrlSet() const;
    bool addPusher(QString url);
    bool removePusher(QString url);

signals:
    void sigStartResp(QString url, bool sta, int errCode);
    void sigStopResp(QString url);
    void sigEventRecv(QString url, PusherEvent_E event, PusherErrType_E errType, int errCode);
    void sigTimeRecv(QString url, quint64 ms);
    void sigResEmpty();

private:
    void releaseLocked() override VN_REQUIRES(mutex_);

    // The syncer is replaced only while the set is empty.
    QSet<QString> urls_ VN_GUARDED_BY(mutex_);
    // The add of each URL in progress or held; a removal drops it, so a connect that
    // ends afterwards knows it was withdrawn.
    QHash<QString, quint64> attempts_ VN_GUARDED_BY(mutex_);
    quint64 lastAttempt_ VN_GUARDED_BY(mutex_) = 0;
};
