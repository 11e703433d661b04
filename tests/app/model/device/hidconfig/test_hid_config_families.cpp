// The command families over the simulated camera: what each operation sends (as the
// camera's own decoder reads it), what the replies store, and the roll-axis read-back
// and limit poll on the manual clock.

#include "HidConfigRig.h"
#include "VnChildProcess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// Tests that expect a roll read-back plug this model; most of the others use 0x00C7, where a roll
// position is just simulated state.
constexpr quint16 kRollModel = 0x0116;  // the model with the roll axis
// Request head the simulated camera's decoder reports for a position query. Counting it tells how
// many times the roll axis was asked for its position.
const Bytes kGetMotorPos{9, 0x63, 1, 1};
// The same four bytes serve twice: as the head of injected replies and as the head counted for
// outgoing limit queries.
const Bytes kSoftLimit{9, 0x63, 1, 0x29};

// Bytes of Python's struct.pack(fmt, *args), as the oracle for the payloads.
Bytes pythonPack(const QString& format, const QString& args)
{
    // An independent encoder keeps the expected bytes from resting on the C++ code under test. It
    // needs an interpreter at the fixed path below.
    vn::test::ChildProcess py;
    // The bytes travel as hex text, so no raw zero or newline has to survive standard output.
    const QString code =
        QStringLiteral("import struct,sys; sys.stdout.write(struct.pack('%1', %2).hex())").arg(format, args);
    // A failed start or run gives an empty result. Callers compare it with a non-empty payload, so
    // a missing interpreter makes the test fail instead of pass.
    if (!py.start("/usr/bin/python3", {"-c", code}) || !py.waitForFinished())
        return {};
    const QByteArray raw = QByteArray::fromHex(py.readAllStandardOutput().trimmed());
    return Bytes(raw.begin(), raw.end());
}

