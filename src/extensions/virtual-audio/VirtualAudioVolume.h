#pragma once

// The virtual microphone's volume curve. The gain is a linear amplitude factor from 0
// to 1 with -96 dB as the floor; the scalar is linear in decibels (0 at -96 dB, 0.5 at
// -48 dB, 1 at 0 dB). The scalar/decibel conversions use that same curve, so a
// converted scalar shows the decibels the control reports for it.

namespace vn::vaudio {

inline constexpr float kFloorDecibels = -96.0f;
inline constexpr float kFloorGain = 1.5848926e-5f;  // 10^(-96/20)

float decibelsOfGain(float gain);
float scalarOfGain(float gain);
// Setting the scalar or the decibels: the gain, limited to 0..1.
float gainOfScalar(float scalar);
float gainOfDecibels(float decibels);
// The conversions: scalar limited to 0..1, decibels to -96..0.
float scalarToDecibels(float scalar);
float decibelsToScalar(float decibels);

}  // namespace vn::vaudio
