#include "VnHidCmdV1Helper.h"

#include "UsbHidCtrl.h"
#include "VnHidCmdRecvFsms.h"
#include "VnHidFraming.h"

#include <QDebug>

namespace {
bool exact1(const quint8* msg, quint16 len, quint16 minLen, const VnHidCmdV1Head& h)
{
    return msg && len >= minLen && msg[0] == h.protocolId && msg[1] == h.group && msg[2] == h.cmd;
}
int parseState(const quint8* msg, quint16 len, const VnHidCmdV1Head& h, quint8& out)
{
    if (!exact1(msg, len, 8, h))
        return -1;
    out = msg[7];
    return 0;
}
int sendV1(UsbHidCtrl* ctrl, const VnHidCmdV1Head& head, std::initializer_list<quint8> payload, bool sync,
           HidCmdCallback callback, quint8 timeout)
{
    if (!ctrl)
        return -1;
    const std::vector<quint8> p(payload);
    return VnHidCmdV1Helper::hidCmdSend(ctrl, head, p.empty() ? nullptr : p.data(), quint16(p.size()), sync,
                                        std::move(callback), timeout);
}
}  // namespace

int VnHidCmdV1Helper::hidCmdSend(UsbHidCtrl* ctrl, const VnHidCmdV1Head& head, const quint8* data, quint16 len,
                                 bool sync, HidCmdCallback callback, quint8 timeout)
{
    if (!ctrl)
        return -1;
    if (sync && (timeout == 0 || !callback))
        return -1;
    if (!data)
        len = 0;
    // Held to the end: reports of one command never interleave with another's.
    UsbHidCtrl::Exchange ex = ctrl->beginExchange();
    const quint8 headBytes[] = {head.protocolId, head.group, head.cmd};
    const int total = vn::hidframing::writeReports(ctrl, ex, vn::hidframing::kV1, headBytes, data, len, sync);
    if (!sync)
        return total;
    if (total < 0) {
        callback(RetType::SendFail, nullptr, 0);
        return total;
    }
    bool recvError = false;
    auto accept = [&](const quint8* msg, quint16 mlen) {
        if (!exact1(msg, mlen, 0, head))
            return false;
        callback(RetType::Success, msg, mlen);
        return true;
    };
    const auto end =
        vn::hidframing::awaitMessage<VnHidCmdV1RecvFsm>(ex, vn::hidframing::kV1, timeout, recvError, accept);
    if (end == vn::hidframing::WaitEnd::ReadFailed) {
        callback(RetType::RecvFail, nullptr, 0);
    } else if (end == vn::hidframing::WaitEnd::TimedOut) {
        qInfo() << "hid sync request RetType::WaitTimeout";
        callback(recvError ? RetType::RecvFail : RetType::WaitTimeout, nullptr, 0);
    }
    return total;
}

int VnHidCmdV1Helper::hidCmdParseSet(const quint8* msg, quint16 len, quint8& result, const VnHidCmdV1Head& head)
{
    return parseState(msg, len, head, result);
}

#define V1_SEND_ARGS bool sync, HidCmdCallback callback, quint8 timeout
#define V1_SEND_NO_PAYLOAD(Name, Head)                                  \
    int VnHidCmdV1Helper::hidCmdSend##Name(UsbHidCtrl* c, V1_SEND_ARGS) \
    {                                                                   \
        return sendV1(c, Head, {}, sync, std::move(callback), timeout); \
    }
#define V1_SEND_BYTE(Name, Head)                                                  \
    int VnHidCmdV1Helper::hidCmdSend##Name(UsbHidCtrl* c, quint8 v, V1_SEND_ARGS) \
    {                                                                             \
        return sendV1(c, Head, {v}, sync, std::move(callback), timeout);          \
    }
#define V1_PARSE_STATE(Name, Head)                                                 \
    int VnHidCmdV1Helper::hidCmdParse##Name(const quint8* m, quint16 l, quint8& o) \
    {                                                                              \
        return parseState(m, l, Head, o);                                          \
    }

V1_SEND_NO_PAYLOAD(GetVer, CMD_GET_VER)
V1_SEND_NO_PAYLOAD(GetSn, CMD_GET_SN)
V1_SEND_NO_PAYLOAD(SetFactoryReset, CMD_SET_FACTORY_RESET)
V1_SEND_NO_PAYLOAD(GetWbLockSta, CMD_GET_WB_LOCK_STA)
V1_SEND_BYTE(SetWbLockSta, CMD_SET_WB_LOCK_STA)
V1_SEND_NO_PAYLOAD(GetEvLockSta, CMD_GET_EV_LOCK_STA)
V1_SEND_BYTE(SetEvLockSta, CMD_SET_EV_LOCK_STA)
V1_SEND_NO_PAYLOAD(GetFocusLockSta, CMD_GET_FOCUS_LOCK_STA)
V1_SEND_BYTE(SetFocusLockSta, CMD_SET_FOCUS_LOCK_STA)

int VnHidCmdV1Helper::hidCmdParseGetVer(const quint8* msg, quint16 len, QList<quint32>& versions)
{
    versions.clear();
    if (!exact1(msg, len, 8, CMD_GET_VER))
        return -1;
    const quint32 n = len - 7u;
    if (n % 3 != 0)
        return -1;
    for (quint32 i = 0; i < n; i += 3)
        versions.append((quint32(msg[7 + i]) << 16) | (quint32(msg[8 + i]) << 8) | msg[9 + i]);
    return 0;
}
int VnHidCmdV1Helper::hidCmdParseGetSn(const quint8* msg, quint16 len, QString& sn)
{
    if (!exact1(msg, len, 7, CMD_GET_SN))
        return -1;
    const quint8 l = msg[6];
    if (len - 7 < l)
        return -1;
    sn = QString::fromUtf8(reinterpret_cast<const char*>(msg + 7), l);
    return 0;
}
V1_PARSE_STATE(SetFactoryReset, CMD_SET_FACTORY_RESET)
V1_PARSE_STATE(GetWbLockSta, CMD_GET_WB_LOCK_STA)
V1_PARSE_STATE(SetWbLockSta, CMD_SET_WB_LOCK_STA)
V1_PARSE_STATE(GetEvLockSta, CMD_GET_EV_LOCK_STA)
V1_PARSE_STATE(SetEvLockSta, CMD_SET_EV_LOCK_STA)
V1_PARSE_STATE(GetFocusLockSta, CMD_GET_FOCUS_LOCK_STA)
V1_PARSE_STATE(SetFocusLockSta, CMD_SET_FOCUS_LOCK_STA)
