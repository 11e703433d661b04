#pragma once

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// Keeps a second copy of the program from running: a system semaphore serialises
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
    QSystemSemaphore memLock;
};
