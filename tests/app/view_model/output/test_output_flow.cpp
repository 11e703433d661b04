// The recording, virtual-camera and quick-output view models over a scripted AV side.
#include "LiveItem.h"
#include "LiveVM.h"
#include "OutputFakes.h"
#include "OutputFlowVM.h"
#include "RecordVM.h"
#include "VCameraVM.h"
#include "VnClock.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vn::test::LogCapture;

namespace {

// Keeps the tips flag in memory: true means the tips are switched off. The tests set `skip`
// directly to choose whether the flow asks first.
class FakeTips final : public LandscapeTipsFlag {
public:
    bool landscapeModeTips() const override { return skip; }
    void changeLandscapeModeTips(bool value) override { skip = value; }
    bool skip = false;
};

}  // namespace

// Recorder times restart with each segment file, while the view model shows one running time for
// the whole recording.
TEST(RecordVMTest, TimeAcrossSegments)
{
    FakeOutputPeers av;
    RecordVM vm(&av);
    QSignalSpy text(&vm, &RecordVM::recordingDateTimeChanged);
    emit av.recordTimeRecv("f.mp4", 5000);  // not recording: nothing
    EXPECT_TRUE(vm.recordingDateTime().isEmpty());
    vm.setRecording(true);
    EXPECT_EQ(av.recordings, (QList<QPair<bool, int>>{{true, 3600}}));
    QStringList shown;
    // The drop from 9000 to 600 ms marks a new file, so 9000 becomes the base: 600 shows as 9600
    // ms, still 00:00:09, and 1200 as 10200 ms, 00:00:10.
    for (qulonglong ms : {5000ull, 9000ull, 600ull, 1200ull}) {
        emit av.recordTimeRecv("f.mp4", ms);
        shown << vm.recordingDateTime();
    }
    EXPECT_EQ(shown, (QStringList{"00:00:05", "00:00:09", "00:00:09", "00:00:10"}));
    vm.setRecording(false);
    EXPECT_TRUE(vm.recordingDateTime().isEmpty());
    EXPECT_EQ(av.recordings.last(), (QPair<bool, int>{false, 0}));

    // 800 then 300 is no new segment.
    vm.setRecording(true);
    emit av.recordTimeRecv("f.mp4", 800);
    emit av.recordTimeRecv("f.mp4", 300);
    // Had 800 been taken as a finished segment, the sum of 1100 ms would show 00:00:01. The 9000
    // ms base of the first recording must be gone too, or this would show 00:00:09.
    EXPECT_EQ(vm.recordingDateTime(), QStringLiteral("00:00:00"));
}

TEST(RecordVMTest, SegmentSettingPassedOn)
{
    const struct {
        int setting, passed;
    } rows[] = {{3600, 3600}, {900, 900}, {7200, 7200}, {0, 0}, {86399, 0}, {82799, 82799}};
    // Settings reach the recorder unchanged up to 82799, the largest row that passes, while 86399
    // is replaced by 0. Each row gets its own fake and view model, so entry 0 of the list is that
    // row's start.
    for (const auto& r : rows) {
        FakeOutputPeers av;
        av.segDuration = r.setting;
        RecordVM vm(&av);
        vm.setRecording(true);
        EXPECT_EQ(av.recordings.value(0).second, r.passed) << r.setting;
    }
}

TEST(RecordVMTest, FourKAboveThirtyNeedsConsent)
{
    // Both conditions must hold for the question: a rate above 30 and a 4K frame, in landscape or
    // portrait. Exactly 30 fps does not ask, and neither does 2560x1440 at 60.
    const struct {
        double fps;
        int w, h;
        bool asks;
    } rows[] = {{60, 3840, 2160, true}, {60, 2160, 3840, true}, {30, 3840, 2160, false}, {60, 2560, 1440, false}};
    for (const auto& r : rows) {
        FakeOutputPeers av;
        av.fps = r.fps;
        av.resolution = {r.w, r.h};
        RecordVM vm(&av);
        QSignalSpy ask(&vm, &RecordVM::sigRecordFpsLimitConfirmRequired);
        vm.setRecording(true);
        // A second request while the question is open must not ask again, hence a count of 1 and
        // not 2.
        vm.setRecording(true);
        EXPECT_EQ(ask.count(), r.asks ? 1 : 0) << r.w << "x" << r.h << "@" << r.fps;
        EXPECT_EQ(vm.recording(), !r.asks);
        if (!r.asks)
            continue;
        vm.cancelRecordFpsLimit();
        // The cancel drops the waiting request, so this late confirm has nothing to start. Only a
        // new setRecording(true) gives the next confirm something to act on.
        vm.confirmRecordFpsLimit();
        EXPECT_FALSE(vm.recording());
        vm.setRecording(true);
        vm.confirmRecordFpsLimit();
        EXPECT_TRUE(vm.recording());
        // One entry for the whole sequence: neither the unanswered requests nor the confirm after
        // the cancel reached the recorder.
        EXPECT_EQ(av.recordings.size(), 1);
    }
}

