/*
 * Sends legacy fixed-size HID commands and works out flip values for models turned through the UVC
 * Roll control. Each sender shapes its own copy of a command and ends in hidCmdSend, which either
 * queues the report or writes it and polls for the echo. The outcome of a synchronous send reaches
 * the caller through the callback, while the return value tells only how the write or push went.
 */
#include "HIDOldCmdHelper.h"

#include "UsbHidCtrl.h"
#include "VnHidFraming.h"

#include <cstring>

namespace {
// Must not exceed the 32 bytes of HIDCMDTYPE, because write and push read this many bytes from it.
constexpr quint32 kReportSize = vn::hidwire::kReportSize;
}  // namespace

int HIDOldCmdHelper::hidCmdSend(UsbHidCtrl* ctrl, const HIDCMDTYPE& cmd, bool sync, HidCmdCallbackU8 callback,
                                quint8 timeout)
{
    if (!ctrl || (sync && (timeout == 0 || !callback)))
        return -1;
    // Held to the end: reports of one command never interleave with another's.
    UsbHidCtrl::Exchange ex = ctrl->beginExchange();
    const int result = sync ? ex.write(cmd.bytes.data(), kReportSize) : ctrl->push(cmd.bytes.data(), kReportSize);
    if (!sync)
        return result;
    if (result < 0) {
        callback(RetType::SendFail, nullptr, 0);
        return result;
    }
    // The lambda returns true to end the wait. Reports under 5 bytes are skipped without being
    // passed on.
    const auto end = vn::hidframing::pollReports(ex, timeout, [&](const quint8* in, int n) {
        if (n < 5)
            return false;
        // Old heads keep the group in byte 1, the command in byte 2 and 0 in byte 3, so three
        // bytes identify the reply.
        if (std::memcmp(in, cmd.bytes.data(), 3) == 0) {
            callback(RetType::Success, in, quint8(n));
            return true;
        }
        // Another message arrived during the wait; hand it on and keep polling.
        ex.notifyDataRecv(in, size_t(n));
        return false;
    });
    if (end == vn::hidframing::WaitEnd::ReadFailed)
        callback(RetType::RecvFail, nullptr, 0);
    else if (end == vn::hidframing::WaitEnd::TimedOut)
        callback(RetType::WaitTimeout, nullptr, 0);
    return result;
}

HIDOldCmdHelper::HIDCMDTYPE HIDOldCmdHelper::hidSetCmdAppendData(HIDCMDTYPE cmd, const quint8* data, int length)
{
    // 7 + 25 = 32, so the longest data ends exactly at the last byte.
    if (data && length >= 0 && length <= 25)
        std::memcpy(cmd.bytes.data() + 7, data, size_t(length));
    return cmd;
}

int HIDOldCmdHelper::hidSetSendSwitch(UsbHidCtrl* ctrl, HIDCMDTYPE cmd, bool on)
{
    cmd.bytes[7] = on ? 1 : 0;
    return hidCmdSend(ctrl, cmd, false, {}, 50);
}

int HIDOldCmdHelper::hidSetSendWithData(UsbHidCtrl* ctrl, HIDCMDTYPE cmd, const quint8* data, int length)
{
    return hidCmdSend(ctrl, hidSetCmdAppendData(cmd, data, length), false, {}, 50);
}

int HIDOldCmdHelper::hidDefaultSend(UsbHidCtrl* ctrl, HIDCMDTYPE cmd)
{
    return hidCmdSend(ctrl, cmd, false, {}, 50);
}

QString HIDOldCmdHelper::getVersionByParsePacket(const quint8* packet)
{
    if (!packet)
        return QString();
    // The packet must hold at least 10 bytes; bytes 1, 2, 3 give "1.2.3".
    return QStringLiteral("%1.%2.%3").arg(uint(packet[7])).arg(uint(packet[8])).arg(uint(packet[9]));
}

long HIDOldCmdHelper::getRollValByType(ReverseType type, long current)
{
    const long t = long(quint8(type));
    if (t == 3)
        return 3;
    if (t != 1 && t != 2)
        return 0;
    // XOR toggles one axis and keeps the other: 3 with type 1 gives 2, and 1 with type 1 gives 0.
    if (current >= 1 && current <= 3)
        return current ^ t;
    return t;
}

bool HIDOldCmdHelper::checkFlipState(FlipType type)
{
    const quint8 v = quint8(type);
    return v >= 1 && v <= 3;
}
