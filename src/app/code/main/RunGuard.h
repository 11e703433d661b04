#pragma once

#include <QSharedMemory>
#include <QString>
#include <QtGlobal>

// Keeps a second copy of the program from running: a system-wide lock serialises
// the test-and-create of an 8-byte shared segment whose existence marks a running
// instance. Needs no application object. Main thread.
class RunGuardBase {
public:
    explicit RunGuardBase(const QString& key) : key(key) {}
    virtual ~RunGuardBase() = default;
    virtual bool tryToRun() = 0;
    virtual void release() = 0;
    virtual void reportAlreadyRunning() = 0;

protected:
    QString key;
};

// Cross-process lock on a file in the temporary folder (flock): released by the
// system when its holder dies, and its file is never removed. Stands in for Qt's
// System V semaphore, whose creator removes the semaphore and its key file when it
// ends; a short-lived second instance could then leave the running one without
// its lock, or a recycled key file could put two objects on one key (deadlock).
class IpcFileLock {
public:
    explicit IpcFileLock(const QString& name);
    ~IpcFileLock();
    IpcFileLock(const IpcFileLock&) = delete;
    IpcFileLock& operator=(const IpcFileLock&) = delete;
    bool acquire();
    // Without waiting: false when another open of the file holds the lock.
    bool tryAcquire();
    bool release();
    bool isValid() const { return fd_ >= 0; }
    // The process id kept in the file by its holder, 0 when none.
    qint64 readPid() const;
    void writePid(qint64 pid);
    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

// A running instance also holds a second file lock for its whole run. The system drops
// it the moment the holder dies, while the shared segment can still count a killed
// holder's attachment for a while; so the lock, not the segment, says whether another
// instance is alive.
class RunGuardMac : public RunGuardBase {
public:
    explicit RunGuardMac(const QString& key);
    ~RunGuardMac() override;

    bool tryToRun() override;
    void release() override;
    void reportAlreadyRunning() override {}
    bool isAnotherRunning();
    // Why the last tryToRun() answered false, "" after a success.
    QString refusal() const { return refusal_; }

    // SHA-1 of key + suffix as 40 lower-case hex characters.
    static QString hashedKeyName(const QString& key, const QString& suffix);

private:
    QString memLockKey;
    QString sharedmemKey;
    QSharedMemory sharedMem;
    IpcFileLock memLock;
    IpcFileLock holderLock_;
    bool holding_ = false;
    QString refusal_;
};
