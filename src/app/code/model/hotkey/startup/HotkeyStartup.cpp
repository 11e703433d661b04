#include "HotkeyStartup.h"

#include "HotkeyManager.h"

namespace hotkey {

vn::startup::Step hotkeyManager()
{
    return {kHotkeys, [] {
                HotkeyManager* m = HotkeyManager::Instance();
                // The device view controller's handlers, for as long as no such controller exists.
                QObject::connect(m, &HotkeyManager::sigLarge, m, [m] { m->zoom(true); });
                QObject::connect(m, &HotkeyManager::sigReduce, m, [m] { m->zoom(false); });
                QObject::connect(m, &HotkeyManager::sigSwitchDevice, m, &HotkeyManager::switchDevice);
                QObject::connect(m, &HotkeyManager::sigAi, m, &HotkeyManager::toggleTracking);
                QObject::connect(m, &HotkeyManager::sigTripodMove, m, &HotkeyManager::movePtz);
                QObject::connect(m, &HotkeyManager::sigPosition, m, [m](PosButtonId n) { m->applyPreset(n); });
                return true;
            }};
}

}  // namespace hotkey
