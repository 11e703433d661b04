#pragma once

#include <QSharedMemory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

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

// Cross-process lock on a file in the guard's private folder (flock): released by the
// system when its holder dies, and its file is never removed. The file is opened
// without following a symbolic link and only when it is a regular file of this user. Stands in for Qt's
// System V semaphore, whose creator removes the semaphore and its key file when it
// ends; a short-lived second instance could then leave the running one without
// its lock, or a recycled key file could put two objects on one key (deadlock).
class IpcFileLock {
public:
    IpcFileLock(const QString& folder, const QString& name);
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
//
// The lock and key files live in $XDG_RUNTIME_DIR when it is a private folder of this
// user, else in a private "run" folder under the cache folder; a folder whose files
// cannot be opened safely (a planted link, another user's file) is passed over.
class RunGuardMac : public RunGuardBase {
public:
    explicit RunGuardMac(const QString& key);
    // Folders to try for the lock files, best first.
    static QStringList lockFolders();
    // Opens a file of this user in a private folder for reading and writing, creating it
    // with mode 0600 when missing: -1 for a link, a non-regular file or another user's.
    static int openPrivateFile(const QString& path);
    // A private folder of this user (mode 0700, not a link); creates it when create is set.
    static bool isPrivateFolder(const QString& path, bool create);
    // The folder in use, "" when none could be used (the guard then never refuses).
    QString folder() const { return folder_; }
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
    static QString chooseFolder(const QString& key);
    bool prepareKeyFile() const;
    std::unique_ptr<QSharedMemory> segment() const;
    void cleanStaleSegment();
    bool createMarker();

    QString memLockKey;
    QString sharedmemKey;
    QString folder_;
    QString keyFile_;
    IpcFileLock memLock;
    IpcFileLock holderLock_;
    std::unique_ptr<QSharedMemory> sharedMem;
    bool holding_ = false;
    QString refusal_;
};
