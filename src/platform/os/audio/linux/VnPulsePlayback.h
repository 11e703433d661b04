#pragma once

#include "VnAudioPlatform.h"

namespace vn::os::audio {

// A libpulse playback stream (a main loop and a connection of its own) on the sink
// whose name equals uid exactly. The stream is never moved to another sink.
std::unique_ptr<AudioOutputStream> openPulsePlayback(const std::string& uid, const AudioOutputFormat& format,
                                                     AudioRenderCallback render, std::string* error);

}  // namespace vn::os::audio