// Copies the float in the host's byte order. On a little-endian machine 1.5f is 0x3FC00000 and
// gives 00 00 C0 3F, the order the "<" formats also ask for.
Bytes floatBytes(float f)
{
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

// A motor-position reply: type, target, current.
Bytes motorPosReply(quint8 type, float target, float current)
{
    // One type byte and two floats make 9 payload bytes. The type is the motor number, 3 for roll
    // and 1 for yaw, as in the set commands.
    Bytes p{type};
    for (float f : {target, current}) {
        const Bytes fb = floatBytes(f);
        p.insert(p.end(), fb.begin(), fb.end());
    }
    return v2Reply(kGetMotorPos, p);
}

// Each test gets a fresh world with its own registry, manual clock and simulated cameras. Nothing
// that depends on that clock happens until a test advances it.
class HidFamiliesTest : public ::testing::Test {
protected:
    // A camera whose registry record is connected over USB.
    RigCamera& plugConnected(quint16 pid, vn::sim::SimCameraState model, const std::string& sn = "SN-1",
                             quint32 index = 1)
    {
        auto& c = w.plugConnected(pid, std::move(model), sn, index);
        // The camera takes its time from the manual clock as well, so a motor with a set speed
        // moves exactly as far as w.advance() allows. Degrees travelled can then be worked out
        // from the milliseconds advanced.
        c.camera->setClock([this] { return w.clock.nowMs(); });
        return c;
    }
    std::vector<Bytes> payloads(const RigCamera& c, const Bytes& head)
    {
        // Payloads come back in the order the camera received them, and the vector is empty when
        // the head was not seen. Wait for the head before calling front() or back() on the result.
        std::vector<Bytes> out;
        for (const auto& r : c.camera->requests())
            if (r.head == head)
                out.push_back(r.payload);
        return out;
    }
    // A camera with no stored configuration reads as a default one, so a check that a value is
    // still unset works before the first reply. The camera must already have a registry record,
    // because the pointer is used unchecked.
    DeviceCtrlConfig cfg(const RigCamera& c) { return w.record(c)->deviceCtrlConfig().value_or(DeviceCtrlConfig()); }
    void setRoll(RigCamera& c, float pos)
    {
        // The whole state is read, changed and written back, so the other axes keep their values.
        // The move entry for index 3 is removed too, leaving no earlier roll move in the state
        // beside the new position.
        auto s = c.camera->state();
        s.motorPos[3] = pos;
        s.motorMoveFrom.erase(3);
        c.camera->setState(s);
    }

    LogCapture log;  // before the objects that log from other threads
    HidRigWorld w;
};

// ---- request pattern ----

TEST_F(HidFamiliesTest, DeviceWithoutControllerGetsNothingAndNoLogLine)
{
    // A real camera is plugged in next to the unknown key, so a command that fell back to some
    // available device would show up in its writes.
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    const QString key = QStringLiteral("no-such-device");
    // Plugging in and creating the manager may log as well. Clearing here leaves just the lines of
    // the calls below.
    log.clear();
    hid.sendSetMotorPos(key, MotorType::Roll, 5.f);
    hid.sendGetMotorPos(key, QString(), MotorType::Roll);
    hid.sendSetMotorRunning(key, 1.f, 2.f, 3.f);
    hid.sendSetMotorEnable(key, true, 0);
    hid.sendResetGimbal(key);
    hid.sendSetGimbalMode(key, GimbalMode::Free);
    hid.sendGetDevicePostureMode(key);
    hid.sendSetObjectTrack(key, ObjectTrackMode::Box, 1, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
    hid.sendSetObjectTrackReport(key, true);
    hid.sendSetMicSwitch(key, DeviceMicType::External);
    hid.sendSetMicIsAgc(key, true);
    hid.sendSetImageHdrSwitch(key, true);
    hid.sendSetWbFineTune(key, 10);
    hid.sendGetImageHdrSwitch(key);
    hid.sendSetLock(key, FilterParamKey::EV, true, 1);
    for (const char* part : {"[HidConfigManage]", "to VnHidCmdHelper", "VnHidCmdHelper::hidCmd", "sendSetLock"})
        EXPECT_FALSE(log.contains(part)) << part;
    // The requested tracking mode is not remembered for a device without a controller, even though
    // sendSetObjectTrack was called with a mode.
    EXPECT_TRUE(HidConfigProbe::trackModes(hid).isEmpty());
    EXPECT_TRUE(cam.device->writes().empty());
}

TEST_F(HidFamiliesTest, SetRepliesAreReadBackAndOnlyGetRepliesStore)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    // One row per setting: the call, the heads of its set and get requests, and a test that the
    // value has reached the stored configuration.
    struct Case {
        std::function<void()> set;
        Bytes setHead, getHead;
        std::function<bool(const DeviceCtrlConfig&)> stored;
    };
    // Each requested value must differ from what the default configuration holds, or the check
    // that nothing is stored yet would fail at once.
    const std::vector<Case> cases{
        {[&] { hid.sendSetImageHdrSwitch(cam.key, true); },
         {9, 4, 0, 18},
         {9, 4, 0, 19},
         [](const DeviceCtrlConfig& c) { return c.isHdrOpen; }},
        {[&] { hid.sendSetGimbalMode(cam.key, GimbalMode::Horizontal); },
         {9, 0x63, 1, 0x25},
         {9, 0x63, 1, 0x26},
         [](const DeviceCtrlConfig& c) { return c.gimbalMode == GimbalMode::Horizontal; }},
        {[&] { hid.sendSetMusicMode(cam.key, MusicMode::Unprocessed); },
         {9, 5, 0, 3},
         {9, 5, 0, 4},
         [](const DeviceCtrlConfig& c) { return c.musicMode == MusicMode::Unprocessed; }},
        {[&] { hid.sendSetObjectTrackReport(cam.key, true); },
         {9, 4, 1, 4},
         {9, 4, 1, 5},
         [](const DeviceCtrlConfig& c) { return c.objectTrackReportEnable == true; }},
        {[&] { hid.sendSetUvcVideoDir(cam.key, 1); },
         {9, 4, 0, 29},
         {9, 4, 0, 30},
         [](const DeviceCtrlConfig& c) { return c.uvcVideoDir == UvcVideoDir::Landscape; }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // One get reply is swallowed, so after the first call the set reply is the sole answer
        // that comes back.
        const Case& c = cases[i];
        // The get reply is withheld first: the set reply alone stores nothing.
        cam.camera->muteHead(c.getHead, 1);
        c.set();
        // The get request is sent in answer to the set reply. Its arrival therefore proves the set
        // reply was handled, and the check for an unstored value below is not merely early.
        ASSERT_TRUE(w.waitHead(cam, c.getHead, 1)) << i;
        // Runs events already queued on this thread, so a store posted by the set reply would have
        // happened before the check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.stored(cfg(cam))) << i;
        EXPECT_EQ(HidRigWorld::countHead(cam, c.setHead), 1) << i;
        // The mute count of 1 is used up, so this second round gets its get reply and the value is
        // stored.
        c.set();
        ASSERT_TRUE(waitUntil([&] { return c.stored(cfg(cam)); })) << i;
        // Two set calls give exactly two read-backs: the muted one is not retried, and storing the
        // value does not trigger another.
        EXPECT_EQ(HidRigWorld::countHead(cam, c.getHead), 2) << i;
    }
}

TEST_F(HidFamiliesTest, EveryOperationSendsItsHeadAndPayload)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    // The count is far above the number of requests in the table, so it does not run out. A set
    // reply would otherwise add its get request to the list compared below.
    cam.camera->muteNextReplies(1000);  // no read-back follows
    const Bytes f15 = floatBytes(1.5f), fm2 = floatBytes(-2.f);
    // Joins byte runs, so a row can put a motor number in front of a float: cat({{2}, f15}) is the
    // number 2 followed by the four bytes of 1.5f.
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    using Sent = std::vector<std::pair<Bytes, Bytes>>;
    // Each row pairs a call with the full ordered list of requests it must cause. The default and
    // preset position calls send two, the second asking for the position. Some values are
    // converted: -10 decibels goes out as 0xF6, which is 256 - 10, and power-line auto mode false
    // goes out as 1.
    const std::vector<std::pair<std::function<void()>, Sent>> cases{
        {[&] { hid.sendSetMotorPos(cam.key, MotorType::Pitch, 1.5f); }, {{{9, 0x63, 1, 0x00}, cat({{2}, f15})}}},
        {[&] { hid.sendSetMotorSpeed(cam.key, MotorType::Yaw, -2.f); }, {{{9, 0x63, 1, 0x02}, cat({{1}, fm2})}}},
        {[&] { hid.sendSetMotorRelativePos(cam.key, MotorType::Roll, 1.5f); }, {{{9, 0x63, 1, 0x19}, cat({{3}, f15})}}},
        {[&] { hid.sendSetMotorDefaultPos(cam.key); }, {{{9, 3, 1, 0x17}, {}}, {{9, 3, 1, 0x14}, {}}}},
        {[&] { hid.sendSetMotorPresetPos(cam.key, 2); }, {{{9, 3, 1, 0x18}, {2}}, {{9, 3, 1, 0x14}, {}}}},
        {[&] { hid.sendSetMotorPresetPosMode(cam.key, DefaultPosMode::User, 3); },
         {{{9, 3, 1, 0x15}, {3, 1}}, {{9, 3, 1, 0x16}, {3}}}},
        {[&] { hid.sendSetMotorPowerOnDefaultPosMode(cam.key, DefaultPosMode::User); }, {{{9, 3, 1, 0x13}, {1}}}},
        {[&] { hid.sendSetMotorEnable(cam.key, false, 2); }, {{{9, 0x63, 1, 0x11}, {2, 0}}}},
        {[&] { hid.sendGetMotorEnable(cam.key, 0); }, {{{9, 0x63, 1, 0x12}, {0}}}},
        {[&] { hid.sendGetMotorSoftLimit(cam.key, MotorType::Yaw); }, {{{9, 0x63, 1, 0x29}, {1}}}},
        {[&] { hid.sendResetGimbal(cam.key); }, {{{9, 3, 1, 0x30}, {}}}},
        {[&] { hid.sendSetGimbalMode(cam.key, GimbalMode::Omnidirectional); }, {{{9, 0x63, 1, 0x25}, {4}}}},
        {[&] { hid.sendSetGimbalFollowSpeed(cam.key, GimbalFollowSpeed::High); }, {{{9, 0x63, 1, 0x27}, {3}}}},
        {[&] { hid.sendGetDevicePostureMode(cam.key); }, {{{9, 2, 0, 0}, {}}}},
        {[&] { hid.sendGetGestureRecogSta(cam.key, GestureType::Yes); }, {{{9, 4, 2, 1}, {3}}}},
        {[&] { hid.sendSetGestureRecogSta(cam.key, GestureType::Yes, 1); }, {{{9, 4, 2, 0}, {3, 1}}}},
        {[&] { hid.sendGetObjectTrack(cam.key); }, {{{9, 4, 1, 3}, {}}}},
        {[&] { hid.sendGetObjectTrackReport(cam.key); }, {{{9, 4, 1, 5}, {}}}},
        {[&] { hid.sendSetObjectTrackReport(cam.key, true); }, {{{9, 4, 1, 4}, {1}}}},
        {[&] { hid.sendGetMusicMode(cam.key); }, {{{9, 5, 0, 4}, {}}}},
        {[&] { hid.sendGetMicrophoneInUse(cam.key); }, {{{9, 5, 0, 5}, {}}}},
        {[&] { hid.sendSetMicIsAgc(cam.key, true); }, {{{9, 5, 0, 8}, {1}}}},
        {[&] { hid.sendGetMicIsAgc(cam.key); }, {{{9, 5, 0, 9}, {}}}},
        {[&] { hid.sendSetMicDecibelsLevel(cam.key, -10); }, {{{9, 5, 0, 10}, {0xF6}}}},
        {[&] { hid.sendGetMicDecibelsLevel(cam.key); }, {{{9, 5, 0, 11}, {}}}},
        {[&] { hid.sendSetMicIsMute(cam.key, true); }, {{{9, 5, 0, 6}, {1}}}},
        {[&] { hid.sendGetMicIsMute(cam.key); }, {{{9, 5, 0, 7}, {}}}},
        {[&] { hid.sendSetDeviceDenoiseSta(cam.key, false); }, {{{9, 5, 0, 0}, {0}}}},
        {[&] { hid.sendGetDenoiseSta(cam.key); }, {{{9, 5, 0, 1}, {}}}},
        {[&] { hid.sendSetImageHdrSwitch(cam.key, true); }, {{{9, 4, 0, 18}, {1}}}},
        {[&] { hid.sendGetImageHdrSwitch(cam.key); }, {{{9, 4, 0, 19}, {}}}},
        {[&] { hid.sendSetLowLightSwitch(cam.key, true); }, {{{9, 4, 0, 53}, {1}}}},
        {[&] { hid.sendGetLowLightSwitch(cam.key); }, {{{9, 4, 0, 54}, {}}}},
        {[&] { hid.sendSetPowerLineMode(cam.key, false); }, {{{9, 4, 0, 33}, {1}}}},
        {[&] { hid.sendGetPowerLineMode(cam.key); }, {{{9, 4, 0, 34}, {}}}},
        {[&] { hid.sendSetMultiSpectral(cam.key, 1); }, {{{9, 4, 0, 27}, {1}}}},
        {[&] { hid.sendGetMultiSpectral(cam.key); }, {{{9, 4, 0, 28}, {}}}},
        {[&] { hid.sendGetWbFineTune(cam.key); }, {{{9, 4, 0, 50}, {}}}},
        {[&] { hid.sendSetLut3dMode(cam.key, 3); }, {{{9, 4, 0, 39}, {3}}}},
        {[&] { hid.sendGetLut3dMode(cam.key); }, {{{9, 4, 0, 40}, {}}}},
        {[&] { hid.sendSetVideoFilterIntensity(cam.key, 77); }, {{{9, 4, 0, 51}, {77}}}},
        {[&] { hid.sendGetVideoFilterIntensity(cam.key); }, {{{9, 4, 0, 52}, {}}}},
        {[&] { hid.sendSetUvcVideoDir(cam.key, 0); }, {{{9, 4, 0, 29}, {0}}}},
        {[&] { hid.sendGetUvcVideoDir(cam.key); }, {{{9, 4, 0, 30}, {}}}},
        {[&] { hid.sendSetHdmiVideoDir(cam.key, 4); }, {{{9, 4, 0, 42}, {4}}}},
        {[&] { hid.sendGetHdmiVideoDir(cam.key); }, {{{9, 4, 0, 43}, {}}}},
        {[&] { hid.sendGetHdmiConnectStatus(cam.key); }, {{{9, 4, 0, 44}, {}}}},
        {[&] { hid.sendGetUvcSupportZoomParam(cam.key); }, {{{9, 4, 0, 41}, {}}}},
        {[&] { hid.sendSetLock(cam.key, FilterParamKey::Focus, true, 5); }, {{{9, 4, 0, 13}, {1}}}},
        {[&] { hid.sendGetLock(cam.key, FilterParamKey::EV); }, {{{9, 4, 0, 12}, {}}}},
        {[&] { hid.sendGetLock(cam.key, FilterParamKey::WhiteBalance); }, {{{9, 4, 0, 10}, {}}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Starting from an empty list lets the row be compared with everything the camera
        // received, not just with a matching entry.
        cam.camera->clearRequests();
        cases[i].first();
        const Sent& want = cases[i].second;
        // Requests reach the camera asynchronously, so the test waits for the expected number. The
        // comparison below then checks heads, payloads and order together.
        ASSERT_TRUE(waitUntil([&] { return cam.camera->requests().size() >= want.size(); })) << i;
        Sent got;
        for (const auto& r : cam.camera->requests())
            got.emplace_back(r.head, r.payload);
        EXPECT_EQ(got, want) << i;
    }
}

// ---- motors, gimbal and posture ----

TEST_F(HidFamiliesTest, RollTargetAcceptedStartsArrivalReadbackYawOnlyLogs)
{
    auto& cam = plugConnected(kRollModel, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    hid.sendSetMotorPos(cam.key, MotorType::Yaw, 20.f);
    // The read-back would be started by the reply, not by the call. Waiting for the reply's log
    // line makes the empty map below meaningful.
    ASSERT_TRUE(waitUntil([&] { return log.contains("CMD_SET_MOTOR_POS_VAL reply. deviceKey: " + cam.key); }));
    EXPECT_TRUE(HidConfigProbe::rollReadbacks(hid).isEmpty());
    // A roll reply with another code does not start it either.
    w.inject(cam, v2Reply({9, 0x63, 1, 0}, {3, 0x21}));
    EXPECT_TRUE(HidConfigProbe::rollReadbacks(hid).isEmpty());
    hid.sendSetMotorPos(cam.key, MotorType::Roll, 8.f);
    // Only now is there an entry: the roll command was answered with an accepting code, unlike the
    // injected roll reply with 0x21.
    ASSERT_TRUE(waitUntil([&] { return HidConfigProbe::rollReadbacks(hid).contains(cam.key); }));
    // The two flags tell the kinds of read-back apart. One started by a target waits for the axis
    // to arrive; the connection-init kind samples for stable readings instead.
    const auto state = HidConfigProbe::rollReadbacks(hid).value(cam.key);
    EXPECT_FALSE(state.connectionInit);
    EXPECT_TRUE(state.requireArrival);
    // back() is needed because the yaw command used the same head earlier. The expected payload is
    // 03 00 00 00 41: the roll number, then 8.0 as a little-endian float.
    EXPECT_EQ(payloads(cam, {9, 0x63, 1, 0}).back(), pythonPack("<Bf", "3, 8.0"));
    // A reply too short to parse warns and does nothing else.
    w.inject(cam, v2Reply({9, 0x63, 1, 0}, {3}));
    // The length in the message is that of the whole reply: 8 bytes before the payload plus the
    // single payload byte.
    EXPECT_EQ(log.count("[HidConfigManage] CMD_SET_MOTOR_POS_VAL parse failed. deviceKey: " + cam.key +
                            " | length: 9 | ret: -1",
                        QtWarningMsg),
              1);
}

TEST_F(HidFamiliesTest, PresetPositionReplyUpdatesThePresetAndNeverTheReadback)
{
    struct Update {
        QString key, preset;
        MotorType type;
        float value;
    };
    std::vector<Update> updates;
    auto& cam = plugConnected(kRollModel, vn::sim::simModelPtzV2());
    // The callback stands in for the code that keeps the preset positions and records what it is
    // given, so the test can check both the values and the number of calls.
    auto& hid = w.make([&](HidConfigManage::Options& o) {
        o.updateMotorPosOfPresetPos = [&](const QString& k, const QString& p, MotorType t, float v) {
            updates.push_back({k, p, t, v});
        };
    });
    // Starts a read-back first, so there is an entry that the keyed reply could wrongly fill.
    // Without it the check on lastCurPos would prove nothing.
    hid.startRollAxisReadback(cam.key, true);
    // Target and current differ on purpose: a preset that received 30 instead of 29.5 would have
    // taken the wrong field.
    const Bytes reply = motorPosReply(3, 30.f, 29.5f);
    // The second argument is the preset key given with the query. It decides the route: with a key
    // the reading goes to the preset callback, without one to the read-back.
    hid.handleHidResponse(cam.key, QStringLiteral("preset-2"), RetType::Success, reply.data(), quint16(reply.size()));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].key, cam.key);
    EXPECT_EQ(updates[0].preset, QStringLiteral("preset-2"));
    EXPECT_EQ(updates[0].type, MotorType::Roll);
    EXPECT_FLOAT_EQ(updates[0].value, 29.5f);
    EXPECT_FALSE(HidConfigProbe::rollReadbacks(hid).value(cam.key).lastCurPos.has_value());
    EXPECT_FALSE(cfg(cam).rollAxisAngle.has_value());
    // The same reading without a key reaches the read-back; yaw without a key changes nothing.
    const Bytes yaw = motorPosReply(1, 30.f, 30.f);
    hid.handleHidResponse(cam.key, QString(), RetType::Success, yaw.data(), quint16(yaw.size()));
    EXPECT_FALSE(HidConfigProbe::rollReadbacks(hid).value(cam.key).lastCurPos.has_value());
    hid.handleHidResponse(cam.key, QString(), RetType::Success, reply.data(), quint16(reply.size()));
    EXPECT_FLOAT_EQ(*HidConfigProbe::rollReadbacks(hid).value(cam.key).lastCurPos, 29.5f);
    // Still one update, so neither of the two replies without a key reached the preset callback.
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(HidFamiliesTest, RollReadingWithoutReadbackIsReportedTruncated)
{
    auto& cam = w.plug(kRollModel, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    // Truncation goes toward zero, so -0.7 gives 0 and not -1. Values beyond the range of int are
    // held at its ends, since converting 3e9f directly would be undefined in C++. The last row
    // leaves -45 stored, which the check after the loop relies on.
    const std::vector<std::pair<float, int>> cases{{12.96f, 12},
                                                   {-0.7f, 0},
                                                   {3e9f, std::numeric_limits<int>::max()},
                                                   {-3e9f, std::numeric_limits<int>::min()},
                                                   {-45.5f, -45}};
    for (const auto& [current, angle] : cases) {
        // The target is 0 in each reply, so the stored angle can come only from the current
        // position.
        const Bytes reply = motorPosReply(3, 0.f, current);
        hid.handleHidResponse(cam.key, QString(), RetType::Success, reply.data(), quint16(reply.size()));
        EXPECT_EQ(cfg(cam).rollAxisAngle, angle) << current;
    }
    // Not a number: dropped.
    const Bytes nan = motorPosReply(3, 0.f, std::numeric_limits<float>::quiet_NaN());
    hid.handleHidResponse(cam.key, QString(), RetType::Success, nan.data(), quint16(nan.size()));
    // The angle of the last row is still there. NaN has no integer value, so the reading is
    // ignored and does not overwrite the old one with some number.
    EXPECT_EQ(cfg(cam).rollAxisAngle, -45);
}

TEST_F(HidFamiliesTest, MotorEnablePostureAndContinuousMotion)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    // The stored flag is the inverse of the enable byte: 0 means the motor is off and the gimbal
    // protected. Trying both values in turn shows the flag is also cleared again.
    for (const auto& [enable, protect] : std::vector<std::pair<quint8, bool>>{{0, true}, {1, false}}) {
        w.inject(cam, v2Reply({9, 0x63, 1, 0x12}, {0, enable}));
        EXPECT_EQ(cfg(cam).isGimbalProtect, protect) << int(enable);
    }
    // Posture: 0 to 5 stored, 6 fails; the camera's own posture report is stored too.
    w.inject(cam, v2Reply({9, 2, 0, 0}, {5}));
    EXPECT_EQ(quint8(*cfg(cam).devicePostureMode), 5);
    // One past the highest accepted posture. The stored 5 must survive, even though the parse
    // output printed in the log is 0.
    w.inject(cam, v2Reply({9, 2, 0, 0}, {6}));
    // A failed parse leaves the output at its start value.
    EXPECT_TRUE(log.contains("VnHidCmdHelper::CMD_GET_DEVICE_POSTURE_MODE_VAL success.mode: 0 | ret: -1"));
    EXPECT_EQ(quint8(*cfg(cam).devicePostureMode), 5);
    // No request precedes this report, so it takes the unsolicited path. It changes the stored 5
    // to 3, which makes the update visible.
    cam.camera->reportPosture(3);
    ASSERT_TRUE(waitUntil([&] { return quint8(cfg(cam).devicePostureMode.value_or(DevicePostureMode(0))) == 3; }));
    // Continuous motion: command byte 0x20 with three floats.
    hid.sendSetMotorRunning(cam.key, 1.5f, -2.25f, 0.5f);
    ASSERT_TRUE(w.waitHead(cam, {9, 0x63, 1, 0x20}, 1));
    // Three little-endian floats, 12 bytes, with no motor number in front, unlike the single-axis
    // commands.
    EXPECT_EQ(payloads(cam, {9, 0x63, 1, 0x20}).front(), pythonPack("<3f", "1.5, -2.25, 0.5"));
    EXPECT_EQ(HidRigWorld::countHead(cam, {9, 0x63, 1, 0x1A}), 0);
}

// ---- roll-axis read-back ----

TEST_F(HidFamiliesTest, ArrivalReportsTheTruncatedPositionOnlyOnArrival)
{
    // The manager exists before the cameras here, so they are picked up as they are plugged in.
    auto& hid = w.make();
    quint32 index = 1;
    for (const auto& [target, angle] : std::vector<std::pair<float, int>>{{12.96f, 12}, {-0.7f, 0}}) {
        auto state = vn::sim::simModelPtzV2();
        state.motorSpeed[3] = 5.f;  // degrees a second
        // A separate serial number and index for each pass make it a new device with an empty
        // configuration, so the angle of the first pass cannot satisfy the second.
        auto& cam = plugConnected(kRollModel, state, "SN-" + std::to_string(index), index);
        ++index;
        hid.sendSetMotorPos(cam.key, MotorType::Roll, target);
        ASSERT_TRUE(waitUntil([&] { return HidConfigProbe::rollReadbacks(hid).contains(cam.key); }));
        int ticks = 0;
        // The limit of 5 ticks ends the loop even if arrival is never noticed; the tick count
        // below then fails.
        while (HidConfigProbe::rollReadbacks(hid).contains(cam.key) && ticks < 5) {
            // While the axis is still moving no angle may be stored, not even an intermediate one.
            EXPECT_FALSE(cfg(cam).rollAxisAngle.has_value()) << target;
            w.advance(1000);
            ++ticks;
        }
        // The position is queried once a second, so arrival is seen at the first full second after
        // the travel time. At 5 degrees a second, 12.96 takes 2.59 s and is seen on tick 3; -0.7
        // takes 0.14 s and is seen on tick 1.
        EXPECT_EQ(ticks, int(std::ceil(std::fabs(target) / 5.f))) << target;
        EXPECT_EQ(cfg(cam).rollAxisAngle, angle) << target;
    }
}

TEST_F(HidFamiliesTest, ArrivalNeverReachedReportsTheLastPositionAtFiveSeconds)
{
    auto state = vn::sim::simModelPtzV2();
    // At this speed 10 degrees takes 20 s, far beyond the 5 s the read-back lasts, so it has to
    // end by timing out.
    state.motorSpeed[3] = 0.5f;
    auto& cam = plugConnected(kRollModel, state);
    auto& hid = w.make();
    hid.sendSetMotorPos(cam.key, MotorType::Roll, 10.f);
    ASSERT_TRUE(waitUntil([&] { return HidConfigProbe::rollReadbacks(hid).contains(cam.key); }));
    w.advance(999);
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 0);
    for (int n = 1; n <= 4; ++n) {
        // The first step is 1 ms because 999 ms have already passed. Queries therefore fall at
        // exactly 1000, 2000, 3000 and 4000 ms.
        w.advance(n == 1 ? 1 : 1000);
        EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), n);
    }
    EXPECT_FALSE(cfg(cam).rollAxisAngle.has_value());
    w.advance(1000);
    // At 5000 ms the read-back ends without a fifth query and reports the position it already had.
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 4);
    EXPECT_FALSE(HidConfigProbe::rollReadbacks(hid).contains(cam.key));
    EXPECT_EQ(cfg(cam).rollAxisAngle, 2);  // read at 4000 ms: 0.5 degree a second
    EXPECT_TRUE(
        log.contains("[HidConfigManage] Roll arrival readback timed out. deviceKey: " + cam.key + " | lastCurPos: 2"));
}

