/*
 * Finds and creates the program's folders and reads and writes its files, with an optional queue
 * that writes settings on one background thread. Direct writes and reads first wait for queued
 * writes to the same path, so a reader sees the newest contents and an older queued document can't
 * replace a newer one. Settings reads tell a missing file from a damaged one. A damaged file is
 * renamed with .bad added, so the caller takes defaults and the next read finds it missing.
 */
#include "FileStoreManager.h"

#include "VnSafeFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QStandardPaths>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kAppFolder = QStringLiteral("VANTREL STUDIO");

// Returns the path whether or not the folder could be made, so a failure shows up when a file in
// it is opened.
QString made(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

// One of the program's own folders under a home: each part made 0700, and narrowed to
// that when an earlier run left it wider (a link placed there by the user is left alone).
QString madePrivate(const QString& home, const QStringList& parts)
{
    // The home is shared with other programs, so it gets default permissions; the parts below it
    // are the ones kept private.
    QDir().mkpath(home);
    QString path = home;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            break;
        struct stat st {};
        // lstat looks at the entry itself, so a link fails the folder test. Only our own folders
        // with group or other bits are changed: 0755 & 077 is 055, so that one becomes 0700.
        if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(name.constData(), 0700);
    }
    // Callers append file names directly, and the closing slash keeps a prefix test from matching
    // a sibling folder whose name merely starts the same.
    return path + QLatin1Char('/');
}

// The shared data and cache homes: the folders every program's own folder sits in. They do
// not depend on the application's name, so paths asked for before the application object
// exists land in the same place as later ones.
QString homeOf(QStandardPaths::StandardLocation loc)
{
    return QDir::cleanPath(QStandardPaths::writableLocation(loc));
}

// $XDG_STATE_HOME, or ~/.local/state when it is unset or not absolute.
QString stateHome()
{
    const QString env = qEnvironmentVariable("XDG_STATE_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/state"));
}

// One spelling per file, so that "a/../b.json" and "b.json" share a pending count. Links are not
// resolved.
QString pathKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Atomic write (temporary file, then rename); false with a warning when it fails.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    return vn::SafeFileWriter::save(path, bytes);
}

// The settings writes that must not hold their caller (each ends in an fsync): one thread,
// one queue, in order. Never destroyed before the process ends: the destructor of the
// static instance writes what is still queued.
class JsonWriter {
public:
    static JsonWriter& instance()
    {
        static JsonWriter writer;
        return writer;
    }

