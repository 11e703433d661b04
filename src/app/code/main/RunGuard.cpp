#include "RunGuard.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString lockFileName(const QString& name)
{
    return QStringLiteral("/qipc_lock_") + name;
}

QString keyFileName(const QString& name)
{
    return QStringLiteral("/qipc_sharedmemory_") + name;
}

}  // namespace

IpcFileLock::IpcFileLock(const QString& folder, const QString& name)
    : path_(folder.isEmpty() ? QString() : folder + lockFileName(name))
{
    if (!path_.isEmpty())
        fd_ = RunGuardMac::openPrivateFile(path_);
}

IpcFileLock::~IpcFileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool IpcFileLock::acquire()
{
    if (fd_ < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool IpcFileLock::tryAcquire()
{
    if (fd_ < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool IpcFileLock::release()
{
    return fd_ >= 0 && ::flock(fd_, LOCK_UN) == 0;
}

qint64 IpcFileLock::readPid() const
{
    if (fd_ < 0)
        return 0;
    char buf[32] = {};
    const ssize_t n = ::pread(fd_, buf, sizeof buf - 1, 0);
    return n > 0 ? QByteArray(buf, int(n)).trimmed().toLongLong() : 0;
}

void IpcFileLock::writePid(qint64 pid)
{
    if (fd_ < 0)
        return;
    // Fixed width, so a shorter number overwrites a longer one without truncating.
    const QByteArray text = QByteArray::number(pid).leftJustified(20, ' ') + '\n';
    [[maybe_unused]] const ssize_t n = ::pwrite(fd_, text.constData(), size_t(text.size()), 0);
}

int RunGuardMac::openPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RunGuardMac::isPrivateFolder(const QString& path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = create && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

QStringList RunGuardMac::lockFolders()
{
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, false))
        folders << QDir::cleanPath(runtime);
    // The program's cache folder.
    const QString cache = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) +
                          QStringLiteral("/VANTREL STUDIO");
    if (QDir::isAbsolutePath(cache) && QDir().mkpath(cache) && isPrivateFolder(cache + QStringLiteral("/run"), true))
        folders << cache + QStringLiteral("/run");
    return folders;
}

QString RunGuardMac::chooseFolder(const QString& key)
{
    const QStringList files = {lockFileName(hashedKeyName(key, QStringLiteral("_memLockKey"))),
                               lockFileName(hashedKeyName(key, QStringLiteral("_holderKey"))),
                               keyFileName(hashedKeyName(key, QStringLiteral("_sharedmemKey")))};
    for (const QString& folder : lockFolders()) {
        bool usable = true;
        for (const QString& file : files) {
            const int fd = openPrivateFile(folder + file);
            usable = usable && fd >= 0;
            if (fd >= 0)
                ::close(fd);
        }
        if (usable)
            return folder;
    }
    return {};
}

bool RunGuardMac::prepareKeyFile() const
{
    const int fd = openPrivateFile(keyFile_);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::unique_ptr<QSharedMemory> RunGuardMac::segment() const
{
    // The key file is a path of ours, not Qt's name in the temporary folder.
    auto memory = std::make_unique<QSharedMemory>();
    if (!keyFile_.isEmpty())
        memory->setNativeKey(keyFile_);
    return memory;
}

void RunGuardMac::cleanStaleSegment()
{
    segment()->attach();
}

bool RunGuardMac::createMarker()
{
    // A fresh handle for each try: a handle on a native key keeps a failed try's error.
    sharedMem = segment();
    return prepareKeyFile() && sharedMem->create(8);
}

QString RunGuardMac::hashedKeyName(const QString& key, const QString& suffix)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key.toUtf8());
    hash.addData(suffix.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

RunGuardMac::RunGuardMac(const QString& key)
    : RunGuardBase(key), memLockKey(hashedKeyName(key, QStringLiteral("_memLockKey"))),
      sharedmemKey(hashedKeyName(key, QStringLiteral("_sharedmemKey"))), folder_(chooseFolder(key)),
      keyFile_(folder_.isEmpty() ? QString() : folder_ + keyFileName(sharedmemKey)), memLock(folder_, memLockKey),
      holderLock_(folder_, hashedKeyName(key, QStringLiteral("_holderKey"))), sharedMem(segment())
{
    if (folder_.isEmpty())
        return;
    // A segment left by a crashed instance goes away with the last detach.
    memLock.acquire();
    cleanStaleSegment();
    memLock.release();
}

RunGuardMac::~RunGuardMac()
{
    release();
}

bool RunGuardMac::isAnotherRunning()
{
    if (folder_.isEmpty() || sharedMem->isAttached() || holding_)
        return false;
    memLock.acquire();
    bool running;
    if (holderLock_.isValid()) {
        running = !holderLock_.tryAcquire();
        if (!running)
            holderLock_.release();
    } else {
        running = sharedMem->attach();
        if (running)
            sharedMem->detach();
    }
    memLock.release();
    return running;
}

bool RunGuardMac::tryToRun()
{
    refusal_.clear();
    if (folder_.isEmpty())
        return true;
    if (isAnotherRunning()) {
        const qint64 pid = holderLock_.readPid();
        refusal_ = pid > 0 ? QStringLiteral("another instance is running (process %1)").arg(pid)
                           : QStringLiteral("another instance is running");
        return false;
    }
    memLock.acquire();
    if (holderLock_.isValid() && !holding_) {
        if (!holderLock_.tryAcquire()) {
            memLock.release();
            refusal_ = QStringLiteral("another instance is running");
            return false;
        }
        holding_ = true;
        holderLock_.writePid(::getpid());
    }
    bool created = sharedMem->isAttached() || createMarker();
    // No live holder: a segment still there is a dead instance's, whose attachment the
    // system drops within moments. Give it that long, then go on without it.
    const QDeadlineTimer deadline(1000);
    while (!created && holding_ && sharedMem->error() == QSharedMemory::AlreadyExists && !deadline.hasExpired()) {
        memLock.release();
        ::usleep(5000);
        memLock.acquire();
        cleanStaleSegment();
        created = createMarker();
    }
    const bool stale = !created && holding_ && sharedMem->error() == QSharedMemory::AlreadyExists;
    const QString error = sharedMem->errorString();
    memLock.release();
    if (created || stale)
        return true;
    refusal_ = QStringLiteral("cannot create the instance marker: %1").arg(error);
    release();
    return false;
}

void RunGuardMac::release()
{
    memLock.acquire();
    if (sharedMem->isAttached())
        sharedMem->detach();
    if (holding_) {
        holderLock_.release();
        holding_ = false;
    }
    memLock.release();
}
