/*
 * Common ground of the client and the service: where the socket, lock and token files are, whether
 * the folder is private to the user, and how one datagram with an optional descriptor is sent and
 * received. Both ends build their paths here, so they meet at the same socket. Log lines go to a
 * replaceable sink, or to stderr if none is set.
 */
#include "VcamSocketCommon.h"

#include "VcamGroupDefaults.h"
#include "VcamSocket.h"
#include "VnMutex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn::vcam {

namespace {
Mutex g_logMutex;
std::function<void(const std::string&)> g_log VN_GUARDED_BY(g_logMutex);
}  // namespace

void setTransportLog(std::function<void(const std::string&)> log)
{
    LockGuard<Mutex> lock(g_logMutex);
    g_log = std::move(log);
}

std::optional<SocketPaths> socketPaths(std::string* error)
{
    const std::string folder = groupRuntimePath();
    if (folder.empty()) {
        if (error)
            *error = "XDG_RUNTIME_DIR is not set";
        return std::nullopt;
    }
    return SocketPaths{folder, folder + "/vcam.sock", folder + "/vcam.lock"};
}

bool checkPrivateFolder(const std::string& path, std::string* error)
{
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link in place of the folder fails the
    // directory test below.
    if (lstat(path.c_str(), &st) != 0) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return false;
    }
    // Group and others may have no rights at all: mode 0700 passes, while 0750 leaves 050 under
    // the mask and fails.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        if (error)
            *error = path + " is not a private folder of this user";
        return false;
    }
    return true;
}

bool ensurePrivateFolder(const std::string& path, std::string* error)
{
    // A folder that already exists is fine at this step, but mkdir() did not set its mode or
    // owner, so it goes through the same check as a new one.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return false;
    }
    return checkPrivateFolder(path, error);
}

std::string sinkTokenPath()
{
    const std::string c = groupContainerPath();
    return c.empty() ? std::string() : c + "/vcam.token";
}

namespace detail {

void log(const std::string& line)
{
    std::function<void(const std::string&)> sink;
    {
        LockGuard<Mutex> lock(g_logMutex);
        // Copied under the lock and called after it is released, so the sink may itself log or
        // install another sink without a deadlock.
        sink = g_log;
    }
    if (sink)
        sink(line);
    else
        std::fprintf(stderr, "vcam: %s\n", line.c_str());
}

bool sendDatagram(int sock, const std::vector<uint8_t>& bytes, int fd, bool wait)
{
    iovec iov{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // CMSG_FIRSTHDR reads a cmsghdr in place, so the bytes need its alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (fd >= 0) {
        std::memset(control, 0, sizeof control);
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
    }
    for (;;) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE. With wait
        // false, a full socket buffer also ends in a false return.
        const ssize_t n = sendmsg(sock, &msg, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
        if (n == ssize_t(bytes.size()))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

Received receiveDatagram(int sock)
{
    Received r;
    r.bytes.resize(wire::kMaxMessage + 1);
    iovec iov{r.bytes.data(), r.bytes.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Room for four descriptors although one is allowed, so that extra ones arrive, are counted
    // and can be closed. More than that raises MSG_CTRUNC.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    // The end of the stream and a receive error are both reported as closed.
    if (n <= 0) {
        r.closed = true;
        r.bytes.clear();
        return r;
    }
    r.bytes.resize(size_t(n));
    int fds = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        // The length includes the header. On a 64-bit system two descriptors give (24 - 16) / 4 =
        // 2.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            // The first descriptor goes to the caller even if the message turns out malformed, so
            // the caller must close it in that case too.
            if (fds++ == 0)
                r.fd = fd;
            else
                close(fd);
        }
    }
    if ((msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || fds > 1)
        r.malformed = true;
    return r;
}

}  // namespace detail
}  // namespace vn::vcam
