#include "VnLog.h"

#include "FileStoreManager.h"
#include "VnMutex.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using vnlog::LogSwitches;

namespace {

constexpr qint64 kMB = 1ll << 20;
const char* const kAppName = "VANTREL STUDIO";

// Where the thread tag and the message start in a handler line; all 0 when unknown (no folding).
struct LineParts {
    quint16 threadBegin = 0;
    quint16 threadEnd = 0;
    quint16 textBegin = 0;  // the blank before the message
};

// Lines waiting to be written: their text back to back and, for each, where it ends, its
// time (for the merge of the queues), whether it counts towards the separator (handler
// lines, which are also echoed) and its parts. Cleared without giving back its room, so a
// steady logger allocates nothing per line.
struct LineBatch {
    struct Line {
        qsizetype end;
        qint64 key;
        bool counts;
        LineParts parts;
    };
    QString text;
    std::vector<Line> lines;

    bool empty() const { return lines.empty(); }
    void append(QStringView line, qint64 key, bool counts, LineParts parts = {})
    {
        text += line;
        lines.push_back({text.size(), key, counts, parts});
    }
    QStringView at(size_t i) const
    {
        const qsizetype begin = i ? lines[i - 1].end : 0;
        return QStringView(text).mid(begin, lines[i].end - begin);
    }
    void clear()
    {
        constexpr qsizetype kKeep = qsizetype(1) << 21;  // characters kept after a burst
        if (text.capacity() > kKeep) {
            text = QString();
            std::vector<Line>().swap(lines);
        } else {
            text.resize(0);
            lines.clear();
        }
    }
};

// A thread's own queue: only its thread appends and the writer takes it over about once a
// millisecond, so a line meets no other thread's lines on its way in.
struct ThreadQueue {
    vn::Mutex mu;
    LineBatch lines VN_GUARDED_BY(mu);
    LineBatch taken;  // the writer's copy; under the state's fileMu
    std::atomic<bool> hasLines{false};
    std::atomic<bool> ownerGone{false};
};

// A line seen lately: repeats of it within the window are counted instead of written.
struct FoldSlot {
    size_t hash = 0;
    QString key;            // level and category tags, then position and message
    qsizetype headLen = 0;  // the level and category part of key
    qsizetype posLen = 0;   // the position part after it
    QString threadTag;      // of the last repeat
    qint64 firstNs = 0;
    qint64 endNs = 0;  // window end
    int written = 0;   // lines written in this window
    int repeats = 0;   // lines only counted
    bool used = false;
};

struct LogState {
    // Switches in force (writer thread or LogInit).
    LogSwitches sw VN_GUARDED_BY(fileMu);
    std::atomic<bool> debugOn{false};
    std::atomic<bool> infoOn{true};
    std::atomic<bool> warnOn{true};

    int sepInterval VN_GUARDED_BY(fileMu) = 10000;
    int sepCounter VN_GUARDED_BY(fileMu) = 0;  // lines written since the last separator
    std::atomic<bool> echo{true};

    QString xmlPathOverride VN_GUARDED_BY(fileMu);
    QString xmlPath VN_GUARDED_BY(fileMu);
    bool sourceXml VN_GUARDED_BY(fileMu) = false;
    qint64 appliedTime VN_GUARDED_BY(fileMu) = -1;  // modification time in ns, -1: none
    qint64 rejectedTime VN_GUARDED_BY(fileMu) = -1;
    qint64 nextCheckMs VN_GUARDED_BY(fileMu) = 0;

    QString logDir VN_GUARDED_BY(fileMu);
    QString stamp VN_GUARDED_BY(fileMu);
    int volume VN_GUARDED_BY(fileMu) = 0;
    QString volumePath VN_GUARDED_BY(fileMu);
    QString volumeError VN_GUARDED_BY(fileMu);  // why the current volume could not be opened, "" when open
    std::unique_ptr<QFile> file VN_GUARDED_BY(fileMu);
    qint64 fileSize VN_GUARDED_BY(fileMu) = 0;

    LineBatch queue VN_GUARDED_BY(queueMu);  // lines of threads without a queue of their own and echoed lines
    LineBatch batch VN_GUARDED_BY(fileMu);   // the writer's copy of queue
    std::vector<std::shared_ptr<ThreadQueue>> threads VN_GUARDED_BY(threadsMu);
    std::atomic<bool> writerWaiting{false};             // the writer sleeps on queueCv: a new line must wake it
    std::atomic<qint64> queuedChars{0};                 // in the threads' queues
    std::atomic<qint64> queueLimit{qint64(8) << 20};    // characters; a line beyond it is dropped
    std::atomic<quint64> dropped{0};                    // lines dropped since the last report

    // Folding of repeated lines.
    std::vector<FoldSlot> folds VN_GUARDED_BY(fileMu) = std::vector<FoldSlot>(512);
    qint64 foldWindowNs VN_GUARDED_BY(fileMu) = 10000000000ll;
    // The first lines of a window are written as they come (a few alike are events, not a
    // flood); only the ones after are counted.
    int foldAfter VN_GUARDED_BY(fileMu) = 32;
    qint64 nextFoldDue VN_GUARDED_BY(fileMu) = std::numeric_limits<qint64>::max();
    // When the queues were last taken: every later line is stamped after it.
    qint64 lastTakeNs VN_GUARDED_BY(fileMu) = 0;

    // Standard-output echo, written by its own thread so that a stalled reader stalls nobody.
    QByteArray echoPending VN_GUARDED_BY(fileMu);  // lines of the current write pass
    vn::Mutex echoMu VN_ACQUIRED_AFTER(fileMu);
    std::condition_variable echoCv;      // new bytes for the echo thread
    std::condition_variable echoDoneCv;  // bytes written
    QByteArray echoBuf VN_GUARDED_BY(echoMu);
    qint64 echoQueued VN_GUARDED_BY(echoMu) = 0;   // bytes handed over in all
    qint64 echoWritten VN_GUARDED_BY(echoMu) = 0;  // bytes written or given up in all
    bool echoStuck VN_GUARDED_BY(echoMu) = false;  // a bounded wait ran out
    bool echoStarted VN_GUARDED_BY(echoMu) = false;
    quint64 echoDropped VN_GUARDED_BY(echoMu) = 0;  // lines not echoed for want of room
    qint64 echoReportedMs VN_GUARDED_BY(fileMu) = 0;
    bool queueCreated VN_GUARDED_BY(queueMu) = false;
    std::atomic<bool> running{false};
    bool writerPaused VN_GUARDED_BY(queueMu) = false;  // tests only: the writer leaves the queue alone
    // Started by LogInit under queueMu and joined by LogShutdown, both on the GUI thread.
    std::thread writer;

