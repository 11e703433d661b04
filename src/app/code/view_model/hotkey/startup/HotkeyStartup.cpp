#include "HotkeyStartup.h"

#include "HotkeyBackend.h"
#include "HotkeyManager.h"
#include "VmRows.h"
#include "VnDeviceViewNeighbours.h"

#include <memory>

namespace hotkey {

vn::startup::QmlEntries rows()
{
    return {vn::startup::installedRow(vn::startup::qmlAfterRow(27), QString(),
                                      [] { return std::make_unique<HotkeyManager>(); })};
}

vn::startup::Step hotkeyBackend()
{
    return {kHotkeyBackend,
            [] {
                vn::os::setHotkeyBackend(vn::os::makeX11HotkeyBackend());
                return true;
            },
            [] { vn::os::setHotkeyBackend(nullptr); }};
}

vn::startup::Step hotkeyManager()
{
    return {kHotkeys, [] {
                HotkeyManager* m = HotkeyManager::Instance();
                // The device view controller binds its handlers to these eight (bindHotKey) through
                // the application models; the table's own hotkeys run their actions directly.
                VnAppModels* models = VnAppModels::instance();
                QObject::connect(m, &HotkeyManager::sigLarge, models, &VnAppModels::sigLarge);
                QObject::connect(m, &HotkeyManager::sigReduce, models, &VnAppModels::sigReduce);
                QObject::connect(m, &HotkeyManager::sigSwitchDevice, models, &VnAppModels::sigSwitchDevice);
                QObject::connect(m, &HotkeyManager::sigAi, models, &VnAppModels::sigAi);
                QObject::connect(m, &HotkeyManager::sigBoard, models, &VnAppModels::sigBoard);
                QObject::connect(m, &HotkeyManager::sigDesk, models, &VnAppModels::sigDesk);
                QObject::connect(m, &HotkeyManager::sigTripodMove, models, &VnAppModels::sigTripodMove);
                QObject::connect(m, &HotkeyManager::sigPosition, models, &VnAppModels::sigPosition);
                return true;
            }};
}

}  // namespace hotkey
