#pragma once

// Byte helpers shared by the command families (internal).

#include "VnHidCmdDefs.h"
#include "VnHidCmdHelper.h"

#include <QString>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace vn::hidcodec {

inline quint16 rd16(const quint8* p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 rd32(const quint8* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline quint64 rd64(const quint8* p) { return quint64(rd32(p)) | (quint64(rd32(p + 4)) << 32); }
inline float rdFloat(const quint8* p)
{
    const quint32 bits = rd32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
// Three consecutive floats.
inline void rdFloats(const quint8* p, float& a, float& b, float& c)
{
    a = rdFloat(p);
    b = rdFloat(p + 4);
    c = rdFloat(p + 8);
}
// Width and height, 16 bits each, at the start of a format entry.
template <typename T> void readSize(const quint8* p, T& entry)
{
    entry.width = rd16(p);
    entry.height = rd16(p + 2);
}

inline void put8(std::vector<quint8>& b, quint8 v) { b.push_back(v); }
inline void put16(std::vector<quint8>& b, quint16 v)
{
    b.push_back(quint8(v));
    b.push_back(quint8(v >> 8));
}
inline void put32(std::vector<quint8>& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(quint8(v >> (8 * i)));
}
inline void putFloat(std::vector<quint8>& b, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    put32(b, bits);
}
inline void putFloats(std::vector<quint8>& b, std::initializer_list<float> fs)
{
    for (float f : fs)
        putFloat(b, f);
}

// All four head bytes equal.
inline bool exactHead(const quint8* msg, const VnHidCmdV2Head& h)
{
    return msg[0] == h.protocolId && msg[1] == h.type && msg[2] == h.group && msg[3] == h.cmd;
}
// Bytes 0, 2, 3 equal and the low 5 bits of byte 1 equal.
inline bool maskedHead(const quint8* msg, const VnHidCmdV2Head& h)
{
    return msg[0] == h.protocolId && (msg[1] & 0x1F) == h.type && msg[2] == h.group && msg[3] == h.cmd;
}
inline bool exact(const quint8* msg, quint16 len, quint16 minLen, const VnHidCmdV2Head& h)
{
    return msg && len >= minLen && exactHead(msg, h);
}
inline bool masked(const quint8* msg, quint16 len, quint16 minLen, const VnHidCmdV2Head& h)
{
    return msg && len >= minLen && maskedHead(msg, h);
}

// Exact head, at least 9 bytes; out = P0.
template <typename T> int parseByte(const quint8* msg, quint16 len, const VnHidCmdV2Head& head, T& out)
{
    if (!exact(msg, len, 9, head))
        return -1;
    out = T(msg[8]);
    return 0;
}
// Exact head, at least minLen bytes; result = P0. False, result untouched, otherwise.
inline bool exactResult(const quint8* msg, quint16 len, quint16 minLen, const VnHidCmdV2Head& head, quint8& result)
{
    if (!exact(msg, len, minLen, head))
        return false;
    result = msg[8];
    return true;
}

inline VnHidCmdV2Head withDeviceType(const VnHidCmdV2Head& h, quint8 deviceType)
{
    VnHidCmdV2Head out = h;
    out.type = VnHidCmdHelper::mergeType(static_cast<LibDeviceType_e>(deviceType),
                                         static_cast<LibFunctionType_e>(h.type));
    return out;
}

// Motor commands address the motor controller, device type 3.
inline constexpr quint8 kMotorDevice = 3;
inline VnHidCmdV2Head motorHead(const VnHidCmdV2Head& head)
{
    return withDeviceType(head, kMotorDevice);
}

inline int send(UsbHidCtrl* ctrl, const VnHidCmdV2Head& head, const std::vector<quint8>& payload, bool sync,
                HidCmdCallback callback, quint8 timeout)
{
    if (!ctrl)
        return -1;
    return VnHidCmdHelper::hidCmdSend(ctrl, head, payload.empty() ? nullptr : payload.data(),
                                      static_cast<quint16>(payload.size()), sync, std::move(callback), timeout);
}

inline QString utf8(const quint8* p, size_t n)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
}

}  // namespace vn::hidcodec

// The trailing send parameters of the family members, and their hand-on.
#define SEND_ARGS bool sync, HidCmdCallback callback, quint8 timeout
#define PASS sync, std::move(callback), timeout
