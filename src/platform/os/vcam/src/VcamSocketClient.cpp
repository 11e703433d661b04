/*
 * Client side of the camera connection: Connection calls become datagrams on a local socket, and
 * incoming datagrams become replies or handler calls. request() numbers a message, sends it and
 * sleeps; the reader thread receives the answer, files it under that number and wakes the caller.
 * The reader must therefore be started before the first request, and a handler, which runs on the
 * reader thread, must not wait for a reply itself. mutex_ guards the state shared between callers
 * and reader. Callers get a handle whose destruction shuts the socket down and ends the reader.
 */
#include "VcamSocket.h"
#include "VcamSocketCommon.h"
#include "VnMutex.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vn::vcam {

namespace {

class SocketConnection;

// Holds a source frame while the client reads it; tells the extension when done.
struct FrameLease {
    // Weak, so a frame that a client keeps for long does not hold the connection open.
    std::weak_ptr<SocketConnection> connection;
    uint64_t id;
    PixelBufferRef buffer;
    ~FrameLease();
};

class SocketConnection final : public Connection, public std::enable_shared_from_this<SocketConnection> {
public:
    explicit SocketConnection(int fd) : fd_(fd) {}
    // The descriptor is closed only here. close() merely shuts the socket down, so the number
    // cannot be reused for something else while a thread still sends or receives on it.
    ~SocketConnection() override { ::close(fd_); }

    // The reader keeps the connection alive while it handles a message.
    void startReader()
    {
        // The loop holds a strong reference across the blocking receive. Dropping the outside
        // references is thus not enough to end the thread; closeAndJoin() has to shut the socket
        // down to wake it.
        std::weak_ptr<SocketConnection> weak = shared_from_this();
        reader_ = std::thread([weak] {
            for (;;) {
                auto self = weak.lock();
                if (!self || !self->readOnce())
                    break;
            }
            // Runs on the reader thread after its last message, so the disconnected handler comes
            // after the frames and events that were read before it.
            if (auto self = weak.lock())
                self->finish();
        });
    }
    // Closes and waits for the reader (which may be the calling thread).
    void closeAndJoin()
    {
        close();
        if (!reader_.joinable())
            return;
        // A handler may drop the last handle on the reader thread. A thread cannot join itself, so
        // it is detached and leaves its loop at the next receive, as the socket is already shut
        // down.
        if (reader_.get_id() == std::this_thread::get_id())
            reader_.detach();
        else
            reader_.join();
    }

    // Returns nothing if the connection is closed, the send fails or no reply comes within ten
    // seconds. mutex_ stays held from choosing the id until the wait begins, so requests leave in
    // id order and the reader cannot file a reply unnoticed in between.
    std::optional<wire::Message> request(wire::Message m, int passFd = -1)
    {
        UniqueLock lock(mutex_);
        if (closed_)
            return std::nullopt;
        m.requestId = nextRequest_++;
        const uint32_t id = m.requestId;
        if (!detail::sendDatagram(fd_, wire::encode(m), passFd, true))
            return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Several callers can wait at once. Each is woken for every reply and looks for its own
        // id, with one fixed deadline however often it wakes.
        while (!replies_.count(id) && !closed_)
            if (cv_.wait_until(lock.native(), deadline) == std::cv_status::timeout)
                break;
        // Looked up even after a timeout, so a reply that came in at the deadline is still used.
        auto it = replies_.find(id);
        if (it == replies_.end())
            return std::nullopt;
        wire::Message r = std::move(it->second);
        replies_.erase(it);
        return r;
    }

    std::vector<DeviceInfo> devices() override
    {
        wire::Message m;
        m.type = wire::Type::ListDevices;
        auto r = request(m);
        // An empty list can mean a lost connection as well as no devices.
        return r ? r->devices : std::vector<DeviceInfo>{};
    }

    std::optional<PropertyState> property(const std::string& object, const std::string& name) override
    {
        wire::Message m;
        m.type = wire::Type::GetProperty;
        m.object = object;
        m.name = name;
        auto r = request(m);
        // A lost connection and an unknown property look the same to the caller.
        if (!r || !r->hasProperty)
            return std::nullopt;
        return r->property;
    }

    Error setProperty(const std::string& object, const std::string& name, const PropertyValue& value) override
    {
        wire::Message m;
        m.type = wire::Type::SetProperty;
        m.object = object;
        m.name = name;
        m.value = value;
        return statusOf(request(m));
    }

