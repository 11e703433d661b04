// Every reply kind of the identity, power, mode, audio, image and video-output families,
// fed as the camera's answer arrives on the USB manager's signal: what each get reply
// stores, which read-back each set reply sends, and that a short answer, or one whose
// type byte names a sub-device where the command allows none, changes nothing.

#include "HidConfigRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Feeds HidConfigManage hand-built camera replies and compares the outcome with tables of expected
// results. Get rows go through runGetRows, which looks at the device record after each injected
// reply; set rows go through runSetRows, which counts the requests that reach the simulated
// camera. Both helpers also inject a truncated reply, and a changed type byte where the row calls
// for it, so a new row gets those checks without extra code. Two tests bypass the tables, because
// the alias result and the LUT and filter replies are observed through signals. Steps within a get
// row share one record, so their order is part of the expectation.
constexpr quint16 kModel = 0x00C7;
const Bytes kMarker{9, 0, 0, 1};  // battery read: never a read-back of a set reply

using Check = std::function<bool(const VideoDeviceInfo&)>;

DeviceCtrlConfig ctrl(const VideoDeviceInfo& d)
{
    // A record without a control config reads as a default-constructed one, so a check can run
    // before any reply has arrived.
    return d.deviceCtrlConfig().value_or(DeviceCtrlConfig());
}

Check ctrlHolds(std::function<bool(const DeviceCtrlConfig&)> f)
{
    // f is copied into the returned check, because the check is stored in a row and called after
    // ctrlHolds has returned; a reference would dangle.
    return [f](const VideoDeviceInfo& d) { return f(ctrl(d)); };
}

Check micHolds(std::function<bool(const DeviceMicInfo&)> f)
{
    // Missing microphone info fails the check whatever f asks. A negated condition such as
    // !isMute() therefore can't pass on a record without that info, unlike with ctrl(), which
    // falls back to defaults.
    return [f](const VideoDeviceInfo& d) { return d.deviceMicInfo().has_value() && f(*d.deviceMicInfo()); };
}

// One answer of a get row and what the record holds after it.
struct Step {
    // Bytes that follow the reply's 8-byte header. The first step's payload is also sent with its
    // last byte removed.
    Bytes payload;
    // Evaluated on the record after the payload was injected; for a value that is refused, it
    // states that the previous step's value is still there.
    Check holds;
};

// How a reply's type byte is checked: any sub-device passes (masked), none may be named
// (exact), or it must name the motor controller, sub-device 3 (motor).
enum class Head {
    // The helpers use this value differently: runGetRows skips the changed type byte for a masked
    // row, while runSetRows sends it and expects an answer to it too.
    Masked,
    Exact,
    // For example, type byte 0x63 is 011 00011 in binary: the upper three bits name sub-device 3,
    // the lower five hold 3.
    Motor
};

// A row needs at least one step, since runGetRows takes steps.front(), and that first step must
// expect something a fresh record does not already hold.
struct GetRow {
    std::string name;
    // The second of these four bytes is the type byte that otherSubDevice() changes.
    Bytes head;
    Head check;
    std::vector<Step> steps;
};

// A set reply and the read it is answered with (count 0: none).
struct SetRow {
    std::string name;
    Bytes head;
    Bytes payload;
    Head check;
    Bytes readHead;
    // nullopt leaves the payload unchecked, whereas an empty Bytes{} is a real expectation: the
    // read must carry no payload.
    std::optional<Bytes> readPayload;
    // Reads expected for one accepted reply. With 0, as for the refused alias, the count is still
    // compared, so a stray read fails the row.
    int reads = 1;
};

// The reply with another sub-device in its type byte: refused unless the check is masked.
Bytes otherSubDevice(Bytes reply, Head check)
{
    // The sub-device sits in the upper three bits of byte 1. Masked rows have one of those bits
    // flipped: 0x01 becomes 0x21 (sub-device 1) and 0x63 becomes 0x43 (sub-device 2). For exact
    // rows 0x04 becomes 0x24, and for motor rows 0x63 & 0x1F leaves 0x03, sub-device 0. The lower
    // five bits stay as they were, so a refusal points at the sub-device and not at another
    // command.
    switch (check) {
    case Head::Masked: reply[1] = quint8(reply[1] ^ 0x20); break;
    case Head::Exact: reply[1] = quint8(reply[1] | 0x20); break;
    case Head::Motor: reply[1] = quint8(reply[1] & 0x1F); break;
    }
    return reply;
}

