#pragma once

// The client side of the camera layer and the host that serves it. A client process
// (the desktop application feeding the sink, or an application reading the camera)
// holds a Connection: it lists devices and streams, reads and writes properties,
// starts and stops streams, enqueues buffers into a sink and receives the frames of
// the source streams it started.
//
// InProcessHost serves connections inside the extension's own process (tests, and the
// socket service, which is one connection per peer on top of it).

#include "VcamExtension.h"
#include "VnBackends.h"
#include "VnMutex.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vn::vcam {

struct StreamInfo {
    std::string uuid;
    std::string name;
    Direction direction = Direction::Source;
    std::vector<StreamFormat> formats;
};

struct DeviceInfo {
    std::string uuid;
    std::string name;
    std::vector<StreamInfo> streams;
};

class Connection {
public:
    struct Handlers {
        // A frame of a source stream this connection started. Any thread.
        std::function<void(const std::string& stream, const SampleBuffer&)> frame;
        // The sink consumed the buffer of this sequence.
        std::function<void(const std::string& stream, const ScheduledOutput&)> scheduledOutput;
        // A device's streams were removed or added (started streams are then stopped).
        std::function<void()> streamsChanged;
        // The extension went away.
        std::function<void()> disconnected;
    };

    virtual ~Connection() = default;
    virtual std::vector<DeviceInfo> devices() = 0;
    // object: "" for the provider, else a device or stream id.
    virtual std::optional<PropertyState> property(const std::string& object, const std::string& name) = 0;
    virtual Error setProperty(const std::string& object, const std::string& name, const PropertyValue& value) = 0;
    virtual Error startStream(const std::string& stream) = 0;
    virtual Error stopStream(const std::string& stream) = 0;
    // Sink streams: QueueFull while the queue holds a buffer; NotStarted before start.
    virtual Status enqueue(const std::string& stream, const SampleBuffer& buffer) = 0;
    virtual bool queueFull(const std::string& stream) = 0;
    virtual void setHandlers(std::shared_ptr<Handlers> handlers) = 0;
    // Stops what this connection started and leaves. Also done by the destructor.
    virtual void close() = 0;
};

class InProcessHost final : public ServiceBackend, public std::enable_shared_from_this<InProcessHost> {
public:
    static std::shared_ptr<InProcessHost> create();

    // One provider per host; a second one is refused (AlreadyExists).
    Error publish(const std::shared_ptr<Provider>& provider) override VN_EXCLUDES(mutex_);
    std::shared_ptr<Provider> provider() const VN_EXCLUDES(mutex_);
    // Null when nothing is published or the provider refuses the client.
    std::shared_ptr<Connection> connect(Client client) VN_EXCLUDES(mutex_);
    // Frames and notices of one stream, delivered to every connection that started it.
    void deliverSample(const std::string& stream, const SampleBuffer& buffer) VN_EXCLUDES(mutex_);
    void deliverScheduledOutput(const std::string& stream, const ScheduledOutput& output) VN_EXCLUDES(mutex_);
    void streamsChanged() VN_EXCLUDES(mutex_);

private:
    friend class HostConnection;
    InProcessHost() = default;
    void attach(const StreamRef& stream) VN_EXCLUDES(mutex_);
    void subscribe(const std::string& stream, class HostConnection* connection, bool on) VN_EXCLUDES(mutex_);
    void forget(class HostConnection* connection) VN_EXCLUDES(mutex_);
    // The handlers of every connection that started the stream.
    std::vector<std::shared_ptr<Connection::Handlers>> subscriberHandlers(const std::string& stream) const
        VN_EXCLUDES(mutex_);

    mutable Mutex mutex_;
    std::shared_ptr<Provider> provider_ VN_GUARDED_BY(mutex_);
    std::map<std::string, std::set<class HostConnection*>> subscribers_ VN_GUARDED_BY(mutex_);
    std::set<class HostConnection*> connections_ VN_GUARDED_BY(mutex_);
    std::vector<std::weak_ptr<Stream>> attached_ VN_GUARDED_BY(mutex_);
};

// The process's service backend: the socket service unless one is installed (tests
// install an InProcessHost).
vn::os::BackendSlot<ServiceBackend>& serviceBackendSlot();

}  // namespace vn::vcam
