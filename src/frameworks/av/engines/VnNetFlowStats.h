#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Link and flow statistics of one network capture: video packet arrival (gaps, pts
// deltas, jitter), delivered frame rate, corruption counts, and the packet and
// source ledgers. Everything runs on the engine's capture thread; lines go to the
// log function.
class VnNetFlowStats {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;
    using LogFn = std::function<void(const std::string&)>;

    VnNetFlowStats(uint32_t deviceIndex, Clock clock, LogFn log);

    void setRequestedFps(int fps) { requestedFps_ = fps; }
    // What startCapture resets.
    void resetForCapture();

    void recordVideoPktArrival(bool hasPts, int64_t pts, TimePoint arrival);
    void videoPacketLedger(bool hasPts, int64_t pts, int64_t dts, bool corrupt, int flags, int size);
    void audioPacketLedger(bool hasPts, int64_t pts, int64_t dts, bool corrupt, int flags, int size);
    // `devicePts` and `bakeOffset` are only printed by the anomaly line.
    void videoSourceLedger(int64_t ts, int64_t devicePts, int64_t bakeOffset, int decodeErrorFlags, int frameFlags);
    void audioSourceLedger(int64_t ts, int samples, int sampleRate);

    void logRistFps();
    void logRistArrival();

    // Corruption and frame counters of the capture loop.
    void countDeliveredFrame() { ++framesInWindow_; }
    uint64_t countCorruptPacket();
    uint64_t countCorruptFrame();
    // 0 at the first corruption, then ms since it.
    int64_t markCorruptAndGetSinceFirstMs();
    uint64_t corruptFramesTotal() const { return corruptFramesTotal_; }
    uint64_t corruptPacketsTotal() const { return corruptPktsTotal_; }

    static constexpr int kArrivalSlots = 256;

private:
    struct LineLimit {
        int64_t windowStartMs = -1;
        int lines = 0;
        bool allow(int64_t nowMs);
    };
    struct PacketLedger {
        int64_t count = 0, firstPts = -1, prevPts = -1, gapSum = 0, noPts = 0, corrupt = 0, lastLineMs = -1;
        LineLimit limit;
    };
    void packetLedger(PacketLedger& l, bool video, bool hasPts, int64_t pts, int64_t dts, bool corrupt, int flags,
                      int size);
    int64_t nowMs() const;
    int64_t msSince(TimePoint t) const;

    uint32_t deviceIndex_;
    Clock clock_;
    LogFn log_;
    int requestedFps_ = 30;

    std::optional<TimePoint> fpsWindowStart_;
    uint64_t framesInWindow_ = 0;
    uint64_t corruptFramesWnd_ = 0, corruptPktsWnd_ = 0;
    uint64_t corruptFramesTotal_ = 0, corruptPktsTotal_ = 0;
    std::optional<TimePoint> firstCorrupt_;

    std::optional<TimePoint> arrivalWindowStart_;
    std::optional<TimePoint> lastArrival_;
    std::optional<int64_t> lastPktPts_;
    std::optional<int64_t> firstPts_;
    std::optional<TimePoint> firstPtsArrival_;
    std::array<int32_t, kArrivalSlots> gaps_{};
    std::array<int32_t, kArrivalSlots> deltas_{};
    std::array<int32_t, kArrivalSlots> jitters_{};
    int gapCount_ = 0, deltaCount_ = 0, jitterCount_ = 0, dropped_ = 0;

    PacketLedger videoPkt_;
    PacketLedger audioPkt_;

    struct VideoSource {
        int64_t count = 0, first = -1, prev = -1, gapSum = 0, lastLineMs = -1;
        LineLimit limit;
        int64_t high = -1, totalLate = 0, burst = 0, burstStart = 0, lastLate = 0, burstLate = 0, burstMaxLag = 0,
                kept = 0, prevKept = -1, maxKeptGap = 0;
    } videoSrc_;
    struct AudioSource {
        int64_t contentUs = 0, first = -1, prev = -1, gapSum = 0, lastLineMs = -1;
    } audioSrc_;
};
