// SD-card commands: the start checks by capacity, mount and speed, the parameter
// mapping, the toggle, and the 1 s recording clock on a manual clock.

#include "DeviceControlFakes.h"
#include "DeviceControlManage.h"
#include "VnClock.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

// The qint64 type keeps products such as 100 * kGB in 64-bit arithmetic; 100,000,000,000 would not
// fit a 32-bit int.
constexpr qint64 kGB = 1000LL * 1000 * 1000;

// Points the recording records at a clock while it lives.
struct RecordClock {
    // The setter is static, so the clock is shared by the recording records of the whole process
    // and not bound to one fixture.
    explicit RecordClock(vn::Clock clock) { SDCardRecordInfo::setClockForTest(clock); }
    ~RecordClock() { SDCardRecordInfo::setClockForTest(vn::Clock::steady()); }
};

// Holds one device "K" and turns its outgoing commands and error signals into strings. Member
// order matters, because members are built in declaration order: clock must exist before
// recordClock and ctrl take it, f before reg binds to what make() returns, and reg before ctrl
// gets its address.
struct SdFixture {
    explicit SdFixture(int type = 1) : recordClock(clock), reg(f.make()), ctrl(&reg, nullptr, clock)
    {
        log = installRecorders(ctrl);
        reg.addVideoDevice(makeDevice("K", 0x00C7, type, 1, 3));
        // Codes are appended in the order they are emitted, so K with code 1 and then code 3 gives
        // "K:1", "K:3". The tests compare that order too.
        QObject::connect(&ctrl, &DeviceControlManage::sigShowSdCardRecordAbnormalInfo,
                         [this](const QString& key, SdRecordErrType code) {
                             codes << QStringLiteral("%1:%2").arg(key).arg(int(code));
                         });
    }
    void setCard(qint64 total, qint64 used, bool mounted = true, bool slow = false)
    {
        SDCardInfo card;
        card.totalSpace = total;
        card.usedSpace = used;
        card.isMounted = mounted;
        card.isLowSpeed = slow;
        reg.updateDeviceSdCardInfo("K", card);
    }
    // A missing record reads like a default one here, so a test that must tell the two apart has
    // to look at the optional itself. The key must belong to a registered device, because the
    // result of the lookup is dereferenced.
    SDCardRecordInfo recording(const QString& key = "K") const
    {
        return reg.findVideoDeviceByKey(key)->sdCardRecordInfo().value_or(SDCardRecordInfo());
    }

    vn::ManualClock clock{1'700'000'000'000};
    RecordClock recordClock;
    RegistryFixture f;
    VideoDeviceManage& reg;
    DeviceControlManage ctrl;
    std::shared_ptr<CommandLog> log;
    QStringList codes;
};

}  // namespace

// Bounds are strictly greater: 96 % warns, 98 % warns, 99 % refuses.
TEST(DeviceControlSd, StartChecksByCapacityMountAndSpeed)
{
    // When card is empty, setCard() is not called and the mounted and slow columns have no effect.
    struct Row {
        const char* name;
        std::optional<std::array<qint64, 2>> card;  // total, used; none: no card information
        bool mounted;
        bool slow;
        QStringList codes;
        bool sent;
    };
    // The percentages show where each limit lies: 95 is still silent, 96 and 98 give code 2 but
    // start, 99 gives code 3 and does not. Low speed adds code 1 in front without blocking, so
    // slow at 99 reports both. A card with total 0 is treated like missing card information, code
    // 6.
    const Row rows[] = {
        {"half full", {{100 * kGB, 50 * kGB}}, true, false, {}, true},
        {"96 of 100", {{100 * kGB, 96 * kGB}}, true, false, {"K:2"}, true},
        {"exactly 98", {{100 * kGB, 98 * kGB}}, true, false, {"K:2"}, true},
        {"exactly 95", {{100 * kGB, 95 * kGB}}, true, false, {}, true},
        {"99 of 100", {{100 * kGB, 99 * kGB}}, true, false, {"K:3"}, false},
        {"slow at 99", {{100 * kGB, 99 * kGB}}, true, true, {"K:1", "K:3"}, false},
        {"slow at 10", {{100 * kGB, 10 * kGB}}, true, true, {"K:1"}, true},
        {"no card information", std::nullopt, true, false, {"K:6"}, false},
        {"total 0", {{0, 0}}, true, false, {"K:6"}, false},
        {"not mounted", {{100 * kGB, 10 * kGB}}, false, false, {"K:4"}, false},
    };
    for (int type : {1, 2}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (type == 1 ? " usb" : " wifi"));
            // A fresh fixture for each row keeps codes and commands of one row out of the next.
            SdFixture fx(type);
            if (row.card)
                fx.setCard((*row.card)[0], (*row.card)[1], row.mounted, row.slow);
            fx.ctrl.sendSetSdcardRecordStart("K");
            EXPECT_EQ(fx.codes, row.codes);
            // The checks give the same result over both connections; only the text of the start
            // command differs.
            const QStringList sent =
                row.sent ? QStringList{type == 1 ? "hid:sdRecord K 1" : "net:sdStart K"} : QStringList{};
            EXPECT_EQ(fx.log->take(), sent);
        }
    }
}

