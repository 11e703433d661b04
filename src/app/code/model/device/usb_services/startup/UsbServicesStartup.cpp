#include "UsbServicesStartup.h"

#include "AppContext.h"
#include "UsbDeviceManager.h"
#include "UvcExtConfigManage.h"
#include "VnInstalled.h"

namespace usb_services {

vn::startup::Step uvcExtConfig(AppContext& ctx)
{
    return {kUvcExtConfig,
            [&ctx] {
                vn::installOwned(ctx.uvcExtConfig, std::make_unique<UvcExtConfigManage>(UsbDeviceManager::instance()));
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.uvcExtConfig); }};
}

}  // namespace usb_services
