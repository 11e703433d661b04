#pragma once

#include "VcamClock.h"
#include "VcamGroupDefaults.h"
#include "VcamHost.h"
#include "VcamPixelBuffer.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The application's client of the camera extension's sink stream: finds the extension's
// device and its two streams, starts the sink and turns each canvas image into a sample
// buffer in it. No thread or lock of its own: start, stop and render must not overlap.
class CoreMediaSinkStream {
public:
    static constexpr const char* kDeviceName = "VANTREL STUDIO Virtual Camera";
    static constexpr double kCanvasWaitSec = 3.0;
    static constexpr uint64_t kCanvasPollNs = 50'000'000ull;

    // render results
    enum : int {
        kSent = 0,
        kNoQueue = 1,
        kQueueFull = 3,
        kNewBuffer = 4,
        kEnqueueFailed = 5,
    };

    struct Environment {
        // A connection to the running extension; null when there is none.
        std::function<std::shared_ptr<vn::vcam::Connection>()> connect;
        // The app group's shared defaults; null when they cannot be opened.
        std::function<std::unique_ptr<vn::vcam::GroupDefaults>()> openDefaults;
        // Canvas wait and presentation times; the host clock when null.
        const vn::vcam::Clock* clock = nullptr;
        // The canvas wait's pause; a real sleep when unset.
        std::function<void(uint64_t ns)> sleep;
        // The sink log; "vcam_sink.log" in the application's log folder when empty.
        QString sinkLogPath;
    };

    CoreMediaSinkStream();
    explicit CoreMediaSinkStream(Environment environment);
    ~CoreMediaSinkStream();
    CoreMediaSinkStream(const CoreMediaSinkStream&) = delete;
    CoreMediaSinkStream& operator=(const CoreMediaSinkStream&) = delete;

    bool start();
    void stop();
    // One BGRA image (QImage::Format_ARGB32 or Format_RGB32; others are converted).
    int render(const QImage& image);
    // The same for a picture `fill` writes straight into the sink's buffer: called with the
    // buffer's base and row pitch, only when the buffer has the size.
    int renderWith(int width, int height, const std::function<void(uint8_t* base, int bytesPerRow)>& fill);
    bool isInstalled();
    int64_t streamingCount();
    bool justProperty();
    // Connected: started and not stopped since.
    bool isStarting() const { return isStarting_; }

    // The render target and the chosen streams (for inspection).
    const vn::vcam::PixelBufferRef& pixelBuffer() const { return pixelBuffer_; }
    std::optional<std::string> sinkStream() const { return streamId_; }
    std::optional<std::string> sourceStream() const { return sourceStream_; }

    // A four-character literal as a code, first character highest; '????' otherwise.
    static uint32_t fourCharCode(std::string_view literal);
    // Whether a 'just' answer says a consumer streams: "sc=" and a positive count.
    static bool justAnswerStreams(const std::string& answer);
    // Full-queue log lines written so far by this process.
    static int64_t fullQueueLogCount();

    struct StreamChoice {
        std::optional<size_t> sink;
        std::optional<size_t> source;
        const char* rule = "";  // "" (single format), "direction" or "last"
    };
    static StreamChoice chooseStreams(const std::vector<vn::vcam::StreamInfo>& streams);

private:
    std::optional<vn::vcam::DeviceInfo> findDevice(const std::shared_ptr<vn::vcam::Connection>& c);
    void waitForCanvasApplied(const std::shared_ptr<vn::vcam::Connection>& c, const std::string& device);
    std::optional<std::string> readCanvasSize(const std::shared_ptr<vn::vcam::Connection>& c,
                                              const std::string& device);
    void sinkLog(const QString& message);
    uint64_t nowNs() const;

    Environment env_;
    QString sinkLogPath_;
    vn::vcam::PixelBufferRef pixelBuffer_;
    std::optional<vn::vcam::FormatDescription> videoFormatDescription_;
    std::optional<std::string> deviceId_;
    std::optional<std::string> streamId_;
    std::optional<std::string> sourceStream_;
    bool isStarting_ = false;
    // The connection the sink's buffers go through while started.
    std::shared_ptr<vn::vcam::Connection> queue_;
};
