/*
 * Service side of the camera connection: listens on the user's socket and turns each client's
 * datagrams into calls on an in-process host. One I/O thread polls, receives and answers requests
 * in order, and it alone changes the peer table while it runs. Frames and events travel the other
 * way through the handlers set at Hello, perhaps on other threads, so sending has its own lock per
 * peer. Memory crosses once as a descriptor and is then named by id, and leases report when a
 * buffer is free again. publish() starts it all, and shutdown() joins the thread before it takes
 * the rest down.
 */
#include "VcamGroupDefaults.h"
#include "VcamSocket.h"
#include "VcamSocketCommon.h"
#include "VnMutex.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vn::vcam {

using detail::log;

namespace {

// Returns 64 hex digits for 32 random bytes, or an empty string on failure, which publish() treats
// as an error. getrandom() may be interrupted or give fewer bytes than asked, hence the loop.
std::string randomToken()
{
    uint8_t raw[32];
    size_t got = 0;
    while (got < sizeof raw) {
        const ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += size_t(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (uint8_t b : raw) {
        // The high half comes first: 0x3f becomes "3f".
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

// An empty token never matches. The loop goes through the full length without an early exit, so
// the time taken does not tell where the first difference is.
bool sameToken(const std::string& a, const std::string& b)
{
    if (a.empty() || a.size() != b.size())
        return false;
    unsigned char d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// Writes a temporary file and renames it over the old one, so a reader finds either the old token
// or the whole new one.
bool writeToken(const std::string& path, const std::string& token)
{
    // The container and its parents (a new user may have no data folder yet).
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        // For /a/b/vcam.token the turns create /a and then /a/b. The search starts at 1 to skip
        // the root's slash.
        const std::string folder = path.substr(0, pos);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const std::string tmp = path + ".tmp";
    // A leftover from an interrupted run would make O_EXCL fail.
    unlink(tmp.c_str());
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // Flushed before the rename, so that the final name does not point at data that never reached
    // the disk. A short write counts as a failure.
    bool ok = write(fd, token.data(), token.size()) == ssize_t(token.size()) && fsync(fd) == 0;
    // close() stands first so that it runs even when the write failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// One connected process.
struct Peer : std::enable_shared_from_this<Peer> {
    // Closed by the destructor, so a handler that still holds the peer does not send on a reused
    // number.
    int fd = -1;
    Client client;
    std::shared_ptr<Connection> connection;  // set by Hello
    Mutex sendMutex;
    // Source-stream buffers this peer has the memory of, and frames it still reads.
    std::map<uint64_t, std::weak_ptr<PixelBuffer>> known VN_GUARDED_BY(sendMutex);
    // By buffer id: the buffer and how many frames sent from it are still unread. The strong
    // reference keeps the buffer from being freed while the client reads it.
    std::map<uint64_t, std::pair<PixelBufferRef, int>> reading VN_GUARDED_BY(sendMutex);
    // Sink buffers of the peer, by its ids.
    std::map<uint64_t, PixelBufferRef> sinkBuffers;  // I/O thread only
    // Set when the peer is dropped or the service stops, so that handler calls already under way
    // on other threads stop sending.
    std::atomic<bool> dead{false};

    ~Peer()
    {
        if (fd >= 0)
            close(fd);
    }

    // Never waits for room in the socket. handle() returns this result for its replies, so a
    // client that does not read its replies is dropped instead of blocking the I/O thread.
    bool send(const wire::Message& m, int passFd = -1)
    {
        if (dead.load())
            return false;
        LockGuard<Mutex> lock(sendMutex);
        return sendLocked(m, passFd);
    }
    bool sendLocked(const wire::Message& m, int passFd) VN_REQUIRES(sendMutex)
    {
        return detail::sendDatagram(fd, wire::encode(m), passFd, false);
    }

    void sendFrame(const std::string& stream, const SampleBuffer& b)
    {
        if (dead.load() || !b.image)
            return;
        LockGuard<Mutex> lock(sendMutex);
        // Counted over all buffers: two unread frames in one buffer and one in another make three,
        // and the new frame is skipped.
        int unread = 0;
        for (auto& [id, r] : reading)
            unread += r.second;
        if (unread >= 3)
            return;  // a slow reader skips frames rather than holding the pool
        // Tells the client to drop its mapping of buffers that no longer exist here. One with
        // unread frames is held by reading and cannot have expired.
        for (auto it = known.begin(); it != known.end();) {
            if (it->second.expired()) {
                wire::Message forget;
                forget.type = wire::Type::ForgetFrameBuffer;
                forget.buffer.id = it->first;
                sendLocked(forget, -1);
                it = known.erase(it);
            } else {
                ++it;
            }
        }
        const uint64_t id = b.image->id();
        // Decides whether the descriptor goes along, so it is read before known gets the entry.
        const bool first = known.find(id) == known.end();
        wire::Message m;
        m.type = wire::Type::Frame;
        m.object = stream;
        m.buffer = {id, b.image->width(), b.image->height(), b.image->bytesPerRow(), first};
        m.presentationNs = b.timing.presentationNs;
        m.presentationValid = b.timing.presentationValid;
        // Nothing is recorded for a frame that did not go out. A new buffer's descriptor is then
        // passed again next time, and no count waits for a release that cannot come.
        if (!sendLocked(m, first ? b.image->fd() : -1))
            return;
        if (first)
            known[id] = b.image;
        auto& r = reading[id];
        r.first = b.image;
        ++r.second;
    }

    // Takes back one count per ReleaseFrame and drops the buffer at zero. An id that is not being
    // read is ignored, so a surplus release does no harm to the counts.
    void frameRead(uint64_t id)
    {
        LockGuard<Mutex> lock(sendMutex);
        auto it = reading.find(id);
        if (it != reading.end() && --it->second.second <= 0)
            reading.erase(it);
    }
};

// Holds a peer's sink buffer while the extension uses it; tells the peer when done.
struct Lease {
    std::weak_ptr<Peer> peer;
    uint64_t id;
    PixelBufferRef buffer;
    ~Lease()
    {
        // A peer that is gone needs no notice. The host may drop the buffer on another thread,
        // which is fine as send() takes the peer's lock.
        if (auto p = peer.lock()) {
            wire::Message m;
            m.type = wire::Type::BufferReleased;
            m.buffer.id = id;
            p->send(m);
        }
    }
};

}  // namespace

struct SocketService::Impl {
    std::shared_ptr<InProcessHost> host = InProcessHost::create();
    int listenFd = -1;
    // Holds the lock on the lock file for as long as it is open.
    int lockFd = -1;
    // An eventfd in the poll set; writing to it makes loop() return.
    int wakeFd = -1;
    std::string socketPath;
    std::string token;
    std::thread thread;
    std::map<int, std::shared_ptr<Peer>> peers;  // I/O thread only
    uint64_t nextClient = 1;

    ~Impl() { shutdown(); }

    // Takes down whatever has been set up, so it serves publish() after a partial start and can be
    // called twice. The I/O thread must be joined before peers is touched, since that table has no
    // lock. It must not be called on the I/O thread, which cannot join itself.
    void shutdown()
    {
        if (wakeFd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
        }
        if (thread.joinable())
            thread.join();
        for (auto& [fd, p] : peers) {
            p->dead = true;
            if (p->connection)
                p->connection->close();
        }
        peers.clear();
        if (listenFd >= 0) {
            close(listenFd);
            unlink(socketPath.c_str());
            listenFd = -1;
        }
        if (wakeFd >= 0)
            close(wakeFd);
        wakeFd = -1;
        // Released last. A new service takes this lock before it binds, so the unlink above cannot
        // remove the new one's socket.
        if (lockFd >= 0)
            close(lockFd);
        lockFd = -1;
    }

    void accept()
    {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // The kernel supplies the peer's credentials, so they do not depend on what the client
        // says about itself.
        ucred cred{};
        socklen_t len = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
            log("refused a client of uid " + std::to_string(cred.uid) + " (pid " + std::to_string(cred.pid) + ")");
            close(fd);
            return;
        }
        auto p = std::make_shared<Peer>();
        p->fd = fd;
        // The last field, the token mark, stays false until Hello has been checked.
        p->client = {nextClient++, cred.pid, cred.uid, false};
        peers[fd] = p;
    }

    // Needs a pointer of the caller's own, as in loop(), not the one in the map, which erase()
    // destroys. The socket itself closes when the last reference to the peer goes.
    void drop(const std::shared_ptr<Peer>& p)
    {
        p->dead = true;
        if (p->connection)
            p->connection->close();
        p->sinkBuffers.clear();
        peers.erase(p->fd);
    }

    // The copied request id is what lets the client hand the answer to the right waiting call.
    wire::Message reply(const wire::Message& req, Status s, std::string text = {})
    {
        wire::Message r;
        r.type = wire::Type::Reply;
        r.requestId = req.requestId;
        r.status = s;
        r.description = std::move(text);
        return r;
    }

    // False when the peer must go.
    bool handle(const std::shared_ptr<Peer>& p, wire::Message& m, int fd)
    {
        auto closeFd = [&fd] {
            if (fd >= 0)
                close(fd);
            fd = -1;
        };
        if (m.type != wire::Type::Enqueue || !m.buffer.hasFd)
            closeFd();  // a descriptor nobody announced
        // The first message must be Hello. Anything else ends the connection, and so does a second
        // Hello later on.
        if (!p->connection) {
            if (m.type != wire::Type::Hello)
                return false;
            Client c = p->client;
            // A wrong token does not refuse the client here. It only leaves the mark unset, and
            // the host decides whether to connect it; the reply's flag tells the client the
            // outcome.
            c.sinkToken = m.role == wire::Role::SinkClient && sameToken(m.token, token);
            p->client = c;
            p->connection = host->connect(c);
            if (!p->connection) {
                p->send(reply(m, Status::Refused, "the camera refused the client"));
                return false;
            }
            auto handlers = std::make_shared<Connection::Handlers>();
            // Weak, because the peer owns the connection that is given these handlers. A strong
            // reference could form a cycle and keep the socket open after the drop.
            std::weak_ptr<Peer> weak = p;
            handlers->frame = [weak](const std::string& stream, const SampleBuffer& b) {
                if (auto peer = weak.lock())
                    peer->sendFrame(stream, b);
            };
            handlers->scheduledOutput = [weak](const std::string& stream, const ScheduledOutput& o) {
                if (auto peer = weak.lock()) {
                    wire::Message e;
                    e.type = wire::Type::ScheduledOutput;
                    e.object = stream;
                    e.sequence = o.sequence;
                    e.hostTimeNs = o.hostTimeNs;
                    peer->send(e);
                }
            };
            handlers->streamsChanged = [weak] {
                if (auto peer = weak.lock()) {
                    wire::Message e;
                    e.type = wire::Type::StreamsChanged;
                    peer->send(e);
                }
            };
            // Events may start before the reply below is sent. The client sorts messages by type,
            // so their order does not matter.
            p->connection->setHandlers(handlers);
            wire::Message r = reply(m, Status::Ok);
            r.flag = c.sinkToken;
            return p->send(r);
        }
        Connection& c = *p->connection;
        switch (m.type) {
        case wire::Type::Hello: return false;
        case wire::Type::ListDevices: {
            wire::Message r = reply(m, Status::Ok);
            r.devices = c.devices();
            return p->send(r);
        }
        case wire::Type::GetProperty: {
            wire::Message r = reply(m, Status::Ok);
            // An unknown property is still an Ok reply, with hasProperty left unset.
            if (auto v = c.property(m.object, m.name)) {
                r.hasProperty = true;
                r.property = *v;
            }
            return p->send(r);
        }
        case wire::Type::SetProperty: {
            const Error e = c.setProperty(m.object, m.name, m.value);
            return p->send(reply(m, e.status, e.description));
        }
        case wire::Type::StartStream: {
            const Error e = c.startStream(m.object);
            return p->send(reply(m, e.status, e.description));
        }
        case wire::Type::StopStream: {
            const Error e = c.stopStream(m.object);
            return p->send(reply(m, e.status, e.description));
        }
        case wire::Type::QueueFull: {
            wire::Message r = reply(m, Status::Ok);
            r.flag = c.queueFull(m.object);
            return p->send(r);
        }
        case wire::Type::Enqueue: {
            PixelBufferRef buffer;
            if (m.buffer.hasFd) {
                Status s = Status::Ok;
                buffer = PixelBuffer::adopt(fd, m.buffer.width, m.buffer.height, m.buffer.bytesPerRow, &s);
                fd = -1;
                if (!buffer)
                    return p->send(reply(m, s, "buffer refused"));
                // Limits how much memory one client can make the service hold. With 64 buffers
                // stored the next new one is refused, until a ForgetBuffer makes room.
                if (p->sinkBuffers.size() >= 64)
                    return p->send(reply(m, Status::Refused, "too many buffers"));
                p->sinkBuffers[m.buffer.id] = buffer;
            } else {
                auto it = p->sinkBuffers.find(m.buffer.id);
                // The client named a buffer by id alone, but its descriptor never came or the
                // buffer was forgotten.
                if (it == p->sinkBuffers.end())
                    return p->send(reply(m, Status::NotFound, "unknown buffer"));
                buffer = it->second;
            }
            auto lease = std::make_shared<Lease>();
            lease->peer = p;
            lease->id = m.buffer.id;
            lease->buffer = buffer;
            SampleBuffer sb;
            // Points at the pixels but shares ownership of the lease, so the host's last copy
            // going away sends BufferReleased to the client.
            sb.image = PixelBufferRef(lease, buffer.get());
            sb.format = {kPixelFormatBGRA, buffer->width(), buffer->height()};
            sb.timing = {m.presentationNs, m.presentationValid};
            lease.reset();
            const Status s = c.enqueue(m.object, sb);
            // Our own copy goes before the reply. If the host kept none, BufferReleased is sent
            // first and the client has dropped its hold by the time its enqueue() returns.
            sb = {};
            return p->send(reply(m, s));
        }
        // ReleaseFrame and ForgetBuffer get no reply, as the client sends them without waiting for
        // one.
        case wire::Type::ReleaseFrame: p->frameRead(m.buffer.id); return true;
        // Removes only the table's reference; a sample still in use keeps the buffer through its
        // lease.
        case wire::Type::ForgetBuffer: p->sinkBuffers.erase(m.buffer.id); return true;
        default: return false;  // events do not come from clients
        }
    }

    void loop()
    {
        for (;;) {
            // Rebuilt on each turn because peers come and go. Slot 0 is the wake-up, slot 1 the
            // listening socket, and peers start at 2.
            std::vector<pollfd> fds{{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
            for (auto& [fd, p] : peers)
                fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Looked at first, so a stop is not held up by waiting clients.
            if (fds[0].revents)
                return;
            // A peer accepted here is not in fds yet and gets its turn after the next poll.
            if (fds[1].revents & POLLIN)
                accept();
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                auto it = peers.find(fds[i].fd);
                if (it == peers.end())
                    continue;
                // A copy, so the peer outlives its removal from the map in drop().
                std::shared_ptr<Peer> p = it->second;
                // One message per peer and turn, so a busy client cannot shut the others out.
                // Hang-ups and errors come here too, and the receive then finds the end of the
                // stream.
                detail::Received r = detail::receiveDatagram(p->fd);
                if (r.closed) {
                    drop(p);
                    continue;
                }
                auto m = r.malformed ? std::nullopt : wire::decode(r.bytes.data(), r.bytes.size());
                // Without a decoded message there is no request id to answer, so the client is
                // dropped instead of getting an error.
                if (!m) {
                    if (r.fd >= 0)
                        close(r.fd);
                    log("dropped a client that sent a malformed message");
                    drop(p);
                    continue;
                }
                if (!handle(p, *m, r.fd))
                    drop(p);
            }
        }
    }
};

SocketService::SocketService() : impl_(std::make_unique<Impl>()) {}
SocketService::~SocketService() = default;

std::shared_ptr<SocketService> SocketService::create()
{
    return std::shared_ptr<SocketService>(new SocketService());
}

std::shared_ptr<InProcessHost> SocketService::host() const
{
    return impl_->host;
}

// Can be repeated, and destroying the service does the same.
void SocketService::stop()
{
    impl_->shutdown();
}

// The order matters: the lock comes before the old socket file is touched, and the thread starts
// last, when the token and the provider are in place. Clients that connect earlier wait in the
// listen queue until then.
Error SocketService::publish(const std::shared_ptr<Provider>& provider)
{
    std::string why;
    auto paths = socketPaths(&why);
    if (!paths)
        return Error::make(Status::Failed, why);
    if (!ensurePrivateFolder(paths->folder, &why))
        return Error::make(Status::Refused, why);
    Impl& d = *impl_;
    d.lockFd = open(paths->lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (d.lockFd < 0)
        return Error::make(Status::Failed, paths->lock + ": " + std::strerror(errno));
    // LOCK_NB makes a second service fail at once instead of waiting. The kernel drops the lock
    // when its process ends, so a lock file left behind does not stop the next start.
    if (flock(d.lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(d.lockFd);
        d.lockFd = -1;
        return Error::make(Status::AlreadyExists, "a camera extension is already running");
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (paths->socket.size() >= sizeof addr.sun_path)
        return Error::make(Status::Failed, "socket path too long");
    std::memcpy(addr.sun_path, paths->socket.c_str(), paths->socket.size() + 1);
    // With the lock held, a socket file found here is a leftover from an earlier run, and bind()
    // would fail on it.
    unlink(paths->socket.c_str());
    d.listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // The mode is set between bind() and listen(), so it is in place before a client can connect.
    if (d.listenFd < 0 || bind(d.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(paths->socket.c_str(), 0600) != 0 || listen(d.listenFd, 16) != 0) {
        // Taken before shutdown(), whose calls may change errno.
        const std::string e = std::strerror(errno);
        d.shutdown();
        return Error::make(Status::Failed, paths->socket + ": " + e);
    }
    d.socketPath = paths->socket;
    d.token = randomToken();
    const std::string tokenPath = sinkTokenPath();
    // Each publish() writes a new token, so one read from an earlier run no longer matches.
    if (d.token.empty() || tokenPath.empty() || !writeToken(tokenPath, d.token)) {
        d.shutdown();
        return Error::make(Status::Failed, "cannot write the sink token");
    }
    Error e = d.host->publish(provider);
    if (!e.ok()) {
        d.shutdown();
        return e;
    }
    // Must exist before the thread starts, since loop() polls it.
    d.wakeFd = eventfd(0, EFD_CLOEXEC);
    // The plain reference holds because Impl's destructor joins the thread before the members go.
    d.thread = std::thread([&d] { d.loop(); });
    return Error::none();
}

}  // namespace vn::vcam
