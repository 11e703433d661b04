#include "UpgradeControllerFactory.h"

#include "DeviceUpgradeHelper.h"
#include "DfuUpgradeController.h"
#include "SonixUpgradeController.h"
#include "UartPackageControllers.h"
#include "UsbDeviceManager.h"

BaseDeviceUpgradeController* makeUpgradeController(const UpgControllerChoice& choice)
{
    const VnUsbDevice* record = DeviceUpgradeHelper::Instance()->getUSBHandle();
    switch (choice.type) {
    case UpgControllerType::R4710: return new R4710UpgradeController(nullptr, record);
    case UpgControllerType::V2Single: return new V2SingleUpgradeController(nullptr, record);
    case UpgControllerType::Sonix: {
        UsbDeviceManager* manager = UsbDeviceManager::instance();
        return new SonixUpgradeController(nullptr, record != nullptr,
                                          record && manager ? manager->getSonixCameraCtrl(*record) : nullptr);
    }
    case UpgControllerType::Dfu: return new DfuUpgradeController(nullptr);
    default: return nullptr;
    }
}