TEST_F(HidFamiliesTest, ConnectionInitReportsStableReadingsOnceAndEndsAtTwentySeconds)
{
    auto& cam = plugConnected(kRollModel, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    const QString updated = "[HidConfigManage] Roll connection init UI updated. deviceKey: " + cam.key;
    setRoll(cam, 10.0f);
    hid.startRollAxisConnectionInitReadback(cam.key, true);
    // Stops 1 ms short of the 2000 ms start delay, so the pair of checks pins down the moment of
    // the first query.
    w.advance(1999);
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 0);
    w.advance(1);
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 1);
    // A single reading has nothing to be compared with, so it is not reported yet.
    EXPECT_FALSE(cfg(cam).rollAxisAngle.has_value());
    // Only 0.03 degree from the previous reading, close enough to count as stable. With two
    // readings agreeing, the angle 10 is reported.
    setRoll(cam, 10.03f);
    w.advance(500);
    EXPECT_EQ(cfg(cam).rollAxisAngle, 10);
    EXPECT_EQ(log.count(updated), 1);
    // A jump of 0.17 from 10.03 is too large to be stable, so the count starts again at 1 with
    // this reading.
    setRoll(cam, 10.2f);
    w.advance(500);
    EXPECT_EQ(HidConfigProbe::rollReadbacks(hid).value(cam.key).stableCount, 1);
    // 0.01 from the last reading makes two stable ones again. The truncated angle is still 10, so
    // the log count stays at one.
    setRoll(cam, 10.21f);
    w.advance(500);
    EXPECT_EQ(HidConfigProbe::rollReadbacks(hid).value(cam.key).stableCount, 2);
    EXPECT_EQ(log.count(updated), 1);  // the same angle is reported once
    // The steps so far add up to 3500 ms: 2000 and three times 500. The entry is checked before
    // each advance, so it must exist at 19500 ms and be gone at 20000 ms.
    for (qint64 t = 3500; t < 20000; t += 500) {
        ASSERT_TRUE(HidConfigProbe::rollReadbacks(hid).contains(cam.key)) << t;
        w.advance(500);
    }
    EXPECT_FALSE(HidConfigProbe::rollReadbacks(hid).contains(cam.key));
    EXPECT_TRUE(log.contains("[HidConfigManage] Roll connection init finished. deviceKey: " + cam.key));
    EXPECT_EQ(log.count(updated), 1);
    // The count is taken after the end and compared 5 s later, which shows that no timer was left
    // running.
    const int queries = HidRigWorld::countHead(cam, kGetMotorPos);
    w.advance(5000);
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), queries);
}

