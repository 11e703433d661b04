#include "UsbDeviceStartup.h"

#include "AppContext.h"
#include "InstalledStep.h"
#include "RemoteDeviceManage.h"
#include "RemoteInterpret.h"
#include "SupportDeviceConfig.h"
#include "UsbDeviceManager.h"
#include "UsbUvcMsgHandler.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"
#include "VnDeviceUpgradeManager.h"
#include "VnGlobalSignalSlot.h"
#include "VnHidCmdHelper.h"

namespace usb {

namespace {

constexpr quint16 kMakerVid = 0x328F;
constexpr quint16 kRemotePids[] = {0x00DB, 0x0146};

// The registry asks the upgrade coordinator whether a camera is being upgraded.
class RegistryUpgradeState : public RegistryUpgrade {
public:
    bool isUpgradeMode() override { return VnDeviceUpgradeManager::Instance()->isUpgradeMode(); }
};

}  // namespace

vn::startup::Step uvcWorker(AppContext& ctx)
{
    return vn::startup::installedStep(
        kUvcWorker, ctx.uvcWorker, [] { return std::make_unique<UsbUvcMsgHandler>(UsbUvcMsgHandler::processHooks()); });
}

vn::startup::Step manager(AppContext& ctx)
{
    return {kManager,
            [&ctx] {
                vn::installOwned(ctx.remoteDecoders, std::make_unique<RemoteInterpretRegistry>());
                UsbDeviceManager::Options options;
                options.uvcHandler = ctx.uvcWorker.get();
                ctx.usbManager = std::make_unique<UsbDeviceManager>(std::move(options));
                UsbDeviceManager::installed().install(ctx.usbManager.get());
                return true;
            },
            [&ctx] {
                UsbDeviceManager::releaseInstance();
                ctx.usbManager.reset();
                vn::uninstallOwned(ctx.remoteDecoders);
            }};
}

vn::startup::Step remoteReceivers(AppContext& ctx)
{
    return vn::startup::installedStep(kRemoteReceivers, ctx.remoteReceivers,
                                      [&ctx] { return std::make_unique<RemoteDeviceManage>(ctx.usbManager.get()); });
}

vn::startup::Step discovery(AppContext& ctx)
{
    return {kDiscovery,
            [&ctx] {
                UsbDeviceManager* manager = UsbDeviceManager::instance();
                QObject::connect(manager, &UsbDeviceManager::sigCameraAccessDisabled, VnGlobalSignalSlot::instance(),
                                 &VnGlobalSignalSlot::sigCameraAccessDisabled);
                VnHidCmdHelper::setHidProtocolVerProvider([](quint16 vid, quint16 pid) -> quint16 {
                    UsbDeviceManager* m = UsbDeviceManager::instance();
                    return m ? m->getHidProtocolVer(vid, pid) : 0;
                });
                // The decoders are in place before the first refresh opens a receiver.
                for (quint16 pid : kRemotePids) {
                    RemoteInterpretRegistry::instance().registerInterpret(
                        kMakerVid, pid, [] { return std::make_unique<RemoteInterpretVn>(); });
                }
                manager->initialize(SupportDeviceConfig::getSupportDevices());
                manager->setUpgradeStateProvider([] { return VnDeviceUpgradeManager::Instance()->isUpgradeMode(); },
                                                 [] { return VnDeviceUpgradeManager::Instance()->isWaitingRestart(); });
                VideoDeviceManage::Instance()->installUpgrade(std::make_shared<RegistryUpgradeState>());
                ctx.app->installNativeEventFilter(manager);
                return true;
            },
            [&ctx] {
                if (UsbDeviceManager* manager = UsbDeviceManager::instance()) {
                    if (ctx.app)
                        ctx.app->removeNativeEventFilter(manager);
                }
                VnHidCmdHelper::setHidProtocolVerProvider({});
            }};
}

}  // namespace usb