// GoogleTest builds a new fixture object for each test, so no record or request count carries over
// from one test to the next. Within a test the rig is shared, which matters for the tracking test:
// it runs both helpers on the same one.
class HidRepliesTest : public ::testing::Test {
protected:
    RigCamera& plugConnected(const std::string& sn, quint32 index)
    {
        return w.plugConnected(kModel, vn::sim::simModelPtzV2(), sn, index);
    }

    // Each row on a camera of its own, so that the first answer meets a fresh record.
    void runGetRows(const std::vector<GetRow>& rows)
    {
        w.make();
        for (size_t i = 0; i < rows.size(); ++i) {
            const GetRow& row = rows[i];
            SCOPED_TRACE(row.name);
            // Serial number and index both follow the row: row 0 is SN-R0 at index 1, row 1 is
            // SN-R1 at index 2.
            auto& cam = plugConnected("SN-R" + std::to_string(i), quint32(i + 1));
            const Step& first = row.steps.front();
            // The refusals below are shown by the first value staying absent, which would mean
            // nothing if a fresh record already satisfied the check. ASSERT leaves runGetRows, so
            // the remaining rows are not run after a failure here.
            ASSERT_FALSE(first.holds(*w.record(cam))) << "the row's first value is the record's default";
            Bytes reply = v2Reply(row.head, first.payload);
            Bytes cut = reply;
            // A one-byte payload such as the battery level is reduced to the bare header by this.
            cut.pop_back();
            w.inject(cam, cut);
            EXPECT_FALSE(first.holds(*w.record(cam))) << "one byte short";
            if (row.check != Head::Masked) {
                w.inject(cam, otherSubDevice(reply, row.check));
                EXPECT_FALSE(first.holds(*w.record(cam))) << "another sub-device in the type byte";
            }
            // Starts again with the first step, now intact, and carries on with the same record. A
            // refused value is thus checked against what the step before stored: follow speed 4
            // after 3 must leave 3.
            for (size_t s = 0; s < row.steps.size(); ++s) {
                w.inject(cam, v2Reply(row.head, row.steps[s].payload));
                EXPECT_TRUE(row.steps[s].holds(*w.record(cam))) << "step " << s;
            }
        }
    }

    void runSetRows(const std::vector<SetRow>& rows)
    {
        auto& hid = w.make();
        // One camera serves the whole table, as the requests sent matter here and not a fresh
        // record.
        auto& cam = plugConnected("SN-S", 1);
        for (const SetRow& row : rows) {
            SCOPED_TRACE(row.name);
            // Counted before the injection because the request list keeps growing and rows can
            // share a read head, as the two alias rows and the two reversal rows do.
            const int before = HidRigWorld::countHead(cam, row.readHead);
            const int markers = HidRigWorld::countHead(cam, kMarker);
            const Bytes reply = v2Reply(row.head, row.payload);
            // Needs a payload of at least one byte in the row, otherwise this would already be the
            // complete reply. It must cause no read, so it adds nothing to the count expected
            // below.
            w.inject(cam, Bytes(reply.begin(), reply.begin() + 8));  // the header alone
            // Sent before the intact reply, so that the last matching read in the request list
            // belongs to the intact one.
            w.inject(cam, otherSubDevice(reply, row.check));
            w.inject(cam, reply);
            // The controller sends in order: once the marker is out, every read-back is.
            hid.sendGetBatteryLevel(cam.key, nullptr);
            // Waiting for the read-back itself would not do: a row that expects none has nothing
            // to wait for, and a surplus read could go out after the count was taken.
            ASSERT_TRUE(w.waitHead(cam, kMarker, markers + 1));
            const int perReply = row.reads;
            // A masked row answers the changed reply as well, so one read per reply gives 2 and
            // the refused alias gives 0. In the other rows the changed reply is ignored and the
            // intact one alone counts.
            EXPECT_EQ(HidRigWorld::countHead(cam, row.readHead) - before,
                      row.check != Head::Masked ? perReply : 2 * perReply);
            if (row.readPayload && perReply > 0) {
                // Stays empty if no such read was sent, and then differs from the expected
                // payload.
                std::optional<Bytes> last;
                for (const auto& r : cam.camera->requests())
                    if (r.head == row.readHead)
                        last = r.payload;
                EXPECT_EQ(last, row.readPayload);
            }
        }
    }

