// Factory reset of a USB camera in its three variants, the watch over an
// unacknowledged reset, and the re-reads that follow a successful one.

#include "HidConfigReset.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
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

void HidConfigReset::sendResetFactory(const QString& deviceKey)
{
    qInfo().noquote() << "[HidConfigManage] sendResetFactory: deviceKey=" << deviceKey;
    const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote() << "[HidConfigManage] sendResetFactory: no hidCtrl, skip. deviceKey=" << deviceKey;
        return;
    }
    const std::optional<VideoDeviceInfo> device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (device && restartsOnReset(quint32(device->deviceType()))) {
        qInfo().noquote() << "[HidConfigManage] sendResetFactory: v2 with reboot, deviceKey=" << deviceKey;
        VnHidCmdHelper::hidCmdSendSetFactoryReset(ctrl.get(), 1, false,
                                                  context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
        return;
    }
    if (context_.hid().getHidProtocolVer(deviceKey) == 1) {
        qInfo().noquote() << "VnHidCmdV1Helper::hidCmdSendSetFactoryReset:" << deviceKey;
        VnHidCmdV1Helper::hidCmdSendSetFactoryReset(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                                    kSendTimeout);
        return;
    }
    qInfo().noquote() << "[HidConfigManage] sendResetFactory: v2, deviceKey=" << deviceKey;
    const quint64 serial = ++resetRequestSerial_;
    resetAckPendingKeys_.insert(deviceKey, serial);
    VnHidCmdHelper::hidCmdSendSetFactoryReset(ctrl.get(), 0, false, {}, kSendTimeout);
    // An unsent or unanswered reset is reported as failed once the window is over; a
    // newer request for the device has a watch of its own.
    context_.after(HidConfigManage::kResetAckGraceMs, [this, deviceKey, serial] {
        const auto it = resetAckPendingKeys_.constFind(deviceKey);
        if (it == resetAckPendingKeys_.constEnd() || *it != serial)
            return;
        resetAckPendingKeys_.remove(deviceKey);
        qWarning().noquote() << "[HidConfigManage] sendResetFactory: no ack within grace window, report failure."
                             << "deviceKey=" << deviceKey;
        context_.control()->setResetFactoryResult(deviceKey, false, false);
    });
}

void HidConfigReset::onResetFactoryResult(const QString& deviceKey, bool success, bool isRestart)
{
    const auto onUsb = [this](const QString& key) {
        return context_.registry()->findConnectedTypeByKey(key) == USB_CONNECTED;
    };
    if (!success || deviceKey.isEmpty() || !onUsb(deviceKey))
        return;
    qInfo().noquote() << "[HidConfigManage] onResetFactoryResult: refresh hid config, device:" << deviceKey
                      << "| isRestart:" << (isRestart ? "true" : "false");
    context_.hid().refreshHidConfig(deviceKey, true);
    context_.after(HidConfigManage::kResetRereadMs, [this, deviceKey, onUsb] {
        if (!onUsb(deviceKey)) {
            qWarning().noquote() << "[HidConfigManage] onResetFactoryResult: delayed reread skipped, device not on usb."
                                 << "deviceKey:" << deviceKey;
            return;
        }
        qInfo().noquote() << "[HidConfigManage] onResetFactoryResult: delayed reread after reset factory. deviceKey:"
                          << deviceKey;
        context_.hid().refreshHidConfig(deviceKey, true);
    });
}

bool HidConfigReset::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length)
{
    using H = VnHidCmdHelper;
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
    const auto valueOf = hidconfig::dispatchValue;
    if (value == valueOf(H::CMD_SET_FACTORY_RESET)) {
        resetAckPendingKeys_.remove(deviceKey);
        quint8 code = 0;
        const int ret = H::hidCmdParseSetFactoryReset(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_FACTORY_RESET_VAL success.code:" << code << "| ret:" << ret;
        if (ret == -1) {
            context_.control()->setResetFactoryResult(deviceKey, false, false);
            return true;
        }
        // Only 0x20 means the device accepted the reset.
        if (code != 0x20) {
            qWarning().noquote() << "[HidConfigManage] reset factory refused by device, deviceKey=" << deviceKey
                                 << "| code:" << code;
            context_.control()->setResetFactoryResult(deviceKey, false, false);
            return true;
        }
        const std::optional<VideoDeviceInfo> device = context_.registry()->findVideoDeviceByKey(deviceKey);
        const quint32 t = device ? quint32(device->deviceType()) : 0;
        const bool isRestart = restartsOnReset(t);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_FACTORY_RESET_VAL success.isReset:" << isRestart;
        context_.control()->setResetFactoryResult(deviceKey, true, isRestart);
        return true;
    }
    return false;
}
