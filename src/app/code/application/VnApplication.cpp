#include "VnApplication.h"

#include "FileStoreManager.h"
#include "VnGlobalSignalSlot.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>

namespace {

std::atomic<vn::Clock> g_eventClock{vn::Clock()};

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

VnApplication::VnApplication(int& argc, char** argv) : QGuiApplication(argc, argv)
{
    qRegisterMetaType<ServerVersionInfo>("ServerVersionInfo");
    internal_ = true;
    internalLoaded_ = false;
    serverVersionInfo_ = ServerVersionInfo();
    VnGlobalSignalSlot::instance()->init();
    readInternal();
    checkAppVersion();
}

VnApplication::~VnApplication()
{
    runQuitFlushes();
}

VnApplication* VnApplication::Instance()
{
    return qobject_cast<VnApplication*>(QCoreApplication::instance());
}

void VnApplication::setEventClockForTest(vn::Clock clock)
{
    g_eventClock.store(clock);
}

bool VnApplication::notify(QObject* receiver, QEvent* event)
{
    // Noted before delivery: the handler may delete either.
    const QMetaObject* meta = receiver ? receiver->metaObject() : nullptr;
    const char* className = meta ? meta->className() : "null";
    const int type = event ? int(event->type()) : -1;
    const vn::Clock clock = g_eventClock.load(std::memory_order_relaxed);
    const qint64 start = clock.nowMs();
    const bool result = QGuiApplication::notify(receiver, event);
    const qint64 elapsed = clock.nowMs() - start;
    if (elapsed < 50)
        return result;
    const bool gui = QThread::currentThread() == thread();
    qWarning().noquote() << "[事件耗时]" << (gui ? "GUI线程" : "工作线程") << "单个事件处理耗时" << elapsed
                         << "ms, receiver:" << className << ", event:" << eventName(type) << "(" << type << ")";
    return result;
}

void VnApplication::addQuitFlush(std::function<void()> flush)
{
    quitFlushes_.append(std::move(flush));
}

void VnApplication::runQuitFlushes()
{
    for (const auto& f : quitFlushes_)
        if (f)
            f();
}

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

void VnApplication::readInternal()
{
    const InternalFile f =
        readInternalFile(FileStoreManager::getApplicationConfigPath() + QStringLiteral("/") + QStringLiteral("internal.json"));
    internal_ = f.internal;
    internalLoaded_ = f.loaded;
    releaseHost_ = f.releaseHost.isEmpty() ? kDefaultReleaseHost : f.releaseHost;
    testHost_ = f.testHost.isEmpty() ? kDefaultTestHost : f.testHost;
}