    vn::test::LogCapture log;  // before the objects that log from other threads
    // Members are destroyed in reverse order, so the rig goes first and the log capture is still
    // there for lines written while it shuts down.
    HidRigWorld w;
};

// ---- identity, power, device mode and privacy time ----

TEST_F(HidRepliesTest, IdentityPowerAndModeGetRepliesStoreTheirFields)
{
    auto mode = [](quint8 m) {
        return ctrlHolds([m](const DeviceCtrlConfig& c) { return c.deviceMode == DeviceMode(m); });
    };
    // Battery levels are rounded up to tens, 45 to 50 and 91 to 100. The power-off reply holds a
    // switch byte and the minutes, low byte first: 0x3C is 60 minutes, stored as 3600 seconds,
    // while a switch byte of 0 stores 0 although 15 minutes follow. Privacy time is in seconds:
    // 0x84, 0x03 is 900, 0x0E10 is 3600, and 0x0E11, one second more, is stored as 0. Device mode
    // 7 is stored as 0, and 3 sets standby while the mode stays at 2 from the step before.
    runGetRows({
        {"battery level",
         {9, 0, 0, 1},
         Head::Exact,
         {{{45}, [](const VideoDeviceInfo& d) { return d.batteryLevel() == 50; }},
          {{91}, [](const VideoDeviceInfo& d) { return d.batteryLevel() == 100; }}}},
        {"charging state",
         {9, 0, 0, 5},
         Head::Exact,
         {{{2}, [](const VideoDeviceInfo& d) { return d.isCharging(); }},
          {{3}, [](const VideoDeviceInfo& d) { return !d.isCharging(); }},
          {{1}, [](const VideoDeviceInfo& d) { return d.isCharging(); }},
          {{0}, [](const VideoDeviceInfo& d) { return !d.isCharging(); }}}},
        {"power on with USB",
         {9, 0, 0, 7},
         Head::Exact,
         {{{2}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isPowerOnWhenUsbConnect; })},
          {{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return !c.isPowerOnWhenUsbConnect; })}}},
        {"automatic power-off",
         {9, 0, 0, 3},
         Head::Exact,
         {{{5, 0x3C, 0x00}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.autoPowerOffTime == 3600; })},
          {{0, 0x0F, 0x00}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.autoPowerOffTime == 0; })},
          {{1, 0x78, 0x00}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.autoPowerOffTime == 7200; })}}},
        {"package serial number",
         {9, 1, 0, 3},
         Head::Masked,
         {{{'A', 'B', 'C', 'D', 'E'}, [](const VideoDeviceInfo& d) { return d.packageSn() == "ABCDE"; }}}},
        {"alias",
         {9, 1, 0, 0x10},
         Head::Exact,
         {{{0x20, 'D', 'e', 's', 'k'},
           [](const VideoDeviceInfo& d) { return d.supportRename() && d.customDeviceName() == "Desk"; }},
          {{0x20}, [](const VideoDeviceInfo& d) { return d.supportRename() && d.customDeviceName().isEmpty(); }},
          {{0x21, 'X'},
           [](const VideoDeviceInfo& d) { return !d.supportRename() && d.customDeviceName().isEmpty(); }}}},
        {"single click of the power key",
         {9, 2, 4, 1},
         Head::Exact,
         {{{0, 2}, ctrlHolds([](const DeviceCtrlConfig& c) {
               // The first payload byte is the key, 0 for the power key, and the second is the
               // function given to it, here 2.
               return c.singleClickOfPower == SingleClickFunType::ShowWifiSignalInfo;
           })},
          {{0, 1}, ctrlHolds([](const DeviceCtrlConfig& c) {
               return c.singleClickOfPower == SingleClickFunType::StartSdRecording;
           })},
          // Another key's function is not the power key's.
          {{5, 0}, ctrlHolds([](const DeviceCtrlConfig& c) {
               // Still the function from the step before: key 5 with function 0 must not overwrite
               // it.
               return c.singleClickOfPower == SingleClickFunType::StartSdRecording;
           })}}},
        {"device mode",
         {9, 1, 1, 1},
         Head::Exact,
         {{{1}, mode(1)},
          {{6}, mode(6)},
          {{7}, mode(0)},
          {{2}, mode(2)},
          {{3}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isStandby && c.deviceMode == DeviceMode(2); })}}},
        {"privacy time",
         {9, 2, 1, 1},
         Head::Exact,
         {{{0x84, 0x03, 0, 0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.privacyTime == 900; })},
          {{0x10, 0x0E, 0, 0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.privacyTime == 3600; })},
          {{0x11, 0x0E, 0, 0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.privacyTime == 0; })}}},
    });
}