TEST(RecordVMTest, WriteFailuresStop)
{
    FakeOutputPeers av;
    RecordVM vm(&av);
    // Both signals write to one list, so their relative order can be compared, which two separate
    // spies would not show.
    QStringList order;
    QObject::connect(&vm, &RecordVM::sigRecordError, [&](const QString& m) { order << "error:" + m; });
    // Qt calls receivers in the order they were connected. This one joins after the constructor
    // has run, so the count it reads already includes a stop sent by a receiver connected there.
    QObject::connect(&vm, &RecordVM::recordingChanged,
                     [&](bool on) { order << QStringLiteral("changed:%1 sent:%2").arg(on).arg(av.recordings.size()); });
    emit av.recordSegmentEvent("f.mp4", 3, -28);  // not recording: ignored
    vm.setRecording(true);
    // Drops the "changed" entry of the start, leaving only what the segment events cause.
    order.clear();
    emit av.recordSegmentEvent("f.mp4", 10, 0);
    // Event 11 carries a negative code and still does not stop the recording: the event number
    // counts, not the code alone.
    emit av.recordSegmentEvent("f.mp4", 11, -5);
    EXPECT_TRUE(vm.recording());
    // -28 is ENOSPC on Linux, which gives the disk-full text. The two commands sent by then are
    // the start and this stop.
    emit av.recordSegmentEvent("f.mp4", 3, -28);
    // The error first, then the change, whose first receiver already stopped the recorder.
    EXPECT_EQ(order, (QStringList{"error:Disk space is full. Recording stopped.", "changed:0 sent:2"}));

    vm.setRecording(true);
    order.clear();
    emit av.recordSegmentEvent("f.mp4", 6, -5);
    // The fake's list runs on from the first half: start, stop, start, stop makes 4. Event 6 stops
    // the recording without an error text.
    EXPECT_EQ(order, QStringList{"changed:0 sent:4"});

    // A recorder that did not start does not stay shown as recording.
    vm.setRecording(true);
    emit av.recordStartFailed(-1);
    EXPECT_FALSE(vm.recording());
}

TEST(RecordVMTest, Screenshot)
{
    FakeOutputPeers av;
    av.recordPath = "/tmp/shots";
    RecordVM vm(&av);
    QSignalSpy saved(&vm, &RecordVM::sigCanvasScreenshotSaved);
    vm.canvasScreenshot();
    EXPECT_EQ(av.screenshots, (QList<QStringList>{{"/tmp/shots", "", "png"}}));
    // The request only passes the folder and format on. The result comes back later as a signal
    // from the AV side, which the view model forwards.
    emit av.canvasScreenshotSaved(true, "/tmp/shots/a.png");
    EXPECT_EQ(saved.count(), 1);
}

TEST(VCameraVMTest, ExtensionPoll)
{
    vn::ManualClock clock;
    FakeOutputPeers av;
    // The fifth check finds the extension. With one check a second, the poll is still running at
    // 4000 ms and ends at 5000 ms.
    av.extensionFoundAt = 5;
    VCameraVM vm({&av, clock, {}, [] {}, {}});
    QSignalSpy restart(&vm, &VCameraVM::openRestartAppChanged);
    LogCapture log;
    vm.startTimer();
    clock.advance(4000);
    EXPECT_TRUE(vm.isPolling());
    clock.advance(1000);
    EXPECT_FALSE(vm.isPolling());
    EXPECT_EQ(restart.count(), 1);
    // Four checks had missed before the hit, and the line gives 4 s while the clock stands at 5000
    // ms.
    EXPECT_TRUE(log.contains("Check virtual camera on, elapsed:4s"));
    // Found again by a new poll: no second change.
    vm.startTimer();
    clock.advance(1000);
    EXPECT_EQ(restart.count(), 1);
}

