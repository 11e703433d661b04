#include "VcamHost.h"

#include "VcamSocket.h"
#include "VnLockedAccess.h"

#include <algorithm>

namespace vn::vcam {

namespace {

struct Found {
    DeviceRef device;
    StreamRef stream;
};

Found findObject(const std::shared_ptr<Provider>& provider, const std::string& id)
{
    if (!provider)
        return {};
    for (const auto& d : provider->devices()) {
        if (d->uuid() == id)
            return {d, nullptr};
        for (const auto& s : d->streams())
            if (s->uuid() == id)
                return {d, s};
    }
    return {};
}

}  // namespace

class HostConnection final : public Connection {
public:
    HostConnection(std::shared_ptr<InProcessHost> host, ClientRef client)
        : host_(std::move(host)), client_(std::move(client))
    {}
    ~HostConnection() override { close(); }

    std::vector<DeviceInfo> devices() override
    {
        std::vector<DeviceInfo> out;
        auto provider = host_->provider();
        if (!provider || closed())
            return out;
        for (const auto& d : provider->devices()) {
            DeviceInfo info{d->uuid(), d->name(), {}};
            for (const auto& s : d->streams())
                info.streams.push_back({s->uuid(), s->name(), s->direction(), s->source()->formats()});
            out.push_back(std::move(info));
        }
        return out;
    }

    std::optional<PropertyState> property(const std::string& object, const std::string& name) override
    {
        auto provider = host_->provider();
        if (!provider || closed())
            return std::nullopt;
        PropertyStates states;
        if (object.empty()) {
            states = provider->source()->providerProperties({name});
        } else {
            Found f = findObject(provider, object);
            if (f.stream)
                states = f.stream->source()->streamProperties({name});
            else if (f.device)
                states = f.device->source()->deviceProperties({name});
        }
        auto it = states.find(name);
        if (it == states.end())
            return std::nullopt;
        return it->second;
    }

    Error setProperty(const std::string& object, const std::string& name, const PropertyValue& value) override
    {
        auto provider = host_->provider();
        if (!provider || closed())
            return Error::make(Status::Disconnected, "not connected");
        const PropertyValues values{{name, value}};
        if (object.empty())
            return provider->source()->setProviderProperties(values);
        Found f = findObject(provider, object);
        if (f.stream)
            return f.stream->source()->setStreamProperties(values);
        if (f.device)
            return f.device->source()->setDeviceProperties(values);
        return Error::make(Status::NotFound, "no object " + object);
    }

    Error startStream(const std::string& id) override
    {
        if (closed())
            return Error::make(Status::Disconnected, "not connected");
        Found f = findObject(host_->provider(), id);
        if (!f.stream)
            return Error::make(Status::NotFound, "no stream " + id);
        {
            LockGuard<Mutex> lock(mutex_);
            if (started_.count(id))
                return Error::none();
        }
        if (!f.stream->source()->authorizedToStartStream(client_))
            return Error::make(Status::NotAuthorized, "not authorized to start the stream");
        host_->attach(f.stream);
        Error e = f.stream->source()->startStream();
        if (!e.ok())
            return e;
        {
            LockGuard<Mutex> lock(mutex_);
            started_[id] = f.stream;
        }
        host_->subscribe(id, this, true);
        return Error::none();
    }

    Error stopStream(const std::string& id) override
    {
        StreamRef stream;
        {
            LockGuard<Mutex> lock(mutex_);
            auto it = started_.find(id);
            if (it == started_.end())
                return Error::make(Status::NotStarted, "stream not started");
            stream = it->second.lock();
            started_.erase(it);
        }
        host_->subscribe(id, this, false);
        if (!stream)
            return Error::none();
        if (stream->direction() == Direction::Sink)
            stream->clientStopped(client_, false);
        return stream->source()->stopStream();
    }

    Status enqueue(const std::string& id, const SampleBuffer& buffer) override
    {
        StreamRef stream;
        {
            LockGuard<Mutex> lock(mutex_);
            auto it = started_.find(id);
            if (it != started_.end())
                stream = it->second.lock();
        }
        if (!stream)
            return Status::NotStarted;
        return stream->enqueueFromClient(client_, buffer);
    }

    bool queueFull(const std::string& id) override
    {
        LockGuard<Mutex> lock(mutex_);
        auto it = started_.find(id);
        StreamRef s = it == started_.end() ? nullptr : it->second.lock();
        return s && s->queueFull();
    }

    void setHandlers(std::shared_ptr<Handlers> handlers) override
    {
        LockGuard<Mutex> lock(mutex_);
        handlers_ = std::move(handlers);
    }

    void close() override
    {
        std::map<std::string, std::weak_ptr<Stream>> started;
        {
            LockGuard<Mutex> lock(mutex_);
            if (closed_)
                return;
            closed_ = true;
            started.swap(started_);
        }
        for (auto& [id, weak] : started) {
            host_->subscribe(id, this, false);
            if (StreamRef s = weak.lock()) {
                if (s->direction() == Direction::Sink)
                    s->clientStopped(client_, true);
                s->source()->stopStream();
            }
        }
        host_->forget(this);
        if (auto provider = host_->provider())
            provider->source()->disconnect(client_);
    }

