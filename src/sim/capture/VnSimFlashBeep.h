#pragma once

// A camera and its microphone that show one scene: a white flash on the picture and a
// 1 kHz beep in the sound, both 100 ms long, at each whole second of the wall clock
// (the clock the capture engines stamp their packets with). Between events the picture
// is black and the sound a quiet 300 Hz hum. Each source is read like a device: a frame
// becomes readable at its start time on that clock, a sample once its time has passed,
// so the microphone's packets of 1024 samples are stamped 1024 / 44100 s (23.2 ms) after
// their first sample: the pair's own offset, beep after flash.

#include "VnCaptureInput.h"

#include <cstdint>
#include <vector>

namespace vn::os::capture {

struct SimFlashBeepPattern {
    static constexpr int64_t kPeriodUs = 1000000;
    static constexpr int64_t kEventUs = 100000;
    static constexpr int kSampleRate = 44100;
    // True while the event of its period lasts at this time (µs on the wall clock).
    static bool inEvent(int64_t wallUs);
    // The wall clock in µs, as the capture engines read it.
    static int64_t nowUs();
};

// NV12 frames of the pattern at a size and rate.
class SimFlashCamera final : public CaptureInputReader {
public:
    SimFlashCamera(int width, int height, int fps);
    int read(uint8_t* buffer, int size, const std::function<bool()>& interrupted) override;

private:
    const int fps_;
    std::vector<uint8_t> dark_;
    std::vector<uint8_t> flash_;
    int64_t frame_ = -1;  // index on the wall clock's frame grid of the frame being read
    const std::vector<uint8_t>* bytes_ = nullptr;
    size_t offset_ = 0;
};

// Mono float32 little-endian samples of the pattern at 44.1 kHz.
class SimBeepMicrophone final : public CaptureInputReader {
public:
    int read(uint8_t* buffer, int size, const std::function<bool()>& interrupted) override;

private:
    int64_t next_ = -1;  // index on the wall clock's sample grid of the next sample
};

}  // namespace vn::os::capture
