#include "UpgradeControllerFactory.h"

#include "DeviceUpgradeHelper.h"
#include "DfuUpgradeController.h"
#include "SonixUpgradeController.h"
#include "StagedUpgradeController.h"
#include "UartPackageControllers.h"
#include "UsbDeviceManager.h"

BaseDeviceUpgradeController* makeUpgradeController(const UpgControllerChoice& choice)
{
    const VnUsbDevice* record = DeviceUpgradeHelper::Instance()->getUSBHandle();
    const int snOffset = int(choice.fic760xParam);  // all bits set: no serial number in flash
    switch (choice.type) {
    case UpgControllerType::Fic760xSingle: return new Fic760xSingleUpgradeController(nullptr, snOffset);
    case UpgControllerType::Kessa: return new KessaUpgradeController(nullptr, snOffset, choice.variant);
    case UpgControllerType::Dravik: return new DravikUpgradeController(nullptr, snOffset, choice.variant);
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