TEST_F(HidRepliesTest, IdentityPowerAndModeSetRepliesSendTheirReadBack)
{
    // Code 0x21 on automatic power-off still triggers the read, so the record is refreshed from
    // the camera even then. The alias differs: it is read back after 0x20 but not after 0x21. The
    // single-click row is exact, so one read for key 3 is expected, against two for the masked
    // rows that have a read.
    runSetRows({
        {"power on with USB", {9, 0, 0, 6}, {0x20}, Head::Masked, {9, 0, 0, 7}, Bytes{}},
        {"automatic power-off", {9, 0, 0, 2}, {0x21}, Head::Masked, {9, 0, 0, 3}, Bytes{}},
        {"alias accepted", {9, 1, 0, 0x0F}, {0x20}, Head::Masked, {9, 1, 0, 0x10}, Bytes{}},
        {"alias refused", {9, 1, 0, 0x0F}, {0x21}, Head::Masked, {9, 1, 0, 0x10}, std::nullopt, 0},
        // Code in P0, key id in P1: the read asks for the key of the reply.
        {"single click", {9, 2, 4, 0}, {0x20, 3}, Head::Exact, {9, 2, 4, 1}, Bytes{3}},
        {"device mode", {9, 1, 1, 0}, {0x20}, Head::Masked, {9, 1, 1, 1}, Bytes{}},
        {"privacy time", {9, 2, 1, 0}, {0x20}, Head::Masked, {9, 2, 1, 1}, Bytes{}},
    });
}

TEST_F(HidRepliesTest, AliasSetResultFollowsTheStatusByte)
{
    auto& hid = w.make();
    auto& cam = plugConnected("SN-A", 1);
    QSignalSpy result(&hid, &HidConfigManage::sigSetDeviceAliasResult);
    // Of the three codes, 0x20 alone counts as success; 0x1F shows that a smaller value is not
    // taken for success either.
    for (const auto& [code, success] :
         std::vector<std::pair<quint8, bool>>{{0x20, true}, {0x21, false}, {0x1F, false}}) {
        w.inject(cam, v2Reply({9, 1, 0, 0x0F}, {code}));
        // takeFirst() below empties the spy again, so a size of 1 in each round means one signal
        // per reply.
        ASSERT_EQ(result.size(), 1) << int(code);
        EXPECT_EQ(result.takeFirst().at(1).toBool(), success) << int(code);
    }
}

// ---- audio ----

TEST_F(HidRepliesTest, AudioGetRepliesStoreTheirFields)
{
    // The number in the reply is not the enum's: 2 maps to DeviceMicType 2, 1 to 3 and 0 to 1. The
    // argument here is the enum's number, the payload in the row the reply's.
    auto micType = [](int t) {
        return micHolds([t](const DeviceMicInfo& m) { return m.deviceMicType() == DeviceMicType(t); });
    };
    // Input gain is a signed byte: 0xFA is 250 unsigned, so 250 - 256 = -6, and 0x0A is 10. A mute
    // value of 2 counts as muted.
    runGetRows({
        {"denoise",
         {9, 5, 0, 1},
         Head::Exact,
         {{{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.denoiseMode == DenoiseMode::On; })},
          {{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.denoiseMode == DenoiseMode::Off; })}}},
        {"audio mode",
         {9, 5, 0, 4},
         Head::Exact,
         {{{2}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.musicMode == MusicMode::Live; })},
          {{3}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.musicMode == MusicMode::Unprocessed; })}}},
        {"microphone in use", {9, 5, 0, 5}, Head::Exact, {{{2}, micType(2)}, {{1}, micType(3)}, {{0}, micType(1)}}},
        {"mute",
         {9, 5, 0, 7},
         Head::Exact,
         {{{2}, micHolds([](const DeviceMicInfo& m) { return m.isMute(); })},
          {{0}, micHolds([](const DeviceMicInfo& m) { return !m.isMute(); })}}},
        {"automatic gain",
         {9, 5, 0, 9},
         Head::Exact,
         {{{1}, micHolds([](const DeviceMicInfo& m) { return m.isAutoGain(); })},
          {{0}, micHolds([](const DeviceMicInfo& m) { return !m.isAutoGain(); })}}},
        {"input gain",
         {9, 5, 0, 11},
         Head::Exact,
         {{{0xFA}, micHolds([](const DeviceMicInfo& m) { return m.deviceMicGain() == -6.f; })},
          {{0x0A}, micHolds([](const DeviceMicInfo& m) { return m.deviceMicGain() == 10.f; })}}},
    });
}