// The connection-init queries follow the interval table: 500 ms below 5 s, 1000 ms below
// 10 s, 1500 ms below 15 s, then 2000 ms, up to the end of the 20 s window. The query
// waits for its answer, so each reading is handled at the time of its query.
TEST_F(HidFamiliesTest, ConnectionInitQueriesFollowTheIntervalTableAtItsBounds)
{
    auto& cam = plugConnected(kRollModel, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    hid.startRollAxisConnectionInitReadback(cam.key, true);
    std::vector<qint64> at;
    int seen = 0;
    // The expected query times are multiples of 500 ms, so sampling at that step gives each one
    // exactly. Going on to 24000 ms covers the time after the 20 s window as well.
    for (qint64 t = 500; t <= 24000; t += 500) {
        w.advance(500);
        const int n = HidRigWorld::countHead(cam, kGetMotorPos);
        // Adds one entry for each new query, so two queries within one step would appear twice and
        // break the comparison.
        for (; seen < n; ++seen)
            at.push_back(t);
    }
    // The interval is chosen by the time of the query just made: 4500 adds 500, 5000 adds 1000,
    // 10000 adds 1500. 14500 is still below 15 s and leads to 16000, which adds 2000. After 18000
    // the next would fall on 20000, the end of the window, and is not sent.
    EXPECT_EQ(at, (std::vector<qint64>{2000, 2500, 3000, 3500, 4000, 4500, 5000, 6000, 7000, 8000, 9000, 10000, 11500,
                                       13000, 14500, 16000, 18000}));
    EXPECT_FALSE(HidConfigProbe::rollReadbacks(hid).contains(cam.key));

    // A power-on position report queries at once; the next query follows the interval
    // of that moment: 1500 ms just before 15 s, 2000 ms from 15 s on.
    for (const auto& [reportAt, next] : std::vector<std::pair<qint64, qint64>>{{14999, 16499}, {15000, 17000}}) {
        // A separate world starts its clock anew and begins the read-back at once, so the times in
        // the table are also the elapsed times of the read-back.
        HidRigWorld world;
        auto& c = world.plugConnected(kRollModel, vn::sim::simModelPtzV2(), "SN-P");
        auto& m = world.make();
        m.startRollAxisConnectionInitReadback(c.key, true);
        // A regular query falls exactly here and is part of the count below. The next regular one
        // would be due at 16000.
        world.advance(14500);
        const int before = HidRigWorld::countHead(c, kGetMotorPos);
        world.advance(reportAt - 14500);
        world.inject(c, v2Reply({9, 3, 1, 0x14}, {0}));
        ASSERT_TRUE(HidRigWorld::waitHead(c, kGetMotorPos, before + 1)) << reportAt;
        // Ends 1 ms before the expected query. In both rows this passes 16000 ms, so the unchanged
        // count also proves that the report replaced the regular schedule instead of adding to it.
        world.advance(next - reportAt - 1);
        EXPECT_EQ(HidRigWorld::countHead(c, kGetMotorPos), before + 1) << reportAt;
        world.advance(1);
        EXPECT_TRUE(HidRigWorld::waitHead(c, kGetMotorPos, before + 2)) << reportAt;
    }
}

TEST_F(HidFamiliesTest, ImmediateForTwoDevicesRereadsOnlyTheLast)
{
    auto& a = plugConnected(kRollModel, vn::sim::simModelPtzV2(), "SN-A", 1);
    auto& b = plugConnected(kRollModel, vn::sim::simModelPtzV2(), "SN-B", 2);
    auto& hid = w.make();
    setRoll(a, 4.5f);
    hid.rereadRollAxis(a.key, HidConfigManage::RollAxisReadbackMode::Immediate);
    w.settle();
    EXPECT_EQ(cfg(a).rollAxisAngle, 4);  // reported on the reply, without a read-back
    // Not long enough for the follow-up query of the first device, so that one is still pending
    // when the second device asks for its own.
    w.advance(200);
    hid.rereadRollAxis(b.key, HidConfigManage::RollAxisReadbackMode::Immediate);
    w.advance(500);
    w.advance(1000);
    // The first device has had only its immediate query: the later request took over the single
    // pending re-read. The second device gets both its immediate query and the follow-up.
    EXPECT_EQ(HidRigWorld::countHead(a, kGetMotorPos), 1);
    EXPECT_EQ(HidRigWorld::countHead(b, kGetMotorPos), 2);
}

TEST_F(HidFamiliesTest, LimitPollRunsEveryTwoSecondsUntilTheLastDeviceLeaves)
{
    auto state = vn::sim::simModelPtzV2();
    // The roll axis is put at 8 with a limit of 5, so the camera's answer to a whole-gimbal query
    // reports the limit as reached.
    state.softLimit[3] = 5.f;
    state.motorPos[3] = 8.f;
    auto& cam = w.plug(0x00C7, state);
    auto& hid = w.make();
    // An axis inside its limit asks for the whole gimbal.
    w.inject(cam, v2Reply(kSoftLimit, {1, 0}));
    ASSERT_TRUE(w.waitHead(cam, kSoftLimit, 1));
    // Payload 0 asks about the whole gimbal, although the injected reply was about motor 1. One
    // axis within its limit does not show that the others are.
    EXPECT_EQ(payloads(cam, kSoftLimit).front(), (Bytes{0}));
    // The device joins the poll once the whole-gimbal answer says the limit is reached; the
    // injected reply alone does not put it there.
    ASSERT_TRUE(waitUntil([&] { return HidConfigProbe::limitPoll(hid).contains(cam.key); }));
    EXPECT_TRUE(cfg(cam).isGimbalLimitReached);
    // Each round checks both sides of the 2000 ms period: no new query at 1999 ms, one at 2000.
    // The first query was the one sent at once, so counting starts at 2.
    for (int n = 2; n <= 3; ++n) {
        w.advance(1999);
        EXPECT_EQ(HidRigWorld::countHead(cam, kSoftLimit), n - 1);
        w.advance(1);
        ASSERT_TRUE(w.waitHead(cam, kSoftLimit, n));
    }
    // Back inside the limit of 5. The device does not learn this by itself: the next poll has to
    // fetch it, which is why a fourth query is expected.
    setRoll(cam, 0.f);
    w.advance(2000);
    ASSERT_TRUE(w.waitHead(cam, kSoftLimit, 4));
    ASSERT_TRUE(waitUntil([&] { return !HidConfigProbe::limitPoll(hid).contains(cam.key); }));
    EXPECT_FALSE(cfg(cam).isGimbalLimitReached);
    // Room for three more periods. The count staying at 4 shows the timer stopped with the last
    // device.
    w.advance(6000);
    EXPECT_EQ(HidRigWorld::countHead(cam, kSoftLimit), 4);
}

TEST_F(HidFamiliesTest, GimbalStatusQueryAndPowerOnPositionAfterConnection)
{
    auto& cam = plugConnected(kRollModel, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    const Bytes enable{9, 0x63, 1, 0x12};
    hid.startRollAxisConnectionInitReadback(cam.key, false);
    // The controller is passed along with the request because the queries go out only after the
    // delay, when the device may be gone.
    hid.scheduleConnectionInitGimbalReadback(cam.key, cam.ctrl, true, true, true);
    w.advance(1999);
    // The sum checks both heads at once: neither the limit nor the enable query may go out before
    // 2000 ms.
    EXPECT_EQ(HidRigWorld::countHead(cam, kSoftLimit) + HidRigWorld::countHead(cam, enable), 0);
    w.advance(1);
    ASSERT_TRUE(w.waitHead(cam, kSoftLimit, 1));
    ASSERT_TRUE(w.waitHead(cam, enable, 1));
    EXPECT_EQ(payloads(cam, kSoftLimit).front(), (Bytes{0}));
    EXPECT_EQ(payloads(cam, enable).front(), (Bytes{0}));
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 1);  // the read-back's first query is due too
    // A power-on position before the first 2000 ms defers the query; a later one asks at once.
    const Bytes powerOn = v2Reply({9, 3, 1, 0x14}, {0});
    // Starting again resets the elapsed time, so the next 2000 ms are once more the initial delay.
    hid.startRollAxisConnectionInitReadback(cam.key, false);
    w.advance(500);
    w.inject(cam, powerOn);
    w.settle();
    // Still the one query of the first read-back: the early power-on position did not cause
    // another.
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 1);
    EXPECT_TRUE(log.contains("Current angle readback deferred until connection init delay elapsed. deviceKey: " +
                             cam.key + " | elapsedMs: 500"));
    // 500 and 1500 ms complete the delay, and the deferred query goes out once, not once for the
    // report and once for the schedule.
    w.advance(1500);
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 2);
    // Now past the initial delay, so the same report causes a query at once, long before the next
    // regular one at 2500 ms.
    w.advance(100);
    w.inject(cam, powerOn);
    w.settle();
    EXPECT_EQ(HidRigWorld::countHead(cam, kGetMotorPos), 3);
    // A controller that is gone cancels the delayed status query.
    hid.scheduleConnectionInitGimbalReadback(cam.key, std::shared_ptr<UsbHidCtrl>(), false, true, false);
    // Taken after the call with an empty controller, so that any limit query sent in the following
    // 2000 ms would raise the count.
    const int limits = HidRigWorld::countHead(cam, kSoftLimit);
    w.advance(2000);
    EXPECT_EQ(HidRigWorld::countHead(cam, kSoftLimit), limits);
}

