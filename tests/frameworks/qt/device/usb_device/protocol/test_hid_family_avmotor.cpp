// Audio and motor/gimbal families.
#include "FamilyTable.h"

// Wraps a helper call as a Sender. The call may use only c, cb and names that need no capture,
// such as T, because the lambda captures nothing. Commas inside the call's own parentheses do not
// split the macro argument.
#define S(call) [](UsbHidCtrl* c, HidCmdCallback cb) { return H::call; }
// Wraps a parse body that sees the message as m and its length as l. It is variadic because
// declarations such as "float a = 7, b = 7" hold bare commas, which would otherwise count as
// separate macro arguments.
#define P(...) [](const quint8* m, quint16 l) -> std::string { __VA_ARGS__ }

namespace {
// Little-endian IEEE-754 bytes (python: struct.pack('<f', x)).
const Bytes k1_5 = {0x00, 0x00, 0xC0, 0x3F};
// Stored low byte first, so the word is 0xC0100000: sign set, exponent 128 - 127 = 1, fraction
// 1.125, which gives -(2 * 1.125).
const Bytes kM2_25 = {0x00, 0x00, 0x10, 0xC0};  // -2.25
const Bytes k90 = {0x00, 0x00, 0xB4, 0x42};
// Joins payload pieces in order. A braced piece such as {2} is one byte of value 2, not two zero
// bytes, so cat({{2}, k1_5}) is the five bytes 02 00 00 C0 3F.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace

// Checks the audio commands in both directions: the bytes each sender puts on the wire, then what
// the parsers make of hand-built replies.
TEST(HidFamilyAudio, SendsAndParses)
{
    // Getters go out with an empty payload and setters with a single byte. The signed gain travels
    // as two's complement, so -6 becomes 256 - 6 = 250 = 0xFA. Volume is the one row here whose
    // third head byte is 1 instead of 0.
    runSend({
        {"get denoise", S(hidCmdSendGetDenoiseSta(c, true, cb, T)), {9, 5, 0, 1}, {}},
        {"denoise", S(hidCmdSendSetDenoiseSta(c, 1, true, cb, T)), {9, 5, 0, 0}, {1}},
        {"mic switch", S(hidCmdSendSetMicSwitch(c, 2, true, cb, T)), {9, 5, 0, 2}, {2}},
        {"music", S(hidCmdSendSetMusicMode(c, MusicMode::Unprocessed, true, cb, T)), {9, 5, 0, 3}, {3}},
        {"get music", S(hidCmdSendGetMusicMode(c, true, cb, T)), {9, 5, 0, 4}, {}},
        {"mic cur", S(hidCmdSendGetMicCur(c, true, cb, T)), {9, 5, 0, 5}, {}},
        {"mute", S(hidCmdSendSetMicMuteSta(c, 1, true, cb, T)), {9, 5, 0, 6}, {1}},
        {"get mute", S(hidCmdSendGetMicMuteSta(c, true, cb, T)), {9, 5, 0, 7}, {}},
        {"agc", S(hidCmdSendSetAudioAgcSta(c, 1, true, cb, T)), {9, 5, 0, 8}, {1}},
        {"get agc", S(hidCmdSendGetAudioAgcSta(c, true, cb, T)), {9, 5, 0, 9}, {}},
        {"gain -6", S(hidCmdSendSetAudioInputGain(c, -6, true, cb, T)), {9, 5, 0, 10}, {0xFA}},
        {"get gain", S(hidCmdSendGetAudioInputGain(c, true, cb, T)), {9, 5, 0, 11}, {}},
        {"volume", S(hidCmdSendSetAudioOutputVolume(c, 200, true, cb, T)), {9, 5, 1, 0}, {200}},
    });
    // Expected strings hold the return code and then the output arguments, so they also show what
    // a failed parse leaves behind. The 8-byte header without payload gives -1 and keeps the
    // preset 7. Byte 1 carries the device type in its top three bits: 0x25 is type 1 of family 5.
    // The music getter refuses that type, while the parser for the set reply accepts it and hands
    // out code 0x20 = 32. 0xFA has to come back as -6, which needs a signed output.
    runParse({
        {"gain FA", M({9, 5, 0, 11}, {0xFA}),
         P(qint8 g = 0; int r = H::hidCmdParseGetAudioInputGain(m, l, g); return F(r, g);), "0 -6"},
        {"music", M({9, 5, 0, 4}, {2}), P(MusicMode x{}; int r = H::hidCmdParseGetMusicMode(m, l, x); return F(r, x);),
         "0 2"},
        {"music device type", M({9, 0x25, 0, 4}, {2}),
         P(MusicMode x{}; int r = H::hidCmdParseGetMusicMode(m, l, x); return F(r, x);), "-1 0"},
        {"set music device type", M({9, 0x25, 0, 3}, {0x20}),
         P(quint8 c = 0; int r = H::hidCmdParseSetMusicMode(m, l, c); return F(r, c);), "0 32"},
        {"header only", M({9, 5, 0, 1}, {}),
         P(quint8 s = 7; int r = H::hidCmdParseGetDenoiseSta(m, l, s); return F(r, s);), "-1 7"},
        {"header only set", M({9, 5, 1, 0}, {}),
         P(quint8 s = 7; int r = H::hidCmdParseSetAudioOutputVolume(m, l, s); return F(r, s);), "-1 7"},
        {"mute", M({9, 5, 0, 7}, {1}), P(quint8 s = 0; int r = H::hidCmdParseGetMicMuteSta(m, l, s); return F(r, s);),
         "0 1"},
        {"agc", M({9, 5, 0, 9}, {1}), P(quint8 s = 0; int r = H::hidCmdParseGetAudioAgcSta(m, l, s); return F(r, s);),
         "0 1"},
        {"mic cur", M({9, 5, 0, 5}, {2}), P(quint8 s = 0; int r = H::hidCmdParseGetMicCur(m, l, s); return F(r, s);),
         "0 2"},
    });
}

// Fixes the wire form of the motor, gimbal, preset and pairing requests.
TEST(HidFamilyMotor, Sends)
{
    // Position and speed payloads start with the motor number, Yaw 1, Pitch 2, Roll 3, followed by
    // a little-endian float where a value is set. The running command has no motor number, just
    // three floats in argument order, 12 bytes. The head's second byte differs by command: 0x63,
    // device type 3, for direct motor and gimbal control, but plain 3 for reset, power-on, preset
    // and pairing commands. The soft limit query accepts motor 0, as its row shows.
    runSend({
        {"get pos", S(hidCmdSendGetMotorPos(c, MotorType::Yaw, true, cb, T)), {9, 0x63, 1, 1}, {1}},
        {"set pos 1.5", S(hidCmdSendSetMotorPos(c, MotorType::Pitch, 1.5f, true, cb, T)), {9, 0x63, 1, 0},
         cat({{2}, k1_5})},
        {"relative", S(hidCmdSendSetMotorRelativePos(c, MotorType::Roll, -2.25f, true, cb, T)), {9, 0x63, 1, 25},
         cat({{3}, kM2_25})},
        {"get speed", S(hidCmdSendGetMotorSpeed(c, MotorType::Yaw, true, cb, T)), {9, 0x63, 1, 3}, {1}},
        {"speed", S(hidCmdSendSetMotorSpeed(c, MotorType::Yaw, 90.f, true, cb, T)), {9, 0x63, 1, 2}, cat({{1}, k90})},
        {"running", S(hidCmdSendSetMotorRunning(c, 1.5f, -2.25f, 90.f, true, cb, T)), {9, 0x63, 1, 32},
         cat({k1_5, kM2_25, k90})},
        {"gimbal mode", S(hidCmdSendSetGimbalMode(c, GimbalMode::Omnidirectional, true, cb, T)), {9, 0x63, 1, 37}, {4}},
        {"get gimbal mode", S(hidCmdSendGetGimbalMode(c, true, cb, T)), {9, 0x63, 1, 38}, {}},
        {"follow", S(hidCmdSendSetGimbalFollowSpeed(c, GimbalFollowSpeed::High, true, cb, T)), {9, 0x63, 1, 39}, {3}},
        {"get follow", S(hidCmdSendGetGimbalFollowSpeed(c, true, cb, T)), {9, 0x63, 1, 40}, {}},
        {"soft limit 0", S(hidCmdSendGetMotorSoftLimit(c, MotorType(0), true, cb, T)), {9, 0x63, 1, 41}, {0}},
        {"enable", S(hidCmdSendSetMotorEnable(c, 2, true, true, cb, T)), {9, 0x63, 1, 17}, {2, 1}},
        {"get enable", S(hidCmdSendGetMotorEnable(c, 2, true, cb, T)), {9, 0x63, 1, 18}, {2}},
        {"reset", S(hidCmdSendResetGimbal(c, true, cb, T)), {9, 3, 1, 48}, {}},
        {"get power-on pos", S(hidCmdSendGetMotorPowerOnDefaultPosMode(c, true, cb, T)), {9, 3, 1, 20}, {}},
        {"power-on pos", S(hidCmdSendSetMotorPowerOnDefaultPosMode(c, DefaultPosMode::User, true, cb, T)),
         {9, 3, 1, 19}, {1}},
        {"get preset", S(hidCmdSendGetMotorPresetPosMode(c, 4, true, cb, T)), {9, 3, 1, 22}, {4}},
        {"preset mode", S(hidCmdSendSetMotorPresetPosMode(c, 4, DefaultPosMode::None, true, cb, T)), {9, 3, 1, 21},
         {4, 0}},
        {"default pos", S(hidCmdSendSetMotorDefaultPos(c, true, cb, T)), {9, 3, 1, 23}, {}},
        {"preset pos", S(hidCmdSendSetMotorPresetPos(c, 4, true, cb, T)), {9, 3, 1, 24}, {4}},
        {"pairing", S(hidCmdSendSetRemotePairingSta(c, 1, true, cb, T)), {9, 3, 4, 3}, {1}},
        {"get pairing", S(hidCmdSendGetRemotePairingSta(c, true, cb, T)), {9, 3, 4, 4}, {}},
    });
    // Motor 4 is past Roll and must be turned down before anything is written. The helper repeats
    // the send with a null channel, and both calls have to return -1 without invoking the
    // callback.
    runRefused({{"soft limit 4", S(hidCmdSendGetMotorSoftLimit(c, MotorType(4), true, cb, T))}});
}

// Feeds the motor and gimbal parsers good, short and out-of-range replies, with outputs preset so
// that an untouched one can be recognised.
TEST(HidFamilyMotor, Parses)
{
    const Bytes mh = {9, 0x63, 1, 0};
    // Builds a reply of command set 1. The default type byte 0x63 means device type 3; rows pass
    // 0x03 or 0x23 to see whether a parser looks at those bits.
    auto motorMsg = [](quint8 cmd, Bytes p, quint8 type = 0x63) { return M({9, type, 1, cmd}, p); };
// Both floats start at 7, a value no row sends, so "7 7" in an expected string means the parser
// did not write them.
#define POS P(MotorType t{}; float a = 7, b = 7; int r = H::hidCmdParseGetMotorPos(m, l, t, a, b); return F(r, t, a, b);)
    // A position needs 8 + 1 + 4 + 4 = 17 bytes, so 16 fail with nothing written. Gimbal mode 4
    // passes, while 0 and 5 fail and keep the preset. Any non-zero enable byte, here 7, reads as
    // true. Power-on mode 0 succeeds from one byte and zeroes the angles, whereas preset mode 2
    // succeeds and leaves them at 7. For mode 1 the angles are required: a short message returns
    // -1, yet the mode, and for presets the preset number, has already been written, as in "-1 4 1
    // 7 7 7".
    runParse({
        {"pos", motorMsg(1, cat({{2}, k1_5, kM2_25})), POS, "0 2 1.5 -2.25"},
        {"pos device type 0", motorMsg(1, cat({{2}, k1_5, kM2_25}), 0x03), POS, "-1 0 7 7"},
        {"pos 16 bytes", motorMsg(1, cat({{2}, k1_5, {0, 0, 0}})), POS, "-1 0 7 7"},
        {"set pos", motorMsg(0, {2, 0x20}),
         P(MotorType t{}; quint8 c = 0; int r = H::hidCmdParseSetMotorPos(m, l, t, c); return F(r, t, c);), "0 2 32"},
        {"speed", motorMsg(3, cat({{1}, k90, k1_5})),
         P(MotorType t{}; float a = 0, b = 0; int r = H::hidCmdParseGetMotorSpeed(m, l, t, a, b); return F(r, t, a, b);),
         "0 1 90 1.5"},
        {"running needs type 3", motorMsg(32, {0x20}, 0x23),
         P(quint8 c = 0; int r = H::hidCmdParseSetMotorRunning(m, l, c); return F(r, c);), "-1 0"},
        {"running", motorMsg(32, {0x20}), P(quint8 c = 0; int r = H::hidCmdParseSetMotorRunning(m, l, c); return F(r, c);),
         "0 32"},
        {"gimbal 4", motorMsg(38, {4}), P(GimbalMode g = GimbalMode::Free; int r = H::hidCmdParseGetGimbalMode(m, l, g); return F(r, g);),
         "0 4"},
        {"gimbal 0", motorMsg(38, {0}), P(GimbalMode g = GimbalMode::Free; int r = H::hidCmdParseGetGimbalMode(m, l, g); return F(r, g);),
         "-1 1"},
        {"gimbal 5", motorMsg(38, {5}), P(GimbalMode g = GimbalMode::Free; int r = H::hidCmdParseGetGimbalMode(m, l, g); return F(r, g);),
         "-1 1"},
        {"follow 4", motorMsg(40, {4}),
         P(GimbalFollowSpeed g = GimbalFollowSpeed::Low; int r = H::hidCmdParseGetGimbalFollowSpeed(m, l, g); return F(r, g);),
         "-1 1"},
        {"follow set any type", motorMsg(39, {0x20}, 0x03),
         P(quint8 c = 0; int r = H::hidCmdParseSetGimbalFollowSpeed(m, l, c); return F(r, c);), "0 32"},
        {"soft limit", motorMsg(41, {3, 1}),
         P(MotorType t{}; quint8 o = 9; int r = H::hidCmdParseGetMotorSoftLimit(m, l, t, o); return F(r, t, o);), "0 3 1"},
        {"soft limit flag 2", motorMsg(41, {3, 2}),
         P(MotorType t{}; quint8 o = 9; int r = H::hidCmdParseGetMotorSoftLimit(m, l, t, o); return F(r, t, o);), "-1 0 9"},
        {"enable 7", motorMsg(18, {2, 7}),
         P(quint8 id = 0; bool e = false; int r = H::hidCmdParseGetMotorEnable(m, l, id, e); return F(r, id, e);),
         "0 2 true"},
        {"reset type 0", M({9, 3, 1, 48}, {0x20}), P(quint8 c = 0; int r = H::hidCmdParseResetGimbal(m, l, c); return F(r, c);),
         "0 32"},
        {"reset type 3", M({9, 0x63, 1, 48}, {0x20}), P(quint8 c = 0; int r = H::hidCmdParseResetGimbal(m, l, c); return F(r, c);),
         "0 32"},
        {"power-on mode 0", M({9, 3, 1, 20}, {0}),
         P(DefaultPosMode d{}; float a = 7, b = 7, c = 7; int r = H::hidCmdParseGetMotorPowerOnDefaultPosMode(m, l, d, a, b, c);
           return F(r, d, a, b, c);),
         "0 0 0 0 0"},
        {"power-on mode 1", M({9, 3, 1, 20}, cat({{1}, k1_5, kM2_25, k90})),
         P(DefaultPosMode d{}; float a = 7, b = 7, c = 7; int r = H::hidCmdParseGetMotorPowerOnDefaultPosMode(m, l, d, a, b, c);
           return F(r, d, a, b, c);),
         "0 1 1.5 -2.25 90"},
        {"power-on mode 1 20 bytes", M({9, 3, 1, 20}, cat({{1}, k1_5, kM2_25, {0, 0, 0}})),
         P(DefaultPosMode d{}; float a = 7, b = 7, c = 7; int r = H::hidCmdParseGetMotorPowerOnDefaultPosMode(m, l, d, a, b, c);
           return F(r, d, a, b, c);),
         "-1 1 7 7 7"},
        {"preset mode 2", M({9, 3, 1, 22}, {4, 2}),
         P(quint8 p = 0; DefaultPosMode d{}; float a = 7, b = 7, c = 7;
           int r = H::hidCmdParseGetMotorPresetPosMode(m, l, p, d, a, b, c); return F(r, p, d, a, b, c);),
         "0 4 2 7 7 7"},
        {"preset mode 1", M({9, 3, 1, 22}, cat({{4, 1}, k90, k1_5, kM2_25})),
         P(quint8 p = 0; DefaultPosMode d{}; float a = 7, b = 7, c = 7;
           int r = H::hidCmdParseGetMotorPresetPosMode(m, l, p, d, a, b, c); return F(r, p, d, a, b, c);),
         "0 4 1 90 1.5 -2.25"},
        {"preset mode 1 short", M({9, 3, 1, 22}, cat({{4, 1}, k90})),
         P(quint8 p = 0; DefaultPosMode d{}; float a = 7, b = 7, c = 7;
           int r = H::hidCmdParseGetMotorPresetPosMode(m, l, p, d, a, b, c); return F(r, p, d, a, b, c);),
         "-1 4 1 7 7 7"},
        {"pairing", M({9, 3, 4, 4}, {1}), P(quint8 s = 0; int r = H::hidCmdParseGetRemotePairingSta(m, l, s); return F(r, s);),
         "0 1"},
    });
    (void)mh;
}

// Runs real requests against the camera model instead of fixed bytes, so the position set by one
// command must show up in the answer to a later one.
TEST(HidFamilyMotor, StateRoundTripWithTheCamera)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    // The order matters: the absolute move must come before the relative one, giving 42.5 - 2.5 =
    // 40. All three values are exact in binary, so the plain float comparison below holds.
    H::hidCmdSendSetMotorPos(rig.ctrl.get(), MotorType::Yaw, 42.5f, true, log.callback(), 100);
    H::hidCmdSendSetMotorRelativePos(rig.ctrl.get(), MotorType::Yaw, -2.5f, true, log.callback(), 100);
    H::hidCmdSendGetMotorPos(rig.ctrl.get(), MotorType::Yaw, true, log.callback(), 100);
    // The sends are synchronous, so all three callbacks are in by now. This assertion also guards
    // the index 2 used below, which is the reply to the position query.
    ASSERT_EQ(log.count(), 3u);
    MotorType t{};
    float target = 0, current = 0;
    const Bytes& m = log.calls[2].second;
    ASSERT_EQ(H::hidCmdParseGetMotorPos(m.data(), quint16(m.size()), t, target, current), 0);
    EXPECT_EQ(target, 40.0f);
    // A camera without a gimbal does not answer.
    HidRig webcam(vn::sim::simModelWebcamV2());
    CallbackLog none;
    H::hidCmdSendGetMotorPos(webcam.ctrl.get(), MotorType::Yaw, true, none.callback(), 10);
    // An unanswered request still ends in exactly one callback, carrying WaitTimeout. That sets it
    // apart from a refused send, which makes no callback at all.
    ASSERT_EQ(none.count(), 1u);
    EXPECT_EQ(none.calls[0].first, RetType::WaitTimeout);
}
