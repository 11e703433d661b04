#include "RegistryStartup.h"

#include "AppContext.h"
#include "NetworkManage.h"
#include "UsbDeviceManager.h"
#include "UsbHelperManage.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"

namespace registry {

namespace {

// Made by a step and installed; the stop half uninstalls it before it goes.
template <typename T> void installOwned(std::unique_ptr<T>& slot, std::unique_ptr<T> made)
{
    slot = std::move(made);
    T::installed().install(slot.get());
}

template <typename T> void uninstallOwned(std::unique_ptr<T>& slot)
{
    T::installed().uninstall();
    slot.reset();
}

}  // namespace

vn::startup::Step registryService(AppContext& ctx)
{
    return {kRegistryService,
            [&ctx] {
                installOwned(ctx.registry, VideoDeviceManage::create(UsbDeviceManager::instance(), usbManagerSource()));
                return true;
            },
            [&ctx] { uninstallOwned(ctx.registry); }};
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
                installOwned(ctx.hostNetwork, std::make_unique<NetworkManage>(NetworkManage::Options{}));
                return true;
            },
            [&ctx] { uninstallOwned(ctx.hostNetwork); }};
}

vn::startup::Step usbHelper(AppContext& ctx)
{
    return {kUsbHelper,
            [&ctx] {
                installOwned(ctx.usbHelper, std::make_unique<UsbHelperManage>(usbManagerSource()));
                return true;
            },
            [&ctx] { uninstallOwned(ctx.usbHelper); }};
}

}  // namespace registry
