#include "HotkeyStartup.h"

#include "HotkeyManager.h"
#include "VnDeviceViewNeighbours.h"

namespace hotkey {

vn::startup::Step hotkeyManager()
{
    return {kHotkeys, [] {
                HotkeyManager* m = HotkeyManager::Instance();
                // The device view controller follows the eight through the application models.
                VnAppModels* seam = VnAppModels::instance();
                QObject::connect(m, &HotkeyManager::sigLarge, seam, &VnAppModels::sigLarge);
                QObject::connect(m, &HotkeyManager::sigReduce, seam, &VnAppModels::sigReduce);
                QObject::connect(m, &HotkeyManager::sigSwitchDevice, seam, &VnAppModels::sigSwitchDevice);
                QObject::connect(m, &HotkeyManager::sigAi, seam, &VnAppModels::sigAi);
                QObject::connect(m, &HotkeyManager::sigBoard, seam, &VnAppModels::sigBoard);
                QObject::connect(m, &HotkeyManager::sigDesk, seam, &VnAppModels::sigDesk);
                QObject::connect(m, &HotkeyManager::sigTripodMove, seam, &VnAppModels::sigTripodMove);
                QObject::connect(m, &HotkeyManager::sigPosition, seam, &VnAppModels::sigPosition);
                return true;
            }};
}

}  // namespace hotkey
