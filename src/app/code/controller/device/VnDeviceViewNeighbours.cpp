/*
 * Connects the device view to the USB, HID and upgrade managers and to the application models,
 * behind interfaces whose implementations can be replaced. Most calls look their manager up at the
 * moment of use and answer with an empty list, -1 or a null pointer when there is none, so callers
 * need no start-up order for them. The HID manager's ready signal is connected later and on
 * demand, because that manager may appear after the services. The models and services fall back to
 * defaults made on first use, and the video geometry goes through a set of installable functions.
 */
#include "VnDeviceViewNeighbours.h"

#include "HIDOldCmdHelper.h"
#include "HidConfigManage.h"
#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"

#include <QPointer>

#include <climits>

namespace {

QList<VnUsbDevice> systemUsbDevices()
{
    UsbDeviceManager* m = UsbDeviceManager::instance();
    return m ? m->getVnUsbDevices() : QList<VnUsbDevice>();
}

// The function-local static exists from the first call on, whatever the initialisation order. As a
// QPointer it turns null when the installed models are destroyed, and instance() then falls back
// to the default.
QPointer<VnAppModels>& installedModels()
{
    static QPointer<VnAppModels> models;
    return models;
}

class SystemServices final : public VnDeviceViewServices {
public:
    SystemServices()
    {
        // These managers are connected here and nowhere else, so one that does not exist yet at
        // construction has no signals forwarded by this object.
        if (VnDeviceUpgradeManager* up = VnDeviceUpgradeManager::Instance())
            connect(up, &VnDeviceUpgradeManager::sigStartOrDone, this, &VnDeviceViewServices::sigStartOrDone);
        if (UsbDeviceManager* m = UsbDeviceManager::instance()) {
            connect(m, &UsbDeviceManager::micAddedSig, this, &VnDeviceViewServices::micAddedSig);
            connect(m, &UsbDeviceManager::micRemovedSig, this, &VnDeviceViewServices::micRemovedSig);
            connect(m, &UsbDeviceManager::micStaChanged, this, &VnDeviceViewServices::micStaChanged);
        }
    }
    QList<VnUsbDevice> getVnUsbDevices() override { return systemUsbDevices(); }
    QList<VnMicDevice> getVnMicDevices() override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getVnMicDevices() : QList<VnMicDevice>();
    }
    QList<VnMicDevice> get3rdMicDevices() override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->get3rdMicDevices() : QList<VnMicDevice>();
    }
    int getDeviceByIndex(quint32 index, VnUsbDevice& out) override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getDeviceByIndex(index, out) : -1;
    }
    int getMicDeviceByIndex(quint32 index, VnMicDevice& out) override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getMicDeviceByIndex(index, out) : -1;
    }
    int getMicDeviceByUsb(const VnUsbDevice& device, VnMicDevice& out) override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getMicDeviceByUsb(device, out) : -1;
    }
    int getUsbDeviceByMic(const VnMicDevice& mic, VnUsbDevice& out) override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getUsbDeviceByMic(mic, out) : -1;
    }
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrl(const VnUsbDevice& device) override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getUsbHidCtrl(device, false) : nullptr;
    }
    std::shared_ptr<UsbUvcCtrl> getUsbUvcCtrl(const VnUsbDevice& device) override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getUsbUvcCtrl(device, nullptr) : nullptr;
    }
    std::shared_ptr<UsbUvcCtrl> getUVCHandle(quint32 deviceIndex) override
    {
        // The handle function takes an int. An index above INT_MAX would turn negative in the
        // cast, 2147483648 into -2147483648, so it is refused first.
        return deviceIndex > quint32(INT_MAX) ? nullptr : ::getUVCHandle(int(deviceIndex));
    }
    void getFlipByUVC(quint32 deviceIndex, long& value) override
    {
        // For an index out of range the value stays as the caller set it, so callers should
        // initialise it.
        if (deviceIndex <= quint32(INT_MAX))
            HIDOldCmdHelper::getFlipByUVC(int(deviceIndex), value);
    }
    void setFlipByUVC(quint32 deviceIndex, long value) override
    {
        if (deviceIndex <= quint32(INT_MAX))
            HIDOldCmdHelper::setFlipByUVC(int(deviceIndex), value);
    }
    std::shared_ptr<UsbMicCtrl> getUsbMicCtrl(const VnMicDevice& mic) override
    {
        UsbDeviceManager* m = UsbDeviceManager::instance();
        return m ? m->getUsbMicCtrl(mic) : nullptr;
    }
    bool isHidReady(const QString& deviceKey) override
    {
        // Connecting comes before the query, so a manager that appeared since the last call has
        // its ready signal forwarded from now on.
        connectHid();
        HidConfigManage* hid = HidConfigManage::Instance();
        return hid && hid->isHidReady(deviceKey);
    }
    void initHidConfig(const QString& deviceKey) override
    {
        // Connected first, so that a ready signal sent during the initialisation below is not
        // lost.
        connectHid();
        if (HidConfigManage* hid = HidConfigManage::Instance())
            hid->initHidConfig(deviceKey);
    }
    // The HID configuration is installed by its own start-up step.
    void connectHid()
    {
        HidConfigManage* hid = HidConfigManage::Instance();
        // hid_ is the manager already connected, so repeated calls add no second connection, while
        // a new manager instance is connected when it is first seen.
        if (!hid || hid == hid_)
            return;
        hid_ = hid;
        connect(hid, &HidConfigManage::sigHidReady, this, &VnDeviceViewServices::sigHidReady);
    }

