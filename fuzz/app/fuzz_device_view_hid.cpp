// The device view's HID reply slot on arbitrary reports from a V2 and an old-protocol
// camera: no read past the data, no crash, and the update queue never grows.
#include "FuzzQuiet.h"
#include "VnDeviceViewController.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr quint16 kV2Pid = 0x00C0;
constexpr quint16 kOldPid = 0x009B;

VnUsbDevice usb(quint32 index, quint16 pid)
{
    VnUsbDevice d;
    d.index = index;
    d.vendorId = 11734;
    d.productId = pid;
    d.serialNumber = "SN";
    return d;
}

VnDeviceSetting setting(int order, quint32 index, quint16 pid)
{
    VnDeviceSetting s;
    s.order = order;
    s.index = int(index);
    s.serialNumber = QStringLiteral("%1_11734_SN").arg(pid);
    s.isPresent = true;
    return s;
}

class Models final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override
    {
        return {{1, setting(1, 5, kV2Pid)}, {2, setting(2, 6, kOldPid)}};
    }
};

class Services final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> getVnUsbDevices() override { return {usb(5, kV2Pid), usb(6, kOldPid)}; }
    bool isHidReady(const QString&) override { return true; }
    void initHidConfig(const QString&) override {}
};

VnDeviceViewController* g_controller = nullptr;

const QList<std::pair<int, quint8>> kQueue{{16, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {0, 0}, {1, 1}, {2, 1}, {17, 0}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    VnDeviceViewController::Options o;
    o.models = new Models;
    o.services = new Services;
    o.configFolder = dir.path() + "/";
    o.connectApplication = false;
    g_controller = new VnDeviceViewController(o);
    g_controller->setControledDeviceIndex(5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const quint16 pid = (data[0] & 1) ? kOldPid : kV2Pid;
    // A claimed length that may run past the bytes.
    const size_t claimed = size - 2 + data[1] % 8;
    // An exact-size copy, so that a read past the end is seen.
    const QByteArray report(reinterpret_cast<const char*>(data + 2), int(size - 2));
    g_controller->setHidSyncQueue(kQueue);
    g_controller->onHidDataRecv(11734, pid, QStringLiteral("SN"), report, claimed);
    if (g_controller->getHidSyncQueue().size() > kQueue.size())
        std::abort();
    QCoreApplication::processEvents();
    return 0;
}
