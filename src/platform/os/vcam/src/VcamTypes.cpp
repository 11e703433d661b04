#include "VcamTypes.h"

#include <charconv>
#include <cstdio>

namespace vn::vcam {

std::string fourccText(FourCC code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((code >> (24 - 8 * i)) & 0xff);
    return s;
}

const char* statusName(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::WouldExceed: return "would exceed allocation threshold";
    case Status::NoMemory: return "out of memory";
    case Status::InvalidArgument: return "invalid argument";
    case Status::NotFound: return "not found";
    case Status::AlreadyExists: return "already exists";
    case Status::QueueFull: return "queue full";
    case Status::NotAuthorized: return "not authorized";
    case Status::NotStarted: return "not started";
    case Status::Disconnected: return "disconnected";
    case Status::Refused: return "refused";
    case Status::Failed: return "failed";
    }
    return "unknown";
}

std::string Error::localizedDescription() const
{
    return description.empty() ? std::string(statusName(status)) : description;
}

std::string propertyName(const PropertyAddress& a)
{
    char element[16];
    std::snprintf(element, sizeof element, "%04u", a.element % 10000u);
    return "4cc_" + fourccText(a.selector) + "_" + fourccText(a.scope) + "_" + element;
}

std::optional<PropertyAddress> parsePropertyName(std::string_view name)
{
    // 4cc_XXXX_YYYY_NNNN
    if (name.size() != 18 || name.substr(0, 4) != "4cc_" || name[8] != '_' || name[13] != '_')
        return std::nullopt;
    auto code = [](std::string_view s) {
        return (FourCC(uint8_t(s[0])) << 24) | (FourCC(uint8_t(s[1])) << 16) | (FourCC(uint8_t(s[2])) << 8) |
               FourCC(uint8_t(s[3]));
    };
    uint32_t element = 0;
    const std::string_view digits = name.substr(14, 4);
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::from_chars(digits.data(), digits.data() + digits.size(), element);
    return PropertyAddress{code(name.substr(4, 4)), code(name.substr(9, 4)), element};
}

namespace prop {
// Each property name from its selector code.
#define VN_VCAM_PROPERTY(name, code)         \
    std::string name()                       \
    {                                        \
        return propertyName({fourcc(code)}); \
    }
VN_VCAM_PROPERTY(providerManufacturer, "mfgr")
VN_VCAM_PROPERTY(deviceTransportType, "tran")
VN_VCAM_PROPERTY(deviceModel, "modl")
VN_VCAM_PROPERTY(streamActiveFormatIndex, "fidx")
VN_VCAM_PROPERTY(streamFrameDuration, "fdur")
VN_VCAM_PROPERTY(sinkBufferQueueSize, "qsiz")
VN_VCAM_PROPERTY(sinkBuffersRequiredForStartup, "sbrq")
VN_VCAM_PROPERTY(sinkBufferUnderrunCount, "sbun")
VN_VCAM_PROPERTY(sinkEndOfData, "seod")
#undef VN_VCAM_PROPERTY
}  // namespace prop

std::optional<FormatDescription> makeVideoFormatDescription(FourCC pixelFormat, int64_t width, int64_t height)
{
    if (pixelFormat != kPixelFormatBGRA || width < 1 || height < 1 || width > 16384 || height > 16384)
        return std::nullopt;
    return FormatDescription{pixelFormat, int32_t(width), int32_t(height)};
}

}  // namespace vn::vcam
