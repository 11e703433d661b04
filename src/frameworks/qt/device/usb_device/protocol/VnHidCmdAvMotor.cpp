// Audio and motor/gimbal families.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

namespace {
// Masked head with device type 3.
bool motor(const quint8* msg, quint16 len, quint16 minLen, const VnHidCmdV2Head& head)
{
    return masked(msg, len, minLen, head) && (msg[1] >> 5) == kMotorDevice;
}
std::vector<quint8> motorFloat(MotorType m, float f)
{
    std::vector<quint8> p{quint8(m)};
    putFloat(p, f);
    return p;
}
}  // namespace

// ---- audio ----

// ---- motor and gimbal ----

int H::hidCmdSendSetMotorPos(UsbHidCtrl* c, MotorType m, float a, SEND_ARGS)
{
    return send(c, motorHead(CMD_SET_MOTOR_POS), motorFloat(m, a), PASS);
}
int H::hidCmdSendSetMotorRelativePos(UsbHidCtrl* c, MotorType m, float s, SEND_ARGS)
{
    return send(c, motorHead(CMD_SET_MOTOR_RELATIVE_POS), motorFloat(m, s), PASS);
}
int H::hidCmdSendSetMotorSpeed(UsbHidCtrl* c, MotorType m, float s, SEND_ARGS)
{
    return send(c, motorHead(CMD_SET_MOTOR_SPEED), motorFloat(m, s), PASS);
}
int H::hidCmdSendSetMotorRunning(UsbHidCtrl* c, float yaw, float pitch, float roll, SEND_ARGS)
{
    std::vector<quint8> p;
    putFloats(p, {yaw, pitch, roll});
    return send(c, motorHead(CMD_SET_MOTOR_RUNNING), p, PASS);
}
int H::hidCmdSendGetMotorSoftLimit(UsbHidCtrl* c, MotorType m, SEND_ARGS)
{
    if (quint8(m) > 3)
        return -1;
    return send(c, motorHead(CMD_GET_MOTOR_SOFT_LIMIT), {quint8(m)}, PASS);
}
int H::hidCmdSendSetMotorEnable(UsbHidCtrl* c, quint8 m, bool e, SEND_ARGS)
{
    return send(c, motorHead(CMD_SET_MOTOR_ENABLE), {m, quint8(e ? 1 : 0)}, PASS);
}
int H::hidCmdSendSetMotorPresetPosMode(UsbHidCtrl* c, quint8 preset, DefaultPosMode m, SEND_ARGS)
{
    return send(c, CMD_SET_MOTOR_PRESET_POS_MODE, {preset, quint8(m)}, PASS);
}

