#pragma once

// A child process for the tests, started with posix_spawn. QProcess starts its
// children with clone(CLONE_VM | CLONE_VFORK), and the child's calls into the thread
// checker's hooks then run on the parent's memory: the parent's own locking goes
// unseen afterwards and the checker reports races that are none. posix_spawn runs
// nothing of ours in the child. A reader thread drains stdout and stderr (no child
// blocks on a full pipe) and reaps the child through a pidfd.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <sys/types.h>
#include <thread>

namespace vn::test {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Looks the program up in PATH when it has no slash; the environment is the one set
    // below, else the caller's at the time of the call. False when it cannot be started
    // or still runs.
    bool start(const QString& program, const QStringList& arguments = {});
    // "NAME=value" entries for the next starts; none: the caller's environment.
    void setEnvironment(const QStringList& environment) { environment_ = environment; }
    // Standard error into the pipe of standard output, in the order written.
    void setMergedChannels(bool merged) { merged_ = merged; }
    bool running() const;
    pid_t processId() const { return pid_; }

    void terminate();  // SIGTERM
    void kill();       // SIGKILL
    bool waitForFinished(int timeoutMs = 30000);
    // Until stdout holds unread bytes, or the child ended without any.
    bool waitForReadyRead(int timeoutMs = 30000);

    // Everything written since the last call.
    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();
    // After the child ended: true when it returned from main or called exit.
    bool exitedNormally() const;
    int exitCode() const;
    // The signal that ended it; 0 when it exited.
    int termSignal() const;

private:
    void readLoop();
    // Waits for the child and forgets it.
    void reset();

    QStringList environment_;
    bool merged_ = false;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int wakeFd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    // Guarded by mutex_:
    QByteArray out_;
    QByteArray err_;
    bool finished_ = false;
    int status_ = 0;
};

}  // namespace vn::test
