#pragma once

#include <cstdint>

// A PCM format passed by value.
struct PcmParams {
    int32_t sampleFormat = 0;   // AVSampleFormat code: 2 s32 packed, 3 float packed
    int32_t sampleRate = 0;
    uint64_t channelLayout = 0; // channel mask, 3 = stereo
};

enum AudioLineType : int32_t { AUDIO_LINE_USB = 0, AUDIO_LINE_NETWORK = 1, AUDIO_LINE_BUS = 2 };
enum MixerType : int32_t { MIXER_GENERAL = 1, MIXER_AI = 2 };
enum XrunType : int32_t { OVERRUN = 0, UNDERRUN = 1 };
enum VolumeSettingMode : int32_t { VOLUME_DB = 0, VOLUME_LINEAR = 1 };
