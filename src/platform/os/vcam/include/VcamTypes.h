#pragma once

// Value types of the camera-extension layer: status codes, four-character codes,
// property names and values, durations, format descriptions and stream formats.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vn::vcam {

using FourCC = uint32_t;

constexpr FourCC fourcc(const char (&s)[5])
{
    return (FourCC(uint8_t(s[0])) << 24) | (FourCC(uint8_t(s[1])) << 16) | (FourCC(uint8_t(s[2])) << 8) |
           FourCC(uint8_t(s[3]));
}
std::string fourccText(FourCC code);

inline constexpr FourCC kPixelFormatBGRA = fourcc("BGRA");
inline constexpr FourCC kScopeGlobal = fourcc("glob");
inline constexpr FourCC kTransportVirtual = fourcc("virt");

enum class Status : int {
    Ok = 0,
    WouldExceed,  // a pool's allocation threshold is reached
    NoMemory,
    InvalidArgument,
    NotFound,
    AlreadyExists,
    QueueFull,
    NotAuthorized,
    NotStarted,
    Disconnected,
    Refused,
    Failed,
};
const char* statusName(Status status);

// The outcome of a call: Ok, or a status with a description.
struct Error {
    Status status = Status::Ok;
    std::string description;

    bool ok() const { return status == Status::Ok; }
    static Error none() { return {}; }
    static Error make(Status s, std::string text) { return {s, std::move(text)}; }
    // The description, or the status name when there is none.
    std::string localizedDescription() const;
};

// A property addressed by selector, scope and element; its name has the form
// "4cc_" selector "_" scope "_" element (element in four decimal digits).
struct PropertyAddress {
    FourCC selector = 0;
    FourCC scope = kScopeGlobal;
    uint32_t element = 0;
    bool operator==(const PropertyAddress&) const = default;
};
std::string propertyName(const PropertyAddress& address);
std::optional<PropertyAddress> parsePropertyName(std::string_view name);

// The properties of the layer itself, by their names.
namespace prop {
std::string providerManufacturer();           // 'mfgr', text
std::string deviceTransportType();            // 'tran', number
std::string deviceModel();                    // 'modl', text
std::string streamActiveFormatIndex();        // 'fidx', number
std::string streamFrameDuration();            // 'fdur', duration
std::string sinkBufferQueueSize();            // 'qsiz', number
std::string sinkBuffersRequiredForStartup();  // 'sbrq', number
std::string sinkBufferUnderrunCount();        // 'sbun', number
std::string sinkEndOfData();                  // 'seod', number
}  // namespace prop

// A time span as value / timescale seconds; invalid when the timescale is not positive.
struct Duration {
    int64_t value = 0;
    int32_t timescale = 0;
    bool valid() const { return timescale > 0; }
    double seconds() const { return valid() ? double(value) / double(timescale) : 0.0; }
    bool operator==(const Duration&) const = default;
};

using PropertyValue = std::variant<std::monostate, std::string, int64_t, double, Duration>;

struct PropertyState {
    PropertyValue value;
    bool writable = true;
};

using PropertyStates = std::map<std::string, PropertyState>;
using PropertyValues = std::map<std::string, PropertyValue>;
using PropertyNames = std::set<std::string>;

// A video format: pixel format and size.
struct FormatDescription {
    FourCC pixelFormat = kPixelFormatBGRA;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const FormatDescription&) const = default;
};
// Fails (nullopt) for a size below 1x1 or a pixel format other than BGRA.
std::optional<FormatDescription> makeVideoFormatDescription(FourCC pixelFormat, int64_t width, int64_t height);

struct StreamFormat {
    FormatDescription description;
    Duration maxFrameDuration;
    Duration minFrameDuration;
    std::vector<Duration> validFrameDurations;
};

enum class Direction : uint8_t {
    Source = 0,
    Sink = 1
};
enum class ClockType : uint8_t {
    HostTime = 0
};

}  // namespace vn::vcam