TEST_F(HidRepliesTest, AudioSetRepliesSendTheirReadBack)
{
    // The read's last head byte is not simply the set's plus one: the microphone set 2 is read
    // back with 5, while audio mode 3 is read back with 4. The audio mode reply carries 0x21 and
    // is followed by its read all the same.
    runSetRows({
        {"denoise", {9, 5, 0, 0}, {0x20}, Head::Masked, {9, 5, 0, 1}, Bytes{}},
        {"microphone", {9, 5, 0, 2}, {0x20}, Head::Masked, {9, 5, 0, 5}, Bytes{}},
        {"audio mode", {9, 5, 0, 3}, {0x21}, Head::Masked, {9, 5, 0, 4}, Bytes{}},
        {"mute", {9, 5, 0, 6}, {0x20}, Head::Masked, {9, 5, 0, 7}, Bytes{}},
        {"automatic gain", {9, 5, 0, 8}, {0x20}, Head::Masked, {9, 5, 0, 9}, Bytes{}},
        {"input gain", {9, 5, 0, 10}, {0x20}, Head::Masked, {9, 5, 0, 11}, Bytes{}},
    });
}

// ---- focus, metering, orientation, image and video-output switches ----

TEST_F(HidRepliesTest, ImageAndVideoGetRepliesStoreTheirFields)
{
    // The four bytes after the mode byte, in payload order. The checks below hold it by reference,
    // which works because runGetRows calls them before this test body ends.
    const SquareInfo area{10, 20, 100, 50};
    runGetRows({
        {"focus mode",
         {9, 4, 0, 2},
         Head::Exact,
         {{{2, 10, 20, 100, 50},
           ctrlHolds([&](const DeviceCtrlConfig& c) { return c.focusMode == FocusMode(2) && c.focusSquare == area; })},
          // Another mode leaves the stored area as it was.
          {{1, 9, 9, 9, 9}, ctrlHolds([&](const DeviceCtrlConfig& c) {
               // The 9s sent with mode 1 must not reach focusSquare, which keeps 10, 20, 100, 50
               // from the step before.
               return c.focusMode == FocusMode(1) && c.focusSquare == area;
           })}}},
        {"metering mode",
         {9, 4, 0, 4},
         Head::Exact,
         {{{1, 0, 0, 0, 0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.meterMode == FocusMode(1); })},
          {{0, 0, 0, 0, 0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.meterMode == FocusMode(0); })}}},
        {"reversal",
         {9, 4, 0, 7},
         Head::Exact,
         {{{1, 1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isHorizontalFlip && !c.isVerticalFlip; })},
          {{2, 1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isHorizontalFlip && c.isVerticalFlip; })},
          {{4, 1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isAutoRotateWhenUpDown; })},
          {{1, 0}, ctrlHolds([](const DeviceCtrlConfig& c) { return !c.isHorizontalFlip && c.isVerticalFlip; })}}},
        {"HDR",
         {9, 4, 0, 19},
         Head::Exact,
         {{{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isHdrOpen; })},
          {{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return !c.isHdrOpen; })}}},
        {"multi-spectral function",
         {9, 4, 0, 28},
         Head::Exact,
         {{{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isMultiSpectralOpen; })},
          {{2}, ctrlHolds([](const DeviceCtrlConfig& c) { return !c.isMultiSpectralOpen; })}}},
        {"USB direction",
         {9, 4, 0, 30},
         Head::Exact,
         {{{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.uvcVideoDir == UvcVideoDir::Landscape; })},
          {{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.uvcVideoDir == UvcVideoDir::Portrait; })},
          {{2}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.uvcVideoDir == UvcVideoDir::Portrait; })}}},
        {"power line",
         {9, 4, 0, 34},
         Head::Exact,
         {{{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isPowerLineAutoMode == true; })},
          {{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isPowerLineAutoMode == false; })}}},
        {"HDMI direction",
         {9, 4, 0, 43},
         Head::Exact,
         {{{3}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.hdmiVideoDir == HdmiVideoDir::Rotate180; })},
          {{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.hdmiVideoDir == HdmiVideoDir::Auto; })}}},
        {"HDMI connection",
         {9, 4, 0, 44},
         Head::Exact,
         {{{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isHdmiConnected; })},
          {{2}, ctrlHolds([](const DeviceCtrlConfig& c) { return !c.isHdmiConnected; })}}},
        {"white-balance fine tune",
         {9, 4, 0, 50},
         Head::Exact,
         {{{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.wbFineTune == -50; })},
          {{100}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.wbFineTune == 50; })},
          {{50}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.wbFineTune == 0; })}}},
        {"low light",
         {9, 4, 0, 54},
         Head::Exact,
         {{{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isLowLightOpen; })},
          {{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return !c.isLowLightOpen; })}}},
    });
}

