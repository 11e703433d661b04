#include "VnDeviceViewNeighbours.h"

#include "HidConfigManage.h"
#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"

#include <QPointer>

namespace {

QList<VnUsbDevice> systemUsbDevices()
{
    UsbDeviceManager* m = UsbDeviceManager::instance();
    return m ? m->getVnUsbDevices() : QList<VnUsbDevice>();
}

QPointer<VnAppModels>& installedModels()
{
    static QPointer<VnAppModels> models;
    return models;
}

class SystemServices final : public VnDeviceViewServices {
public:
    SystemServices()
    {
        if (VnDeviceUpgradeManager* up = VnDeviceUpgradeManager::Instance())
            connect(up, &VnDeviceUpgradeManager::sigStartOrDone, this, &VnDeviceViewServices::sigStartOrDone);
    }
    QList<VnUsbDevice> getVnUsbDevices() override { return systemUsbDevices(); }
    bool isHidReady(const QString& deviceKey) override
    {
        connectHid();
        HidConfigManage* hid = HidConfigManage::Instance();
        return hid && hid->isHidReady(deviceKey);
    }
    void initHidConfig(const QString& deviceKey) override
    {
        connectHid();
        if (HidConfigManage* hid = HidConfigManage::Instance())
            hid->initHidConfig(deviceKey);
    }
    // The HID configuration is installed by its own start-up step.
    void connectHid()
    {
        HidConfigManage* hid = HidConfigManage::Instance();
        if (!hid || hid == hid_)
            return;
        hid_ = hid;
        connect(hid, &HidConfigManage::sigHidReady, this, &VnDeviceViewServices::sigHidReady);
    }

private:
    QPointer<HidConfigManage> hid_;
};

}  // namespace

VnAppModels* VnAppModels::instance()
{
    if (VnAppModels* m = installedModels())
        return m;
    static VnDefaultAppModels* fallback = new VnDefaultAppModels(systemUsbDevices);
    return fallback;
}

void VnAppModels::install(VnAppModels* models)
{
    installedModels() = models;
}

DeviceType VnAppModels::getDeviceType(const QString& deviceKey)
{
    bool ok = false;
    const uint v = deviceKey.section(QLatin1Char('_'), 0, 0).toUInt(&ok, 10);
    return ok ? toDeviceType(v) : toDeviceType(0);
}

VnDefaultAppModels::VnDefaultAppModels(std::function<QList<VnUsbDevice>()> usbDevices, QObject* parent)
    : VnAppModels(parent), usbDevices_(std::move(usbDevices))
{}

QMap<int, VnDeviceSetting> VnDefaultAppModels::getDeviceSettingMap()
{
    if (made_)
        return settings_;
    made_ = true;
    const QList<VnUsbDevice> devices = usbDevices_ ? usbDevices_() : QList<VnUsbDevice>();
    int order = 1;
    for (const VnUsbDevice& d : devices) {
        if (order > 4)
            break;
        VnDeviceSetting s;
        s.order = order;
        s.index = int(d.index);
        s.vendorId = d.vendorId;
        s.productId = d.productId;
        s.serialNumber = VideoDeviceManage::generateUniqueSn(d.vendorId, d.productId,
                                                             QString::fromStdString(d.serialNumber), d.realProductId);
        s.product = QString::fromStdString(d.product);
        s.isPresent = true;
        s.realProductId = d.realProductId;
        s.deviceType = getDeviceType(s.serialNumber);
        settings_.insert(order, s);
        ++order;
    }
    return settings_;
}

VnDeviceViewServices* VnDeviceViewServices::system()
{
    static SystemServices* services = new SystemServices;
    services->connectHid();
    return services;
}