    ~JsonWriter()
    {
        {
            // The flag is set under the lock; otherwise the worker could test it, miss the change
            // and then sleep through the notification.
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        queued_.notify_all();
        // Blocks until the queue is drained. Without an earlier push there is no thread to join.
        if (thread_.joinable())
            thread_.join();
    }

    // Returns without waiting for the disk. The count, the job and its number change under one
    // lock, so a waiter never sees one without the others.
    void push(const QString& path, QByteArray bytes, std::function<void(bool)> done)
    {
        std::lock_guard lock(mu_);
        // The thread starts with the first push, so a run that queues nothing has none.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        // A count rather than a flag: two queued writes to one path make 2, and waitFor returns
        // after both.
        ++pending_[pathKey(path)];
        jobs_.push_back({path, std::move(bytes), std::move(done), ++queuedSeq_});
        queued_.notify_one();
    }

    // Must be called off the writer thread, as writtenSeq_ moves on only after a job's callback
    // has returned.
    void waitAll()
    {
        std::unique_lock lock(mu_);
        // The snapshot bounds the wait: with 7 jobs queued it ends at 7, even if others keep
        // pushing.
        const quint64 seq = queuedSeq_;
        written_.wait(lock, [&] { return writtenSeq_ >= seq; });
    }

    void waitFor(const QString& path)
    {
        std::unique_lock lock(mu_);
        // A callback runs before its own job leaves pending_, so a read or write of that path from
        // inside it would wait for itself; the writer thread therefore passes straight through.
        if (pending_.empty() || std::this_thread::get_id() == thread_.get_id())
            return;
        const QString key = pathKey(path);
        written_.wait(lock, [&] { return pending_.find(key) == pending_.end(); });
    }

private:
    struct Job {
        QString path;
        QByteArray bytes;
        std::function<void(bool)> done;
        quint64 seq = 0;
    };

    JsonWriter() = default;

    void run()
    {
        std::unique_lock lock(mu_);
        for (;;) {
            queued_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Stopping alone doesn't end the loop; jobs still queued are written first.
            if (jobs_.empty())
                return;  // stopping, nothing left
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // The lock is released for the write and the callback, so push doesn't wait for the
            // disk and a callback may push again.
            lock.unlock();
            const bool ok = writeBytes(job.path, job.bytes);
            // Runs on the writer thread, after failed writes too, with the result as its argument.
            if (job.done)
                job.done(ok);
            lock.lock();
            const auto it = pending_.find(pathKey(job.path));
            if (it != pending_.end() && --it->second == 0)
                pending_.erase(it);
            // One thread takes the jobs in order, so this number only grows and covers all earlier
            // jobs. Failed writes count as well, or waiters would hang.
            writtenSeq_ = job.seq;
            // Waiters wait for different paths or numbers, so all of them must wake and test their
            // own condition.
            written_.notify_all();
        }
    }

    // Guards the queue, the counts, both sequence numbers and the stop flag.
    std::mutex mu_;
    std::condition_variable queued_;
    std::condition_variable written_;
    std::deque<Job> jobs_;
    std::map<QString, int> pending_;  // queued or being written, by path
    quint64 queuedSeq_ = 0;
    quint64 writtenSeq_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

QString FileStoreManager::getConfigPath()
{
    return madePrivate(homeOf(QStandardPaths::GenericDataLocation), {kAppFolder});
}

QString FileStoreManager::getAppDataPath()
{
    return getConfigPath();
}

QString FileStoreManager::getCachesPath()
{
    return madePrivate(homeOf(QStandardPaths::GenericCacheLocation), {kAppFolder});
}

QString FileStoreManager::getLogPath()
{
    return madePrivate(stateHome(), {kAppFolder, QStringLiteral("Logs")});
}

QString FileStoreManager::getPicPath()
{
    // Pictures are meant for the user to browse, so this folder keeps the default permissions
    // instead of 0700.
    return made(QStringLiteral("%1/%2/").arg(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), kAppFolder));
}

QString FileStoreManager::getMoviePath()
{
    return made(QStringLiteral("%1/%2/").arg(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), kAppFolder));
}

QString FileStoreManager::getApplicationConfigPath()
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    // For a program in /opt/app/bin this tries /opt/app/config. A failed cd leaves dir where it
    // was.
    if (dir.cd(QStringLiteral("config")))
        return dir.absolutePath();
    for (int i = 0; i < 8; ++i) {
        if (!dir.cdUp())
            break;
    }
    if (dir.cd(QStringLiteral("src/app/config")))
        return dir.absolutePath();
    return QString();
}

bool FileStoreManager::writeJsonDocumentToFile(const QString& path, QJsonDocument document)
{
    // Without this wait an older document still in the queue would be written after this one and
    // replace it.
    JsonWriter::instance().waitFor(path);
    return writeBytes(path, document.toJson(QJsonDocument::Indented));
}

bool FileStoreManager::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    JsonWriter::instance().waitFor(path);
    return writeBytes(path, bytes);
}

void FileStoreManager::writeJsonDocumentLater(const QString& path, const QJsonDocument& document,
                                              std::function<void(bool)> done)
{
    // The document is turned into text on the caller's thread, so later changes to it don't reach
    // the file. The callback, if given, runs on the writer thread.
    JsonWriter::instance().push(path, document.toJson(QJsonDocument::Indented), std::move(done));
}

void FileStoreManager::waitForWrites()
{
    JsonWriter::instance().waitAll();
}

FileStoreManager::ReadResult FileStoreManager::readRegularFile(const QString& path, QByteArray& out, QString* error,
                                                               qint64 maxBytes, bool noFollow)
{
    out.clear();
    // A queued write to this path finishes first, so the caller reads what it last stored.
    JsonWriter::instance().waitFor(path);
    switch (vn::readRegularFile(path, out, error, maxBytes, noFollow)) {
    case vn::ReadResult::Ok: return ReadResult::Ok;
    case vn::ReadResult::Missing: return ReadResult::Missing;
    case vn::ReadResult::NotRegular: return ReadResult::NotRegular;
    case vn::ReadResult::Failed: break;
    }
    return ReadResult::Failed;
}

