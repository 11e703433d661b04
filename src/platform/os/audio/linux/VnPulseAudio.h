#pragma once

#include "VnAudioPlatform.h"

namespace vn::os::audio {

// PulseAudio (libpulse, threaded main loop). The serial number of a USB microphone is
// read from the USB device folder of its sound card under sysfsRoot.
std::shared_ptr<AudioBackend> makePulseAudioBackend(const std::string& sysfsRoot = "/sys");

}  // namespace vn::os::audio
