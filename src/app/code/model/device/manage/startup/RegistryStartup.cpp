#include "RegistryStartup.h"

#include "AppContext.h"
#include "InstalledStep.h"
#include "NetworkManage.h"
#include "UsbDeviceManager.h"
#include "UsbHelperManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

namespace registry {

vn::startup::Step registryService(AppContext& ctx)
{
    return vn::startup::installedStep(kRegistryService, ctx.registry, [] {
        return VideoDeviceManage::create(UsbDeviceManager::instance(), usbManagerSource());
    });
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
    return vn::startup::installedStep(kHostNetwork, ctx.hostNetwork,
                                      [] { return std::make_unique<NetworkManage>(NetworkManage::Options{}); });
}

vn::startup::Step usbHelper(AppContext& ctx)
{
    return vn::startup::installedStep(kUsbHelper, ctx.usbHelper,
                                      [] { return std::make_unique<UsbHelperManage>(usbManagerSource()); });
}

}  // namespace registry
