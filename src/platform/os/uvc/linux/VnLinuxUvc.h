#pragma once

// The Linux backend of the UVC layer and its system-call seam. The seam carries every
// call that reaches the kernel (node open and close, ioctl, sysfs reads, event waits),
// so tests can check the requests through a recording fake.

#include "VnUvcPlatform.h"

#include <memory>
#include <string>
#include <vector>

namespace vn::os::uvc {

class UvcSystemIo {
public:
    virtual ~UvcSystemIo() = default;
    // A file descriptor, or -errno.
    virtual int openNode(const std::string& path) = 0;
    virtual void closeNode(int fd) = 0;
    // 0, or -errno.
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual bool readFile(const std::string& path, std::vector<uint8_t>& out) = 0;
    // 1 when a V4L2 event is pending, 0 after timeoutMs, -errno on failure.
    virtual int waitEvent(int fd, int timeoutMs) = 0;
};

std::shared_ptr<UvcSystemIo> systemUvcIo();
std::shared_ptr<UvcBackend> makeLinuxUvcBackend(std::shared_ptr<UvcSystemIo> io = systemUvcIo());

// The sysfs file with the descriptors of the USB device behind a video node.
std::string descriptorsPathForNode(const std::string& videoNode);

}  // namespace vn::os::uvc
