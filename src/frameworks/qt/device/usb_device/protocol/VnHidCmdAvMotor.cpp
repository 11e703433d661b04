// Audio and motor/gimbal families.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

#define SEND_ARGS bool sync, HidCmdCallback callback, quint8 timeout
#define PASS sync, std::move(callback), timeout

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

int H::hidCmdSendGetDenoiseSta(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_GET_DENOISE_STA, {}, PASS); }
int H::hidCmdSendSetDenoiseSta(UsbHidCtrl* c, quint8 s, SEND_ARGS) { return send(c, CMD_SET_DENOISE_STA, {s}, PASS); }
int H::hidCmdSendSetMicSwitch(UsbHidCtrl* c, quint8 v, SEND_ARGS) { return send(c, CMD_SET_MIC_SWITCH, {v}, PASS); }
int H::hidCmdSendGetMusicMode(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_GET_MUSIC_MODE, {}, PASS); }
int H::hidCmdSendSetMusicMode(UsbHidCtrl* c, MusicMode m, SEND_ARGS)
{
    return send(c, CMD_SET_MUSIC_MODE, {quint8(m)}, PASS);
}
int H::hidCmdSendGetMicCur(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_GET_MIC_CUR, {}, PASS); }
int H::hidCmdSendSetMicMuteSta(UsbHidCtrl* c, quint8 s, SEND_ARGS) { return send(c, CMD_SET_MIC_MUTE_STA, {s}, PASS); }
int H::hidCmdSendGetMicMuteSta(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_GET_MIC_MUTE_STA, {}, PASS); }
int H::hidCmdSendSetAudioAgcSta(UsbHidCtrl* c, quint8 s, SEND_ARGS)
{
    return send(c, CMD_SET_AUDIO_AGC_STA, {s}, PASS);
}
int H::hidCmdSendGetAudioAgcSta(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_GET_AUDIO_AGC_STA, {}, PASS); }
int H::hidCmdSendSetAudioInputGain(UsbHidCtrl* c, qint8 g, SEND_ARGS)
{
    return send(c, CMD_SET_AUDIO_INPUT_GAIN, {quint8(g)}, PASS);
}
int H::hidCmdSendGetAudioInputGain(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_GET_AUDIO_INPUT_GAIN, {}, PASS); }
int H::hidCmdSendSetAudioOutputVolume(UsbHidCtrl* c, quint8 v, SEND_ARGS)
{
    return send(c, CMD_SET_AUDIO_OUTPUT_VOLUME, {v}, PASS);
}

int H::hidCmdParseGetDenoiseSta(const quint8* m, quint16 l, quint8& s) { return parseByte(m, l, CMD_GET_DENOISE_STA, s); }
int H::hidCmdParseSetDenoiseSta(const quint8* m, quint16 l, quint8& r) { return hidCmdParseSet(m, l, r, CMD_SET_DENOISE_STA); }
int H::hidCmdParseSetMicSwitch(const quint8* m, quint16 l, quint8& r) { return hidCmdParseSet(m, l, r, CMD_SET_MIC_SWITCH); }
int H::hidCmdParseGetMusicMode(const quint8* m, quint16 l, MusicMode& o) { return parseByte(m, l, CMD_GET_MUSIC_MODE, o); }
int H::hidCmdParseSetMusicMode(const quint8* m, quint16 l, quint8& r) { return hidCmdParseSet(m, l, r, CMD_SET_MUSIC_MODE); }
int H::hidCmdParseGetMicCur(const quint8* m, quint16 l, quint8& o) { return parseByte(m, l, CMD_GET_MIC_CUR, o); }
int H::hidCmdParseSetMicMuteSta(const quint8* m, quint16 l, quint8& r) { return hidCmdParseSet(m, l, r, CMD_SET_MIC_MUTE_STA); }
int H::hidCmdParseGetMicMuteSta(const quint8* m, quint16 l, quint8& o) { return parseByte(m, l, CMD_GET_MIC_MUTE_STA, o); }
int H::hidCmdParseSetAudioAgcSta(const quint8* m, quint16 l, quint8& r) { return hidCmdParseSet(m, l, r, CMD_SET_AUDIO_AGC_STA); }
int H::hidCmdParseGetAudioAgcSta(const quint8* m, quint16 l, quint8& o) { return parseByte(m, l, CMD_GET_AUDIO_AGC_STA, o); }
int H::hidCmdParseSetAudioInputGain(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_AUDIO_INPUT_GAIN);
}
int H::hidCmdParseGetAudioInputGain(const quint8* m, quint16 l, qint8& o)
{
    return parseByte(m, l, CMD_GET_AUDIO_INPUT_GAIN, o);
}
int H::hidCmdParseSetAudioOutputVolume(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_AUDIO_OUTPUT_VOLUME);
}

// ---- motor and gimbal ----

