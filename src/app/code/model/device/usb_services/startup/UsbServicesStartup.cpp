/*
 * Builds the start-up steps that create the small USB services and keep them in the application
 * context, plus one that connects a service already made.
 */
#include "UsbServicesStartup.h"

#include "AppContext.h"
#include "InstalledStep.h"
#include "Lut3dCdcManage.h"
#include "UacManage.h"
#include "UsbDeviceManager.h"
#include "UvcExtConfigManage.h"
#include "VideoDeviceManage.h"
#include "VnDeviceUpgradeManager.h"

namespace usb_services {

vn::startup::Step uvcExtConfig(AppContext& ctx)
{
    return vn::startup::installedStep(kUvcExtConfig, ctx.uvcExtConfig, [] {
        return std::make_unique<UvcExtConfigManage>(UsbDeviceManager::instance());
    });
}

vn::startup::Step microphones(AppContext& ctx)
{
    return vn::startup::installedStep(kMicrophones, ctx.microphones, [] {
        // The manager is left null on purpose: microphoneReports hands it over in a later step,
        // which sets the signal connection order.
        return std::make_unique<UacManage>(nullptr, VideoDeviceManage::Instance());
    });
}

vn::startup::Step microphoneReports()
{
    return {kMicrophoneReports, [] {
                if (UacManage* uac = UacManage::Instance())
                    uac->attachUsbManager(UsbDeviceManager::instance());
                // Reports success even when no microphone service exists.
                return true;
            }};
}

vn::startup::Step colourLink(AppContext& ctx)
{
    return vn::startup::installedStep(kColourLink, ctx.colourLink, [] {
        return std::make_unique<Lut3dCdcManage>(VnDeviceUpgradeManager::Instance());
    });
}

}  // namespace usb_services
