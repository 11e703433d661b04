// The Linux USB backends against a hand-made sysfs tree.
#include "linux/VnLinuxUsb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

// Each test gets its own tree under the temp folder. The real folders sit below devices/, and bus/
// and class/ hold only links to them, as in sysfs, so the code under test has to resolve links to
// reach attributes. The random suffix keeps runs at the same time apart.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("vn-sysfs-" + std::to_string(rd()));
        const fs::path usb1 = root_ / "devices/pci0000:00/0000:00:14.0/usb1";
        const fs::path cam = usb1 / "1-2";
        // The root hub is bus 1, device 1. It has no port number of its own, which is why its
        // expected location ends in zeros.
        device(usb1, "1d6b", "0002", "0000:00:14.0", "xHCI Host Controller", 1, 1);
        device(cam, "1a2b", "00c4", "CAM1", "Cam_Pro_X", 1, 5);
        file(cam / "bcdDevice", "0215");
        // The null serial leaves the file out, so an absent serial can be told from an empty one.
        // The parent 1-3 is only a folder here: it has no idVendor and no link under bus/.
        device(usb1 / "1-3/1-3.4", "1a2b", "0003", nullptr, "Remote", 1, 7);
        file(cam / "1-2:1.0/video4linux/video2/index", "0");
        file(cam / "1-2:1.0/video4linux/video3/index", "1");  // metadata node
        const fs::path hidDev = cam / "1-2:1.2/0003:1A2B:00C4.0005";
        fs::create_directories(hidDev / "hidraw/hidraw3");
        fs::create_directories(root_ / "devices/platform/vivid.0/video4linux/video0");

        const fs::path bus = root_ / "bus/usb/devices";
        fs::create_directories(bus);
        fs::create_directory_symlink(usb1, bus / "usb1");
        fs::create_directory_symlink(cam, bus / "1-2");
        // This link is an interface, not a device. It lies beside the device links so that the
        // walk has something to skip.
        fs::create_directory_symlink(cam / "1-2:1.0", bus / "1-2:1.0");
        fs::create_directory_symlink(usb1 / "1-3/1-3.4", bus / "1-3.4");

        const fs::path v4l = root_ / "class/video4linux";
        fs::create_directories(v4l);
        for (const char* n : {"video2", "video3"}) {
            fs::create_directory_symlink(cam / "1-2:1.0/video4linux" / n, v4l / n);
            // The links are made after the index files because file() creates the video2 and
            // video3 folders they go into.
            fs::create_directory_symlink(cam / "1-2:1.0", cam / "1-2:1.0/video4linux" / n / "device");
        }
        // A video node with no USB device above it and no index file; it must still be listed as
        // an input.
        fs::create_directory_symlink(root_ / "devices/platform/vivid.0/video4linux/video0", v4l / "video0");
        fs::create_directory_symlink(root_ / "devices/platform/vivid.0",
                                     root_ / "devices/platform/vivid.0/video4linux/video0/device");

        const fs::path hidraw = root_ / "class/hidraw";
        fs::create_directories(hidraw);
        fs::create_directory_symlink(hidDev / "hidraw/hidraw3", hidraw / "hidraw3");
        fs::create_directory_symlink(hidDev, hidDev / "hidraw/hidraw3/device");
    }
    // remove_all deletes links without following them, so the device links that point back up the
    // tree do no harm.
    void TearDown() override { fs::remove_all(root_); }

    // Ends the text with a newline, as sysfs attributes do, so a reader has to strip it before
    // comparing or parsing.
    static void file(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text << "\n";
    }
    static void device(const fs::path& dir, const char* vid, const char* pid, const char* serial, const char* product,
                       int bus, int devnum)
    {
        file(dir / "idVendor", vid);
        file(dir / "idProduct", pid);
        if (serial)
            file(dir / "serial", serial);
        file(dir / "product", product);
        file(dir / "busnum", std::to_string(bus));
        file(dir / "devnum", std::to_string(devnum));
    }

    fs::path root_;
};

}  // namespace

