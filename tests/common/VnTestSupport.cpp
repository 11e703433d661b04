#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

namespace vn::test {

namespace {
const char* const kHomeVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};
std::atomic<LogCapture*> g_capture{nullptr};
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

LogCapture::LogCapture()
{
    outer_ = g_capture.exchange(this);
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    g_capture.store(outer_);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    LogCapture* self = g_capture.load();
    if (!self)
        return;
    for (LogCapture* c = self; c; c = c->outer_) {
        // A deep copy: the message's data is also released by Qt's own (uninstrumented)
        // code in the logging thread, which ThreadSanitizer cannot pair with ours.
        QString own(msg.constData(), msg.size());
        std::lock_guard<std::mutex> lock(c->mutex_);
        c->lines_.append({type, QString::fromUtf8(ctx.category ? ctx.category : "default"), std::move(own)});
    }
    // Find the first handler outside the chain of captures.
    LogCapture* last = self;
    while (last->outer_)
        last = last->outer_;
    if (last->previous_)
        last->previous_(type, ctx, msg);
}

QList<CapturedLine> LogCapture::lines() const
{
    // An element-wise copy: a shared QList would let the logging thread move
    // elements the reader still holds (QList tests sharing with a relaxed load).
    std::lock_guard<std::mutex> lock(mutex_);
    QList<CapturedLine> copy;
    copy.reserve(lines_.size());
    for (const auto& l : lines_)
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
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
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

}  // namespace vn::test
