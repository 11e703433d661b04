/*
 * Simulates UVC cameras at the level of control requests. SimUvcBackend maps video nodes to
 * cameras, and openCamera wraps one in a SimLink that forwards calls to the shared SimUvcCamera. A
 * request waits out the latency, is answered by answerLocked from injected failures, the extension
 * handler or the control table, and is then logged. The camera's state is guarded by its mutex_,
 * but the set observer and the change handler are called after it is released. The descriptor
 * builder supplies the bytes that a client parses to find the units.
 */
#include "VnSimUvc.h"

#include "VnLockedAccess.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vn::sim {

using namespace vn::os::uvc;

const uint8_t kSimVendorExtensionGuid[16] = {0x52, 0x4A, 0x1C, 0x7D, 0x9E, 0x3B, 0x06, 0x4F,
                                             0xA2, 0xD5, 0x6C, 0x0E, 0x81, 0xB9, 0x4F, 0x37};

// Writes the low width bytes of value, lowest first. Negative numbers come out in two's
// complement: -64 in two bytes is C0 FF. The width must not exceed 8, the size of the value being
// shifted.
std::vector<uint8_t> simLe(int64_t value, size_t width)
{
    std::vector<uint8_t> out(width);
    for (size_t i = 0; i < width; ++i)
        out[i] = uint8_t(uint64_t(value) >> (8 * i));
    return out;
}

