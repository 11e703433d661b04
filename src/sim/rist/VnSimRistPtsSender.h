#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

// A network camera's video sender for tests: H.264 in MPEG-TS over RIST (FFmpeg's
// own rist output), one frame every 1000 / fps ms, each with the pts a function
// chooses (the camera writes its local wall clock in ms, modulo 2^32).
class VnSimRistPtsSender {
public:
    struct Options {
        std::string url;  // e.g. rist://127.0.0.1:PORT
        int width = 320;
        int height = 240;
        int fps = 30;
    };
    // Frame number in, pts out.
    using PtsFn = std::function<int64_t(int64_t frameIndex)>;

    VnSimRistPtsSender(Options options, PtsFn pts);
    ~VnSimRistPtsSender();
    VnSimRistPtsSender(const VnSimRistPtsSender&) = delete;
    VnSimRistPtsSender& operator=(const VnSimRistPtsSender&) = delete;

    int64_t framesSent() const { return sent_.load(); }
    // The first failure's text; empty while all is well.
    std::string error() const;

    // The camera's clock: local wall-clock ms modulo 2^32.
    static int64_t localClockPts();

private:
    void run();

    Options options_;
    PtsFn pts_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> sent_{0};
    mutable std::atomic<const char*> error_{nullptr};
    std::thread thread_;
};