    // Lock order: handlerLock, fileMu, queueMu, threadsMu, a thread queue's mu.
    // handlerLock serialises the handler's lines that bypass the thread queues (urgent ones,
    // ones before the writer runs or after it ended, empty ones); it guards no field itself.
    // Both recursive: a line written under them may log again.
    vn::RecursiveMutex handlerLock;
    vn::RecursiveMutex fileMu VN_ACQUIRED_AFTER(handlerLock);  // volume file, rotation, pruning, switches
    vn::Mutex queueMu VN_ACQUIRED_AFTER(fileMu);
    vn::Mutex threadsMu VN_ACQUIRED_AFTER(queueMu);
    std::condition_variable queueCv;
};

// Never destroyed: destructors of static objects may still log after main returns.
LogState& st()
{
    static LogState* s = new LogState;
    return *s;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString configLine(const QString& text)
{
    return QStringLiteral("[%1][CFG] %2\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), text);
}

// Trivially destructible, so destructors of static objects that run after this
// thread's thread-local objects are gone can still log.
const char* threadTag()
{
    thread_local char tag[48] = {};
    if (!tag[0]) {
        std::ostringstream os;
        os << std::this_thread::get_id();
        std::snprintf(tag, sizeof tag, "[%s]", os.str().c_str());
    }
    return tag;
}

// Tags of recent call sites and categories, one table per thread. The table goes with its
// thread; lines logged after that (destructors of static objects) build their tags anew.
struct TagCache {
    struct Site {
        const char* file = nullptr;
        const char* function = nullptr;
        int line = 0;
        std::string fileText, functionText;
        QString tag;
    };
    struct Category {
        const char* name = nullptr;
        std::string text;
        QString tag;
    };
    std::array<Site, 128> sites;
    std::array<Category, 16> categories;
    QString line;                        // the line being built, its room kept between lines
    bool lineInUse = false;              // a line logged while one is being built gets its own
    std::shared_ptr<ThreadQueue> queue;  // registered with the writer on first use
};

thread_local TagCache* t_tags = nullptr;  // trivially destructible: readable to the end
thread_local bool t_tagsGone = false;

struct TagCacheOwner {
    ~TagCacheOwner()
    {
        if (t_tags && t_tags->queue)
            t_tags->queue->ownerGone.store(true);
        delete t_tags;
        t_tags = nullptr;
        t_tagsGone = true;
    }
};

TagCache* tagCache()
{
    if (!t_tags && !t_tagsGone) {
        thread_local TagCacheOwner owner;
        t_tags = new TagCache;
    }
    return t_tags;
}

QString makePositionTag(const QMessageLogContext& context)
{
    return QStringLiteral("[%1:%2][%3]")
        .arg(vnlog::fileTag(context.file))
        .arg(context.line)
        .arg(vnlog::functionTag(context.function));
}

// "[file:line][function]" of a call site. Sites are told apart by their text, not only
// by the pointers, so a context built from reused buffers never gets a stale tag.
QString positionTag(const QMessageLogContext& context)
{
    TagCache* c = tagCache();
    if (!c)
        return makePositionTag(context);
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(context.file) * 31u +
                               reinterpret_cast<std::uintptr_t>(context.function) * 7u + std::uintptr_t(context.line);
    TagCache::Site& e = c->sites[(key ^ (key >> 7) ^ (key >> 15)) % c->sites.size()];
    const char* file = context.file ? context.file : "";
    const char* function = context.function ? context.function : "";
    if (e.file != context.file || e.function != context.function || e.line != context.line || e.fileText != file ||
        e.functionText != function) {
        e.file = context.file;
        e.function = context.function;
        e.line = context.line;
        e.fileText = file;
        e.functionText = function;
        e.tag = makePositionTag(context);
    }
    return e.tag;
}

QString categoryTag(const char* category)
{
    TagCache* c = tagCache();
    if (!c)
        return QStringLiteral("[%1]").arg(QString::fromUtf8(category));
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(category);
    TagCache::Category& e = c->categories[(key ^ (key >> 4) ^ (key >> 12)) % c->categories.size()];
    if (e.name != category || e.text != category) {
        e.name = category;
        e.text = category;
        e.tag = QStringLiteral("[%1]").arg(QString::fromUtf8(category));
    }
    return e.tag;
}

// Offset from UTC of the current quarter hour (every zone changes its offset on a
// quarter hour), asked for once per quarter hour and thread.
thread_local std::int64_t t_offsetSlot = std::numeric_limits<std::int64_t>::min();
thread_local std::int64_t t_offsetSec = 0;

constexpr int kTimeTagSize = 14;  // "[hh:mm:ss.zzz]"

// "[hh:mm:ss.zzz]" in local time into out, without Qt's date and locale data, which the
// destructors of static objects that log after main may outlive.
void localTimeTag(char* out, const timespec& ts)
{
    const std::int64_t sec = ts.tv_sec;
    const std::int64_t slot = sec >= 0 ? sec / 900 : (sec - 899) / 900;
    if (slot != t_offsetSlot) {
        tm local{};
        const time_t t = time_t(sec);
        ::localtime_r(&t, &local);
        t_offsetSec = std::int64_t(local.tm_gmtoff);
        t_offsetSlot = slot;
    }
    std::int64_t day = (sec + t_offsetSec) % 86400;
    if (day < 0)
        day += 86400;
    const int ms = int(ts.tv_nsec / 1000000);
    const int v[3] = {int(day / 3600), int(day / 60 % 60), int(day % 60)};
    char* p = out;
    *p++ = '[';
    for (int k = 0; k < 3; ++k) {
        *p++ = char('0' + v[k] / 10);
        *p++ = char('0' + v[k] % 10);
        *p++ = k < 2 ? ':' : '.';
    }
    *p++ = char('0' + ms / 100);
    *p++ = char('0' + ms / 10 % 10);
    *p++ = char('0' + ms % 10);
    *p = ']';
}

constexpr qsizetype kEchoLimit = qsizetype(1) << 20;  // bytes waiting for standard output

void writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, -1);
        } else {
            return;  // closed or not writable: the rest is given up
        }
    }
}

void echoLoop()
{
    LogState& s = st();
    QByteArray out;
    for (;;) {
        {
            vn::UniqueLock lk(s.echoMu);
            while (s.echoBuf.isEmpty())
                s.echoCv.wait(lk.native());
            out.swap(s.echoBuf);
        }
        writeAll(STDOUT_FILENO, out.constData(), size_t(out.size()));
        {
            vn::LockGuard<vn::Mutex> lk(s.echoMu);
            s.echoWritten += out.size();
            s.echoStuck = false;
        }
        s.echoDoneCv.notify_all();
        if (out.capacity() > kEchoLimit)
            out = QByteArray();
        else
            out.resize(0);
    }
}

// Hands bytes to the echo thread; `lines` lines are dropped and counted when they do not
// fit. Answers the byte count to wait for, or -1.
qint64 echoBytes(const QByteArray& bytes, int lines)
{
    LogState& s = st();
    if (bytes.isEmpty())
        return -1;
    vn::LockGuard<vn::Mutex> lk(s.echoMu);
    if (!s.echoStarted) {
        s.echoStarted = true;
        std::thread(echoLoop).detach();  // lives as long as the process
    }
    if (s.echoBuf.size() + bytes.size() > kEchoLimit) {
        s.echoDropped += quint64(std::max(lines, 1));
        return -1;
    }
    // Copied, never shared: the echo thread owns what it swaps out, and a shared buffer
    // would be handed over through QtCore's reference count.
    s.echoBuf.append(bytes.constData(), bytes.size());
    s.echoQueued += bytes.size();
    s.echoCv.notify_one();
    return s.echoQueued;
}

// Waits at most `ms` for the echo thread to write up to `target`; once a wait has run out,
// later ones return at once until standard output takes bytes again.
void echoWait(qint64 target, int ms)
{
    LogState& s = st();
    if (target < 0)
        return;
    vn::UniqueLock lk(s.echoMu);
    if (s.echoStuck)
        return;
    // The predicate runs under the lock, inside wait_for: out of the analysis's sight.
    if (!s.echoDoneCv.wait_for(lk.native(), std::chrono::milliseconds(ms),
                               [&]() VN_NO_THREAD_SAFETY_ANALYSIS { return s.echoWritten >= target; }))
        s.echoStuck = true;
}

void writeStdout(const QByteArray& bytes)
{
    echoBytes(bytes, 1);
}

// --- output relay ----------------------------------------------------------------------

