#pragma once

// Plays the virtual microphone's audio into the virtual audio device, found by its
// UID: a queue of at most 8 converted frames, filled by the microphone sink and drained
// by the output's render callback. The output is made, started and stopped on the GUI
// thread (the thread of the QCoreApplication).

#include "MRAudioRenderer.h"
#include "VnFFFrameQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
struct AVFrame;
}

class VirtualAudioManager {
public:
    static constexpr char kDeviceUid[] = "VANTREL_VirtualAudio_next_UID";
    // Frames kept for the first render after a start: the microphone sink's target depth
    // and one more, as a request asks a little more than one frame.
    static constexpr int kStartDepth = 4;
    // After a start the output plays this much silence, keeping only the newest frames,
    // before it drains the queue: the mix delivers unevenly for a moment after the
    // microphone starts, and a level set in a burst would stay for good.
    static constexpr int kStartSettleMs = 500;
    // The output's format: float stereo at 48 kHz.
    static constexpr int64_t kBytesPerMs = 48 * 2 * 4;

    static VirtualAudioManager& shared();

    // Accepts frames at once; makes and starts the output on the GUI thread later.
    void startAudio();
    // Stops accepting frames; the output stops at once on the GUI thread, and from any
    // other thread this returns after the GUI thread stopped it.
    void stopAudio();
    void stopAudioInternal();
    // GUI thread: a new output for the device, replacing the current one.
    void setupAudioRender();
    // GUI thread: the virtual audio device was published. A start whose output found no
    // device (the device comes on a thread of its own at start-up) makes its output now.
    void onDevicePublished();

    // While running, queues a copy of the frame; the caller keeps its frame.
    void enQueueAudioFrame(const AVFrame* frame);
    int queueCount() const;
    // The render callback's fetch: bytes written into each given plane.
    uint32_t fillBuffers(uint8_t* const planes[2], uint32_t byteSize);

    bool isRunning() const { return isRunning_.load(); }
    // GUI thread.
    MRAudioRenderer* audioRender() const { return audioRender_.get(); }
    VnFFAudioFrameQueue& audioFrameQueue() { return audioFrameQueue_; }
    // The silence after each later start (tests that look at the first renders set 0).
    void setStartSettleMs(int ms) { startSettleMs_.store(ms < 0 ? 0 : ms); }

    // What the queue went through, counted always; the timeline only while tracing.
    struct Counters {
        uint64_t enqueued = 0;
        uint64_t droppedAtCap = 0;  // frames pushed out of a full queue
        uint64_t trimmedAtStart = 0;
        uint64_t renders = 0;
        uint64_t shortRenders = 0;  // renders given less than asked
        uint64_t missingBytes = 0;  // what the short renders lacked
    };
    Counters counters() const;
    // One event of the timeline: a frame queued (bytes 0) or a render (bytes asked,
    // filled given); level is the queue's count after it, ns CLOCK_MONOTONIC.
    struct TraceEvent {
        int64_t ns = 0;
        uint32_t bytes = 0;
        uint32_t filled = 0;
        int level = 0;
    };
    static constexpr size_t kTraceCapacity = 16384;
    // Starts a new timeline (the counters are not reset); events past the capacity are lost.
    // Not while an output runs from a start before the first call.
    void setTracing(bool on);
    std::vector<TraceEvent> trace() const;

    VirtualAudioManager();
    ~VirtualAudioManager();
    VirtualAudioManager(const VirtualAudioManager&) = delete;
    VirtualAudioManager& operator=(const VirtualAudioManager&) = delete;

private:
    // GUI thread: the output made and played for a start.
    void startOutput();

    std::atomic<bool> isRunning_{false};
    std::atomic<bool> firstRender_{false};          // set by a start, taken by the next render
    std::atomic<int> startSettleMs_{kStartSettleMs};
    int64_t settleLeft_ = 0;                        // render thread: bytes of silence still to play
    bool trimPending_ = false;                      // render thread: the next render keeps the newest frames only
    std::unique_ptr<MRAudioRenderer> audioRender_;  // GUI thread
    VnFFAudioFrameQueue audioFrameQueue_;

    void record(uint32_t bytes, uint32_t filled, int level);
    std::atomic<uint64_t> enqueued_{0};
    std::atomic<uint64_t> droppedAtCap_{0};
    std::atomic<uint64_t> trimmedAtStart_{0};
    std::atomic<uint64_t> renders_{0};
    std::atomic<uint64_t> shortRenders_{0};
    std::atomic<uint64_t> missingBytes_{0};
    std::atomic<bool> tracing_{false};
    std::atomic<size_t> traceNext_{0};
    std::unique_ptr<std::array<TraceEvent, kTraceCapacity>> trace_;  // made by the first setTracing(true)
};