    // --- from the host ---
    std::shared_ptr<Handlers> handlers() const
    {
        LockGuard<Mutex> lock(mutex_);
        return handlers_;
    }
    // The stream object was removed: it no longer counts as started here.
    void streamRemoved(const StreamRef& stream)
    {
        LockGuard<Mutex> lock(mutex_);
        for (auto it = started_.begin(); it != started_.end();) {
            StreamRef s = it->second.lock();
            if (!s || s == stream)
                it = started_.erase(it);
            else
                ++it;
        }
    }
    bool closed() const
    {
        LockGuard<Mutex> lock(mutex_);
        return closed_;
    }

private:
    std::shared_ptr<InProcessHost> host_;
    ClientRef client_;
    mutable Mutex mutex_;
    std::map<std::string, std::weak_ptr<Stream>> started_ VN_GUARDED_BY(mutex_);
    std::shared_ptr<Handlers> handlers_ VN_GUARDED_BY(mutex_);
    bool closed_ VN_GUARDED_BY(mutex_) = false;
};

std::shared_ptr<InProcessHost> InProcessHost::create()
{
    return std::shared_ptr<InProcessHost>(new InProcessHost());
}

Error InProcessHost::publish(const std::shared_ptr<Provider>& provider)
{
    if (!provider)
        return Error::make(Status::InvalidArgument, "no provider");
    {
        LockGuard<Mutex> lock(mutex_);
        if (provider_)
            return Error::make(Status::AlreadyExists, "a camera extension is already running");
        provider_ = provider;
    }
    std::weak_ptr<InProcessHost> weak = weak_from_this();
    for (const auto& d : provider->devices())
        d->setStreamsObserver([weak](const StreamRef& stream, bool added) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!added) {
                std::set<HostConnection*> conns;
                {
                    LockGuard<Mutex> lock(self->mutex_);
                    conns = self->connections_;
                    self->subscribers_.erase(stream->uuid());
                }
                for (auto* c : conns)
                    c->streamRemoved(stream);
                return;
            }
            self->streamsChanged();
        });
    return Error::none();
}

VN_LOCKED_GETTER(std::shared_ptr<Provider> InProcessHost::provider, mutex_, provider_)

std::shared_ptr<Connection> InProcessHost::connect(Client client)
{
    auto p = provider();
    if (!p)
        return nullptr;
    auto ref = std::make_shared<const Client>(client);
    if (!p->source()->connect(ref).ok())
        return nullptr;
    auto conn = std::make_shared<HostConnection>(shared_from_this(), ref);
    LockGuard<Mutex> lock(mutex_);
    connections_.insert(conn.get());
    return conn;
}

void InProcessHost::attach(const StreamRef& stream)
{
    {
        LockGuard<Mutex> lock(mutex_);
        for (const auto& w : attached_)
            if (w.lock() == stream)
                return;
        attached_.erase(std::remove_if(attached_.begin(), attached_.end(), [](auto& w) { return w.expired(); }),
                        attached_.end());
        attached_.push_back(stream);
    }
    std::weak_ptr<InProcessHost> weak = weak_from_this();
    auto listener = std::make_shared<Stream::Listener>();
    const std::string id = stream->uuid();
    listener->sample = [weak, id](const SampleBuffer& b, uint32_t, uint64_t) {
        if (auto self = weak.lock())
            self->deliverSample(id, b);
    };
    listener->scheduledOutput = [weak, id](const ScheduledOutput& o) {
        if (auto self = weak.lock())
            self->deliverScheduledOutput(id, o);
    };
    stream->setListener(std::move(listener));
}

void InProcessHost::subscribe(const std::string& stream, HostConnection* connection, bool on)
{
    LockGuard<Mutex> lock(mutex_);
    if (on)
        subscribers_[stream].insert(connection);
    else if (auto it = subscribers_.find(stream); it != subscribers_.end())
        it->second.erase(connection);
}

void InProcessHost::forget(HostConnection* connection)
{
    LockGuard<Mutex> lock(mutex_);
    connections_.erase(connection);
    for (auto& [id, set] : subscribers_)
        set.erase(connection);
}

std::vector<std::shared_ptr<Connection::Handlers>> InProcessHost::subscriberHandlers(const std::string& stream) const
{
    std::vector<std::shared_ptr<Connection::Handlers>> targets;
    LockGuard<Mutex> lock(mutex_);
    auto it = subscribers_.find(stream);
    if (it == subscribers_.end())
        return targets;
    for (auto* c : it->second)
        if (auto h = c->handlers())
            targets.push_back(std::move(h));
    return targets;
}

void InProcessHost::deliverSample(const std::string& stream, const SampleBuffer& buffer)
{
    for (auto& h : subscriberHandlers(stream))
        if (h->frame)
            h->frame(stream, buffer);
}

void InProcessHost::deliverScheduledOutput(const std::string& stream, const ScheduledOutput& output)
{
    for (auto& h : subscriberHandlers(stream))
        if (h->scheduledOutput)
            h->scheduledOutput(stream, output);
}

void InProcessHost::streamsChanged()
{
    std::vector<std::shared_ptr<Connection::Handlers>> targets;
    {
        LockGuard<Mutex> lock(mutex_);
        for (auto* c : connections_)
            if (auto h = c->handlers())
                targets.push_back(std::move(h));
    }
    for (auto& h : targets)
        if (h->streamsChanged)
            h->streamsChanged();
}

vn::os::BackendSlot<ServiceBackend>& serviceBackendSlot()
{
    static vn::os::BackendSlot<ServiceBackend> slot(
        "camera extension service", []() -> std::shared_ptr<ServiceBackend> { return SocketService::create(); });
    return slot;
}

}  // namespace vn::vcam
