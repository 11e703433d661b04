// The registry's HID receive path over any message from a USB camera: the first byte
// picks the Wi-Fi scan or connect head, the rest follows it. A reply never reports a
// success, never changes the record's key or transport, and announces only networks
// whose name fits a Wi-Fi SSID.

#include "FuzzQuiet.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceManage.h"
#include "VnClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

class OneCamera : public RegistryUsbSource {
public:
    QList<VnUsbDevice> usbDevices() override
    {
        VnUsbDevice d(0x328F, 0x00DD, "W1", "maker", "cam");
        d.index = 3;
        return {d};
    }
    bool hasHidChannel(const VnUsbDevice&) override { return false; }
    std::shared_ptr<UsbHidCtrl> usbHidCtrl(const VnUsbDevice&) override { return nullptr; }
};

struct Harness {
    Harness()
    {
        vn::fuzz::silenceQtLogging();
        vn::fuzz::usePrivateHome();
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        SupportDeviceConfig::initSupportDeviceConfig();
        registry = new VideoDeviceManage(VideoDeviceManage::Options{dir.path(), clock.clock(), nullptr,
                                                                    std::make_shared<OneCamera>(),
                                                                    [] { return QStringLiteral("office"); }});
        key = VideoDeviceManage::generateUniqueSn(0x328F, 0x00DD, "W1", 0);
        VideoDeviceInfo d;
        d.setDeviceKey(key);
        d.setDeviceType(toDeviceType(0x00DD));
        d.setProductId(0x00DD);
        d.setConnectedType(USB_CONNECTED);
        d.setDeviceIndex(3);
        registry->addVideoDevice(d);
        QObject::connect(registry, &VideoDeviceManage::networkAdded, [](const WirelessNetworkInfo& n) {
            vn::fuzz::check(n.ssidLen() <= 32 && n.ssid().size() <= 32, "network name fits an SSID");
        });
        QObject::connect(registry, &VideoDeviceManage::sigConnectedWifiResult,
                         [](const QString&, bool ok, int) { vn::fuzz::check(!ok, "no success from a HID reply"); });
    }
    QCoreApplication* app = nullptr;
    QTemporaryDir dir;
    vn::ManualClock clock;
    VideoDeviceManage* registry = nullptr;
    QString key;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    if (size < 1)
        return 0;
    h.registry->updateDeviceIsInConfigWireless(h.key, true);
    QByteArray msg = (data[0] & 1) ? QByteArray("\x09\x06\x01\x01", 4) : QByteArray("\x09\x06\x01\x00", 4);
    msg += vn::fuzz::bytesOf(data + 1, size - 1);
    // The length argument may claim more or fewer bytes than arrived.
    const size_t claimed = (data[0] & 2) ? size_t(msg.size()) + data[0] : size_t(msg.size());
    h.registry->receiveDataSync(0x328F, 0x00DD, "W1", msg, claimed);
    const auto r = h.registry->findVideoDeviceByKey(h.key);
    vn::fuzz::check(r && r->deviceKey() == h.key && r->connectedType() == USB_CONNECTED && r->deviceIndex() == 3,
                    "the record keeps its key, transport and index");
    return 0;
}
