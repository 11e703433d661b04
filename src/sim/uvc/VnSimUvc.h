#pragma once

// Simulated UVC cameras: a control table per camera (descriptor bytes, ranges, steps,
// defaults, values, GET_INFO bits, a latency, scripted failures), extension-unit
// handlers and change events, behind the UVC layer's backend interface. Every request
// is recorded with the time it arrived.

#include "VnMutex.h"
#include "VnUvcPlatform.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vn::sim {

using vn::os::uvc::IOReturn;
using vn::os::uvc::UvcUnitKind;

// One control of the table; values are the wire bytes (little-endian). An empty range,
// resolution or default makes that request fail as a stall would.
struct SimUvcControl {
    uint8_t info = 0x03;  // GET_INFO: bit 0 GET, bit 1 SET
    std::vector<uint8_t> minimum, maximum, resolution, defaultValue;
    std::vector<uint8_t> current;  // its size is the control's length
};

struct SimUvcRequest {
    UvcUnitKind kind = UvcUnitKind::CameraTerminal;
    uint8_t unitId = 0;
    uint8_t selector = 0;
    uint8_t request = 0;
    std::vector<uint8_t> data;  // what a SET carried, what a GET answered
    std::chrono::steady_clock::time_point at;
};

// Bytes of little-endian numbers of one width.
std::vector<uint8_t> simLe(int64_t value, size_t width);
std::vector<uint8_t> simLe2(int64_t first, int64_t second, size_t width);

// Descriptors of a device with one VideoControl interface, for fixtures.
struct SimVideoControlLayout {
    bool header = true;
    uint16_t uvcVersion = 0x0110;
    std::optional<std::vector<uint8_t>> cameraTerminalControls = std::vector<uint8_t>{0xFF, 0xFF, 0x03};
    std::optional<std::vector<uint8_t>> processingUnitControls = std::vector<uint8_t>{0xFF, 0xFF, 0x07};
    uint8_t processingUnitId = 2;
    bool extensionUnit = false;
    uint8_t extensionUnitId = 6;
    std::vector<uint8_t> extensionControls{0xFF, 0x01};
    uint8_t interfaceNumber = 0;
};
std::vector<uint8_t> simVideoControlDescriptors(const SimVideoControlLayout& layout);
// The GUID of the vendor extension unit in descriptor byte order.
extern const uint8_t kSimVendorExtensionGuid[16];

class SimUvcCamera {
public:
    using ExtensionHandler = std::function<IOReturn(uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                                                    uint32_t* transferred)>;

    SimUvcCamera();

    // A webcam's table: brightness -64..64, contrast 0..100, white balance, exposure,
    // focus, pan/tilt, zoom, power-line frequency and the rest of the usual set.
    static std::shared_ptr<SimUvcCamera> webcam();

    void setDescriptors(std::vector<uint8_t> bytes) VN_EXCLUDES(mutex_);
    void setControl(UvcUnitKind kind, uint8_t selector, SimUvcControl control) VN_EXCLUDES(mutex_);
    void removeControl(UvcUnitKind kind, uint8_t selector) VN_EXCLUDES(mutex_);
    std::optional<SimUvcControl> control(UvcUnitKind kind, uint8_t selector) const VN_EXCLUDES(mutex_);
    void setExtensionHandler(ExtensionHandler handler) VN_EXCLUDES(mutex_);
    // Called after each successful SET_CUR, outside the camera's lock.
    void setSetObserver(std::function<void(const SimUvcRequest&)> observer) VN_EXCLUDES(mutex_);
    void setLatency(std::chrono::microseconds latency) VN_EXCLUDES(mutex_);
    // The next `count` requests of this code to this control answer `status`.
    void failNext(UvcUnitKind kind, uint8_t selector, uint8_t request, IOReturn status, int count = 1)
        VN_EXCLUDES(mutex_);
    void setOpenStatus(IOReturn status) VN_EXCLUDES(mutex_);
    void setChangeEventsSupported(bool supported) VN_EXCLUDES(mutex_);
    // The camera leaves: every request answers kIOReturnNoDevice.
    void unplug() VN_EXCLUDES(mutex_);

    // Reports a change of one control to the handler a link installed.
    void emitChange(UvcUnitKind kind, uint8_t selector) VN_EXCLUDES(mutex_);

    std::vector<SimUvcRequest> requests() const VN_EXCLUDES(mutex_);
    void clearRequests() VN_EXCLUDES(mutex_);
    int opens() const VN_EXCLUDES(mutex_);
    int closes() const VN_EXCLUDES(mutex_);

