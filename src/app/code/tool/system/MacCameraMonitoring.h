#pragma once

#include <QString>

#include <cstdint>

// What lockVideoFrameRate did; the caller logs it.
struct MacFpsLockResult {
    bool ok = false;
    int32_t deviceIndex = 0;
    int32_t deviceCount = 0;
    double targetFps = 0;
    double plannedFps = 0;
    double appliedFps = 0;
    double rangeMinFps = 0;
    double rangeMaxFps = 0;
    QString rangesText;
    QString reason;
};

// Frame-rate helpers over the platform's capture-device list. A device is addressed by
// its index in that list, fetched anew by every call. No state; any thread (the
// capture engine's open and close workers).
class MacCameraMonitoring {
public:
    // Despite the name: the rate at which to open the camera at width x height (never
    // below 30); 0 when there is no such device or format.
    static int maxFrameDuration(int deviceIndex, int width, int height);
    static bool isFrameRateSupported(int deviceIndex, int width, int height, double fps);
    static MacFpsLockResult lockVideoFrameRate(int deviceIndex, double targetFps);
    static void lockVideo(int deviceIndex);
    static void unlockVideo(int deviceIndex);
};
