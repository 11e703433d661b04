#pragma once

// Capture inputs: what the capture engines hand FFmpeg to open a camera or a
// microphone. A camera is named by its unique id (the USB layer's video inputs), a
// microphone by its uid (the audio layer's devices); the answer is an input format,
// a URL and the device's options, or a byte reader standing in for a device. The
// Linux backend gives video4linux2 and pulse inputs; the simulated backend generated
// media and scripted sources.
//
// Threads: every call may come from any thread; a backend guards its own state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vn::os::capture {

// A byte source read by the input format in place of a URL (a device stand-in).
class CaptureInputReader {
public:
    virtual ~CaptureInputReader() = default;
    // Fills up to `size` bytes: the count read (> 0), or a negative FFmpeg error code
    // (-errno, or the end-of-file code). A read that has to wait polls `interrupted`
    // and gives up with the exit code when it answers true.
    virtual int read(uint8_t* buffer, int size, const std::function<bool()>& interrupted) = 0;
};

struct CaptureInput {
    std::string format;  // FFmpeg input format name
    std::string url;
    std::vector<std::pair<std::string, std::string>> options;  // in order
    bool nonBlocking = false;                                  // reads answer "no data yet" instead of waiting
    std::shared_ptr<CaptureInputReader> reader;                // when set, read in place of the URL
};

class CaptureInputBackend {
public:
    virtual ~CaptureInputBackend() = default;
    // Unique ids of the cameras / uids of the microphones, in the platform's order.
    virtual std::vector<std::string> videoInputIds() = 0;
    virtual std::vector<std::string> audioInputIds() = 0;
    // The input of one camera at a size and rate; nullopt when no camera has the id.
    virtual std::optional<CaptureInput> videoInput(const std::string& uniqueId, int width, int height, int fps) = 0;
    // The input of one microphone; nullopt when no microphone has the uid.
    virtual std::optional<CaptureInput> audioInput(const std::string& uid, int sampleRate, int channels) = 0;
};

std::shared_ptr<CaptureInputBackend> captureInputBackend();
// Installs a backend (null restores the default); returns the previous one.
std::shared_ptr<CaptureInputBackend> setCaptureInputBackend(std::shared_ptr<CaptureInputBackend> backend);

// Positions in the backend's lists, or -1.
int videoCaptureIndex(const std::string& uniqueId);
int audioCaptureIndex(const std::string& uid);

// The Linux backend: cameras through the USB layer's video inputs and the capture
// layer's formats, microphones through the audio layer.
std::shared_ptr<CaptureInputBackend> makeLinuxCaptureInputBackend();

// FFmpeg's name of a V4L2 pixel format (fourcc), or empty when it has none here.
std::string ffmpegInputFormatName(uint32_t fourcc);

}  // namespace vn::os::capture
