// Every HID parse operation on arbitrary messages. The first input byte selects the
// parser; unless its top bit is set, the message's head is stamped with the parser's
// own head (keeping the input's device-type bits) so that the payload decoding is
// reached. The message lives in a buffer of exactly its length.
#include "HIDOldCmdHelper.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using H = VnHidCmdHelper;
using V1 = VnHidCmdV1Helper;

namespace {

// Ties a command head to a parser call, so that parsers with quite different output parameters can
// sit in one table. Each parse function creates its own outputs, hands them to the real parser by
// reference and drops them on return, so no result is carried from one call or one input to the
// next. Nothing compares the decoded values with an expectation; a row only makes the parser read
// the message.
struct Entry {
    // Used twice for a selected row: its four bytes are written over the start of the message when
    // stamping is on, and it is passed to hidCmdParseSet as the head to parse against. A row with
    // the wrong head still compiles and runs, but its stamped messages then carry another
    // command's head, and the parser may turn them away before it looks at the payload.
    VnHidCmdV2Head head;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    // A lambda with a capture would not fit here, so anything a parser needs beyond the message
    // and its length has to be created inside the lambda. The pointer may be null, and then the
    // length is 0.
    int (*parse)(const quint8*, quint16);
};

// The position of a row is part of the input format, because the selector byte counts rows from
// the top: 0x02 runs the third row, hidCmdParseGetVer, with a stamped head, and 0x82 runs the same
// row on the bytes as they came. Inserting, removing or moving a row makes saved inputs run other
// parsers than before. A head may occur twice: CMD_GET_VER serves both hidCmdParseSet and
// hidCmdParseGetVer, and CMD_GET_GESTURE_RECOG_STA serves two overloads. In the
// CMD_GET_SSID_HISTORY row, a1 starts as the size of buf2, so change both together.
const Entry kV2[] = {
    {H::CMD_GET_VER, [](const quint8* m, quint16 l) { quint8 a0{}; const VnHidCmdV2Head a1{}; return H::hidCmdParseSet(m, l, a0, a1); }},
    {H::CMD_GET_SN, [](const quint8* m, quint16 l) { LibDeviceType_e a0{}; QString a1{}; return H::hidCmdParseGetSn(m, l, a0, a1); }},
    {H::CMD_GET_VER, [](const quint8* m, quint16 l) { LibDeviceType_e a0{}; quint16 a1{}; return H::hidCmdParseGetVer(m, l, a0, a1); }},
    {H::CMD_SET_FACTORY_RESET, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetFactoryReset(m, l, a0); }},
    {H::CMD_GET_FUNC_STA, [](const quint8* m, quint16 l) { quint32 a0{}; return H::hidCmdParseGetFuncSta(m, l, a0); }},
    {H::CMD_GET_HID_STATUS, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetHidStatus(m, l, a0); }},
    {H::CMD_SET_DEVICE_VER, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetDeviceVer(m, l, a0); }},
    {H::CMD_GET_DEVICE_VER, [](const quint8* m, quint16 l) { quint8 a0{}; QString a1{}; return H::hidCmdParseGetDeviceVer(m, l, a0, a1); }},
    {H::CMD_SET_DEVICE_ALIAS, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetDeviceAlias(m, l, a0); }},
    {H::CMD_GET_DEVICE_ALIAS, [](const quint8* m, quint16 l) { quint8 a0{}; QString a1{}; return H::hidCmdParseGetDeviceAlias(m, l, a0, a1); }},
    {H::CMD_SET_DEVICE_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetDeviceMode(m, l, a0); }},
    {H::CMD_GET_DEVICE_MODE, [](const quint8* m, quint16 l) { DeviceMode a0{}; return H::hidCmdParseGetDeviceMode(m, l, a0); }},
    {H::CMD_SET_REBOOT, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetReboot(m, l, a0); }},
    {H::CMD_GET_BATTERY_LEVEL, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetBatteryLevel(m, l, a0); }},
    {H::CMD_SET_AUTO_SHUTDOWN_TIME, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetAutoShutdown(m, l, a0); }},
    {H::CMD_GET_AUTO_SHUTDOWN_TIME, [](const quint8* m, quint16 l) { bool a0{}; quint16 a1{}; return H::hidCmdParseGetAutoShutdown(m, l, a0, a1); }},
    {H::CMD_GET_CHARGE_STA, [](const quint8* m, quint16 l) { ChargeSta a0{}; return H::hidCmdParseGetChargeSta(m, l, a0); }},
    {H::CMD_SET_AUTO_POWER_ON, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetAutoPowerOn(m, l, a0); }},
    {H::CMD_GET_AUTO_POWER_ON, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetAutoPowerOn(m, l, a0); }},
    {H::CMD_SET_POWER_MANAGE_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetPowerMngMode(m, l, a0); }},
    {H::CMD_GET_POWER_MANAGE_MODE, [](const quint8* m, quint16 l) { PowerMngMode a0{}; return H::hidCmdParseGePowerMngMode(m, l, a0); }},
    {H::CMD_SET_RTC_TIME, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetRtcTime(m, l, a0); }},
    {H::CMD_GET_RTC_TIME, [](const quint8* m, quint16 l) { quint8 a0{}; QString a1{}; return H::hidCmdParseGetRtcTime(m, l, a0, a1); }},
    {H::CMD_SET_START_UPG_DEVICE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetStartUpgDevice(m, l, a0); }},
    {H::CMD_SET_START_UPG_MASTER, [](const quint8* m, quint16 l) { LibDeviceType_e a0{}; quint8 a1{}; return H::hidCmdParseSetStartUpgMaster(m, l, a0, a1); }},
    {H::CMD_SET_END_UPG_MASTER, [](const quint8* m, quint16 l) { LibDeviceType_e a0{}; quint8 a1{}; return H::hidCmdParseSetEndUpgMaster(m, l, a0, a1); }},
    {H::CMD_SET_END_UPG_DEVICE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetEndUpgDevice(m, l, a0); }},
    {H::CMD_GET_DEVICE_UPG_STA, [](const quint8* m, quint16 l) { DeviceUpgSta a0{}; return H::hidCmdParseGetDeviceUpgSta(m, l, a0); }},
    {H::CMD_GET_SD_INFO, [](const quint8* m, quint16 l) { quint8 a0{}; SdInfo a1{}; return H::hidCmdParseGetSdInfo(m, l, a0, a1); }},
    {H::CMD_SET_SD_FORMAT, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetSdFormat(m, l, a0, a1); }},
    {H::CMD_SET_SD_RECORD_INFO, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetSdRecordInfo(m, l, a0, a1); }},
    {H::CMD_GET_SD_RECORD_INFO, [](const quint8* m, quint16 l) { quint8 a0{}; SdRecordInfo a1{}; return H::hidCmdParseGetSdRecordInfo(m, l, a0, a1); }},
    {H::CMD_SET_SD_RECORD_STA, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetSdRecordSta(m, l, a0, a1); }},
    {H::CMD_GET_SD_RECORD_STA, [](const quint8* m, quint16 l) { quint8 a0{}; bool a1{}; return H::hidCmdParseGetSdRecordSta(m, l, a0, a1); }},
    {H::CMD_GET_SD_RECORD_ERR_INFO, [](const quint8* m, quint16 l) { quint8 a0{}; SdRecordErrType a1{}; return H::hidCmdParseGetSdRecordErr(m, l, a0, a1); }},
    {H::CMD_GET_SD_RECORD_RUN_DURATION, [](const quint8* m, quint16 l) { quint8 a0{}; quint32 a1{}; return H::hidCmdParseGetSdRecordRunDuration(m, l, a0, a1); }},
    {H::CMD_SET_SD_RECORD_MAX_DURATION, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetSdRecordMaxDuration(m, l, a0, a1); }},
    {H::CMD_GET_SD_RECORD_MAX_DURATION, [](const quint8* m, quint16 l) { quint8 a0{}; quint16 a1{}; return H::hidCmdParseGetSdRecordMaxDuration(m, l, a0, a1); }},
    {H::CMD_GET_SD_RECORD_SUPPORT_VIDEO_PARAM, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; QList<SupportVideoParam> a2{}; return H::hidCmdParseGetSdRecordSupportVideoParam(m, l, a0, a1, a2); }},
    {H::CMD_GET_HAS_PASSWD, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetHasPasswd(m, l, a0); }},
    {H::CMD_GET_WIFI_LIST, [](const quint8* m, quint16 l) { ScanWifiInfo a0{}; return H::hidCmdParseGetWifiList(m, l, a0); }},
    {H::CMD_SET_CONN_WIFI, [](const quint8* m, quint16 l) { WifiConnType a0{}; return H::hidCmdParseSetConnWifi(m, l, a0); }},
    {H::CMD_GET_CUR_WIFI_DBM, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetCurWifiDbm(m, l, a0); }},
    {H::CMD_SET_DEL_CUR_WIFI, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetDelCurWifi(m, l, a0); }},
    {H::CMD_SET_DISCONN_CUR_WIFI, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetDisconnCurWifi(m, l, a0); }},
    {H::CMD_GET_AP_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetApSta(m, l, a0); }},
    {H::CMD_SET_AP_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetApSta(m, l, a0); }},
    {H::CMD_GET_SSID_HISTORY, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1 = 32; quint8 buf2[32] = {}; return H::hidCmdParseGetSsidHistory(m, l, a0, a1, buf2); }},
    {H::CMD_GET_STA_INFO, [](const quint8* m, quint16 l) { NetStaInfo a0{}; return H::hidCmdParseGetStaInfo(m, l, a0); }},
    {H::CMD_SET_START_RTMP_PUSH, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetStartRtmpPush(m, l, a0, a1); }},
    {H::CMD_SET_START_RTSP_PUSH, [](const quint8* m, quint16 l) { quint8 a0{}; QString a1{}; quint8 a2{}; return H::hidCmdParseSetStartRtspPush(m, l, a0, a1, a2); }},
    {H::CMD_SET_STREAM_PUSH_OFF, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; quint8 a2{}; return H::hidCmdParseSetStreamPushOff(m, l, a0, a1, a2); }},
    {H::CMD_GET_STREAM_PUSH_STA, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; quint8 a2{}; return H::hidCmdParseGetStreamPushSta(m, l, a0, a1, a2); }},
    {H::CMD_GET_STREAM_PUSH_URL, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; quint8 a2{}; QString a3{}; return H::hidCmdParseGetStreamPushUrl(m, l, a0, a1, a2, a3); }},
    {H::CMD_GET_STREAM_PUSH_INFO, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; quint8 a2{}; StartStreamPushInfo a3{}; return H::hidCmdParseGetStreamPushInfo(m, l, a0, a1, a2, a3); }},
    {H::CMD_GET_DENOISE_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetDenoiseSta(m, l, a0); }},
    {H::CMD_SET_DENOISE_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetDenoiseSta(m, l, a0); }},
    {H::CMD_SET_MIC_SWITCH, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMicSwitch(m, l, a0); }},
    {H::CMD_GET_MUSIC_MODE, [](const quint8* m, quint16 l) { MusicMode a0{}; return H::hidCmdParseGetMusicMode(m, l, a0); }},
    {H::CMD_SET_MUSIC_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMusicMode(m, l, a0); }},
    {H::CMD_GET_MIC_CUR, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetMicCur(m, l, a0); }},
    {H::CMD_SET_MIC_MUTE_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMicMuteSta(m, l, a0); }},
    {H::CMD_GET_MIC_MUTE_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetMicMuteSta(m, l, a0); }},
    {H::CMD_SET_AUDIO_AGC_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetAudioAgcSta(m, l, a0); }},
    {H::CMD_GET_AUDIO_AGC_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetAudioAgcSta(m, l, a0); }},
    {H::CMD_SET_AUDIO_INPUT_GAIN, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetAudioInputGain(m, l, a0); }},
    {H::CMD_GET_AUDIO_INPUT_GAIN, [](const quint8* m, quint16 l) { qint8 a0{}; return H::hidCmdParseGetAudioInputGain(m, l, a0); }},
    {H::CMD_SET_AUDIO_OUTPUT_VOLUME, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetAudioOutputVolume(m, l, a0); }},
    {H::CMD_GET_MOTOR_POS, [](const quint8* m, quint16 l) { MotorType a0{}; float a1{}; float a2{}; return H::hidCmdParseGetMotorPos(m, l, a0, a1, a2); }},
    {H::CMD_SET_MOTOR_POS, [](const quint8* m, quint16 l) { MotorType a0{}; quint8 a1{}; return H::hidCmdParseSetMotorPos(m, l, a0, a1); }},
    {H::CMD_SET_MOTOR_RELATIVE_POS, [](const quint8* m, quint16 l) { MotorType a0{}; quint8 a1{}; return H::hidCmdParseSetMotorRelativePos(m, l, a0, a1); }},
    {H::CMD_GET_MOTOR_SPEED, [](const quint8* m, quint16 l) { MotorType a0{}; float a1{}; float a2{}; return H::hidCmdParseGetMotorSpeed(m, l, a0, a1, a2); }},
    {H::CMD_SET_MOTOR_SPEED, [](const quint8* m, quint16 l) { MotorType a0{}; quint8 a1{}; return H::hidCmdParseSetMotorSpeed(m, l, a0, a1); }},
    {H::CMD_SET_MOTOR_RUNNING, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMotorRunning(m, l, a0); }},
    {H::CMD_SET_GIMBAL_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetGimbalMode(m, l, a0); }},
    {H::CMD_GET_GIMBAL_MODE, [](const quint8* m, quint16 l) { GimbalMode a0{}; return H::hidCmdParseGetGimbalMode(m, l, a0); }},
    {H::CMD_SET_GIMBAL_FOLLOW_SPEED, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetGimbalFollowSpeed(m, l, a0); }},
    {H::CMD_GET_GIMBAL_FOLLOW_SPEED, [](const quint8* m, quint16 l) { GimbalFollowSpeed a0{}; return H::hidCmdParseGetGimbalFollowSpeed(m, l, a0); }},
    {H::CMD_GET_MOTOR_SOFT_LIMIT, [](const quint8* m, quint16 l) { MotorType a0{}; quint8 a1{}; return H::hidCmdParseGetMotorSoftLimit(m, l, a0, a1); }},
    {H::CMD_SET_MOTOR_ENABLE, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetMotorEnable(m, l, a0, a1); }},
    {H::CMD_GET_MOTOR_ENABLE, [](const quint8* m, quint16 l) { quint8 a0{}; bool a1{}; return H::hidCmdParseGetMotorEnable(m, l, a0, a1); }},
    {H::CMD_RESET_GIMBAL, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseResetGimbal(m, l, a0); }},
    {H::CMD_GET_MOTOR_POWER_ON_DEFAULT_POS_MODE, [](const quint8* m, quint16 l) { DefaultPosMode a0{}; float a1{}; float a2{}; float a3{}; return H::hidCmdParseGetMotorPowerOnDefaultPosMode(m, l, a0, a1, a2, a3); }},
    {H::CMD_SET_MOTOR_POWER_ON_DEFAULT_POS_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMotorPowerOnDefaultPosMode(m, l, a0); }},
    {H::CMD_GET_MOTOR_PRESET_POS_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; DefaultPosMode a1{}; float a2{}; float a3{}; float a4{}; return H::hidCmdParseGetMotorPresetPosMode(m, l, a0, a1, a2, a3, a4); }},
    {H::CMD_SET_MOTOR_PRESET_POS_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMotorPresetPosMode(m, l, a0); }},
    {H::CMD_SET_MOTOR_DEFAULT_POS, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMotorDefaultPos(m, l, a0); }},
    {H::CMD_SET_MOTOR_PRESET_POS, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMotorPresetPos(m, l, a0); }},
    {H::CMD_SET_REMOTE_PAIRING_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetRemotePairingSta(m, l, a0); }},
    {H::CMD_GET_REMOTE_PAIRING_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetRemotePairingSta(m, l, a0); }},
    {H::CMD_GET_DEVICE_POSTURE_MODE, [](const quint8* m, quint16 l) { DevicePostureMode a0{}; return H::hidCmdParseGetDevicePostureMode(m, l, a0); }},
    {H::CMD_SYNC_DEVICE_POSTURE_MODE, [](const quint8* m, quint16 l) { DevicePostureMode a0{}; return H::hidCmdParseSyncDevicePostureMode(m, l, a0); }},
    {H::CMD_GET_PRIVACY_TRIGGER_TIME, [](const quint8* m, quint16 l) { quint32 a0{}; return H::hidCmdParseGetPrivacyTriggerTime(m, l, a0); }},
    {H::CMD_SET_PRIVACY_TRIGGER_TIME, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetPrivacyTriggerTime(m, l, a0); }},
    {H::CMD_SET_LIGHT_RGB_SWITCH, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetLightRgbSwitch(m, l, a0, a1); }},
    {H::CMD_GET_LIGHT_RGB_SWITCH, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; quint8 a2{}; quint8 a3{}; return H::hidCmdParseGetLightRgbSwitch(m, l, a0, a1, a2, a3); }},
    {H::CMD_SET_LIGHT_RGB_COLOR, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetLightRgbColor(m, l, a0, a1); }},
    {H::CMD_GET_LIGHT_RGB_COLOR, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; quint8 a2{}; quint8 a3{}; return H::hidCmdParseGetLightRgbColor(m, l, a0, a1, a2, a3); }},
    {H::CMD_SET_LIGHT_RGB_BRIGHTNESS, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetLightRgbBrightness(m, l, a0, a1); }},
    {H::CMD_GET_LIGHT_RGB_BRIGHTNESS, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseGetLightRgbBrightness(m, l, a0, a1); }},
    {H::CMD_SET_LIGHT_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetLightMode(m, l, a0, a1); }},
    {H::CMD_GET_LIGHT_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; RepairLightMode a1{}; return H::hidCmdParseGetLightMode(m, l, a0, a1); }},
    {H::CMD_GET_LIGHT_ADJUST_ALLOW_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetLightAdjustAllowSta(m, l, a0); }},
    {H::CMD_SET_LIGHT_LIMIT_BRIGHTNESS, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetLightLimitBrightness(m, l, a0, a1); }},
    {H::CMD_GET_LIGHT_LIMIT_BRIGHTNESS, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseGetLightLimitBrightness(m, l, a0, a1); }},
    {H::CMD_SET_LIGHT_PALETTE_COLOR, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetLightPaletteColor(m, l, a0); }},
    {H::CMD_GET_LIGHT_PALETTE_COLOR, [](const quint8* m, quint16 l) { HidHslColor a0{}; return H::hidCmdParseGetLightPaletteColor(m, l, a0); }},
    {H::CMD_SET_LIGHT_COLOR_TYPE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetLightColorType(m, l, a0); }},
    {H::CMD_GET_LIGHT_COLOR_TYPE, [](const quint8* m, quint16 l) { LightColorType a0{}; return H::hidCmdParseGetLightColorType(m, l, a0); }},
    {H::CMD_GET_LIGHT_FAVORITE_COLOR, [](const quint8* m, quint16 l) { QList<HidHslColor> a0{}; return H::hidCmdParseGetLightFavoriteColor(m, l, a0); }},
    {H::CMD_SET_LIGHT_FAVORITE_COLOR_SAVE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetLightFavoriteColorSave(m, l, a0); }},
    {H::CMD_SET_LIGHT_FAVORITE_COLOR_DEL, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetLightFavoriteColorDel(m, l, a0); }},
    {H::CMD_SET_KEY_SHORT_FUNC, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseSetKeyShortFunc(m, l, a0, a1); }},
    {H::CMD_GET_KEY_SHORT_FUNC, [](const quint8* m, quint16 l) { quint8 a0{}; quint8 a1{}; return H::hidCmdParseGetKeyShortFunc(m, l, a0, a1); }},
    {H::CMD_SET_FOCUS_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetFocusMode(m, l, a0); }},
    {H::CMD_SET_METER_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMeterMode(m, l, a0); }},
    {H::CMD_SET_OSD_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetOsdSta(m, l, a0); }},
    {H::CMD_SET_WB_LOCK_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetWbLockSta(m, l, a0); }},
    {H::CMD_SET_EV_LOCK_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetEvLockSta(m, l, a0); }},
    {H::CMD_SET_FOCUS_LOCK_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetFocusLockSta(m, l, a0); }},
    {H::CMD_SET_HDR_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetHdrSta(m, l, a0); }},
    {H::CMD_SET_LOW_LIGHT_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetLowLightSta(m, l, a0); }},
    {H::CMD_SET_LUT3D_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetLut3dMode(m, l, a0); }},
    {H::CMD_SET_HDMI_VIDEO_DIR, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetHdmiVideoDir(m, l, a0); }},
    {H::CMD_SET_MULTI_SPECTRAL, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMultiSpectral(m, l, a0); }},
    {H::CMD_SET_MULTI_SPECTRAL_FUNC, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetMultiSpectralFunc(m, l, a0); }},
    {H::CMD_SET_WB_FINE_TUNE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetWbFineTune(m, l, a0); }},
    {H::CMD_SET_VIDEO_FILTER_INTENSITY, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetVideoFilterIntensity(m, l, a0); }},
    {H::CMD_SET_UVC_VIDEO_DIR, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetUvcVideoDir(m, l, a0); }},
    {H::CMD_SET_POWER_LINE_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetPowerLineMode(m, l, a0); }},
    {H::CMD_GET_FOCUS_MODE, [](const quint8* m, quint16 l) { FocusMode a0{}; SquareInfo a1{}; return H::hidCmdParseGetFocusMode(m, l, a0, a1); }},
    {H::CMD_GET_METER_MODE, [](const quint8* m, quint16 l) { FocusMode a0{}; SquareInfo a1{}; return H::hidCmdParseGetMeterMode(m, l, a0, a1); }},
    {H::CMD_GET_OSD_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetOsdSta(m, l, a0); }},
    {H::CMD_GET_REVERSE_STA, [](const quint8* m, quint16 l) { ReverseType a0{}; quint8 a1{}; return H::hidCmdParseGetReverseSta(m, l, a0, a1); }},
    {H::CMD_SET_REVERSE_STA, [](const quint8* m, quint16 l) { ReverseType a0{}; quint8 a1{}; return H::hidCmdParseSetReverseSta(m, l, a0, a1); }},
    {H::CMD_GET_WB_LOCK_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetWbLockSta(m, l, a0); }},
    {H::CMD_GET_EV_LOCK_STA, [](const quint8* m, quint16 l) { quint8 a0{}; quint32 a1{}; return H::hidCmdParseGetEvLockSta(m, l, a0, a1); }},
    {H::CMD_GET_FOCUS_LOCK_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetFocusLockSta(m, l, a0); }},
    {H::CMD_GET_HDR_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetHdrSta(m, l, a0); }},
    {H::CMD_GET_LOW_LIGHT_STA, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetLowLightSta(m, l, a0); }},
    {H::CMD_GET_LUT3D_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetLut3dMode(m, l, a0); }},
    {H::CMD_GET_UVC_SUPPORT_ZOOM_PARAM, [](const quint8* m, quint16 l) { quint8 a0{}; QList<SupportZoomParam> a1{}; return H::hidCmdParseGetUvcSupportZoomParam(m, l, a0, a1); }},
    {H::CMD_GET_HDMI_VIDEO_DIR, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetHdmiVideoDir(m, l, a0); }},
    {H::CMD_GET_HDMI_CONNECT_STATUS, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetHdmiConnectStatus(m, l, a0); }},
    {H::CMD_GET_MULTI_SPECTRAL, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetMultiSpectral(m, l, a0); }},
    {H::CMD_GET_MULTI_SPECTRAL_FUNC, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetMultiSpectralFunc(m, l, a0); }},
    {H::CMD_GET_WB_FINE_TUNE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetWbFineTune(m, l, a0); }},
    {H::CMD_GET_VIDEO_FILTER_INTENSITY, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetVideoFilterIntensity(m, l, a0); }},
    {H::CMD_GET_UVC_VIDEO_DIR, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetUvcVideoDir(m, l, a0); }},
    {H::CMD_GET_POWER_LINE_MODE, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetPowerLineMode(m, l, a0); }},
    {H::CMD_GET_UVC_SUPPORT_VIDEO_PARAM, [](const quint8* m, quint16 l) { quint8 a0{}; QList<SupportVideoParam> a1{}; return H::hidCmdParseGetUvcSupportVideoParam(m, l, a0, a1); }},
    {H::CMD_GET_TARGET_TRACK, [](const quint8* m, quint16 l) { TargetTrackMode a0{}; float a1{}; float a2{}; float a3{}; return H::hidCmdParseGetTargetTrack(m, l, a0, a1, a2, a3); }},
    {H::CMD_SET_TARGET_TRACK, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetTargetTrack(m, l, a0); }},
    {H::CMD_GET_OBJECT_TRACK, [](const quint8* m, quint16 l) { ObjectTrackMode a0{}; quint8 a1{}; float a2{}; float a3{}; float a4{}; float a5{}; float a6{}; return H::hidCmdParseGetObjectTrack(m, l, a0, a1, a2, a3, a4, a5, a6); }},
    {H::CMD_SET_OBJECT_TRACK, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetObjectTrack(m, l, a0); }},
    {H::CMD_GET_OBJECT_TRACK_REPORT, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseGetObjectTrackReport(m, l, a0); }},
    {H::CMD_SET_OBJECT_TRACK_REPORT, [](const quint8* m, quint16 l) { quint8 a0{}; return H::hidCmdParseSetObjectTrackReport(m, l, a0); }},
    {H::CMD_GET_GESTURE_RECOG_STA, [](const quint8* m, quint16 l) { GestureType a0{}; quint8 a1{}; return H::hidCmdParseGetGestureRecogSta(m, l, a0, a1); }},
    {H::CMD_GET_GESTURE_RECOG_STA, [](const quint8* m, quint16 l) { GestureType a0{}; quint8 a1{}; quint8 a2{}; return H::hidCmdParseGetGestureRecogSta(m, l, a0, a1, a2); }},
    {H::CMD_SET_GESTURE_RECOG_STA, [](const quint8* m, quint16 l) { GestureType a0{}; quint8 a1{}; return H::hidCmdParseSetGestureRecogSta(m, l, a0, a1); }},

};