// Builds a control value made of two equal fields; two 4-byte fields give 8 bytes.
std::vector<uint8_t> simLe2(int64_t first, int64_t second, size_t width)
{
    std::vector<uint8_t> out = simLe(first, width);
    const std::vector<uint8_t> b = simLe(second, width);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Builds a device descriptor followed by one complete configuration. The inner parts are made
// first because each enclosing length field needs their size: units before the VideoControl
// header, and body before the configuration header.
std::vector<uint8_t> simVideoControlDescriptors(const SimVideoControlLayout& l)
{
    std::vector<uint8_t> units;
    if (l.cameraTerminalControls) {
        const auto& c = *l.cameraTerminalControls;
        // The fixed part is 15 bytes including the bitmap size, and the control bitmap follows it,
        // so a 3-byte bitmap gives a length of 18.
        std::vector<uint8_t> ct = {uint8_t(15 + c.size()), 0x24, 0x02, 1, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0,
                                   uint8_t(c.size())};
        ct.insert(ct.end(), c.begin(), c.end());
        units.insert(units.end(), ct.begin(), ct.end());
    }
    if (l.processingUnitControls) {
        const auto& c = *l.processingUnitControls;
        // Eight bytes before the bitmap and two after it make up the fixed 10. The 1 after the
        // unit's own id names the camera terminal as its source.
        std::vector<uint8_t> pu = {uint8_t(10 + c.size()), 0x24, 0x05, l.processingUnitId, 1, 0, 0, uint8_t(c.size())};
        pu.insert(pu.end(), c.begin(), c.end());
        pu.push_back(0);  // iProcessing
        pu.push_back(0);  // bmVideoStandards
        units.insert(units.end(), pu.begin(), pu.end());
    }
    if (l.extensionUnit) {
        const auto& c = l.extensionControls;
        // The 24 bytes before the bitmap are 4 here, 16 for the GUID and 4 more up to the bitmap
        // size; the extra 1 is the closing string index.
        std::vector<uint8_t> xu = {uint8_t(24 + 1 + c.size()), 0x24, 0x06, l.extensionUnitId};
        xu.insert(xu.end(), kSimVendorExtensionGuid, kSimVendorExtensionGuid + 16);
        xu.push_back(9);                   // bNumControls
        xu.push_back(1);                   // bNrInPins
        xu.push_back(l.processingUnitId);  // baSourceID
        xu.push_back(uint8_t(c.size()));
        xu.insert(xu.end(), c.begin(), c.end());
        xu.push_back(0);  // iExtension
        units.insert(units.end(), xu.begin(), xu.end());
    }
    // The output terminal is added for every layout and takes its source from processingUnitId,
    // even when the processing unit itself is left out.
    const std::vector<uint8_t> ot = {9, 0x24, 0x03, 3, 0x01, 0x01, 0, l.processingUnitId, 0};
    units.insert(units.end(), ot.begin(), ot.end());

    std::vector<uint8_t> vc;
    if (l.header) {
        // The header's total covers itself and all units after it, but not the endpoint
        // descriptors. With 40 bytes of units it is 53, stored low byte first.
        const uint16_t total = uint16_t(13 + units.size());
        vc = {13,
              0x24,
              0x01,
              uint8_t(l.uvcVersion),
              uint8_t(l.uvcVersion >> 8),
              uint8_t(total),
              uint8_t(total >> 8),
              0x00,
              0x6C,
              0xDC,
              0x02,
              1,
              uint8_t(l.interfaceNumber + 1)};
    }
    // Without a header the units still follow the interface directly, which gives a client a
    // malformed layout to cope with.
    vc.insert(vc.end(), units.begin(), units.end());

    std::vector<uint8_t> body;
    std::vector<uint8_t> const iad = {8, 0x0B, l.interfaceNumber, 2, 14, 3, 0, 0};
    const std::vector<uint8_t> vcIf = {9, 0x04, l.interfaceNumber, 0, 1, 14, 1, 0, 0};
    const std::vector<uint8_t> ep = {7, 0x05, 0x83, 0x03, 0x10, 0x00, 0x06};
    const std::vector<uint8_t> csEp = {5, 0x25, 0x03, 0x10, 0x00};
    const std::vector<uint8_t> vsIf = {9, 0x04, uint8_t(l.interfaceNumber + 1), 0, 0, 14, 2, 0, 0};
    // A class-specific VideoStreaming header that must not be taken for the VideoControl one.
    const std::vector<uint8_t> vsHeader = {14, 0x24, 0x01, 1, 14, 0, 0x81, 0, 3, 0, 0, 0, 1, 0};
    // The order matters, since descriptors belong to the interface that precedes them: the units
    // must follow vcIf, and the streaming header must follow vsIf.
    for (const std::vector<uint8_t>* part :
         std::initializer_list<const std::vector<uint8_t>*>{&iad, &vcIf, &vc, &ep, &csEp, &vsIf, &vsHeader})
        body.insert(body.end(), part->begin(), part->end());

    // The configuration's total includes its own 9 bytes but not the 18-byte device descriptor in
    // front of it.
    const uint16_t total = uint16_t(9 + body.size());
    std::vector<uint8_t> out = {18,   0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 64, 0x34,
                                0x12, 0x78, 0x56, 0x00, 0x01, 1,    2,    3,  1};
    const std::vector<uint8_t> config = {9, 0x02, uint8_t(total), uint8_t(total >> 8), 2, 1, 0, 0x80, 250};
    out.insert(out.end(), config.begin(), config.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

SimUvcCamera::SimUvcCamera()
{
    SimVideoControlLayout layout;
    descriptors_ = simVideoControlDescriptors(layout);
}

// Builds a camera with a typical set of controls on the camera terminal and the processing unit.
// The last argument of range is the byte width, which also fixes the length a set request must
// have, as answerLocked takes the size from current.
std::shared_ptr<SimUvcCamera> SimUvcCamera::webcam()
{
    auto cam = std::make_shared<SimUvcCamera>();
    const auto range = [](int64_t lo, int64_t hi, int64_t step, int64_t def, int64_t cur, size_t w) {
        SimUvcControl c;
        c.minimum = simLe(lo, w);
        c.maximum = simLe(hi, w);
        c.resolution = simLe(step, w);
        c.defaultValue = simLe(def, w);
        c.current = simLe(cur, w);
        return c;
    };
    const auto flag = [](int64_t def, int64_t cur) {
        SimUvcControl c;
        c.minimum = simLe(0, 1);
        c.maximum = simLe(1, 1);
        c.resolution = simLe(1, 1);
        c.defaultValue = simLe(def, 1);
        c.current = simLe(cur, 1);
        return c;
    };
    constexpr UvcUnitKind CT = UvcUnitKind::CameraTerminal;
    constexpr UvcUnitKind PU = UvcUnitKind::ProcessingUnit;
    SimUvcControl ae;
    // For this control the resolution is a bitmap of supported modes, not a step: 0x09 is modes 1
    // and 8, and the default 8 is one of them.
    ae.resolution = simLe(0x09, 1);  // manual and aperture priority
    ae.defaultValue = simLe(8, 1);
    ae.current = simLe(8, 1);
    cam->setControl(CT, 0x02, ae);
    cam->setControl(CT, 0x03, range(0, 1, 1, 0, 0, 1));
    cam->setControl(CT, 0x04, range(3, 2047, 1, 156, 156, 4));
    cam->setControl(CT, 0x06, range(0, 1023, 1, 0, 0, 2));
    cam->setControl(CT, 0x08, flag(1, 1));
    cam->setControl(CT, 0x0B, range(100, 500, 1, 100, 100, 2));
    SimUvcControl panTilt;
    // Pan and tilt travel as one 8-byte value. Steps of 3600 from -36000 to 36000 give 21
    // positions on each axis.
    panTilt.minimum = simLe2(-36000, -36000, 4);
    panTilt.maximum = simLe2(36000, 36000, 4);
    panTilt.resolution = simLe2(3600, 3600, 4);
    panTilt.defaultValue = simLe2(0, 0, 4);
    panTilt.current = simLe2(0, 0, 4);
    cam->setControl(CT, 0x0D, panTilt);
    cam->setControl(PU, 0x01, range(0, 2, 1, 1, 1, 2));
    cam->setControl(PU, 0x02, range(-64, 64, 1, 0, 0, 2));
    cam->setControl(PU, 0x03, range(0, 100, 1, 32, 32, 2));
    cam->setControl(PU, 0x04, range(0, 100, 1, 0, 0, 2));
    cam->setControl(PU, 0x05, range(0, 2, 1, 1, 1, 1));
    cam->setControl(PU, 0x06, range(-40, 40, 1, 0, 0, 2));
    cam->setControl(PU, 0x07, range(0, 100, 1, 64, 64, 2));
    cam->setControl(PU, 0x08, range(0, 6, 1, 3, 3, 2));
    cam->setControl(PU, 0x09, range(72, 500, 1, 100, 100, 2));
    cam->setControl(PU, 0x0A, range(2800, 6500, 1, 4600, 4600, 2));
    cam->setControl(PU, 0x0B, flag(1, 1));
    return cam;
}

VN_LOCKED_SETTER(SimUvcCamera::setDescriptors, std::vector<uint8_t>, mutex_, descriptors_)

VN_LOCKED_DO(SimUvcCamera::setControl(UvcUnitKind kind, uint8_t selector, SimUvcControl control), mutex_,
             controls_[{int(kind), selector}] = std::move(control))

VN_LOCKED_DO(SimUvcCamera::removeControl(UvcUnitKind kind, uint8_t selector), mutex_,
             controls_.erase({int(kind), selector}))

std::optional<SimUvcControl> SimUvcCamera::control(UvcUnitKind kind, uint8_t selector) const
{
    // Returns a copy, so changing it has no effect on the camera until it is passed to setControl.
    LockGuard<Mutex> lock(mutex_);
    const auto it = controls_.find({int(kind), selector});
    if (it == controls_.end())
        return std::nullopt;
    return it->second;
}

VN_LOCKED_SETTER(SimUvcCamera::setExtensionHandler, ExtensionHandler, mutex_, extension_)

VN_LOCKED_SETTER(SimUvcCamera::setSetObserver, std::function<void(const SimUvcRequest&)>, mutex_, setObserver_)

VN_LOCKED_SETTER(SimUvcCamera::setLatency, std::chrono::microseconds, mutex_, latency_)

VN_LOCKED_DO(SimUvcCamera::failNext(UvcUnitKind kind, uint8_t selector, uint8_t request, IOReturn status, int count),
             mutex_, failures_.push_back({{int(kind), selector}, request, status, count}))

VN_LOCKED_SETTER(SimUvcCamera::setOpenStatus, IOReturn, mutex_, openStatus_)

VN_LOCKED_SETTER(SimUvcCamera::setChangeEventsSupported, bool, mutex_, eventsSupported_)

VN_LOCKED_DO(SimUvcCamera::unplug(), mutex_, present_ = false)

void SimUvcCamera::emitChange(UvcUnitKind kind, uint8_t selector)
{
    std::function<void(UvcUnitKind, uint8_t)> handler;
    {
        LockGuard<Mutex> lock(mutex_);
        // The handler is copied so that it can run without the lock and call back into the camera.
        // A handler removed just after the copy can therefore still be called once.
        handler = handler_;
    }
    if (handler)
        handler(kind, selector);
}

VN_LOCKED_GETTER(std::vector<SimUvcRequest> SimUvcCamera::requests, mutex_, log_)

VN_LOCKED_DO(SimUvcCamera::clearRequests(), mutex_, log_.clear())

VN_LOCKED_GETTER(int SimUvcCamera::opens, mutex_, opens_)

VN_LOCKED_GETTER(int SimUvcCamera::closes, mutex_, closes_)

VN_LOCKED_GETTER(std::vector<uint8_t> SimUvcCamera::descriptors, mutex_, descriptors_)

IOReturn SimUvcCamera::open()
{
    LockGuard<Mutex> lock(mutex_);
    if (!present_)
        return kIOReturnNoDevice;
    // Counts attempts that end in an injected openStatus_ too; only an unplugged camera is left
    // out.
    ++opens_;
    return openStatus_;
}

IOReturn SimUvcCamera::close()
{
    // Succeeds and counts even after unplug, so a client's clean-up can be checked against opens_.
    LockGuard<Mutex> lock(mutex_);
    ++closes_;
    return kIOReturnSuccess;
}

// Answers one control request and records it, whatever the outcome. The status goes back to the
// caller and r.transferred tells how many bytes were moved.
IOReturn SimUvcCamera::request(UvcControlRequest& r)
{
    std::chrono::microseconds latency;
    {
        LockGuard<Mutex> lock(mutex_);
        latency = latency_;
    }
    // Sleeping happens outside the lock, so a slow request does not block other calls on the
    // camera.
    if (latency.count() > 0)
        std::this_thread::sleep_for(latency);

    std::function<void(const SimUvcRequest&)> observer;
    // The time is taken after the delay, so it marks when the request is answered rather than when
    // it was issued.
    SimUvcRequest entry{r.unitKind, r.unitId(), r.selector(), r.bRequest, {}, std::chrono::steady_clock::now()};
    IOReturn status;
    {
        LockGuard<Mutex> lock(mutex_);
        r.transferred = 0;
        status = answerLocked(r);
        // For a set the log keeps the bytes sent, even if the set was refused. For a get it keeps
        // the bytes returned, and none on failure, when the buffer holds no answer.
        if (r.bRequest == kUvcSetCur || status == kIOReturnSuccess)
            entry.data.assign(r.data, r.data + (r.bRequest == kUvcSetCur ? r.wLength : r.transferred));
        log_.push_back(entry);
        // Only a set that took effect is observed. The observer is copied here and called below,
        // after the lock is gone and the log entry is in place.
        if (r.bRequest == kUvcSetCur && status == kIOReturnSuccess)
            observer = setObserver_;
    }
    if (observer)
        observer(entry);
    return status;
}

// Decides the result in a fixed order: absence first, then injected failures, then the extension
// handler, then the control table. An injected failure therefore also hits controls that do not
// exist and leaves the stored value unchanged.
IOReturn SimUvcCamera::answerLocked(UvcControlRequest& r)
{
    if (!present_)
        return kIOReturnNoDevice;
    const Key key{int(r.unitKind), r.selector()};
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->key == key && it->request == r.bRequest) {
            const IOReturn status = it->status;
            // With a count of 2 the first match leaves 1 and the second removes the entry.
            // Returning straight away matters, because erase invalidates the iterator.
            if (--it->count <= 0)
                failures_.erase(it);
            return status;
        }
    }
    // The handler runs with mutex_ held and must set the transferred count itself. If none is
    // installed, extension requests fall through to controls_ like any others.
    if (r.unitKind == UvcUnitKind::ExtensionUnit && extension_)
        return extension_(r.selector(), r.bRequest, r.data, r.wLength, &r.transferred);
    const auto it = controls_.find(key);
    if (it == controls_.end())
        return kIOReturnNotResponding;  // a stall
    SimUvcControl& c = it->second;
    const size_t size = c.current.size();
    const auto answer = [&](const std::vector<uint8_t>& bytes) {
        // An empty attribute means that the control does not offer this request, so it stalls.
        if (bytes.empty())
            return kIOReturnNotResponding;
        // A buffer that is too small gets nothing rather than a cut value. A larger one is fine,
        // and transferred gives the real length.
        if (r.wLength < bytes.size())
            return kIOReturnOverrun;
        std::memcpy(r.data, bytes.data(), bytes.size());
        r.transferred = uint32_t(bytes.size());
        return kIOReturnSuccess;
    };
    switch (r.bRequest) {
    case kUvcGetInfo: return answer({c.info});
    // The length is always a two-byte answer: a 4-byte control replies 04 00.
    case kUvcGetLen: return answer(simLe(int64_t(size), 2));
    case kUvcGetMin: return answer(c.minimum);
    case kUvcGetMax: return answer(c.maximum);
    case kUvcGetRes: return answer(c.resolution);
    case kUvcGetDef: return answer(c.defaultValue);
    case kUvcGetCur:
        // Bit 0 of info allows reading the current value; bit 1, tested below, allows setting it.
        if (!(c.info & 0x01))
            return kIOReturnNotResponding;
        return answer(c.current);
    case kUvcSetCur:
        // A set needs exactly the control's size. The value is not checked against minimum,
        // maximum or resolution, so one outside the range is stored as sent.
        if (!(c.info & 0x02) || r.wLength != size)
            return kIOReturnNotResponding;
        std::memcpy(c.current.data(), r.data, size);
        r.transferred = r.wLength;
        return kIOReturnSuccess;
    default: return kIOReturnNotResponding;
    }
}

VN_LOCKED_GETTER(bool SimUvcCamera::changeEventsSupported, mutex_, eventsSupported_)

VN_LOCKED_DO(SimUvcCamera::setChangeHandler(std::function<void(UvcUnitKind, uint8_t)> handler), mutex_,
             handler_ = eventsSupported_ ? std::move(handler) : nullptr)

namespace {

// Adapts a shared SimUvcCamera to the link interface. It keeps no state but the pointer, so
// counters, values and the request log live on in the camera after the link is gone.
class SimLink final : public UvcCameraLink {
public:
    explicit SimLink(std::shared_ptr<SimUvcCamera> camera) : camera_(std::move(camera)) {}
    // The camera can outlive the link, so the change handler is taken off here; otherwise
    // emitChange would keep calling it.
    ~SimLink() override { camera_->setChangeHandler(nullptr); }
    std::vector<uint8_t> descriptors() override { return camera_->descriptors(); }
    IOReturn openInterface() override { return camera_->open(); }
    IOReturn closeInterface() override { return camera_->close(); }
    IOReturn controlRequest(UvcControlRequest& request) override { return camera_->request(request); }
    bool changeEventsSupported() override { return camera_->changeEventsSupported(); }
    void setChangeHandler(std::function<void(UvcUnitKind, uint8_t)> handler) override
    {
        camera_->setChangeHandler(std::move(handler));
    }

private:
    std::shared_ptr<SimUvcCamera> camera_;
};

}  // namespace

VN_LOCKED_DO(SimUvcBackend::addCamera(const std::string& videoNode, std::shared_ptr<SimUvcCamera> camera), mutex_,
             cameras_[videoNode] = std::move(camera))

std::shared_ptr<SimUvcCamera> SimUvcBackend::camera(const std::string& videoNode) const
{
    LockGuard<Mutex> lock(mutex_);
    const auto it = cameras_.find(videoNode);
    // An unknown node gives a null pointer, which openCamera passes on as a failed open.
    return it == cameras_.end() ? nullptr : it->second;
}

// Finds the camera by video node alone; the other fields of the identity are not compared. The
// interface is not opened yet, which takes a call to openInterface on the link.
std::shared_ptr<UvcCameraLink> SimUvcBackend::openCamera(const UvcCameraIdentity& identity)
{
    std::shared_ptr<SimUvcCamera> cam = camera(identity.videoNode);
    if (!cam)
        return nullptr;
    return std::make_shared<SimLink>(std::move(cam));
}

}  // namespace vn::sim
