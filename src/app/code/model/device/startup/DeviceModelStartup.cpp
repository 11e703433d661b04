#include "DeviceModelStartup.h"

#include "AppContext.h"
#include "DeviceCapabilityConfig.h"
#include "DeviceCtrlConfigHelper.h"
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

}  // namespace device_model
