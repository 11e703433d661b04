// The system replies: firmware versions, identity (serial number, alias) and power
// (battery, charge, power-on, auto shutdown, the power key's function).

#include "HidConfigSystem.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigFirmware.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"

#include <QDebug>

using hidconfig::dataOf;
using hidconfig::dispatchValue;

// Decodes one reply by its head value. Each case parses into locals and logs the outcome, a failed
// parse included; the result is stored only if the parser did not return -1. True therefore means
// that the reply belonged here, not that it could be read. The replies to set commands store no
// setting themselves: they start a read, whose answer comes back through this method and is then
// stored. The two alias cases differ in that they also act on a failed parse.
bool HidConfigSystem::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length)
{
    using H = VnHidCmdHelper;
    const quint8* b = dataOf(bytes);
    quint8 code = 0;
    // The heads are case labels, so dispatchValue has to be a constant expression, and two
    // commands with the same value would not compile.
    switch (value) {
    // ---- firmware versions ----
    case dispatchValue(H::CMD_GET_VER): {
        LibDeviceType_e sub{};
        quint16 ver = 0;
        const int ret = H::hidCmdParseGetVer(b, length, sub, ver);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_VER_VAL,hidDeviceType:" << int(sub) << "| ver:" << ver
                          << "| ret:" << ret;
        // An unreadable reply is still consumed, since false would tell the caller that the head
        // is unknown. Leaving here also keeps a default sub from being marked as answered.
        if (ret == -1)
            return true;
        // The one module number is cast both to the Order that is marked as answered and to the
        // FirmwareModule whose version is stored, so the values of these two enums must agree with
        // LibDeviceType_e.
        firmware_.answered(deviceKey, Order(sub));
        firmware_.setFirmwareConfig(deviceKey, FirmwareModule(int(sub)), ver);
        return true;
    }
    case dispatchValue(H::CMD_GET_DEVICE_VER): {
        QString text;
        const int ret = H::hidCmdParseGetDeviceVer(b, length, code, text);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_DEVICE_VER_VAL.code:" << code << "| deviceVer:" << text
                          << "| ret:" << ret;
        if (ret != -1)
            firmware_.updateDeviceFirmwareVersion(deviceKey, text);
        return true;
    }
    // ---- identity and power ----
    case dispatchValue(H::CMD_GET_BATTERY_LEVEL): {
        quint8 level = 0;
        const int ret = H::hidCmdParseGetBatteryLevel(b, length, level);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_BATTERY_LEVEL_VAL success.level:" << level << "| ret:" << ret;
        if (ret != -1) {
            context_.control()->setBatteryLevelConfig(deviceKey, level);
            // Reads the level back from the registry for the log only, which shows whether the
            // store above reached the device's record. A device that is no longer registered is
            // skipped.
            if (const auto device = context_.registry()->findVideoDeviceByKey(deviceKey))
                qInfo().noquote() << "[HidConfigManage] battery level in record, deviceKey:" << deviceKey
                                  << "| level:" << device->batteryLevel();
        }
        return true;
    }
    case dispatchValue(H::CMD_GET_CHARGE_STA): {
        ChargeSta sta{};
        const int ret = H::hidCmdParseGetChargeSta(b, length, sta);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_CHARGE_STA_VAL success.sta:" << int(sta) << "| ret:" << ret;
        // Two states count as charging, 1 and 2. With 0 or another value the device is stored as
        // not charging.
        if (ret != -1)
            context_.control()->setChargeStatusConfig(deviceKey, quint8(sta) == 1 || quint8(sta) == 2);
        return true;
    }
    case dispatchValue(H::CMD_GET_AUTO_POWER_ON): {
        quint8 on = 0;
        const int ret = H::hidCmdParseGetAutoPowerOn(b, length, on);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_AUTO_POWER_ON_VAL success.isAuto:" << on << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setIsUsbAutoPowerOnConfig(deviceKey, on != 0);
        return true;
    }
    case dispatchValue(H::CMD_SET_AUTO_POWER_ON): {
        const int ret = H::hidCmdParseSetAutoPowerOn(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_AUTO_POWER_ON_VAL success.code:" << code << "| ret:" << ret;
        // The code is only logged, so a refused change is read back as well and the stored setting
        // follows what the device reports.
        if (ret != -1)
            context_.hid().sendGetIsPowerOnWhenUsbConnect(deviceKey, context_.hid().getUsbHidCtrlByKey(deviceKey));
        return true;
    }
    case dispatchValue(H::CMD_GET_AUTO_SHUTDOWN_TIME): {
        bool enable = false;
        quint16 minutes = 0;
        const int ret = H::hidCmdParseGetAutoShutdown(b, length, enable, minutes);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_AUTO_SHUTDOWN_TIME_VAL.min:" << minutes << "| enable:" << enable
                          << "| ret:" << ret;
        // The device answers in minutes and the configuration takes seconds: 15 minutes are stored
        // as 900. The largest value, 65535 minutes, gives 3932100 and fits an int.
        if (ret != -1)
            context_.control()->setAutoShutdownTimeConfig(deviceKey, int(minutes) * 60, enable);
        return true;
    }
    case dispatchValue(H::CMD_SET_AUTO_SHUTDOWN_TIME): {
        const int ret = H::hidCmdParseSetAutoShutdown(b, length, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_AUTO_SHUTDOWN_TIME_VAL isSucced.code:" << code << "| ret:" << ret;
        if (ret != -1)
            context_.hid().sendGetAutoShutdownTime(deviceKey);
        return true;
    }
    case dispatchValue(H::CMD_GET_SN): {
        LibDeviceType_e sub{};
        QString sn;
        const int ret = H::hidCmdParseGetSn(b, length, sub, sn);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_SN_VAL.packageSn:" << sn << "| ret:" << ret;
        // The package serial number is the main unit's: the sub-modules' answers are only logged.
        if (ret != -1 && quint8(sub) == 0)
            context_.control()->setSnConfig(deviceKey, sn, SnType(0));
        return true;
    }
    case dispatchValue(H::CMD_GET_DEVICE_ALIAS): {
        QString alias;
        const int ret = H::hidCmdParseGetDeviceAlias(b, length, code, alias);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_DEVICE_ALIAS_VAL alias:" << alias << "| code:" << code
                          << "| ret:" << ret;
        // Here a readable reply is not enough, the code must be 0x20 too. Otherwise the device is
        // marked as unable to be renamed, whether it refused the read or sent something that could
        // not be parsed. The record is updated before the signal goes out, so listeners that look
        // the alias up find the new one.
        if (ret != -1 && code == 0x20) {
            context_.control()->handleDeviceAliasReceived(deviceKey, alias);
            context_.tell(&HidConfigManage::sigDeviceAliasChanged, deviceKey, alias);
        } else {
            qWarning().noquote() << "[HidConfigManage] parse get device alias failed -> rename unsupported";
            context_.registry()->updateSupportRename(deviceKey, false);
        }
        return true;
    }
    case dispatchValue(H::CMD_SET_DEVICE_ALIAS): {
        const int ret = H::hidCmdParseSetDeviceAlias(b, length, code);
        // Stricter than the other cases: the parser must return exactly 0 and the code must be
        // 0x20. The result is told in either case, so whoever asked for the rename also hears of a
        // failure, but the alias is read again only after a success.
        const bool success = ret == 0 && code == 0x20;
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_DEVICE_ALIAS_VAL" << (success ? "success" : "fail")
                          << "code:" << code << "| ret:" << ret;
        context_.tell(&HidConfigManage::sigSetDeviceAliasResult, deviceKey, success);
        if (success)
            context_.hid().sendGetDeviceAlias(deviceKey);
        return true;
    }
    case dispatchValue(H::CMD_GET_KEY_SHORT_FUNC): {
        quint8 key = 0, func = 0;
        const int ret = H::hidCmdParseGetKeyShortFunc(b, length, key, func);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_KEY_SHORT_FUNC_VAL success.keyId:" << key << "| funcId:" << func
                          << "| ret:" << ret;
        if (ret != -1)
            context_.control()->setDeviceSingleClickConfig(deviceKey, SingleClickKeyType(key),
                                                           SingleClickFunType(func));
        return true;
    }
    case dispatchValue(H::CMD_SET_KEY_SHORT_FUNC): {
        quint8 key = 0;
        const int ret = H::hidCmdParseSetKeyShortFunc(b, length, key, code);
        qInfo().noquote() << "VnHidCmdHelper::CMD_SET_KEY_SHORT_FUNC_VAL success.keyId:" << key << "| code:" << code
                          << "| ret:" << ret;
        // Reads back just the key that the reply names. Its function is stored when the answer
        // arrives as CMD_GET_KEY_SHORT_FUNC.
        if (ret != -1)
            context_.hid().sendGetSingleClickOfPower(deviceKey, SingleClickKeyType(key),
                                                     context_.hid().getUsbHidCtrlByKey(deviceKey));
        return true;
    }
    // An unknown head changes nothing, and the caller can offer the reply elsewhere.
    default: return false;
    }
}
