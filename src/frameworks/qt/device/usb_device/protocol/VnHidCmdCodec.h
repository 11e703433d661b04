#pragma once

// Byte helpers shared by the command families (internal).

#include "VnHidCmdDefs.h"
#include "VnHidCmdHelper.h"

#include <QString>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace vn::hidcodec {

inline quint16 rd16(const quint8* p)
{
    return quint16(p[0] | (p[1] << 8));
}
inline quint32 rd32(const quint8* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline quint64 rd64(const quint8* p)
{
    return quint64(rd32(p)) | (quint64(rd32(p + 4)) << 32);
}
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
// Three floats at byte 9 when `present` (the message then must hold 21 bytes), else all zero.
inline int floatsIf(const quint8* m, quint16 len, bool present, float& a, float& b, float& c)
{
    if (!present) {
        a = b = c = 0.0f;
        return 0;
    }
    if (len < 21)
        return -1;
    rdFloats(m + 9, a, b, c);
    return 0;
}

// Width and height, 16 bits each, at the start of a format entry.
template <typename T> void readSize(const quint8* p, T& entry)
{
    entry.width = rd16(p);
    entry.height = rd16(p + 2);
}

inline void put8(std::vector<quint8>& b, quint8 v)
{
    b.push_back(v);
}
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
    out.type =
        VnHidCmdHelper::mergeType(static_cast<LibDeviceType_e>(deviceType), static_cast<LibFunctionType_e>(h.type));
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

// Readers and senders that several commands share; the rows VN_HID_PARSE_VIA* and
// VN_HID_SEND_VIA* of VnHidCmds.def name them.
namespace vn::hidcodec {

// Byte i of the message, 0 when the message ends before it.
inline quint8 at(const quint8* msg, quint16 len, quint16 i)
{
    return i < len ? msg[i] : 0;
}

// Exact head, at least minLen bytes: id = P1 (0 past a short reply), result = P0.
inline int idCode(const quint8* m, quint16 l, quint16 minLen, const VnHidCmdV2Head& h, quint8& id, quint8& r)
{
    if (!exact(m, l, minLen, h))
        return -1;
    id = at(m, l, 9);
    r = m[8];
    return 0;
}
// Exact head, at least 10 bytes: P0 and P1.
template <typename A, typename B> int bytePair(const quint8* m, quint16 l, const VnHidCmdV2Head& h, A& a, B& b)
{
    if (!exact(m, l, 10, h))
        return -1;
    a = A(m[8]);
    b = B(m[9]);
    return 0;
}
// Exact head, at least 9 bytes: P0 and P1 (0 past a short reply).
template <typename A> int byteAndShort(const quint8* m, quint16 l, const VnHidCmdV2Head& h, A& a, quint8& b)
{
    if (!exact(m, l, 9, h))
        return -1;
    a = A(m[8]);
    b = at(m, l, 9);
    return 0;
}
// Masked head, at least 9 bytes: the sub-device of the type byte and P0.
inline int upgMaster(const quint8* msg, quint16 len, const VnHidCmdV2Head& head, LibDeviceType_e& deviceType,
                     quint8& result)
{
    if (!masked(msg, len, 9, head))
        return -1;
    deviceType = VnHidCmdHelper::getDeviceType(msg[1]);
    result = msg[8];
    return 0;
}
// Masked head within [0, 5], at least 9 bytes: the posture in P0.
inline int posture(const quint8* m, quint16 l, const VnHidCmdV2Head& h, DevicePostureMode& mode)
{
    if (!masked(m, l, 9, h) || m[8] > 5)
        return -1;
    mode = DevicePostureMode(m[8]);
    return 0;
}
// LED and three colour bytes; those past the end of a short reply read 0.
inline int ledRgb(const quint8* m, quint16 l, quint16 minLen, const VnHidCmdV2Head& h, quint8& led, quint8& r,
                  quint8& g, quint8& b)
{
    if (!exact(m, l, minLen, h))
        return -1;
    led = m[8];
    r = m[9];
    g = at(m, l, 10);
    b = at(m, l, 11);
    return 0;
}
// Exact head, at least 13 bytes: the mode, and the area when the mode is Custom.
inline int modeSquare(const quint8* m, quint16 l, const VnHidCmdV2Head& h, FocusMode& mode, SquareInfo& s)
{
    if (!exact(m, l, 13, h))
        return -1;
    mode = FocusMode(m[8]);
    if (m[8] == 2)
        s = SquareInfo{m[9], m[10], m[11], m[12]};
    return 0;
}

// Masked head with device type 3.
inline bool motor(const quint8* msg, quint16 len, quint16 minLen, const VnHidCmdV2Head& head)
{
    return masked(msg, len, minLen, head) && (msg[1] >> 5) == kMotorDevice;
}
// Motor head, at least 17 bytes: the motor and two floats.
inline int motorTwoFloats(const quint8* m, quint16 l, const VnHidCmdV2Head& h, MotorType& t, float& a, float& b)
{
    if (!motor(m, l, 17, h))
        return -1;
    t = MotorType(m[8]);
    a = rdFloat(m + 9);
    b = rdFloat(m + 13);
    return 0;
}
// Motor head, at least 10 bytes: the motor and P1.
inline int motorTypeCode(const quint8* m, quint16 l, const VnHidCmdV2Head& h, MotorType& t, quint8& r)
{
    if (!motor(m, l, 10, h))
        return -1;
    t = MotorType(m[8]);
    r = m[9];
    return 0;
}
// Motor head, at least 9 bytes, P0 within [lo, hi]: out = P0.
template <typename T> int motorByte(const quint8* m, quint16 l, const VnHidCmdV2Head& h, quint8 lo, quint8 hi, T& out)
{
    if (!motor(m, l, 9, h) || m[8] < lo || m[8] > hi)
        return -1;
    out = T(m[8]);
    return 0;
}
// Motor head, at least 10 bytes: the motor id and P1.
inline int motorIdByte(const quint8* m, quint16 l, const VnHidCmdV2Head& h, quint8& motorId, quint8& value)
{
    if (!motor(m, l, 10, h))
        return -1;
    motorId = m[8];
    value = m[9];
    return 0;
}

// A send without payload to the sub-device of the type byte.
inline int sendToDevice(UsbHidCtrl* c, const VnHidCmdV2Head& h, LibDeviceType_e deviceType, SEND_ARGS)
{
    return send(c, withDeviceType(h, deviceType), {}, PASS);
}
// The motor and a float.
inline int sendMotorFloat(UsbHidCtrl* c, const VnHidCmdV2Head& h, MotorType m, float f, SEND_ARGS)
{
    std::vector<quint8> p{quint8(m)};
    putFloat(p, f);
    return send(c, h, p, PASS);
}
// One colour in HSL form: hue (16 bits), saturation, lightness.
inline int sendHsl(UsbHidCtrl* c, const VnHidCmdV2Head& h, const HidHslColor& col, SEND_ARGS)
{
    return send(c, h, {quint8(col.h), quint8(col.h >> 8), col.s, col.l}, PASS);
}
// The focus or metering mode and its area.
inline int sendModeSquare(UsbHidCtrl* c, const VnHidCmdV2Head& h, FocusMode mode, const SquareInfo& s, SEND_ARGS)
{
    return send(c, h, {quint8(mode), s.x, s.y, s.w, s.h}, PASS);
}
// An SSID and its length; refused without one.
inline int sendSsid(UsbHidCtrl* ctrl, const VnHidCmdV2Head& head, quint8 ssidLen, const quint8* ssid, SEND_ARGS)
{
    if (!ctrl || ssidLen == 0 || !ssid)
        return -1;
    std::vector<quint8> p{ssidLen};
    p.insert(p.end(), ssid, ssid + ssidLen);
    return send(ctrl, head, p, PASS);
}

}  // namespace vn::hidcodec
