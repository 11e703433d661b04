#pragma once

#include "QmlTable.h"
#include "StartupRunner.h"

// Start-up of the audio page's view model.
namespace audio_vm {

inline constexpr const char* kAudioModel = "audio model binding";

// Before the AV device manager: its construction builds the audio model and wires its
// mode signal; the media controller takes the model's volume and delay lookups.
vn::startup::Step binding();

// Row 13: "audioVM".
vn::startup::QmlEntries rows();

}  // namespace audio_vm
