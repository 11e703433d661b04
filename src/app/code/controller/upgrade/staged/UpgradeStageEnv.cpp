#include "DeviceUpgradeHelper.h"
#include "UpgradeStages.h"
#include "UsbHidCtrl.h"

UpgradeStageEnv UpgradeStageEnv::session()
{
    UpgradeStageEnv env;
    env.usbRecord = []() -> std::optional<UpgradeStageDevice> {
        const VnUsbDevice* r = DeviceUpgradeHelper::Instance()->getUSBHandle();
        if (!r)
            return std::nullopt;
        return UpgradeStageDevice{r->vendorId, r->productId, r->realProductId,
                                  QString::fromUtf8(r->serialNumber.c_str()), quint64(r->ficHandle)};
    };
    env.hidDevice = []() -> vn::os::hid::HidDevice* {
        const auto ctrl = DeviceUpgradeHelper::Instance()->hidCtrl();
        return ctrl ? ctrl->getHidDevHandle() : nullptr;
    };
    env.controlHidThread = [](bool pause) { DeviceUpgradeHelper::Instance()->restartHIDThread(pause); };
    env.sendHidCmd = [](QByteArray cmd, int length) { DeviceUpgradeHelper::Instance()->onHidCmdSendReq(cmd, length); };
    return env;
}
