#pragma once

// UVC control requests of one camera's VideoControl interface. Code above this layer
// builds the class requests (request code, unit, selector, length) and reads the
// interface's descriptors; a backend carries them to the camera. Statuses are the
// IOKit return values the callers compare (kIOReturn...). The Linux backend goes through
// uvcvideo (V4L2 controls for camera-terminal and processing-unit requests,
// UVCIOC_CTRL_QUERY for the extension unit); tests install a simulated one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::os::uvc {

// IOKit statuses.
using IOReturn = int32_t;
inline constexpr IOReturn kIOReturnSuccess = 0;
inline constexpr IOReturn kIOReturnError = int32_t(0xE00002BC);
inline constexpr IOReturn kIOReturnNoMemory = int32_t(0xE00002BD);
inline constexpr IOReturn kIOReturnNoDevice = int32_t(0xE00002C0);
inline constexpr IOReturn kIOReturnNotPrivileged = int32_t(0xE00002C1);
inline constexpr IOReturn kIOReturnBadArgument = int32_t(0xE00002C2);
inline constexpr IOReturn kIOReturnExclusiveAccess = int32_t(0xE00002C5);
inline constexpr IOReturn kIOReturnUnsupported = int32_t(0xE00002C7);
inline constexpr IOReturn kIOReturnIOError = int32_t(0xE00002CA);
inline constexpr IOReturn kIOReturnNotOpen = int32_t(0xE00002CD);
inline constexpr IOReturn kIOReturnBusy = int32_t(0xE00002D5);
inline constexpr IOReturn kIOReturnTimeout = int32_t(0xE00002D6);
inline constexpr IOReturn kIOReturnUnderrun = int32_t(0xE00002E7);
inline constexpr IOReturn kIOReturnOverrun = int32_t(0xE00002E8);
inline constexpr IOReturn kIOReturnNotResponding = int32_t(0xE00002ED);

// "kIOReturnNoDevice" and so on; "kIOReturn(0x...)" for another value.
std::string ioReturnName(IOReturn status);
// The status of a failed system call (errno value, positive).
IOReturn ioReturnFromErrno(int error);

// UVC request codes.
inline constexpr uint8_t kUvcSetCur = 0x01;
inline constexpr uint8_t kUvcGetCur = 0x81;
inline constexpr uint8_t kUvcGetMin = 0x82;
inline constexpr uint8_t kUvcGetMax = 0x83;
inline constexpr uint8_t kUvcGetRes = 0x84;
inline constexpr uint8_t kUvcGetLen = 0x85;
inline constexpr uint8_t kUvcGetInfo = 0x86;
inline constexpr uint8_t kUvcGetDef = 0x87;

enum class UvcUnitKind : uint8_t {
    CameraTerminal = 1,
    ProcessingUnit = 2,
    ExtensionUnit = 3,
};

// One class request on the VideoControl interface (the device-request record). The
// unit kind tells the backend which entity the unit id names.
struct UvcControlRequest {
    uint8_t bmRequestType = 0;  // 0x21 SET, 0xA1 GET
    uint8_t bRequest = 0;       // kUvcSetCur, kUvcGetCur...
    uint16_t wValue = 0;        // selector << 8
    uint16_t wIndex = 0;        // unit id << 8 | interface number
    uint16_t wLength = 0;
    uint8_t* data = nullptr;
    uint32_t transferred = 0;  // bytes moved; set by the backend
    UvcUnitKind unitKind = UvcUnitKind::CameraTerminal;

    uint8_t selector() const { return uint8_t(wValue >> 8); }
    uint8_t unitId() const { return uint8_t(wIndex >> 8); }
};

// One camera as the USB walk found it.
struct UvcCameraIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint32_t locationId = 0;
    uint64_t sessionId = 0;  // the walk's session id: the registry entry id
    std::string deviceName;
    std::string serialNumber;
    std::string videoNode;  // "/dev/videoN"
};

// The VideoControl interface of one camera. Calls come one at a time (the controller
// serialises them); the change handler runs on a thread of the backend.
class UvcCameraLink {
public:
    virtual ~UvcCameraLink() = default;

    // The device's descriptors as its configuration carries them (device descriptor,
    // then configuration, interface and class-specific descriptors).
    virtual std::vector<uint8_t> descriptors() = 0;

    // kIOReturnSuccess, kIOReturnExclusiveAccess (open elsewhere; usable), or a failure.
    virtual IOReturn openInterface() = 0;
    virtual IOReturn closeInterface() = 0;

    // Sends one request; sets transferred. Needs the interface open.
    virtual IOReturn controlRequest(UvcControlRequest& request) = 0;

    // Whether the driver reports control changes; the handler gets the unit kind and
    // selector of the changed control. An empty handler stops the reports.
    virtual bool changeEventsSupported() = 0;
    virtual void setChangeHandler(std::function<void(UvcUnitKind kind, uint8_t selector)> handler) = 0;
};

class UvcBackend {
public:
    virtual ~UvcBackend() = default;
    // The camera's VideoControl interface; null when the device has none reachable.
    virtual std::shared_ptr<UvcCameraLink> openCamera(const UvcCameraIdentity& camera) = 0;
};

// The process-wide backend (the choice point's) and the one tests install.
std::shared_ptr<UvcBackend> uvcBackend();
std::shared_ptr<UvcBackend> setUvcBackend(std::shared_ptr<UvcBackend> backend);

}  // namespace vn::os::uvc
