#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

// Maps a network camera's frame timestamps (its local wall clock in ms, modulo 2^32)
// to Unix-epoch milliseconds. Inverse mode when the camera clock agrees with ours,
// otherwise a fixed "bake" offset from the first frame, unwrapped per stream. One
// mapper per engine; the mode is decided once, by the first stamped frame.
class VnNetPtsMapper {
public:
    using NowFn = std::function<int64_t()>;                // host UTC, ms since the epoch
    using ZoneFn = std::function<int64_t(int64_t nowMs)>;  // local time minus UTC at that time, ms
    using LogFn = std::function<void(const std::string&)>;

    enum Mode {
        Undecided = 0,
        Inverse = 1,
        Bake = 2
    };
    static constexpr int64_t kWrap = int64_t(1) << 32;

    VnNetPtsMapper(NowFn now, ZoneFn zone, LogFn log);
    // The system clock and the local zone of the host.
    static int64_t systemNowMs();
    static int64_t systemZoneOffsetMs(int64_t nowMs);

    // The capture loop's stamping of one frame: inverse, or bake + unwrap.
    int64_t stamp(int64_t devicePts, const char* stream);

    bool tryInversePts(int64_t devicePts, int64_t& epochMs, const char* stream);
    void checkNetPtsWrap(int64_t devicePts, const char* stream);

    int mode() const { return mode_.load(); }
    // The bake offset of the stream's last frame (base plus the wraps it was stamped with).
    int64_t bakeOffset(const char* stream) const;
    uint64_t wrapCount() const;
    uint64_t suspectCount() const { return suspectCount_; }

private:
    struct Gauge {
        bool initialised = false;
        int64_t firstResidual = 0;
        int64_t firstWallMs = 0;
        int64_t samples = 0;
        int64_t windowMin = std::numeric_limits<int64_t>::max();
    };
    struct Unwrap {
        int64_t previous = -1;
        uint64_t wraps = 0;
        uint64_t applied = 0;  // the wraps the stream's last frame was stamped with
    };
    static bool isVideo(const char* stream) { return stream && stream[0] == 'v'; }
    void log(const std::string& line) const;

    NowFn now_;
    ZoneFn zone_;
    LogFn log_;
    std::atomic<int> mode_{Undecided};
    uint64_t suspectCount_ = 0;
    Gauge video_;
    Gauge audio_;
    std::atomic<bool> anchorLogged_{false};

    mutable std::mutex mutex_;  // the bake state below
    int64_t bakeOffset_ = 0;
    bool bakeOffsetSet_ = false;
    Unwrap videoWrap_;
    Unwrap audioWrap_;
    uint64_t epochWraps_ = 0;  // the most wraps any stream has seen
};