TEST(DeviceControlSd, ToggleStartsOrStopsByTheStoredStatusOnly)
{
    SdFixture fx;
    fx.setCard(100 * kGB, 10 * kGB);
    fx.ctrl.toggleSdRecordSta("K");
    EXPECT_TRUE(fx.log->take().isEmpty());  // no recording record
    // A default record counts as not recording, so the next toggle sends a start.
    SDCardRecordInfo info;
    fx.reg.updateDeviceSdCardRecordInfo("K", info);
    fx.ctrl.toggleSdRecordSta("K");
    EXPECT_EQ(fx.log->take(), QStringList{"hid:sdRecord K 1"});
    // Stands in for the device's report. The start command sent above did not change the stored
    // status, so without this call the next toggle would send another start.
    fx.ctrl.setSdRecordStaConfig("K", RecordSta::Recording);
    fx.ctrl.toggleSdRecordSta("K");
    EXPECT_EQ(fx.log->take(), QStringList{"hid:sdRecord K 0"});
    // The status moves only by the device's report.
    EXPECT_EQ(fx.recording().sdRecordSta(), RecordSta::Recording);
    fx.ctrl.toggleSdRecordSta("nobody");
    EXPECT_TRUE(fx.log->take().isEmpty());
}

TEST(DeviceControlSd, RecordParametersMapResolutionAndRate)
{
    SdFixture fx;
    SDCardRecordInfo info;
    info.setSdRecordVideoFormat(VideoFormat(2));
    info.setSdRecordVideoBitrate(8000);
    info.setSdRecordAudioFormat(AudioFormat(1));
    info.setSdRecordAudioBitrate(128);
    info.setSdRecordAudioChannel(2);
    // Set once and kept through all three calls, so the 30 in the first command comes from the
    // resolution and not from a changed rate.
    info.setSdRecordFps(Fps_60);
    // Resolution 1 (2560x1440) records at 30 whatever the stored rate.
    info.setSdRecordResolution(Resolution_2K);
    fx.ctrl.sendSetSdcardRecordParam("K", info);
    info.setSdRecordResolution(Resolution_1080P);
    fx.ctrl.sendSetSdcardRecordParam("K", info);
    // Without a resolution, width and height go out as 0 0 but the stored rate of 60 is kept; a
    // missing audio format goes out as 0.
    info.setSdRecordResolution(std::nullopt);
    info.setSdRecordAudioFormat(std::nullopt);
    fx.ctrl.sendSetSdcardRecordParam("K", info);
    EXPECT_EQ(fx.log->take(),
              (QStringList{"hid:sdParam K 2 8000 2560 1440 30 1 128 2", "hid:sdParam K 2 8000 1920 1080 60 1 128 2",
                           "hid:sdParam K 2 8000 0 0 60 0 128 2"}));
    fx.ctrl.sendSetSdcardRecordParam("nobody", info);
    EXPECT_TRUE(fx.log->take().isEmpty());
}

