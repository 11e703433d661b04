// Every head the helpers send, decoded by the simulated camera's own tables: each
// sender must reach the family and command its name promises. A head constant that
// points at another command, or at none, fails here.
#include "FamilyTable.h"
#include "HIDOldCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <set>

// Builds the lambda a row stores as its sender. The text goes after H::, so it starts with the
// function name, and commas inside the call's own parentheses do not split the macro argument,
// which lets a row pass a braced value such as SquareInfo{10, 20, 100, 50}.
#define S(call) [](UsbHidCtrl* c, HidCmdCallback cb) { return H::call; }
// Same lambda shape for the V1 helper, which is named in full; since both macros give the same
// signature, V1 and V2 rows fit one HeadRow type and one runHeads.
#define S1(call) [](UsbHidCtrl* c, HidCmdCallback cb) { return VnHidCmdV1Helper::call; }

namespace {

// These arguments live at namespace scope because the lambdas made by S capture nothing and could
// not use them as locals of the test. The two characters have no terminator; rows pass the length
// 2 beside the array, so the two must change together.
const quint8 kSsid[] = {'A', 'B'};
// Eight bytes without a terminator, matching the 8 that the Wi-Fi row passes after the 2 for
// kSsid.
const quint8 kKey[] = {'k', 'e', 'y', '1', '2', '3', '4', '5'};
const quint8 kZero[6] = {};
// Shared by the palette row and the rows that save and delete a favourite. The first value, 300,
// does not fit in one byte.
const HidHslColor violet{300, 80, 50};
// Filled by position, so the values depend on the order in which SdRecordInfo declares its fields;
// moving a field there may change what the record row sends without a compile error.
const SdRecordInfo rec = {1, 2, 128000, 1920, 1080, 8000000, 30, 2};
// Thirty characters, which alone is more than the 24 payload bytes one V2 report holds, while
// runHeads still expects a single decoded request. The host is in the reserved .invalid domain, so
// it does not name a real server.
const QString url30 = QStringLiteral("rtmp://sim.invalid/live/abcdef");

// Makes the argument of the two push rows. It is called from inside their lambdas, so the object
// is built when the row is sent and lives until that call ends.
StartStreamPushInfo pushInfo(const QString& url)
{
    StartStreamPushInfo i;
    // The same 1 and 2 that the rows for stopping a push and for reading its state, address and
    // info pass as separate arguments.
    i.pushField1 = 1;
    i.pushField2 = 2;
    i.url = url;
    return i;
}

// Ties one call to the command it must arrive as. The two texts have to match the wording of the
// camera's tables letter for letter, as they are compared for equality with what the camera
// recorded.
struct HeadRow {
    Sender send;
    const char* family;
    const char* function;
};

// Sends each row and checks what the camera decoded; the sender's text is the row name.
void runHeads(const std::vector<std::pair<std::string, HeadRow>>& rows, HidRig& rig)
{
    // The rows share one rig, so the camera is the same object from row to row and the order of
    // the table is the order of sending.
    for (const auto& [name, row] : rows) {
        // Drops the requests of earlier rows; without this the second row would find two entries
        // and the count below would fail.
        rig.camera->clearRequests();
        CallbackLog log;
        // The return value counts the bytes sent, so zero or a negative result fails. Row
        // arguments therefore have to be ones the sender accepts, such as a five-character version
        // or an alias within its length limit.
        EXPECT_GT(row.send(rig.ctrl.get(), log.callback()), 0) << name;
        const auto requests = rig.camera->requests();
        // Guards the index below. In a helper function a fatal assertion returns from the helper
        // alone: the remaining rows are skipped, but the calling test goes on with the line after
        // runHeads. A count of one also shows that a payload spread over several reports is
        // decoded as a single request.
        ASSERT_EQ(requests.size(), 1u) << name;
        // Family and function are checked apart and without stopping, so a head that lands in the
        // right family on the wrong command is reported as just that.
        EXPECT_EQ(requests[0].family, row.family) << name;
        EXPECT_EQ(requests[0].function, row.function) << name;
    }
}

}  // namespace

