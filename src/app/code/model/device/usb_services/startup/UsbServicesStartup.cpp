#include "UsbServicesStartup.h"

#include "AppContext.h"
#include "UacManage.h"
#include "UsbDeviceManager.h"
#include "UvcExtConfigManage.h"
#include "VideoDeviceManage.h"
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

vn::startup::Step microphones(AppContext& ctx)
{
    return {kMicrophones,
            [&ctx] {
                vn::installOwned(ctx.microphones, std::make_unique<UacManage>(UsbDeviceManager::instance(),
                                                                              VideoDeviceManage::Instance()));
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.microphones); }};
}

}  // namespace usb_services
