/*
 * Queues stamped events in memory and sends them in batches, triggered by a timer, a full batch or
 * an explicit flush. A batch leaves the queue before it is reported; success drops it, and failure
 * appends it to the pending file, which initialize loads back into the queue. The queue and the
 * identity data each have their own mutex, while the flags for pausing, sending and closing belong
 * to the owner's thread. At quit, persistAtQuit stops the sending and writes what is left.
 */
#include "AnalyticsManager.h"

#include "AnalyticsEvents.h"
#include "AuthManager.h"
#include "FileStoreManager.h"
#include "HttpAnalyticsReporter.h"
#include "VnClockTimer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int kDefaultIntervalMs = 30000;
constexpr int kMinIntervalMs = 5000;
// Pause between two batches while the queue still holds events, so a backlog drains without
// waiting for the next regular tick.
constexpr int kFollowUpMs = 100;
// Upper limit for events in the pending file, not for the queue in memory.
constexpr int kMaxPending = 500;

const QString kPendingName = QStringLiteral("analytics_pending.json");

AnalyticsManager* makeAnalyticsManager()
{
    return new AnalyticsManager(AnalyticsManager::Options{});
}

// constinit guarantees constant initialisation, so the holder exists before any dynamic
// initialiser runs.
constinit vn::Installed<AnalyticsManager> g_installed{"AnalyticsManager", &makeAnalyticsManager};

}  // namespace

AnalyticsManager* AnalyticsManager::Instance()
{
    return g_installed.get();
}

vn::Installed<AnalyticsManager>& AnalyticsManager::installed()
{
    return g_installed;
}

// The session id is made here and not changed later, so events tracked before initialize carry the
// same one as those after it.
AnalyticsManager::AnalyticsManager(Options options) : options_(std::move(options))
{
    sessionId_ = generateSessionId();
    pendingFolder_ = options_.pendingFolder;
    // A single thread keeps the writes apart: each one reads the file, appends and replaces it,
    // and two at once could lose one batch.
    pendingWriter_.setMaxThreadCount(1);
    pendingWriter_.setObjectName(QStringLiteral("analytics-pending"));
}

AnalyticsManager::~AnalyticsManager()
{
    // The rest is written on this thread, so the writer must have finished with the file first.
    waitForPendingWrites();
    QList<AnalyticsEvent> rest;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        rest = std::move(queue_);
        queue_.clear();
    }
    if (!rest.isEmpty())
        persistFailedEvents(rest);
    reporter_.reset();
}

