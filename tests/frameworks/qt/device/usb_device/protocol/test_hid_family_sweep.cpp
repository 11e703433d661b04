// Every one-value reply parser against its own head, a neighbouring head and a reply
// carrying a device type: catches a parser wired to the wrong command or check.
#include "FamilyTable.h"

#include <utility>

namespace {

enum Check { Exact, Set, Motor };

struct Row {
    const char* name;
    Bytes head;
    Check check;
    std::function<std::pair<int, int>(const quint8*, quint16)> parse;
};

#define ONE(Fn, T) [](const quint8* m, quint16 l) { T v{}; int r = H::Fn(m, l, v); return std::make_pair(r, int(v)); }
#define FIRST(Fn, T, U) [](const quint8* m, quint16 l) { T v{}; U u{}; int r = H::Fn(m, l, v, u); return std::make_pair(r, int(v)); }
#define SECOND(Fn, T, U) [](const quint8* m, quint16 l) { T v{}; U u{}; int r = H::Fn(m, l, v, u); return std::make_pair(r, int(u)); }

const Row kRows[] = {
    {"has passwd", {9, 6, 0, 0}, Exact, ONE(hidCmdParseGetHasPasswd, quint8)},
    {"dbm", {9, 6, 1, 2}, Exact, ONE(hidCmdParseGetCurWifiDbm, quint8)},
    {"ap sta", {9, 6, 1, 7}, Exact, ONE(hidCmdParseGetApSta, quint8)},
    {"set ap sta", {9, 6, 1, 8}, Set, ONE(hidCmdParseSetApSta, quint8)},
    {"disconn", {9, 6, 1, 4}, Set, ONE(hidCmdParseSetDisconnCurWifi, quint8)},
    {"hdmi conn", {9, 4, 0, 44}, Exact, ONE(hidCmdParseGetHdmiConnectStatus, quint8)},
    {"hdmi dir", {9, 4, 0, 43}, Exact, ONE(hidCmdParseGetHdmiVideoDir, quint8)},
    {"set hdmi dir", {9, 4, 0, 42}, Set, ONE(hidCmdParseSetHdmiVideoDir, quint8)},
    {"color type", {9, 2, 2, 16}, Exact, ONE(hidCmdParseGetLightColorType, LightColorType)},
    {"set color type", {9, 2, 2, 15}, Exact, ONE(hidCmdParseSetLightColorType, quint8)},
    {"low light", {9, 4, 0, 54}, Exact, ONE(hidCmdParseGetLowLightSta, quint8)},
    {"set low light", {9, 4, 0, 53}, Set, ONE(hidCmdParseSetLowLightSta, quint8)},
    {"lut", {9, 4, 0, 40}, Exact, ONE(hidCmdParseGetLut3dMode, quint8)},
    {"set lut", {9, 4, 0, 39}, Set, ONE(hidCmdParseSetLut3dMode, quint8)},
    {"spectral", {9, 4, 0, 26}, Exact, ONE(hidCmdParseGetMultiSpectral, quint8)},
    {"set spectral", {9, 4, 0, 25}, Set, ONE(hidCmdParseSetMultiSpectral, quint8)},
    {"spectral func", {9, 4, 0, 28}, Exact, ONE(hidCmdParseGetMultiSpectralFunc, quint8)},
    {"set spectral func", {9, 4, 0, 27}, Set, ONE(hidCmdParseSetMultiSpectralFunc, quint8)},
    {"osd", {9, 4, 0, 6}, Exact, ONE(hidCmdParseGetOsdSta, quint8)},
    {"set osd", {9, 4, 0, 5}, Set, ONE(hidCmdParseSetOsdSta, quint8)},
    {"power line", {9, 4, 0, 34}, Exact, ONE(hidCmdParseGetPowerLineMode, quint8)},
    {"set power line", {9, 4, 0, 33}, Set, ONE(hidCmdParseSetPowerLineMode, quint8)},
    {"filter", {9, 4, 0, 52}, Exact, ONE(hidCmdParseGetVideoFilterIntensity, quint8)},
    {"set filter", {9, 4, 0, 51}, Set, ONE(hidCmdParseSetVideoFilterIntensity, quint8)},
    {"set wb fine", {9, 4, 0, 49}, Set, ONE(hidCmdParseSetWbFineTune, quint8)},
    {"set uvc dir", {9, 4, 0, 29}, Set, ONE(hidCmdParseSetUvcVideoDir, quint8)},
    {"set focus", {9, 4, 0, 1}, Set, ONE(hidCmdParseSetFocusMode, quint8)},
    {"set meter", {9, 4, 0, 3}, Set, ONE(hidCmdParseSetMeterMode, quint8)},
    {"set wb lock", {9, 4, 0, 9}, Set, ONE(hidCmdParseSetWbLockSta, quint8)},
    {"wb lock", {9, 4, 0, 10}, Exact, ONE(hidCmdParseGetWbLockSta, quint8)},
    {"set ev lock", {9, 4, 0, 11}, Set, ONE(hidCmdParseSetEvLockSta, quint8)},
    {"set focus lock", {9, 4, 0, 13}, Set, ONE(hidCmdParseSetFocusLockSta, quint8)},
    {"focus lock", {9, 4, 0, 14}, Exact, ONE(hidCmdParseGetFocusLockSta, quint8)},
    {"hdr", {9, 4, 0, 19}, Exact, ONE(hidCmdParseGetHdrSta, quint8)},
    {"set agc", {9, 5, 0, 8}, Set, ONE(hidCmdParseSetAudioAgcSta, quint8)},
    {"set gain", {9, 5, 0, 10}, Set, ONE(hidCmdParseSetAudioInputGain, quint8)},
    {"set denoise", {9, 5, 0, 0}, Set, ONE(hidCmdParseSetDenoiseSta, quint8)},
    {"set mute", {9, 5, 0, 6}, Set, ONE(hidCmdParseSetMicMuteSta, quint8)},
    {"set mic switch", {9, 5, 0, 2}, Set, ONE(hidCmdParseSetMicSwitch, quint8)},
    {"denoise", {9, 5, 0, 1}, Exact, ONE(hidCmdParseGetDenoiseSta, quint8)},
    {"set power on", {9, 0, 0, 6}, Set, ONE(hidCmdParseSetAutoPowerOn, quint8)},
    {"set shutdown", {9, 0, 0, 2}, Set, ONE(hidCmdParseSetAutoShutdown, quint8)},
    {"set power mode", {9, 0, 0, 8}, Set, ONE(hidCmdParseSetPowerMngMode, quint8)},
    {"set alias", {9, 1, 0, 15}, Set, ONE(hidCmdParseSetDeviceAlias, quint8)},
    {"set device ver", {9, 1, 0, 13}, Set, ONE(hidCmdParseSetDeviceVer, quint8)},
    {"end upg device", {9, 9, 0, 5}, Set, ONE(hidCmdParseSetEndUpgDevice, quint8)},
    {"set palette", {9, 2, 2, 13}, Exact, ONE(hidCmdParseSetLightPaletteColor, quint8)},
    {"fav save", {9, 2, 2, 18}, Exact, ONE(hidCmdParseSetLightFavoriteColorSave, quint8)},
    {"fav del", {9, 2, 2, 19}, Exact, ONE(hidCmdParseSetLightFavoriteColorDel, quint8)},
    {"set privacy", {9, 2, 1, 0}, Set, ONE(hidCmdParseSetPrivacyTriggerTime, quint8)},
    {"set brightness: code", {9, 2, 2, 4}, Exact, SECOND(hidCmdParseSetLightRgbBrightness, quint8, quint8)},
    {"set limit: code", {9, 2, 2, 11}, Exact, SECOND(hidCmdParseSetLightLimitBrightness, quint8, quint8)},
    {"limit: led", {9, 2, 2, 12}, Exact, FIRST(hidCmdParseGetLightLimitBrightness, quint8, quint8)},
    {"set gimbal mode", {9, 0x63, 1, 37}, Motor, ONE(hidCmdParseSetGimbalMode, quint8)},
    {"set motor speed", {9, 0x63, 1, 2}, Motor, FIRST(hidCmdParseSetMotorSpeed, MotorType, quint8)},
    {"set motor relative", {9, 0x63, 1, 25}, Motor, FIRST(hidCmdParseSetMotorRelativePos, MotorType, quint8)},
    {"set motor enable", {9, 0x63, 1, 17}, Motor, FIRST(hidCmdParseSetMotorEnable, quint8, quint8)},
    {"set default pos", {9, 3, 1, 23}, Set, ONE(hidCmdParseSetMotorDefaultPos, quint8)},
    {"set power-on pos", {9, 3, 1, 19}, Set, ONE(hidCmdParseSetMotorPowerOnDefaultPosMode, quint8)},
    {"set preset pos", {9, 3, 1, 24}, Set, ONE(hidCmdParseSetMotorPresetPos, quint8)},
    {"set preset mode", {9, 3, 1, 21}, Set, ONE(hidCmdParseSetMotorPresetPosMode, quint8)},
    {"set pairing", {9, 3, 4, 3}, Set, ONE(hidCmdParseSetRemotePairingSta, quint8)},
    {"set track report", {9, 4, 1, 4}, Set, ONE(hidCmdParseSetObjectTrackReport, quint8)},
    {"set target", {9, 4, 1, 0}, Set, ONE(hidCmdParseSetTargetTrack, quint8)},
    {"set record info: card", {9, 10, 0, 2}, Exact, FIRST(hidCmdParseSetSdRecordInfo, quint8, quint8)},
    {"set record sta: card", {9, 10, 0, 4}, Exact, FIRST(hidCmdParseSetSdRecordSta, quint8, quint8)},
    {"set max duration: card", {9, 10, 0, 8}, Exact, FIRST(hidCmdParseSetSdRecordMaxDuration, quint8, quint8)},
};

}  // namespace

