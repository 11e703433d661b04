#pragma once

#include "AnalyticsEvent.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>

class AuthManager;

namespace vn {
class ClockTimer;
}

// Collects usage events, stamps them (id, time, session, user, super properties) and
// hands them to the reporter in batches, one batch in flight at a time. A failed batch
// goes to analytics_pending.json in the caches folder and is queued again by the next
// initialize. identify, clearIdentity and the super-property calls may come from any
// thread; everything else runs on the thread that owns the manager (the GUI thread).
class AnalyticsManager : public QObject {
    Q_OBJECT
public:
    // What tests replace; the defaults are the program's own.
    struct Options {
        vn::Clock clock = vn::Clock::wall();  // event times and the flush timers
        // Makes the reporter at initialize; empty: an HttpAnalyticsReporter.
        std::function<std::unique_ptr<IAnalyticsReporter>(QObject* parent)> makeReporter;
        AuthManager* auth = nullptr;  // null: AuthManager::Instance()
        QString pendingFolder;        // empty: <caches>/analytics
    };

    // The process's manager: the one the start-up installed (made with the default options on
    // the first call when make-on-first-use is on); null once the start-up took it down.
    static AnalyticsManager* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AnalyticsManager>& installed();
    explicit AnalyticsManager(Options options);
    ~AnalyticsManager() override;

    void initialize();

    void track(const QString& event, const QJsonObject& properties = {});
    void identify(const QString& userId);
    void clearIdentity();
    void setSuperProperty(const QString& key, const QJsonValue& value);
    void removeSuperProperty(const QString& key);

    void flush();
    void pause();
    void resume();
    void setBatchSize(int size);
    void setFlushInterval(int ms);

    // At quit: waits up to waitMs for the batch in flight, then writes it (when it has
    // not completed) and the queue to the pending file. Completions after this are
    // ignored.
    void persistAtQuit(int waitMs);

    // Waits until every failed batch handed to the pending file's writer is on disk.
    void waitForPendingWrites();

    // The events of a pending file's content; isArray tells whether it was an array.
    static QList<AnalyticsEvent> parsePending(const QByteArray& content, bool* isArray);

    QString sessionId() const { return sessionId_; }
    int batchSize() const { return batchSize_; }
    int flushInterval() const;  // -1 before initialize
    int queuedCount() const;
    QString pendingFilePath() const;

private slots:
    void onFlushTimer();

private:
    QString generateSessionId() const;
    QString generateEventId() const;
    void enqueueEvent(AnalyticsEvent&& event);
    void flushEvents();
    void onBatchDone(bool ok, const QList<AnalyticsEvent>& batch);
    void persistFailedEvents(const QList<AnalyticsEvent>& events);
    void loadPersistedEvents();
    void connectAuthEvents();

    Options options_;
    QList<AnalyticsEvent> queue_;
    mutable std::mutex queueMutex_;
    std::unique_ptr<IAnalyticsReporter> reporter_;
    vn::ClockTimer* flushTimer_ = nullptr;
    vn::ClockTimer* followUp_ = nullptr;
    QString userId_;
    QString sessionId_;
    QJsonObject superProperties_;
    std::mutex propsMutex_;
    int batchSize_ = 20;
    bool paused_ = false;
    bool inFlight_ = false;
    QList<AnalyticsEvent> inFlightBatch_;
    bool closed_ = false;  // persistAtQuit ran
    QString pendingFolder_;
    // Writes failed batches to the pending file, one at a time in order, off the owner's
    // thread (the write waits on the disk). Declared last: waited for before the rest goes.
    QThreadPool pendingWriter_;
};
