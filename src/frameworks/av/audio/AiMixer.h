#pragma once

#include "AudioTypes.h"
#include "StreamMultipleAudioSyncHandler.h"
#include "VnClock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class AudioInOut;

// Beamforming mixer of the synchroniser: collects 100 ms of mono audio per line, runs
// the delay-and-sum beamformer over it (with up to 50 ms of the previous window as
// overlap, cut off again) and serves the result, mono on both channels, 20 ms at a
// time, four blocks behind its input. aiMixerProc runs on the mixing thread only;
// mixer switches may come from any thread and take effect at the next call.
class AiMixer {
public:
    using MixFn = StreamMultipleAudioSyncHandler::MixerFn;
    using Beamformer = std::function<void(AudioInOut*)>;

    static constexpr uint32_t kSampleRate = 48000;
    static constexpr uint32_t kBlocksPerRun = 5;
    static constexpr uint32_t kMaxChannels = 8;  // AI_MIXER_MAX_CHANNELS
    static constexpr uint32_t kMaxWindow = 12000;
    static constexpr uint32_t kMinOverlap = 960;
    static constexpr uint32_t kMaxFadeIn = 480;
    static constexpr float kSilence = 1e-7f;
    static constexpr int64_t kSlowRunMs = 101;

    // generalMixer: the plain sum (with its limiter) used when fewer than two lines
    // deliver. The clock times the beamformer runs.
    explicit AiMixer(MixFn generalMixer, Beamformer beamformer = {}, vn::Clock clock = {});

    uint32_t aiMixerProc(float* out, float** inputs, uint32_t inputCount, uint32_t channels, uint32_t samples);
    // The synchroniser's line change: a switch to either mixer forgets the collected
    // audio, a switch to this one also fades in; any change while this mixer is chosen
    // forgets the beamformer's smoothed delays (other lines may sit behind the slots).
    void onMixerSwitch(MixerType active, bool switched);

    // Installs a new mixer into the synchroniser.
    static void install(StreamMultipleAudioSyncHandler& handler);
    // Beamformer runs in this process.
    static uint64_t runCount();

private:
    void clearHistories(uint32_t inputCount);
    void clearTails();
    void applyPending();
    uint32_t serve(float* out, uint32_t channels, uint32_t samples);

    MixFn general_;
    Beamformer beamformer_;
    vn::Clock clock_;
    std::vector<std::vector<float>> history_;
    std::vector<std::vector<float>> tail_;
    uint32_t blockCounter_ = 0;
    std::vector<float> pending_;
    uint32_t pendingLength_ = 0;
    uint32_t pendingRead_ = 0;
    bool fadeIn_ = true;
    std::vector<uint32_t> lastChannels_;
    // Posted by onMixerSwitch, taken by the mixing thread.
    std::atomic<bool> clearRequested_{false};
    std::atomic<bool> fadeInRequested_{false};
    std::atomic<bool> delaysStale_{false};
};
