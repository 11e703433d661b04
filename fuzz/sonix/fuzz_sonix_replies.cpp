// What a Sonix camera returns, fed through the control object: the version text (any
// length and bytes, cut at the buffer the library is given), the serial-number
// descriptor, and the serial-number and real-id bytes of the flash. Every reply buffer
// is read within its bounds; the results stay within theirs.
#include "FakeSonixChip.h"
#include "SonixCameraCtrlFactory.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

FakeSonixChip& chip()
{
    static FakeSonixChip* c = [] {
        auto* f = new FakeSonixChip;
        FakeSonixChip::Camera cam;
        cam.locationId = 0x01200000;
        f->add(cam);
        f->install();
        return f;
    }();
    return *c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FakeSonixChip& fake = chip();
    FakeSonixChip::Camera& cam = fake.camera(0);
    const std::string version = in.ConsumeRandomLengthString(300);
    const std::string descriptor = in.ConsumeRandomLengthString(300);
    cam.version.assign(version.begin(), version.end());
    cam.descriptor.assign(descriptor.begin(), descriptor.end());
    const std::vector<uint8_t> sn = in.ConsumeBytes<uint8_t>(12);
    std::fill(cam.flash.begin() + 0x40000, cam.flash.begin() + 0x4000C, 0xFF);
    std::copy(sn.begin(), sn.end(), cam.flash.begin() + 0x40000);
    const std::vector<uint8_t> ids = in.ConsumeBytes<uint8_t>(4);
    std::fill(cam.flash.begin() + 0x40040, cam.flash.begin() + 0x40044, 0xFF);
    std::copy(ids.begin(), ids.end(), cam.flash.begin() + 0x40040);

    VnScDevice_t device;
    device.vendorId = cam.vendorId;
    device.productId = cam.productId;
    device.locationId = cam.locationId;
    device.handle = fake.record(0).cameraHandle;
    auto ctrl = SonixCameraCtrlFactory::createOne(device, false);

    std::string text;
    if (ctrl->getDeviceVer(text) != 0)
        std::abort();  // never fails
    // Three numbers: one digit, one digit, up to two digits.
    if (text.size() < 5 || text.size() > 6)
        std::abort();
    std::string sn12;
    if (ctrl->getDeviceSn(sn12) == 0 && sn12.size() > 12)
        std::abort();
    std::string pcba;
    if (ctrl->getPcbaCode(pcba) == 0 && pcba.size() > 128)
        std::abort();
    uint16_t vid = 0, pid = 0;
    if (ctrl->getRealVidAndPid(vid, pid) == 0 && ids.size() == 4 &&
        (vid != (ids[0] | (ids[1] << 8)) || pid != (ids[2] | (ids[3] << 8))))
        std::abort();
    return 0;
}
