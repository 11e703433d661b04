/*
 * Checks how the HID factory chooses an interface among simulated ones and opens it, by serial
 * number or by path id. The fixture swaps in a simulated HID backend before each test and puts the
 * previous one back afterwards. Tests add devices, call the factory and then compare the backend's
 * list of opened paths and the collected log lines, so they see which interface was chosen as well
 * as whether a controller came back.
 */
#include "PassThroughFsm.h"
#include "UsbHidCtrlFactory.h"
#include "UsbTestLog.h"
#include "VnHidTransport.h"
#include "VnSimHidDevice.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class Factory : public ::testing::Test {
protected:
    // The former backend is kept so that TearDown can restore it and no later test sees these
    // devices.
    void SetUp() override { previous_ = vn::os::hid::setHidBackend(hid_); }
    void TearDown() override { vn::os::hid::setHidBackend(previous_); }

    // The key is a serial number when bySerial is true and a path id otherwise. The state machine
    // and the data callback are placeholders that satisfy the factory's null checks.
    std::shared_ptr<UsbHidCtrl> open(const std::string& key, quint16 page, bool bySerial)
    {
        return UsbHidCtrlFactory::createOne(0x1A2B, 0x00C4, key, page, std::make_shared<PassThroughFsm>(),
                                            [](quint16, quint16, std::string, const char*, size_t) {}, bySerial);
    }

    std::shared_ptr<vn::sim::SimHidBackend> hid_ = std::make_shared<vn::sim::SimHidBackend>();
    std::shared_ptr<vn::os::hid::HidBackend> previous_;
    UsbTestLog log_;
};

}  // namespace

TEST_F(Factory, PicksTheInterfaceByUsagePageAndSerial)
{
    // Page 0x0001 interfaces come first in the enumeration and must be passed over.
    hid_->addDevice("/dev/hidraw0", 0x1A2B, 0x00C4, L"CAM-A", 0x0001);
    hid_->addDevice("/dev/hidraw1", 0x1A2B, 0x00C4, L"CAM-B", 0x0001);
    hid_->addDevice("/dev/hidraw2", 0x1A2B, 0x00C4, L"CAM-A", 0xFF00);
    hid_->addDevice("/dev/hidraw3", 0x1A2B, 0x00C4, L"CAM-B", 0xFF00);

    // Serial and page must both match: hidraw1 has the serial but the wrong page, hidraw2 the page
    // but the wrong serial, which leaves hidraw3.
    auto b = open("CAM-B", 0xFF00, true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getSn(), "CAM-B");
    EXPECT_EQ(b->getVid(), 0x1A2B);
    EXPECT_EQ(b->getPid(), 0x00C4);
    auto a = open("CAM-A", 0xFF00, true);
    ASSERT_TRUE(a);
    // The paths are in order of opening, B before A, not in order of enumeration.
    EXPECT_EQ(hid_->openedPaths(), (std::vector<std::string>{"/dev/hidraw3", "/dev/hidraw2"}));
    EXPECT_TRUE(log_.contains("hid_open_path ok: /dev/hidraw3"));
    EXPECT_FALSE(open("CAM-C", 0xFF00, true));
}

TEST_F(Factory, RefusesUsagePageZeroAndMissingPieces)
{
    hid_->addDevice("/dev/hidraw0", 0x1A2B, 0x00C4, L"CAM-A", 0);
    // The device does have page 0 and the right serial, so the refusal comes from the requested
    // page alone.
    EXPECT_FALSE(open("CAM-A", 0, true));
    EXPECT_TRUE(hid_->openedPaths().empty());

    hid_->addDevice("/dev/hidraw1", 0x1A2B, 0x00C4, L"CAM-A", 0xFF00);
    EXPECT_FALSE(UsbHidCtrlFactory::createOne(0x1A2B, 0x00C4, "CAM-A", 0xFF00, nullptr,
                                              [](quint16, quint16, std::string, const char*, size_t) {}, true));
    EXPECT_FALSE(UsbHidCtrlFactory::createOne(0x1A2B, 0x00C4, "CAM-A", 0xFF00, std::make_shared<PassThroughFsm>(),
                                              HidDataCallback(), true));
    // One line from the missing state machine and one from the empty callback; neither attempt got
    // as far as opening a path.
    EXPECT_EQ(log_.count("createOne failed, cmdRecvFsm or dataRecvCallback is null"), 2);
    EXPECT_TRUE(hid_->openedPaths().empty());

    EXPECT_FALSE(UsbHidCtrlFactory::createOne(0x1A2B, 0x0999, "CAM-A", 0xFF00, std::make_shared<PassThroughFsm>(),
                                              [](quint16, quint16, std::string, const char*, size_t) {}, true));
    // The log prints ids in decimal: 0x1A2B is 6699 and 0x0999 is 2457.
    EXPECT_TRUE(log_.contains("Usb device not support hid, vid=6699, pid=2457"));
}