    // The link side.
    std::vector<uint8_t> descriptors() const VN_EXCLUDES(mutex_);
    IOReturn open() VN_EXCLUDES(mutex_);
    IOReturn close() VN_EXCLUDES(mutex_);
    IOReturn request(vn::os::uvc::UvcControlRequest& r) VN_EXCLUDES(mutex_);
    bool changeEventsSupported() const VN_EXCLUDES(mutex_);
    void setChangeHandler(std::function<void(UvcUnitKind, uint8_t)> handler) VN_EXCLUDES(mutex_);

private:
    using Key = std::pair<int, uint8_t>;
    struct Failure {
        Key key;
        uint8_t request;
        IOReturn status;
        int count;
    };

    IOReturn answerLocked(vn::os::uvc::UvcControlRequest& r) VN_REQUIRES(mutex_);

    mutable vn::Mutex mutex_;
    std::vector<uint8_t> descriptors_ VN_GUARDED_BY(mutex_);
    std::map<Key, SimUvcControl> controls_ VN_GUARDED_BY(mutex_);
    ExtensionHandler extension_ VN_GUARDED_BY(mutex_);
    std::function<void(const SimUvcRequest&)> setObserver_ VN_GUARDED_BY(mutex_);
    std::chrono::microseconds latency_ VN_GUARDED_BY(mutex_){0};
    std::vector<Failure> failures_ VN_GUARDED_BY(mutex_);
    IOReturn openStatus_ VN_GUARDED_BY(mutex_) = vn::os::uvc::kIOReturnSuccess;
    bool eventsSupported_ VN_GUARDED_BY(mutex_) = true;
    bool present_ VN_GUARDED_BY(mutex_) = true;
    std::function<void(UvcUnitKind, uint8_t)> handler_ VN_GUARDED_BY(mutex_);
    std::vector<SimUvcRequest> log_ VN_GUARDED_BY(mutex_);
    int opens_ VN_GUARDED_BY(mutex_) = 0;
    int closes_ VN_GUARDED_BY(mutex_) = 0;
};

// Cameras by video node.
class SimUvcBackend final : public vn::os::uvc::UvcBackend {
public:
    void addCamera(const std::string& videoNode, std::shared_ptr<SimUvcCamera> camera) VN_EXCLUDES(mutex_);
    std::shared_ptr<SimUvcCamera> camera(const std::string& videoNode) const VN_EXCLUDES(mutex_);
    std::shared_ptr<vn::os::uvc::UvcCameraLink> openCamera(const vn::os::uvc::UvcCameraIdentity& camera) override
        VN_EXCLUDES(mutex_);

private:
    mutable vn::Mutex mutex_;
    std::map<std::string, std::shared_ptr<SimUvcCamera>> cameras_ VN_GUARDED_BY(mutex_);
};

// The camera a chip shows at `videoNode` on its arrival, its extension unit answered by
// chip->handle(generation, ...). With `sharedNode` the node's camera (added when the
// backend has none) gets the descriptors and the unit once, unless it is `installed`
// already, and answers whichever attachment is current (generation 0): a restart arrives
// from inside its own request. Otherwise a camera of its own answers `generation` only.
template <class Chip>
std::shared_ptr<SimUvcCamera> simChipCamera(SimUvcBackend& uvc, const std::string& videoNode, bool sharedNode,
                                            const std::shared_ptr<SimUvcCamera>& installed, uint64_t generation,
                                            const std::vector<uint8_t>& descriptors, std::weak_ptr<Chip> chip)
{
    const auto handler = [chip](uint64_t current) -> SimUvcCamera::ExtensionHandler {
        return [chip, current](uint8_t selector, uint8_t request, uint8_t* data, uint16_t length,
                               uint32_t* transferred) -> IOReturn {
            const auto self = chip.lock();
            return self ? self->handle(current, selector, request, data, length, transferred)
                        : vn::os::uvc::kIOReturnNoDevice;
        };
    };
    std::shared_ptr<SimUvcCamera> cam;
    if (sharedNode) {
        cam = uvc.camera(videoNode);
        if (cam && cam == installed)
            return cam;
        if (!cam) {
            cam = std::make_shared<SimUvcCamera>();
            uvc.addCamera(videoNode, cam);
        }
        cam->setDescriptors(descriptors);
        cam->setExtensionHandler(handler(0));
        return cam;
    }
    cam = std::make_shared<SimUvcCamera>();
    cam->setDescriptors(descriptors);
    cam->setExtensionHandler(handler(generation));
    uvc.addCamera(videoNode, cam);
    return cam;
}

}  // namespace vn::sim