// The counterpart of Entry for the other head type. It is a type of its own because the heads
// differ: here protocolId, group and cmd are the bytes that matter for stamping, in that order,
// with no type byte between the first two, so group and cmd sit one place earlier in the message
// than they do for Entry.
struct V1Entry {
    VnHidCmdV1Head head;
    int (*parse)(const quint8*, quint16);
};

const V1Entry kV1[] = {
    {V1::CMD_GET_VER, [](const quint8* m, quint16 l) { QList<quint32> v; return V1::hidCmdParseGetVer(m, l, v); }},
    {V1::CMD_GET_SN, [](const quint8* m, quint16 l) { QString s; return V1::hidCmdParseGetSn(m, l, s); }},
    {V1::CMD_SET_FACTORY_RESET, [](const quint8* m, quint16 l) { quint8 c; return V1::hidCmdParseSetFactoryReset(m, l, c); }},
    {V1::CMD_GET_WB_LOCK_STA, [](const quint8* m, quint16 l) { quint8 c; return V1::hidCmdParseGetWbLockSta(m, l, c); }},
    {V1::CMD_SET_WB_LOCK_STA, [](const quint8* m, quint16 l) { quint8 c; return V1::hidCmdParseSetWbLockSta(m, l, c); }},
    {V1::CMD_GET_EV_LOCK_STA, [](const quint8* m, quint16 l) { quint8 c; return V1::hidCmdParseGetEvLockSta(m, l, c); }},
    {V1::CMD_SET_EV_LOCK_STA, [](const quint8* m, quint16 l) { quint8 c; return V1::hidCmdParseSetEvLockSta(m, l, c); }},
    {V1::CMD_GET_FOCUS_LOCK_STA, [](const quint8* m, quint16 l) { quint8 c; return V1::hidCmdParseGetFocusLockSta(m, l, c); }},
    {V1::CMD_SET_FOCUS_LOCK_STA, [](const quint8* m, quint16 l) { quint8 c; return V1::hidCmdParseSetFocusLockSta(m, l, c); }},
};

}  // namespace