int H::hidCmdSendGetMotorPos(UsbHidCtrl* c, MotorType m, SEND_ARGS)
{
    return send(c, mh(CMD_GET_MOTOR_POS), {quint8(m)}, PASS);
}
int H::hidCmdSendSetMotorPos(UsbHidCtrl* c, MotorType m, float a, SEND_ARGS)
{
    return send(c, mh(CMD_SET_MOTOR_POS), motorFloat(m, a), PASS);
}
int H::hidCmdSendSetMotorRelativePos(UsbHidCtrl* c, MotorType m, float s, SEND_ARGS)
{
    return send(c, mh(CMD_SET_MOTOR_RELATIVE_POS), motorFloat(m, s), PASS);
}
int H::hidCmdSendGetMotorSpeed(UsbHidCtrl* c, MotorType m, SEND_ARGS)
{
    return send(c, mh(CMD_GET_MOTOR_SPEED), {quint8(m)}, PASS);
}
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
int H::hidCmdSendSetGimbalMode(UsbHidCtrl* c, GimbalMode m, SEND_ARGS)
{
    return send(c, mh(CMD_SET_GIMBAL_MODE), {quint8(m)}, PASS);
}
int H::hidCmdSendGetGimbalMode(UsbHidCtrl* c, SEND_ARGS) { return send(c, mh(CMD_GET_GIMBAL_MODE), {}, PASS); }
int H::hidCmdSendSetGimbalFollowSpeed(UsbHidCtrl* c, GimbalFollowSpeed s, SEND_ARGS)
{
    return send(c, mh(CMD_SET_GIMBAL_FOLLOW_SPEED), {quint8(s)}, PASS);
}
int H::hidCmdSendGetGimbalFollowSpeed(UsbHidCtrl* c, SEND_ARGS)
{
    return send(c, mh(CMD_GET_GIMBAL_FOLLOW_SPEED), {}, PASS);
}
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
int H::hidCmdSendGetMotorEnable(UsbHidCtrl* c, quint8 m, SEND_ARGS)
{
    return send(c, mh(CMD_GET_MOTOR_ENABLE), {m}, PASS);
}
int H::hidCmdSendResetGimbal(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_RESET_GIMBAL, {}, PASS); }
int H::hidCmdSendGetMotorPowerOnDefaultPosMode(UsbHidCtrl* c, SEND_ARGS)
{
    return send(c, CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE, {}, PASS);
}
int H::hidCmdSendSetMotorPowerOnDefaultPosMode(UsbHidCtrl* c, DefaultPosMode m, SEND_ARGS)
{
    return send(c, CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE, {quint8(m)}, PASS);
}
int H::hidCmdSendGetMotorPresetPosMode(UsbHidCtrl* c, quint8 preset, SEND_ARGS)
{
    return send(c, CMD_GET_MOTOR_PRESET_POS_MODE, {preset}, PASS);
}
int H::hidCmdSendSetMotorPresetPosMode(UsbHidCtrl* c, quint8 preset, DefaultPosMode m, SEND_ARGS)
{
    return send(c, CMD_SET_MOTOR_PRESET_POS_MODE, {preset, quint8(m)}, PASS);
}
int H::hidCmdSendSetMotorDefaultPos(UsbHidCtrl* c, SEND_ARGS) { return send(c, CMD_SET_MOTOR_DEFAULT_POS, {}, PASS); }
int H::hidCmdSendSetMotorPresetPos(UsbHidCtrl* c, quint8 preset, SEND_ARGS)
{
    return send(c, CMD_SET_MOTOR_PRESET_POS, {preset}, PASS);
}
int H::hidCmdSendSetRemotePairingSta(UsbHidCtrl* c, quint8 s, SEND_ARGS)
{
    return send(c, CMD_SET_REMOTE_PAIRING_STA, {s}, PASS);
}
int H::hidCmdSendGetRemotePairingSta(UsbHidCtrl* c, SEND_ARGS)
{
    return send(c, CMD_GET_REMOTE_PAIRING_STA, {}, PASS);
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
int H::hidCmdParseSetGimbalFollowSpeed(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_GIMBAL_FOLLOW_SPEED);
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
int H::hidCmdParseResetGimbal(const quint8* m, quint16 l, quint8& r) { return hidCmdParseSet(m, l, r, CMD_RESET_GIMBAL); }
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
int H::hidCmdParseSetMotorPowerOnDefaultPosMode(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE);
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
int H::hidCmdParseSetMotorPresetPosMode(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_MOTOR_PRESET_POS_MODE);
}
int H::hidCmdParseSetMotorDefaultPos(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_MOTOR_DEFAULT_POS);
}
int H::hidCmdParseSetMotorPresetPos(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_MOTOR_PRESET_POS);
}
int H::hidCmdParseSetRemotePairingSta(const quint8* m, quint16 l, quint8& r)
{
    return hidCmdParseSet(m, l, r, CMD_SET_REMOTE_PAIRING_STA);
}
int H::hidCmdParseGetRemotePairingSta(const quint8* m, quint16 l, quint8& s)
{
    return parseByte(m, l, CMD_GET_REMOTE_PAIRING_STA, s);
}