TEST(VCameraVMTest, PollGivesUpAt300)
{
    vn::ManualClock clock;
    FakeOutputPeers av;
    VCameraVM vm({&av, clock, {}, [] {}, {}});
    LogCapture log;
    vm.startTimer();
    // 150 checks and half an interval. The second startTimer discards both, so the next 299000 ms
    // bring exactly 299 checks and the 300th ends the poll.
    clock.advance(150500);
    vm.startTimer();  // restarts the count
    clock.advance(299000);
    EXPECT_TRUE(vm.isPolling());
    clock.advance(1000);
    EXPECT_FALSE(vm.isPolling());
    // Without the reset, the poll would have given up 150 checks into the second stretch, with 300
    // in total instead of 450.
    EXPECT_EQ(av.extensionChecks, 150 + 300);
    EXPECT_TRUE(log.contains("Give up checking virtual camera extension after 300s"));
    EXPECT_FALSE(vm.openRestartApp());
}

TEST(VCameraVMTest, RunningReachesAvAndRestart)
{
    FakeOutputPeers av;
    QString program;
    QStringList args;
    int quits = 0;
    VCameraVM vm({&av,
                  {},
                  [&](const QString& p, const QStringList& a) {
                      program = p;
                      args = a;
                      return true;
                  },
                  [&] { ++quits; },
                  "/opt/my app/bin/vantrel; rm -rf x"});
    // Outside a bundle the application name stands in.
    EXPECT_EQ(vm.vCameraName(), QCoreApplication::applicationName());
    vm.setRunning(true);
    vm.setRunning(false);
    EXPECT_EQ(av.virtualDevice, (QList<bool>{true, false}));

    int released = 0;
    vm.setRunGuard([&released] { ++released; });
    vm.restartApp();
    EXPECT_EQ(released, 1);
    // The path is an argument of its own, never part of the script text.
    EXPECT_EQ(program, QStringLiteral("/bin/sh"));
    // With `sh -c`, the word after the script becomes $0. The quoted expansion is not split or
    // parsed again, so the space and the semicolon stay part of one file name.
    EXPECT_EQ(args, (QStringList{"-c", "sleep 2; exec \"$0\"", "/opt/my app/bin/vantrel; rm -rf x"}));
    // The guard is released within the call, but the quit comes later through the event loop, so
    // the count is still 0 here.
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(vn::test::waitUntil([&] { return quits == 1; }));
}

TEST(VCameraVMTest, RelaunchRunsTheExecutableLater)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    const QString exe = dir.filePath("app with space");
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    // Closing writes out the buffered script, and the owner's execute bit set next is what lets
    // the shell's exec run it.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // The launcher is left empty here, so a real process is started. restartApp needs no AV side,
    // hence the null pointer.
    VCameraVM vm({nullptr, {}, {}, [] {}, exe});
    vm.restartApp();
    // The shell sleeps 2 s before it runs the file, so the marker cannot exist yet. The 10 s wait
    // below leaves room for that delay.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(vn::test::waitUntil([&] { return QFile::exists(marker); }, 10000));
}

// Members are built in the order declared and destroyed in reverse. The fakes and the clock must
// stay above the view models that point to them, and the flow, which uses all of these, must stay
// last.
class OutputFlowTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    vn::ManualClock clock_;
    FakeOutputPeers av_;
    FakePlatforms platforms_;
    FakeTips tips_;
    RecordVM record_{&av_};
    LiveVM live_{LiveVM::Options{&av_, &platforms_, dir_.path(), clock_}};
    VCameraVM vcam_{
        VCameraVM::Options{&av_, clock_, [](const QString&, const QStringList&) { return true; }, [] {}, {}}};
    OutputFlowVM flow_{&record_, &live_, &vcam_, &tips_};
};

TEST_F(OutputFlowTest, RecordingWithTips)
{
    QSignalSpy tips(&flow_, &OutputFlowVM::sigLandscapeTipsRequired);
    flow_.toggleRecording();
    EXPECT_EQ(tips.count(), 1);
    EXPECT_FALSE(record_.recording());
    flow_.confirmPendingAction();
    EXPECT_TRUE(record_.recording());
    LogCapture log;
    // The first confirm used up the pending action, so a repeated one only logs and cannot toggle
    // the recording back off.
    flow_.confirmPendingAction();
    EXPECT_TRUE(log.contains("[OutputFlowVM] confirmPendingAction with no pending action"));
    flow_.toggleRecording();  // stop at once
    EXPECT_FALSE(record_.recording());
    EXPECT_EQ(tips.count(), 1);

    // Tips switched off, or mini mode: no tips.
    tips_.skip = true;
    flow_.toggleRecording();
    EXPECT_TRUE(record_.recording());
    flow_.toggleRecording();
    tips_.skip = false;
    // The tips flag is on again at this point, so quick mode alone accounts for the missing tips.
    flow_.setQuickMode(true);
    flow_.toggleRecording();
    EXPECT_TRUE(record_.recording());
    EXPECT_EQ(tips.count(), 1);
}

