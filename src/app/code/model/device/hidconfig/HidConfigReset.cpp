// Factory reset of a USB camera in its three variants, the watch over an
// unacknowledged reset, and the re-reads that follow a successful one.

#include "DeviceControlManage.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <QDebug>

namespace {

constexpr int kSendTimeout = 50;

bool restartsOnReset(quint32 type)
{
    return type == 0x00DD || type == 0x0116 || type == 0x0126;
}

}  // namespace

void HidConfigManage::sendResetFactory(const QString& deviceKey)
{
    qInfo().noquote() << "[HidConfigManage] sendResetFactory: deviceKey=" << deviceKey;
    const std::shared_ptr<UsbHidCtrl> ctrl = getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote() << "[HidConfigManage] sendResetFactory: no hidCtrl, skip. deviceKey=" << deviceKey;
        return;
    }
    const std::optional<VideoDeviceInfo> device = registry()->findVideoDeviceByKey(deviceKey);
    if (device && restartsOnReset(quint32(device->deviceType()))) {
        qInfo().noquote() << "[HidConfigManage] sendResetFactory: v2 with reboot, deviceKey=" << deviceKey;
        VnHidCmdHelper::hidCmdSendSetFactoryReset(ctrl.get(), 1, false, getCallback(deviceKey, QString()),
                                                  kSendTimeout);
        return;
    }
    if (getHidProtocolVer(deviceKey) == 1) {
        qInfo().noquote() << "VnHidCmdV1Helper::hidCmdSendSetFactoryReset:" << deviceKey;
        VnHidCmdV1Helper::hidCmdSendSetFactoryReset(ctrl.get(), false, getCallback(deviceKey, QString()), kSendTimeout);
        return;
    }
    qInfo().noquote() << "[HidConfigManage] sendResetFactory: v2, deviceKey=" << deviceKey;
    const quint64 serial = ++resetRequestSerial_;
    resetAckPendingKeys_.insert(deviceKey, serial);
    VnHidCmdHelper::hidCmdSendSetFactoryReset(ctrl.get(), 0, false, {}, kSendTimeout);
    // An unsent or unanswered reset is reported as failed once the window is over; a
    // newer request for the device has a watch of its own.
    after(kResetAckGraceMs, [this, deviceKey, serial] {
        const auto it = resetAckPendingKeys_.constFind(deviceKey);
        if (it == resetAckPendingKeys_.constEnd() || *it != serial)
            return;
        resetAckPendingKeys_.remove(deviceKey);
        qWarning().noquote() << "[HidConfigManage] sendResetFactory: no ack within grace window, report failure."
                             << "deviceKey=" << deviceKey;
        control()->setResetFactoryResult(deviceKey, false, false);
    });
}

void HidConfigManage::onResetFactoryResult(const QString& deviceKey, bool success, bool isRestart)
{
    const auto onUsb = [this](const QString& key) { return registry()->findConnectedTypeByKey(key) == USB_CONNECTED; };
    if (!success || deviceKey.isEmpty() || !onUsb(deviceKey))
        return;
    qInfo().noquote() << "[HidConfigManage] onResetFactoryResult: refresh hid config, device:" << deviceKey
                      << "| isRestart:" << (isRestart ? "true" : "false");
    refreshHidConfig(deviceKey, true);
    after(kResetRereadMs, [this, deviceKey, onUsb] {
        if (!onUsb(deviceKey)) {
            qWarning().noquote() << "[HidConfigManage] onResetFactoryResult: delayed reread skipped, device not on usb."
                                 << "deviceKey:" << deviceKey;
            return;
        }
        qInfo().noquote() << "[HidConfigManage] onResetFactoryResult: delayed reread after reset factory. deviceKey:"
                          << deviceKey;
        refreshHidConfig(deviceKey, true);
    });
}
