/*
 * Builds and takes apart the USB identity strings of audio devices, and defines the accessors of
 * the audio backend through a macro.
 */
#include "VnAudioPlatform.h"

#include "VnBackends.h"
#include "linux/VnPulseAudio.h"

#include <cstdio>

namespace vn::os::audio {

VN_BACKEND_ACCESSORS(AudioBackend, "audio", makePulseAudioBackend, audioBackend, setAudioBackend)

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
    // Skips four colons: "usb:00AB:1234::mic" gives "mic" despite the empty serial, and colons
    // further on stay in the name. With fewer than four, the uid comes back whole.
    for (int i = 0; i < 4; ++i) {
        pos = uid.find(':', pos);
        if (pos == std::string::npos)
            return uid;
        ++pos;
    }
    return uid.substr(pos);
}

}  // namespace vn::os::audio
