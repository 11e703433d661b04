#pragma once

#include <QString>

#include <atomic>
#include <functional>

// The USB camera capturer's frame-rate policy around each open, logged under
// "[MacFps]": open at the user's rate when the device lists it for the size, else at
// the largest rate it supports and lock back to the user's rate after the open; retry
// once at the largest rate when the user's rate fails; a few seconds in, compare the
// measured rate once with both. The open task calls prepare, open/retry and lock in
// order (a pool thread, under the capturer's capture mutex); verifyOnce runs on the
// capturer's window callback.
class MacFpsPolicy {
public:
    // Values of one open.
    struct Plan {
        int userFps = 0;
        int devIndex = -1;
        int maxSupportedFps = 0;
        bool userFpsSupported = false;
        int openFps = 0;
        bool restoreFps = false;
    };
    // Opens the engine at a rate; true on success.
    using OpenFn = std::function<bool(int fps)>;

    static Plan prepare(uint camIndex, const QString& device, int width, int height, int userFps);
    // After a failed first open: at most one more open at the largest supported rate.
    static bool retry(uint camIndex, bool firstResult, Plan& plan, const OpenFn& open);
    // prepare, the first open, and retry on failure.
    static bool open(uint camIndex, const QString& device, int width, int height, int userFps, const OpenFn& open,
                     Plan* planOut = nullptr);
    // After a successful open with capture running.
    static void lock(uint camIndex, const QString& device, const Plan& plan);

    // Arms one verification; a successful open calls it with its rates.
    void published(int openFps, int userFps);
    // With the measured rate of each statistics window; logs on the third window only.
    void verifyOnce(uint camIndex, double measuredFps);

private:
    std::atomic<int> openFps_{0};
    std::atomic<int> userFps_{0};
    std::atomic<int> fpsVerifyCount_{0};
    std::atomic<bool> fpsVerified_{false};
};
