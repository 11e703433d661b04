// The legacy helper's flips through the UVC Roll control of the process's device manager,
// over simulated USB and UVC backends.
#include "HIDOldCmdHelper.h"
#include "ManagerRig.h"
#include "UsbUvcCtrl.h"
#include "VnSimUvc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using vn::os::uvc::UvcUnitKind;
using vn::sim::simLe;
using vn::sim::SimUvcControl;

namespace {

constexpr uint8_t kRollSelector = 0x0F;

SimUvcControl roll(int64_t current)
{
    SimUvcControl c;
    c.minimum = simLe(0, 2);
    c.maximum = simLe(3, 2);
    c.resolution = simLe(1, 2);
    c.defaultValue = simLe(0, 2);
    c.current = simLe(current, 2);
    return c;
}

}  // namespace

TEST(HidOldUvcFlip, RollIsReadToggledAndWrittenByDeviceIndex)
{
    rig::Rig r;
    r.plugCamera(rig::kCamPid, "OLD1", 1, false);
    auto cam = r.uvc->camera("/dev/video1");
    ASSERT_TRUE(cam);
    cam->setControl(UvcUnitKind::CameraTerminal, kRollSelector, roll(2));
    UsbDeviceManager* manager = UsbDeviceManager::instance();
    ASSERT_NE(manager, nullptr);
    manager->addSupportDevice(rig::table());
    manager->onRefreshDevices();
    int index = -1;
    for (const VnUsbDevice& d : manager->getVnUsbDevices())
        if (d.serialNumber == "OLD1")
            index = int(d.index);
    ASSERT_GT(index, 0);

    ASSERT_TRUE(getUVCHandle(index));
    long value = -7;
    HIDOldCmdHelper::getFlipByUVC(index, value);
    EXPECT_EQ(value, 2);
    // Toggling the first axis from 2 gives both.
    HIDOldCmdHelper::setFlipByUVC(index, HIDOldCmdHelper::getRollValByType(ReverseType(1), value));
    EXPECT_EQ(cam->control(UvcUnitKind::CameraTerminal, kRollSelector)->current, simLe(3, 2));
    HIDOldCmdHelper::getFlipByUVC(index, value);
    EXPECT_EQ(value, 3);

    // No device with that index: nothing is asked and value stays.
    cam->clearRequests();
    EXPECT_FALSE(getUVCHandle(index + 100));
    EXPECT_FALSE(getUVCHandle(-1));
    value = -7;
    HIDOldCmdHelper::getFlipByUVC(index + 100, value);
    HIDOldCmdHelper::setFlipByUVC(index + 100, 0);
    EXPECT_EQ(value, -7);
    EXPECT_TRUE(cam->requests().empty());
    UsbDeviceManager::releaseInstance();
}

// Asked from another thread while the GUI thread releases it, the process's manager is
// the one made or null, and null from the release on. In a process of its own: the
// release is once per process.
TEST(HidOldUvcFlip, ProcessManagerAskedFromAnotherThreadWhileReleased)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rig::Rig r;
            UsbDeviceManager* const made = UsbDeviceManager::instance();
            std::atomic<bool> started{false};
            std::atomic<bool> strange{false};
            std::thread asker([&] {
                for (;;) {
                    UsbDeviceManager* seen = UsbDeviceManager::instance();
                    started = true;
                    if (!seen)
                        return;
                    if (seen != made)
                        strange = true;
                }
            });
            while (!started)
                std::this_thread::yield();
            UsbDeviceManager::releaseInstance();
            const bool gone = UsbDeviceManager::instance() == nullptr;
            asker.join();
            std::exit(made && gone && !strange ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
