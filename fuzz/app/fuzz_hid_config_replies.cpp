// The HID configuration's reply dispatch over any bytes a camera may send, for a V2,
// a V1, a legacy, an unlisted and the handshake model: the first byte picks the
// device, the second how much longer than the bytes the claimed length is. Nothing
// may read past the bytes, and a reply never changes a record's key or model.

#include "DeviceControlManage.h"
#include "FuzzQuiet.h"
#include "HidConfigManage.h"
#include "SupportDeviceConfig.h"
#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"
#include "VnHidCmdHelper.h"
#include "VnSimHidDevice.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

constexpr quint16 kVid = 0x328F;
constexpr quint16 kPids[] = {0x00C7, 0x00F3, 0x009B, 0x7777, 0x0116};  // V2, V1, legacy, unlisted, handshake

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
        VnHidCmdHelper::setHidProtocolVerProvider(
            [](quint16 vid, quint16 pid) { return SupportDeviceConfig::getHidProtocolVer(vid, pid); });
        registry = new VideoDeviceManage(VideoDeviceManage::Options{dir.path(), clock.clock(), nullptr, nullptr, {}});
        control = new DeviceControlManage(registry);
        upgrade = new VnDeviceUpgradeManager(clock.clock());
        int n = 0;
        for (quint16 pid : kPids) {
            const std::string sn = "SN" + std::to_string(n);
            VnUsbDevice d(kVid, pid, sn, "maker", "cam");
            d.index = quint32(++n);
            devices.append(d);
            const std::string path = "/dev/hidraw" + std::to_string(n);
            backend.addDevice(path, kVid, pid, std::wstring(sn.begin(), sn.end()), 0xFF00);
            UsbHidCtrlTiming timing;
            ctrls.push_back(UsbHidCtrlFactory::fromDevice(backend.openPath(path), nullptr, {}, {}, timing));
            const QString key = VideoDeviceManage::generateUniqueSn(kVid, pid, QString::fromStdString(sn), 0);
            keys.push_back(key);
            VideoDeviceInfo info;
            info.setDeviceKey(key);
            info.setDeviceType(toDeviceType(pid));
            info.setProductId(pid);
            info.setDeviceIndex(d.index);
            registry->addVideoDevice(info);
        }
        HidConfigManage::Options o;
        o.registry = registry;
        o.control = control;
        o.upgrade = upgrade;
        o.clock = clock.clock();
        o.usbDevices = [this] { return devices; };
        o.hidCtrl = [this](const VnUsbDevice& d) { return ctrls[size_t(d.index - 1)]; };
        o.isUpdateRoot = [] { return false; };
        o.loadSingleUvcParam = [](const QString&, quint32, FilterParamKey) {};
        hid = new HidConfigManage(o);
    }
    QCoreApplication* app = nullptr;
    QTemporaryDir dir;
    vn::ManualClock clock;
    vn::sim::SimHidBackend backend;
    QList<VnUsbDevice> devices;
    std::vector<std::shared_ptr<UsbHidCtrl>> ctrls;
    std::vector<QString> keys;
    VideoDeviceManage* registry = nullptr;
    DeviceControlManage* control = nullptr;
    VnDeviceUpgradeManager* upgrade = nullptr;
    HidConfigManage* hid = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    if (size < 2)
        return 0;
    const size_t device = data[0] % std::size(kPids);
    const size_t extra = data[1];
    // An exact copy, so that a read past the bytes lands outside the allocation.
    std::vector<char> copy(data + 2, data + size);
    const QByteArray bytes = QByteArray::fromRawData(copy.data(), qsizetype(copy.size()));
    h.hid->parseHidResponse(h.keys[device], QString(), bytes, quint16(std::min<size_t>(copy.size() + extra, 0xFFFF)));
    h.hid->parseHidResponseV1(h.keys[device], QString(), bytes, quint16(copy.size()));
    h.clock.advance(7000);  // fires any timer the reply armed
    const auto r = h.registry->findVideoDeviceByKey(h.keys[device]);
    if (!r || r->deviceKey() != h.keys[device] || r->productId() != kPids[device])
        std::abort();
    return 0;
}
