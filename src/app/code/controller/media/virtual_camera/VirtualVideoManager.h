#pragma once

#include "VcamGroupDefaults.h"
#include "VcamQueue.h"
#include "VirtualCameraManager.h"
#include "VnFFVideoScale.h"
#include "VnMutex.h"

#include <atomic>
#include <functional>
#include <memory>

extern "C" {
struct AVFrame;
}

// Between the virtual camera sink and the extension client: publishes the canvas size
// in the app group's shared defaults, converts canvas frames to BGRA for the client
// (yuv420p in one pass into the client's buffer, other frames through the scaler to an
// image), starts and stops the sink and reconnects it when the canvas size changes while
// frames flow. Every call into the client is serialised here.
class VirtualVideoManager {
public:
    // Send results of this part (the client's pass through).
    static constexpr int kScaleFailed = 20;
    static constexpr int kImageFailed = 21;

    struct Environment {
        VirtualCameraManager* camera = nullptr;  // the process's one when null
        // The shared defaults; null when they cannot be opened. The app group's when unset.
        std::function<std::unique_ptr<vn::vcam::GroupDefaults>()> openDefaults;
    };

    static VirtualVideoManager& shared();
    explicit VirtualVideoManager(Environment environment);
    ~VirtualVideoManager();

    // A non-positive side is taken as 1920 or 1080.
    void changeResolution(int width, int height);
    void publishCanvas(int width, int height);
    void setupVideoScale();
    int sendVideoFrame(const AVFrame* frame);
    void startCameraExtension();
    void stopCameraExtension();

    void installCameraExtension();
    void uninstallCameraExtension();
    bool checkCameraExtensionInstalled();
    bool checkIsInstalled() { return checkCameraExtensionInstalled(); }
    void openCameraExtensionSetting();

    bool isRunning() const;
    bool reconnecting() const;
    int videoWidth() const;
    int videoHeight() const;
    // Reconnects that restarted the sink (tests).
    int reconnectCount() const { return reconnects_.load(); }
    // Blocks until every queued reconnect has run (not from the reconnect queue).
    void drainReconnects() { reconnectQueue_.drain(); }
    VirtualCameraManager& camera() { return *camera_; }

private:
    std::unique_ptr<VnFFVideoScale> makeVideoScale(int width, int height);

    Environment env_;
    VirtualCameraManager* camera_;
    // Taken inside sinkMutex_ (a reconnect that a stop overtook), never around it.
    mutable vn::Mutex stateMutex_ VN_ACQUIRED_AFTER(sinkMutex_);
    bool isRunning_ VN_GUARDED_BY(stateMutex_) = false;
    bool reconnecting_ VN_GUARDED_BY(stateMutex_) = false;
    int videoWidth_ VN_GUARDED_BY(stateMutex_) = 0;
    int videoHeight_ VN_GUARDED_BY(stateMutex_) = 0;
    uint64_t sessionGeneration_ VN_GUARDED_BY(stateMutex_) = 0;
    vn::Mutex defaultsMutex_ VN_ACQUIRED_AFTER(stateMutex_);
    std::unique_ptr<vn::vcam::GroupDefaults> userDefaults_ VN_GUARDED_BY(defaultsMutex_);
    // The scale queue: every converter change and conversion.
    vn::Mutex scaleMutex_;
    std::unique_ptr<VnFFVideoScale> videoScale_ VN_GUARDED_BY(scaleMutex_);
    int scaleWidth_ VN_GUARDED_BY(scaleMutex_) = 0;
    int scaleHeight_ VN_GUARDED_BY(scaleMutex_) = 0;
    // Every call into the client's sink (it has no lock of its own).
    vn::Mutex sinkMutex_ VN_ACQUIRED_AFTER(scaleMutex_);
    std::atomic<int> reconnects_{0};
    vn::vcam::SerialQueue reconnectQueue_{"com.vantrel.virtualcam.reconnectQueue",
                                          vn::vcam::SerialQueue::Mode::OwnThread};
};