    Error startStream(const std::string& stream) override { return simple(wire::Type::StartStream, stream); }
    Error stopStream(const std::string& stream) override { return simple(wire::Type::StopStream, stream); }

    // Passes the buffer's descriptor the first time an id is seen and only the id afterwards. For
    // a buffer with id 7, the first call sends hasFd true with the descriptor, the second sends
    // false with -1.
    Status enqueue(const std::string& stream, const SampleBuffer& b) override
    {
        if (!b.image)
            return Status::InvalidArgument;
        const uint64_t id = b.image->id();
        bool first = false;
        std::vector<uint64_t> forget;
        {
            LockGuard<Mutex> lock(mutex_);
            // Buffers that have died are collected under the lock, and their messages are sent
            // after it is released. They go out before the Enqueue, so the extension frees their
            // places in its limited table before it sees a new buffer. A buffer in inUse_ has a
            // strong reference and cannot expire here.
            for (auto it = known_.begin(); it != known_.end();) {
                if (it->second.expired()) {
                    forget.push_back(it->first);
                    it = known_.erase(it);
                } else {
                    ++it;
                }
            }
            // Must be read before the entry is added, or a new buffer would look known and its
            // descriptor would not be sent.
            first = !known_.count(id);
            if (first)
                known_[id] = b.image;
            inUse_[id] = b.image;  // until the extension releases it
        }
        for (uint64_t f : forget) {
            wire::Message m;
            m.type = wire::Type::ForgetBuffer;
            m.buffer.id = f;
            detail::sendDatagram(fd_, wire::encode(m), -1, true);
        }
        wire::Message m;
        m.type = wire::Type::Enqueue;
        m.object = stream;
        m.buffer = {id, b.image->width(), b.image->height(), b.image->bytesPerRow(), first};
        m.presentationNs = b.timing.presentationNs;
        m.presentationValid = b.timing.presentationValid;
        auto r = request(m, first ? b.image->fd() : -1);
        if (!r) {
            LockGuard<Mutex> lock(mutex_);
            // It is unknown whether the extension got the descriptor, so the next enqueue of this
            // id passes it again.
            known_.erase(id);
            return Status::Disconnected;
        }
        return r->status;
    }

    bool queueFull(const std::string& stream) override
    {
        wire::Message m;
        m.type = wire::Type::QueueFull;
        m.object = stream;
        auto r = request(m);
        // A lost connection reads as not full; the enqueue that follows then reports it.
        return r && r->flag;
    }

    void setHandlers(std::shared_ptr<Handlers> handlers) override
    {
        LockGuard<Mutex> lock(mutex_);
        handlers_ = std::move(handlers);
    }

    // Can be called repeatedly and from several threads; only the first call acts. The shutdown
    // wakes the reader from its receive, and the notify lets waiting requests see closed_.
    void close() override
    {
        {
            LockGuard<Mutex> lock(mutex_);
            if (closed_)
                return;
            closed_ = true;
        }
        shutdown(fd_, SHUT_RDWR);
        cv_.notify_all();
    }

    // Buffers of ours the extension still holds.
    size_t inUse() const
    {
        LockGuard<Mutex> lock(mutex_);
        return inUse_.size();
    }

    // Sends without waiting, because it is reached from the lease's destructor on whichever thread
    // lets the frame go.
    void frameDone(uint64_t id)
    {
        wire::Message m;
        m.type = wire::Type::ReleaseFrame;
        m.buffer.id = id;
        detail::sendDatagram(fd_, wire::encode(m), -1, false);
    }

private:
    Error simple(wire::Type type, const std::string& object)
    {
        wire::Message m;
        m.type = type;
        m.object = object;
        return statusOf(request(m));
    }
    // A timeout counts as Disconnected too, since request() returns nothing in both cases.
    static Error statusOf(const std::optional<wire::Message>& r)
    {
        if (!r)
            return Error::make(Status::Disconnected, "the camera extension went away");
        return Error{r->status, r->description};
    }

    // Hands out a reference so that the handlers are called with mutex_ released. A handler may
    // then call methods that lock it, and setHandlers() can replace the set during a call.
    std::shared_ptr<Handlers> handlers() const
    {
        LockGuard<Mutex> lock(mutex_);
        return handlers_;
    }