TEST_F(HidFamiliesTest, SynchronousPositionQueryWaitsForADelayedAnswer)
{
    auto& cam = plugConnected(kRollModel, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    setRoll(cam, 7.9f);
    // This delay is in real milliseconds and not on the manual clock, so settle() has to wait for
    // it; advancing the clock would not help.
    cam.device->setReplyDelayMs(30);
    hid.sendGetMotorPos(cam.key, QString(), MotorType::Roll);
    // The caller does not wait: the reply is handled on this thread once it is back.
    EXPECT_FALSE(cfg(cam).rollAxisAngle.has_value());
    w.settle();
    EXPECT_EQ(cfg(cam).rollAxisAngle, 7);
    // No answer within the query's 200 polls: the wait counts polls of at least 1 ms, so a
    // late answer could still land inside them on a loaded machine; a lost one cannot.
    cam.device->setReplyDelayMs(0);
    cam.device->dropNextReplies(1);
    // The axis moves to 3 before the lost query, so an answer that got through after all would
    // change the stored 7 to 3.
    setRoll(cam, 3.f);
    hid.sendGetMotorPos(cam.key, QString(), MotorType::Roll);
    w.settle();
    EXPECT_TRUE(log.contains("HID WaitTimeout"));
    EXPECT_EQ(cfg(cam).rollAxisAngle, 7);
}

// ---- gestures and object tracking ----

TEST_F(HidFamiliesTest, TrackingPayloadResultAndRequestedMode)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    QSignalSpy result(&hid, &HidConfigManage::sigSetObjectTrackResult);
    // Chosen because the tracking call below is made without a key and must then go to the
    // controlled device.
    w.registry->setControlledDevice({cam.key, cam.usb.index});
    // The registry debounces the choice on its clock.
    ASSERT_TRUE(waitUntil([&] {
        // Advancing inside the condition lets the debounce time pass 50 ms per try, without the
        // test having to know its length.
        w.advance(50);
        return w.registry->controlledDeviceKey() == cam.key;
    }));
    // The camera's own answers are held back for good, so the two injected replies are the only
    // source of results and the spy counts stay exact.
    cam.camera->muteHead({9, 4, 1, 2}, -1);
    hid.sendSetObjectTrack(QString(), ObjectTrackMode::Point, 7, 0.125f, 0.25f, 0.3f, 0.4f, 0.9f);
    ASSERT_TRUE(w.waitHead(cam, {9, 4, 1, 2}, 1));
    // Mode 2, object id 7 and five floats: 22 bytes, with no padding because of the "<" format.
    EXPECT_EQ(payloads(cam, {9, 4, 1, 2}).front(), pythonPack("<BB5f", "2, 7, 0.125, 0.25, 0.3, 0.4, 0.9"));
    // The mode is kept for each device, since the reply carries just a result code. The result
    // signal below takes its mode from here.
    EXPECT_EQ(HidConfigProbe::trackModes(hid).value(cam.key), ObjectTrackMode::Point);
    // For this command 0x20 is the success code and 0 a failure, the reverse of the common reading
    // of zero.
    for (const auto& [code, success] : std::vector<std::pair<quint8, bool>>{{0x20, true}, {0, false}}) {
        const int reads = HidRigWorld::countHead(cam, {9, 4, 1, 3});
        w.inject(cam, v2Reply({9, 4, 1, 2}, {code}));
        // The spy is not cleared between rows, so the failure is the second result.
        ASSERT_EQ(result.size(), success ? 1 : 2);
        EXPECT_EQ(result.last().at(1).value<ObjectTrackMode>(), ObjectTrackMode::Point);
        EXPECT_EQ(result.last().at(2).toBool(), success);
        EXPECT_EQ(result.last().at(3).value<quint8>(), code);
        // The tracking state is read back after a failure as well as after a success, so the
        // stored mode follows the camera and not the request.
        ASSERT_TRUE(w.waitHead(cam, {9, 4, 1, 3}, reads + 1));
    }
}

