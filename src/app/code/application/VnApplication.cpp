/*
 * Starts the application object, times event deliveries in notify and runs the last work before
 * the process leaves. Slow deliveries pass through one process-wide limiter, and what it holds
 * back is written from notify, from a change of clock and from the destructor. As notify runs on
 * several threads, the clock and the time of the next check are atomics. Construction reads the
 * edition file before it starts the version check, and quitLater and the destructor share
 * runQuitFlushes, so registered work and file writes finish on both routes.
 */
#include "VnApplication.h"

#include "FileStoreManager.h"
#include "VnGlobalSignalSlot.h"
#include "VnLogLimiter.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

std::atomic<vn::Clock> g_eventClock{vn::Clock()};

// A loaded machine makes every frame's events slow: of each kind of slow event (thread,
// receiver, event) a few per window are written, and every one longer than those before
// it in the window; the rest are counted.
VnLogLimiter& slowEventLimiter()
{
    // Allocated once and never deleted, so a thread still delivering events while statics are
    // destroyed finds it alive.
    static auto* limiter = new VnLogLimiter;
    return *limiter;
}
std::atomic<qint64> g_nextHeldCheckMs{0};

void logHeldBackSlowEvents(const std::vector<VnLogLimiter::HeldBack>& due)
{
    // The window is rounded to the nearest second: 1499 ms prints as 1, 1500 ms as 2.
    for (const VnLogLimiter::HeldBack& h : due)
        qWarning().noquote() << QStringLiteral("[事件耗时] %1 more like \"%2\" in %3 s, longest %4 ms")
                                    .arg(h.count)
                                    .arg(QString::fromStdString(h.shape))
                                    .arg((h.windowMs + 500) / 1000)
                                    .arg(h.largest);
}

// With `all` set, the limiter is asked for its held-back counts even where their window still
// runs; otherwise for those due at nowMs.
void logHeldBackSlowEvents(qint64 nowMs, bool all)
{
    std::vector<VnLogLimiter::HeldBack> due;
    slowEventLimiter().takeDue(nowMs, &due, all);
    logHeldBackSlowEvents(due);
}

// Covers a selection of QEvent types. The rest, and the -1 that notify uses for a null event, give
// "Other"; the warning prints the number too, so they can still be told apart.
const char* eventName(int type)
{
    switch (type) {
    case 1: return "Timer";
    case 2: return "MouseButtonPress";
    case 3: return "MouseButtonRelease";
    case 5: return "MouseMove";
    case 6: return "KeyPress";
    case 12: return "Paint";
    case 14: return "Resize";
    case 17: return "Show";
    case 18: return "Hide";
    case 43: return "MetaCall";
    case 52: return "DeferredDelete";
    case 76: return "LayoutRequest";
    case 77: return "UpdateRequest";
    case 78: return "UpdateLater";
    case 206: return "Expose";
    case 214: return "AppStateChange";
    case 1000: return "User";
    default: return "Other";
    }
}

// Placeholders in the reserved .invalid domain: without a configured server the
// check reaches nobody and fails at the name lookup.
const QString kDefaultReleaseHost = QStringLiteral("update.vantrel.invalid");
const QString kDefaultTestHost = QStringLiteral("update-test.vantrel.invalid");

}  // namespace

VnApplication::VnApplication(int& argc, char** argv) : VnApplication(argc, argv, Makers{}) {}

// The order matters: the hub maker runs before the first use of the hub's instance, and
// readInternal fills the edition flag and host names before checkAppVersion starts. An empty maker
// is skipped.
VnApplication::VnApplication(int& argc, char** argv, const Makers& makers) : QGuiApplication(argc, argv)
{
    qRegisterMetaType<ServerVersionInfo>("ServerVersionInfo");
    internal_ = true;
    internalLoaded_ = false;
    serverVersionInfo_ = ServerVersionInfo();
    if (makers.signalHub)
        makers.signalHub();
    VnGlobalSignalSlot::instance()->init();
    readInternal();
    if (makers.developerSwitches)
        makers.developerSwitches();
    checkAppVersion();
}

// After quitLater the flushes run a second time here, so each must tolerate being called twice.
VnApplication::~VnApplication()
{
    runQuitFlushes();
    logHeldBackSlowEvents(g_eventClock.load().nowMs(), true);
}

VnApplication* VnApplication::Instance()
{
    return qobject_cast<VnApplication*>(QCoreApplication::instance());
}

void VnApplication::setEventClockForTest(vn::Clock clock)
{
    // Windows of the old clock mean nothing on the new one.
    logHeldBackSlowEvents(0, true);
    // Without this, a new clock that starts lower than the old one would get no periodic check
    // until it caught up.
    g_nextHeldCheckMs.store(0);
    g_eventClock.store(clock);
}

