// Audio and motor/gimbal families.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

namespace {
constexpr quint8 kMotorDevice = 3;

// Masked head with device type 3.
bool motor(const quint8* msg, quint16 len, quint16 minLen, const VnHidCmdV2Head& head)
{
    return masked(msg, len, minLen, head) && (msg[1] >> 5) == kMotorDevice;
}
VnHidCmdV2Head mh(const VnHidCmdV2Head& head)
{
    return withDeviceType(head, kMotorDevice);
}
std::vector<quint8> motorFloat(MotorType m, float f)
{
    std::vector<quint8> p{quint8(m)};
    putFloat(p, f);
    return p;
}
}  // namespace

// ---- audio ----

SEND_NO_PAYLOAD(GetDenoiseSta, CMD_GET_DENOISE_STA)
SEND_BYTE(SetDenoiseSta, CMD_SET_DENOISE_STA, quint8)
SEND_BYTE(SetMicSwitch, CMD_SET_MIC_SWITCH, quint8)
SEND_NO_PAYLOAD(GetMusicMode, CMD_GET_MUSIC_MODE)
SEND_BYTE(SetMusicMode, CMD_SET_MUSIC_MODE, MusicMode)
SEND_NO_PAYLOAD(GetMicCur, CMD_GET_MIC_CUR)
SEND_BYTE(SetMicMuteSta, CMD_SET_MIC_MUTE_STA, quint8)
SEND_NO_PAYLOAD(GetMicMuteSta, CMD_GET_MIC_MUTE_STA)
SEND_BYTE(SetAudioAgcSta, CMD_SET_AUDIO_AGC_STA, quint8)
SEND_NO_PAYLOAD(GetAudioAgcSta, CMD_GET_AUDIO_AGC_STA)
SEND_BYTE(SetAudioInputGain, CMD_SET_AUDIO_INPUT_GAIN, qint8)
SEND_NO_PAYLOAD(GetAudioInputGain, CMD_GET_AUDIO_INPUT_GAIN)
SEND_BYTE(SetAudioOutputVolume, CMD_SET_AUDIO_OUTPUT_VOLUME, quint8)

PARSE_BYTE(GetDenoiseSta, CMD_GET_DENOISE_STA, quint8)
PARSE_SET(SetDenoiseSta, CMD_SET_DENOISE_STA)
PARSE_SET(SetMicSwitch, CMD_SET_MIC_SWITCH)
PARSE_BYTE(GetMusicMode, CMD_GET_MUSIC_MODE, MusicMode)
PARSE_SET(SetMusicMode, CMD_SET_MUSIC_MODE)
PARSE_BYTE(GetMicCur, CMD_GET_MIC_CUR, quint8)
PARSE_SET(SetMicMuteSta, CMD_SET_MIC_MUTE_STA)
PARSE_BYTE(GetMicMuteSta, CMD_GET_MIC_MUTE_STA, quint8)
PARSE_SET(SetAudioAgcSta, CMD_SET_AUDIO_AGC_STA)
PARSE_BYTE(GetAudioAgcSta, CMD_GET_AUDIO_AGC_STA, quint8)
PARSE_SET(SetAudioInputGain, CMD_SET_AUDIO_INPUT_GAIN)
PARSE_BYTE(GetAudioInputGain, CMD_GET_AUDIO_INPUT_GAIN, qint8)
PARSE_SET(SetAudioOutputVolume, CMD_SET_AUDIO_OUTPUT_VOLUME)

// ---- motor and gimbal ----

