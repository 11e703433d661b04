/*
 * Passes UDP datagrams on loopback between a sender that talks to the listening port and a
 * receiver on the target port, while a script may drop, delay or reorder them. One thread polls
 * both sockets and a wake pipe, asks the script about each datagram and queues the survivors by
 * due time. The sender's address is learned from its traffic, so nothing travels back to it before
 * it has sent something.
 */
#include "VnSimUdpRelay.h"

#include "VnLockedAccess.h"

#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

int boundSocket(uint16_t port)
{
    // Non-blocking, because run() reads a socket until recvfrom reports that nothing is left.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Pending {
    Clock::time_point due;
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> data;
};

// Keeps the queue ordered by due time; equal times stay in arrival order.
void enqueue(std::deque<Pending>& queue, Pending p)
{
    // Searches from the back, where a new entry usually belongs. With entries due at 10 and 30 ms,
    // one due at 20 lands between them.
    auto it = queue.end();
    while (it != queue.begin() && (it - 1)->due > p.due)
        --it;
    queue.insert(it, std::move(p));
}

}  // namespace

VnSimUdpRelay::VnSimUdpRelay(uint16_t targetPort, Script script) : targetPort_(targetPort), script_(std::move(script))
{
    // Port 0 lets the system pick a free port; getsockname below finds out which one it was.
    listenFd_ = boundSocket(0);
    targetFd_ = boundSocket(0);
    if (listenFd_ >= 0) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        listenPort_ = ntohs(a.sin_port);
    }
    // Without the pipe the destructor could not wake the thread, so -1 here also keeps the thread
    // from starting.
    if (::pipe2(wakeFd_, O_NONBLOCK) != 0)
        wakeFd_[0] = wakeFd_[1] = -1;
    if (ok() && wakeFd_[0] >= 0)
        thread_ = std::thread([this] { run(); });
}

VnSimUdpRelay::~VnSimUdpRelay()
{
    // The thread may be waiting in poll without a time limit, and the byte wakes it. The
    // descriptors are closed only after the join, so it cannot use one that is already closed.
    if (wakeFd_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_[1], &c, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listenFd_, targetFd_, wakeFd_[0], wakeFd_[1]})
        if (fd >= 0)
            ::close(fd);
}

VN_LOCKED_SETTER(VnSimUdpRelay::setScript, Script, scriptMutex_, script_)

void VnSimUdpRelay::run()
{
    std::optional<sockaddr_in> sender;
    const sockaddr_in target = loopback(targetPort_);
    std::deque<Pending> pending;
    // One slot per direction, indexed like fds: 0 towards the receiver, 1 towards the sender.
    std::optional<Pending> held[2];
    uint64_t index[2] = {0, 0};
    std::vector<uint8_t> buf(65536);
    while (true) {
        int timeoutMs = -1;
        if (!pending.empty()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().due - Clock::now());
            // An overdue entry gives a negative wait, which poll would take as no limit, so it is
            // raised to 0. Waits under a millisecond are also cut to 0 and the loop spins briefly
            // until the entry is due.
            timeoutMs = int(std::max<int64_t>(0, wait.count()));
        }
        pollfd fds[3] = {{listenFd_, POLLIN, 0}, {targetFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        ::poll(fds, 3, timeoutMs);
        if (fds[2].revents)
            return;
        const auto now = Clock::now();
        while (!pending.empty() && pending.front().due <= now) {
            const Pending& p = pending.front();
            ::sendto(p.fd, p.data.data(), p.data.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
            pending.pop_front();
        }
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            while (true) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n =
                    ::recvfrom(fds[i].fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
                // A length of 0 is a valid empty datagram and is forwarded; only a negative result
                // ends the reading.
                if (n < 0)
                    break;
                const Direction dir = i == 0 ? Direction::ToReceiver : Direction::ToSender;
                // Updated with each datagram, so a sender that changes its port is followed.
                // Replies that arrive before any sender is known are discarded without being
                // numbered or counted.
                if (dir == Direction::ToReceiver)
                    sender = from;
                else if (!sender)
                    continue;
                Action action;
                {
                    std::lock_guard<std::mutex> lock(scriptMutex_);
                    if (script_)
                        action = script_(dir, index[i]);
                }
                // Dropped datagrams use up a number too, so the script sees 0, 1, 2 and so on for
                // each direction, without gaps.
                ++index[i];
                if (action.drop) {
                    ++dropped_[i];
                    continue;
                }
                ++forwarded_[i];
                // Sends through the opposite socket: the receiver then answers to targetFd_, and
                // the sender sees replies coming from the port it wrote to.
                Pending p{Clock::now() + std::chrono::milliseconds(action.delayMs),
                          dir == Direction::ToReceiver ? targetFd_ : listenFd_,
                          dir == Direction::ToReceiver ? target : *sender,
                          std::vector<uint8_t>(buf.begin(), buf.begin() + n)};
                // Only one datagram per direction is held. If the next one asks to be held as
                // well, it is queued at once and releases the first.
                if (action.holdForNext && !held[i]) {
                    held[i] = std::move(p);
                    continue;
                }
                const auto due = p.due;
                enqueue(pending, std::move(p));
                if (held[i]) {
                    // Taking over the newer datagram's due time puts the held one right behind it,
                    // since equal times keep insertion order: A held, then B, goes out as B, A. If
                    // no B follows, A is not sent.
                    held[i]->due = due;
                    enqueue(pending, std::move(*held[i]));
                    held[i].reset();
                }
            }
        }
    }
}
