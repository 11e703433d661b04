// Device mode, its read-back after a set and while the device stands by, and the
// privacy trigger time.

#include "HidConfigDeviceMode.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

using namespace hidconfig;

void HidConfigDeviceMode::sendGetDeviceMode(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote() << "[HID][Send] GET_DEVICE_MODE skipped: controller not found deviceKey=" << deviceKey;
        return;
    }
    qInfo().noquote() << "[HID][Send] GET_DEVICE_MODE deviceKey=" << deviceKey;
    VnHidCmdHelper::hidCmdSendGetDeviceMode(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                            kSendTimeout);
}

void HidConfigDeviceMode::sendSetDeviceMode(const QString& deviceKey, const DeviceMode& mode)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetDeviceMode,deviceMode:" << int(mode);
    VnHidCmdHelper::hidCmdSendSetDeviceMode(ctrl.get(), mode, false, context_.hid().getCallback(deviceKey, QString()),
                                            kSendTimeout);
    scheduleModeReadback(deviceKey);
}

void HidConfigDeviceMode::scheduleModeReadback(const QString& deviceKey)
{
    if (modeReadbackKeys_.contains(deviceKey))
        return;
    modeReadbackKeys_.insert(deviceKey);
    context_.after(HidConfigManage::kModeReadbackMs, [this, deviceKey] {
        if (!modeReadbackKeys_.remove(deviceKey))
            return;
        qInfo().noquote() << "[HID][Send] GET_DEVICE_MODE fallback after SET, deviceKey=" << deviceKey;
        sendGetDeviceMode(deviceKey);
    });
}

void HidConfigDeviceMode::pollDeviceModeWhileStandby(const QString& deviceKey)
{
    if (standbyModePollKeys_.contains(deviceKey))
        return;
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device || !device->deviceCtrlConfig())
        return;
    const auto mode = device->deviceCtrlConfig()->deviceMode;
    if (!mode || quint8(*mode) != 2)
        return;
    standbyModePollKeys_.insert(deviceKey);
    context_.after(HidConfigManage::kModeReadbackMs, [this, deviceKey] {
        standbyModePollKeys_.remove(deviceKey);
        const auto again = context_.registry()->findVideoDeviceByKey(deviceKey);
        if (again && again->deviceCtrlConfig() && again->deviceCtrlConfig()->isStandby)
            sendGetDeviceMode(deviceKey);
    });
}

void HidConfigDeviceMode::sendGetPrivacyTriggerTime(const QString& deviceKey)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote() << "[HID][Send] GET_PRIVACY_TRIGGER_TIME skipped: controller not found deviceKey="
                             << deviceKey;
        return;
    }
    qInfo().noquote() << "[HID][Send] GET_PRIVACY_TRIGGER_TIME deviceKey=" << deviceKey;
    VnHidCmdHelper::hidCmdSendGetPrivacyTriggerTime(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()),
                                                    kSendTimeout);
}

void HidConfigDeviceMode::sendSetPrivacyTriggerTime(const QString& deviceKey, const TimeType& time)
{
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    qInfo().noquote() << "to VnHidCmdHelper::hidCmdSendSetPrivacyTriggerTime,privacyTime:" << int(time);
    VnHidCmdHelper::hidCmdSendSetPrivacyTriggerTime(ctrl.get(), quint32(time), false,
                                                    context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

bool HidConfigDeviceMode::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes,
                                        quint16 length)
{
    using H = VnHidCmdHelper;
    const quint8* b = dataOf(bytes);
    quint8 code = 0;
    switch (value) {
    case dispatchValue(H::CMD_SET_DEVICE_MODE): {
        const int ret = H::hidCmdParseSetDeviceMode(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_DEVICE_MODE_VAL isSucced.code:" << code << "| ret:" << ret;
        if (ret != -1) {
            modeReadbackKeys_.remove(deviceKey);
            sendGetDeviceMode(deviceKey);
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_DEVICE_MODE): {
        DeviceMode mode{};
        const int ret = H::hidCmdParseGetDeviceMode(b, length, mode);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_DEVICE_MODE_VAL isSucced.deviceMode:" << int(mode)
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        if (quint8(mode) > 6) {
            qInfo().noquote() << "DEVICE_MODE,未纳入白名单,重置为Standard";
            context_.control()->setDeviceModeConfig(deviceKey, DeviceMode(0));
        } else if (quint8(mode) == 3) {
            qInfo().noquote() << "DEVICE_MODE,待机(Standby)回读,忽略不写回模式";
            context_.control()->setDeviceStandbyConfig(deviceKey, true);
            pollDeviceModeWhileStandby(deviceKey);
        } else {
            context_.control()->setDeviceModeConfig(deviceKey, mode);
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_PRIVACY_TRIGGER_TIME): {
        const int ret = H::hidCmdParseSetPrivacyTriggerTime(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_PRIVACY_TRIGGER_TIME_VAL isSucced.code:" << code
                          << "| ret:" << ret;
        if (ret != -1)
            sendGetPrivacyTriggerTime(deviceKey);
        return true;
    }
    case dispatchValue(H::CMD_GET_PRIVACY_TRIGGER_TIME): {
        quint32 seconds = 0;
        const int ret = H::hidCmdParseGetPrivacyTriggerTime(b, length, seconds);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_PRIVACY_TRIGGER_TIME_VAL.privacyTime:" << seconds
                          << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setPrivacyTimeConfig(deviceKey, int(seconds));
        return true;
    }
    default: return false;
    }
}
