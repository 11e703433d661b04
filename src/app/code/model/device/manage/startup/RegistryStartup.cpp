#include "RegistryStartup.h"

#include "AppContext.h"
#include "NetworkManage.h"
#include "UsbDeviceManager.h"
#include "UsbHelperManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

namespace registry {

vn::startup::Step registryService(AppContext& ctx)
{
    return {kRegistryService,
            [&ctx] {
                vn::installOwned(ctx.registry,
                                 VideoDeviceManage::create(UsbDeviceManager::instance(), usbManagerSource()));
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.registry); }};
}

vn::startup::Step deviceRegistry(AppContext&)
{
    return {kDeviceRegistry, [] {
                VideoDeviceManage* reg = VideoDeviceManage::Instance();
                VnApplication::Instance()->addQuitFlush([reg] { reg->flushPendingSave(); });
                return true;
            }};
}

vn::startup::Step hostNetwork(AppContext& ctx)
{
    return {kHostNetwork,
            [&ctx] {
                vn::installOwned(ctx.hostNetwork, std::make_unique<NetworkManage>(NetworkManage::Options{}));
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.hostNetwork); }};
}

vn::startup::Step usbHelper(AppContext& ctx)
{
    return {kUsbHelper,
            [&ctx] {
                vn::installOwned(ctx.usbHelper, std::make_unique<UsbHelperManage>(usbManagerSource()));
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.usbHelper); }};
}

}  // namespace registry