TEST(DeviceControlSd, CommandsGoOverTheDevicesConnection)
{
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        SdFixture fx(type);
        fx.ctrl.formatSdCard("K");
        fx.ctrl.sendGetSdcardInfo("K");
        fx.ctrl.sendGetSdcardRecordSupportVideoParam("K");
        // The segment length is sent in seconds: 15 minutes become 900.
        fx.ctrl.sendSetSdRecordSegmentDuration("K", Time_15Min);
        fx.ctrl.sendSetSdcardRecordStop("K");
        const QString p = type == 1 ? "hid:" : "net:";
        // Type 3 sends none of the five commands. For types 1 and 2 only the stop differs in
        // wording, as HID uses one record command with 0 or 1.
        const QStringList expected =
            type == 3 ? QStringList{}
                      : QStringList{p + "sdFormat K", p + "getSd K", p + "getSdSupport K", p + "sdSegment K 900",
                                    type == 1 ? "hid:sdRecord K 0" : "net:sdStop K"};
        EXPECT_EQ(fx.log->take(), expected);
    }
}

// The clock runs from construction: one second per tick while recording, a reported
// time takes over, status 0 clears it, and idle devices are not re-announced.
TEST(DeviceControlSd, RecordingClockCountsSecondsWhileRecording)
{
    SdFixture fx;
    fx.reg.addVideoDevice(makeDevice("Idle", 0x00C7, 1, 1, 4));
    // "Idle" gets a record that is not recording and "None" gets no record, the two cases the tick
    // has to pass over.
    fx.reg.updateDeviceSdCardRecordInfo("Idle", SDCardRecordInfo());
    fx.reg.addVideoDevice(makeDevice("None", 0x00C7, 1, 1, 5));
    fx.ctrl.setSdRecordStaConfig("K", RecordSta::Recording);
    // Created after the status change, so the spy counts only what the ticks store.
    QSignalSpy stored(&fx.reg, &VideoDeviceManage::sigSdCardRecordInfoChanged);
    for (int second = 1; second <= 3; ++second) {
        fx.clock.advance(1000);
        EXPECT_EQ(fx.recording().totalRecordTime(), second);
    }
    EXPECT_EQ(stored.size(), 3);
    for (const auto& args : stored)
        EXPECT_EQ(args.at(0).toString(), "K");
    fx.ctrl.setSdRecordTimeConfig("K", 120);
    EXPECT_EQ(fx.recording().totalRecordTime(), 120);
    fx.clock.advance(1000);
    EXPECT_EQ(fx.recording().totalRecordTime(), 121);
    // 2500 ms hold two full ticks, so 121 becomes 123; the remaining half second adds nothing.
    fx.clock.advance(2500);
    EXPECT_EQ(fx.recording().totalRecordTime(), 123);
    fx.ctrl.setSdRecordStaConfig("K", RecordSta::NotRecording);
    EXPECT_EQ(fx.recording().totalRecordTime(), 0);
    stored.clear();
    fx.clock.advance(5000);
    EXPECT_EQ(fx.recording().totalRecordTime(), 0);
    EXPECT_EQ(stored.size(), 0);
    // The tick must not create a record for a device that has none.
    EXPECT_FALSE(fx.reg.findVideoDeviceByKey("None")->sdCardRecordInfo().has_value());
}

// Recording times are taken on the monotonic clock, not the wall clock, so a step of
// the system time cannot add or remove recording time. (Tests that substitute a clock
// put the monotonic one back.)
TEST(DeviceControlSd, RecordTimesUseTheMonotonicClockByDefault)
{
    SDCardRecordInfo info;
    info.setSdRecordSta(RecordSta::Recording);
    const qint64 steadySecs = vn::Clock::steadyNowMs() / 1000;
    const qint64 wallSecs = vn::Clock::wall().nowMs() / 1000;
    // If the two clocks happened to read nearly the same, the next check could not tell which one
    // was used, so the test stops here.
    ASSERT_GT(std::llabs(wallSecs - steadySecs), 10);
    // Both values are cut to whole seconds, so a second boundary between the two readings (4999 ms
    // gives 4, 5001 ms gives 5) may make them differ by one.
    EXPECT_LE(std::llabs(info.lastRecordTime() - steadySecs), 1);
}