    // False at the end of the stream.
    bool readOnce()
    {
        detail::Received r = detail::receiveDatagram(fd_);
        if (r.closed)
            return false;
        auto m = r.malformed ? std::nullopt : wire::decode(r.bytes.data(), r.bytes.size());
        // A descriptor is accepted only with a Frame that announces one; otherwise it is closed
        // here, or it would leak. A stray descriptor costs just that message, while a message that
        // cannot be decoded ends the connection.
        if (!m || (r.fd >= 0 && !(m->type == wire::Type::Frame && m->buffer.hasFd))) {
            if (r.fd >= 0)
                ::close(r.fd);
            if (!m) {
                detail::log("the camera extension sent a malformed message");
                return false;
            }
            return true;
        }
        dispatch(*m, r.fd);
        return true;
    }

    // Also reached after our own close(), so the disconnected handler does not prove that the
    // extension went away. closed_ is set under the lock so that a request about to wait cannot
    // miss the wake-up.
    void finish()
    {
        {
            LockGuard<Mutex> lock(mutex_);
            closed_ = true;
        }
        cv_.notify_all();
        if (auto h = handlers(); h && h->disconnected)
            h->disconnected();
    }

    void dispatch(wire::Message& m, int fd)
    {
        switch (m.type) {
        case wire::Type::Reply: {
            {
                LockGuard<Mutex> lock(mutex_);
                replies_[m.requestId] = std::move(m);
            }
            cv_.notify_all();
            return;
        }
        case wire::Type::Frame: {
            PixelBufferRef buffer;
            // The first frame from a buffer brings its memory, which stays in frames_ under the
            // extension's id. Later frames name the id alone, until ForgetFrameBuffer removes the
            // entry.
            if (m.buffer.hasFd) {
                Status s = Status::Ok;
                buffer = PixelBuffer::adopt(fd, m.buffer.width, m.buffer.height, m.buffer.bytesPerRow, &s);
                if (!buffer) {
                    detail::log("refused a frame buffer from the camera extension");
                    // A frame that is not passed on must still be reported as done. The service
                    // counts unread frames and sends no more once three are open.
                    frameDone(m.buffer.id);
                    return;
                }
                LockGuard<Mutex> lock(mutex_);
                frames_[m.buffer.id] = buffer;
            } else {
                LockGuard<Mutex> lock(mutex_);
                auto it = frames_.find(m.buffer.id);
                if (it != frames_.end())
                    buffer = it->second;
            }
            // Catches an id that was never announced, and a message whose size differs from that
            // of the buffer stored earlier under the id.
            if (!buffer || buffer->width() != m.buffer.width || buffer->height() != m.buffer.height) {
                frameDone(m.buffer.id);
                return;
            }
            auto lease = std::make_shared<FrameLease>();
            lease->connection = weak_from_this();
            lease->id = m.buffer.id;
            lease->buffer = buffer;
            SampleBuffer sb;
            // This pointer refers to the pixels but shares ownership of the lease. When the last
            // copy of the image goes, the lease is destroyed and sends ReleaseFrame, so handlers
            // need no release call of their own.
            sb.image = PixelBufferRef(lease, buffer.get());
            // From here on the sample holds the only reference. If there is no frame handler, the
            // frame is given back as soon as sb goes out of scope.
            lease.reset();
            sb.format = {kPixelFormatBGRA, buffer->width(), buffer->height()};
            sb.timing = {m.presentationNs, m.presentationValid};
            if (auto h = handlers(); h && h->frame)
                h->frame(m.object, sb);
            return;
        }
        case wire::Type::ForgetFrameBuffer: {
            LockGuard<Mutex> lock(mutex_);
            // Only the table's reference goes. Frames still being read keep the buffer through
            // their leases.
            frames_.erase(m.buffer.id);
            return;
        }
        case wire::Type::BufferReleased: {
            LockGuard<Mutex> lock(mutex_);
            // Gives up the reference that enqueue() took. Once the owner drops the buffer too, its
            // entry in known_ expires and the next enqueue() sends ForgetBuffer.
            inUse_.erase(m.buffer.id);
            return;
        }
        case wire::Type::ScheduledOutput:
            if (auto h = handlers(); h && h->scheduledOutput)
                h->scheduledOutput(m.object, {m.sequence, m.hostTimeNs});
            return;
        case wire::Type::StreamsChanged:
            if (auto h = handlers(); h && h->streamsChanged)
                h->streamsChanged();
            return;
        default: return;
        }
    }

