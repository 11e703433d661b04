#include "RunGuard.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

IpcFileLock::IpcFileLock(const QString& name) : path_(QDir::tempPath() + QStringLiteral("/qipc_lock_") + name)
{
    fd_ = ::open(QFile::encodeName(path_).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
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
    const QByteArray text = QByteArray::number(pid) + '\n';
    if (::ftruncate(fd_, 0) == 0)
        [[maybe_unused]] const ssize_t n = ::pwrite(fd_, text.constData(), size_t(text.size()), 0);
}

QString RunGuardMac::hashedKeyName(const QString& key, const QString& suffix)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key.toUtf8());
    hash.addData(suffix.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

RunGuardMac::RunGuardMac(const QString& key)
    : RunGuardBase(key),
      memLockKey(hashedKeyName(key, QStringLiteral("_memLockKey"))),
      sharedmemKey(hashedKeyName(key, QStringLiteral("_sharedmemKey"))),
      sharedMem(sharedmemKey),
      memLock(memLockKey),
      holderLock_(hashedKeyName(key, QStringLiteral("_holderKey")))
{
    // A segment left by a crashed instance goes away with the last detach.
    memLock.acquire();
    {
        QSharedMemory fix(sharedmemKey);
        fix.attach();
    }
    memLock.release();
}

RunGuardMac::~RunGuardMac()
{
    release();
}

bool RunGuardMac::isAnotherRunning()
{
    if (sharedMem.isAttached() || holding_)
        return false;
    memLock.acquire();
    bool running;
    if (holderLock_.isValid()) {
        running = !holderLock_.tryAcquire();
        if (!running)
            holderLock_.release();
    } else {
        running = sharedMem.attach();
        if (running)
            sharedMem.detach();
    }
    memLock.release();
    return running;
}

bool RunGuardMac::tryToRun()
{
    refusal_.clear();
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
    bool created = sharedMem.isAttached() || sharedMem.create(8);
    // No live holder: a segment still there is a dead instance's, whose attachment the
    // system drops within moments. Give it that long, then go on without it.
    const QDeadlineTimer deadline(1000);
    while (!created && holding_ && sharedMem.error() == QSharedMemory::AlreadyExists && !deadline.hasExpired()) {
        memLock.release();
        ::usleep(5000);
        memLock.acquire();
        {
            QSharedMemory fix(sharedmemKey);
            fix.attach();
        }
        created = sharedMem.create(8);
    }
    const bool stale = !created && holding_ && sharedMem.error() == QSharedMemory::AlreadyExists;
    const QString error = sharedMem.errorString();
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
    if (sharedMem.isAttached())
        sharedMem.detach();
    if (holding_) {
        holderLock_.release();
        holding_ = false;
    }
    memLock.release();
}