// A pipe in place of a standard stream: one thread drains it into a bounded buffer at once,
// another writes that buffer to the real stream. Whatever writes the stream (printf, puts,
// libraries) never waits on whoever should read it; what does not fit is dropped.
struct OutputRelay {
    int realFd = -1;
    int readFd = -1;  // non-blocking; read only under mu
    vn::Mutex mu;
    std::condition_variable cv;
    std::condition_variable writtenCv;
    QByteArray buf VN_GUARDED_BY(mu);
    quint64 taken VN_GUARDED_BY(mu) = 0;    // bytes put in buf
    quint64 written VN_GUARDED_BY(mu) = 0;  // bytes of buf written to the real stream
    quint64 dropped VN_GUARDED_BY(mu) = 0;  // bytes, since the last report
    qint64 reportedMs VN_GUARDED_BY(mu) = 0;
    bool reporting VN_GUARDED_BY(mu) = false;  // a report of dropped bytes is being logged
};

vn::Mutex relaysMu;
std::vector<OutputRelay*> relays VN_GUARDED_BY(relaysMu);  // they live as long as the process

constexpr qsizetype kRelayLimit = qsizetype(4) << 20;

void relayWrite(OutputRelay* r)
{
    QByteArray out;
    for (;;) {
        {
            vn::UniqueLock lk(r->mu);
            while (r->buf.isEmpty())
                r->cv.wait(lk.native());
            out.swap(r->buf);
        }
        writeAll(r->realFd, out.constData(), size_t(out.size()));
        {
            vn::LockGuard<vn::Mutex> lk(r->mu);
            r->written += quint64(out.size());
        }
        r->writtenCv.notify_all();
        if (out.capacity() > kRelayLimit)
            out = QByteArray();
        else
            out.resize(0);
    }
}

