// A scenario's camera answers camera controls through the simulated UVC backend.
#include "UsbUvcCtrlMac.h"
#include "VnSimScenario.h"
#include "VnSimScenarioBackends.h"
#include "VnSimUvc.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"

#include <gtest/gtest.h>

// Loads the "gimbal-camera" scenario, installs its simulated USB and UVC backends for the whole
// process, then drives UsbUvcCtrlMac against them.
TEST(UvcScenario, TheShippedCameraHasAWebcamControlTable)
{
    vn::sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(vn::sim::loadScenario("gimbal-camera", &scenario, &error)) << error;
    vn::sim::ScenarioBackends backends(scenario);
    auto usb = std::static_pointer_cast<vn::os::usb::UsbBackend>(backends.make(typeid(vn::os::usb::UsbBackend)));
    // The static cast checks nothing at run time, so the factory must hand out the simulated
    // class; camera() needs it.
    auto uvc = std::static_pointer_cast<vn::sim::SimUvcBackend>(backends.make(typeid(vn::os::uvc::UvcBackend)));
    ASSERT_TRUE(uvc);
    ASSERT_TRUE(uvc->camera(scenario.devices[0].videoNode));
    vn::os::usb::setUsbBackend(usb);
    vn::os::uvc::setUvcBackend(uvc);
    {
        UsbUvcCtrlMac ctrl(0x01200000);  // bus 1, port 2
        EXPECT_EQ(ctrl.getBrightness(), (UVCParameter{0, -64, 64, 0, 0, 0, 0, 0}));
        EXPECT_EQ(ctrl.setContrast(50, false), 0);
        EXPECT_EQ(ctrl.getContrast().val, 50);
        EXPECT_EQ(ctrl.getExposure().flags, 1);
    }
    // The inner scope has already destroyed ctrl, so it does not outlive the installed backends.
    vn::os::usb::setUsbBackend(nullptr);
    vn::os::uvc::setUvcBackend(nullptr);
}
