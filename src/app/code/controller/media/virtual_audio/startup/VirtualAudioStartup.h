#pragma once

#include "StartupRunner.h"

// Start-up step of the virtual audio device.
namespace vaudio_startup {

inline constexpr const char* kVirtualAudioDevice = "virtual audio device";

// Publishes the device for this run in the user's sound server on a thread of its own,
// after removing what a crashed run left, each call to the server limited to timeoutMs;
// start-up never waits for it and never fails on it. The stop half waits for that
// thread and unloads what the run loaded, limited to unpublishTimeoutMs: a busy server
// takes longer to drop modules, and what it keeps outlives the run.
vn::startup::Step virtualAudioDevice(int timeoutMs = 2000, int unpublishTimeoutMs = 10000);

// The stop half now, for an exit that runs no stops; the step's own stop then does nothing.
void closingUnpublish();

}  // namespace vaudio_startup
