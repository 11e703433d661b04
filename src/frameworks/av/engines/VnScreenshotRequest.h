#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

struct AVFrame;

// A screenshot the owner asks for, taken from the next frame the engine hands on.
// request() runs on the owner's thread, take() on the capture thread.
class VnScreenshotRequest {
public:
    using Report = std::function<void(const std::string& path, bool success)>;
    using Log = std::function<void(const std::string& message, int code)>;

    // An empty folder, name or extension takes the default: the screenshot folder, a
    // time-stamped name, png.
    void request(const std::string& directory, const std::string& name, const std::string& extension);
    // When a request is due, saves the frame, reports the file and the result to report
    // (read under reportMutex), then logs it.
    void take(AVFrame* frame, std::mutex& reportMutex, const Report& report, const Log& log);

private:
    std::atomic<bool> requested_{false};
    std::mutex mutex_;
    std::string dir_, name_, ext_;
};