TEST_F(HidFamiliesTest, TrackingStateReplyLayouts)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    w.make();
    // The spy sits on the device control object, not on the manager, so it covers the reply's
    // whole way through to what other code receives.
    QSignalSpy reports(w.control.get(), &DeviceControlManage::sigObjectTrackReport);
    // Mode 0 in 9 bytes: objId 0 and zeros.
    w.inject(cam, v2Reply({9, 4, 1, 3}, {0}));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].at(1).value<ObjectTrackMode>(), ObjectTrackMode::Off);
    EXPECT_EQ(reports[0].at(2).value<quint8>(), 0);
    EXPECT_EQ(reports[0].at(7).toFloat(), 0.f);
    // Mode 1 needs 30 bytes; mode 4 is no mode.
    Bytes body{1, 5};
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}) {
        const Bytes fb = floatBytes(f);
        body.insert(body.end(), fb.begin(), fb.end());
    }
    // One byte short: the full body has 2 bytes and 5 floats, 22 in all, which with the 8 bytes
    // before it makes the 30 needed.
    w.inject(cam, v2Reply({9, 4, 1, 3}, Bytes(body.begin(), body.end() - 1)));
    body[0] = 4;
    w.inject(cam, v2Reply({9, 4, 1, 3}, body));
    // Neither the short reply nor the one with mode 4 produced a report. The same body with mode 1
    // does, so it was the mode that was refused.
    EXPECT_EQ(reports.size(), 1);
    body[0] = 1;
    w.inject(cam, v2Reply({9, 4, 1, 3}, body));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1].at(2).value<quint8>(), 5);
    // The last float arrives in the last argument, which shows that the fields are read in order
    // and none is skipped.
    EXPECT_FLOAT_EQ(reports[1].at(7).toFloat(), 0.5f);
    EXPECT_EQ(cfg(cam).objectTrackMode, ObjectTrackMode::Box);
    EXPECT_TRUE(log.contains("[VizaLatency] stage=hid.object.emit"));
    // The camera's own reports while its switch is on.
    auto s = cam.camera->state();
    // The camera's report switch has to be on. The id 9 differs from the 5 stored before, so the
    // third report cannot be a repeat of the second.
    s.trackReport = 1;
    s.objectMode = 2;
    s.objectId = 9;
    cam.camera->setState(s);
    ASSERT_TRUE(cam.camera->reportObjectTrack());
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports[2].at(2).value<quint8>(), 9);
}

