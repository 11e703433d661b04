/*
 * Pulls video buffers from the desktop application one request at a time and hands each to the
 * installed consumer. Control runs from authorizedToStartStream(), which remembers the client,
 * through startStream() to subscribe() and request(); completed() then receives the answer and
 * issues the next request, which makes the loop. The mutex guards the client, the started flag,
 * the consumer and the record of the outstanding request, and it is released before calls into the
 * stream, the device or the consumer.
 */
#include "ExtensionSinkStreamSource.h"

#include "ExtensionDeviceSource.h"
#include "VirtualCameraLogger.h"
#include "VirtualCameraMode.h"
#include "VnLockedAccess.h"

#include <cmath>
#include <cstdlib>

using namespace vn::vcam;

namespace {
void log(const QString& message, const char* level = "INFO")
{
    VirtualCameraLogger::write(message, QStringLiteral("sink-stream"), QString::fromLatin1(level));
}
}  // namespace

ExtensionSinkStreamSource::ExtensionSinkStreamSource(StreamFormat format, DeviceRef device)
    : device_(std::move(device)), streamFormat_(std::move(format))
{}

std::shared_ptr<ExtensionSinkStreamSource> ExtensionSinkStreamSource::create(const std::string& localizedName,
                                                                             const std::string& streamID,
                                                                             StreamFormat streamFormat,
                                                                             DeviceRef device)
{
    std::shared_ptr<ExtensionSinkStreamSource> self(
        new ExtensionSinkStreamSource(std::move(streamFormat), std::move(device)));
    // The stream gets a plain pointer back to this object, which does not keep it alive. The
    // object is already owned by a shared pointer here, as weak_from_this() in request() needs.
    self->stream_ = std::make_shared<Stream>(localizedName, streamID, Direction::Sink, ClockType::HostTime, self.get());
    return self;
}

ExtensionDeviceSource& ExtensionSinkStreamSource::deviceSource() const
{
    return ExtensionDeviceSource::of(device_, QStringLiteral("sink-stream"));
}

VN_LOCKED_SETTER(ExtensionSinkStreamSource::setConsumeSampleBuffer, Consumer, mutex_, consumeSampleBuffer_)

VN_LOCKED_GETTER(bool ExtensionSinkStreamSource::hasConsumer, mutex_, bool(consumeSampleBuffer_))

VN_LOCKED_GETTER(int ExtensionSinkStreamSource::activeFormatIndex, mutex_, activeFormatIndex_)

PropertyNames ExtensionSinkStreamSource::availableProperties()
{
    return {prop::streamActiveFormatIndex(),       prop::streamFrameDuration(),     prop::sinkBufferQueueSize(),
            prop::sinkBuffersRequiredForStartup(), prop::sinkBufferUnderrunCount(), prop::sinkEndOfData()};
}

PropertyStates ExtensionSinkStreamSource::streamProperties(const PropertyNames& names)
{
    PropertyStates out;
    if (names.count(prop::streamActiveFormatIndex()))
        out[prop::streamActiveFormatIndex()] = {int64_t(0)};
    if (names.count(prop::streamFrameDuration()))
        out[prop::streamFrameDuration()] = {Duration{1, VirtualCameraConstants::kFrameRate}};
    if (names.count(prop::sinkBufferQueueSize()))
        out[prop::sinkBufferQueueSize()] = {int64_t(1)};
    if (names.count(prop::sinkBuffersRequiredForStartup()))
        out[prop::sinkBuffersRequiredForStartup()] = {int64_t(1)};
    return out;
}

Error ExtensionSinkStreamSource::setStreamProperties(const PropertyValues& values)
{
    if (auto it = values.find(prop::streamActiveFormatIndex()); it != values.end()) {
        if (const auto* n = std::get_if<int64_t>(&it->second)) {
            {
                vn::LockGuard<vn::Mutex> lock(mutex_);
                activeFormatIndex_ = int(*n);
            }
            if (*n > 0)
                log(QStringLiteral("Invalid active format index: %1").arg(*n), "ERROR");
        }
    }
    return Error::none();
}

bool ExtensionSinkStreamSource::authorizedToStartStream(const ClientRef& client)
{
    // Only the desktop application (the client holding the sink token) feeds the camera.
    if (!client || !client->sinkToken) {
        log(QStringLiteral("Sink client refused: pid %1").arg(client ? client->pid : 0), "ERROR");
        return false;
    }
    // subscribe() pulls from the client stored here, so this has to happen before startStream();
    // with no client stored, no request is made.
    vn::LockGuard<vn::Mutex> lock(mutex_);
    client_ = client;
    return true;
}

