#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVFrame;
struct vntp_picture_s;

// A shared AVFrame that frees itself with av_frame_free once the last owner lets go.
std::shared_ptr<AVFrame> vnOwnFrame(AVFrame* frame);

// The application's side of libvntp: one receive session per wireless camera, all joined as
// lanes of one multi-camera group whose mixer sums the cameras' microphones to mono 48 kHz.
// A pump thread pulls the mix every 10 ms, the pictures every 16 ms and the link figures every
// second; everything leaves through the callbacks given to the constructor.
class VntpReceiver {
public:
    struct AudioBlock {
        std::shared_ptr<AVFrame> frame;  // 480 samples, mono s16, 48 kHz, pts in ms
        uint64_t epoch = 0;
        uint64_t sequence = 0;
        uint64_t samplePosition = 0;
    };

    struct AudioDiagnostics {
        uint32_t device = 0;
        uint64_t packets = 0;
        uint64_t decodeFailures = 0;
        uint64_t decodeZero = 0;
        uint32_t bufferedPackets = 0;
        bool muted = false;
        double volume = 0.0;
    };

    struct AudioMixDiagnostics {
        uint64_t blocks = 0;
        uint64_t pullErrors = 0;
        int32_t peakS16 = 0;
    };

    struct DeliveryTiming {
        uint32_t device = 0;
        int64_t vCaptureUs = 0;
        int64_t vPullUs = 0;
        int64_t aCaptureUs = 0;
        int64_t aPullUs = 0;
        int64_t vPtsMs = 0;
        int64_t aPtsMs = 0;
        int64_t peakPullUs = 0;
        int64_t peakCaptureUs = 0;
        int32_t peakS16 = 0;
    };

    struct Callbacks {
        std::function<void(unsigned index, std::shared_ptr<AVFrame>)> onPicture;
        std::function<void(AudioBlock)> onAudioBlock;
        std::function<void(unsigned index, double rms)> onLaneLevel;
        std::function<void(unsigned index, int lossPermille, int rttMs, int bufferMs, bool live)> onLinkStatistics;
        std::function<void(AudioDiagnostics)> onAudioDiagnostics;
        std::function<void(AudioMixDiagnostics)> onMixDiagnostics;
        std::function<void(const DeliveryTiming&)> onDeliveryTiming;
    };

    // Steady-clock nanoseconds; tests give their own (the pump then re-reads it every
    // millisecond instead of sleeping to its deadline).
    using SteadyClock = std::function<int64_t()>;

    // One pump pass that did work, on the real steady clock (nanoseconds): its start, its
    // end, the pump thread's CPU time in it, the times it blocked (a lock, a wait) and was
    // preempted, and the time its audio pull, picture pull and link statistics took.
    struct PassTiming {
        int64_t startNs = 0;
        int64_t endNs = 0;
        int64_t cpuNs = 0;
        int64_t blocked = 0;
        int64_t preempted = 0;
        int64_t audioNs = 0;
        int64_t picturesNs = 0;
        int64_t statisticsNs = 0;
        uint32_t lanes = 0;
    };
    using PassObserver = std::function<void(const PassTiming&)>;

    explicit VntpReceiver(Callbacks callbacks, SteadyClock clock = {});
    ~VntpReceiver();
    VntpReceiver(const VntpReceiver&) = delete;
    VntpReceiver& operator=(const VntpReceiver&) = delete;

    // The URL the camera must push to, or "" with error set. The session takes packets
    // only from cameraAddress, the linked camera's.
    std::string add(uint32_t index, const std::string& localAddress, const std::string& cameraAddress,
                    std::string& error);
    void remove(uint32_t index);
    void setVolume(uint32_t index, double volume);
    void setMuted(uint32_t index, bool muted);
    bool contains(uint32_t index) const;
    bool empty() const;
    void stop();

    // Diagnostics and tests: the Q15 gain last given to the index's mixer lane (-1 without a
    // lane), the current epoch, and a picture set handed in as the group would hand it.
    int32_t laneGain(uint32_t index) const;
    uint64_t epoch() const;
    void takePictures(const vntp_picture_s* pictures, int32_t n);
    // Benchmarks: called on the pump thread, under the receiver's lock, after each pass that
    // did work; without one the pump reads no extra time.
    void setPassObserver(PassObserver observer);
    // Tests: the numbers the sessions' SSRC bases are drawn from (std::random_device without one).
    using RandomSource = std::function<uint32_t()>;
    void setRandomSource(RandomSource source);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
