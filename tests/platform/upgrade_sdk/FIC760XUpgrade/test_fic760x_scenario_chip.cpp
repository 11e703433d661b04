// A scenario camera with a running FIC760x chip, a HID interface and a camera node, as the
// upgrade control meets it: found by its product id and serial number from the chip's
// descriptor block, upgraded with an image of another version, back on the bus under the
// same ids and node once it has booted, its HID interface away meanwhile, and its HID
// camera answering the version the chip now runs.
#include "Fic760xUpgradeControl.h"
#include "FicUvcControllers.h"
#include "VnHidTransport.h"
#include "VnSimFicImage.h"
#include "VnSimHidCamera.h"
#include "VnSimScenario.h"
#include "VnSimScenarioBackends.h"
#include "VnSimUvc.h"
#include "VnTestSupport.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vn::sim;
namespace usb = vn::os::usb;

namespace {

struct PrivateCaches {
    QTemporaryDir dir;
    PrivateCaches() { qputenv("XDG_CACHE_HOME", dir.path().toUtf8()); }
} privateCaches;

const char kScenario[] = R"({"version": 1, "devices": [{
  "vendorId": "0x328F", "productId": "0x0116", "product": "R4720", "serial": "VNSIMEXTR0116", "ports": "2",
  "video": {"node": "/dev/video0", "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG", "fps": [30]}]},
  "hid": {"model": "gimbal-v2", "usagePage": "0x0083", "interface": 3},
  "chip": {"kind": "fic760x"}}]})";

template <class T> std::shared_ptr<T> made(ScenarioBackends& b)
{
    return std::static_pointer_cast<T>(b.make(typeid(T)));
}

std::vector<usb::UsbWalkEntry> walk(const std::shared_ptr<usb::UsbBackend>& bus)
{
    std::vector<usb::UsbWalkEntry> out;
    EXPECT_EQ(bus->walk(out), 0);
    return out;
}

}  // namespace

TEST(Fic760xScenarioChip, UpgradedAndBackWithTheNewVersion)
{
    // The HID interface made after the bus and before it: the camera follows the chip either way.
    for (const bool hidFirst : {false, true}) {
        SCOPED_TRACE(hidFirst ? "HID first" : "bus first");
        Scenario s;
        std::string error;
        ASSERT_TRUE(parseScenario(kScenario, &s, &error)) << error;
        ScenarioBackends b(s);
        std::shared_ptr<vn::os::hid::HidBackend> hid;
        if (hidFirst)
            hid = made<vn::os::hid::HidBackend>(b);
        auto bus = made<usb::UsbBackend>(b);
        auto uvc = made<vn::os::uvc::UvcBackend>(b);
        if (!hidFirst)
            hid = made<vn::os::hid::HidBackend>(b);
        ASSERT_EQ(b.cameras().size(), 1u);
        const auto camera = b.cameras()[0];
        usb::setUsbBackend(bus);
        vn::os::uvc::setUvcBackend(uvc);
        ficUseUvcControllers();

        // On the bus under the model's ids, its serial number and name, with the scenario's node.
        auto entries = walk(bus);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].productId, 0x0116);
        EXPECT_EQ(entries[0].serialNumber, "VNSIMEXTR0116");
        EXPECT_EQ(entries[0].productName, "R4720");
        EXPECT_EQ(entries[0].videoNode, "/dev/video0");
        EXPECT_EQ(camera->state().versions.at(1), 0x0101);

        // Found by product id and serial number only.
        FicDeviceHandle h = 0;
        unsigned long count = 0;
        EXPECT_FALSE(Fic760xUpgradeControl::getFic760xDevice(0x0116, "VNSIMEXTR0117", 0, &count, &h));
        EXPECT_FALSE(Fic760xUpgradeControl::getFic760xDevice(0x0117, "VNSIMEXTR0116", 0, &count, &h));
        ASSERT_TRUE(Fic760xUpgradeControl::getFic760xDevice(0x0116, "VNSIMEXTR0116", 0, &count, &h));
        uint32_t version = 0;
        EXPECT_TRUE(FIC760x_Device_Version_Get(h, &version));
        EXPECT_EQ(version, 0x0101u);
        FicCloseDevice(h);

        // The image of 9.8.7 written and run.
        ficimage::BlockLayout layout;
        layout.vendorId = 0x328F;
        layout.productId = 0x0116;
        layout.serial = u"VNSIMEXTR0116";
        layout.product = u"R4720";
        const ficimage::Bytes image = ficimage::firmwareImage(0x0987, layout, 7);
        QTemporaryDir files;
        const QString path = files.filePath("fic760_main.img");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
        }
        const uint64_t before = entries[0].sessionId;
        {
            Fic760xUpgradeControl control(nullptr, -1);
            control.initFilePath(path, 0x328F, 0x0116, 0, "VNSIMEXTR0116", 0);
            std::vector<bool> complete;
            QObject::connect(&control, &AbstractFic760xUpgradeControl::sigUpgradeComplete,
                             [&complete](bool ok) { complete.push_back(ok); });
            EXPECT_EQ(control.startUpgrade(), 0);
            EXPECT_EQ(complete, std::vector<bool>{true});
        }

        // Restarting: off the bus, its HID interface too; then a new attachment under the
        // same ids and node, running 9.8.7, the HID interface back.
        const auto hidCount = [&] { return hid->enumerate(0x328F, 0x0116).size(); };
        EXPECT_TRUE(walk(bus).empty());
        EXPECT_EQ(hidCount(), 0u);
        ASSERT_TRUE(vn::test::waitUntil([&] { return walk(bus).size() == 1; }, 20000));
        entries = walk(bus);
        EXPECT_NE(entries[0].sessionId, before);
        EXPECT_EQ(entries[0].productId, 0x0116);
        EXPECT_EQ(entries[0].serialNumber, "VNSIMEXTR0116");
        EXPECT_EQ(entries[0].videoNode, "/dev/video0");
        EXPECT_EQ(hidCount(), 1u);
        EXPECT_EQ(camera->state().versions.at(1), 0x0987);
        ASSERT_TRUE(Fic760xUpgradeControl::getFic760xDevice(0x0116, "VNSIMEXTR0116", 0, &count, &h));
        EXPECT_TRUE(FIC760x_Device_Version_Get(h, &version));
        EXPECT_EQ(version, 0x0987u);
        FicCloseDevice(h);

        FicSetControllerSource({});
        usb::setUsbBackend(nullptr);
        vn::os::uvc::setUvcBackend(nullptr);
    }
}
