#pragma once

#include "QmlTable.h"
#include "StartupRunner.h"

#include <memory>

class AudioVM;

// Start-up of the audio page's view model.
namespace audio_vm {

inline constexpr const char* kAudioModel = "audio model binding";
inline constexpr const char* kAudioModelObject = "audio model";

// Before the AV device manager: its construction wires the audio model's mode signal;
// the media controller takes the model's volume and delay lookups.
vn::startup::Step binding();

// Right before the AV device manager: makes the audio model, kept in `slot` and installed
// behind its accessor; its stop half, before the application object goes, uninstalls and
// destroys it (a save still waiting is dropped, as at process end).
vn::startup::Step model(std::unique_ptr<AudioVM>& slot);

// Row 13: "audioVM".
vn::startup::QmlEntries rows();

}  // namespace audio_vm
