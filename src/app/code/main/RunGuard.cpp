#include "RunGuard.h"

#include <QCryptographicHash>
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

bool IpcFileLock::release()
{
    return fd_ >= 0 && ::flock(fd_, LOCK_UN) == 0;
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
      memLock(memLockKey)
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
    if (sharedMem.isAttached())
        return false;
    memLock.acquire();
    const bool running = sharedMem.attach();
    if (running)
        sharedMem.detach();
    memLock.release();
    return running;
}

bool RunGuardMac::tryToRun()
{
    if (isAnotherRunning())
        return false;
    memLock.acquire();
    const bool created = sharedMem.create(8);
    memLock.release();
    if (!created) {
        release();
        return false;
    }
    return true;
}

void RunGuardMac::release()
{
    memLock.acquire();
    if (sharedMem.isAttached())
        sharedMem.detach();
    memLock.release();
}