// Links are not followed here. A missing file is normal and leaves everything as is; anything else
// unreadable is moved aside before Damaged is returned.
FileStoreManager::SettingsRead FileStoreManager::readSettingsFile(const QString& path, QByteArray& out, qint64 maxBytes)
{
    QString error;
    switch (readRegularFile(QDir::cleanPath(path), out, &error, maxBytes, true)) {
    case ReadResult::Ok: return SettingsRead::Ok;
    case ReadResult::Missing: return SettingsRead::Missing;
    case ReadResult::NotRegular:
    case ReadResult::Failed: break;
    }
    setAsideDamaged(path, error);
    return SettingsRead::Damaged;
}

FileStoreManager::SettingsRead FileStoreManager::readSettingsObject(const QString& path, QJsonObject& out,
                                                                    qint64 maxBytes)
{
    // Cleared first, so the caller holds an empty object on every result but Ok.
    out = QJsonObject();
    QByteArray bytes;
    const SettingsRead r = readSettingsFile(path, bytes, maxBytes);
    if (r != SettingsRead::Ok)
        return r;
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    // Also catches valid JSON of the wrong kind: "[1]" parses without error but is set aside as
    // not an object.
    if (!doc.isObject()) {
        setAsideDamaged(path, parse.error != QJsonParseError::NoError
                                  ? QStringLiteral("not JSON: %1 at %2").arg(parse.errorString()).arg(parse.offset)
                                  : QStringLiteral("not a JSON object"));
        return SettingsRead::Damaged;
    }
    out = doc.object();
    return SettingsRead::Ok;
}

// A missing file passes, since defaults will do. The check can itself rename a damaged file.
bool FileStoreManager::checkSettingsFile(const QString& path, qint64 maxBytes)
{
    QByteArray bytes;
    return readSettingsFile(path, bytes, maxBytes) != SettingsRead::Damaged;
}

void FileStoreManager::setAsideDamaged(const QString& pathIn, const QString& reason)
{
    const QString path = QDir::cleanPath(pathIn);
    const QString bad = path + QStringLiteral(".bad");
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(bad);
    // A folder left by an earlier damage would refuse the rename (a link is replaced as is).
    struct stat st {};
    // rename can't put a file over a folder, so an old folder of that name goes first; an earlier
    // .bad file is simply replaced.
    if (::lstat(to.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        QDir(bad).removeRecursively();
    if (::rename(from.constData(), to.constData()) == 0) {
        qWarning().noquote()
            << QStringLiteral("Settings file %1 not used (%2), defaults taken, kept as %3").arg(path, reason, bad);
    } else {
        qWarning().noquote() << QStringLiteral("Settings file %1 not used (%2), defaults taken, not moved aside: %3")
                                    .arg(path, reason, qt_error_string(errno));
    }
}

QJsonDocument FileStoreManager::readJsonDocumentFromFile(const QString& path)
{
    // Our own files are set aside when damaged; shipped ones are only reported.
    const QString clean = QDir::cleanPath(path);
    // The path is cleaned before the test, so one that leaves the folder through ".." doesn't
    // count as ours. Both getters return a closing slash.
    if (clean.startsWith(getConfigPath()) || clean.startsWith(getCachesPath())) {
        QByteArray bytes;
        switch (readSettingsFile(clean, bytes)) {
        case SettingsRead::Ok: break;
        case SettingsRead::Missing: qWarning() << "File not exists：" << path; return QJsonDocument();
        case SettingsRead::Damaged: return QJsonDocument();
        }
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        // Null means the text didn't parse. An array is accepted here, unlike in
        // readSettingsObject.
        if (doc.isNull())
            setAsideDamaged(clean, QStringLiteral("not JSON"));
        return doc;
    }
    QByteArray bytes;
    QString error;
    // Files outside our folders are never renamed; each failure gives a warning and a null
    // document.
    switch (readRegularFile(path, bytes, &error)) {
    case ReadResult::Ok: break;
    case ReadResult::Missing: qWarning() << "File not exists：" << path; return QJsonDocument();
    case ReadResult::NotRegular:
    case ReadResult::Failed: qWarning() << "Unable to open file：" << error; return QJsonDocument();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isNull()) {
        qWarning() << "JSON format error：" << path;
        return QJsonDocument();
    }
    return doc;
}