TEST_F(HidFamiliesTest, GestureFormFollowsTheAiFirmware)
{
    auto& cam = w.plug(kRollModel, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    const Bytes set{9, 4, 2, 0};
    // The form changes exactly between these versions: 1.1.0 still takes two bytes, 1.1.1 takes a
    // third. The loop ends on 1.1.1, which the reply checks below depend on.
    for (const auto& [version, length] : std::vector<std::pair<QString, size_t>>{{"1.1.0", 2}, {"1.1.1", 3}}) {
        FirmwareConfig fw;
        fw.setFirmwareVer(FirmwareModule(2), version);
        w.registry->updateDeviceFirewareConfig(cam.key, fw);
        // The firmware update reaches the record asynchronously. Sending earlier would use the
        // form of the previous version.
        ASSERT_TRUE(waitUntil([&] {
            const auto stored = w.record(cam)->firmwareConfig();
            return stored && stored->firmwareVer(FirmwareModule(2)) == version;
        }));
        const size_t before = payloads(cam, set).size();
        hid.sendSetGestureRecogSta(cam.key, GestureType::Palm, 1);
        ASSERT_TRUE(w.waitHead(cam, set, int(before + 1)));
        // The index is the count from before the call, so this is the payload of this pass and not
        // one left from the pass before.
        const Bytes sent = payloads(cam, set)[before];
        EXPECT_EQ(sent.size(), length) << version.toStdString();
        if (length == 3) {
            EXPECT_EQ(sent.back(), 1);
        }
    }
    // At 1.1.1 a state reply of 10 bytes fails, 11 bytes carries the availability.
    w.inject(cam, v2Reply({9, 4, 2, 1}, {3, 1}));
    EXPECT_FALSE(cfg(cam).isOpenYesGesture);
    w.inject(cam, v2Reply({9, 4, 2, 1}, {3, 1, 2}));
    // The length is right this time, but an availability byte of 2 is refused and the whole reply
    // with it.
    EXPECT_FALSE(cfg(cam).isOpenYesGesture);
    w.inject(cam, v2Reply({9, 4, 2, 1}, {3, 1, 0}));
    EXPECT_TRUE(cfg(cam).isOpenYesGesture);
    // The gesture can be switched on and still be unavailable: the two values are stored
    // independently.
    EXPECT_EQ(cfg(cam).yesGestureAvailable, false);
}

// ---- audio ----

TEST_F(HidFamiliesTest, AudioValues)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    const Bytes micSwitch{9, 5, 0, 2};
    cam.camera->muteHead(micSwitch, -1);  // no read-back races the replies below
    // The types are translated for the camera: 1 goes out as 0, 2 stays 2 and 7 goes out as 3.
    for (quint8 type : {1, 2, 7})
        hid.sendSetMicSwitch(cam.key, DeviceMicType(type));
    ASSERT_TRUE(w.waitHead(cam, micSwitch, 3));
    EXPECT_EQ(payloads(cam, micSwitch), (std::vector<Bytes>{{0}, {2}, {3}}));
    // Fetches the record anew on each call, so each check sees the state after the latest reply.
    auto mic = [&] { return *w.record(cam)->deviceMicInfo(); };
    w.inject(cam, v2Reply({9, 5, 0, 5}, {1}));
    // Replies use another numbering than the requests: here 1 is stored as type 3, while 0 stands
    // for the built-in microphone.
    EXPECT_EQ(mic().deviceMicType(), DeviceMicType(3));
    w.inject(cam, v2Reply({9, 5, 0, 5}, {0}));
    EXPECT_EQ(mic().deviceMicType(), DeviceMicType::BuiltIn);
    // 0xF6 is read as a signed byte, 246 - 256 = -10. Read as unsigned it would give a gain of
    // 246.
    w.inject(cam, v2Reply({9, 5, 0, 11}, {0xF6}));
    EXPECT_FLOAT_EQ(mic().deviceMicGain(), -10.f);
    // A value other than 1, to show that muting is not limited to exactly 1.
    w.inject(cam, v2Reply({9, 5, 0, 7}, {2}));
    EXPECT_TRUE(mic().isMute());
    w.inject(cam, v2Reply({9, 5, 0, 1}, {1}));
    EXPECT_EQ(cfg(cam).denoiseMode, DenoiseMode::On);
    // Mode 0 is not sent at all. It comes before the valid call, so if it were sent it would stand
    // first in the list compared below.
    hid.sendSetMusicMode(cam.key, MusicMode(0));
    hid.sendSetMusicMode(cam.key, MusicMode::Unprocessed);
    ASSERT_TRUE(w.waitHead(cam, {9, 5, 0, 3}, 1));
    EXPECT_EQ(payloads(cam, {9, 5, 0, 3}), (std::vector<Bytes>{{3}}));
}

// ---- image and video-output switches ----