// The rows are grouped by family and sent in that order. Factory reset and reboot sit in the
// middle, so the simulated camera has to go on decoding requests after both. Argument values
// matter only as far as the sender accepts them, since the payload is not compared here. A new
// sender needs its row and a new count at the end of the test.
TEST(HidHeads, EveryV2SenderReachesItsCommand)
{
    // clang-format off
    const std::vector<std::pair<std::string, HeadRow>> rows = {
        {"hidCmdSendGetDenoiseSta", {S(hidCmdSendGetDenoiseSta(c, true, cb, T)), "audio", "get denoise"}},
        {"hidCmdSendSetDenoiseSta", {S(hidCmdSendSetDenoiseSta(c, 1, true, cb, T)), "audio", "set denoise"}},
        {"hidCmdSendSetMicSwitch", {S(hidCmdSendSetMicSwitch(c, 2, true, cb, T)), "audio", "set microphone switch"}},
        {"hidCmdSendSetMusicMode", {S(hidCmdSendSetMusicMode(c, MusicMode::Unprocessed, true, cb, T)), "audio", "set music mode"}},
        {"hidCmdSendGetMusicMode", {S(hidCmdSendGetMusicMode(c, true, cb, T)), "audio", "get music mode"}},
        {"hidCmdSendGetMicCur", {S(hidCmdSendGetMicCur(c, true, cb, T)), "audio", "get current microphone"}},
        {"hidCmdSendSetMicMuteSta", {S(hidCmdSendSetMicMuteSta(c, 1, true, cb, T)), "audio", "set mute"}},
        {"hidCmdSendGetMicMuteSta", {S(hidCmdSendGetMicMuteSta(c, true, cb, T)), "audio", "get mute"}},
        {"hidCmdSendSetAudioAgcSta", {S(hidCmdSendSetAudioAgcSta(c, 1, true, cb, T)), "audio", "set gain control"}},
        {"hidCmdSendGetAudioAgcSta", {S(hidCmdSendGetAudioAgcSta(c, true, cb, T)), "audio", "get gain control"}},
        {"hidCmdSendSetAudioInputGain", {S(hidCmdSendSetAudioInputGain(c, -6, true, cb, T)), "audio", "set input gain"}},
        {"hidCmdSendGetAudioInputGain", {S(hidCmdSendGetAudioInputGain(c, true, cb, T)), "audio", "get input gain"}},
        {"hidCmdSendSetAudioOutputVolume", {S(hidCmdSendSetAudioOutputVolume(c, 200, true, cb, T)), "audio", "set output volume"}},
        {"hidCmdSendGetMotorPos", {S(hidCmdSendGetMotorPos(c, MotorType::Yaw, true, cb, T)), "gimbal", "get motor position"}},
        {"hidCmdSendSetMotorPos", {S(hidCmdSendSetMotorPos(c, MotorType::Pitch, 1.5f, true, cb, T)), "gimbal", "set motor position"}},
        {"hidCmdSendSetMotorRelativePos", {S(hidCmdSendSetMotorRelativePos(c, MotorType::Roll, -2.25f, true, cb, T)), "gimbal", "move motor by"}},
        {"hidCmdSendGetMotorSpeed", {S(hidCmdSendGetMotorSpeed(c, MotorType::Yaw, true, cb, T)), "gimbal", "get motor speed"}},
        {"hidCmdSendSetMotorSpeed", {S(hidCmdSendSetMotorSpeed(c, MotorType::Yaw, 90.f, true, cb, T)), "gimbal", "set motor speed"}},
        {"hidCmdSendSetMotorRunning", {S(hidCmdSendSetMotorRunning(c, 1.5f, -2.25f, 90.f, true, cb, T)), "gimbal", "set motor running"}},
        {"hidCmdSendSetGimbalMode", {S(hidCmdSendSetGimbalMode(c, GimbalMode::Omnidirectional, true, cb, T)), "gimbal", "set gimbal mode"}},
        {"hidCmdSendGetGimbalMode", {S(hidCmdSendGetGimbalMode(c, true, cb, T)), "gimbal", "get gimbal mode"}},
        {"hidCmdSendSetGimbalFollowSpeed", {S(hidCmdSendSetGimbalFollowSpeed(c, GimbalFollowSpeed::High, true, cb, T)), "gimbal", "set follow speed"}},
        {"hidCmdSendGetGimbalFollowSpeed", {S(hidCmdSendGetGimbalFollowSpeed(c, true, cb, T)), "gimbal", "get follow speed"}},
        {"hidCmdSendGetMotorSoftLimit", {S(hidCmdSendGetMotorSoftLimit(c, MotorType(0), true, cb, T)), "gimbal", "get soft limit"}},
        {"hidCmdSendSetMotorEnable", {S(hidCmdSendSetMotorEnable(c, 2, true, true, cb, T)), "gimbal", "set motor enable"}},
        {"hidCmdSendGetMotorEnable", {S(hidCmdSendGetMotorEnable(c, 2, true, cb, T)), "gimbal", "get motor enable"}},
        {"hidCmdSendResetGimbal", {S(hidCmdSendResetGimbal(c, true, cb, T)), "gimbal", "reset gimbal"}},
        {"hidCmdSendGetMotorPowerOnDefaultPosMode", {S(hidCmdSendGetMotorPowerOnDefaultPosMode(c, true, cb, T)), "gimbal", "get power-on position mode"}},
        {"hidCmdSendSetMotorPowerOnDefaultPosMode", {S(hidCmdSendSetMotorPowerOnDefaultPosMode(c, DefaultPosMode::User, true, cb, T)), "gimbal", "set power-on position mode"}},
        {"hidCmdSendGetMotorPresetPosMode", {S(hidCmdSendGetMotorPresetPosMode(c, 4, true, cb, T)), "gimbal", "get preset mode"}},
        {"hidCmdSendSetMotorPresetPosMode", {S(hidCmdSendSetMotorPresetPosMode(c, 4, DefaultPosMode::None, true, cb, T)), "gimbal", "set preset mode"}},
        {"hidCmdSendSetMotorDefaultPos", {S(hidCmdSendSetMotorDefaultPos(c, true, cb, T)), "gimbal", "save default position"}},
        {"hidCmdSendSetMotorPresetPos", {S(hidCmdSendSetMotorPresetPos(c, 4, true, cb, T)), "gimbal", "save preset position"}},
        {"hidCmdSendSetRemotePairingSta", {S(hidCmdSendSetRemotePairingSta(c, 1, true, cb, T)), "gimbal", "set remote pairing"}},
        {"hidCmdSendGetRemotePairingSta", {S(hidCmdSendGetRemotePairingSta(c, true, cb, T)), "gimbal", "get remote pairing"}},
        {"hidCmdSendGetDevicePostureMode", {S(hidCmdSendGetDevicePostureMode(c, true, cb, T)), "interaction", "get posture"}},
        {"hidCmdSendGetPrivacyTriggerTime", {S(hidCmdSendGetPrivacyTriggerTime(c, true, cb, T)), "interaction", "get privacy time"}},
        {"hidCmdSendSetPrivacyTriggerTime", {S(hidCmdSendSetPrivacyTriggerTime(c, 1800, true, cb, T)), "interaction", "set privacy time"}},
        {"hidCmdSendSetLightRgbSwitch", {S(hidCmdSendSetLightRgbSwitch(c, 3, 2, 2, 2, true, cb, T)), "interaction", "set LED switch"}},
        {"hidCmdSendGetLightRgbSwitch", {S(hidCmdSendGetLightRgbSwitch(c, 3, true, cb, T)), "interaction", "get LED switch"}},
        {"hidCmdSendSetLightRgbColor", {S(hidCmdSendSetLightRgbColor(c, 3, 10, 20, 30, true, cb, T)), "interaction", "set LED colour"}},
        {"hidCmdSendGetLightRgbColor", {S(hidCmdSendGetLightRgbColor(c, 3, true, cb, T)), "interaction", "get LED colour"}},
        {"hidCmdSendSetLightRgbBrightness", {S(hidCmdSendSetLightRgbBrightness(c, 3, 77, true, cb, T)), "interaction", "set LED brightness"}},
        {"hidCmdSendGetLightRgbBrightness", {S(hidCmdSendGetLightRgbBrightness(c, 1, true, cb, T)), "interaction", "get LED brightness"}},
        {"hidCmdSendSetLightMode", {S(hidCmdSendSetLightMode(c, 3, RepairLightMode::Blue, true, cb, T)), "interaction", "set light mode"}},
        {"hidCmdSendGetLightMode", {S(hidCmdSendGetLightMode(c, 3, true, cb, T)), "interaction", "get light mode"}},
        {"hidCmdSendGetLightAdjustAllowSta", {S(hidCmdSendGetLightAdjustAllowSta(c, true, cb, T)), "interaction", "get light adjust allowed"}},
        {"hidCmdSendSetLightLimitBrightness", {S(hidCmdSendSetLightLimitBrightness(c, 3, 90, true, cb, T)), "interaction", "set brightness limit"}},
        {"hidCmdSendGetLightLimitBrightness", {S(hidCmdSendGetLightLimitBrightness(c, 3, true, cb, T)), "interaction", "get brightness limit"}},
        {"hidCmdSendSetLightPaletteColor", {S(hidCmdSendSetLightPaletteColor(c, violet, true, cb, T)), "interaction", "set palette colour"}},
        {"hidCmdSendGetLightPaletteColor", {S(hidCmdSendGetLightPaletteColor(c, true, cb, T)), "interaction", "get palette colour"}},
        {"hidCmdSendSetLightColorType", {S(hidCmdSendSetLightColorType(c, LightColorType(2), true, cb, T)), "interaction", "set colour type"}},
        {"hidCmdSendGetLightColorType", {S(hidCmdSendGetLightColorType(c, true, cb, T)), "interaction", "get colour type"}},
        {"hidCmdSendGetLightFavoriteColor", {S(hidCmdSendGetLightFavoriteColor(c, true, cb, T)), "interaction", "get favourite colours"}},
        {"hidCmdSendSetLightFavoriteColorSave", {S(hidCmdSendSetLightFavoriteColorSave(c, violet, true, cb, T)), "interaction", "save favourite colour"}},
        {"hidCmdSendSetLightFavoriteColorDel", {S(hidCmdSendSetLightFavoriteColorDel(c, violet, true, cb, T)), "interaction", "delete favourite colour"}},
        {"hidCmdSendSetKeyShortFunc", {S(hidCmdSendSetKeyShortFunc(c, 0, 2, true, cb, T)), "interaction", "set key function"}},
        {"hidCmdSendGetKeyShortFunc", {S(hidCmdSendGetKeyShortFunc(c, 0, true, cb, T)), "interaction", "get key function"}},
        {"hidCmdSendSetFocusMode", {S(hidCmdSendSetFocusMode(c, FocusMode::Custom, SquareInfo{10, 20, 100, 50}, true, cb, T)), "video", "set focus mode"}},
        {"hidCmdSendGetFocusMode", {S(hidCmdSendGetFocusMode(c, true, cb, T)), "video", "get focus mode"}},
        {"hidCmdSendSetMeterMode", {S(hidCmdSendSetMeterMode(c, FocusMode::Spot, SquareInfo{}, true, cb, T)), "video", "set meter mode"}},
        {"hidCmdSendGetMeterMode", {S(hidCmdSendGetMeterMode(c, true, cb, T)), "video", "get meter mode"}},
        {"hidCmdSendSetOsdSta", {S(hidCmdSendSetOsdSta(c, 1, true, cb, T)), "video", "set OSD"}},
        {"hidCmdSendGetOsdSta", {S(hidCmdSendGetOsdSta(c, true, cb, T)), "video", "get OSD"}},
        {"hidCmdSendGetReverseSta", {S(hidCmdSendGetReverseSta(c, ReverseType::Vertical, true, cb, T)), "video", "get reverse"}},
        {"hidCmdSendSetReverseSta", {S(hidCmdSendSetReverseSta(c, ReverseType::ReversePtz, 1, true, cb, T)), "video", "set reverse"}},
        {"hidCmdSendSetWbLockSta", {S(hidCmdSendSetWbLockSta(c, 1, true, cb, T)), "video", "set white-balance lock"}},
        {"hidCmdSendGetWbLockSta", {S(hidCmdSendGetWbLockSta(c, true, cb, T)), "video", "get white-balance lock"}},
        {"hidCmdSendSetEvLockSta", {S(hidCmdSendSetEvLockSta(c, 1, 300, true, cb, T)), "video", "set exposure lock"}},
        {"hidCmdSendGetEvLockSta", {S(hidCmdSendGetEvLockSta(c, true, cb, T)), "video", "get exposure lock"}},
        {"hidCmdSendSetFocusLockSta", {S(hidCmdSendSetFocusLockSta(c, 1, true, cb, T)), "video", "set focus lock"}},
        {"hidCmdSendGetFocusLockSta", {S(hidCmdSendGetFocusLockSta(c, true, cb, T)), "video", "get focus lock"}},
        {"hidCmdSendSetHdrSta", {S(hidCmdSendSetHdrSta(c, 1, true, cb, T)), "video", "set HDR"}},
        {"hidCmdSendGetHdrSta", {S(hidCmdSendGetHdrSta(c, true, cb, T)), "video", "get HDR"}},
        {"hidCmdSendSetLowLightSta", {S(hidCmdSendSetLowLightSta(c, 1, true, cb, T)), "video", "set low light"}},
        {"hidCmdSendGetLowLightSta", {S(hidCmdSendGetLowLightSta(c, true, cb, T)), "video", "get low light"}},
        {"hidCmdSendSetLut3dMode", {S(hidCmdSendSetLut3dMode(c, 3, true, cb, T)), "video", "set LUT"}},
        {"hidCmdSendGetLut3dMode", {S(hidCmdSendGetLut3dMode(c, true, cb, T)), "video", "get LUT"}},
        {"hidCmdSendGetUvcSupportZoomParam", {S(hidCmdSendGetUvcSupportZoomParam(c, true, cb, T)), "video", "get zoom formats"}},
        {"hidCmdSendSetHdmiVideoDir", {S(hidCmdSendSetHdmiVideoDir(c, 3, true, cb, T)), "video", "set HDMI direction"}},
        {"hidCmdSendGetHdmiVideoDir", {S(hidCmdSendGetHdmiVideoDir(c, true, cb, T)), "video", "get HDMI direction"}},
        {"hidCmdSendGetHdmiConnectStatus", {S(hidCmdSendGetHdmiConnectStatus(c, true, cb, T)), "video", "get HDMI connection"}},
        {"hidCmdSendSetMultiSpectral", {S(hidCmdSendSetMultiSpectral(c, 1, true, cb, T)), "video", "set multi-spectral"}},
        {"hidCmdSendGetMultiSpectral", {S(hidCmdSendGetMultiSpectral(c, true, cb, T)), "video", "get multi-spectral"}},
        {"hidCmdSendSetMultiSpectralFunc", {S(hidCmdSendSetMultiSpectralFunc(c, 1, true, cb, T)), "video", "set multi-spectral function"}},
        {"hidCmdSendGetMultiSpectralFunc", {S(hidCmdSendGetMultiSpectralFunc(c, true, cb, T)), "video", "get multi-spectral function"}},
        {"hidCmdSendSetWbFineTune", {S(hidCmdSendSetWbFineTune(c, 60, true, cb, T)), "video", "set white-balance fine tune"}},
        {"hidCmdSendGetWbFineTune", {S(hidCmdSendGetWbFineTune(c, true, cb, T)), "video", "get white-balance fine tune"}},
        {"hidCmdSendSetVideoFilterIntensity", {S(hidCmdSendSetVideoFilterIntensity(c, 70, true, cb, T)), "video", "set filter intensity"}},
        {"hidCmdSendGetVideoFilterIntensity", {S(hidCmdSendGetVideoFilterIntensity(c, true, cb, T)), "video", "get filter intensity"}},
        {"hidCmdSendSetUvcVideoDir", {S(hidCmdSendSetUvcVideoDir(c, 1, true, cb, T)), "video", "set UVC direction"}},
        {"hidCmdSendGetUvcVideoDir", {S(hidCmdSendGetUvcVideoDir(c, true, cb, T)), "video", "get UVC direction"}},
        {"hidCmdSendSetPowerLineMode", {S(hidCmdSendSetPowerLineMode(c, 1, true, cb, T)), "video", "set power-line mode"}},
        {"hidCmdSendGetPowerLineMode", {S(hidCmdSendGetPowerLineMode(c, true, cb, T)), "video", "get power-line mode"}},
        {"hidCmdSendGetUvcSupportVideoParam", {S(hidCmdSendGetUvcSupportVideoParam(c, true, cb, T)), "video", "get video formats"}},
        {"hidCmdSendGetTargetTrack", {S(hidCmdSendGetTargetTrack(c, true, cb, T)), "tracking", "get target track"}},
        {"hidCmdSendSetTargetTrack", {S(hidCmdSendSetTargetTrack(c, TargetTrackMode(1), 0.25f, 0.5f, 1.f, true, cb, T)), "tracking", "set target track"}},
        {"hidCmdSendGetObjectTrack", {S(hidCmdSendGetObjectTrack(c, true, cb, T)), "tracking", "get object track"}},
        {"hidCmdSendSetObjectTrack", {S(hidCmdSendSetObjectTrack(c, ObjectTrackMode::Box, 7, 0.25f, 0.5f, 0.25f, 0.25f, 1.f, true, cb, T)), "tracking", "set object track"}},
        {"hidCmdSendGetObjectTrackReport", {S(hidCmdSendGetObjectTrackReport(c, true, cb, T)), "tracking", "get object track report"}},
        {"hidCmdSendSetObjectTrackReport", {S(hidCmdSendSetObjectTrackReport(c, 1, true, cb, T)), "tracking", "set object track report"}},
        {"hidCmdSendGetGestureRecogSta", {S(hidCmdSendGetGestureRecogSta(c, GestureType::Palm, true, cb, T)), "tracking", "get gesture"}},
        {"hidCmdSendSetGestureRecogSta", {S(hidCmdSendSetGestureRecogSta(c, GestureType::Yes, 1, true, cb, T)), "tracking", "set gesture"}},
        {"hidCmdSendSetGestureRecogStaWithAvailability", {S(hidCmdSendSetGestureRecogStaWithAvailability(c, GestureType::Palm, 1, true, cb, T)), "tracking", "set gesture"}},
        {"hidCmdSendGetSdInfo", {S(hidCmdSendGetSdInfo(c, 0, true, cb, T)), "sd card", "get card info"}},
        {"hidCmdSendSetSdFormat", {S(hidCmdSendSetSdFormat(c, 1, true, cb, T)), "sd card", "format card"}},
        {"hidCmdSendSetSdRecordInfo", {S(hidCmdSendSetSdRecordInfo(c, 0, rec, true, cb, T)), "sd card", "set record info"}},
        {"hidCmdSendGetSdRecordInfo", {S(hidCmdSendGetSdRecordInfo(c, 0, true, cb, T)), "sd card", "get record info"}},
        {"hidCmdSendSetSdRecordSta", {S(hidCmdSendSetSdRecordSta(c, 0, true, true, cb, T)), "sd card", "set record state"}},
        {"hidCmdSendGetSdRecordSta", {S(hidCmdSendGetSdRecordSta(c, 0, true, cb, T)), "sd card", "get record state"}},
        {"hidCmdSendGetSdRecordErr", {S(hidCmdSendGetSdRecordErr(c, 0, true, cb, T)), "sd card", "get record error"}},
        {"hidCmdSendGetSdRecordRunDuration", {S(hidCmdSendGetSdRecordRunDuration(c, 0, true, cb, T)), "sd card", "get record duration"}},
        {"hidCmdSendSetSdRecordMaxDuration", {S(hidCmdSendSetSdRecordMaxDuration(c, 0, 3600, true, cb, T)), "sd card", "set segment length"}},
        {"hidCmdSendGetSdRecordMaxDuration", {S(hidCmdSendGetSdRecordMaxDuration(c, 0, true, cb, T)), "sd card", "get segment length"}},
        {"hidCmdSendGetSdRecordSupportVideoParam", {S(hidCmdSendGetSdRecordSupportVideoParam(c, 0, true, cb, T)), "sd card", "get record formats"}},
        {"hidCmdSendGetHasPasswd", {S(hidCmdSendGetHasPasswd(c, true, cb, T)), "network", "has password"}},
        {"hidCmdSendSetConnWifi", {S(hidCmdSendSetConnWifi(c, kZero, 2, 8, kSsid, kKey, true, cb, T)), "network", "connect Wi-Fi"}},
        {"hidCmdSendGetCurWifiDbm", {S(hidCmdSendGetCurWifiDbm(c, true, cb, T)), "network", "get Wi-Fi signal"}},
        {"hidCmdSendSetDelCurWifi", {S(hidCmdSendSetDelCurWifi(c, 2, kSsid, true, cb, T)), "network", "forget current Wi-Fi"}},
        {"hidCmdSendSetDisconnCurWifi", {S(hidCmdSendSetDisconnCurWifi(c, 2, kSsid, true, cb, T)), "network", "disconnect Wi-Fi"}},
        {"hidCmdSendGetApSta", {S(hidCmdSendGetApSta(c, true, cb, T)), "network", "get access point state"}},
        {"hidCmdSendSetApSta", {S(hidCmdSendSetApSta(c, 1, true, cb, T)), "network", "set access point state"}},
        {"hidCmdSendGetSsidHistory", {S(hidCmdSendGetSsidHistory(c, 2, kSsid, true, cb, T)), "network", "get saved Wi-Fi"}},
        {"hidCmdSendGetStaInfo", {S(hidCmdSendGetStaInfo(c, true, cb, T)), "network", "get station info"}},
        {"hidCmdSendSetStartRtmpPush", {S(hidCmdSendSetStartRtmpPush(c, pushInfo(url30), true, cb, T)), "network", "start RTMP push"}},
        {"hidCmdSendSetStartRtspPush", {S(hidCmdSendSetStartRtspPush(c, pushInfo(QStringLiteral("rtsp://x")), true, cb, T)), "network", "start RTSP push"}},
        {"hidCmdSendSetStreamPushOff", {S(hidCmdSendSetStreamPushOff(c, 1, 2, true, cb, T)), "network", "stop push"}},
        {"hidCmdSendGetStreamPushSta", {S(hidCmdSendGetStreamPushSta(c, 1, 2, true, cb, T)), "network", "get push state"}},
        {"hidCmdSendGetStreamPushUrl", {S(hidCmdSendGetStreamPushUrl(c, 1, 2, true, cb, T)), "network", "get push address"}},
        {"hidCmdSendGetStreamPushInfo", {S(hidCmdSendGetStreamPushInfo(c, 1, 2, true, cb, T)), "network", "get push info"}},
        {"hidCmdSendGetSn", {S(hidCmdSendGetSn(c, LibDeviceType_e(2), true, cb, T)), "system", "get serial number"}},
        {"hidCmdSendGetVer", {S(hidCmdSendGetVer(c, LibDeviceType_e(1), true, cb, T)), "system", "get version"}},
        {"hidCmdSendSetFactoryReset", {S(hidCmdSendSetFactoryReset(c, 1, true, cb, T)), "system", "factory reset"}},
        {"hidCmdSendGetFuncSta", {S(hidCmdSendGetFuncSta(c, true, cb, T)), "system", "get function state"}},
        {"hidCmdSendGetHidStatus", {S(hidCmdSendGetHidStatus(c, true, cb, T)), "system", "get HID status"}},
        {"hidCmdSendSetDeviceVer", {S(hidCmdSendSetDeviceVer(c, QStringLiteral("1.0.0"), true, cb, T)), "system", "set device version"}},
        {"hidCmdSendGetDeviceVer", {S(hidCmdSendGetDeviceVer(c, true, cb, T)), "system", "get device version"}},
        {"hidCmdSendSetDeviceAlias", {S(hidCmdSendSetDeviceAlias(c, QStringLiteral("Ab\u00e9"), true, cb, T)), "system", "set alias"}},
        {"hidCmdSendGetDeviceAlias", {S(hidCmdSendGetDeviceAlias(c, true, cb, T)), "system", "get alias"}},
        {"hidCmdSendSetDeviceMode", {S(hidCmdSendSetDeviceMode(c, DeviceMode::Privacy, true, cb, T)), "system", "set device mode"}},
        {"hidCmdSendGetDeviceMode", {S(hidCmdSendGetDeviceMode(c, true, cb, T)), "system", "get device mode"}},
        {"hidCmdSendSetReboot", {S(hidCmdSendSetReboot(c, true, cb, T)), "power", "reboot"}},
        {"hidCmdSendGetBatteryLevel", {S(hidCmdSendGetBatteryLevel(c, true, cb, T)), "power", "get battery level"}},
        {"hidCmdSendSetAutoShutdown", {S(hidCmdSendSetAutoShutdown(c, true, 30, true, cb, T)), "power", "set auto shutdown"}},
        {"hidCmdSendGetAutoShutdown", {S(hidCmdSendGetAutoShutdown(c, true, cb, T)), "power", "get auto shutdown"}},
        {"hidCmdSendGetChargeSta", {S(hidCmdSendGetChargeSta(c, true, cb, T)), "power", "get charge state"}},
        {"hidCmdSendSetAutoPowerOn", {S(hidCmdSendSetAutoPowerOn(c, 1, true, cb, T)), "power", "set auto power on"}},
        {"hidCmdSendGetAutoPowerOn", {S(hidCmdSendGetAutoPowerOn(c, true, cb, T)), "power", "get auto power on"}},
        {"hidCmdSendSetPowerMngMode", {S(hidCmdSendSetPowerMngMode(c, PowerMngMode(4), true, cb, T)), "power", "set power mode"}},
        {"hidCmdSendGetPowerMngMode", {S(hidCmdSendGetPowerMngMode(c, true, cb, T)), "power", "get power mode"}},
        {"hidCmdSendSetRtcTime", {S(hidCmdSendSetRtcTime(c, QStringLiteral("2024-01-05 09:03:07"), true, cb, T)), "clock", "set clock"}},
        {"hidCmdSendGetRtcTime", {S(hidCmdSendGetRtcTime(c, true, cb, T)), "clock", "get clock"}},
        {"hidCmdSendSetStartUpgDevice", {S(hidCmdSendSetStartUpgDevice(c, true, cb, T)), "upgrade", "start device upgrade"}},
        {"hidCmdSendSetStartUpgMaster", {S(hidCmdSendSetStartUpgMaster(c, LibDeviceType_e(2), true, cb, T)), "upgrade", "start master upgrade"}},
        {"hidCmdSendSetEndUpgMaster", {S(hidCmdSendSetEndUpgMaster(c, LibDeviceType_e(3), true, cb, T)), "upgrade", "end master upgrade"}},
        {"hidCmdSendSetEndUpgDevice", {S(hidCmdSendSetEndUpgDevice(c, true, cb, T)), "upgrade", "end device upgrade"}},
        {"hidCmdSendGetDeviceUpgSta", {S(hidCmdSendGetDeviceUpgSta(c, true, cb, T)), "upgrade", "get upgrade state"}},
    };
    // clang-format on
    HidRig rig(vn::sim::simModelPtzV2());
    // Sends the whole table first. The checks after it look at the table alone and run even when a
    // row has failed.
    runHeads(rows, rig);
    // Every sender is in the table once, and no two reach the same command, except
    // the gesture switch with and without its availability byte.
    std::set<std::string> senders, commands;
    for (const auto& [name, row] : rows) {
        // The second member of insert's result is false when the name is already in the set, so a
        // row pasted without renaming is reported by name. The name is plain text and not tied to
        // the call beside it; it is the decoded command that shows whether the row calls the right
        // sender.
        EXPECT_TRUE(senders.insert(name).second) << name;
        // The family is part of the key, so the same function text under two families would count
        // as two commands. A repeated command is absorbed silently here, and only the total below
        // shows it.
        commands.insert(std::string(row.family) + "/" + row.function);
    }
    // One entry per distinct row name. Adding a sender raises this number by one, and dropping a
    // row by accident lowers it.
    EXPECT_EQ(senders.size(), 157u);
    // 157 senders less one, since both gesture setters add "tracking/set gesture". A new sender
    // raises this number only when its command is not in the table yet.
    EXPECT_EQ(commands.size(), 156u);
}

