/*
 * Installs a simulated USB bus and a simulated UVC backend for as long as the bench lives, and
 * resets both to null at the end. A plugged camera is made known to both under the same video node
 * name, which ties the bus entry to the camera object.
 */
#pragma once

// A simulated USB bus and simulated UVC cameras installed as the platform's backends.

#include "VnSimUsbBackend.h"
#include "VnSimUvc.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"

#include <memory>
#include <string>

struct UvcTestBench {
    std::shared_ptr<vn::os::usb::SimUsbBackend> usb = std::make_shared<vn::os::usb::SimUsbBackend>();
    std::shared_ptr<vn::sim::SimUvcBackend> uvc = std::make_shared<vn::sim::SimUvcBackend>();

    UvcTestBench()
    {
        vn::os::usb::setUsbBackend(usb);
        vn::os::uvc::setUvcBackend(uvc);
    }
    ~UvcTestBench()
    {
        vn::os::usb::setUsbBackend(nullptr);
        vn::os::uvc::setUvcBackend(nullptr);
    }

    // Serial and location derive from one number: location 3 gives serial "SN3".
    static vn::os::usb::UsbWalkEntry entry(uint32_t locationId, const std::string& node, uint64_t session)
    {
        vn::os::usb::UsbWalkEntry e;
        e.vendorId = 0x2E1A;
        e.productId = 0x4C01;
        e.hasSerial = true;
        e.serialNumber = "SN" + std::to_string(locationId);
        e.productName = "Test Camera";
        e.sessionId = session;
        e.locationId = locationId;
        e.videoNode = node;
        return e;
    }

    // A camera on the bus with its video node and control table.
    std::shared_ptr<vn::sim::SimUvcCamera> plug(uint32_t locationId, std::shared_ptr<vn::sim::SimUvcCamera> camera,
                                                uint64_t session = 0)
    {
        const std::string node = "/dev/video" + std::to_string(locationId);
        // A session of 0 means none was given, and the location id stands in for it.
        usb->plug(entry(locationId, node, session ? session : locationId));
        uvc->addCamera(node, camera);
        return camera;
    }

    // Ids and serial must match those set in entry(). The camera stays registered with the UVC
    // backend; just the bus entry goes.
    void unplug(uint32_t locationId) { usb->unplug(0x2E1A, 0x4C01, "SN" + std::to_string(locationId)); }
};