TEST_F(HidFamiliesTest, FineTunePowerLineAndDirections)
{
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make();
    const Bytes fine{9, 4, 0, 49};
    cam.camera->muteHead(fine, -1);
    // The value is limited to -50 to 50 and then shifted by 50, because the payload is an unsigned
    // byte: 80 becomes 100, -75 becomes 0 and 0 becomes 50.
    for (int v : {80, -75, 0})
        hid.sendSetWbFineTune(cam.key, v);
    ASSERT_TRUE(w.waitHead(cam, fine, 3));
    EXPECT_EQ(payloads(cam, fine), (std::vector<Bytes>{{100}, {0}, {50}}));
    w.inject(cam, v2Reply({9, 4, 0, 50}, {100}));
    // The shift is undone on the way back: 100 - 50 = 50.
    EXPECT_EQ(cfg(cam).wbFineTune, 50);
    cam.camera->muteHead({9, 4, 0, 33}, -1);
    hid.sendSetPowerLineMode(cam.key, true);
    ASSERT_TRUE(w.waitHead(cam, {9, 4, 0, 33}, 1));
    // Auto mode is sent as 0, the inverse of the bool passed in.
    EXPECT_EQ(payloads(cam, {9, 4, 0, 33}).front(), (Bytes{0}));
    // Just 0 means auto; an unexpected 7 counts as not auto. Having 0 last shows that the flag can
    // be set again after two other values.
    for (quint8 mode : {1, 7, 0}) {
        w.inject(cam, v2Reply({9, 4, 0, 34}, {mode}));
        EXPECT_EQ(cfg(cam).isPowerLineAutoMode, mode == 0) << int(mode);
    }
    w.inject(cam, v2Reply({9, 4, 0, 30}, {2}));
    // Direction 2 is refused for UVC and the field stays empty, which is distinct from a stored
    // direction 0.
    EXPECT_FALSE(cfg(cam).uvcVideoDir.has_value());
    EXPECT_EQ(log.count("CMD_GET_UVC_VIDEO_DIR_VAL invalid, keep UI disabled. dir: 2", QtWarningMsg), 1);
    // The camera's own HDMI report.
    w.inject(cam, {9, 4, 0, 0x2C, 0, 1, 0, 1, 1});
    EXPECT_TRUE(cfg(cam).isHdmiConnected);
}

TEST_F(HidFamiliesTest, LutResultZoomListAndUvcArgsReport)
{
    QList<QByteArray> uvcReports;
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    auto& hid = w.make([&](HidConfigManage::Options& o) {
        o.refreshUvcArgs = [&](const QString&, const QByteArray& report, size_t length) {
            // Keeps just the stated length, so the comparison at the end also checks that length.
            uvcReports.append(report.left(qsizetype(length)));
        };
    });
    QSignalSpy lut(&hid, &HidConfigManage::sigLut3dModeSetResult);
    QSignalSpy zoom(&hid, &HidConfigManage::sigUvcSupportZoomParamChanged);
    // The reply has no payload at all, and the signal still has to be sent, with result 0.
    w.inject(cam, {9, 4, 0, 39, 0, 0, 0, 0});
    ASSERT_EQ(lut.size(), 1);
    EXPECT_EQ(lut[0].at(1).value<quint8>(), 0);
    // The first payload byte is the number of entries that follow.
    Bytes list{15};
    for (quint8 i = 0; i < 15; ++i) {
        // Each entry is 17 bytes. Its index is put at offset 8, so the last entry can be
        // recognised by its extra value of 14.
        const Bytes entry{0x80, 0x07, 0x38, 0x04, 1, 0, 0, 0, i, 0, 0, 0, 100, 0, 144, 1, 1};
        list.insert(list.end(), entry.begin(), entry.end());
    }
    const Bytes reply = v2Reply({9, 4, 0, 41}, list);
    // 8 bytes before the payload, 1 count byte and 15 * 17 = 255 entry bytes. The payload of 256
    // is one more than a single length byte could hold.
    ASSERT_EQ(reply.size(), 264u);
    w.inject(cam, reply);
    ASSERT_EQ(zoom.size(), 1);
    const auto params = zoom[0].at(1).value<QList<SupportZoomParam>>();
    ASSERT_EQ(params.size(), 15);
    EXPECT_EQ(params.last().extra, 14u);
    const Bytes uvc = v2Reply({9, 4, 0, 17}, {3, 1});
    w.inject(cam, uvc);
    ASSERT_EQ(uvcReports.size(), 1);
    // The report is passed on as it came, including the bytes before the payload, and not just the
    // payload.
    EXPECT_EQ(uvcReports[0], QByteArray(reinterpret_cast<const char*>(uvc.data()), qsizetype(uvc.size())));
}

TEST_F(HidFamiliesTest, DeviceControlSendsTheFineTuneOnlyOverUsb)
{
    std::vector<std::pair<QString, int>> sent;
    // The sender is replaced by a recorder, so the decision to send can be checked without a
    // manager.
    w.control->installWbFineTuneSender([&](const QString& k, int v) { sent.emplace_back(k, v); });
    auto& cam = w.plug(0x00C7, vn::sim::simModelPtzV2());
    VideoDeviceInfo net;
    net.setDeviceKey(QStringLiteral("net-cam"));
    net.setConnectedType(WIFI_CONNECTED);
    w.registry->addVideoDevice(net);
    w.control->sendSetWbFineTune(cam.key, 12);
    w.control->sendSetWbFineTune(QStringLiteral("net-cam"), 12);
    w.control->sendSetWbFineTune(QStringLiteral("unknown"), 12);
    // Just the USB camera gets through. The Wi-Fi device is in the registry and is skipped for its
    // connection type, the third key because no device has it.
    EXPECT_EQ(sent, (std::vector<std::pair<QString, int>>{{cam.key, 12}}));
}

// ---- locks ----

TEST_F(HidFamiliesTest, LockPayloadsByProtocol)
{
    auto& v2 = w.plug(0x00C7, vn::sim::simModelPtzV2(), "SN-2", 1);
    // The older protocol has heads of three bytes instead of four, so the two cameras also need
    // different heads in the waits below.
    auto& v1 = w.plug(0x00F3, vn::sim::simModelV1(), "SN-1", 2);
    auto& hid = w.make();
    hid.sendSetLock(v2.key, FilterParamKey::EV, true, 70000);
    hid.sendSetLock(v1.key, FilterParamKey::EV, true, 70000);
    ASSERT_TRUE(w.waitHead(v2, {9, 4, 0, 11}, 1));
    ASSERT_TRUE(w.waitHead(v1, {7, 6, 113}, 1));
    EXPECT_EQ(payloads(v2, {9, 4, 0, 11}).front(), pythonPack("<BI", "1, 70000"));
    // 70000 is 0x00011170, in little-endian order 70 11 01 00 after the lock byte. The value is
    // larger than 65535, so a 16-bit field would have cut it.
    EXPECT_EQ(payloads(v2, {9, 4, 0, 11}).front(), (Bytes{0x01, 0x70, 0x11, 0x01, 0x00}));
    // This protocol carries just the lock state; the value 70000 is left out.
    EXPECT_EQ(payloads(v1, {7, 6, 113}).front(), (Bytes{0x01}));
    // Taken before the unsupported key. The final check for exactly one more write shows that key
    // 0 sent nothing and white balance sent a single request.
    const size_t writes = v2.device->writes().size();
    hid.sendSetLock(v2.key, FilterParamKey(0), true, 1);
    EXPECT_EQ(log.count("sendSetLock V2 unsupported key: 0", QtWarningMsg), 1);
    hid.sendSetLock(v2.key, FilterParamKey::WhiteBalance, false, 0);
    // Waiting for the later request gives anything sent for key 0 the time to arrive first, so the
    // write count is compared at a meaningful moment.
    ASSERT_TRUE(w.waitHead(v2, {9, 4, 0, 9}, 1));
    EXPECT_EQ(v2.device->writes().size(), writes + 1);
}

}  // namespace
