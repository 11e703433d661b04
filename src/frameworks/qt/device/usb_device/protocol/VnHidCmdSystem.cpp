// System family (V2) and power, clock and upgrade-control families.
#include "VnHidCmdCodec.h"

#include <QDebug>
#include <QRegularExpression>

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

// ---- system ----

int H::hidCmdSendGetSn(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, SEND_ARGS)
{
    return send(ctrl, withDeviceType(CMD_GET_SN, deviceType), {}, PASS);
}
int H::hidCmdSendGetVer(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, SEND_ARGS)
{
    return send(ctrl, withDeviceType(CMD_GET_VER, deviceType), {}, PASS);
}
SEND_BYTE(SetFactoryReset, CMD_SET_FACTORY_RESET, quint8)
SEND_NO_PAYLOAD(GetFuncSta, CMD_GET_FUNC_STA)
SEND_NO_PAYLOAD(GetHidStatus, CMD_GET_HID_STATUS)
int H::hidCmdSendSetDeviceVer(UsbHidCtrl* ctrl, const QString& version, SEND_ARGS)
{
    if (!ctrl)
        return -1;
    const QByteArray u = version.toUtf8();
    if (u.size() < 5 || u.size() > 0xFFFF)
        return -1;
    return send(ctrl, CMD_SET_DEVICE_VER, std::vector<quint8>(u.begin(), u.end()), PASS);
}
SEND_NO_PAYLOAD(GetDeviceVer, CMD_GET_DEVICE_VER)
int H::hidCmdSendSetDeviceAlias(UsbHidCtrl* ctrl, const QString& alias, SEND_ARGS)
{
    if (!ctrl)
        return -1;
    const QByteArray u = alias.toUtf8();
    if (u.size() > 255)
        return -1;
    std::vector<quint8> p;
    p.push_back(quint8(u.size()));
    p.insert(p.end(), u.begin(), u.end());
    return send(ctrl, CMD_SET_DEVICE_ALIAS, p, PASS);
}
SEND_NO_PAYLOAD(GetDeviceAlias, CMD_GET_DEVICE_ALIAS)
SEND_BYTE(SetDeviceMode, CMD_SET_DEVICE_MODE, DeviceMode)
SEND_NO_PAYLOAD(GetDeviceMode, CMD_GET_DEVICE_MODE)

int H::hidCmdParseGetSn(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, QString& sn)
{
    if (!masked(msg, len, 8, CMD_GET_SN))
        return -1;
    deviceType = getDeviceType(msg[1]);
    const quint8 l = msg[7];
    if (len - 8 < l)
        return -1;
    sn = utf8(msg + 8, l);
    return 0;
}
int H::hidCmdParseGetVer(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, quint16& version)
{
    if (!masked(msg, len, 10, CMD_GET_VER))
        return -1;
    deviceType = getDeviceType(msg[1]);
    version = rd16(msg + 8);
    return 0;
}
PARSE_SET(SetFactoryReset, CMD_SET_FACTORY_RESET)
int H::hidCmdParseGetFuncSta(const quint8* msg, quint16 len, quint32& mask)
{
    if (!exact(msg, len, 9, CMD_GET_FUNC_STA))
        return -1;
    mask = 0;
    for (int i = 0; i + 8 < len; ++i) {
        qDebug().nospace() << "hidCmdParseGetFuncSta.data[" << (i + 8) << "]:" << uint(msg[i + 8]);
        if (i < 32 && msg[i + 8] != 0)
            mask |= (1u << i);
    }
    return 0;
}
int H::hidCmdParseGetHidStatus(const quint8* msg, quint16 len, quint8& status)
{
    if (!exact(msg, len, 9, CMD_GET_HID_STATUS) || msg[7] != 1)
        return -1;
    status = msg[8];
    return 0;
}
PARSE_SET(SetDeviceVer, CMD_SET_DEVICE_VER)
int H::hidCmdParseGetDeviceVer(const quint8* msg, quint16 len, quint8& result, QString& version)
{
    if (!exactResult(msg, len, 9, CMD_GET_DEVICE_VER, result))
        return -1;
    if (msg[8] != 0x20 || len < 14)
        return -1;
    version = utf8(msg + 9, len - 9u);
    return 0;
}
PARSE_SET(SetDeviceAlias, CMD_SET_DEVICE_ALIAS)
int H::hidCmdParseGetDeviceAlias(const quint8* msg, quint16 len, quint8& result, QString& alias)
{
    if (!exactResult(msg, len, 9, CMD_GET_DEVICE_ALIAS, result))
        return -1;
    if (msg[8] != 0x20)
        return -1;
    alias = len == 9 ? QString() : utf8(msg + 9, len - 9u);
    return 0;
}
PARSE_SET(SetDeviceMode, CMD_SET_DEVICE_MODE)
PARSE_BYTE(GetDeviceMode, CMD_GET_DEVICE_MODE, DeviceMode)

// ---- power and clock ----

