/*
 * Sends each message to the system log on the calling thread, then hands it to a serial queue that
 * formats it as one line and appends it to the log file. The file is opened, written and closed
 * again for each message, so a rotation by rename happens while this code holds no handle on it.
 * The clock and the system log can be replaced through two hooks that share one mutex. Failures of
 * the file path are reported to the system log alone, so they cannot queue further file writes.
 */
#include "VirtualCameraLogger.h"

#include "VcamLogLink.h"
#include "VcamQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <syslog.h>
#include <unistd.h>

namespace VirtualCameraLogger {

namespace {

// Guards both hooks below, which are set and read from different threads.
QMutex g_hooksMutex;
std::function<QDateTime()> g_now;
std::function<void(int, const QString&, const QString&)> g_sink;

vn::vcam::SerialQueue& queue()
{
    static vn::vcam::SerialQueue q("com.vantrel.studio.next.vcam-log", vn::vcam::SerialQueue::Mode::OwnThread);
    return q;
}

QDateTime now()
{
    QMutexLocker lock(&g_hooksMutex);
    // The hook runs with the mutex held, so a time source must not call back into the setters or
    // the log: the mutex is not recursive and would deadlock.
    return g_now ? g_now() : QDateTime::currentDateTime();
}

void systemLog(int priority, const QString& category, const QString& message)
{
    std::function<void(int, const QString&, const QString&)> sink;
    {
        QMutexLocker lock(&g_hooksMutex);
        // Copied out so that the sink runs without the mutex and may itself log or replace a hook.
        sink = g_sink;
    }
    if (sink) {
        sink(priority, category, message);
        return;
    }
    static const bool opened = [] {
        openlog(kSubsystem, LOG_PID | LOG_NDELAY, LOG_USER);
        return true;
    }();
    (void)opened;
    // The message is passed as an argument, not as the format, so percent signs in it are printed
    // as they are.
    syslog(priority, "[%s] %s", category.toUtf8().constData(), message.toUtf8().constData());
}

const QLocale& posix()
{
    // The C locale keeps digits and separators the same on every machine, which the sorting of
    // rotated names relies on.
    static const QLocale l(QLocale::C);
    return l;
}

}  // namespace

QString cutToGraphemes(const QString& text, int count)
{
    if (text.size() <= count)
        return text;  // fewer code units than characters asked for
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype pos = 0;
    // For "e", a combining accent and "x" with a count of 1, the first boundary is at 2, so both
    // code units of the accented letter are kept.
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        pos = next;
        ++seen;
    }
    return text.left(pos);
}

QString formatLine(const QDateTime& time, const QString& message, const QString& component, const QString& level)
{
    // Cut before the line feeds are escaped: 4096 line feeds pass the limit and become 8192
    // characters in the file.
    QString body = cutToGraphemes(message, kMaxCharacters);
    body.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QString letter = level == QLatin1String("ERROR") ? QStringLiteral("E") : QStringLiteral("I");
    return QLatin1Char('[') + posix().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1String("][") +
           letter + QLatin1String("][") + component + QLatin1String("] ") + body;
}

void write(const QString& message, const QString& component, const QString& level)
{
    systemLog(level == QLatin1String("ERROR") ? LOG_ERR : LOG_INFO, component, message);
    queue().async([message, component, level] { appendToFile(message, component, level); });
}

void rotateLogIfNeeded(const QString& logFile, const QString& directory)
{
    const QFileInfo info(logFile);
    if (!info.exists() || info.size() < kRotateBytes)
        return;
    const QString stamp = posix().toString(now(), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QDir dir(directory);
    QString rotated = dir.filePath(QStringLiteral("VNSTUDIO_vcam_") + stamp + QStringLiteral(".log"));
    // The stamp has a resolution of one second, so a second rotation within it takes the process
    // id into its name.
    if (QFileInfo::exists(rotated))
        rotated = dir.filePath(QStringLiteral("VNSTUDIO_vcam_") + stamp + QLatin1Char('_') +
                               QString::number(::getpid()) + QStringLiteral(".log"));
    if (!QFile::rename(logFile, rotated))
        return;
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1String("VNSTUDIO_vcam_")) && name.endsWith(QLatin1String(".log")))
            names << name;
    // The stamps run from year to second with fixed widths, so the order of names is the order of
    // time.
    std::sort(names.begin(), names.end());
    // With five rotated files, i takes 0 and 1, and the three newest stay. The active file has no
    // underscore after "vcam" and so is not in the list.
    for (qsizetype i = 0; i + kKeptRotations < names.size(); ++i)
        QFile::remove(dir.filePath(names[i]));
}

void appendToFile(const QString& message, const QString& component, const QString& level)
{
    const QString folder = vcamAppGroupLogDirectory();
    if (folder.isEmpty())
        return;
    auto fail = [](const QString& why) {
        systemLog(LOG_ERR, QStringLiteral("file-log"), QStringLiteral("Failed to write virtual camera log: ") + why);
    };
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot create ") + folder);
        return;
    }
    const QString logFile = QDir(folder).filePath(QStringLiteral("VNSTUDIO_vcam.log"));
    rotateLogIfNeeded(logFile, folder);
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(file.errorString());
        return;
    }
    const QByteArray line = (formatLine(now(), message, component, level) + QLatin1Char('\n')).toUtf8();
    if (file.write(line) != line.size())
        fail(file.errorString());
    file.close();
}

void flush()
{
    queue().drain();
}

void setTimeSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&g_hooksMutex);
    g_now = std::move(source);
}

void setSystemLogSink(std::function<void(int, const QString&, const QString&)> sink)
{
    QMutexLocker lock(&g_hooksMutex);
    g_sink = std::move(sink);
}

}  // namespace VirtualCameraLogger
