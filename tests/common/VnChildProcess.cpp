/*
 * Runs one child at a time and gathers its output and wait status on a reader thread. start()
 * makes the pipes, a pidfd and an eventfd, then launches readLoop(), which fills two buffers and
 * records the end under mutex_ and wakes the waits through cv_. An ended run keeps its thread,
 * descriptors and status until reset(), called by the next start() or the destructor.
 */
#include "VnChildProcess.h"

#include "VnTestSupport.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vn::test {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads what is there; false at the end of the pipe.
bool drain(int fd, QByteArray& into)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN means empty for now, with a writer still there; the end of the pipe and other
        // errors count as closed. The descriptor must be non-blocking, or the read after the last
        // byte would hang.
        return n < 0 && errno == EAGAIN;
    }
}

// Strings as exec takes them: an array of pointers ending in a null one.
class CStrings {
public:
    explicit CStrings(std::vector<QByteArray> strings) : strings_(std::move(strings))
    {
        // Taken after the move, from the strings kept here: the pointers hold only while strings_
        // lives unchanged.
        for (QByteArray& s : strings_)
            pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    char** data() { return pointers_.data(); }

private:
    std::vector<QByteArray> strings_;
    std::vector<char*> pointers_;
};

}  // namespace

ChildProcess::~ChildProcess()
{
    // reset() waits without a time limit, so a running child has to be killed first.
    kill();
    reset();
}

void ChildProcess::reset()
{
    if (pid_ < 0)
        return;
    waitForFinished(-1);
    // The child is reaped by now, but a process it started may still hold a pipe open and keep the
    // reader polling. The eventfd ends the loop; the descriptors are closed only after the join,
    // when nothing polls them.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    reader_.join();
    closeFd(outFd_);
    closeFd(errFd_);
    closeFd(pidfd_);
    closeFd(wakeFd_);
    std::lock_guard lock(mutex_);
    pid_ = -1;
    out_.clear();
    err_.clear();
    finished_ = false;
    status_ = 0;
}

bool ChildProcess::start(const QString& program, const QStringList& arguments)
{
    if (running())
        return false;
    // This also joins the old reader: assigning to a std::thread that is still joinable calls
    // std::terminate.
    reset();  // a finished run
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lose close-on-exec, so the child keeps them while the pipes' own
    // descriptors close at exec. When merged, nobody writes to the err pipe and the reader soon
    // finds its end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, merged_ ? out[1] : err[1], STDERR_FILENO);
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<QByteArray> env;
    for (const QString& e : environment_)
        env.push_back(e.toLocal8Bit());
    CStrings argv(std::move(args));
    CStrings envp(std::move(env));
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv.data()[0], &actions, nullptr, argv.data(),
                                environment_.isEmpty() ? environ : envp.data());
    // The parent's write ends must go too, or the reader would never see the end of a pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return false;
    }
    pid_ = pid;
    outFd_ = out[0];
    errFd_ = err[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
    // Only readLoop() reaps the child, so its pid cannot have been reused yet, even if it has
    // already ended.
    pidfd_ = int(::syscall(SYS_pidfd_open, pid, 0));
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

void ChildProcess::readLoop()
{
    bool outOpen = true, errOpen = true, reaped = false;
    while (outOpen || errOpen || !reaped) {
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
        // An ended child's pidfd and a pipe at its end stay ready, so polling them further would
        // make the loop spin.
        if (!reaped)
            fds.push_back({pidfd_, POLLIN, 0});
        if (outOpen)
            fds.push_back({outFd_, POLLIN, 0});
        if (errOpen)
            fds.push_back({errFd_, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        QByteArray out, err;
        if (outOpen)
            outOpen = drain(outFd_, out);
        if (errOpen)
            errOpen = drain(errFd_, err);
        int status = 0;
        const bool ended = !reaped && ::waitpid(pid_, &status, WNOHANG) == pid_;
        if (ended) {
            // Whatever the child wrote is in the pipes now.
            if (outOpen)
                outOpen = drain(outFd_, out);
            if (errOpen)
                errOpen = drain(errFd_, err);
            reaped = true;
        }
        {
            // Output and end are published under one lock: whoever sees finished_ also finds all
            // the child itself wrote.
            std::lock_guard lock(mutex_);
            out_ += out;
            err_ += err;
            if (ended) {
                finished_ = true;
                status_ = status;
            }
        }
        cv_.notify_all();
    }
}

bool ChildProcess::running() const
{
    std::lock_guard lock(mutex_);
    return pid_ >= 0 && !finished_;
}

void ChildProcess::terminate()
{
    // If the child is reaped after this check, the pidfd makes the signal fail instead of reaching
    // a new process with the same number.
    if (running())
        ::syscall(SYS_pidfd_send_signal, pidfd_, SIGTERM, nullptr, 0);
}

void ChildProcess::kill()
{
    if (running())
        ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
}

bool ChildProcess::waitForFinished(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (pid_ < 0)
        return false;
    if (timeoutMs < 0) {
        while (!finished_)
            cv_.wait(lock);
        return true;
    }
    // The time-out only bounds a failing wait, as in waitUntil.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(timeoutMs) * sanitizerSlowdown());
    while (!finished_)
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    return finished_;
}

bool ChildProcess::waitForReadyRead(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (pid_ < 0)
        return false;
    // The time-out only bounds a failing wait, as in waitUntil.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(timeoutMs) * sanitizerSlowdown());
    while (out_.isEmpty() && !finished_)
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    return !out_.isEmpty();
}

QByteArray ChildProcess::readAllStandardOutput()
{
    std::lock_guard lock(mutex_);
    QByteArray r;
    r.swap(out_);
    return r;
}

QByteArray ChildProcess::readAllStandardError()
{
    std::lock_guard lock(mutex_);
    QByteArray r;
    r.swap(err_);
    return r;
}

bool ChildProcess::exitedNormally() const
{
    std::lock_guard lock(mutex_);
    return finished_ && WIFEXITED(status_);
}

int ChildProcess::exitCode() const
{
    std::lock_guard lock(mutex_);
    // -1 covers a child still running as well as one ended by a signal.
    return finished_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int ChildProcess::termSignal() const
{
    std::lock_guard lock(mutex_);
    return finished_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

}  // namespace vn::test