TEST_F(OutputFlowTest, LiveToggles)
{
    // Index -1 adds a destination instead of editing one. The list then holds 0 and 1, which makes
    // 2 the first index past the end.
    live_.customeConfirm(-1, "A", "rtmp://h/live", "K", "RTMP");
    live_.customeConfirm(-1, "B", "rtmp://h/live", "L", "RTMP");
    LogCapture log;
    flow_.toggleLive(2);
    flow_.toggleLive(-1);
    EXPECT_EQ(log.count("[OutputFlowVM] toggleLive: index out of range:"), 2);

    QSignalSpy tips(&flow_, &OutputFlowVM::sigLandscapeTipsRequired);
    flow_.toggleLive(1);
    EXPECT_EQ(tips.count(), 1);
    EXPECT_EQ(flow_.pendingLiveIndex(), 1);
    live_.liveList().at(1)->setPlaying(true);  // meanwhile started
    // A confirm starts the item only if it is still idle. If it toggled blindly, it would stop the
    // stream that began in the meantime.
    flow_.confirmPendingAction();
    EXPECT_EQ(flow_.pendingLiveIndex(), -1);
    EXPECT_TRUE(live_.liveList().at(1)->playing());
    flow_.toggleLive(1);  // playing: stops without tips
    EXPECT_FALSE(live_.liveList().at(1)->playing());

    flow_.toggleLive(0);
    flow_.confirmPendingAction();
    EXPECT_TRUE(live_.liveList().at(0)->playing());
    EXPECT_TRUE(live_.havePlaying());
}

TEST_F(OutputFlowTest, VcamChecks)
{
    QSignalSpy guide(&flow_, &OutputFlowVM::sigVcamExtensionGuideRequired);
    QSignalSpy restart(&flow_, &OutputFlowVM::sigVcamRestartRequired);
    QSignalSpy tips(&flow_, &OutputFlowVM::sigLandscapeTipsRequired);
    QSignalSpy close(&flow_, &OutputFlowVM::sigVcamCloseConfirmRequired);

    // Extension missing: the guide and the poll, in mini mode too.
    flow_.setQuickMode(true);
    flow_.toggleVcam();
    EXPECT_EQ(guide.count(), 1);
    EXPECT_TRUE(vcam_.isPolling());
    EXPECT_FALSE(vcam_.running());

    // Found by the poll: a restart is asked for, however often pressed.
    av_.extensionFoundAt = av_.extensionChecks + 1;
    clock_.advance(1000);
    EXPECT_TRUE(vcam_.openRestartApp());
    flow_.toggleVcam();
    flow_.toggleVcam();
    EXPECT_EQ(restart.count(), 2);
    EXPECT_FALSE(vcam_.running());
    EXPECT_EQ(tips.count(), 0);
}

TEST_F(OutputFlowTest, VcamTipsCloseAndPendingOverwrite)
{
    // Found at the very first check, so no poll runs and no restart is needed, and the toggle goes
    // straight on to the tips.
    av_.extensionFoundAt = 1;
    QSignalSpy tips(&flow_, &OutputFlowVM::sigLandscapeTipsRequired);
    QSignalSpy close(&flow_, &OutputFlowVM::sigVcamCloseConfirmRequired);
    flow_.toggleVcam();
    EXPECT_EQ(tips.count(), 1);
    EXPECT_EQ(flow_.pendingAction(), int(OutputFlowVM::StartVcam));
    // A newer request takes the pending place.
    flow_.toggleRecording();
    // There is one pending place and no queue: the confirm starts the recording, and the camera
    // request before it is lost.
    flow_.confirmPendingAction();
    EXPECT_TRUE(record_.recording());
    EXPECT_FALSE(vcam_.running());

    flow_.toggleVcam();
    flow_.confirmPendingAction();
    EXPECT_TRUE(vcam_.running());
    EXPECT_EQ(av_.virtualDevice, QList<bool>{true});
    // While the camera runs, a toggle only asks. It keeps running until confirmVcamClose.
    flow_.toggleVcam();
    EXPECT_EQ(close.count(), 1);
    EXPECT_TRUE(vcam_.running());
    flow_.confirmVcamClose();
    EXPECT_FALSE(vcam_.running());

    flow_.setQuickMode(true);
    flow_.toggleVcam();  // no tips in mini mode
    EXPECT_TRUE(vcam_.running());
    flow_.toggleVcam();  // and no close confirmation
    EXPECT_FALSE(vcam_.running());
    EXPECT_EQ(close.count(), 1);
}
