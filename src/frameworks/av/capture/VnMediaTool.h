#pragma once

#include "VnFrame.h"
#include "VnMediaParams.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

extern "C" {
struct AVFrame;
}

// Stateless helpers around AVFrame shared by the capturers, the audio engine and the
// video effects. Frames allocated here are one allocation starting at data[0]
// (alignment 1): freed with av_freep(&data[0]) and then av_frame_free.
namespace vn {

// A new record with its own copy of the media; index, pooled and xrun are not copied.
FramePointer CopyFramePointer(const FramePointer& src);
// Every stream property marked not set.
VnSrcMediaParamContext CreateDefaultMediaContext();
// Peak levels in dB above one 16-bit LSB (silence 0 dB), left first.
std::pair<float, float> CalculateVolume(const AVFrame* frame);
// Peak levels in percent of full scale, left first (not clamped).
std::pair<int, int> CalculateLinerVolume(const AVFrame* frame);
int64_t CalculateAudioDataSize(const AVFrame* frame);

}  // namespace vn

// Packed audio copies.
class VnAudioConvert {
public:
    static AVFrame* PCMCopy(AVFrame* src);
    static int GetAudioFrameDataSize(const AVFrame* frame);
    static void PCMFree(AVFrame* frame);
};

// Image frames, copies and still-image / raw-YUV files for screenshots.
class VnVideoConvert {
public:
    static AVFrame* i420New(int width, int height, int format);
    static AVFrame* i420New(AVFrame* like);
    static AVFrame* i420Copy(AVFrame* src);
    static int i420Copy(AVFrame* dst, AVFrame* src, bool copyData);
    static void i420Free(AVFrame* frame);
    // PNG, or JPEG for a .jpg / .jpeg path; 0 on success, -1 to -11 by failing step.
    static int saveI420ToImage(AVFrame* frame, const std::string& path);
    // Writes a new private file (0600) beside path and renames it over path, so a
    // link planted at path is replaced, never followed. False when any step fails.
    static bool writeFileReplacing(const std::string& path, const std::function<bool(FILE*)>& write);
    // The user's pictures folder, or the home folder when there is none.
    static std::string defaultScreenshotDir();
    static bool saveYUVToFile(AVFrame* frame, const std::string& path);
};