// V1 requests have another layout, so they go to a rig with a V1 model, but the check is the same
// runHeads as for V2.
TEST(HidHeads, EveryV1SenderReachesItsCommand)
{
    // The row names leave out the hidCmdSend prefix. Some calls differ from their V2 namesakes:
    // the version and serial queries take no device type, factory reset takes no value, and the
    // exposure lock takes the state without a second number. The nine rows land in the one family
    // "v1", so the function text alone tells them apart.
    const std::vector<std::pair<std::string, HeadRow>> rows = {
        {"GetVer", {S1(hidCmdSendGetVer(c, true, cb, T)), "v1", "get versions"}},
        {"GetSn", {S1(hidCmdSendGetSn(c, true, cb, T)), "v1", "get serial number"}},
        {"SetFactoryReset", {S1(hidCmdSendSetFactoryReset(c, true, cb, T)), "v1", "factory reset"}},
        {"GetWbLockSta", {S1(hidCmdSendGetWbLockSta(c, true, cb, T)), "v1", "get white-balance lock"}},
        {"SetWbLockSta", {S1(hidCmdSendSetWbLockSta(c, 1, true, cb, T)), "v1", "set white-balance lock"}},
        {"GetEvLockSta", {S1(hidCmdSendGetEvLockSta(c, true, cb, T)), "v1", "get exposure lock"}},
        {"SetEvLockSta", {S1(hidCmdSendSetEvLockSta(c, 1, true, cb, T)), "v1", "set exposure lock"}},
        {"GetFocusLockSta", {S1(hidCmdSendGetFocusLockSta(c, true, cb, T)), "v1", "get focus lock"}},
        {"SetFocusLockSta", {S1(hidCmdSendSetFocusLockSta(c, 1, true, cb, T)), "v1", "set focus lock"}},
    };
    // The V1 and legacy models are set up with true as the second argument, which the V2 rigs
    // leave at its default.
    HidRig rig(vn::sim::simModelV1(), true);
    runHeads(rows, rig);
}