private:
    // A QPointer, so that it reads null once the manager is destroyed and a later one at the same
    // address is not taken for it.
    QPointer<HidConfigManage> hid_;
};

VnAppModels* makeDefaultModels()
{
    return new VnDefaultAppModels(systemUsbDevices);
}

// The default, made on first use only; the program installs its own models first.
constinit vn::Installed<VnAppModels> g_defaultModels{"VnAppModels", &makeDefaultModels};

VnDeviceViewServices* makeSystemServices()
{
    return new SystemServices;
}

// Constant-initialised, so the slot can be used by start-up code of other translation units. The
// services themselves come from the factory.
constinit vn::Installed<VnDeviceViewServices> g_services{"VnDeviceViewServices", &makeSystemServices};

}  // namespace

// Installed models win over the default. A caller that keeps the pointer from before an install
// goes on using the default ones.
VnAppModels* VnAppModels::instance()
{
    if (VnAppModels* m = installedModels())
        return m;
    return g_defaultModels.get();
}

// Takes no ownership: the caller keeps the models alive. Passing null brings the default back.
void VnAppModels::install(VnAppModels* models)
{
    installedModels() = models;
}

// Reads the part before the first underscore as a decimal number: "193_ABC" gives type 193. A key
// such as "abc_1" or an empty one fails to convert and gives type 0.
DeviceType VnAppModels::getDeviceType(const QString& deviceKey)
{
    bool ok = false;
    const uint v = deviceKey.section(QLatin1Char('_'), 0, 0).toUInt(&ok, 10);
    return ok ? toDeviceType(v) : toDeviceType(0);
}

VnDefaultAppModels::VnDefaultAppModels(std::function<QList<VnUsbDevice>()> usbDevices, QObject* parent)
    : VnAppModels(parent), usbDevices_(std::move(usbDevices))
{}

