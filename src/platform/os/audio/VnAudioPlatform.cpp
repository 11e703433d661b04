#include "VnAudioPlatform.h"
#include "linux/VnPulseAudio.h"

#include "VnBackends.h"

#include <cstdio>

namespace vn::os::audio {

namespace {
BackendSlot<AudioBackend>& slot()
{
    static BackendSlot<AudioBackend> s("audio", [] { return makePulseAudioBackend(); });
    return s;
}
}  // namespace

std::shared_ptr<AudioBackend> audioBackend()
{
    return slot().get();
}

std::shared_ptr<AudioBackend> setAudioBackend(std::shared_ptr<AudioBackend> backend)
{
    return slot().set(std::move(backend));
}

std::string makeUsbAudioModelUid(uint16_t vendorId, uint16_t productId)
{
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "usb:%04X:%04X", static_cast<unsigned>(vendorId),
                  static_cast<unsigned>(productId));
    return buffer;
}

std::string makeUsbAudioUid(uint16_t vendorId, uint16_t productId, const std::string& serial,
                            const std::string& sourceName)
{
    return makeUsbAudioModelUid(vendorId, productId) + ":" + serial + ":" + sourceName;
}

std::string sourceNameFromUid(const std::string& uid)
{
    if (uid.rfind("usb:", 0) != 0)
        return uid;
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        pos = uid.find(':', pos);
        if (pos == std::string::npos)
            return uid;
        ++pos;
    }
    return uid.substr(pos);
}

}  // namespace vn::os::audio