TEST_F(HidRepliesTest, ImageAndVideoSetRepliesSendTheirReadBack)
{
    // Both reversal rows take the read's payload from P0: type 2 is read with 2, type 4 with 4.
    // The second reply has no code byte, so the read must not depend on one.
    runSetRows({
        {"focus mode", {9, 4, 0, 1}, {0x21}, Head::Masked, {9, 4, 0, 2}, Bytes{}},
        {"metering mode", {9, 4, 0, 3}, {0x20}, Head::Masked, {9, 4, 0, 4}, Bytes{}},
        // Reverse type in P0, code in P1: the read asks for the type of the reply.
        {"reversal", {9, 4, 0, 8}, {2, 0x20}, Head::Exact, {9, 4, 0, 7}, Bytes{2}},
        {"reversal without code", {9, 4, 0, 8}, {4}, Head::Exact, {9, 4, 0, 7}, Bytes{4}},
        {"HDR", {9, 4, 0, 18}, {0x20}, Head::Masked, {9, 4, 0, 19}, Bytes{}},
        {"multi-spectral function", {9, 4, 0, 27}, {0x20}, Head::Masked, {9, 4, 0, 28}, Bytes{}},
        {"USB direction", {9, 4, 0, 29}, {0x20}, Head::Masked, {9, 4, 0, 30}, Bytes{}},
        {"power line", {9, 4, 0, 33}, {0x20}, Head::Masked, {9, 4, 0, 34}, Bytes{}},
        {"HDMI direction", {9, 4, 0, 42}, {0x20}, Head::Masked, {9, 4, 0, 43}, Bytes{}},
        {"white-balance fine tune", {9, 4, 0, 49}, {0x20}, Head::Masked, {9, 4, 0, 50}, Bytes{}},
        {"low light", {9, 4, 0, 53}, {0x20}, Head::Masked, {9, 4, 0, 54}, Bytes{}},
    });
}

// ---- gimbal and posture ----

TEST_F(HidRepliesTest, GimbalAndPostureGetRepliesStoreValuesInTheirRange)
{
    auto gimbal = [](int m) {
        return ctrlHolds([m](const DeviceCtrlConfig& c) { return c.gimbalMode == GimbalMode(m); });
    };
    auto speed = [](int v) {
        return ctrlHolds([v](const DeviceCtrlConfig& c) { return c.gimbalFollowSpeed == GimbalFollowSpeed(v); });
    };
    auto posture = [](int m) {
        return ctrlHolds([m](const DeviceCtrlConfig& c) { return c.devicePostureMode == DevicePostureMode(m); });
    };
    // A value outside the range keeps the stored one and is not clamped: gimbal mode 5 or 0 after
    // 4 leaves 4, and follow speed 4 or 0 after 3 leaves 3. The 0 steps tell the two apart, since
    // clamping would give 1. Posture does accept 0, while 6 is refused. For the motor, a second
    // byte of 0 sets isGimbalProtect and 2 clears it.
    runGetRows({
        {"gimbal mode",
         {9, 0x63, 1, 0x26},
         Head::Motor,
         {{{4}, gimbal(4)}, {{5}, gimbal(4)}, {{0}, gimbal(4)}, {{1}, gimbal(1)}}},
        {"follow speed",
         {9, 0x63, 1, 0x28},
         Head::Motor,
         {{{3}, speed(3)}, {{4}, speed(3)}, {{0}, speed(3)}, {{1}, speed(1)}}},
        {"posture", {9, 2, 0, 0}, Head::Masked, {{{5}, posture(5)}, {{6}, posture(5)}, {{0}, posture(0)}}},
        {"posture report", {9, 2, 0, 2}, Head::Masked, {{{3}, posture(3)}, {{6}, posture(3)}, {{4}, posture(4)}}},
        {"motor enable",
         {9, 0x63, 1, 0x12},
         Head::Motor,
         {{{0, 0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.isGimbalProtect; })},
          {{0, 2}, ctrlHolds([](const DeviceCtrlConfig& c) { return !c.isGimbalProtect; })}}},
    });
}