// Reads under mu, so that the pipe and the buffer together tell what has not been written
// yet (relayFlush).
void relayRead(OutputRelay* r)
{
    std::vector<char> chunk(size_t(1) << 16);
    for (;;) {
        pollfd pfd{r->readFd, POLLIN, 0};
        if (::poll(&pfd, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        quint64 report = 0;
        {
            vn::LockGuard<vn::Mutex> lk(r->mu);
            const ssize_t n = ::read(r->readFd, chunk.data(), chunk.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return;
            // What is held counts the part the writer is still writing, not only the buffer.
            if (qsizetype(r->taken - r->written) + n > kRelayLimit) {
                r->dropped += quint64(n);
                const qint64 now = nowMs();
                if (now - r->reportedMs >= 10000) {
                    report = r->dropped;
                    r->dropped = 0;
                    r->reportedMs = now;
                    r->reporting = true;
                }
            } else {
                r->buf.append(chunk.data(), n);
                r->taken += quint64(n);
                r->cv.notify_one();
            }
        }
        if (report) {
            qWarning("standard output does not take what is written: %llu bytes dropped", (unsigned long long)report);
            vn::LockGuard<vn::Mutex> lk(r->mu);
            r->reporting = false;
            r->writtenCv.notify_all();
        }
    }
}

// Waits until every relay has taken what its pipe holds (`written`: and written it to the
// real stream; otherwise kept or dropped, with no drop report under way), or until
// `deadline` (false).
bool relayWait(std::chrono::steady_clock::time_point deadline, bool written)
{
    std::vector<OutputRelay*> list;
    {
        vn::LockGuard<vn::Mutex> lk(relaysMu);
        list = relays;
    }
    for (OutputRelay* r : list) {
        vn::UniqueLock lk(r->mu);
        for (;;) {
            int inPipe = 0;
            if (::ioctl(r->readFd, FIONREAD, &inPipe) != 0)
                break;
            if (inPipe == 0 && (written ? r->written == r->taken : !r->reporting))
                break;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                return false;
            // The reader is woken by the pipe, not by this: look again shortly.
            r->writtenCv.wait_until(lk.native(), std::min(deadline, now + std::chrono::milliseconds(2)));
        }
    }
    return true;
}

// Reports the drops not reported yet once the relays have taken what their pipes hold:
// while the log still writes, so that the report is not lost with a reader that ran late.
void relayDrain(std::chrono::steady_clock::time_point deadline)
{
    if (!relayWait(deadline, false))
        return;
    std::vector<OutputRelay*> list;
    {
        vn::LockGuard<vn::Mutex> lk(relaysMu);
        list = relays;
    }
    for (OutputRelay* r : list) {
        quint64 report = 0;
        {
            vn::LockGuard<vn::Mutex> lk(r->mu);
            report = r->dropped;
            r->dropped = 0;
        }
        if (report)
            qWarning("standard output does not take what is written: %llu bytes dropped", (unsigned long long)report);
    }
}

// Waits until what the relayed streams were given has reached the real ones, or until
// `deadline`: an exit that follows would lose it with the relay's threads.
void relayFlush(std::chrono::steady_clock::time_point deadline)
{
    relayWait(deadline, true);
}

// --- volume file (callers hold fileMu) ---------------------------------------------

void logPrune(LogState& s) VN_REQUIRES(s.fileMu);

void logOpenVolume(LogState& s) VN_REQUIRES(s.fileMu)
{
    if (s.file && s.file->isOpen())
        s.file->close();
    s.volumePath =
        s.logDir.isEmpty()
            ? QString()
            : QStringLiteral("%1/VNSTUDIO_%2_%3.log").arg(s.logDir, s.stamp).arg(s.volume, 2, 10, QLatin1Char('0'));
    logPrune(s);
    s.file = std::make_unique<QFile>(s.volumePath);
    if (!s.file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString msg =
            QStringLiteral("[Warn] open log volume failed: %1 %2\n").arg(s.volumePath, s.file->errorString());
        writeStdout(msg.toLocal8Bit());
        std::fflush(stdout);
        s.fileSize = 0;
        if (s.logDir.isEmpty())
            s.volumeError = QStringLiteral("no log folder");
        else if (!QFileInfo(s.logDir).isDir())
            s.volumeError = QStringLiteral("log folder \"%1\" is missing or not a folder").arg(s.logDir);
        else
            s.volumeError = QStringLiteral("cannot open \"%1\": %2").arg(s.volumePath, s.file->errorString());
        return;
    }
    s.volumeError.clear();
    s.fileSize = s.file->size();
}

void logWriteLine(LogState& s, QStringView line) VN_REQUIRES(s.fileMu)
{
    if (s.logDir.isEmpty())
        return;
    if (s.file && s.file->isOpen() && s.fileSize >= s.sw.maxFileSize) {
        ++s.volume;
        logOpenVolume(s);
    }
    if (!s.file || !s.file->isOpen()) {
        if (!s.file)
            s.file = std::make_unique<QFile>(s.volumePath);
        s.file->setFileName(s.volumePath);
        if (s.volumePath.isEmpty() || !s.file->open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        s.fileSize = s.file->size();
    }
    const QByteArray bytes = line.toUtf8();
    const qint64 n = s.file->write(bytes);
    if (n > 0)
        s.fileSize += n;
}

// Flushes the volume and hands the pass's echo to the echo thread; answers the byte count to
// wait for (echoWait), or -1.
qint64 logFlush(LogState& s) VN_REQUIRES(s.fileMu)
{
    if (s.file && s.file->isOpen())
        s.file->flush();
    qint64 target = -1;
    if (!s.echoPending.isEmpty()) {
        target = echoBytes(s.echoPending, int(s.echoPending.count('\n') / 2));
        if (s.echoPending.capacity() > kEchoLimit)
            s.echoPending = QByteArray();
        else
            s.echoPending.resize(0);
    }
    return target;
}

struct PruneCandidate {
    QString key;
    QString path;
    qint64 size;
};

void logPrune(LogState& s) VN_REQUIRES(s.fileMu)
{
    if (s.logDir.isEmpty())
        return;
    qint64 total = 0;
    std::vector<PruneCandidate> cands;
    // This run's volumes by number; they go after every other file, the oldest first.
    std::vector<std::pair<int, PruneCandidate>> ownVolumes;
    const QDir dir(s.logDir);
    const QString own = QStringLiteral("VNSTUDIO_") + s.stamp + QLatin1Char('_');
    const QString writing = QFileInfo(s.volumePath).fileName();
    const QFileInfoList mainFiles = dir.entryInfoList(
        {QStringLiteral("VNSTUDIO_*.log"), QStringLiteral("av*.log"), QStringLiteral("VANTRELSTUDIO*.log")},
        QDir::Files, QDir::NoSort);
    for (const QFileInfo& fi : mainFiles) {
        const QString name = fi.fileName();
        total += fi.size();
        bool ownVolume = false;
        const int number = name.startsWith(own)
                               ? QStringView(name).mid(own.size(), name.size() - own.size() - 4).toInt(&ownVolume)
                               : 0;
        if (!name.startsWith(QLatin1String("VNSTUDIO_")))
            cands.push_back({QString(), fi.filePath(), fi.size()});
        else if (!ownVolume)
            cands.push_back({name.mid(9, name.size() - 9 - 4), fi.filePath(), fi.size()});
        else if (name != writing)
            ownVolumes.push_back({number, {QString(), fi.filePath(), fi.size()}});
    }
    const QDir vcam(s.logDir + QStringLiteral("/vcam"));
    if (vcam.exists()) {
        const QFileInfoList vcamFiles = vcam.entryInfoList(
            {QStringLiteral("VNSTUDIO_vcam*.log"), QStringLiteral("vcam*.log")}, QDir::Files, QDir::NoSort);
        for (const QFileInfo& fi : vcamFiles) {
            const QString name = fi.fileName();
            total += fi.size();
            if (name == QLatin1String("VNSTUDIO_vcam.log"))
                continue;
            if (name.startsWith(QLatin1String("VNSTUDIO_vcam_")))
                cands.push_back({name.mid(14, name.size() - 14 - 4), fi.filePath(), fi.size()});
            else
                cands.push_back({QString(), fi.filePath(), fi.size()});
        }
    }
    if (total <= s.sw.maxTotalSize)
        return;
    std::stable_sort(cands.begin(), cands.end(),
                     [](const PruneCandidate& a, const PruneCandidate& b) { return a.key < b.key; });
    std::sort(ownVolumes.begin(), ownVolumes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, volume] : ownVolumes)
        cands.push_back(volume);
    for (const PruneCandidate& c : cands) {
        if (total <= s.sw.maxTotalSize)
            break;
        if (QFile::remove(c.path))
            total -= c.size;
    }
}

// --- queue ---------------------------------------------------------------------------

// The time tag of the thread's last line, kept for the rest of its millisecond.
thread_local qint64 t_tagMs = std::numeric_limits<qint64>::min();
thread_local char16_t t_timeTag[kTimeTagSize];

// When and on which thread a message held before the log was logged.
struct LineOrigin {
    timespec time{};
    QByteArray thread;  // "[id]"
};

// Writes the local time (or the origin's) into the line's "[hh:mm:ss.zzz]" head; returns
// the time in ns.
qint64 stampLine(QString& line, const LineOrigin* origin = nullptr)
{
    if (origin) {
        char timeTag[kTimeTagSize];
        localTimeTag(timeTag, origin->time);
        std::copy(timeTag, timeTag + kTimeTagSize, reinterpret_cast<char16_t*>(line.data()));
        return qint64(origin->time.tv_sec) * 1000000000 + origin->time.tv_nsec;
    }
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const qint64 ns = qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    if (ns / 1000000 != t_tagMs) {
        char timeTag[kTimeTagSize];
        localTimeTag(timeTag, ts);
        for (int k = 0; k < kTimeTagSize; ++k)
            t_timeTag[k] = char16_t(timeTag[k]);
        t_tagMs = ns / 1000000;
    }
    std::copy(t_timeTag, t_timeTag + kTimeTagSize, reinterpret_cast<char16_t*>(line.data()));
    return ns;
}

qint64 nowKey()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Wakes the writer if it sleeps. A producer's line is in its queue and flagged before this
// looks, and the writer announces its sleep before it looks at the flags, so one of the two
// always sees the other.
void wakeWriter(LogState& s)
{
    if (!s.writerWaiting.load())
        return;
    vn::LockGuard<vn::Mutex> lk(s.queueMu);
    if (s.writerWaiting.exchange(false))
        s.queueCv.notify_one();
}

// The calling thread's queue, made and registered on its first line; null once the thread's
// tables are gone.
ThreadQueue* threadQueue(TagCache* tags)
{
    if (!tags)
        return nullptr;
    if (!tags->queue) {
        auto q = std::make_shared<ThreadQueue>();
        LogState& s = st();
        vn::LockGuard<vn::Mutex> lk(s.threadsMu);
        s.threads.push_back(q);
        tags->queue = std::move(q);
    }
    return tags->queue.get();
}

// The separator block due before a counted line, or nothing; under fileMu.
QString dueSeparator(LogState& s, bool counts) VN_REQUIRES(s.fileMu)
{
    if (!counts || s.sepInterval <= 0 || ++s.sepCounter < s.sepInterval)
        return QString();
    s.sepCounter = 0;
    return QStringLiteral("\n==================== %1 ====================\n\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// Writes one line to the volume, after the separator when one is due, and echoes handler
// lines (counted ones); under fileMu.
void logWriteOne(LogState& s, QStringView line, bool counts, bool echo = true) VN_REQUIRES(s.fileMu)
{
    const QString separator = dueSeparator(s, counts);
    if (!separator.isEmpty())
        logWriteLine(s, separator);
    logWriteLine(s, line);
    if (counts && echo && s.echo.load(std::memory_order_relaxed)) {
        s.echoPending += line.toLocal8Bit();
        s.echoPending += '\n';
    }
}

QString timeTagOf(qint64 ns)
{
    timespec ts{};
    ts.tv_sec = time_t(ns / 1000000000);
    ts.tv_nsec = long(ns % 1000000000);
    char tag[kTimeTagSize];
    localTimeTag(tag, ts);
    return QString::fromLatin1(tag, kTimeTagSize);
}

// A line of the log itself, in the handler's format without a position.
void logWriteOwn(LogState& s, const char* level, const QString& message, qint64 ns, bool echo = true)
    VN_REQUIRES(s.fileMu)
{
    logWriteOne(s,
                timeTagOf(ns) + QLatin1String(level) + QLatin1String(threadTag()) + QLatin1Char(' ') + message +
                    QLatin1Char('\n'),
                true, echo);
}

// "… repeated N times in S s" for a slot with repeats, stamped `ns`; the slot starts afresh.
void foldSummary(LogState& s, FoldSlot& f, qint64 ns) VN_REQUIRES(s.fileMu)
{
    const QStringView key(f.key);
    const qint64 seconds = std::max<qint64>(1, (std::min(ns, f.endNs) - f.firstNs + 500000000) / 1000000000);
    QString line = timeTagOf(ns);
    line += key.left(f.headLen);
    line += f.threadTag;
    line += key.mid(f.headLen, f.posLen);
    line += QStringLiteral(" \u2026 repeated %1 times in %2 s\n").arg(f.repeats).arg(seconds);
    logWriteOne(s, line, true);
    f.repeats = 0;
}

// Writes the summaries of windows that end by `ns`, oldest first.
void foldDue(LogState& s, qint64 ns) VN_REQUIRES(s.fileMu)
{
    if (ns < s.nextFoldDue)
        return;
    std::vector<FoldSlot*> due;
    qint64 next = std::numeric_limits<qint64>::max();
    for (FoldSlot& f : s.folds) {
        if (!f.used || f.repeats == 0)
            continue;
        if (f.endNs <= ns)
            due.push_back(&f);
        else
            next = std::min(next, f.endNs);
    }
    std::sort(due.begin(), due.end(), [](const FoldSlot* a, const FoldSlot* b) { return a->endNs < b->endNs; });
    for (FoldSlot* f : due)
        foldSummary(s, *f, f->endNs);
    s.nextFoldDue = next;
}

// Writes every pending summary, stamped now.
void foldFlushAll(LogState& s) VN_REQUIRES(s.fileMu)
{
    const qint64 ns = nowKey();
    foldDue(s, ns);
    for (FoldSlot& f : s.folds)
        if (f.used && f.repeats > 0)
            foldSummary(s, f, ns);
    s.nextFoldDue = std::numeric_limits<qint64>::max();
}

// Writes a handler line unless it repeats, from the same place with the same level and text,
// a line written less than the fold window ago; then it is only counted. Under fileMu.
void logWriteCounted(LogState& s, QStringView line, bool counts, qint64 ns = 0, LineParts parts = {})
    VN_REQUIRES(s.fileMu)
{
    if (!counts || parts.textBegin == 0 || !s.running.load() || s.foldWindowNs <= 0) {
        logWriteOne(s, line, counts);
        return;
    }
    foldDue(s, ns);
    const QStringView head = line.mid(kTimeTagSize, parts.threadBegin - kTimeTagSize);
    const QStringView rest = line.mid(parts.threadEnd);
    const size_t hash = qHash(head) ^ (qHash(rest) * 1000003u);
    // A line looks at a few neighbouring slots; when all hold other lines, the oldest makes room.
    constexpr size_t kProbe = 8;
    FoldSlot* room = nullptr;
    for (size_t k = 0; k < kProbe; ++k) {
        FoldSlot& f = s.folds[(hash + k) % s.folds.size()];
        const QStringView key(f.key);
        if (f.used && f.hash == hash && key.left(f.headLen) == head && key.mid(f.headLen) == rest) {
            if (ns < f.endNs) {
                if (f.written < s.foldAfter) {
                    ++f.written;
                    logWriteOne(s, line, counts);
                    return;
                }
                ++f.repeats;
                f.threadTag = line.mid(parts.threadBegin, parts.threadEnd - parts.threadBegin).toString();
                s.nextFoldDue = std::min(s.nextFoldDue, f.endNs);
                return;
            }
            room = &f;  // its window is over (and its count written by foldDue)
            break;
        }
        if (!f.used || (f.repeats == 0 && f.endNs <= ns)) {
            if (!room || room->used)
                room = &f;
        } else if (!room || (room->used && f.firstNs < room->firstNs)) {
            room = &f;
        }
    }
    FoldSlot& f = *room;
    if (f.used && f.repeats > 0)
        foldSummary(s, f, ns);  // a different line takes the slot
    f.used = true;
    f.hash = hash;
    f.key = head.toString();
    f.key += rest;
    f.headLen = head.size();
    f.posLen = parts.textBegin - parts.threadEnd;
    f.firstNs = ns;
    f.endNs = ns + s.foldWindowNs;
    f.written = 1;
    f.repeats = 0;
    logWriteOne(s, line, counts);
}

// Reports lines dropped for want of room; under fileMu.
void reportDrops(LogState& s, bool final) VN_REQUIRES(s.fileMu)
{
    const qint64 ns = nowKey();
    if (const quint64 n = s.dropped.exchange(0))
        logWriteOwn(s, "[W]", QStringLiteral("log queue full: %1 lines dropped").arg(n), ns);
    quint64 notEchoed = 0;
    {
        vn::LockGuard<vn::Mutex> lk(s.echoMu);
        // once the echo has caught up, or every 10 s while standard output stays stalled
        if (s.echoDropped && (final || s.echoBuf.isEmpty() || ns / 1000000 - s.echoReportedMs >= 10000)) {
            notEchoed = s.echoDropped;
            s.echoDropped = 0;
        }
    }
    if (notEchoed) {
        s.echoReportedMs = ns / 1000000;
        // file only: standard output is what failed
        logWriteOwn(s, "[W]",
                    QStringLiteral("standard output did not take log lines: %1 lines not echoed").arg(notEchoed), ns,
                    false);
    }
}

// Takes the shared queue into `shared` and every thread queue into its writer copy (a spare
// while that copy is still being written), all queues held at once, and adds the batches
// that hold lines to `batches`. A set of locks as long as the thread list: beyond what the
// analysis can name.
void takeQueues(LogState& s, const std::vector<std::shared_ptr<ThreadQueue>>& threads, LineBatch& shared,
                std::deque<LineBatch>& spare, std::vector<LineBatch*>& batches)
    VN_REQUIRES(s.fileMu, s.queueMu, s.threadsMu) VN_NO_THREAD_SAFETY_ANALYSIS
{
    std::vector<std::unique_lock<std::mutex>> held;
    held.reserve(threads.size());
    for (const auto& q : threads)
        held.emplace_back(q->mu.native());
    s.lastTakeNs = nowKey();
    std::swap(shared, s.queue);
    if (!shared.empty())
        batches.push_back(&shared);
    for (const auto& q : threads) {
        if (q->lines.empty())
            continue;
        LineBatch* into = &q->taken;
        if (!into->empty())
            into = &spare.emplace_back();
        q->hasLines.store(false);
        std::swap(*into, q->lines);
        s.queuedChars.fetch_sub(into->text.size(), std::memory_order_relaxed);
        batches.push_back(into);
    }
}

// Takes every queue over and writes the lines in time order, each queue's own order kept;
// `urgent` (already stamped with `urgentKey`) joins the merge. Under fileMu. A drain by the
// writer thread takes nothing while the writer is paused, even if the pause came after it woke,
// and then returns false.
bool logDrain(LogState& s, const QString* urgent = nullptr, qint64 urgentKey = 0, LineParts urgentParts = {},
              bool byWriter = false) VN_REQUIRES(s.fileMu)
{
    LineBatch own;  // should a line written here log again, the batch in hand stays intact
    LineBatch& shared = s.batch.empty() ? s.batch : own;
    std::vector<std::shared_ptr<ThreadQueue>> threads;
    std::vector<LineBatch*> batches;
    std::deque<LineBatch> spare;  // for a queue whose copy is still being written
    {
        // Every queue is held while they are taken: a line stamped after one of them was taken
        // cannot precede a line taken from another, so the merge keeps time order across drains.
        // The list stays locked too: a thread whose queue is not yet listed cannot stamp a
        // line meanwhile.
        vn::UniqueLock queueLock(s.queueMu);
        if (byWriter && s.writerPaused && s.running)
            return false;
        vn::LockGuard<vn::Mutex> listLock(s.threadsMu);
        threads = s.threads;
        takeQueues(s, threads, shared, spare, batches);
    }
    std::vector<size_t> next(batches.size(), 0);
    bool urgentDone = urgent == nullptr;
    for (;;) {
        int best = -1;
        qint64 bestKey = 0;
        for (size_t b = 0; b < batches.size(); ++b) {
            if (next[b] == batches[b]->lines.size())
                continue;
            const qint64 k = batches[b]->lines[next[b]].key;
            if (best < 0 || k < bestKey) {
                best = int(b);
                bestKey = k;
            }
        }
        if (!urgentDone && (best < 0 || urgentKey < bestKey)) {
            logWriteCounted(s, *urgent, true, urgentKey, urgentParts);
            urgentDone = true;
            continue;
        }
        if (best < 0)
            break;
        LineBatch& from = *batches[size_t(best)];
        const size_t i = next[size_t(best)]++;
        logWriteCounted(s, from.at(i), from.lines[i].counts, from.lines[i].key, from.lines[i].parts);
    }
    for (LineBatch* b : batches)
        b->clear();
    // queues of threads that have ended go once they are empty
    vn::LockGuard<vn::Mutex> lk(s.threadsMu);
    s.threads.erase(std::remove_if(s.threads.begin(), s.threads.end(),
                                   [](const std::shared_ptr<ThreadQueue>& q) {
                                       if (!q->ownerGone.load())
                                           return false;
                                       vn::LockGuard<vn::Mutex> ql(q->mu);
                                       return q->lines.empty();
                                   }),
                    s.threads.end());
    return true;
}

// True when some queue holds lines.
bool anyQueued(LogState& s) VN_REQUIRES(s.queueMu)
{
    if (!s.queue.empty())
        return true;
    vn::LockGuard<vn::Mutex> lk(s.threadsMu);
    for (const auto& q : s.threads)
        if (q->hasLines.load())
            return true;
    return false;
}

void logEnqueue(const QString& line)
{
    LogState& s = st();
    {
        vn::LockGuard<vn::Mutex> lk(s.queueMu);
        if (s.queueCreated && s.running) {
            s.queue.append(line, nowKey(), false);
            // one wake per batch: lines queued before the writer runs need none
            if (s.writerWaiting.exchange(false))
                s.queueCv.notify_one();
            return;
        }
    }
    vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
    logDrain(s);  // what is still queued comes first
    logWriteLine(s, line);
    logFlush(s);
}

// Writes what is queued and `line` on the calling thread and flushes, so the line is in the
// file when this returns (critical and fatal messages). Stamped before the queues are taken,
// so every line already queued with an earlier time comes before it.
qint64 logWriteNow(QString& line, LineParts parts, const LineOrigin* origin)
{
    LogState& s = st();
    vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
    const qint64 key = stampLine(line, origin);
    logDrain(s, &line, key, parts);
    return logFlush(s);
}

// --- log.xml ---------------------------------------------------------------------------

bool parseBool(const QString& text, bool& out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("on") ||
        t == QLatin1String("yes")) {
        out = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("off") ||
        t == QLatin1String("no")) {
        out = false;
        return true;
    }
    return false;
}

bool parsePositive(const QString& text, qint64& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok) {
        // Only digits, so too large for 64 bits: still a positive number, which
        // the caller's clamp brings down to its upper limit.
        out = std::numeric_limits<qint64>::max();
        return true;
    }
    if (v <= 0)
        return false;
    out = v;
    return true;
}

void applyFlags(const LogSwitches& sw)
{
    LogState& s = st();
    s.debugOn.store(sw.debug);
    s.infoOn.store(sw.info);
    s.warnOn.store(sw.warn);
}

// Modification time straight from stat(): no time-zone conversion on the writer thread.
qint64 modificationTimeNs(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
}

void logReloadConfig(LogState& s, bool force) VN_REQUIRES(s.fileMu)
{
    if (s.xmlPath.isEmpty())
        return;
    const qint64 now = nowMs();
    if (!force && now < s.nextCheckMs)
        return;
    s.nextCheckMs = now + 1000;
    const qint64 mtime = modificationTimeNs(s.xmlPath);
    if (mtime < 0) {
        s.sourceXml = false;
        s.appliedTime = -1;
        s.rejectedTime = -1;
        return;
    }
    if (!force) {
        if (s.sourceXml && mtime == s.appliedTime)
            return;
        if (s.rejectedTime >= 0 && mtime == s.rejectedTime)
            return;
    }
    LogSwitches copy = s.sw;
    QString error;
    QByteArray xml;
    const bool ok =
        FileStoreManager::readRegularFile(s.xmlPath, xml, &error, 1 << 20) == FileStoreManager::ReadResult::Ok &&
        vnlog::parseLogXml(xml, copy, error);
    if (ok) {
        copy.maxTotalSize = std::max(copy.maxTotalSize, copy.maxFileSize);
        s.sw = copy;
        applyFlags(copy);
        s.sourceXml = true;
        s.appliedTime = mtime;
        s.rejectedTime = -1;
        if (!force) {
            logEnqueue(
                configLine(QStringLiteral("log.xml applied (%1): %2").arg(s.xmlPath, vnlog::configSummary(copy))));
            logPrune(s);
        }
    } else {
        s.sourceXml = false;
        s.appliedTime = -1;
        s.rejectedTime = mtime;
        if (!force)
            logEnqueue(configLine(QStringLiteral("log.xml rejected, keep current (%1): %2").arg(s.xmlPath, error)));
    }
}

QString chooseXmlPath(LogState& s) VN_REQUIRES(s.fileMu)
{
    if (!s.xmlPathOverride.isEmpty())
        return QDir::cleanPath(s.xmlPathOverride);
    const QString a = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QStringList direct = {a + QStringLiteral("/config/log.xml"), a + QStringLiteral("/../config/log.xml"),
                                a + QStringLiteral("/../Resources/config/log.xml")};
    for (const QString& p : direct)
        if (QFileInfo::exists(p))
            return QDir::cleanPath(p);
    QDir d(a);
    for (int i = 0; i < 9; ++i) {
        const QString p = d.absoluteFilePath(QStringLiteral("src/app/config/log.xml"));
        if (QFileInfo::exists(p))
            return QDir::cleanPath(p);
        if (!d.cdUp())
            break;
    }
    return QDir::cleanPath(direct.first());
}

void writerLoop()
{
    LogState& s = st();
    for (;;) {
        {
            vn::UniqueLock lk(s.queueMu);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (s.running && (s.writerPaused || !anyQueued(s))) {
                s.writerWaiting.store(true);
                if (!s.writerPaused && anyQueued(s)) {  // a line flagged before the announcement
                    s.writerWaiting.store(false);
                    break;
                }
                const std::cv_status woke = s.queueCv.wait_until(lk.native(), deadline);
                s.writerWaiting.store(false);
                if (woke == std::cv_status::timeout)
                    break;
            }
            s.writerWaiting.store(false);
            if (s.writerPaused && s.running)
                continue;
            if (!s.running && !anyQueued(s))
                return;
        }
        // Let a burst gather, so that a busy logger wakes this thread about once a millisecond
        // instead of once a line.
        if (s.running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
        if (!logDrain(s, nullptr, 0, {}, true))
            continue;  // paused meanwhile: nothing taken, nothing to report
        if (s.running)
            foldDue(s, s.lastTakeNs);
        reportDrops(s, false);
        logFlush(s);
        logReloadConfig(s, false);
    }
}

}  // namespace

// --- public ------------------------------------------------------------------------------

namespace vnlog {

bool parseLogXml(const QByteArray& xml, LogSwitches& inOut, QString& error)
{
    LogSwitches w = inOut;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QString name = r.name().toString().toLower();
        if (name == QLatin1String("level")) {
            for (const QXmlStreamAttribute& attr : r.attributes()) {
                const QString an = attr.name().toString().toLower();
                bool v = false;
                if (!parseBool(attr.value().toString(), v))
                    continue;
                if (an == QLatin1String("debug"))
                    w.debug = v;
                else if (an == QLatin1String("info"))
                    w.info = v;
                else if (an == QLatin1String("warn") || an == QLatin1String("warning"))
                    w.warn = v;
            }
        } else if (name == QLatin1String("maxfilesizemb")) {
            qint64 v = 0;
            if (parsePositive(r.readElementText(QXmlStreamReader::SkipChildElements), v))
                w.maxFileSize = std::clamp<qint64>(v, 1, 4096) * kMB;
        } else if (name == QLatin1String("maxtotalsizemb")) {
            qint64 v = 0;
            if (parsePositive(r.readElementText(QXmlStreamReader::SkipChildElements), v))
                w.maxTotalSize = std::clamp<qint64>(v, 8, 65536) * kMB;
        }
    }
    if (r.hasError()) {
        error = QStringLiteral("%1 (line %2)").arg(r.errorString()).arg(r.lineNumber());
        return false;
    }
    inOut = w;
    return true;
}

QString configSummary(const LogSwitches& s)
{
    auto onOff = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
    return QStringLiteral("debug=%1 info=%2 warn=%3 | file=%4MB total=%5MB")
        .arg(onOff(s.debug), onOff(s.info), onOff(s.warn))
        .arg(s.maxFileSize / kMB)
        .arg(s.maxTotalSize / kMB);
}

QString fileTag(const char* file)
{
    QString f = QString::fromUtf8(file ? file : "");
    const int bs = f.lastIndexOf(QLatin1Char('\\'));
    if (bs >= 0)
        f = f.mid(bs + 1);
    const int sl = f.lastIndexOf(QLatin1Char('/'));
    if (sl >= 0)
        f = f.mid(sl + 1);
    return f;
}

QString functionTag(const char* signature)
{
    QString f = QString::fromUtf8(signature ? signature : "");
    const int paren = f.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        f = f.left(paren);
        const int blank = f.lastIndexOf(QLatin1Char(' '));
        if (blank >= 0)
            f = f.mid(blank + 1);
    }
    const int scope = f.lastIndexOf(QLatin1String("::"));
    if (scope >= 0)
        f = f.mid(scope + 2);
    return f;
}

LogSwitches currentSwitches()
{
    vn::LockGuard<vn::RecursiveMutex> fl(st().fileMu);
    return st().sw;
}

QString currentVolumePath()
{
    vn::LockGuard<vn::RecursiveMutex> fl(st().fileMu);
    return st().volumePath;
}

QString configPath()
{
    vn::LockGuard<vn::RecursiveMutex> fl(st().fileMu);
    return st().xmlPath;
}

namespace testing {

void setConfigPath(const QString& path)
{
    vn::LockGuard<vn::RecursiveMutex> fl(st().fileMu);
    st().xmlPathOverride = path;
}

void setEcho(bool on)
{
    vn::LockGuard<vn::RecursiveMutex> hl(st().handlerLock);
    st().echo = on;
}

void setSeparatorInterval(int interval)
{
    vn::LockGuard<vn::RecursiveMutex> fl(st().fileMu);
    st().sepInterval = interval;
}

void setQueueLimit(qint64 characters)
{
    st().queueLimit.store(characters);
}

void setFoldWindow(int ms)
{
    vn::LockGuard<vn::RecursiveMutex> fl(st().fileMu);
    st().foldWindowNs = qint64(ms) * 1000000;
}

void setFoldAfter(int lines)
{
    vn::LockGuard<vn::RecursiveMutex> fl(st().fileMu);
    st().foldAfter = std::max(1, lines);
}

void pauseWriter(bool paused)
{
    LogState& s = st();
    vn::LockGuard<vn::Mutex> lk(s.queueMu);
    s.writerPaused = paused;
    s.queueCv.notify_all();
}

void reset()
{
    LogState& s = st();
    vn::LockGuard<vn::RecursiveMutex> hl(s.handlerLock);
    vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
    if (s.file && s.file->isOpen())
        s.file->close();
    s.file.reset();
    {
        vn::LockGuard<vn::Mutex> lk(s.queueMu);
        s.queue.clear();
        vn::LockGuard<vn::Mutex> tl(s.threadsMu);
        for (const auto& q : s.threads) {
            vn::LockGuard<vn::Mutex> ql(q->mu);
            q->lines.clear();
            q->taken.clear();
            q->hasLines.store(false);
        }
        s.queueCreated = false;
        s.running = false;
        s.writerPaused = false;
        s.sepCounter = 0;
        s.sepInterval = 10000;
        s.queuedChars.store(0);
    }
    s.queueLimit.store(qint64(8) << 20);
    s.dropped.store(0);
    s.folds.assign(s.folds.size(), FoldSlot());
    s.foldWindowNs = 10000000000ll;
    s.foldAfter = 32;
    s.nextFoldDue = std::numeric_limits<qint64>::max();
    s.echoPending.clear();
    {
        vn::LockGuard<vn::Mutex> lk(s.echoMu);
        s.echoWritten += s.echoBuf.size();
        s.echoBuf.clear();
        s.echoDropped = 0;
        s.echoStuck = false;
    }
    s.sw = LogSwitches();
    applyFlags(s.sw);
    s.xmlPath.clear();
    s.xmlPathOverride.clear();
    s.sourceXml = false;
    s.appliedTime = -1;
    s.rejectedTime = -1;
    s.nextCheckMs = 0;
    s.logDir.clear();
    s.stamp.clear();
    s.volume = 0;
    s.volumePath.clear();
    s.volumeError.clear();
    s.fileSize = 0;
}

}  // namespace testing
}  // namespace vnlog

namespace {

// The handler's work; a held message brings the time and thread it was logged with.
void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message, const LineOrigin* origin)
{
    LogState& s = st();
    switch (type) {
    case QtDebugMsg:
        if (!s.debugOn.load(std::memory_order_relaxed))
            return;
        break;
    case QtInfoMsg:
        if (!s.infoOn.load(std::memory_order_relaxed))
            return;
        break;
    case QtWarningMsg:
        if (!s.warnOn.load(std::memory_order_relaxed))
            return;
        break;
    default: break;
    }

    if (message.isEmpty()) {
        vn::LockGuard<vn::RecursiveMutex> hl(s.handlerLock);
        logEnqueue(QStringLiteral("\n"));
        return;
    }

    const char* level = "";
    switch (type) {
    case QtDebugMsg: level = "[D]"; break;
    case QtInfoMsg: level = "[I]"; break;
    case QtWarningMsg: level = "[W]"; break;
    case QtCriticalMsg: level = "[C]"; break;
    case QtFatalMsg: level = "[F]"; break;
    }
    // Built outside the lock; the time is written under it, so the file keeps time order.
    const QString category = context.category && *context.category && qstrcmp(context.category, "default") != 0
                                 ? categoryTag(context.category)
                                 : QString();
    const QString position = context.line > 0 ? positionTag(context) : QString();
    TagCache* tags = tagCache();
    QString own;
    QString& line = tags && !tags->lineInUse ? tags->line : own;
    struct Claim {
        TagCache* tags;
        explicit Claim(TagCache* t) : tags(t && !t->lineInUse ? t : nullptr)
        {
            if (tags)
                tags->lineInUse = true;
        }
        ~Claim()
        {
            if (tags)
                tags->lineInUse = false;
        }
    } claim(tags);
    line.resize(0);
    line.reserve(kTimeTagSize + 48 + category.size() + position.size() + message.size());
    line += QLatin1String("[00:00:00.000]");
    line += QLatin1String(level);
    line += category;
    LineParts parts;
    const qsizetype threadBegin = line.size();
    if (origin)
        line += QLatin1String(origin->thread);
    else
        line += QLatin1String(threadTag());
    const qsizetype threadEnd = line.size();
    line += position;
    const qsizetype textBegin = line.size();
    if (textBegin < 0xffff) {
        parts.threadBegin = quint16(threadBegin);
        parts.threadEnd = quint16(threadEnd);
        parts.textBegin = quint16(textBegin);
    }
    line += QLatin1Char(' ');
    line += message;
    line += QLatin1Char('\n');

    const bool urgent = type == QtCriticalMsg || type == QtFatalMsg;
    if (!urgent && s.running.load()) {
        // The common case: into this thread's own queue, stamped there, so each queue is in
        // time order and the writer merges them. A full queue drops the line and counts it.
        if (ThreadQueue* q = threadQueue(tags)) {
            if (s.queuedChars.load(std::memory_order_relaxed) + line.size() >
                s.queueLimit.load(std::memory_order_relaxed)) {
                s.dropped.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            {
                vn::LockGuard<vn::Mutex> lk(q->mu);
                const qint64 key = stampLine(line, origin);
                q->lines.append(line, key, true, parts);
                s.queuedChars.fetch_add(line.size(), std::memory_order_relaxed);
                q->hasLines.store(true);
            }
            wakeWriter(s);
            if (!s.running.load()) {  // the writer may have ended before this line was queued
                vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
                logDrain(s);
                logFlush(s);
            }
            return;
        }
    }

    // The echo is written by the echo thread; only a fatal line, after which the process
    // ends, and lines after LogShutdown wait for it, and never longer than a moment.
    qint64 echoed = -1;
    {
        vn::LockGuard<vn::RecursiveMutex> hl(s.handlerLock);
        if (urgent) {
            // The process may end right after a fatal message: put the line in the file now.
            echoed = logWriteNow(line, parts, origin);
        } else {
            bool queued = false;
            {
                vn::LockGuard<vn::Mutex> lk(s.queueMu);
                if (s.queueCreated && s.running) {
                    const qint64 key = stampLine(line, origin);
                    s.queue.append(line, key, true, parts);
                    if (s.writerWaiting.exchange(false))
                        s.queueCv.notify_one();
                    queued = true;
                }
            }
            if (!queued) {
                vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
                logDrain(s);  // what is still queued comes first
                const qint64 key = stampLine(line, origin);
                logWriteCounted(s, line, true, key, parts);
                echoed = logFlush(s);
            }
        }
    }
    if (type == QtFatalMsg)
        echoWait(echoed, 500);
    else if (!s.running.load())
        echoWait(echoed, 100);
}

}  // namespace

void LogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    handleMessage(type, context, message, nullptr);
}

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
    QByteArray file, function;  // copies: a context's texts need not outlive the call
    int line = 0;
    LineOrigin origin;
};

