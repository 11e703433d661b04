/*
 * Finds the model type behind a device key by rebuilding the key of each plugged-in USB device
 * until one matches, then choosing which of its product ids decides. The USB list and the HID
 * channels come through a RegistryUsbSource, here an adapter that looks the USB device manager up
 * on each call and answers "nothing" while there is none.
 */
#include "UsbHelperManage.h"

#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"

#include <QDebug>

namespace {

class UsbManagerSource : public RegistryUsbSource {
public:
    QList<VnUsbDevice> usbDevices() override
    {
        auto* mgr = UsbDeviceManager::instance();
        return mgr ? mgr->getVnUsbDevices() : QList<VnUsbDevice>{};
    }
    bool hasHidChannel(const VnUsbDevice& device) override { return usbHidCtrl(device) != nullptr; }
    std::shared_ptr<UsbHidCtrl> usbHidCtrl(const VnUsbDevice& device) override
    {
        auto* mgr = UsbDeviceManager::instance();
        return mgr ? mgr->getUsbHidCtrl(device, false) : nullptr;
    }
};

UsbHelperManage* makeHelper()
{
    return new UsbHelperManage(usbManagerSource());
}

constinit vn::Installed<UsbHelperManage> g_installed{"UsbHelperManage", &makeHelper};

}  // namespace

std::shared_ptr<RegistryUsbSource> usbManagerSource()
{
    return std::make_shared<UsbManagerSource>();
}

UsbHelperManage* UsbHelperManage::Instance()
{
    return g_installed.get();
}

vn::Installed<UsbHelperManage>& UsbHelperManage::installed()
{
    return g_installed;
}

UsbHelperManage::UsbHelperManage(std::shared_ptr<RegistryUsbSource> usb, QObject* parent)
    : QObject(parent), usb_(std::move(usb))
{}

DeviceType UsbHelperManage::generateDeviceTypeByPid(quint16 pid)
{
    qInfo() << "UsbHelperManage::generateDeviceTypeByPid:" << pid;
    // For example 0x1760 gives the type 0xEF, while 0x00DD is passed on as it is.
    return toDeviceType(pid == 0x1760 ? 0xEF : pid);
}

DeviceType UsbHelperManage::generateDeviceType(const QString& deviceKey)
{
    std::optional<VnUsbDevice> dev;
    if (usb_) {
        for (const auto& d : usb_->usbDevices()) {
            // The key must be built by the same function that made deviceKey, since an empty
            // serial is replaced there by the real product id.
            if (VideoDeviceManage::generateUniqueSn(d.vendorId, d.productId, QString::fromStdString(d.serialNumber),
                                                    d.realProductId) == deviceKey) {
                dev = d;
                break;
            }
        }
    }
    if (!dev) {
        qInfo() << "not getUsbDeviceByDeviceKey";
        return kUnknownDeviceType;
    }
    // usb_ needs no second check: dev is filled only inside the branch that tested it.
    if (usb_->hasHidChannel(*dev)) {
        qInfo() << "generateDeviceType,productId:" << dev->productId;
        return generateDeviceTypeByPid(dev->productId);
    }
    qInfo() << "generateDeviceType,realProductId:" << dev->realProductId << " | productId:" << dev->productId;
    return generateDeviceTypeByPid(dev->realProductId != 0 ? dev->realProductId : dev->productId);
}
