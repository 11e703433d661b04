#pragma once

// The extension side of the camera layer: a provider publishes devices, a device
// holds streams, and each object answers through a source the extension implements.
// Source streams send sample buffers to the clients that started them; sink streams
// take sample buffers from a client's buffer queue, one request at a time.
//
// The host (the in-process one, or the socket service) calls the sources on the
// thread of the client call it serves; sources keep their own state safe.

#include "VcamPixelBuffer.h"
#include "VcamQueue.h"
#include "VcamTypes.h"
#include "VnMutex.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vn::vcam {

// A connected client process.
struct Client {
    uint64_t id = 0;
    int32_t pid = 0;
    uint32_t uid = 0;
    // Set for the one client that proved it holds the sink token.
    bool sinkToken = false;
};
using ClientRef = std::shared_ptr<const Client>;

class ProviderSource {
public:
    virtual ~ProviderSource() = default;
    virtual Error connect(const ClientRef& client) = 0;
    virtual void disconnect(const ClientRef& client) = 0;
    virtual PropertyNames availableProperties() = 0;
    virtual PropertyStates providerProperties(const PropertyNames& names) = 0;
    virtual Error setProviderProperties(const PropertyValues& values) = 0;
};

class DeviceSource {
public:
    virtual ~DeviceSource() = default;
    virtual PropertyNames availableProperties() = 0;
    virtual PropertyStates deviceProperties(const PropertyNames& names) = 0;
    virtual Error setDeviceProperties(const PropertyValues& values) = 0;
};

class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual std::vector<StreamFormat> formats() = 0;
    virtual PropertyNames availableProperties() = 0;
    virtual PropertyStates streamProperties(const PropertyNames& names) = 0;
    virtual Error setStreamProperties(const PropertyValues& values) = 0;
    virtual bool authorizedToStartStream(const ClientRef& client) = 0;
    virtual Error startStream() = 0;
    virtual Error stopStream() = 0;
};

struct ScheduledOutput {
    uint64_t sequence = 0;
    uint64_t hostTimeNs = 0;
};

class Stream {
public:
    // The completion of one request for a client buffer: a buffer (or none), its
    // sequence number, discontinuity flags, has-more, and an error when the request failed.
    using ConsumeCompletion = std::function<void(std::optional<SampleBuffer>, uint64_t sequence, uint32_t discontinuity,
                                                 bool hasMore, std::optional<Error>)>;
    // What the host hears from a stream.
    struct Listener {
        std::function<void(const SampleBuffer&, uint32_t discontinuity, uint64_t hostTimeNs)> sample;
        std::function<void(const ScheduledOutput&)> scheduledOutput;
    };

    static constexpr size_t kSinkQueueCapacity = 1;

    // The source is not owned (it owns the stream) and must outlive it.
    Stream(std::string name, std::string uuid, Direction direction, ClockType clock, StreamSource* source);
    ~Stream();

    const std::string& name() const { return name_; }
    const std::string& uuid() const { return uuid_; }
    Direction direction() const { return direction_; }
    StreamSource* source() const { return source_; }

    // Source streams: hands a frame to the clients that started the stream.
    void sendSampleBuffer(const SampleBuffer& buffer, uint32_t discontinuity, uint64_t hostTimeNs);
    // Sink streams: asks for the client's next buffer; the completion runs when one is
    // queued, at once when one waits, or with an error when the client is gone. One
    // request at a time: a second one while one is pending fails with Failed.
    void consumeSampleBufferFromClient(const ClientRef& client, ConsumeCompletion completion) VN_EXCLUDES(mutex_);
    // Sink streams: tells the client that the buffer of `output.sequence` was consumed.
    void notifyScheduledOutputChanged(const ScheduledOutput& output);