TEST_F(HidRepliesTest, GimbalSetRepliesSendTheirReadBack)
{
    // Gimbal mode and follow speed share type byte 0x63 but not the check. The mode reply with
    // sub-device 0 is refused, leaving one read in total; the follow-speed reply is also answered
    // as 0x43, which makes two.
    runSetRows({
        {"gimbal mode", {9, 0x63, 1, 0x25}, {0x21}, Head::Motor, {9, 0x63, 1, 0x26}, Bytes{}},
        {"follow speed", {9, 0x63, 1, 0x27}, {0x21}, Head::Masked, {9, 0x63, 1, 0x28}, Bytes{}},
        // The read asks for motor 0 whatever motor the reply names.
        {"motor enable", {9, 0x63, 1, 0x11}, {2, 0x20}, Head::Motor, {9, 0x63, 1, 0x12}, Bytes{0}},
        {"power-on position", {9, 3, 1, 0x13}, {0x20}, Head::Masked, {9, 3, 1, 0x14}, Bytes{}},
    });
}

// ---- tracking and gestures ----

TEST_F(HidRepliesTest, TrackingReportSwitchIsStoredAndSetRepliesReadBack)
{
    runGetRows({
        {"tracking report switch",
         {9, 4, 1, 5},
         Head::Exact,
         {{{1}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.objectTrackReportEnable == true; })},
          {{0}, ctrlHolds([](const DeviceCtrlConfig& c) { return c.objectTrackReportEnable == false; })}}},
    });
    // Gesture 3 in the reply gives a single read with payload 3, as that row is exact; the two
    // tracking rows are masked and give two reads each with an empty payload.
    runSetRows({
        {"tracking report switch", {9, 4, 1, 4}, {0x21}, Head::Masked, {9, 4, 1, 5}, Bytes{}},
        {"tracking", {9, 4, 1, 2}, {0x20}, Head::Masked, {9, 4, 1, 3}, Bytes{}},
        // Gesture in P0, code in P1: the read asks for the gesture of the reply.
        {"gesture", {9, 4, 2, 0}, {3, 0x20}, Head::Exact, {9, 4, 2, 1}, Bytes{3}},
    });
}

TEST_F(HidRepliesTest, LutModeAndFilterIntensityRepliesReachTheirSignals)
{
    auto& hid = w.make();
    auto& cam = plugConnected("SN-L", 1);
    QSignalSpy lut(&hid, &HidConfigManage::sigLut3dModeRecv);
    QSignalSpy intensity(&hid, &HidConfigManage::sigVideoFilterIntensityRecv);
    // The two 8-byte literals are replies cut off after the header; the other two have type byte
    // 0x04 turned into 0x24. None may raise a signal, and since the spies are not cleared
    // afterwards, a late one would also upset the counts of 1 below.
    for (const Bytes& refused :
         {Bytes{9, 4, 0, 40, 0, 1, 0, 1}, otherSubDevice(v2Reply({9, 4, 0, 40}, {5}), Head::Exact),
          Bytes{9, 4, 0, 52, 0, 1, 0, 1}, otherSubDevice(v2Reply({9, 4, 0, 52}, {70}), Head::Exact)})
        w.inject(cam, refused);
    EXPECT_EQ(lut.size(), 0);
    EXPECT_EQ(intensity.size(), 0);
    w.inject(cam, v2Reply({9, 4, 0, 40}, {5}));
    w.inject(cam, v2Reply({9, 4, 0, 52}, {70}));
    // The signal is expected by the time inject() has returned; nothing here waits for it.
    ASSERT_EQ(lut.size(), 1);
    EXPECT_EQ(lut.at(0).at(0).toString(), cam.key);
    EXPECT_EQ(lut.at(0).at(1).toInt(), 5);
    ASSERT_EQ(intensity.size(), 1);
    EXPECT_EQ(intensity.at(0).at(1).toInt(), 70);
}

}  // namespace