TEST(HidFamilySweep, OwnHeadOnlyAndTheRightCheck)
{
    const Bytes payload = {0x01, 0x21};  // P0 1, P1 0x21
    for (const auto& r : kRows) {
        // The second output parsers read P1, the others P0.
        const auto own = r.parse(M(r.head, payload).data(), quint16(M(r.head, payload).size()));
        EXPECT_EQ(own.first, 0) << r.name;
        EXPECT_TRUE(own.second == 1 || own.second == 0x21) << r.name;

        Bytes other = r.head;
        other[3] = quint8(other[3] + 1);
        const Bytes om = M(other, payload);
        EXPECT_EQ(r.parse(om.data(), quint16(om.size())).first, -1) << r.name << " neighbour head";

        Bytes typed = r.head;
        typed[1] = quint8((typed[1] & 0x1F) | (r.check == Motor ? 0x20 : 0x40));
        const Bytes tm = M(typed, payload);
        EXPECT_EQ(r.parse(tm.data(), quint16(tm.size())).first, r.check == Set ? 0 : -1) << r.name << " device type";

        const Bytes shortMsg = M(r.head, {});
        EXPECT_EQ(r.parse(shortMsg.data(), quint16(shortMsg.size())).first, -1) << r.name << " header only";
    }
}

TEST(HidFamilyNetwork, ScanListOneReplyPerNetwork)
{
    auto model = vn::sim::simModelPtzV2();
    model.scan.push_back({"Second", 90, false, {9, 9, 9, 9, 9, 9}});
    HidRig rig(model);
    CallbackLog log;
    H::hidCmdSendGetWifiList(rig.ctrl.get(), true, log.callback(), 100);
    ASSERT_EQ(log.count(), 1u);
    ScanWifiInfo first;
    ASSERT_EQ(H::hidCmdParseGetWifiList(log.calls[0].second.data(), quint16(log.calls[0].second.size()), first), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.ssid), first.ssidLen), "SimNet");
    EXPECT_EQ(first.rssi, 200);
    EXPECT_EQ(first.encrypt, 1);
    // The second network arrives afterwards through the channel.
    ASSERT_TRUE(vn::test::waitUntil([&] { return !rig.receivedCopy().empty(); }, 2000));
    const Bytes second = rig.receivedCopy()[0];
    ScanWifiInfo info;
    ASSERT_EQ(H::hidCmdParseGetWifiList(second.data(), quint16(second.size()), info), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.ssid), info.ssidLen), "Second");
    EXPECT_EQ(info.encrypt, 0);
}
