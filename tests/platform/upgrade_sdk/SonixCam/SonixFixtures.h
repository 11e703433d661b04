/*
 * Puts simulated webcams under the camera library, so that tests call its public functions with no
 * hardware. A bench installs its two backends for the whole process, add loads firmware into a
 * camera and powers it, and enumerate then yields the records the library calls take. Removing the
 * bench takes the backends out again.
 */
#pragma once

// Simulated Sonix webcams on a simulated bus, with the firmware images of SonixImage.h.

#include "SonixCam.h"
#include "SonixCamera.h"
#include "SonixImage.h"
#include "VnSimSonix.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sonix_fixture {

inline vn::sim::SimSonixConfig config85(uint32_t location = 0x03200000)
{
    vn::sim::SimSonixConfig c;
    c.locationId = location;
    c.serial = "SN" + std::to_string(location);  // the bus tells devices apart by serial number
    return c;
}

struct SonixBench {
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb = std::make_shared<vn::os::usb::SimUsbBackend>();
    std::shared_ptr<vn::sim::SimUvcBackend> uvc = std::make_shared<vn::sim::SimUvcBackend>();

    SonixBench()
    {
        // The setters replace one shared backend each, so a second bench alive at the same time
        // would displace the first.
        vn::os::usb::setUsbBackend(usb);
        vn::os::uvc::setUvcBackend(uvc);
    }
    ~SonixBench()
    {
        vn::os::usb::setUsbBackend(nullptr);
        vn::os::uvc::setUvcBackend(nullptr);
    }

    std::shared_ptr<vn::sim::SimSonixCamera> add(vn::sim::SimSonixConfig config, const Bytes& firmware = image85(1))
    {
        auto cam = std::make_shared<vn::sim::SimSonixCamera>(std::move(config));
        cam->connect(usb, uvc);
        // Flash is filled before power-on, so the camera starts from this firmware.
        cam->writeFlash(0, firmware);
        cam->powerOn();
        return cam;
    }

    std::vector<scDevice_t> enumerate(uint32_t capacity = 8)
    {
        std::vector<scDevice_t> out(capacity);
        uint32_t n = 0;
        // A failed call and an empty bus both come back as an empty list.
        if (!SonixCam_EnumCameras(&n, out.data(), capacity))
            return {};
        out.resize(n);
        return out;
    }

    static sonix::Camera* camera(const scDevice_t& d) { return sonix::CameraManager::getInstance().getCamera(&d); }
};

}  // namespace sonix_fixture
