#pragma once

#include <QSharedMemory>
#include <QString>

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
    bool release();
    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

class RunGuardMac : public RunGuardBase {
public:
    explicit RunGuardMac(const QString& key);
    ~RunGuardMac() override;

    bool tryToRun() override;
    void release() override;
    void reportAlreadyRunning() override {}
    bool isAnotherRunning();

    // SHA-1 of key + suffix as 40 lower-case hex characters.
    static QString hashedKeyName(const QString& key, const QString& suffix);

private:
    QString memLockKey;
    QString sharedmemKey;
    QSharedMemory sharedMem;
    IpcFileLock memLock;
};