TEST_F(Factory, FailedOpenGoesOnToTheNextMatch)
{
    hid_->addDevice("/dev/hidraw0", 0x1A2B, 0x00C4, L"CAM-A", 0xFF00);
    hid_->addDevice("/dev/hidraw1", 0x1A2B, 0x00C4, L"CAM-A", 0xFF00);
    hid_->failOpen("/dev/hidraw0", 1);
    auto ctrl = open("CAM-A", 0xFF00, true);
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(log_.count("hid_open_path no:/dev/hidraw0"), 1);
    // The path that failed to open is not listed, so the list holds just the second match.
    EXPECT_EQ(hid_->openedPaths(), (std::vector<std::string>{"/dev/hidraw1"}));
}

TEST_F(Factory, EmptyKeyMatchesAnInterfaceWithoutSerial)
{
    hid_->addDevice("/dev/hidraw0", 0x1A2B, 0x00C4, L"", 0xFF00);
    EXPECT_TRUE(open("", 0xFF00, true));
}

TEST_F(Factory, RemoteReceiversByPathId)
{
    // hidraw paths carry no ':'; the backend's path id tells the interfaces apart.
    hid_->addDevice("/dev/hidraw4", 0x1A2B, 0x00C4, L"", 0x000C, "1-2-1.0");
    hid_->addDevice("/dev/hidraw5", 0x1A2B, 0x00C4, L"", 0x000C, "1-3-1.0");
    hid_->addDevice("/dev/hidraw6", 0x1A2B, 0x00C4, L"", 0x000C, "1-3-1.0");  // the same interface twice
    hid_->addDevice("/dev/hidraw7", 0x1A2B, 0x00C4, L"", 0x0001, "1-3-1.1");  // other page
    // Paths with the id between colons, and no backend id.
    hid_->addDevice("IOService:4294971234:0", 0x1A2B, 0x00C4, L"", 0x000C);

    // The five devices on page 0x000C and the one on another page reduce to three receivers: the
    // twins share an id, and hidraw7 is left out by its page.
    const auto set = UsbHidCtrlFactory::getRemoteDevices(0x1A2B, 0x00C4, 0x000C);
    std::set<std::string> paths;
    for (const auto& r : set) {
        paths.insert(r.path);
        EXPECT_EQ(r.usagePage, 0x000C);
        EXPECT_EQ(r.index, 0u);
    }
    // With no backend id, the id is the second colon-separated part of the path:
    // "IOService:4294971234:0" gives "4294971234".
    EXPECT_EQ(paths, (std::set<std::string>{"1-2-1.0", "1-3-1.0", "4294971234"}));

    auto ctrl = open("1-3-1.0", 0x000C, false);
    ASSERT_TRUE(ctrl);
    // Opened by path id, the controller reports that id as its serial number. Of the twins with
    // this id, the first enumerated one is opened.
    EXPECT_EQ(ctrl->getSn(), "1-3-1.0");
    EXPECT_EQ(hid_->openedPaths().back(), "/dev/hidraw5");

    EXPECT_TRUE(UsbHidCtrlFactory::getRemoteDevices(0x1A2B, 0x0001, 0x000C).empty());
    EXPECT_TRUE(log_.contains("No device, vid=6699, pid=1"));
}
