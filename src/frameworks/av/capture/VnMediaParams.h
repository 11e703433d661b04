#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

// Parameters of the stream a capture engine opened.
struct VnSrcMediaParamContext {
    int32_t width = 0;
    int32_t height = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int64_t channelLayout = 0;  // FFmpeg's default layout mask for `channels`
    AVRational timeBase{0, 1};
    int32_t sampleFormat = -1;  // AVSampleFormat; -1 none
};

// One encoding job of the output pipeline.
struct VnEncoderParamContext {
    int32_t inWidth = 0;
    int32_t inHeight = 0;
    int32_t fps = 0;
    bool flagA = true;  // carried along; nothing reads it
    bool flagB = true;  // carried along; nothing reads it
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t crf = 0;
    int64_t maxrate = 0;  // bits per second
    int64_t bitrate = 0;  // bits per second, "b:v" when pushing
    int64_t bufsize = 0;  // bits
    int32_t audioChannels = 1;
    int64_t segmentTime = 0;
    int32_t colorSpace = 1;  // AVCOL_SPC_BT709
    int32_t colorRange = 1;  // AVCOL_RANGE_MPEG
};