TEST_F(FakeSysfs, WalkReadsIdsNamesLocationAndVideoNode)
{
    auto backend = vn::os::usb::makeLinuxUsbBackend(root_.string());
    std::vector<vn::os::usb::UsbWalkEntry> entries;
    ASSERT_EQ(backend->walk(entries), 0);
    ASSERT_EQ(entries.size(), 3u);  // interfaces are not devices

    // The indexes rely on a fixed order of results: 1-2, then 1-3.4, then usb1.
    const auto& cam = entries[0];
    EXPECT_EQ(cam.vendorId, 0x1A2B);
    EXPECT_EQ(cam.productId, 0x00C4);
    EXPECT_TRUE(cam.hasSerial);
    EXPECT_EQ(cam.serialNumber, "CAM1");
    EXPECT_EQ(cam.productName, "Cam_Pro_X");
    // The bus number fills the top byte and each port on the path takes the next hex digit. So 1-2
    // gives 0x01200000, 1-3.4 gives 0x01340000, and the hub on bus 1 gives 0x01000000.
    EXPECT_EQ(cam.locationId, 0x01200000u);
    // Bus number in the high 32 bits, device number in the low ones, here 0x100000005.
    EXPECT_EQ(cam.sessionId, (1ULL << 32) | 5);
    EXPECT_EQ(cam.videoNode, "/dev/video2");
    EXPECT_TRUE(cam.hasBcdDevice);
    EXPECT_EQ(cam.bcdDevice, 0x0215);

    const auto& remote = entries[1];
    EXPECT_EQ(remote.productId, 0x0003);
    EXPECT_FALSE(remote.hasSerial);
    EXPECT_EQ(remote.locationId, 0x01340000u);
    EXPECT_EQ(remote.videoNode, "");
    EXPECT_FALSE(remote.hasBcdDevice);  // no bcdDevice file

    EXPECT_EQ(entries[2].vendorId, 0x1D6B);
    EXPECT_EQ(entries[2].locationId, 0x01000000u);

    // A root that cannot be read is an error of its own, not a successful walk with no devices.
    auto missing = vn::os::usb::makeLinuxUsbBackend((root_ / "nothing").string());
    EXPECT_EQ(missing->walk(entries), -1);
}

TEST_F(FakeSysfs, VideoInputsInNodeOrderWithUsbIds)
{
    auto backend = vn::os::usb::makeLinuxUsbBackend(root_.string());
    const auto inputs = backend->videoInputs();
    // Three nodes are linked in the class folder, but video3 has index 1 and is dropped.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].node, "/dev/video0");
    EXPECT_EQ(inputs[0].uniqueId, "/dev/video0");  // not a USB camera
    EXPECT_EQ(inputs[1].node, "/dev/video2");
    // The location in hex without its leading zero, then vendor and product as four digits each:
    // 0x1200000, 1a2b, 00c4.
    EXPECT_EQ(inputs[1].uniqueId, "0x12000001a2b00c4");
}

TEST_F(FakeSysfs, HidrawPathIdIsThePortAndInterface)
{
    // The id comes from the interface folder 1-2:1.2 above the node, with the colon turned into a
    // dash. A node that has no link in class/hidraw falls back to its bare name.
    EXPECT_EQ(vn::os::hid::hidrawPathId(root_.string(), "/dev/hidraw3"), "1-2-1.2");
    EXPECT_EQ(vn::os::hid::hidrawPathId(root_.string(), "/dev/hidraw9"), "hidraw9");
    // From an interface folder the answer is the device folder above it. With no USB device on the
    // way up, the result is empty.
    EXPECT_EQ(vn::os::usb::usbDeviceDirOf((root_ / "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0").string()),
              (root_ / "devices/pci0000:00/0000:00:14.0/usb1/1-2").string());
    EXPECT_EQ(vn::os::usb::usbDeviceDirOf((root_ / "devices/platform/vivid.0").string()), "");
}

#if defined(__SANITIZE_THREAD__)
// libusb is not built for the thread checker.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libusb-1.0.so.0\nrace:libusb-1.0.so.0\n";
}
#endif

TEST(LinuxUsbBackend, HotplugStartsAndStopsWithTheRealLibrary)
{
    auto backend = vn::os::usb::makeLinuxUsbBackend();
    ASSERT_EQ(backend->initLibrary(), 0) << "libusb cannot start here";
    std::vector<vn::os::usb::UsbBusEntry> list;
    // Zero is accepted because the machine may have no USB devices; only a negative result is a
    // failure.
    EXPECT_GE(backend->listBus(list), 0);
    EXPECT_EQ(backend->errorName(-1), "LIBUSB_ERROR_IO");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(backend->startHotplug([](const vn::os::usb::UsbHotplugEvent&) {}), 0);
    EXPECT_EQ(backend->startHotplug([](const vn::os::usb::UsbHotplugEvent&) {}), 0);  // already running
    backend->stopHotplug();
    backend->stopHotplug();  // harmless twice
    // The limit covers both starts and both stops, so a stop that hangs on until some USB event
    // arrives would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    backend->exitLibrary();
    EXPECT_LT(backend->listBus(list), 0);  // library gone
}
