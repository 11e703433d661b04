#include "VcamExtension.h"

#include "VcamHost.h"
#include "VnLockedAccess.h"

#include <algorithm>
#include <utility>

namespace vn::vcam {

// --- Stream ---------------------------------------------------------------------------

Stream::Stream(std::string name, std::string uuid, Direction direction, ClockType, StreamSource* source)
    : name_(std::move(name)), uuid_(std::move(uuid)), direction_(direction), source_(source)
{}

Stream::~Stream() = default;

VN_LOCKED_SETTER(Stream::setListener, std::shared_ptr<Listener>, mutex_, listener_)

void Stream::sendSampleBuffer(const SampleBuffer& buffer, uint32_t discontinuity, uint64_t hostTimeNs)
{
    std::shared_ptr<Listener> listener;
    {
        LockGuard<Mutex> lock(mutex_);
        listener = listener_;
    }
    if (listener && listener->sample)
        listener->sample(buffer, discontinuity, hostTimeNs);
}

void Stream::notifyScheduledOutputChanged(const ScheduledOutput& output)
{
    std::shared_ptr<Listener> listener;
    {
        LockGuard<Mutex> lock(mutex_);
        listener = listener_;
    }
    if (listener && listener->scheduledOutput)
        listener->scheduledOutput(output);
}

void Stream::consumeSampleBufferFromClient(const ClientRef& client, ConsumeCompletion completion)
{
    std::optional<SampleBuffer> ready;
    {
        LockGuard<Mutex> lock(mutex_);
        if (pending_) {
            // One request at a time.
            ready.reset();
        } else {
            ++requests_;
            if (!queue_.empty() && queueClient_ == client) {
                ready = std::move(queue_.front());
                queue_.pop_front();
            } else {
                pending_ = std::move(completion);
                pendingClient_ = client;
                return;
            }
        }
    }
    if (!ready) {
        completion(std::nullopt, 0, 0, false, Error::make(Status::Failed, "a request is already pending"));
        return;
    }
    const uint64_t seq = ready->sequence;
    completion(std::move(ready), seq, 0, false, std::nullopt);
}

Status Stream::enqueueFromClient(const ClientRef& client, SampleBuffer buffer)
{
    std::optional<ConsumeCompletion> completion;
    {
        LockGuard<Mutex> lock(mutex_);
        if (direction_ != Direction::Sink)
            return Status::InvalidArgument;
        if (queue_.size() >= kSinkQueueCapacity)
            return Status::QueueFull;
        buffer.sequence = nextSequence_++;
        if (pending_ && pendingClient_ == client) {
            completion = std::move(pending_);
            pending_.reset();
            pendingClient_.reset();
        } else {
            queueClient_ = client;
            queue_.push_back(std::move(buffer));
            return Status::Ok;
        }
    }
    const uint64_t seq = buffer.sequence;
    (*completion)(std::move(buffer), seq, 0, false, std::nullopt);
    return Status::Ok;
}

VN_LOCKED_GETTER(bool Stream::queueFull, mutex_, queue_.size() >= kSinkQueueCapacity)

void Stream::clientStopped(const ClientRef& client, bool gone)
{
    std::optional<ConsumeCompletion> completion;
    {
        LockGuard<Mutex> lock(mutex_);
        if (queueClient_ == client) {
            queue_.clear();
            queueClient_.reset();
        }
        if (pending_ && pendingClient_ == client) {
            completion = std::move(pending_);
            pending_.reset();
            pendingClient_.reset();
        }
    }
    if (!completion)
        return;
    if (gone)
        (*completion)(std::nullopt, 0, 0, false, Error::make(Status::Disconnected, "client disconnected"));
    else
        (*completion)(std::nullopt, 0, 0, false, std::nullopt);
}

VN_LOCKED_GETTER(int Stream::pendingRequests, mutex_, pending_ ? 1 : 0)

VN_LOCKED_GETTER(uint64_t Stream::requestsMade, mutex_, requests_)

// --- Device ---------------------------------------------------------------------------

Device::Device(std::string name, std::string uuid, std::optional<std::string> legacyId, DeviceSource* source)
    : name_(std::move(name)), uuid_(std::move(uuid)), legacyId_(std::move(legacyId)), source_(source)
{}

Error Device::addStream(const StreamRef& stream)
{
    std::function<void(const StreamRef&, bool)> observer;
    {
        LockGuard<Mutex> lock(mutex_);
        if (failNext_)
            return *std::exchange(failNext_, std::nullopt);
        if (!stream)
            return Error::make(Status::InvalidArgument, "no stream");
        for (const auto& s : streams_)
            if (s == stream || s->uuid() == stream->uuid())
                return Error::make(Status::AlreadyExists, "stream " + stream->uuid() + " is already on the device");
        streams_.push_back(stream);
        observer = observer_;
    }
    if (observer)
        observer(stream, true);
    return Error::none();
}

Error Device::removeStream(const StreamRef& stream)
{
    std::function<void(const StreamRef&, bool)> observer;
    {
        LockGuard<Mutex> lock(mutex_);
        if (failNext_)
            return *std::exchange(failNext_, std::nullopt);
        auto it = std::find(streams_.begin(), streams_.end(), stream);
        if (it == streams_.end())
            return Error::make(Status::NotFound, "stream is not on the device");
        streams_.erase(it);
        observer = observer_;
    }
    if (observer)
        observer(stream, false);
    return Error::none();
}

VN_LOCKED_GETTER(std::vector<StreamRef> Device::streams, mutex_, streams_)

VN_LOCKED_SETTER(Device::failNextStreamChange, Error, mutex_, failNext_)

VN_LOCKED_SETTER(Device::setStreamsObserver, std::function<void(const StreamRef&, bool)>, mutex_, observer_)

// --- Provider -------------------------------------------------------------------------

Provider::Provider(ProviderSource* source, SerialQueue* clientQueue) : source_(source), clientQueue_(clientQueue) {}

Error Provider::addDevice(const DeviceRef& device)
{
    LockGuard<Mutex> lock(mutex_);
    if (failNext_)
        return *std::exchange(failNext_, std::nullopt);
    if (!device)
        return Error::make(Status::InvalidArgument, "no device");
    for (const auto& d : devices_)
        if (d->uuid() == device->uuid())
            return Error::make(Status::AlreadyExists, "device " + device->uuid() + " is already added");
    devices_.push_back(device);
    return Error::none();
}

Error Provider::removeDevice(const DeviceRef& device)
{
    LockGuard<Mutex> lock(mutex_);
    auto it = std::find(devices_.begin(), devices_.end(), device);
    if (it == devices_.end())
        return Error::make(Status::NotFound, "device is not added");
    devices_.erase(it);
    return Error::none();
}

VN_LOCKED_GETTER(std::vector<DeviceRef> Provider::devices, mutex_, devices_)

VN_LOCKED_SETTER(Provider::failNextAddDevice, Error, mutex_, failNext_)

Error Provider::startService(const std::shared_ptr<Provider>& provider)
{
    std::shared_ptr<ServiceBackend> backend = serviceBackendSlot().get();
    if (!backend)
        return Error::make(Status::Failed, "no camera service backend");
    return backend->publish(provider);
}

}  // namespace vn::vcam
