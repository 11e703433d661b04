/*
 * Ties a stream object for the host to the state of a pull loop: the consumer callback, the client
 * to pull from and the request in flight. All of that state sits behind one mutex, and the methods
 * marked VN_EXCLUDES(mutex_) must be entered without it. Objects come from create(), which returns
 * them in a shared_ptr, and request() and completed() form the two halves of one round of the
 * loop.
 */
#pragma once

// The sink stream the desktop application feeds: one format (the canvas size), fixed
// queue properties, and a pull loop that takes the client's buffers one at a time
// and hands each to the device's consumer.

#include "VcamExtension.h"
#include "VnMutex.h"

#include <functional>
#include <memory>
#include <string>

class ExtensionDeviceSource;

class ExtensionSinkStreamSource final : public vn::vcam::StreamSource,
                                        public std::enable_shared_from_this<ExtensionSinkStreamSource> {
public:
    using Consumer = std::function<void(const vn::vcam::SampleBuffer&)>;

    static std::shared_ptr<ExtensionSinkStreamSource> create(const std::string& localizedName,
                                                             const std::string& streamID,
                                                             vn::vcam::StreamFormat streamFormat,
                                                             vn::vcam::DeviceRef device);

    const vn::vcam::StreamRef& stream() const { return stream_; }
    void setConsumeSampleBuffer(Consumer consumer) VN_EXCLUDES(mutex_);
    bool hasConsumer() const VN_EXCLUDES(mutex_);
    int activeFormatIndex() const VN_EXCLUDES(mutex_);

    // StreamSource
    std::vector<vn::vcam::StreamFormat> formats() override { return {streamFormat_}; }
    vn::vcam::PropertyNames availableProperties() override;
    vn::vcam::PropertyStates streamProperties(const vn::vcam::PropertyNames& names) override;
    vn::vcam::Error setStreamProperties(const vn::vcam::PropertyValues& values) override VN_EXCLUDES(mutex_);
    bool authorizedToStartStream(const vn::vcam::ClientRef& client) override VN_EXCLUDES(mutex_);
    vn::vcam::Error startStream() override VN_EXCLUDES(mutex_);
    vn::vcam::Error stopStream() override VN_EXCLUDES(mutex_);

private:
    // Private, so that outside code goes through create() and shared_from_this() has an owning
    // shared_ptr to work with.
    ExtensionSinkStreamSource(vn::vcam::StreamFormat format, vn::vcam::DeviceRef device);
    ExtensionDeviceSource& deviceSource() const;
    void subscribe() VN_EXCLUDES(mutex_);
    void request(const vn::vcam::ClientRef& client) VN_EXCLUDES(mutex_);
    // The requester comes back with the answer, so it can be compared with the client that is
    // current by then. Buffer and error are both optional, so neither may be assumed present.
    void completed(const vn::vcam::ClientRef& requester, std::optional<vn::vcam::SampleBuffer> buffer,
                   uint64_t sequence, std::optional<vn::vcam::Error> error) VN_EXCLUDES(mutex_);

    vn::vcam::StreamRef stream_;
    vn::vcam::DeviceRef device_;
    // Const, so formats() can read it without the lock.
    const vn::vcam::StreamFormat streamFormat_;
    mutable vn::Mutex mutex_;
    Consumer consumeSampleBuffer_ VN_GUARDED_BY(mutex_);
    vn::vcam::ClientRef client_ VN_GUARDED_BY(mutex_);
    int activeFormatIndex_ VN_GUARDED_BY(mutex_) = 0;
    bool started_ VN_GUARDED_BY(mutex_) = false;
    // One flag, not a count: the state has room for a single outstanding request.
    bool requestOutstanding_ VN_GUARDED_BY(mutex_) = false;
    vn::vcam::ClientRef requester_ VN_GUARDED_BY(mutex_);  // whose request is outstanding
};
