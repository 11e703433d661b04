/*
 * Carries a V2 command from caller to device and, for a synchronous send, its reply back to the
 * callback. A send passes the argument checks, then the protocol version check, and only then
 * opens the exchange, writes the reports and waits for a message with the same head. The version
 * comes from a provider kept in a mutex-guarded global, the one piece of state shared between
 * calls. The remaining functions check set replies, take the type byte apart or put it together,
 * and format the time.
 */
#include "VnHidCmdHelper.h"

#include "UsbHidCtrl.h"
#include "VnHidCmdCodec.h"
#include "VnHidCmdRecvFsms.h"
#include "VnHidFraming.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>

#include <mutex>

namespace {

// Guards g_provider, which may be replaced on one thread while another is sending.
std::mutex g_providerMutex;
VnHidCmdHelper::ProtocolVerProvider g_provider;

// Payload bytes for the log; network payloads (keys, passwords) never appear.
QString payloadText(const VnHidCmdV2Head& head, const quint8* data, size_t len)
{
    // The mask drops the device bits, so type 0x66 (device 3, family 6) is hidden as well.
    if ((head.type & 0x1F) == LIB_FUNC_TYPE_NETWORK)
        return len ? QStringLiteral("<%1 bytes not logged>").arg(len) : QString();
    if (!data || len == 0)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), qsizetype(len)).toHex(' '));
}

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

bool isMotorPosQuery(const VnHidCmdV2Head& head)
{
    const VnHidCmdV2Head& c = VnHidCmdHelper::CMD_GET_MOTOR_POS;
    // Device bits are masked out because the table head has device type 0, while a motor command
    // is sent with device type 3.
    return head.protocolId == c.protocolId && (head.type & 0x1F) == c.type && head.group == c.group &&
           head.cmd == c.cmd;
}

}  // namespace

void VnHidCmdHelper::setHidProtocolVerProvider(ProtocolVerProvider provider)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    g_provider = std::move(provider);
}

quint16 VnHidCmdHelper::hidProtocolVer(quint16 vid, quint16 pid)
{
    // Copy under the lock and call outside it; std::mutex is not recursive, so a provider that
    // installed another one would otherwise deadlock.
    ProtocolVerProvider provider;
    {
        std::lock_guard<std::mutex> lock(g_providerMutex);
        provider = g_provider;
    }
    return provider ? provider(vid, pid) : 0;
}

