#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace vn::test {

namespace {
const char* const kHomeVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};
// The handler that was installed before the log capture's; messages go on to it.
std::atomic<QtMessageHandler> g_next{nullptr};
}  // namespace

PrivateHome::PrivateHome()
{
    for (const char* var : kHomeVars) {
        if (qEnvironmentVariableIsSet(var))
            saved_[var] = qgetenv(var);
        else
            saved_[var] = std::nullopt;
    }
    const QString base = dir_.path();
    QDir().mkpath(base + "/.config");
    QDir().mkpath(base + "/.local/share");
    QDir().mkpath(base + "/.cache");
    QDir().mkpath(base + "/.local/state");
    QDir().mkpath(base + "/runtime");
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", base.toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CACHE_HOME", cacheHome().toUtf8());
    qputenv("XDG_STATE_HOME", stateHome().toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
}

PrivateHome::~PrivateHome()
{
    for (const auto& [var, value] : saved_) {
        if (value)
            qputenv(var.constData(), *value);
        else
            qunsetenv(var.constData());
    }
}

QString PrivateHome::configHome() const { return dir_.path() + "/.config"; }
QString PrivateHome::dataHome() const { return dir_.path() + "/.local/share"; }
QString PrivateHome::cacheHome() const { return dir_.path() + "/.cache"; }
QString PrivateHome::stateHome() const { return dir_.path() + "/.local/state"; }

struct LogCapture::Sink {
    std::mutex mutex;  // standard: ThreadSanitizer cannot see QMutex
    QList<CapturedLine> lines;
};

namespace {

// The live captures. Its lock is held only to copy or change the list, never while
// calling anything else, so it cannot join a lock cycle with a logging library's locks.
struct CaptureList {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogCapture::Sink>> sinks;
};

CaptureList& captureList()
{
    // Never destroyed: threads may still log while the process exits.
    static CaptureList* list = new CaptureList;
    return *list;
}

thread_local bool t_inHandler = false;

void captureHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    // A next handler that itself calls back into ours ends here.
    if (t_inHandler)
        return;
    t_inHandler = true;
    std::vector<std::shared_ptr<LogCapture::Sink>> sinks;
    {
        CaptureList& list = captureList();
        std::lock_guard<std::mutex> lock(list.mutex);
        sinks = list.sinks;
    }
    for (const auto& sink : sinks) {
        // Deep copies: the message's data is also released by Qt's own (uninstrumented)
        // code in the logging thread, which ThreadSanitizer cannot pair with ours.
        CapturedLine line{type, QString::fromUtf8(ctx.category ? ctx.category : "default"),
                          QString(msg.constData(), msg.size())};
        std::lock_guard<std::mutex> lock(sink->mutex);
        sink->lines.append(std::move(line));
    }
    sinks.clear();
    if (QtMessageHandler next = g_next.load())
        next(type, ctx, msg);
    t_inHandler = false;
}

}  // namespace

LogCapture::LogCapture() : sink_(std::make_shared<Sink>())
{
    {
        CaptureList& list = captureList();
        std::lock_guard<std::mutex> lock(list.mutex);
        list.sinks.push_back(sink_);
    }
    // Ours stays installed; installing again only matters when another handler has
    // replaced it since, which then becomes the next one.
    const QtMessageHandler previous = qInstallMessageHandler(&captureHandler);
    if (previous != &captureHandler)
        g_next.store(previous);
}

LogCapture::~LogCapture()
{
    CaptureList& list = captureList();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.sinks.erase(std::remove(list.sinks.begin(), list.sinks.end(), sink_), list.sinks.end());
}

QList<CapturedLine> LogCapture::lines() const
{
    // An element-wise copy: a shared QList would let the logging thread move
    // elements the reader still holds (QList tests sharing with a relaxed load).
    std::lock_guard<std::mutex> lock(sink_->mutex);
    QList<CapturedLine> copy;
    copy.reserve(sink_->lines.size());
    for (const auto& l : sink_->lines)
        copy.append(l);
    return copy;
}

QStringList LogCapture::messages() const
{
    QStringList out;
    const auto all = lines();
    for (const auto& l : all)
        out << l.message;
    return out;
}

int LogCapture::count(const QString& needle) const
{
    int n = 0;
    const auto all = lines();
    for (const auto& l : all)
        n += l.message.contains(needle) ? 1 : 0;
    return n;
}

int LogCapture::count(const QString& needle, QtMsgType type) const
{
    int n = 0;
    const auto all = lines();
    for (const auto& l : all)
        n += (l.type == type && l.message.contains(needle)) ? 1 : 0;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(sink_->mutex);
    sink_->lines.clear();
}

bool LogCapture::waitFor(const QString& needle, int timeoutMs) const
{
    return waitUntil([&] { return contains(needle); }, timeoutMs);
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int kSanitizerSlowdown = 4;
#else
constexpr int kSanitizerSlowdown = 1;
#endif
#else
constexpr int kSanitizerSlowdown = 1;
#endif

QStringList threadsNamed(const QByteArray& prefix)
{
    QStringList ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ids << task;
    }
    return ids;
}

int sanitizerSlowdown()
{
    return kSanitizerSlowdown;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    // The time-out only bounds a failing wait; instrumented builds run several times slower.
    QDeadlineTimer deadline(qint64(timeoutMs) * kSanitizerSlowdown);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool finishProcess(QProcess& process, int timeoutMs)
{
    if (!QCoreApplication::instance())
        return process.waitForFinished(timeoutMs);
    const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    return ended && process.error() != QProcess::FailedToStart;
}

bool strictEnvironment()
{
    return qgetenv("VN_TEST_STRICT") == "1" || qgetenv("CI") == "true";
}

qint64 residentKb(qint64 pid)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool canMakeNetworkNamespace()
{
    if (QStandardPaths::findExecutable("unshare").isEmpty())
        return false;
    QProcess probe;
    probe.start("unshare", {"-n", "true"});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

}  // namespace vn::test