struct HeldMessages {
    vn::Mutex mu;
    std::vector<HeldMessage> list VN_GUARDED_BY(mu);
};

HeldMessages& held()
{
    static HeldMessages h;
    return h;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    HeldMessage m{type, QByteArray(context.category ? context.category : ""), message, {}, {}, 0, {}};
    if (context.line > 0) {
        m.file = QByteArray(context.file ? context.file : "");
        m.function = QByteArray(context.function ? context.function : "");
        m.line = context.line;
    }
    m.origin.thread = QByteArray(threadTag());
    HeldMessages& h = held();
    vn::LockGuard<vn::Mutex> lock(h.mu);
    // Stamped under the lock, so the list is in time order.
    ::clock_gettime(CLOCK_REALTIME, &m.origin.time);
    h.list.push_back(std::move(m));
}

// Takes the held messages.
std::vector<HeldMessage> takeHeld()
{
    HeldMessages& h = held();
    vn::LockGuard<vn::Mutex> lock(h.mu);
    return std::exchange(h.list, {});
}

void writeHeldToStderr()
{
    for (const HeldMessage& m : takeHeld())
        std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
}

}  // namespace

void LogHoldEarlyMessages()
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(writeHeldToStderr); });
    qInstallMessageHandler(holdMessage);
}