    // --- host side ---
    void setListener(std::shared_ptr<Listener> listener) VN_EXCLUDES(mutex_);
    // A client buffer into the sink queue; QueueFull while the one slot is taken.
    Status enqueueFromClient(const ClientRef& client, SampleBuffer buffer) VN_EXCLUDES(mutex_);
    bool queueFull() const VN_EXCLUDES(mutex_);
    // The client stopped or went away: a pending request completes without a buffer
    // (stopped) or with an error (gone); queued buffers are dropped.
    void clientStopped(const ClientRef& client, bool gone) VN_EXCLUDES(mutex_);
    int pendingRequests() const VN_EXCLUDES(mutex_);
    uint64_t requestsMade() const VN_EXCLUDES(mutex_);

private:
    const std::string name_;
    const std::string uuid_;
    const Direction direction_;
    StreamSource* const source_;
    mutable Mutex mutex_;
    std::shared_ptr<Listener> listener_ VN_GUARDED_BY(mutex_);
    std::deque<SampleBuffer> queue_ VN_GUARDED_BY(mutex_);
    ClientRef queueClient_ VN_GUARDED_BY(mutex_);
    std::optional<ConsumeCompletion> pending_ VN_GUARDED_BY(mutex_);
    ClientRef pendingClient_ VN_GUARDED_BY(mutex_);
    uint64_t nextSequence_ VN_GUARDED_BY(mutex_) = 1;
    uint64_t requests_ VN_GUARDED_BY(mutex_) = 0;
};
using StreamRef = std::shared_ptr<Stream>;

class Device {
public:
    Device(std::string name, std::string uuid, std::optional<std::string> legacyId, DeviceSource* source);

    const std::string& name() const { return name_; }
    const std::string& uuid() const { return uuid_; }
    DeviceSource* source() const { return source_; }

    // AlreadyExists for a stream of the same id, NotFound for one not added.
    Error addStream(const StreamRef& stream) VN_EXCLUDES(mutex_);
    Error removeStream(const StreamRef& stream) VN_EXCLUDES(mutex_);
    std::vector<StreamRef> streams() const VN_EXCLUDES(mutex_);
    // Test hook: makes the next addStream or removeStream fail with this error.
    void failNextStreamChange(Error error) VN_EXCLUDES(mutex_);
    // Host side: told after each stream added (true) or removed (false).
    void setStreamsObserver(std::function<void(const StreamRef&, bool added)> observer) VN_EXCLUDES(mutex_);

private:
    const std::string name_;
    const std::string uuid_;
    const std::optional<std::string> legacyId_;
    DeviceSource* const source_;
    mutable Mutex mutex_;
    std::vector<StreamRef> streams_ VN_GUARDED_BY(mutex_);
    std::optional<Error> failNext_ VN_GUARDED_BY(mutex_);
    std::function<void(const StreamRef&, bool)> observer_ VN_GUARDED_BY(mutex_);
};
using DeviceRef = std::shared_ptr<Device>;

class Provider;

// Where a provider is published: the in-process host, or the socket service.
class ServiceBackend {
public:
    virtual ~ServiceBackend() = default;
    virtual Error publish(const std::shared_ptr<Provider>& provider) = 0;
};

class Provider {
public:
    // clientQueue may be null (the host's own threads then call the sources).
    Provider(ProviderSource* source, SerialQueue* clientQueue);

    ProviderSource* source() const { return source_; }
    SerialQueue* clientQueue() const { return clientQueue_; }

    Error addDevice(const DeviceRef& device) VN_EXCLUDES(mutex_);
    Error removeDevice(const DeviceRef& device) VN_EXCLUDES(mutex_);
    std::vector<DeviceRef> devices() const VN_EXCLUDES(mutex_);
    // Test hook: the next addDevice fails with this error.
    void failNextAddDevice(Error error) VN_EXCLUDES(mutex_);

    // Publishes the provider through the process's service backend (see VcamHost.h).
    static Error startService(const std::shared_ptr<Provider>& provider);

private:
    ProviderSource* const source_;
    SerialQueue* const clientQueue_;
    mutable Mutex mutex_;
    std::vector<DeviceRef> devices_ VN_GUARDED_BY(mutex_);
    std::optional<Error> failNext_ VN_GUARDED_BY(mutex_);
};

}  // namespace vn::vcam
