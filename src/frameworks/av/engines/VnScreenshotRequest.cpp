/*
 * Hands a screenshot order from one thread to another: request() stores the names and raises a
 * flag, and take(), called with a frame, claims the order, fills in defaults, saves the image and
 * reports. A second request before the next take() replaces the first.
 */
#include "VnScreenshotRequest.h"

#include "VnMediaTool.h"

#include <ctime>

void VnScreenshotRequest::request(const std::string& directory, const std::string& name, const std::string& extension)
{
    std::lock_guard<std::mutex> lock(mutex_);
    dir_ = directory;
    name_ = name;
    ext_ = extension;
    requested_ = true;
}

void VnScreenshotRequest::take(AVFrame* frame, std::mutex& reportMutex, const Report& report, const Log& log)
{
    if (!requested_)
        return;
    std::string dir, name, ext;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The check above spares frames without an order the lock. Clearing the flag under the
        // lock keeps it in step with the names, and the slow save runs after the lock is released.
        if (!requested_.exchange(false))
            return;
        dir = dir_;
        name = name_;
        ext = ext_;
    }
    if (dir.empty())
        dir = VnVideoConvert::defaultScreenshotDir();
    if (name.empty()) {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        name = std::string("VANTREL-Screenshot-") + stamp;
    }
    if (ext.empty())
        ext = "png";
    const std::string path = dir + "/" + name + "." + ext;
    const int result = VnVideoConvert::saveI420ToImage(frame, path);
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        if (report)
            report(path, result == 0);
    }
    if (result != 0)
        log("Screenshot failed, error code: " + std::to_string(result), result);
    else
        log("Screenshot saved: " + path, 0);
}
