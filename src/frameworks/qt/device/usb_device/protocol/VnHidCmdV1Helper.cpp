#include "VnHidCmdV1Helper.h"

#include "UsbHidCtrl.h"
#include "VnHidCmdRecvFsms.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {
constexpr quint32 kReportSize = vn::hidwire::kReportSize;
constexpr quint32 kChunk = 25;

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

    quint8 report[kReportSize] = {};
    report[0] = head.protocolId;
    report[1] = head.group;
    report[2] = head.cmd;
    report[4] = quint8(len >> 8);
    report[5] = quint8(len & 0xFF);
    int total = 0;
    auto out = [&](quint32 n) {
        const int r = sync ? ex.write(report, n) : ctrl->push(report, n);
        if (r < 0) {
            total = -1;
            return false;
        }
        total += r;
        return true;
    };
    if (len == 0) {
        out(7);
    } else {
        quint32 remaining = len;
        quint32 offset = 0;
        quint8 index = 0;
        while (remaining > 0) {
            const quint32 chunk = std::min(remaining, kChunk);
            report[3] = index;
            report[6] = quint8(chunk);
            std::memset(report + 7, 0, kReportSize - 7);
            std::memcpy(report + 7, data + offset, chunk);
            if (!out(chunk + 7))
                break;
            remaining -= chunk;
            offset += chunk;
            ++index;
        }
    }
    if (sync) {
        if (total < 0) {
            callback(RetType::SendFail, nullptr, 0);
        } else {
            VnHidCmdV1RecvFsm fsm;
            int count = timeout;
            bool done = false;
            bool recvError = false;
            while (count > 0) {
                QThread::msleep(1);
                quint8 in[kReportSize] = {};
                const int n = ex.read(in, kReportSize);
                if (n < 0) {
                    callback(RetType::RecvFail, nullptr, 0);
                    done = true;
                    break;
                }
                if (n >= 8) {
                    const quint8 r = fsm.onDataRecv(in, quint8(n));
                    if (r == HID_FSM_COMPLETE) {
                        const quint8* msg = fsm.getMsgBuf();
                        const quint16 mlen = fsm.getMsgLen();
                        if (msg[0] == head.protocolId && msg[1] == head.group && msg[2] == head.cmd) {
                            callback(RetType::Success, msg, mlen);
                            done = true;
                            break;
                        }
                        ex.notifyDataRecv(msg, mlen);
                    } else if (r >= HID_FSM_ALLOC_FAILED) {
                        recvError = true;
                    }
                }
                --count;
            }
            if (!done) {
                qInfo() << "hid sync request RetType::WaitTimeout";
                callback(recvError ? RetType::RecvFail : RetType::WaitTimeout, nullptr, 0);
            }
        }
    }
    return total;
}

int VnHidCmdV1Helper::hidCmdParseSet(const quint8* msg, quint16 len, quint8& result, const VnHidCmdV1Head& head)
{
    return parseState(msg, len, head, result);
}

int VnHidCmdV1Helper::hidCmdSendGetVer(UsbHidCtrl* c, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_GET_VER, {}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendGetSn(UsbHidCtrl* c, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_GET_SN, {}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendSetFactoryReset(UsbHidCtrl* c, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_SET_FACTORY_RESET, {}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendGetWbLockSta(UsbHidCtrl* c, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_GET_WB_LOCK_STA, {}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendSetWbLockSta(UsbHidCtrl* c, quint8 v, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_SET_WB_LOCK_STA, {v}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendGetEvLockSta(UsbHidCtrl* c, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_GET_EV_LOCK_STA, {}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendSetEvLockSta(UsbHidCtrl* c, quint8 v, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_SET_EV_LOCK_STA, {v}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendGetFocusLockSta(UsbHidCtrl* c, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_GET_FOCUS_LOCK_STA, {}, s, std::move(cb), t);
}
int VnHidCmdV1Helper::hidCmdSendSetFocusLockSta(UsbHidCtrl* c, quint8 v, bool s, HidCmdCallback cb, quint8 t)
{
    return sendV1(c, CMD_SET_FOCUS_LOCK_STA, {v}, s, std::move(cb), t);
}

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
int VnHidCmdV1Helper::hidCmdParseSetFactoryReset(const quint8* m, quint16 l, quint8& r)
{
    return parseState(m, l, CMD_SET_FACTORY_RESET, r);
}
int VnHidCmdV1Helper::hidCmdParseGetWbLockSta(const quint8* m, quint16 l, quint8& s)
{
    return parseState(m, l, CMD_GET_WB_LOCK_STA, s);
}
int VnHidCmdV1Helper::hidCmdParseSetWbLockSta(const quint8* m, quint16 l, quint8& r)
{
    return parseState(m, l, CMD_SET_WB_LOCK_STA, r);
}
int VnHidCmdV1Helper::hidCmdParseGetEvLockSta(const quint8* m, quint16 l, quint8& s)
{
    return parseState(m, l, CMD_GET_EV_LOCK_STA, s);
}
int VnHidCmdV1Helper::hidCmdParseSetEvLockSta(const quint8* m, quint16 l, quint8& r)
{
    return parseState(m, l, CMD_SET_EV_LOCK_STA, r);
}
int VnHidCmdV1Helper::hidCmdParseGetFocusLockSta(const quint8* m, quint16 l, quint8& s)
{
    return parseState(m, l, CMD_GET_FOCUS_LOCK_STA, s);
}
int VnHidCmdV1Helper::hidCmdParseSetFocusLockSta(const quint8* m, quint16 l, quint8& r)
{
    return parseState(m, l, CMD_SET_FOCUS_LOCK_STA, r);
}
