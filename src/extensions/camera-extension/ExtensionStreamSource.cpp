/*
 * Serves the property reads and writes and the start and stop of the source stream. A property
 * write passes through setStreamProperties, which applies the format index first and the frame
 * duration second, because the rate is checked against the list of the active mode. Index, rate
 * and read-back text share mutex_, while starting, stopping and counting are left to the device
 * source. Refused values are logged and the old ones stay, and the write still returns no error.
 */
#include "ExtensionStreamSource.h"

#include "ExtensionDeviceSource.h"
#include "VirtualCameraLogger.h"
#include "VnLockedAccess.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace vn::vcam;

namespace {
void log(const QString& message, const char* level = "INFO")
{
    VirtualCameraLogger::write(message, QStringLiteral("source-stream"), QString::fromLatin1(level));
}

// Lowest rate of a list, so {60, 24, 30} gives 24. An empty list gives 30, which also keeps
// min_element's end iterator from being dereferenced.
int32_t smallest(const std::vector<int32_t>& list)
{
    return list.empty() ? 30 : *std::min_element(list.begin(), list.end());
}

QString rateList(const std::vector<int32_t>& list)
{
    QStringList parts;
    for (int32_t f : list)
        parts << QString::number(f);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
}  // namespace

std::string ExtensionStreamSource::justPropertyName()
{
    // Built on the first call and then shared; C++ makes the initialisation of a local static
    // thread-safe.
    static const std::string name = propertyName({fourcc("just")});
    return name;
}

ExtensionStreamSource::ExtensionStreamSource(std::vector<StreamFormat> formats, std::vector<VirtualCameraMode> modes,
                                             DeviceRef device)
    : device_(std::move(device)), streamFormats_(std::move(formats)), modes_(std::move(modes))
{
    // The active index starts at 0, so the rate comes from the first mode. The member is read here
    // because the parameter has already been moved from.
    activeFps_ = modes_.empty() ? 30 : smallest(modes_.front().fpsList);
}

std::shared_ptr<ExtensionStreamSource> ExtensionStreamSource::create(const std::string& localizedName,
                                                                     const std::string& streamID,
                                                                     std::vector<StreamFormat> streamFormats,
                                                                     std::vector<VirtualCameraMode> modes,
                                                                     DeviceRef device)
{
    std::shared_ptr<ExtensionStreamSource> self(
        new ExtensionStreamSource(std::move(streamFormats), std::move(modes), std::move(device)));
    // Made in a second step because the stream takes a pointer to the finished object. Until this
    // assignment stream_ is unset, which is why construction goes through create().
    self->stream_ =
        std::make_shared<Stream>(localizedName, streamID, Direction::Source, ClockType::HostTime, self.get());
    return self;
}

ExtensionDeviceSource& ExtensionStreamSource::deviceSource() const
{
    return ExtensionDeviceSource::of(device_, QStringLiteral("source-stream"));
}

VN_LOCKED_GETTER(int ExtensionStreamSource::activeFormatIndex, mutex_, activeFormatIndex_)

VN_LOCKED_GETTER(int32_t ExtensionStreamSource::activeFps, mutex_, activeFps_)

PropertyNames ExtensionStreamSource::availableProperties()
{
    return {prop::streamActiveFormatIndex(), prop::streamFrameDuration(), justPropertyName()};
}

PropertyStates ExtensionStreamSource::streamProperties(const PropertyNames& names)
{
    // One lock for all three values, so an index and a rate read together belong to the same
    // moment. Names that were not asked for, or are not known here, are left out of the result.
    vn::LockGuard<vn::Mutex> lock(mutex_);
    PropertyStates out;
    if (names.count(prop::streamActiveFormatIndex()))
        out[prop::streamActiveFormatIndex()] = {int64_t(activeFormatIndex_)};
    if (names.count(prop::streamFrameDuration()))
        out[prop::streamFrameDuration()] = {Duration{1, activeFps_}};
    if (names.count(justPropertyName()))
        out[justPropertyName()] = {just_};
    return out;
}

// Runs with mutex_ held. The range check is made on the 64-bit value, before the cast to int,
// since a large value could otherwise wrap to a valid index.
void ExtensionStreamSource::setActiveFormatIndex(int64_t n)
{
    const int o = activeFormatIndex_;
    if (n < 0 || n >= int64_t(streamFormats_.size())) {
        log(QStringLiteral("Invalid active format index: %1, keeping %2").arg(n).arg(o), "ERROR");
        return;
    }
    if (n == o)
        return;
    activeFormatIndex_ = int(n);
    // The format list may be longer than the mode list; such a format has no rate list, so the
    // current rate stays.
    if (size_t(n) >= modes_.size())
        return;
    const VirtualCameraMode& mode = modes_[size_t(n)];
    log(QStringLiteral("Active format changed to %1x%2 fps %3")
            .arg(mode.width)
            .arg(mode.height)
            .arg(rateList(mode.fpsList)));
    // A rate the new mode also offers is kept: 30 survives a change to {24, 30}, while a change to
    // {25, 50} sets 25.
    if (std::find(mode.fpsList.begin(), mode.fpsList.end(), activeFps_) == mode.fpsList.end())
        activeFps_ = smallest(mode.fpsList);
}

Error ExtensionStreamSource::setStreamProperties(const PropertyValues& values)
{
    bool justWritten = false;
    {
        vn::LockGuard<vn::Mutex> lock(mutex_);
        // Must come before the frame duration: when one call carries both, the new rate is judged
        // by the new format's list. A value of another type is ignored.
        if (auto it = values.find(prop::streamActiveFormatIndex()); it != values.end()) {
            if (const auto* n = std::get_if<int64_t>(&it->second))
                setActiveFormatIndex(*n);
        }
        if (auto it = values.find(prop::streamFrameDuration()); it != values.end()) {
            const auto* d = std::get_if<Duration>(&it->second);
            const double seconds = d ? d->seconds() : 0.0;
            // Rules out a zero, negative or non-finite length before the division below.
            if (d && d->valid() && std::isfinite(seconds) && seconds > 0) {
                // Rounding lets fractional rates match whole ones: 1001/30000 s is about 29.97 and
                // becomes 30.
                const double rate = std::round(1.0 / seconds);  // halves away from zero
                // With 3 formats but 2 modes, index 2 is clamped to 1, the last mode. With no
                // modes the list is empty and every rate is refused.
                const int idx = modes_.empty() ? 0 : std::clamp(activeFormatIndex_, 0, int(modes_.size()) - 1);
                const std::vector<int32_t> list = modes_.empty() ? std::vector<int32_t>{} : modes_[size_t(idx)].fpsList;
                // Converting a double outside the int32_t range is undefined, so a tiny duration
                // such as 1e-10 s, rate 1e10, is refused here and logged as a double.
                const bool fits = rate <= 2147483647.0;
                const int32_t fps = fits ? int32_t(rate) : 0;
                if (fits && std::find(list.begin(), list.end(), fps) != list.end()) {
                    activeFps_ = fps;
                    log(QStringLiteral("Active fps changed to %1").arg(fps));
                } else {
                    log(QStringLiteral("Unsupported fps %1 for current format, keeping %2")
                            .arg(fits ? QString::number(fps) : QString::number(rate, 'g', 6))
                            .arg(activeFps_),
                        "ERROR");
                }
            }
        }
        if (auto it = values.find(justPropertyName()); it != values.end()) {
            if (const auto* text = std::get_if<std::string>(&it->second)) {
                just_ = *text;
                justWritten = true;
            }
        }
    }
    // The device is asked after the lock is released, so its code does not run under mutex_. The
    // text just written is then replaced by the counter: with a count of 2 a later read gives
    // "sc=2".
    if (justWritten) {
        const uint32_t count = deviceSource().streamingCounter();
        vn::LockGuard<vn::Mutex> lock(mutex_);
        just_ = "sc=" + std::to_string(count);
    }
    return Error::none();
}

// Accepts every client and keeps no record of it.
bool ExtensionStreamSource::authorizedToStartStream(const ClientRef&)
{
    return true;
}

Error ExtensionStreamSource::startStream()
{
    // A refusal by the device becomes a NotStarted error, and the start is logged just on success.
    if (!deviceSource().startStreaming())
        return Error::make(Status::NotStarted, "the camera has no buffer pool");
    log(QStringLiteral("Source stream started"));
    return Error::none();
}

Error ExtensionStreamSource::stopStream()
{
    deviceSource().stopStreaming();
    log(QStringLiteral("Source stream stopped"));
    return Error::none();
}