bool VnApplication::notify(QObject* receiver, QEvent* event)
{
    // Noted before delivery: the handler may delete either.
    const QMetaObject* meta = receiver ? receiver->metaObject() : nullptr;
    const char* className = meta ? meta->className() : "null";
    const int type = event ? int(event->type()) : -1;
    // One copy serves both readings, so a clock exchanged during delivery cannot mix two time
    // bases in elapsed.
    const vn::Clock clock = g_eventClock.load(std::memory_order_relaxed);
    const qint64 start = clock.nowMs();
    qint64 check = g_nextHeldCheckMs.load(std::memory_order_relaxed);
    // Of the threads that find the check due, the exchange lets one through and moves the time on.
    // With 5000 stored and start at 5200, the winner stores 6200 and the others go straight to
    // delivery.
    if (start >= check && g_nextHeldCheckMs.compare_exchange_strong(check, start + 1000))
        logHeldBackSlowEvents(start, false);
    const bool result = QGuiApplication::notify(receiver, event);
    // Includes nested event loops the handler ran, so a handler that opens a modal dialog counts
    // the whole time it was open.
    const qint64 elapsed = clock.nowMs() - start;
    if (elapsed < 50)
        return result;
    const bool gui = QThread::currentThread() == thread();
    const QString text = QStringLiteral("%1 单个事件处理耗时 %2 ms, receiver: %3 , event: %4 ( %5 )")
                             .arg(gui ? QStringLiteral("GUI线程") : QStringLiteral("工作线程"))
                             .arg(elapsed)
                             .arg(QString::fromUtf8(className), QString::fromUtf8(eventName(type)))
                             .arg(type);
    std::vector<VnLogLimiter::HeldBack> due;
    // The event is entered at its end time, start + elapsed, with its duration as the size to
    // compare. Counts that fall due on this call are logged before the event itself.
    const bool pass = slowEventLimiter().admit(text.toStdString(), start + elapsed, &due, elapsed);
    logHeldBackSlowEvents(due);
    if (pass)
        qWarning().noquote() << QStringLiteral("[事件耗时] ") + text;
    return result;
}

void VnApplication::addQuitFlush(std::function<void()> flush)
{
    quitFlushes_.append(std::move(flush));
}

void VnApplication::runQuitFlushes()
{
    // A flush must not call addQuitFlush, since the list is being walked. The wait comes last
    // because the flushes may queue writes themselves.
    for (const auto& f : quitFlushes_)
        if (f)
            f();
    // The saves the flushes queued, and any before them.
    FileStoreManager::waitForWrites();
}

// Slots connected directly to readyQuit finish before the queued part starts, so a flush they
// register is still run.
void VnApplication::quitLater()
{
    qInfo() << "VnApplication::quitLater";
    emit readyQuit();
    QMetaObject::invokeMethod(
        this,
        [this] {
            runQuitFlushes();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

VnApplication::InternalFile VnApplication::readInternalFile(const QString& path)
{
    InternalFile out;
    QByteArray bytes;
    if (FileStoreManager::readRegularFile(path, bytes) != FileStoreManager::ReadResult::Ok) {
        qWarning() << "Coundn't open json file." << path;
        return out;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        // A missing or non-boolean "internal" keeps the default true, while loaded still becomes
        // true: it tells that the file held a JSON object, not that the flag was present.
        const QJsonValue v = o.value(QStringLiteral("internal"));
        if (v.isBool())
            out.internal = v.toBool();
        // Host names of the version manifest (settings of this edition file).
        if (o.value(QStringLiteral("versionHost")).isString())
            out.releaseHost = o.value(QStringLiteral("versionHost")).toString();
        if (o.value(QStringLiteral("versionTestHost")).isString())
            out.testHost = o.value(QStringLiteral("versionTestHost")).toString();
        out.loaded = true;
    } else {
        qWarning() << "doc is not a json file." << QString::fromUtf8(doc.toJson());
    }
    qInfo() << "read json finish.";
    return out;
}

// An absent host and an empty one are treated alike: both fall back to the placeholder.
void VnApplication::readInternal()
{
    const InternalFile f =
        readInternalFile(FileStoreManager::getApplicationConfigPath() + QStringLiteral("/") + QStringLiteral("internal.json"));
    internal_ = f.internal;
    internalLoaded_ = f.loaded;
    releaseHost_ = f.releaseHost.isEmpty() ? kDefaultReleaseHost : f.releaseHost;
    testHost_ = f.testHost.isEmpty() ? kDefaultTestHost : f.testHost;
}