// The legacy commands go through one send function that takes the head as an argument, so the rows
// hold head constants instead of lambdas and the test runs its own loop in place of runHeads.
TEST(HidHeads, EveryLegacyHeadReachesItsCommand)
{
    using O = HIDOldCmdHelper;
    // The constants are held as VnHidCmdV2Head and turned into HIDCMDTYPE at the call. The text
    // beside them is the function expected, and it also labels a failure, since the row has no
    // other name to print.
    const std::pair<VnHidCmdV2Head, const char*> rows[] = {
        {O::CMD_GET_VER_OLD, "get version"},
        {O::CMD_GET_HORIZONTAL_STA_OLD, "get horizontal flip"},
        {O::CMD_SET_HORIZONTAL_STA_OLD, "set horizontal flip"},
        {O::CMD_GET_VERTICAL_STA_OLD, "get vertical flip"},
        {O::CMD_SET_VERTICAL_STA_OLD, "set vertical flip"},
        {O::CMD_GET_WB_LOCK_STA_OLD, "get white-balance lock"},
        {O::CMD_SET_WB_LOCK_STA_OLD, "set white-balance lock"},
        {O::CMD_GET_EV_LOCK_STA_OLD, "get exposure lock"},
        {O::CMD_SET_EV_LOCK_STA_OLD, "set exposure lock"},
        {O::CMD_GET_FOCUS_LOCK_STA_OLD, "get focus lock"},
        {O::CMD_SET_FOCUS_LOCK_STA_OLD, "set focus lock"},
        {O::CMD_SET_WBADJUST_STA_OLD, "set white-balance adjust"},
    };
    HidRig rig(vn::sim::simModelLegacy(), true);
    // These two names are structured bindings, which a C++17 lambda may not capture; the callback
    // below gets by with calls alone.
    for (const auto& [head, function] : rows) {
        // The camera is shared by the twelve heads, so its record is emptied to make a count of
        // one mean this head.
        rig.camera->clearRequests();
        // Lives for one pass of the loop and is captured by reference, so the callback has to run
        // before the pass ends; the check right after the send relies on that.
        int calls = 0;
        // No payload is given, and 32 is one whole report: the send must go out as a single report
        // with its full size returned. The length in this callback is a quint8, where the V2
        // parsers take a quint16.
        EXPECT_EQ(O::hidCmdSend(rig.ctrl.get(), O::HIDCMDTYPE(head), true,
                                [&](RetType, const quint8*, quint8) { ++calls; }, 100),
                  32)
            << function;
        // Exactly one call: 0 would mean that the sender returned without reporting an outcome, 2
        // that it reported twice. The callback ignores its arguments, so the result it is given is
        // not judged here.
        EXPECT_EQ(calls, 1) << function;
        const auto requests = rig.camera->requests();
        // Here the assertion stands in the test body, so a failure ends the test and the later
        // heads are not sent.
        ASSERT_EQ(requests.size(), 1u) << function;
        EXPECT_EQ(requests[0].family, "legacy") << function;
        EXPECT_EQ(requests[0].function, function);
    }
}

