/*
 * Converts between linear gain, decibels and scalar by straight formulas without state, treating
 * gains at or below the floor as silence so that log10 never sees zero.
 */
#include "VirtualAudioVolume.h"

#include <algorithm>
#include <cmath>

namespace vn::vaudio {

float decibelsOfGain(float gain)
{
    return gain <= kFloorGain ? kFloorDecibels : 20.0f * std::log10(gain);
}

float scalarOfGain(float gain)
{
    return gain <= kFloorGain ? 0.0f : (20.0f * std::log10(gain) - kFloorDecibels) / -kFloorDecibels;
}

float gainOfScalar(float scalar)
{
    // Scalar 0.5 gives -48 dB, a gain of about 0.004; 0 or less gives exactly 0, not the floor
    // gain.
    const float d = -kFloorDecibels * scalar + kFloorDecibels;
    return d <= kFloorDecibels ? 0.0f : std::min(1.0f, std::pow(10.0f, d / 20.0f));
}

float gainOfDecibels(float decibels)
{
    if (decibels <= kFloorDecibels)
        return 0.0f;
    if (decibels > 0.0f)
        return 1.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

float scalarToDecibels(float scalar)
{
    return -kFloorDecibels * std::clamp(scalar, 0.0f, 1.0f) + kFloorDecibels;
}

float decibelsToScalar(float decibels)
{
    return (std::clamp(decibels, kFloorDecibels, 0.0f) - kFloorDecibels) / -kFloorDecibels;
}

}  // namespace vn::vaudio
