#include "AppContext.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "DeviceCtrlConfigHelper.h"
#include "DeviceModuleConfig.h"
#include "DevicePresetsStartup.h"
#include "InstalledStep.h"
#include "PresetPosManage.h"
#include "VideoDeviceManage.h"

namespace device_presets {

vn::startup::Step capabilityTable(AppContext& ctx)
{
    return vn::startup::installedStep(kCapabilityTable, ctx.capabilityTable,
                                      [] { return std::make_unique<DeviceCapabilityConfig>(); });
}

vn::startup::Step controlModesTable(AppContext& ctx)
{
    return vn::startup::installedStep(kControlModesTable, ctx.controlModesTable,
                                      [] { return std::make_unique<DeviceCtrlConfigHelper>(); });
}

vn::startup::Step deviceControl(AppContext& ctx)
{
    return vn::startup::installedStep(kDeviceControl, ctx.deviceControl, [] {
        return std::make_unique<DeviceControlManage>(VideoDeviceManage::Instance());
    });
}

vn::startup::Step deviceModules(AppContext& ctx)
{
    return vn::startup::installedStep(kDeviceModules, ctx.deviceModules,
                                      [] { return std::make_unique<DeviceModuleManage>(); });
}

vn::startup::Step presetPositions(AppContext& ctx)
{
    return vn::startup::installedStep(kPresetPositions, ctx.presetPositions, &PresetPosManage::createUnready);
}

}  // namespace device_presets
