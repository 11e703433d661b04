#include "DeviceModelStartup.h"

#include "AppContext.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceCtrlConfigHelper.h"
#include "DeviceModuleConfig.h"
#include "InstalledStep.h"

namespace device_model {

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

vn::startup::Step deviceModules(AppContext& ctx)
{
    return vn::startup::installedStep(kDeviceModules, ctx.deviceModules,
                                      [] { return std::make_unique<DeviceModuleManage>(); });
}

}  // namespace device_model