SEND_NO_PAYLOAD(SetReboot, CMD_SET_REBOOT)
SEND_NO_PAYLOAD(GetBatteryLevel, CMD_GET_BATTERY_LEVEL)
int H::hidCmdSendSetAutoShutdown(UsbHidCtrl* ctrl, bool enable, quint16 minutes, SEND_ARGS)
{
    return send(ctrl, CMD_SET_AUTO_SHUTDOWN_TIME, {quint8(enable ? 1 : 0), quint8(minutes), quint8(minutes >> 8)},
                PASS);
}
SEND_NO_PAYLOAD(GetAutoShutdown, CMD_GET_AUTO_SHUTDOWN_TIME)
SEND_NO_PAYLOAD(GetChargeSta, CMD_GET_CHARGE_STA)
SEND_BYTE(SetAutoPowerOn, CMD_SET_AUTO_POWER_ON, quint8)
SEND_NO_PAYLOAD(GetAutoPowerOn, CMD_GET_AUTO_POWER_ON)
SEND_BYTE(SetPowerMngMode, CMD_SET_POWER_MANAGE_MODE, PowerMngMode)
SEND_NO_PAYLOAD(GetPowerMngMode, CMD_GET_POWER_MANAGE_MODE)
int H::hidCmdSendSetRtcTime(UsbHidCtrl* ctrl, const QString& time, SEND_ARGS)
{
    if (!ctrl)
        return -1;
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!re.match(time).hasMatch())
        return -1;
    const QByteArray u = time.toUtf8().left(19);
    if (u.size() != 19)
        return -1;
    return send(ctrl, CMD_SET_RTC_TIME, std::vector<quint8>(u.begin(), u.end()), PASS);
}
SEND_NO_PAYLOAD(GetRtcTime, CMD_GET_RTC_TIME)

PARSE_SET(SetReboot, CMD_SET_REBOOT)
PARSE_BYTE(GetBatteryLevel, CMD_GET_BATTERY_LEVEL, quint8)
PARSE_SET(SetAutoShutdown, CMD_SET_AUTO_SHUTDOWN_TIME)
int H::hidCmdParseGetAutoShutdown(const quint8* msg, quint16 len, bool& enable, quint16& minutes)
{
    if (!exact(msg, len, 11, CMD_GET_AUTO_SHUTDOWN_TIME))
        return -1;
    enable = msg[8] != 0;
    minutes = rd16(msg + 9);
    return 0;
}
PARSE_BYTE(GetChargeSta, CMD_GET_CHARGE_STA, ChargeSta)
PARSE_SET(SetAutoPowerOn, CMD_SET_AUTO_POWER_ON)
PARSE_BYTE(GetAutoPowerOn, CMD_GET_AUTO_POWER_ON, quint8)
PARSE_SET(SetPowerMngMode, CMD_SET_POWER_MANAGE_MODE)
PARSE_BYTE(GePowerMngMode, CMD_GET_POWER_MANAGE_MODE, PowerMngMode)
PARSE_SET(SetRtcTime, CMD_SET_RTC_TIME)
int H::hidCmdParseGetRtcTime(const quint8* msg, quint16 len, quint8& result, QString& time)
{
    if (!exactResult(msg, len, 9, CMD_GET_RTC_TIME, result))
        return -1;
    if (msg[8] != 0)
        return 0;
    if (len < 28)
        return -1;
    time = utf8(msg + 9, 19);
    return 0;
}

// ---- upgrade control ----

SEND_NO_PAYLOAD(SetStartUpgDevice, CMD_SET_START_UPG_DEVICE)
int H::hidCmdSendSetStartUpgMaster(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, SEND_ARGS)
{
    return send(ctrl, withDeviceType(CMD_SET_START_UPG_MASTER, deviceType), {}, PASS);
}
int H::hidCmdSendSetEndUpgMaster(UsbHidCtrl* ctrl, LibDeviceType_e deviceType, SEND_ARGS)
{
    return send(ctrl, withDeviceType(CMD_SET_END_UPG_MASTER, deviceType), {}, PASS);
}
SEND_NO_PAYLOAD(SetEndUpgDevice, CMD_SET_END_UPG_DEVICE)
SEND_NO_PAYLOAD(GetDeviceUpgSta, CMD_GET_DEVICE_UPG_STA)

PARSE_SET(SetStartUpgDevice, CMD_SET_START_UPG_DEVICE)
// Masked head, at least 9 bytes: the sub-device of the type byte and P0.
static int parseUpgMaster(const quint8* msg, quint16 len, const VnHidCmdV2Head& head, LibDeviceType_e& deviceType,
                          quint8& result)
{
    if (!masked(msg, len, 9, head))
        return -1;
    deviceType = H::getDeviceType(msg[1]);
    result = msg[8];
    return 0;
}
int H::hidCmdParseSetStartUpgMaster(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, quint8& result)
{
    return parseUpgMaster(msg, len, CMD_SET_START_UPG_MASTER, deviceType, result);
}
int H::hidCmdParseSetEndUpgMaster(const quint8* msg, quint16 len, LibDeviceType_e& deviceType, quint8& result)
{
    return parseUpgMaster(msg, len, CMD_SET_END_UPG_MASTER, deviceType, result);
}
PARSE_SET(SetEndUpgDevice, CMD_SET_END_UPG_DEVICE)
PARSE_BYTE(GetDeviceUpgSta, CMD_GET_DEVICE_UPG_STA, DeviceUpgSta)
