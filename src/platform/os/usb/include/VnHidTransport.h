#pragma once

// HID transport seam: enumerating HID interfaces and talking to one opened interface.
// The Linux backend is hidapi over hidraw; tests put a simulated device behind it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vn::os::hid {

struct HidDeviceInfo {
    std::string path;           // backend path of the interface
    std::string pathId;         // stable id of the interface; empty when the path carries it
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool hasSerial = false;
    std::wstring serialNumber;
    std::wstring product;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int interfaceNumber = -1;
};

// One opened interface. Destroying it closes it.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes one report (first byte is the report id); bytes written or -1.
    virtual int write(const uint8_t* data, size_t length) = 0;
    // Reads one report; bytes read, 0 when nothing is there (non-blocking) or -1.
    virtual int read(uint8_t* data, size_t length) = 0;
    // Reads one report, waiting at most milliseconds (-1: without limit); bytes read, 0 when
    // none came in time, or -1.
    virtual int readTimeout(uint8_t* data, size_t length, int milliseconds) = 0;
    virtual int setNonblocking(int nonblock) = 0;
    // Text of the last error, empty when none.
    virtual std::wstring error() = 0;
    // Information of the opened interface; false when it cannot be read.
    virtual bool info(HidDeviceInfo& out) = 0;
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual int init() = 0;     // 0 on success
    virtual int exit() = 0;
    // Interfaces of vendorId:productId (0 matches any), in the backend's order.
    virtual std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Opens an interface by path; null on failure.
    virtual std::unique_ptr<HidDevice> openPath(const std::string& path) = 0;
};

std::shared_ptr<HidBackend> hidBackend();
std::shared_ptr<HidBackend> setHidBackend(std::shared_ptr<HidBackend> backend);

// The id of one interface: the backend's pathId when it gives one, otherwise the piece
// of the path after the first ':' and before any further ':' (empty when there is none).
std::string hidPathId(const HidDeviceInfo& info);

}  // namespace vn::os::hid
