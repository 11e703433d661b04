#pragma once

#include "VirtualVideoManager.h"
#include "VnInstalled.h"
#include "VnStream.h"
#include "VnVirtualCameraDevice.h"

#include <QObject>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// What the user interface asks of the camera extension.
class VirtualCameraSettingsPort {
public:
    virtual ~VirtualCameraSettingsPort() = default;
    virtual bool checkExtensionInstalled() = 0;
    virtual void openCameraExtensionSetting() = 0;
};

// The media graph's sink for the virtual camera: started and stopped by the media
// controller, fed the composed canvas frames through its frame stream, which it hands
// to the frame manager; counts the outcome of every frame.
class MacVirtualCamera : public VnVirtualCameraDevice, public VirtualCameraSettingsPort {
    Q_OBJECT
public:
    static constexpr int kStartAttempts = 10;
    static constexpr int kRetryMs = 300;
    static constexpr uint64_t kDropWarningEvery = 600;

    struct Environment {
        VirtualVideoManager* manager = nullptr;  // the process's one when null
        // The pause between start attempts; a real sleep when unset.
        std::function<void(int ms)> pause;
        // The canvas size a start publishes (portrait swapped); the output settings when unset.
        std::function<std::pair<int, int>()> canvasSize;
        QThreadPool* pool = nullptr;  // the global pool when null
    };

    // The process's camera: the one the start-up installed (made on the first call, on the
    // GUI thread, when make-on-first-use is on). Not to be asked once the start-up took it
    // down.
    static MacVirtualCamera* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<MacVirtualCamera>& installed();
    explicit MacVirtualCamera(Environment environment, QObject* parent = nullptr);
    ~MacVirtualCamera() override;

    void installCameraExtension();
    void uninstallCameraExtension();
    void openCameraExtensionSetting() override;
    bool checkExtensionInstalled() override;

    void startWork() override;
    void stopWork() override;
    bool isWorking() const override;
    void setVideoEnabled(bool enabled) override { videoEnabled_.store(enabled); }
    bool isVideoEnabled() const override { return videoEnabled_.load(); }
    vn::FrameSenderPointer getVideoSender() const override;
    void changeResolution(std::pair<int, int> size) override;
    void publishCanvasResolution(std::pair<int, int> size) override;

    bool isStarting() const { return starting_.load(); }
    uint64_t receivedCount() const { return received_.load(); }
    uint64_t resultCount(int code) const { return code >= 0 && code < 32 ? results_[size_t(code)].load() : 0; }
    VirtualVideoManager& manager() { return *manager_; }

private:
    void consume(vn::FramePointer&& frame);
    void streamReady();

    Environment env_;
    VirtualVideoManager* manager_;
    std::atomic<uint64_t> received_{0};
    std::atomic<int32_t> canvasWidth_{0};
    std::atomic<int32_t> canvasHeight_{0};
    std::array<std::atomic<uint64_t>, 32> results_{};
    mutable std::mutex streamMutex_;  // the stream pointer is swapped on the GUI thread
    std::shared_ptr<vn::FrameStream> stream_;
    std::atomic<bool> videoEnabled_{true};
    std::atomic<bool> starting_{false};
};