void LogInit(const QString& logDir, const QString& version)
{
    LogState& s = st();
    {
        vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
        s.xmlPath = chooseXmlPath(s);
        logReloadConfig(s, true);
        if (!logDir.isEmpty())
            s.logDir = QDir::cleanPath(logDir);
        s.stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
        if (!s.logDir.isEmpty()) {
            const QDir dir(s.logDir);
            while (!dir.entryList({QStringLiteral("VNSTUDIO_") + s.stamp + QStringLiteral("_*.log")}, QDir::Files)
                        .isEmpty())
                s.stamp += QLatin1Char('a');
        }
        s.volume = 0;
        logOpenVolume(s);
    }
    {
        vn::LockGuard<vn::Mutex> lk(s.queueMu);
        if (!s.queueCreated) {
            s.queueCreated = true;
            s.running = true;
            if (s.writer.joinable())
                s.writer.join();
            s.writer = std::thread(writerLoop);
        }
    }
    qInstallMessageHandler(LogMessageHandler);
    // What came before the log: into it, in its order, each line with its own time, thread
    // and place.
    for (const HeldMessage& m : takeHeld()) {
        const QMessageLogContext context(m.line > 0 ? m.file.constData() : nullptr, m.line,
                                         m.line > 0 ? m.function.constData() : nullptr,
                                         m.category.isEmpty() ? "default" : m.category.constData());
        handleMessage(m.type, context, m.text, &m.origin);
    }

    if (!version.isEmpty()) {
        qInfo("%s", "");
        qInfo("%s", "");
        qInfo("%s", "");
        const QString row1 = QStringLiteral("  %1 V%2").arg(QLatin1String(kAppName), version);
        const QString row2 =
            QStringLiteral("  Date: %1").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        const int w = int(std::max(row1.size(), row2.size())) + 2;
        const QString border = QStringLiteral("        +%1+").arg(QString(w, QLatin1Char('-')));
        const QString banner = QLatin1Char('\n') + border + QStringLiteral("\n        |") + row1.leftJustified(w) +
                               QStringLiteral("|\n        |") + row2.leftJustified(w) + QStringLiteral("|\n") + border;
        qInfo().noquote() << banner;
    }
    const LogSwitches sw = vnlog::currentSwitches();
    QString volumeError;
    {
        vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
        volumeError = s.volumeError;
    }
    qInfo() << "Qt version: " << qVersion();
    if (volumeError.isEmpty())
        qInfo() << "Log file: " << vnlog::currentVolumePath() << "(single stream; rotate at" << sw.maxFileSize / kMB
                << "MB per file, total cap" << sw.maxTotalSize / kMB << "MB)";
    else
        qInfo().noquote() << "Log file: off, file logging disabled:" << volumeError;
    QString xmlPath;
    bool sourceXml = false;
    {
        vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
        xmlPath = s.xmlPath;
        sourceXml = s.sourceXml;
    }
    logEnqueue(configLine(QStringLiteral("%1 V%2 | source=%3 path=%4 | %5")
                              .arg(QLatin1String(kAppName), version.isEmpty() ? QStringLiteral("?") : version,
                                   sourceXml ? QStringLiteral("log.xml") : QStringLiteral("default"), xmlPath,
                                   vnlog::configSummary(sw))));
}

