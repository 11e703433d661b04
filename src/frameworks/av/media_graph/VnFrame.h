#pragma once

#include <cstdint>
#include <memory>

extern "C" {
struct AVFrame;
}

namespace vn {

// One picture or audio block of the media graph. Shared by pointer; never changed
// after it was pushed. The destructor releases the AVFrame as its kind requires.
struct Frame {
    enum TYPE : int16_t { NONE = -1, VIDEO = 0, AUDIO = 1 };

    Frame() = default;
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    uint32_t index = 0;        // source index; 9999 composed canvas, 0 audio mixer output
    TYPE kind = NONE;
    AVFrame* frame = nullptr;
    int64_t pts = 0;           // milliseconds (time base 1/1000)
    bool enabled = true;
    bool fromPool = false;     // handed out by the frame pool of `index`
    bool ownsSamples = false;  // audio: data[0] was allocated for this record
    // Delivery words of the media transport bus (0 when absent).
    uint64_t deliveryGeneration = 0;
    uint64_t blockSequence = 0;
    uint64_t firstSamplePosition = 0;
    double levelLeft = -1.0;   // percent of full scale, -1 not measured
    double levelRight = -1.0;
    bool xrun = false;         // audio mixer: first block after an xrun restart
};

using FramePointer = std::shared_ptr<Frame>;

// The frame pool installs this to take pooled video frames back. With no hook
// installed a pooled frame is left alone.
using FramePoolReturnFn = void (*)(uint32_t index, AVFrame* frame);
void setFramePoolReturn(FramePoolReturnFn fn);
FramePoolReturnFn framePoolReturn();

}  // namespace vn