// Makes the reporter and timers before the auth signals are connected and the stored events
// loaded. Until this has run, track only queues, because flushEvents returns without a reporter.
void AnalyticsManager::initialize()
{
    // The folder is fixed now, while the application object names the caches folder.
    if (pendingFolder_.isEmpty())
        pendingFolder_ = FileStoreManager::getCachesPath() + QStringLiteral("/analytics");

    reporter_ = options_.makeReporter ? options_.makeReporter(this) : std::make_unique<HttpAnalyticsReporter>(this);

    delete flushTimer_;
    flushTimer_ = new vn::ClockTimer(options_.clock, this);
    connect(flushTimer_, &vn::ClockTimer::timeout, this, &AnalyticsManager::onFlushTimer);
    flushTimer_->start(kDefaultIntervalMs);
    // Single shot: onBatchDone starts it again after each batch that leaves events waiting.
    if (!followUp_) {
        followUp_ = new vn::ClockTimer(options_.clock, this);
        followUp_->setSingleShot(true);
        connect(followUp_, &vn::ClockTimer::timeout, this, &AnalyticsManager::flushEvents);
    }

    setSuperProperty(QStringLiteral("app_version"), QCoreApplication::applicationVersion());
    setSuperProperty(QStringLiteral("os"), QSysInfo::productType());
    setSuperProperty(QStringLiteral("os_version"), QSysInfo::productVersion());
    setSuperProperty(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    setSuperProperty(QStringLiteral("platform"), HttpAnalyticsReporter::kPlatform);

    connectAuthEvents();
    loadPersistedEvents();
    qInfo().noquote() << "[AnalyticsManager] initialized, session:" << sessionId_;
}

void AnalyticsManager::connectAuthEvents()
{
    AuthManager* auth = options_.auth ? options_.auth : AuthManager::Instance();
    // identify comes before track so that the success event already carries the new user's id.
    connect(auth, &AuthManager::loginSucceeded, this, [this](const UserInfo& user) {
        identify(user.userId);
        track(AnalyticsEvents::kLoginSuccess);
    });
    connect(auth, &AuthManager::loginFailed, this, [this](const AuthError& error) {
        track(AnalyticsEvents::kLoginFailure,
              QJsonObject{{QStringLiteral("error_code"), error.code}, {QStringLiteral("error_msg"), error.message}});
    });
    // The reverse order of login: the logout event must still name the user who leaves, so the
    // identity is cleared after it.
    connect(auth, &AuthManager::logoutCompleted, this, [this] {
        track(AnalyticsEvents::kLogout);
        clearIdentity();
    });
    connect(auth, &AuthManager::registerSucceeded, this, [this](const UserInfo& user) {
        identify(user.userId);
        track(AnalyticsEvents::kRegisterSuccess);
    });
    connect(auth, &AuthManager::registerFailed, this, [this](const AuthError& error) {
        track(AnalyticsEvents::kRegisterFailure,
              QJsonObject{{QStringLiteral("error_code"), error.code}, {QStringLiteral("error_msg"), error.message}});
    });
}

// Stamps the event on the caller's side, so its time is that of the call and not of the sending.
// User and super properties are copied under one lock; a later identify does not alter events
// already queued.
void AnalyticsManager::track(const QString& event, const QJsonObject& properties)
{
    AnalyticsEvent e;
    e.event = event;
    e.eventId = generateEventId();
    e.timestamp = options_.clock.nowMs();
    e.sessionId = sessionId_;
    {
        std::lock_guard<std::mutex> lock(propsMutex_);
        e.userId = userId_;
        e.properties = superProperties_;
    }
    // insert replaces an existing key, so the event's own properties win: a super property "os"
    // gives way to an "os" passed here.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        e.properties.insert(it.key(), it.value());
    enqueueEvent(std::move(e));
}

void AnalyticsManager::identify(const QString& userId)
{
    // The id is kept twice, as the event's user and as a super property; one lock around both
    // keeps track from seeing only half of the change.
    std::lock_guard<std::mutex> lock(propsMutex_);
    userId_ = userId;
    superProperties_.insert(QStringLiteral("userId"), userId);
}

void AnalyticsManager::clearIdentity()
{
    std::lock_guard<std::mutex> lock(propsMutex_);
    userId_.clear();
    superProperties_.remove(QStringLiteral("userId"));
}

void AnalyticsManager::setSuperProperty(const QString& key, const QJsonValue& value)
{
    std::lock_guard<std::mutex> lock(propsMutex_);
    superProperties_.insert(key, value);
}

void AnalyticsManager::removeSuperProperty(const QString& key)
{
    std::lock_guard<std::mutex> lock(propsMutex_);
    superProperties_.remove(key);
}

void AnalyticsManager::flush()
{
    flushEvents();
}

// Events are still queued while paused. A follow-up timer that is already running may fire, but
// flushEvents then returns at once.
void AnalyticsManager::pause()
{
    paused_ = true;
    if (flushTimer_)
        flushTimer_->stop();
}

void AnalyticsManager::resume()
{
    // Sends nothing by itself: the backlog goes with the next tick, the next full batch or an
    // explicit flush.
    paused_ = false;
    if (flushTimer_)
        flushTimer_->start(flushTimer_->interval());
}

void AnalyticsManager::setBatchSize(int size)
{
    // Zero and negative sizes become 1, which makes every tracked event try to flush at once.
    batchSize_ = size >= 2 ? size : 1;
}

void AnalyticsManager::setFlushInterval(int ms)
{
    if (!flushTimer_)
        return;
    // Shorter intervals are raised to the minimum: 3000 becomes 5000. Before initialize there is
    // no timer and the call has no effect.
    const int interval = ms > kMinIntervalMs ? ms : kMinIntervalMs;
    const bool running = flushTimer_->isActive();
    flushTimer_->start(interval);  // sets the interval
    // A stopped timer, as after pause, takes the new interval but must not begin to tick.
    if (!running)
        flushTimer_->stop();
}

int AnalyticsManager::flushInterval() const
{
    return flushTimer_ ? flushTimer_->interval() : -1;
}

int AnalyticsManager::queuedCount() const
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return static_cast<int>(queue_.size());
}

QString AnalyticsManager::pendingFilePath() const
{
    // Until initialize fixes the folder, the default one is worked out on each call.
    const QString folder =
        pendingFolder_.isEmpty() ? FileStoreManager::getCachesPath() + QStringLiteral("/analytics") : pendingFolder_;
    return folder + QLatin1Char('/') + kPendingName;
}

void AnalyticsManager::onFlushTimer()
{
    flushEvents();
}

QString AnalyticsManager::generateSessionId() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString AnalyticsManager::generateEventId() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void AnalyticsManager::enqueueEvent(AnalyticsEvent&& event)
{
    qsizetype length = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.append(std::move(event));
        // The length is taken under the lock, but the flush comes after its release: flushEvents
        // locks the same mutex, which is not recursive.
        length = queue_.size();
    }
    if (length >= batchSize_ && !paused_)
        flushEvents();
}

// Takes at most batchSize_ events from the front, so 45 queued events with a size of 20 go as 20,
// 20 and 5. A call while a batch is out does nothing; onBatchDone looks at the queue again.
void AnalyticsManager::flushEvents()
{
    if (paused_ || inFlight_ || !reporter_ || closed_)
        return;
    QList<AnalyticsEvent> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.isEmpty())
            return;
        const qsizetype n = std::min<qsizetype>(queue_.size(), batchSize_);
        batch = queue_.mid(0, n);
        queue_.remove(0, n);
    }
    // Set before the reporter is called, because it may call done before reportEvents returns.
    inFlight_ = true;
    inFlightBatch_ = batch;
    // The answer can arrive after the manager is destroyed; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<AnalyticsManager> self(this);
    reporter_->reportEvents(batch, [self, batch](bool ok) {
        if (self)
            self->onBatchDone(ok, batch);
    });
}

