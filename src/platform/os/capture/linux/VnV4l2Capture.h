#pragma once

// V4L2 backend of the capture layer. The device nodes and the ioctl calls go through
// V4l2Io so the enumeration can be checked against a scripted driver.

#include "VnCapturePlatform.h"

#include <linux/videodev2.h>

#include <memory>
#include <string>
#include <vector>

namespace vn::os::capture {

class V4l2Io {
public:
    virtual ~V4l2Io() = default;
    // Candidate nodes ("/dev/videoN"), in number order.
    virtual std::vector<std::string> nodes() = 0;
    virtual int open(const std::string& path) = 0;  // -1 on failure (errno set)
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void close(int fd) = 0;
};

// The real system: /dev/video* opened read-write and non-blocking.
std::shared_ptr<V4l2Io> systemV4l2Io();

std::shared_ptr<CaptureBackend> makeV4l2CaptureBackend(std::shared_ptr<V4l2Io> io = {});

// One frame-interval answer as a rate range: a discrete interval is a range with
// equal bounds; a stepwise or continuous one spans its minimum and maximum.
FrameRateRange rangeFromFrameInterval(const v4l2_frmivalenum& interval);

}  // namespace vn::os::capture