int VnHidCmdHelper::hidCmdSend(UsbHidCtrl* ctrl, const VnHidCmdV2Head& head, const quint8* data, quint16 len,
                               bool sync, HidCmdCallback callback, quint8 timeout)
{
    if (!ctrl) {
        qWarning().noquote() << "[HID][Transport] send skipped: null controller cmd=" << Qt::hex << head.value();
        return -1;
    }
    // A null pointer means no payload, whatever length was given.
    if (!data)
        len = 0;
    qInfo().noquote() << "[HID][Transport] send vid=" << Qt::hex << ctrl->getVid() << "pid=" << ctrl->getPid()
                      << "cmd=" << head.value() << "payloadLen=" << len << "payload=" << payloadText(head, data, len)
                      << "sync=" << boolText(sync) << "timeout=" << uint(timeout);
    // Refused without a callback; the version refusal below does call it for a synchronous send.
    if (sync && (timeout == 0 || !callback))
        return -1;
    const quint16 ver = hidProtocolVer(ctrl->getVid(), ctrl->getPid());
    if (ver != 2) {
        qInfo().noquote() << "hidCmdSend blocked, device not support hid v2, vid=" << ctrl->getVid() << ", pid="
                          << ctrl->getPid() << ", protocolVer=" << ver << ", cmdHead=" << Qt::hex << head.value();
        if (sync)
            callback(RetType::SendFail, nullptr, 0);
        return -1;
    }

    // Held to the end: reports of one command never interleave with another's.
    UsbHidCtrl::Exchange ex = ctrl->beginExchange();
    const quint8 headBytes[] = {head.protocolId, head.type, head.group, head.cmd};
    const int total = vn::hidframing::writeReports(ctrl, ex, vn::hidframing::kV2, headBytes, data, len, sync);
    qInfo().noquote() << "[HID][Transport] send result cmd=" << Qt::hex << head.value() << "writeRet=" << total
                      << "sync=" << boolText(sync);
    if (!sync)
        return total;
    if (total < 0) {
        callback(RetType::SendFail, nullptr, 0);
        return total;
    }
    // The position reply names its motor, so a query with one payload byte can be matched more
    // strictly than by head alone.
    const bool motorQuery = isMotorPosQuery(head) && len == 1;
    bool recvError = false;
    auto accept = [&](const quint8* msg, quint16 mlen) {
        bool match = vn::hidcodec::exactHead(msg, head);
        // 17 bytes are the 8-byte header, the motor and two floats. A reply for motor 2 does not
        // end a wait for motor 1.
        if (match && motorQuery)
            match = mlen >= 17 && msg[8] == data[0];
        if (match) {
            qInfo().noquote() << "[HID][Transport] sync response matched cmd=" << Qt::hex << head.value()
                              << "length=" << mlen;
            callback(RetType::Success, msg, mlen);
            return true;
        }
        // The message is logged under its own head, not the requested one, so that hiding follows
        // what actually arrived.
        const VnHidCmdV2Head got(msg[0], msg[1], msg[2], msg[3]);
        qInfo().noquote() << "[HID][Transport] sync response unmatched requested=" << Qt::hex << head.value() << "raw="
                          << ((msg[1] & 0x1F) == LIB_FUNC_TYPE_NETWORK
                                  ? QStringLiteral("<%1 bytes not logged>").arg(mlen)
                                  : payloadText(got, msg, mlen));
        return false;
    };
    const auto end =
        vn::hidframing::awaitMessage<VnHidCmdV2RecvFsm>(ex, vn::hidframing::kV2, timeout, recvError, accept);
    if (end == vn::hidframing::WaitEnd::ReadFailed) {
        qWarning().noquote() << "[HID][Transport] sync read failed cmd=" << Qt::hex << head.value();
        callback(RetType::RecvFail, nullptr, 0);
    } else if (end == vn::hidframing::WaitEnd::TimedOut) {
        // A rejected report is reported once, at the end, unless the reply still arrives.
        qWarning().noquote() << "[HID][Transport] sync timeout cmd=" << Qt::hex << head.value();
        callback(recvError ? RetType::RecvFail : RetType::WaitTimeout, nullptr, 0);
    }
    return total;
}

int VnHidCmdHelper::hidCmdParseSet(const quint8* msg, quint16 len, quint8& result, const VnHidCmdV2Head& head)
{
    // Device bits are ignored here, so one table head checks replies from any sub-device.
    if (!vn::hidcodec::masked(msg, len, 9, head))
        return -1;
    result = msg[8];
    return 0;
}

void VnHidCmdHelper::splitType(quint8 type, LibDeviceType_e& deviceType, LibFunctionType_e& funcType)
{
    deviceType = getDeviceType(type);
    funcType = getFuncType(type);
}

LibDeviceType_e VnHidCmdHelper::getDeviceType(quint8 type)
{
    return static_cast<LibDeviceType_e>(type >> 5);
}

LibFunctionType_e VnHidCmdHelper::getFuncType(quint8 type)
{
    return static_cast<LibFunctionType_e>(type & 0x1F);
}

quint8 VnHidCmdHelper::mergeType(LibDeviceType_e deviceType, LibFunctionType_e funcType)
{
    // Device 3 and family 9 give 0x60 | 0x09 = 0x69. funcType is not masked, so it must stay below
    // 32.
    return static_cast<quint8>((quint32(deviceType) << 5) | quint32(funcType));
}

QString VnHidCmdHelper::getSysTimeString()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString VnHidCmdHelper::getUtcTimeString()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
