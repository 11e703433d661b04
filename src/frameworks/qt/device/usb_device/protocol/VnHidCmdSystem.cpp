// System family (V2) and power, clock and upgrade-control families.
#include "VnHidCmdCodec.h"

#include <QDebug>
#include <QRegularExpression>

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

// ---- system ----

int H::hidCmdSendSetDeviceVer(UsbHidCtrl* ctrl, const QString& version, SEND_ARGS)
{
    if (!ctrl)
        return -1;
    const QByteArray u = version.toUtf8();
    if (u.size() < 5 || u.size() > 0xFFFF)
        return -1;
    return send(ctrl, CMD_SET_DEVICE_VER, std::vector<quint8>(u.begin(), u.end()), PASS);
}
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
int H::hidCmdParseGetDeviceVer(const quint8* msg, quint16 len, quint8& result, QString& version)
{
    if (!exactResult(msg, len, 9, CMD_GET_DEVICE_VER, result))
        return -1;
    if (msg[8] != 0x20 || len < 14)
        return -1;
    version = utf8(msg + 9, len - 9u);
    return 0;
}
int H::hidCmdParseGetDeviceAlias(const quint8* msg, quint16 len, quint8& result, QString& alias)
{
    if (!exactResult(msg, len, 9, CMD_GET_DEVICE_ALIAS, result))
        return -1;
    if (msg[8] != 0x20)
        return -1;
    alias = len == 9 ? QString() : utf8(msg + 9, len - 9u);
    return 0;
}

// ---- power and clock ----

int H::hidCmdSendSetAutoShutdown(UsbHidCtrl* ctrl, bool enable, quint16 minutes, SEND_ARGS)
{
    return send(ctrl, CMD_SET_AUTO_SHUTDOWN_TIME, {quint8(enable ? 1 : 0), quint8(minutes), quint8(minutes >> 8)},
                PASS);
}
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

int H::hidCmdParseGetAutoShutdown(const quint8* msg, quint16 len, bool& enable, quint16& minutes)
{
    if (!exact(msg, len, 11, CMD_GET_AUTO_SHUTDOWN_TIME))
        return -1;
    enable = msg[8] != 0;
    minutes = rd16(msg + 9);
    return 0;
}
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
