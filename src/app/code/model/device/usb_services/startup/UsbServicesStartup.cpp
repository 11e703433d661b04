#include "UsbServicesStartup.h"

#include "AppContext.h"
#include "Lut3dCdcManage.h"
#include "UacManage.h"
#include "UsbDeviceManager.h"
#include "UvcExtConfigManage.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"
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

vn::startup::Step colourLink(AppContext& ctx)
{
    return {kColourLink,
            [&ctx] {
                vn::installOwned(ctx.colourLink, std::make_unique<Lut3dCdcManage>(VnDeviceUpgradeManager::Instance()));
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.colourLink); }};
}

}  // namespace usb_services