// Frees the slot for the next batch, whatever the result. A failed batch goes to disk and not back
// to the queue, so it is not retried before the next initialize.
void AnalyticsManager::onBatchDone(bool ok, const QList<AnalyticsEvent>& batch)
{
    if (closed_)
        return;  // written at quit already
    inFlight_ = false;
    inFlightBatch_.clear();
    if (!ok) {
        // Logged once the batch is on disk.
        pendingWriter_.start([this, batch] {
            persistFailedEvents(batch);
            qWarning().noquote() << "[AnalyticsManager] report failed, persisted" << batch.size() << "events";
        });
    }
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        more = !queue_.isEmpty();
    }
    // A timer instead of a direct flushEvents call keeps a reporter that answers immediately from
    // recursing once per batch.
    if (more && !paused_ && followUp_)
        followUp_->start(kFollowUpMs);
}

void AnalyticsManager::waitForPendingWrites()
{
    pendingWriter_.waitForDone();
}

// A second call returns at once, so the rest is not written twice.
void AnalyticsManager::persistAtQuit(int waitMs)
{
    if (closed_)
        return;
    QElapsedTimer waited;
    waited.start();
    // The answer may need the event loop to arrive, so events are processed here while waiting.
    // Other handlers can therefore run during this loop and may still track events.
    while (inFlight_ && waited.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // From here on flushEvents and onBatchDone return early. Without this, a late failure would
    // write the same batch a second time.
    closed_ = true;
    if (flushTimer_)
        flushTimer_->stop();
    if (followUp_)
        followUp_->stop();
    // The unanswered batch goes before the queue, which keeps the events in order. If it did reach
    // the server, its events are sent again in a later run.
    QList<AnalyticsEvent> rest = inFlight_ ? inFlightBatch_ : QList<AnalyticsEvent>();
    waitForPendingWrites();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        rest += queue_;
        queue_.clear();
    }
    if (!rest.isEmpty()) {
        persistFailedEvents(rest);
        qInfo().noquote() << "[AnalyticsManager] persisted" << rest.size() << "unsent events at quit";
    }
}

// Text that does not parse gives a null document and so isArray false, while an empty array gives
// true and no events. Elements that are not objects are skipped: [1, {...}] yields one event.
QList<AnalyticsEvent> AnalyticsManager::parsePending(const QByteArray& content, bool* isArray)
{
    QList<AnalyticsEvent> out;
    const QJsonDocument doc = QJsonDocument::fromJson(content);
    if (isArray)
        *isArray = doc.isArray();
    if (!doc.isArray())
        return out;
    for (const QJsonValue& v : doc.array())
        if (v.isObject())
            out << AnalyticsEvent::fromJson(v.toObject());
    return out;
}

// Runs on the writer thread for failed batches and on the owner's thread at quit and destruction.
// The latter two wait for the writer first, since the read, append and replace below must not
// overlap with another.
void AnalyticsManager::persistFailedEvents(const QList<AnalyticsEvent>& events)
{
    const QString path = pendingFilePath();
    QDir().mkpath(QFileInfo(path).path());
    QJsonArray array;
    {
        QByteArray content;
        if (FileStoreManager::readSettingsFile(path, content) == FileStoreManager::SettingsRead::Ok) {
            const QJsonDocument doc = QJsonDocument::fromJson(content);
            if (doc.isArray())
                array = doc.array();
        }
    }
    for (const AnalyticsEvent& e : events) {
        // The stored events have priority: with 495 in the file and 20 to add, the first 5 fit and
        // the other 15 are dropped.
        if (array.size() >= kMaxPending)
            break;
        array.append(e.toJson());
    }
    // Replaced whole: a crash mid-write leaves the previous file.
    FileStoreManager::writeFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Moves the stored events behind whatever is already queued. It does not flush; they leave with
// the next tick or with a tracked event that finds the batch full.
void AnalyticsManager::loadPersistedEvents()
{
    const QString path = pendingFilePath();
    QByteArray content;
    if (FileStoreManager::readSettingsFile(path, content) != FileStoreManager::SettingsRead::Ok)
        return;
    bool isArray = false;
    QList<AnalyticsEvent> loaded = parsePending(content, &isArray);
    if (!isArray) {
        // Content that is no array is put aside under the reason given, and the queue stays as it
        // was.
        FileStoreManager::setAsideDamaged(path, QStringLiteral("not a JSON array"));
        return;
    }
    const qsizetype count = loaded.size();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_ += std::move(loaded);
    }
    // The events now live in the queue; a file left here would load them again at the next start.
    QFile::remove(path);
    if (count > 0)
        qInfo().noquote() << "[AnalyticsManager] loaded" << count << "persisted events";
}
