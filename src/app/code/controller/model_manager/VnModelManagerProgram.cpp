// The model manager's neighbours in the running program: the process-wide singletons.

#include "AppConfig.h"
#include "FileStoreManager.h"
#include "ImageSourceLoader.h"
#include "SupportDeviceConfig.h"
#include "UsbDeviceManager.h"
#include "VnDeviceUpgradeManager.h"
#include "VnModelManager.h"
#include "VnModelManagerServices.h"

namespace {

// Ties the model manager to the program's singletons and holds the installed manager. The adapter
// keeps no state: it looks up each singleton at the time of a call and forwards to it, while
// connectNotices carries the singletons' signals the other way. makeForProgram builds a manager
// around a new adapter, makeManager passes it on as a raw pointer, and Instance reads it from
// g_installed.
class ProgramModelManagerServices final : public VnModelManagerServices {
public:
    QString configPath() override { return FileStoreManager::getConfigPath(); }
    QString moviePath() override { return FileStoreManager::getMoviePath(); }
    QList<VnUsbDevice> usbDevices() override { return UsbDeviceManager::instance()->getVnUsbDevices(); }
    QList<VnRemoteDevice> remoteDevices() override { return UsbDeviceManager::instance()->getVnRemoteDevices(); }
    void removeRemoteByIndex(quint32 index) override { UsbDeviceManager::instance()->removeRemoteByIndex(index); }
    bool isSupportUpgradeDevice(DeviceType type) override { return SupportDeviceConfig::isSupportUpgradeDevice(type); }
    bool isNeedUpgrade(DeviceType type, const VnDeviceLocalInfo& info) override
    {
        return VnDeviceUpgradeManager::Instance()->isNeedUpgrade(type, info);
    }
    void setEnvAlpha() override { VnDeviceUpgradeManager::Instance()->setEnvAlpha(); }
    bool isOldHidProtocol(DeviceType type) override { return ImageSourceLoader::checkIsOldHIDProtocol(type); }
    bool releaseMode() override { return AppConfig::Instance()->isReleaseMode(); }
    bool isUpdateRoot() override { return AppConfig::Instance()->isUpdateAlways(); }
    bool guideFlag() override { return AppConfig::Instance()->isFirstUse(); }
    int languageType() override { return AppConfig::Instance()->lastLanguageType(); }
    int ffmpegLogLevel() override { return AppConfig::Instance()->ffmpegLogLevel(); }
    void setLastLanguageType(int value) override { AppConfig::Instance()->setLastLanguageType(value); }
    void setFirstUse(bool value) override { AppConfig::Instance()->setFirstUse(value); }
    void connectNotices(VnModelManager* manager) override
    {
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        // Queued, so the list is compared from the manager's event loop after the emitter has
        // returned. checkDevicesConnect asks for the devices anew, so a late run still works on
        // the current ones.
        QObject::connect(usb, &UsbDeviceManager::deviceListChanged, manager, &VnModelManager::checkDevicesConnect,
                         Qt::QueuedConnection);
        // Default connections: the slot runs at once if the signal is emitted in the manager's
        // thread and is queued otherwise.
        QObject::connect(usb, &UsbDeviceManager::remoteAddedSig, manager, &VnModelManager::onRemoteAdded);
        QObject::connect(usb, &UsbDeviceManager::remoteRemovedSig, manager, &VnModelManager::onRemoteRemoved);
        QObject::connect(VnDeviceUpgradeManager::Instance(), &VnDeviceUpgradeManager::sigJsonInfoUpdated, manager,
                         &VnModelManager::checkUpgradeByJson);
    }
};

}  // namespace

namespace {

VnModelManager* makeManager()
{
    // Gives up the unique_ptr's ownership, so whoever calls this takes over the manager.
    return VnModelManager::makeForProgram().release();
}

// constinit makes the compiler reject anything but constant initialisation, so other static
// objects cannot meet this holder before it is initialised.
constinit vn::Installed<VnModelManager> g_installed{"VnModelManager", &makeManager};

}  // namespace

VnModelManager* VnModelManager::Instance()
{
    return g_installed.get();
}

vn::Installed<VnModelManager>& VnModelManager::installed()
{
    return g_installed;
}

// Each call makes a separate manager with its own adapter and does not touch g_installed; code
// that wants the shared manager goes through Instance.
std::unique_ptr<VnModelManager> VnModelManager::makeForProgram()
{
    return std::make_unique<VnModelManager>(std::make_shared<ProgramModelManagerServices>());
}
