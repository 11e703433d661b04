#pragma once

// Plays the virtual microphone's audio into the virtual audio device, found by its
// UID: a queue of at most 8 converted frames, filled by the microphone sink and drained
// by the output's render callback. The output is made, started and stopped on the GUI
// thread (the thread of the QCoreApplication).

#include "MRAudioRenderer.h"
#include "VnFFFrameQueue.h"

#include <atomic>
#include <memory>

extern "C" {
struct AVFrame;
}

class VirtualAudioManager {
public:
    static constexpr char kDeviceUid[] = "VANTREL_VirtualAudio_next_UID";
    // Frames kept for the first render after a start: the microphone sink's target depth
    // and one more, as a request asks a little more than one frame.
    static constexpr int kStartDepth = 4;

    static VirtualAudioManager& shared();

    // Accepts frames at once; makes and starts the output on the GUI thread later.
    void startAudio();
    // Stops accepting frames; the output stops at once on the GUI thread, and from any
    // other thread this returns after the GUI thread stopped it.
    void stopAudio();
    void stopAudioInternal();
    // GUI thread: a new output for the device, replacing the current one.
    void setupAudioRender();

    // While running, queues a copy of the frame; the caller keeps its frame.
    void enQueueAudioFrame(const AVFrame* frame);
    int queueCount() const;
    // The render callback's fetch: bytes written into each given plane.
    uint32_t fillBuffers(uint8_t* const planes[2], uint32_t byteSize);

    bool isRunning() const { return isRunning_.load(); }
    // GUI thread.
    MRAudioRenderer* audioRender() const { return audioRender_.get(); }
    VnFFAudioFrameQueue& audioFrameQueue() { return audioFrameQueue_; }

    VirtualAudioManager();
    ~VirtualAudioManager();
    VirtualAudioManager(const VirtualAudioManager&) = delete;
    VirtualAudioManager& operator=(const VirtualAudioManager&) = delete;

private:
    std::atomic<bool> isRunning_{false};
    std::atomic<bool> firstRender_{false};          // set by a start, taken by the next render
    std::unique_ptr<MRAudioRenderer> audioRender_;  // GUI thread
    VnFFAudioFrameQueue audioFrameQueue_;
};