// Splits the input into one selector byte and a message, copies the message, optionally overwrites
// its head, and hands it to the chosen parser. For a row of kV2 the same message then goes through
// hidCmdParseSet as well. The harness keeps no state between calls, so a failing input can be
// replayed alone. There is no check on what the parsers return: a problem shows itself only as a
// crash or as a sanitizer report, so a build without sanitizers finds much less.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is the selector, so the message has size - 1 bytes, from 0 to 65535. The
    // upper limit is the largest length a quint16 can hold: an input of 65537 bytes would carry a
    // message of 65536, whose length would be cast to 0 below. An input of one byte is accepted
    // and gives an empty message, which is a case the parsers have to cope with.
    if (size < 1 || size > 65535 + 1)
        return 0;
    // One byte holds two independent choices: the low seven bits take part in picking the parser
    // and the top bit turns stamping off. Keeping them in one byte lets a single changed bit
    // switch a given message between stamped and raw while the parser stays the same.
    const uint8_t sel = data[0];
    // A copy is needed for two reasons. Stamping writes into the message, and the fuzzer's own
    // data must not be modified. The copy is also a heap block of its own, so a parser that reads
    // beyond the given length leaves that block, where AddressSanitizer can report it; a pointer
    // into data would only reveal reads past the end of the whole input.
    std::vector<quint8> msg(data + 1, data + size);
    // Loses nothing, because the size test above keeps the message at 65535 bytes or fewer.
    const quint16 len = static_cast<quint16>(msg.size());
    const size_t total = std::size(kV2) + std::size(kV1) + 1;
    const size_t index = (sel & 0x7F) % total;
    // True when the top bit is clear, so selector 0x05 stamps and 0x85 does not. Random bytes
    // seldom form the head a parser expects, so without stamping most runs would end at a head
    // check. The raw mode is still needed: it is what lets wrong protocol, group and command bytes
    // reach the parsers.
    const bool stamp = (sel & 0x80) == 0;
    if (index < std::size(kV2)) {
        const Entry& e = kV2[index];
        // Four bytes are written below, so a shorter message is left as it is rather than
        // extended. That avoids a write past the vector, and it also keeps lengths 0 to 3 in play,
        // so the parsers see messages too short to hold a whole head. Stamping never changes the
        // length, which is why len, taken earlier, remains correct.
        if (stamp && msg.size() >= 4) {
            msg[0] = e.head.protocolId;
            msg[1] = quint8((msg[1] & 0xE0) | e.head.type);
            // The second byte is shared between two fields. The mask 0xE0 keeps the top three bits
            // of the input, so the fuzzer can still vary them, and the head's type fills the low
            // five. For example, an input byte of 0xA7 with a type of 0x03 becomes 0xA0 | 0x03,
            // that is 0xA3. Writing the type alone would fix the top bits to whatever the table
            // holds and leave code that depends on them with a single value.
            msg[2] = e.head.group;
            msg[3] = e.head.cmd;
        }
        // For an empty vector data() may return either null or some other pointer that must not be
        // read. Passing null explicitly makes the empty case the same on every standard library,
        // and any read through it fails at once. The returned int is ignored, since arbitrary
        // bytes may rightly be accepted or refused.
        e.parse(msg.empty() ? nullptr : msg.data(), len);
        quint8 code = 0;
        // Every kV2 message is parsed a second time here, including those of the GET rows, so
        // hidCmdParseSet meets many different heads and payload lengths without needing rows of
        // its own. The first parser got a const pointer, so both calls see the same bytes. The
        // first row of the table also calls hidCmdParseSet, but with a value-initialised head;
        // here the expected head is the one that stamping used, so in a stamped message the
        // protocol, group and command bytes agree with it.
        H::hidCmdParseSet(msg.empty() ? nullptr : msg.data(), len, code, e.head);
    } else if (index < std::size(kV2) + std::size(kV1)) {
        const V1Entry& e = kV1[index - std::size(kV2)];
        if (stamp && msg.size() >= 3) {
            msg[0] = e.head.protocolId;
            msg[1] = e.head.group;
            msg[2] = e.head.cmd;
        }
        e.parse(msg.empty() ? nullptr : msg.data(), len);
    } else if (msg.size() >= 10) {
        (void)HIDOldCmdHelper::getVersionByParsePacket(msg.data());
    }
    // libFuzzer expects 0 for an input that was run normally, so a parser's refusal must not be
    // passed on as the result.
    return 0;
}
