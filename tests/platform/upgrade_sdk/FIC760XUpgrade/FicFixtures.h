#pragma once

// Firmware images, USB-descriptor blocks and customer memory (VnSimFicImage.h) and a
// simulated chip on a simulated bus.

#include "Fic760xLib.h"
#include "FicUvcControllers.h"
#include "VnSimFic760x.h"
#include "VnSimFicImage.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fic_fixture {

using namespace vn::sim::ficimage;

// A typical image: the first 0x18000 bytes at 0, then the descriptor block at 0x20000.
inline Bytes typicalImage(uint8_t seed, const BlockLayout& block = {}, uint32_t chipField = 0x7600)
{
    return imagePlus(chipField, 0x0200 + seed, {{0, firstBlock(0x18000, seed)}, {0x20000, usbDescBlock(block)}});
}

// A chip on a simulated bus whose flash holds `firmware` (an "IMAGE+" file), its customer
// memory, and whose UVC controllers feed the handle layer.
struct ChipBench {
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb = std::make_shared<vn::os::usb::SimUsbBackend>();
    std::shared_ptr<vn::sim::SimUvcBackend> uvc = std::make_shared<vn::sim::SimUvcBackend>();
    std::shared_ptr<vn::sim::SimFic760xChip> chip;

    explicit ChipBench(vn::sim::SimFicConfig config = {}, const Bytes& firmware = typicalImage(1),
                       const std::string& sign = "328f0123")
    {
        vn::os::usb::setUsbBackend(usb);
        vn::os::uvc::setUvcBackend(uvc);
        ficUseUvcControllers();
        chip = std::make_shared<vn::sim::SimFic760xChip>(config);
        chip->connect(usb, uvc);
        flashImage(firmware);
        chip->writeFlash(0x55000, customerMemory(sign));
        chip->powerOn();
    }
    ~ChipBench()
    {
        FicSetControllerSource({});
        vn::os::usb::setUsbBackend(nullptr);
        vn::os::uvc::setUvcBackend(nullptr);
    }

    void flashImage(const Bytes& image)
    {
        const uint32_t count = uint32_t(image[20]);
        for (uint32_t i = 0; i < count; ++i) {
            auto rd = [&](size_t at) {
                return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
                       uint32_t(image[at + 3]) << 24;
            };
            const uint32_t addr = rd(60 + 12 * i), off = rd(64 + 12 * i), size = rd(68 + 12 * i);
            chip->writeFlash(addr, Bytes(image.begin() + off, image.begin() + off + size));
        }
        chip->setBootBlockValid(true);
    }

    // The handle of the first listed device (retained; the caller closes it).
    FicDeviceHandle firstHandle()
    {
        FicDeviceInfo_t* list = nullptr;
        uint64_t n = 0;
        FicDeviceHandle h = 0;
        if (FicFoundDeviceEx(&list, &n) && n > 0 && FicRetainDevice(list[0].handle))
            h = list[0].handle;
        FicFreeDeviceEx(&list, &n);
        return h;
    }
};

}  // namespace fic_fixture
