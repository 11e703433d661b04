/*
 * Splits its data in two: the format and mode lists are const and read without a lock, while the
 * active index, the rate and the read-back text change under mutex_. Instances are made by
 * create(), which also attaches the stream object. The public methods that touch the changing part
 * take the lock themselves, so callers must not hold it.
 */
#pragma once

// The source stream client applications open: its formats, active format and rate,
// start and stop, and the read-back property "4cc_just_glob_0000".

#include "VcamExtension.h"
#include "VirtualCameraMode.h"
#include "VnMutex.h"

#include <memory>
#include <string>
#include <vector>

class ExtensionDeviceSource;

class ExtensionStreamSource final : public vn::vcam::StreamSource,
                                    public std::enable_shared_from_this<ExtensionStreamSource> {
public:
    static std::string justPropertyName();  // "4cc_just_glob_0000"

    static std::shared_ptr<ExtensionStreamSource> create(const std::string& localizedName, const std::string& streamID,
                                                         std::vector<vn::vcam::StreamFormat> streamFormats,
                                                         std::vector<VirtualCameraMode> modes,
                                                         vn::vcam::DeviceRef device);

    const vn::vcam::StreamRef& stream() const { return stream_; }
    int activeFormatIndex() const VN_EXCLUDES(mutex_);
    int32_t activeFps() const VN_EXCLUDES(mutex_);
    // Returns a copy; no lock is needed because the list never changes after construction.
    std::vector<VirtualCameraMode> modes() const { return modes_; }

    // StreamSource
    std::vector<vn::vcam::StreamFormat> formats() override { return streamFormats_; }
    vn::vcam::PropertyNames availableProperties() override;
    vn::vcam::PropertyStates streamProperties(const vn::vcam::PropertyNames& names) override VN_EXCLUDES(mutex_);
    vn::vcam::Error setStreamProperties(const vn::vcam::PropertyValues& values) override VN_EXCLUDES(mutex_);
    bool authorizedToStartStream(const vn::vcam::ClientRef& client) override;
    vn::vcam::Error startStream() override;
    vn::vcam::Error stopStream() override;

private:
    ExtensionStreamSource(std::vector<vn::vcam::StreamFormat> formats, std::vector<VirtualCameraMode> modes,
                          vn::vcam::DeviceRef device);
    // The caller must already hold mutex_. It may change activeFps_ as well as the index.
    void setActiveFormatIndex(int64_t n) VN_REQUIRES(mutex_);
    ExtensionDeviceSource& deviceSource() const;

    // Set once in create(), after the constructor has run.
    vn::vcam::StreamRef stream_;
    vn::vcam::DeviceRef device_;
    const std::vector<vn::vcam::StreamFormat> streamFormats_;
    // Runs parallel to streamFormats_: format n takes its rates from modes_[n], so both lists must
    // keep the same order.
    const std::vector<VirtualCameraMode> modes_;
    mutable vn::Mutex mutex_;
    std::string just_ VN_GUARDED_BY(mutex_) = "toto";
    // Whole frames per second, used as the divisor of the reported frame duration, 1/activeFps_.
    int32_t activeFps_ VN_GUARDED_BY(mutex_) = 30;
    // Index into streamFormats_; values outside that list are refused.
    int activeFormatIndex_ VN_GUARDED_BY(mutex_) = 0;
};