// Motor head, at least 17 bytes: the motor and two floats.
static int motorTwoFloats(const quint8* m, quint16 l, const VnHidCmdV2Head& h, MotorType& t, float& a, float& b)
{
    if (!motor(m, l, 17, h))
        return -1;
    t = MotorType(m[8]);
    a = rdFloat(m + 9);
    b = rdFloat(m + 13);
    return 0;
}
int H::hidCmdParseGetMotorPos(const quint8* m, quint16 l, MotorType& motorType, float& target, float& current)
{
    return motorTwoFloats(m, l, CMD_GET_MOTOR_POS, motorType, target, current);
}
static int motorTypeCode(const quint8* m, quint16 l, const VnHidCmdV2Head& h, MotorType& t, quint8& r)
{
    if (!motor(m, l, 10, h))
        return -1;
    t = MotorType(m[8]);
    r = m[9];
    return 0;
}
int H::hidCmdParseSetMotorPos(const quint8* m, quint16 l, MotorType& t, quint8& r)
{
    return motorTypeCode(m, l, CMD_SET_MOTOR_POS, t, r);
}
int H::hidCmdParseSetMotorRelativePos(const quint8* m, quint16 l, MotorType& t, quint8& r)
{
    return motorTypeCode(m, l, CMD_SET_MOTOR_RELATIVE_POS, t, r);
}
int H::hidCmdParseGetMotorSpeed(const quint8* m, quint16 l, MotorType& t, float& a, float& b)
{
    return motorTwoFloats(m, l, CMD_GET_MOTOR_SPEED, t, a, b);
}
int H::hidCmdParseSetMotorSpeed(const quint8* m, quint16 l, MotorType& t, quint8& r)
{
    return motorTypeCode(m, l, CMD_SET_MOTOR_SPEED, t, r);
}
// Motor head, at least 9 bytes, P0 within [lo, hi]: out = P0.
template <typename T>
static int motorByte(const quint8* m, quint16 l, const VnHidCmdV2Head& h, T& out, quint8 lo = 0, quint8 hi = 255)
{
    if (!motor(m, l, 9, h) || m[8] < lo || m[8] > hi)
        return -1;
    out = T(m[8]);
    return 0;
}
int H::hidCmdParseSetMotorRunning(const quint8* m, quint16 l, quint8& r)
{
    return motorByte(m, l, CMD_SET_MOTOR_RUNNING, r);
}
int H::hidCmdParseSetGimbalMode(const quint8* m, quint16 l, quint8& r)
{
    return motorByte(m, l, CMD_SET_GIMBAL_MODE, r);
}
int H::hidCmdParseGetGimbalMode(const quint8* m, quint16 l, GimbalMode& o)
{
    return motorByte(m, l, CMD_GET_GIMBAL_MODE, o, 1, 4);
}
int H::hidCmdParseGetGimbalFollowSpeed(const quint8* m, quint16 l, GimbalFollowSpeed& o)
{
    return motorByte(m, l, CMD_GET_GIMBAL_FOLLOW_SPEED, o, 1, 3);
}
int H::hidCmdParseGetMotorSoftLimit(const quint8* m, quint16 l, MotorType& t, quint8& over)
{
    if (!motor(m, l, 10, CMD_GET_MOTOR_SOFT_LIMIT) || m[8] > 3 || m[9] > 1)
        return -1;
    t = MotorType(m[8]);
    over = m[9];
    return 0;
}
// Motor head, at least 10 bytes: the motor id and P1.
static int motorIdByte(const quint8* m, quint16 l, const VnHidCmdV2Head& h, quint8& motorId, quint8& value)
{
    if (!motor(m, l, 10, h))
        return -1;
    motorId = m[8];
    value = m[9];
    return 0;
}
int H::hidCmdParseSetMotorEnable(const quint8* m, quint16 l, quint8& motorId, quint8& r)
{
    return motorIdByte(m, l, CMD_SET_MOTOR_ENABLE, motorId, r);
}
int H::hidCmdParseGetMotorEnable(const quint8* m, quint16 l, quint8& motorId, bool& enabled)
{
    quint8 value = 0;
    if (motorIdByte(m, l, CMD_GET_MOTOR_ENABLE, motorId, value) != 0)
        return -1;
    enabled = value != 0;
    return 0;
}
int H::hidCmdParseGetMotorPowerOnDefaultPosMode(const quint8* m, quint16 l, DefaultPosMode& mode, float& yaw,
                                                 float& pitch, float& roll)
{
    if (!exact(m, l, 9, CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE))
        return -1;
    mode = DefaultPosMode(m[8]);
    if (m[8] != 1) {
        yaw = pitch = roll = 0.0f;
        return 0;
    }
    if (l < 21)
        return -1;
    rdFloats(m + 9, yaw, pitch, roll);
    return 0;
}
int H::hidCmdParseGetMotorPresetPosMode(const quint8* m, quint16 l, quint8& preset, DefaultPosMode& mode, float& yaw,
                                         float& pitch, float& roll)
{
    if (!exact(m, l, 10, CMD_GET_MOTOR_PRESET_POS_MODE))
        return -1;
    preset = m[8];
    mode = DefaultPosMode(m[9]);
    if (m[9] != 1)
        return 0;
    if (l < 22)
        return -1;
    rdFloats(m + 10, yaw, pitch, roll);
    return 0;
}