    const int fd_;
    std::thread reader_;
    mutable Mutex mutex_;
    std::condition_variable cv_;
    bool closed_ VN_GUARDED_BY(mutex_) = false;
    uint32_t nextRequest_ VN_GUARDED_BY(mutex_) = 1;
    // Keyed by request id; filed by the reader and taken out by the caller waiting in request().
    std::map<uint32_t, wire::Message> replies_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<Handlers> handlers_ VN_GUARDED_BY(mutex_);
    // Buffers whose descriptor the extension was sent. Weak, so that this table does not keep them
    // alive.
    std::map<uint64_t, std::weak_ptr<PixelBuffer>> known_ VN_GUARDED_BY(mutex_);
    std::map<uint64_t, PixelBufferRef> inUse_ VN_GUARDED_BY(mutex_);
    // Buffers of the extension under its own ids, which are unrelated to the ids in known_ and
    // inUse_.
    std::map<uint64_t, PixelBufferRef> frames_ VN_GUARDED_BY(mutex_);
};

// What callers hold: closing it ends the reader.
class ConnectionHandle final : public Connection {
public:
    explicit ConnectionHandle(std::shared_ptr<SocketConnection> c) : c_(std::move(c)) {}
    // The handle is a separate object because the reader holds the connection itself while it
    // waits, so the connection's own destructor could not be what stops it.
    ~ConnectionHandle() override { c_->closeAndJoin(); }
    std::vector<DeviceInfo> devices() override { return c_->devices(); }
    std::optional<PropertyState> property(const std::string& o, const std::string& n) override
    {
        return c_->property(o, n);
    }
    Error setProperty(const std::string& o, const std::string& n, const PropertyValue& v) override
    {
        return c_->setProperty(o, n, v);
    }
    Error startStream(const std::string& s) override { return c_->startStream(s); }
    Error stopStream(const std::string& s) override { return c_->stopStream(s); }
    Status enqueue(const std::string& s, const SampleBuffer& b) override { return c_->enqueue(s, b); }
    bool queueFull(const std::string& s) override { return c_->queueFull(s); }
    void setHandlers(std::shared_ptr<Handlers> h) override { c_->setHandlers(std::move(h)); }
    void close() override { c_->close(); }

private:
    std::shared_ptr<SocketConnection> c_;
};

// Does nothing once the connection is gone. Defined down here because the call needs the complete
// SocketConnection type.
FrameLease::~FrameLease()
{
    if (auto c = connection.lock())
        c->frameDone(id);
}

}  // namespace

// Returns null on failure and puts the reason in *error if error is given. The folder is checked
// before connecting, the other end's user right after, and Hello is sent only when both pass.
std::shared_ptr<Connection> connectToService(wire::Role role, std::string* error)
{
    auto fail = [error](std::string why) -> std::shared_ptr<Connection> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    std::string why;
    auto paths = socketPaths(&why);
    if (!paths)
        return fail(why);
    if (!checkPrivateFolder(paths->folder, &why))
        return fail(why);
    // SOCK_SEQPACKET keeps message borders: one send is one receive, so no length prefix is
    // needed.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(std::strerror(errno));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy below includes the ending zero, hence >=. With a sun_path of 108 bytes, the longest
    // path that fits has 107 characters.
    if (paths->socket.size() >= sizeof addr.sun_path) {
        ::close(fd);
        return fail("socket path too long");
    }
    std::memcpy(addr.sun_path, paths->socket.c_str(), paths->socket.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Read before close(), which may change errno.
        const std::string e = std::strerror(errno);
        ::close(fd);
        return fail(paths->socket + ": " + e);
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
        ::close(fd);
        return fail("the camera extension runs as another user");
    }
    // From here the connection owns fd; the failure paths above had to close it themselves.
    auto c = std::make_shared<SocketConnection>(fd);
    c->startReader();
    wire::Message hello;
    hello.type = wire::Type::Hello;
    hello.role = role;
    // If the token file cannot be read the token stays empty. Hello is still sent, and the service
    // then does not mark this client as a token holder.
    if (role == wire::Role::SinkClient) {
        std::ifstream in(sinkTokenPath());
        std::getline(in, hello.token);
    }
    // Made before the Hello, so that a failed return destroys it, which shuts the socket down and
    // joins the reader.
    auto handle = std::make_shared<ConnectionHandle>(c);
    auto r = c->request(hello);
    if (!r || r->status != Status::Ok)
        return fail(r ? r->description : "the camera extension closed the connection");
    return handle;
}

}  // namespace vn::vcam
