#include "DeviceModelStartup.h"

#include "AppContext.h"
#include "DeviceCapabilityConfig.h"
#include "InstalledStep.h"

namespace device_model {

vn::startup::Step capabilityTable(AppContext& ctx)
{
    return vn::startup::installedStep(kCapabilityTable, ctx.capabilityTable,
                                      [] { return std::make_unique<DeviceCapabilityConfig>(); });
}

}  // namespace device_model