Error ExtensionSinkStreamSource::startStream()
{
    deviceSource().startSinkStreaming();
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        // Set before subscribe(), because completed() reads the flag to decide whether to go on.
        // If an answer came while it was still false, the loop would end after one buffer.
        started_ = true;
    }
    subscribe();
    log(QStringLiteral("Sink stream started"));
    return Error::none();
}

Error ExtensionSinkStreamSource::stopStream()
{
    deviceSource().stopSinkStreaming();
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        // Clearing the flag does not cancel a request that is still out. Its answer still passes
        // through completed(), where a buffer still reaches the consumer, but no further request
        // follows.
        started_ = false;
    }
    log(QStringLiteral("Sink stream stopped"));
    return Error::none();
}

// Starts the pull loop or joins the one still running. For example, if a client stops and starts
// again before its request is answered, this returns early and that answer carries the loop on; a
// second request here would leave two loops running side by side.
void ExtensionSinkStreamSource::subscribe()
{
    ClientRef client;
    ClientRef stale;
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        if (!client_)
            return;
        // One pull loop: a request still out from before a stop serves this start when it is
        // the same client's. One left for an earlier client is answered empty, and its answer
        // asks again for this one.
        if (requestOutstanding_) {
            if (requester_ == client_)
                return;
            stale = requester_;
        }
        client = client_;
    }
    if (stale) {
        // Called with the mutex released, since the resulting answer enters completed(), which
        // locks it again. No request is made here, because that answer makes it.
        stream_->clientStopped(stale, false);
        return;
    }
    request(client);
}

void ExtensionSinkStreamSource::request(const ClientRef& client)
{
    {
        // The request is recorded before it is handed to the stream, so an answer that arrives at
        // once finds the record and clears it. Recording it afterwards could mark a finished
        // request as outstanding, and later starts would wait for it.
        vn::LockGuard<vn::Mutex> lock(mutex_);
        requestOutstanding_ = true;
        requester_ = client;
    }
    std::weak_ptr<ExtensionSinkStreamSource> weak = weak_from_this();
    StreamRef stream = stream_;
    // The callback holds only a weak reference, so a pending request does not keep this object
    // alive; an answer arriving after its destruction is dropped. The client is captured to tell
    // completed() whose request was answered.
    stream->consumeSampleBufferFromClient(client, [weak, client](std::optional<SampleBuffer> buffer, uint64_t sequence,
                                                                 uint32_t, bool, std::optional<Error> error) {
        if (auto self = weak.lock())
            self->completed(client, std::move(buffer), sequence, std::move(error));
    });
}

void ExtensionSinkStreamSource::completed(const ClientRef& requester, std::optional<SampleBuffer> buffer,
                                          uint64_t sequence, std::optional<Error> error)
{
    Consumer consumer;
    ClientRef client;
    bool again = false;
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        requestOutstanding_ = false;
        requester_.reset();
        // Consumer and client are copied under the lock and used after it is released, so the
        // consumer may call back into this object without deadlock. A consumer replaced meanwhile
        // still gets this one buffer.
        consumer = consumeSampleBuffer_;
        client = client_;
        // A failed request ends the loop, unless it was an earlier client's and another one
        // has started the stream since.
        again = started_ && client_ && (!error || client_ != requester);
    }
    if (error) {
        log(QStringLiteral("Subscribe failed: ") + QString::fromStdString(error->localizedDescription()), "ERROR");
        return;
    }
    if (buffer) {
        if (consumer)
            consumer(*buffer);
        const double seconds = double(buffer->timing.presentationNs) / 1e9;
        ScheduledOutput out{sequence, 0};
        // The conversion runs only for a valid, finite, non-negative time below 1.8e19, just under
        // the 64-bit limit, as converting an out-of-range double is undefined. A stamp of
        // 1500000000 ns becomes 1.5 s and is reported as 1500000000; a rejected one leaves the
        // host time at 0.
        if (buffer->timing.presentationValid && std::isfinite(seconds) && seconds >= 0 && seconds * 1e9 < 1.8e19)
            out.hostTimeNs = uint64_t(seconds * 1e9);
        stream_->notifyScheduledOutputChanged(out);
    }
    // An empty answer without an error also gets here, which is how a new client's loop begins
    // once the earlier client's request has been ended.
    if (again)
        request(client);
}