// The map is built on the first call and then kept, so cameras plugged in or removed later do not
// change it.
QMap<int, VnDeviceSetting> VnDefaultAppModels::getDeviceSettingMap()
{
    if (made_)
        return settings_;
    // Set before the list is read, so an empty result counts as made and is not tried again.
    made_ = true;
    const QList<VnUsbDevice> devices = usbDevices_ ? usbDevices_() : QList<VnUsbDevice>();
    int order = 1;
    for (const VnUsbDevice& d : devices) {
        // Orders run from 1 to 4 in list order; with six cameras the last two get no setting.
        if (order > 4)
            break;
        VnDeviceSetting s;
        s.order = order;
        s.index = int(d.index);
        s.vendorId = d.vendorId;
        s.productId = d.productId;
        // Holds the generated unique key, not the raw serial number. It must be set before the
        // device type below, which is parsed from it.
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
    VnDeviceViewServices* services = g_services.get();
    // Installed services of another class give a null cast and are returned untouched. For the
    // system ones each call tries again to connect the HID manager, which may have been absent
    // before.
    if (auto* own = dynamic_cast<SystemServices*>(services))
        own->connectHid();
    return services;
}

vn::Installed<VnDeviceViewServices>& VnDeviceViewServices::installed()
{
    return g_services;
}

// Gives the caller an own instance apart from the shared one. Its HID signal is connected only by
// its first isHidReady or initHidConfig call.
std::unique_ptr<VnDeviceViewServices> VnDeviceViewServices::makeSystem()
{
    return std::make_unique<SystemServices>();
}

namespace {
VnDeviceViewServices::VideoStages& videoStages()
{
    static VnDeviceViewServices::VideoStages stages;
    return stages;
}
}  // namespace

// Replaces the whole set at once; a function left empty in the new set falls back to {0, 0} or to
// doing nothing.
void VnDeviceViewServices::installVideoStages(VideoStages stages)
{
    videoStages() = std::move(stages);
}

// General route for implementations without a direct handle lookup: index to device, then device
// to control. Any result but 0 from the lookup means there is no device. SystemServices overrides
// this and the two flip methods below.
std::shared_ptr<UsbUvcCtrl> VnDeviceViewServices::getUVCHandle(quint32 deviceIndex)
{
    VnUsbDevice device;
    if (getDeviceByIndex(deviceIndex, device) != 0)
        return nullptr;
    return getUsbUvcCtrl(device);
}

// Without a handle the value is left as passed in, so the caller's starting value serves as the
// fallback.
void VnDeviceViewServices::getFlipByUVC(quint32 deviceIndex, long& value)
{
    if (const auto uvc = getUVCHandle(deviceIndex))
        value = long(uvc->getRoll().val);
}

void VnDeviceViewServices::setFlipByUVC(quint32 deviceIndex, long value)
{
    if (const auto uvc = getUVCHandle(deviceIndex))
        uvc->setRoll(value, false);
}

// {0, 0} is the answer while no function is installed, so callers must be ready for a zero size,
// for example before dividing by it.
std::pair<int, int> VnDeviceViewServices::getInputResolution(quint32 deviceIndex)
{
    const auto& f = videoStages().inputResolution;
    return f ? f(deviceIndex) : std::pair<int, int>{0, 0};
}

std::pair<int, int> VnDeviceViewServices::getOutputOrigin(quint32 deviceIndex)
{
    const auto& f = videoStages().outputOrigin;
    return f ? f(deviceIndex) : std::pair<int, int>{0, 0};
}

std::pair<int, int> VnDeviceViewServices::getScaledSpace(quint32 deviceIndex)
{
    const auto& f = videoStages().scaledSpace;
    return f ? f(deviceIndex) : std::pair<int, int>{0, 0};
}

void VnDeviceViewServices::setOutputOrigin(quint32 deviceIndex, std::pair<int, int> origin)
{
    if (const auto& f = videoStages().setOutputOrigin)
        f(deviceIndex, origin);
}

// The scale comes before the index, unlike in the other stage calls, and the installed function
// takes them in that same order.
void VnDeviceViewServices::onScalingFactorChanged(double scale, quint32 deviceIndex)
{
    if (const auto& f = videoStages().scalingFactorChanged)
        f(scale, deviceIndex);
}
