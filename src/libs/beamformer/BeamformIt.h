#pragma once

#include "AudioInOut.h"
#include "BeamformerTypes.h"
#include "DelaySum.h"

// One beamformer call over the channels of io: estimates every channel's delay against
// channel 0, decodes the candidates and writes the delayed 1/N sum into io's output.
// The output stays zero for blocks shorter than one window plus one scroll (7200
// samples at 48000 Hz). Calls must not overlap (shared smoothing histories).
void exec_beamformlt(AudioInOut* io);