// Fixes the layout of the type byte that the head tests depend on: device type in the top three
// bits, function type in the low five. Device types thus run from 0 to 7 and function types from 0
// to 31.
TEST(HidHeads, TypeByteHelpers)
{
    // 3 << 5 is 0x60, and or-ing in function 3 gives 0x63. Equal inputs do not tell the two parts
    // apart in the split below, which is why later checks use 7 with 9 and 2 with 9.
    EXPECT_EQ(VnHidCmdHelper::mergeType(LibDeviceType_e(3), LibFunctionType_e(3)), 0x63);
    // Both variables start at zero, so a split that wrote nothing would fail the comparison with
    // 3.
    LibDeviceType_e d{};
    LibFunctionType_e f{};
    // Takes the same byte apart again: 0x63 >> 5 is 3 and 0x63 & 0x1F is 3, so merge and split
    // undo each other.
    VnHidCmdHelper::splitType(0x63, d, f);
    EXPECT_EQ(int(d), 3);
    EXPECT_EQ(int(f), 3);
    // 0xE9 is 1110 1001 in binary. The top three bits are 111, the largest device type, so a shift
    // that kept the sign or lost the top bit would not give 7.
    EXPECT_EQ(int(VnHidCmdHelper::getDeviceType(0xE9)), 7);
    // The low five bits are 01001, or 9, once the device bits are masked off; unmasked the value
    // would be 233.
    EXPECT_EQ(int(VnHidCmdHelper::getFuncType(0xE9)), 9);
    // A start-master head for device type 2 carries 0x49; the constant stays 0x09.
    EXPECT_EQ(VnHidCmdHelper::mergeType(LibDeviceType_e(2), LibFunctionType_e(VnHidCmdHelper::CMD_SET_START_UPG_MASTER.type)), 0x49);
    // Checked after the merge: had it written back into the constant, a later send for device type
    // 0 would go out with the bits of type 2.
    EXPECT_EQ(VnHidCmdHelper::CMD_SET_START_UPG_MASTER.type, 0x09);
    // The four head bytes are packed into one number with the first byte on top: 9, 1, 0, 0x11
    // becomes 0x09010011.
    EXPECT_EQ(VnHidCmdHelper::CMD_GET_HID_STATUS.value(), 0x09010011u);
}
