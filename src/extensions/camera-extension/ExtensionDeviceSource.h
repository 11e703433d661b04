#pragma once

// The one virtual camera: its device, properties, the two streams built from the
// canvas size in the shared defaults, the canvas poll that rebuilds them, the
// streaming counter, and the frame path (pool, sink consumer, cached frame, scaling,
// frame tick and placeholder).
//
// Threads: the host's calls, the timer queue (poll, frame tick), the main queue
// (rebuild) and the sink's completions all reach this object; one mutex guards its
// state and another the cached frame. No lock is held while calling into a stream or
// the host.

#include "ExtensionSinkStreamSource.h"
#include "ExtensionStreamSource.h"
#include "FrameScaler.h"
#include "VcamExtension.h"
#include "VcamGroupDefaults.h"
#include "VcamPixelBuffer.h"
#include "VcamQueue.h"
#include "VirtualCameraMode.h"
#include "VnMutex.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ExtensionDeviceSource final : public vn::vcam::DeviceSource,
                                    public std::enable_shared_from_this<ExtensionDeviceSource> {
public:
    static constexpr const char* kDeviceID = "6A0E2C91-7B44-4D1F-9E3A-25C8D7F01B66";
    static constexpr const char* kSourceStreamID = "B2F47D08-61C9-4A35-8E12-9D3C5A7E40F1";
    static constexpr const char* kSinkStreamID = "0C9E5B27-D418-4F6A-B3E0-7A21F64C98D5";
    static constexpr const char* kModel = "VANTREL STUDIO Virtual Camera";
    static constexpr const char* kSourceStreamName = "VANTREL STUDIO Virtual Camera.Video";
    static constexpr const char* kSinkStreamName = "VANTREL STUDIO Virtual Camera.Video.Sink";
    static constexpr int kPoolThreshold = 5;
    static constexpr uint64_t kFrameTickNs = 1'000'000'000ull / 60;
    static constexpr uint64_t kCanvasPollNs = 1'000'000'000ull;

    struct Environment {
        const vn::vcam::Clock* clock = &vn::vcam::HostClock::instance();
        // Canvas poll and frame tick; null: a queue of its own ("timerQueue").
        vn::vcam::SerialQueue* timerQueue = nullptr;
        // Stream rebuilds; required.
        vn::vcam::SerialQueue* mainQueue = nullptr;
        // The placeholder PNG.
        QString placeholderPath;
        // The shared defaults; null (or a null result) when they cannot be opened.
        std::function<std::unique_ptr<vn::vcam::GroupDefaults>()> openDefaults;
    };

    static std::string streamingCounterPropertyName();  // "4cc_scnt_glob_0000"
    static std::string canvasSizePropertyName();        // "4cc_cvsz_glob_0000"

    // Builds the device and its streams, then starts the canvas poll.
    static std::shared_ptr<ExtensionDeviceSource> create(const QString& localizedName, Environment environment);
    ~ExtensionDeviceSource() override;

    // Cancels the canvas poll and the frame tick and ends the timer queue of its own,
    // waiting for a tick that runs; no tick starts afterwards. Not from a tick.
    void shutdown() VN_EXCLUDES(state_);

    const vn::vcam::DeviceRef& device() const { return device_; }
    // The source behind a stream's device; logs under the stream's category and aborts
    // when it is of another type.
    static ExtensionDeviceSource& of(const vn::vcam::DeviceRef& device, const QString& category);
    void setup(const QString& localizedName);

    // DeviceSource
    vn::vcam::PropertyNames availableProperties() override;
    vn::vcam::PropertyStates deviceProperties(const vn::vcam::PropertyNames& names) override VN_EXCLUDES(state_);
    vn::vcam::Error setDeviceProperties(const vn::vcam::PropertyValues& values) override;

    // From the source stream: false (nothing counted) when there is no buffer pool.
    bool startStreaming() VN_EXCLUDES(state_);
    void stopStreaming() VN_EXCLUDES(state_);
    // From the sink stream.
    void startSinkStreaming() VN_EXCLUDES(state_);
    void stopSinkStreaming() VN_EXCLUDES(state_);
    uint32_t streamingCounter() const VN_EXCLUDES(state_);

    // Frame path.
    enum class ScaleKind {
        Unchanged,
        Scaled,
        Failed
    };
    struct ScaleResult {
        ScaleKind kind = ScaleKind::Failed;
        vn::vcam::SampleBuffer buffer;  // the scaled one
    };
    void ensureBufferPool(int index) VN_EXCLUDES(state_);
    ScaleResult scaledSampleBuffer(const vn::vcam::SampleBuffer& buffer, int index) VN_EXCLUDES(state_);
    void cacheLatestFrame(const vn::vcam::PixelBufferRef& buffer, int formatIndex) VN_EXCLUDES(state_);
    // Scales the app's last buffer to the format and caches it, unless a frame of that
    // format is cached already: a client's first frame is then the app's current picture.
    void refreshCachedFrame(int formatIndex) VN_EXCLUDES(state_, latestFrameLock_);
    bool sendCachedFrame() VN_EXCLUDES(state_);
    void consumeSinkBuffer(const vn::vcam::SampleBuffer& buffer) VN_EXCLUDES(state_);
    void frameTick() VN_EXCLUDES(state_);
    void canvasPollTick() VN_EXCLUDES(state_);
    // The frame tick's pacing rule: a frame may go out `now` after one at `lastSend`.
    static bool paceAllows(double now, double lastSend, int32_t fps);

    // Observers.
    std::shared_ptr<ExtensionStreamSource> streamSource() const VN_EXCLUDES(state_);
    std::shared_ptr<ExtensionSinkStreamSource> sinkStreamSource() const VN_EXCLUDES(state_);
    uint64_t scaleFailureCount() const VN_EXCLUDES(state_);
    bool frameTimerRunning() const VN_EXCLUDES(state_);
    int activePoolIndex() const VN_EXCLUDES(state_);
    std::shared_ptr<vn::vcam::PixelBufferPool> bufferPool() const VN_EXCLUDES(state_);
    vn::vcam::PixelBufferRef latestPixelBuffer() const VN_EXCLUDES(latestFrameLock_);

private:
    explicit ExtensionDeviceSource(Environment environment);
    void ensureBufferPoolLocked(int index) VN_REQUIRES(state_);
    void rebuild(int32_t w, int32_t h, const QString& localizedName) VN_EXCLUDES(state_);
    void stopFrameTimerLocked() VN_REQUIRES(state_) VN_EXCLUDES(latestFrameLock_);
    // Scales one buffer of the app to the format and caches it.
    void forwardSinkBuffer(const vn::vcam::SampleBuffer& buffer, int formatIndex) VN_EXCLUDES(state_);
    double now() const { return env_.clock->nowSeconds(); }

    Environment env_;
    std::unique_ptr<vn::vcam::SerialQueue> ownTimerQueue_;
    vn::vcam::SerialQueue* timerQueue_ = nullptr;        // read under state_ once running
    std::unique_ptr<vn::vcam::GroupDefaults> defaults_;  // opened once; reads follow the file
    vn::vcam::DeviceRef device_;

    mutable vn::Mutex state_;
    std::shared_ptr<ExtensionStreamSource> streamSource_ VN_GUARDED_BY(state_);
    std::shared_ptr<ExtensionSinkStreamSource> sinkStreamSource_ VN_GUARDED_BY(state_);
    bool sinking_ VN_GUARDED_BY(state_) = false;
    uint32_t streamingCounter_ VN_GUARDED_BY(state_) = 0;
    std::shared_ptr<vn::vcam::Timer> timer_ VN_GUARDED_BY(state_);
    std::shared_ptr<vn::vcam::Timer> readGroupTimer_ VN_GUARDED_BY(state_);
    std::optional<vn::vcam::FormatDescription> videoDescription_ VN_GUARDED_BY(state_);
    std::shared_ptr<vn::vcam::PixelBufferPool> bufferPool_ VN_GUARDED_BY(state_);
    std::vector<VirtualCameraMode> modes_ VN_GUARDED_BY(state_);
    std::vector<vn::vcam::FormatDescription> formatDescriptions_ VN_GUARDED_BY(state_);
    int activePoolIndex_ VN_GUARDED_BY(state_) = -1;
    QString lastForwardRoute_ VN_GUARDED_BY(state_);
    uint64_t scaleFailureCount_ VN_GUARDED_BY(state_) = 0;
    int32_t appliedWidth_ VN_GUARDED_BY(state_) = 0;
    int32_t appliedHeight_ VN_GUARDED_BY(state_) = 0;
    int deferredRebuildTicks_ VN_GUARDED_BY(state_) = 0;
    double lastSinkFrameTime_ VN_GUARDED_BY(state_) = 0;
    // The app's last buffer while the sink runs, also when no client streams (unscaled).
    vn::vcam::SampleBuffer lastSinkBuffer_ VN_GUARDED_BY(state_);
    bool deliveringLiveFrames_ VN_GUARDED_BY(state_) = false;
    uint64_t sessionLiveFrames_ VN_GUARDED_BY(state_) = 0;
    uint64_t sessionPlaceholderFrames_ VN_GUARDED_BY(state_) = 0;
    double lastSendTime_ VN_GUARDED_BY(state_) = 0;
    uint64_t frameTimerStartNs_ VN_GUARDED_BY(state_) = 0;  // the frame timer's first slot
    int bufferAuxThreshold_ VN_GUARDED_BY(state_) = 0;
    QImage icon_ VN_GUARDED_BY(state_);
    bool placeholderMissingLogged_ VN_GUARDED_BY(state_) = false;
    bool shutDown_ VN_GUARDED_BY(state_) = false;

    mutable vn::Mutex latestFrameLock_;
    vn::vcam::PixelBufferRef latestPixelBuffer_ VN_GUARDED_BY(latestFrameLock_);
    std::optional<vn::vcam::FormatDescription> latestFormatDescription_ VN_GUARDED_BY(latestFrameLock_);
    int latestFormatIndex_ VN_GUARDED_BY(latestFrameLock_) = -1;

    // Used by the sink consumer and by a tick that refreshes the cached frame.
    vn::Mutex scalerMutex_;
    FrameScaler scaler_ VN_GUARDED_BY(scalerMutex_);
};
