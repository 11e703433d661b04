// Sonix identification and flash access fed arbitrary chip replies: every GET answers
// the next bytes of the input; the camera fails once they run out.
#include "SonixCamera.h"

#include <cstring>
#include <memory>

namespace {

// Plays the camera's side of the control link, so that the input decides what the chip seems to
// answer. The entry point identifies the chip first and goes on to the flash read, the version and
// the parameter table only if that succeeds. All these steps draw on one read position, so the
// bytes one step takes shift the replies to the next.
class ReplyLink final : public vn::os::uvc::UvcCameraLink {
public:
    ReplyLink(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    std::vector<uint8_t> descriptors() override { return {}; }
    vn::os::uvc::IOReturn openInterface() override { return vn::os::uvc::kIOReturnSuccess; }
    vn::os::uvc::IOReturn closeInterface() override { return vn::os::uvc::kIOReturnSuccess; }
    vn::os::uvc::IOReturn controlRequest(vn::os::uvc::UvcControlRequest& r) override
    {
        // A SET_CUR uses up no input and reports its full length as transferred.
        if (r.bRequest == vn::os::uvc::kUvcSetCur) {
            r.transferred = r.wLength;
            return vn::os::uvc::kIOReturnSuccess;
        }
        // A reply is given whole or not at all: with 3 bytes left, a 4-byte request fails and
        // leaves used_ alone, so a later 2-byte request still succeeds.
        if (used_ + r.wLength > size_)
            return vn::os::uvc::kIOReturnNotResponding;
        std::memcpy(r.data, data_ + used_, r.wLength);
        used_ += r.wLength;
        r.transferred = r.wLength;
        return vn::os::uvc::kIOReturnSuccess;
    }
    bool changeEventsSupported() override { return false; }
    void setChangeHandler(std::function<void(vn::os::uvc::UvcUnitKind, uint8_t)>) override {}

private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    auto link = std::make_shared<ReplyLink>(data, size);
    sonix::Camera camera(link);
    if (camera.setAsicArchInfo()) {
        uint8_t buf[64];
        camera.sfReads(0x1000, buf, sizeof buf);
        uint8_t version[35];
        camera.getVersion(nullptr, 0, version, sizeof version);
        uint8_t serial[128];
        uint32_t tableAddr = 0, tableLength = 0, endPos = 0;
        bool cmnp = false;
        if (camera.getParamTableAddr(tableAddr, tableLength, endPos, cmnp, nullptr, 0))
            camera.getDevDescriptBuf(5, nullptr, 0, tableAddr, serial, sizeof serial, cmnp);
    }
    return 0;
}