SEND_BYTE(GetMotorPos, mh(CMD_GET_MOTOR_POS), MotorType)
int H::hidCmdSendSetMotorPos(UsbHidCtrl* c, MotorType m, float a, SEND_ARGS)
{
    return send(c, mh(CMD_SET_MOTOR_POS), motorFloat(m, a), PASS);
}
int H::hidCmdSendSetMotorRelativePos(UsbHidCtrl* c, MotorType m, float s, SEND_ARGS)
{
    return send(c, mh(CMD_SET_MOTOR_RELATIVE_POS), motorFloat(m, s), PASS);
}
SEND_BYTE(GetMotorSpeed, mh(CMD_GET_MOTOR_SPEED), MotorType)
int H::hidCmdSendSetMotorSpeed(UsbHidCtrl* c, MotorType m, float s, SEND_ARGS)
{
    return send(c, mh(CMD_SET_MOTOR_SPEED), motorFloat(m, s), PASS);
}
int H::hidCmdSendSetMotorRunning(UsbHidCtrl* c, float yaw, float pitch, float roll, SEND_ARGS)
{
    std::vector<quint8> p;
    putFloats(p, {yaw, pitch, roll});
    return send(c, mh(CMD_SET_MOTOR_RUNNING), p, PASS);
}
SEND_BYTE(SetGimbalMode, mh(CMD_SET_GIMBAL_MODE), GimbalMode)
SEND_NO_PAYLOAD(GetGimbalMode, mh(CMD_GET_GIMBAL_MODE))
SEND_BYTE(SetGimbalFollowSpeed, mh(CMD_SET_GIMBAL_FOLLOW_SPEED), GimbalFollowSpeed)
SEND_NO_PAYLOAD(GetGimbalFollowSpeed, mh(CMD_GET_GIMBAL_FOLLOW_SPEED))
int H::hidCmdSendGetMotorSoftLimit(UsbHidCtrl* c, MotorType m, SEND_ARGS)
{
    if (quint8(m) > 3)
        return -1;
    return send(c, mh(CMD_GET_MOTOR_SOFT_LIMIT), {quint8(m)}, PASS);
}
int H::hidCmdSendSetMotorEnable(UsbHidCtrl* c, quint8 m, bool e, SEND_ARGS)
{
    return send(c, mh(CMD_SET_MOTOR_ENABLE), {m, quint8(e ? 1 : 0)}, PASS);
}
SEND_BYTE(GetMotorEnable, mh(CMD_GET_MOTOR_ENABLE), quint8)
SEND_NO_PAYLOAD(ResetGimbal, CMD_RESET_GIMBAL)
SEND_NO_PAYLOAD(GetMotorPowerOnDefaultPosMode, CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE)
SEND_BYTE(SetMotorPowerOnDefaultPosMode, CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE, DefaultPosMode)
SEND_BYTE(GetMotorPresetPosMode, CMD_GET_MOTOR_PRESET_POS_MODE, quint8)
int H::hidCmdSendSetMotorPresetPosMode(UsbHidCtrl* c, quint8 preset, DefaultPosMode m, SEND_ARGS)
{
    return send(c, CMD_SET_MOTOR_PRESET_POS_MODE, {preset, quint8(m)}, PASS);
}
SEND_NO_PAYLOAD(SetMotorDefaultPos, CMD_SET_MOTOR_DEFAULT_POS)
SEND_BYTE(SetMotorPresetPos, CMD_SET_MOTOR_PRESET_POS, quint8)
SEND_BYTE(SetRemotePairingSta, CMD_SET_REMOTE_PAIRING_STA, quint8)
SEND_NO_PAYLOAD(GetRemotePairingSta, CMD_GET_REMOTE_PAIRING_STA)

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
PARSE_SET(SetGimbalFollowSpeed, CMD_SET_GIMBAL_FOLLOW_SPEED)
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
int H::hidCmdParseSetMotorEnable(const quint8* m, quint16 l, quint8& motorId, quint8& r)
{
    if (!motor(m, l, 10, CMD_SET_MOTOR_ENABLE))
        return -1;
    motorId = m[8];
    r = m[9];
    return 0;
}
int H::hidCmdParseGetMotorEnable(const quint8* m, quint16 l, quint8& motorId, bool& enabled)
{
    if (!motor(m, l, 10, CMD_GET_MOTOR_ENABLE))
        return -1;
    motorId = m[8];
    enabled = m[9] != 0;
    return 0;
}
PARSE_SET(ResetGimbal, CMD_RESET_GIMBAL)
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
PARSE_SET(SetMotorPowerOnDefaultPosMode, CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE)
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
PARSE_SET(SetMotorPresetPosMode, CMD_SET_MOTOR_PRESET_POS_MODE)
PARSE_SET(SetMotorDefaultPos, CMD_SET_MOTOR_DEFAULT_POS)
PARSE_SET(SetMotorPresetPos, CMD_SET_MOTOR_PRESET_POS)
PARSE_SET(SetRemotePairingSta, CMD_SET_REMOTE_PAIRING_STA)
PARSE_BYTE(GetRemotePairingSta, CMD_GET_REMOTE_PAIRING_STA, quint8)
