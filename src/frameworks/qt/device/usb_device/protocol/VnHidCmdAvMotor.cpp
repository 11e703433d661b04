// Audio and motor/gimbal families.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

// ---- audio ----

// ---- motor and gimbal ----

int H::hidCmdSendSetMotorRunning(UsbHidCtrl* c, float yaw, float pitch, float roll, SEND_ARGS)
{
    std::vector<quint8> p;
    // Twelve payload bytes, each float least significant byte first; the order must stay yaw,
    // pitch, roll.
    putFloats(p, {yaw, pitch, roll});
    return send(c, motorHead(CMD_SET_MOTOR_RUNNING), p, PASS);
}
int H::hidCmdSendGetMotorSoftLimit(UsbHidCtrl* c, MotorType m, SEND_ARGS)
{
    // Refused before sending, so the callback is not called.
    if (quint8(m) > 3)
        return -1;
    return send(c, motorHead(CMD_GET_MOTOR_SOFT_LIMIT), {quint8(m)}, PASS);
}

int H::hidCmdParseGetMotorSoftLimit(const quint8* m, quint16 l, MotorType& t, quint8& over)
{
    // motor() comes first because it checks null and length before bytes 8 and 9 are read.
    if (!motor(m, l, 10, CMD_GET_MOTOR_SOFT_LIMIT) || m[8] > 3 || m[9] > 1)
        return -1;
    t = MotorType(m[8]);
    over = m[9];
    return 0;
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
    // Mode 1 needs 21 bytes for the angles; other modes set them to zero. A short mode 1 message
    // returns -1 with mode already written.
    return floatsIf(m, l, m[8] == 1, yaw, pitch, roll);
}
int H::hidCmdParseGetMotorPresetPosMode(const quint8* m, quint16 l, quint8& preset, DefaultPosMode& mode, float& yaw,
                                         float& pitch, float& roll)
{
    if (!exact(m, l, 10, CMD_GET_MOTOR_PRESET_POS_MODE))
        return -1;
    preset = m[8];
    mode = DefaultPosMode(m[9]);
    // Here the angles keep their old values for other modes.
    if (m[9] != 1)
        return 0;
    // 10 + 3 * 4 = 22. On this failure preset and mode are already written.
    if (l < 22)
        return -1;
    rdFloats(m + 10, yaw, pitch, roll);
    return 0;
}