bool LogRelayOutput(int fd)
{
    const int real = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (real < 0)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ::close(real);
        return false;
    }
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for a burst; the reader drains it anyway
    if (::dup2(fds[1], fd) < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        ::close(real);
        return false;
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    auto* relay = new OutputRelay;  // lives as long as the process, as do its threads
    relay->realFd = real;
    relay->readFd = fds[0];
    {
        vn::LockGuard<vn::Mutex> lk(relaysMu);
        relays.push_back(relay);
    }
    std::thread(relayWrite, relay).detach();
    std::thread(relayRead, relay).detach();
    return true;
}

void LogShutdown()
{
    LogState& s = st();
    {
        vn::LockGuard<vn::Mutex> lk(s.queueMu);
        if (!s.queueCreated || !s.running)
            return;
    }
    relayDrain(std::chrono::steady_clock::now() + std::chrono::milliseconds(2000));
    {
        vn::LockGuard<vn::Mutex> lk(s.queueMu);
        if (!s.running)
            return;
        s.running = false;
        s.queueCv.notify_all();
    }
    if (s.writer.joinable() && s.writer.get_id() != std::this_thread::get_id())
        s.writer.join();
    qint64 echoed = -1;
    {
        vn::LockGuard<vn::RecursiveMutex> fl(s.fileMu);
        foldFlushAll(s);
        reportDrops(s, true);
        logFlush(s);
        if (s.file && s.file->isOpen())
            s.file->close();
    }
    {
        vn::LockGuard<vn::Mutex> lk(s.echoMu);
        echoed = s.echoQueued;  // everything the writer handed over too
    }
    // A loaded machine can keep the echo thread from the pipe for a while; a reader that
    // takes nothing has marked the echo stuck already and is not waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    echoWait(echoed, 5000);
    // The relay's threads go with the process too: what they hold reaches the stream first.
    relayFlush(deadline);
}
