/*
 * Drives the shared AvDeviceManager against a fake controller on a second thread and compares the
 * texts the fake recorded with an expected list. Requests cross threads, so a test first waits for
 * the expected number of entries and only then compares them. The manager outlives the single
 * test: providers, microphone lists, lookups and the video sink set by a test are cleared before
 * it ends, or they would change what later tests record. The test of the camera records needs no
 * controller.
 */
#include "AvDeviceManager.h"
#include "FakeMediaController.h"
#include "VnTestSupport.h"
#include "VnThreadName.h"

#include <QSignalSpy>
#include <QThread>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A fake controller on a thread of its own, wired to the manager.
struct ControllerThread {
    QThread thread;
    FakeMediaController* mc = new FakeMediaController;
    ControllerThread()
    {
        // Works because the fake has no parent; Qt refuses to move an object that has one. Its
        // queued answers now run on this thread's event loop.
        mc->moveToThread(&thread);
        // Qt still carries out deferred deletes as a thread finishes, so the fake is gone once
        // wait() returns and mc must not be used after that.
        QObject::connect(&thread, &QThread::finished, mc, &QObject::deleteLater);
        thread.start();
        AvDeviceManager::instance()->connectMediaController(mc);
    }
    ~ControllerThread()
    {
        // quit() ends the event loop and wait() blocks until the thread has stopped; destroying a
        // QThread that still runs aborts the program.
        thread.quit();
        thread.wait();
    }
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const auto& r : mc->requests())
            out.push_back(r.what);
        return out;
    }
};

AvDeviceManager* mgr()
{
    return AvDeviceManager::instance();
}

// The capture answers are emitted on the controller's thread: counted under a lock
// (a QSignalSpy is not safe across threads).
struct DoneCounter {
    std::mutex m;
    // Success and camera index of each answer, in the order of arrival.
    std::vector<std::pair<bool, quint32>> started, stopped;
    QMetaObject::Connection a, b;
    DoneCounter()
    {
        // A direct connection runs the lambda inside the emit, so the counts grow even while the
        // test's thread runs no event loop.
        a = QObject::connect(
            mgr(), &AvDeviceManager::startVideoCapturerDone, mgr(),
            [this](bool ok, quint32 i) {
                std::lock_guard lock(m);
                started.emplace_back(ok, i);
            },
            Qt::DirectConnection);
        b = QObject::connect(
            mgr(), &AvDeviceManager::stopVideoCapturerDone, mgr(),
            [this](bool ok, quint32 i) {
                std::lock_guard lock(m);
                stopped.emplace_back(ok, i);
            },
            Qt::DirectConnection);
    }
    ~DoneCounter()
    {
        // The context object is the manager, which outlives this counter. Left connected, the
        // lambdas would write through a dangling this.
        QObject::disconnect(a);
        QObject::disconnect(b);
    }
    size_t starts()
    {
        std::lock_guard lock(m);
        return started.size();
    }
    size_t stops()
    {
        std::lock_guard lock(m);
        return stopped.size();
    }
};

}  // namespace

// Four commands sent without a pause must reach the controller in order, each one only after the
// one before it was answered.
TEST(AvDeviceManager, CaptureCommandsRunOneAtATimeOnItsThread)
{
    ControllerThread ct;
    std::mutex m;
    std::set<std::string> emitters;
    // Runs on the emitting thread through the direct connections below, so the name it stores is
    // that of the thread that sends the command.
    auto record = [&] {
        std::lock_guard lock(m);
        emitters.insert(vnCurrentThreadName());
    };
    auto c1 = QObject::connect(mgr(), &AvDeviceManager::createVideoCapturerSig, mgr(), record, Qt::DirectConnection);
    auto c2 = QObject::connect(mgr(), &AvDeviceManager::releaseVideoCapturerSig, mgr(), record, Qt::DirectConnection);
    auto c3 = QObject::connect(mgr(), &AvDeviceManager::reopenVideoCapturerSig, mgr(), record, Qt::DirectConnection);
    DoneCounter done;
    vn::test::LogCapture log;

    mgr()->createVideoCapturer(11, "uuid-a");
    mgr()->createVideoCapturer(12, "uuid-b");
    mgr()->forceReopenVideoCapturer(11);
    mgr()->releaseVideoCapturer(12, "uuid-b");
    ASSERT_TRUE(vn::test::waitUntil([&] { return mgr()->pendingCommands() == 0 && ct.mc->requests().size() == 4; }));
    // The two creates and the reopen give 3 starts; the reopen and the release give 2 stops.
    ASSERT_TRUE(vn::test::waitUntil([&] { return done.starts() == 3 && done.stops() == 2; }));

    const auto reqs = ct.mc->requests();
    // The reopen call passes only the index 11; the uuid expected with it is the one given when
    // that camera was created.
    const std::vector<QString> expected{"create:uuid-a", "create:uuid-b", "reopen:uuid-a", "release:uuid-b"};
    EXPECT_EQ(ct.names(), expected);
    for (const auto& r : reqs)
        EXPECT_EQ(r.unansweredAtArrival, 0) << r.what.toStdString();  // never two in flight
    // The set folds equal names together, so a single element means that no command was sent from
    // another thread.
    EXPECT_EQ(emitters, std::set<std::string>{"[AV][cmdHandleThread]"});
    EXPECT_TRUE(mgr()->isVideoStreamRunning(11));
    EXPECT_FALSE(mgr()->isVideoStreamRunning(12));
    EXPECT_TRUE(log.contains("startVideoCapturerDone index,success,cmdCnt_ 11 true"));
    EXPECT_TRUE(log.contains("stopVideoCapturerDone index,success,cmdCnt_ 12 true"));

    // A failed open leaves the camera not running.
    ct.mc->answerSuccess = false;
    mgr()->createVideoCapturer(11, "uuid-a");
    ASSERT_TRUE(vn::test::waitUntil([&] { return done.starts() == 4; }));
    EXPECT_FALSE(done.started.at(3).first);
    EXPECT_FALSE(mgr()->isVideoStreamRunning(11));
    // record refers to locals of this test, while its context object lives on, so the connections
    // have to end here.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);
}

// While the provider returns true, a request is dropped with one log line: seven calls, seven
// lines.
TEST(AvDeviceManager, UpgradeModeRefusesRequests)
{
    ControllerThread ct;
    mgr()->setUpgradeModeProvider([] { return true; });
    vn::test::LogCapture log;
    mgr()->enableRecording(true, 0);
    mgr()->enablePusher("rtmp://live.vantrel.invalid/a", true);
    mgr()->enableVirtualDevice(true);
    mgr()->enableMonitoring(true);
    mgr()->enableAudioLevelMonitor(true);
    mgr()->captureScreenshot(3, "/tmp", "a", "");
    mgr()->captureCanvasScreenshot("/tmp", "b", "png");
    EXPECT_EQ(log.count("skip in upgrade mode"), 7);
    EXPECT_TRUE(log.contains("enableRecording skip in upgrade mode"));
    // Recording, push, monitoring and level monitor were all asked for above; a refused request
    // must not bring the audio path up either.
    EXPECT_FALSE(mgr()->audioPathActive());
    mgr()->setUpgradeModeProvider({});
    // Out of upgrade mode the requests flow; a probe request shows the queue drained.
    mgr()->setOutputVolumePercent(50);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !ct.mc->requests().empty(); }));
    // A refused request that had still been sent would stand ahead of this entry.
    EXPECT_EQ(ct.names(), std::vector<QString>{"outVolume"});
}

// The audio path stays up as long as one of monitoring, recording, push or level monitor needs it.
// The steps hand it from one to the next, so that it goes down only when the last user stops.
TEST(AvDeviceManager, RequestsAndTheAudioPathRule)
{
    ControllerThread ct;
    vn::test::LogCapture log;
    mgr()->enableMonitoring(true);
    EXPECT_TRUE(mgr()->audioPathActive());
    mgr()->enableRecording(true, 600);
    mgr()->enableMonitoring(false);
    EXPECT_TRUE(mgr()->audioPathActive());  // the recording still needs it
    mgr()->enablePusher("rtmp://live.vantrel.invalid/a", true);
    mgr()->enableRecording(false, 0);
    EXPECT_TRUE(mgr()->audioPathActive());
    mgr()->enablePusher("rtmp://live.vantrel.invalid/a", false);
    // Were the count to reach -1 here, the next push would only bring it back to 0.
    mgr()->enablePusher("rtmp://live.vantrel.invalid/a", false);  // not below zero
    EXPECT_FALSE(mgr()->audioPathActive());
    // Level monitoring is a switch, not a count: the second call logs nothing, and one call with
    // false is enough to end it.
    mgr()->enableAudioLevelMonitor(true);
    mgr()->enableAudioLevelMonitor(true);
    EXPECT_EQ(log.count("[AudioLevel] enableAudioLevelMonitor: true"), 1);
    mgr()->enableAudioLevelMonitor(false);
    EXPECT_FALSE(mgr()->audioPathActive());
    EXPECT_TRUE(log.contains(">>>>>>>>>>>>>>>>>>>> enableRecording true segmentDurationS 600"));
    EXPECT_TRUE(log.contains("enableMonitoring: false"));

    mgr()->captureScreenshot(3, "/tmp", "a", "");  // empty format becomes jpeg
    mgr()->captureCanvasScreenshot("", "", "");
    mgr()->setAudioDelay(2, 0.1);
    mgr()->setInputVolumePercent(2, 80);
    mgr()->enableVirtualDevice(true);
    mgr()->enableVirtualDevice(false);
    // The level monitor calls leave no entry. The surplus push stop does, which makes three
    // "pusher" entries for one start and two stops.
    const std::vector<QString> expected{"monitoring", "recording", "monitoring", "pusher", "recording",
                                        "pusher",     "pusher",    "shot:jpeg",  "canvas", "delay",
                                        "inVolume",   "virtual",   "virtual"};
    ASSERT_TRUE(vn::test::waitUntil([&] { return ct.mc->requests().size() == expected.size(); }));
    EXPECT_EQ(ct.names(), expected);
}

// The microphones follow the audio path and not a single user of it: monitoring opens them, the
// recording that overlaps it keeps them open, and the end of the recording releases them.
TEST(AvDeviceManager, AudioPathOpensAndReleasesTheMicrophones)
{
    ControllerThread ct;
    mgr()->setMicrophoneList([] { return std::vector<quint32>{3, 4}; });
    mgr()->enableMonitoring(true);
    mgr()->enableRecording(true, 0);
    mgr()->enableMonitoring(false);
    mgr()->enableRecording(false, 0);
    // An empty function takes the list away again; left in place, it would add "micOpen" entries
    // to the lists other tests compare.
    mgr()->setMicrophoneList({});
    // The request that changes the path comes first and the microphones follow it. The second and
    // third path requests, "recording" and "monitoring", move no microphone.
    const std::vector<QString> expected{"monitoring", "micOpen:3", "micOpen:4",    "recording",
                                        "monitoring", "recording", "micRelease:3", "micRelease:4"};
    ASSERT_TRUE(vn::test::waitUntil([&] { return ct.mc->requests().size() == expected.size(); }));
    EXPECT_EQ(ct.names(), expected);
}

// Microphones plugged in and out while the audio path is up are opened and released at
// once; one of another maker set to "Audio Off" stays closed; with the path down nothing.
TEST(AvDeviceManager, MicrophonesPluggedWhileTheAudioPathIsUp)
{
    ControllerThread ct;
    mgr()->setMicrophoneList([] { return std::vector<quint32>{3}; });
    mgr()->setThirdPartyMicCheck([](quint32 mic) { return mic == 8; });
    // Each microphone reads as switched off here, but only 8 passes the check above, so 3 and 5
    // are opened all the same.
    mgr()->setMicModeLookup([](quint32) -> std::optional<MicPickupMode> { return VnMic::MuteMode; });
    mgr()->onMicrophoneAdded(5);  // path down
    mgr()->enableMonitoring(true);
    mgr()->onMicrophoneAdded(5);
    mgr()->onMicrophoneAdded(5);  // already open
    mgr()->onMicrophoneAdded(8);  // switched off
    mgr()->onMicrophoneRemoved(3);
    mgr()->onMicrophoneRemoved(3);  // already released
    mgr()->onMicrophoneAdded(3);    // plugged back
    mgr()->enableMonitoring(false);
    // The path is down again: 7 is not opened, and 5, released with the path, is not released
    // twice.
    mgr()->onMicrophoneAdded(7);
    mgr()->onMicrophoneRemoved(5);
    mgr()->setMicrophoneList({});
    mgr()->setThirdPartyMicCheck({});
    mgr()->setMicModeLookup({});
    // The last two releases follow the order of opening: 3 was opened again after 5, so 5 goes
    // first.
    const std::vector<QString> expected{"monitoring", "micOpen:3",  "micOpen:5",    "micRelease:3",
                                        "micOpen:3",  "monitoring", "micRelease:5", "micRelease:3"};
    ASSERT_TRUE(vn::test::waitUntil([&] { return ct.mc->requests().size() == expected.size(); }));
    EXPECT_EQ(ct.names(), expected);
}

// Microphone 4 is of another maker: "Audio Off" on its row keeps its capture closed,
// another mode opens it while the audio path is up; microphone 3 (a camera's) keeps
// the capturer mute it always had.
TEST(AvDeviceManager, AnotherMakersMicrophoneSwitchedOffIsNotCaptured)
{
    ControllerThread ct;
    QSignalSpy muted(mgr(), &AvDeviceManager::setMediaCapturerAudioMutedSig);
    std::map<quint32, MicPickupMode> modes{{3, VnMic::MuteMode}, {4, VnMic::MuteMode}};
    mgr()->setMicrophoneList([] { return std::vector<quint32>{3, 4}; });
    mgr()->setThirdPartyMicCheck([](quint32 mic) { return mic == 4; });
    // Holds modes by reference, so the assignments below change what the manager looks up. It must
    // be cleared before modes goes out of scope.
    mgr()->setMicModeLookup([&modes](quint32 mic) -> std::optional<MicPickupMode> { return modes.at(mic); });
    mgr()->onMicModeChanged(4, VnMic::PickupMode);  // audio path down: nothing to open
    // Opens 3 alone: the lookup still gives MuteMode for 4, whatever mode the call before
    // announced.
    mgr()->enableMonitoring(true);
    modes[4] = VnMic::PickupMode;
    mgr()->onMicModeChanged(4, VnMic::PickupMode);
    mgr()->onMicModeChanged(4, VnMic::PickupMode);  // already open
    modes[4] = VnMic::MuteMode;
    mgr()->onMicModeChanged(4, VnMic::MuteMode);
    // Sends no open or release for 3, only the mute signal. The fake's slot for that signal is
    // empty, so the spy is what shows it.
    mgr()->onMicModeChanged(3, VnMic::MuteMode);
    // The map still says MuteMode, yet 4 is expected to open again: the mode passed in the call
    // decides here, not the lookup.
    mgr()->onMicModeChanged(4, VnMic::PickupWithVideoMode);
    mgr()->enableMonitoring(false);
    mgr()->setMicrophoneList({});
    mgr()->setThirdPartyMicCheck({});
    mgr()->setMicModeLookup({});
    const std::vector<QString> expected{"monitoring", "micOpen:3",  "micOpen:4",    "micRelease:4",
                                        "micOpen:4",  "monitoring", "micRelease:3", "micRelease:4"};
    ASSERT_TRUE(vn::test::waitUntil([&] { return ct.mc->requests().size() == expected.size(); }));
    EXPECT_EQ(ct.names(), expected);
    // The mode changes of 4 act through open and release, so the one mute signal is that of
    // microphone 3.
    ASSERT_EQ(muted.count(), 1);
    EXPECT_EQ(muted.at(0).at(0).toUInt(), 3u);
    EXPECT_TRUE(muted.at(0).at(1).toBool());
}

TEST(AvDeviceManager, RelaysControllerSignals)
{
    ControllerThread ct;
    QSignalSpy failed(mgr(), &AvDeviceManager::pusherFailed);
    QSignalSpy shot(mgr(), &AvDeviceManager::sigScreenshotSaved);
    emit ct.mc->pusherStartFailed("rtmp://live.vantrel.invalid/x");
    emit ct.mc->sigScreenshotSaved(4, true, "/tmp/a.jpeg");
    // The relay may be queued between threads, so both counts are waited for instead of being read
    // right after the emits.
    ASSERT_TRUE(vn::test::waitUntil([&] { return failed.count() == 1 && shot.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "rtmp://live.vantrel.invalid/x");
    EXPECT_EQ(shot.at(0).at(2).toString(), "/tmp/a.jpeg");
}

TEST(AvDeviceManager, CameraRecordsAreRekeyed)
{
    vn::test::LogCapture log;
    mgr()->AvDeviceInfoAdd(31, "155_11599_K1");
    auto info = mgr()->getAvDeviceInfo(QStringLiteral("155_11599_K1"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->cameraIndex(), 31u);
    EXPECT_TRUE(log.contains("cameraIndex:31 deviceKey:155_11599_K1"));
    // A known key with a new index updates the record in place: 32 becomes the current index and
    // 31 the alternate one. The pointer comparisons below show that no second record was made.
    mgr()->AvDeviceInfoAdd(32, "155_11599_K1");
    // Matched letter for letter, so this text and the log line have to change together.
    EXPECT_TRUE(log.contains("index is exsit. update index"));
    EXPECT_EQ(mgr()->getAvDeviceInfo(QStringLiteral("155_11599_K1")), info);
    EXPECT_EQ(info->cameraIndex(), 32u);
    EXPECT_EQ(info->alternateCamIndex(), 31u);
    EXPECT_EQ(mgr()->getAvDeviceInfo(32u), info);
    EXPECT_EQ(mgr()->getAvDeviceInfo(31u), info);  // the earlier index still finds it
    EXPECT_EQ(mgr()->getAvDeviceInfo(QStringLiteral("none")), nullptr);
    EXPECT_EQ(mgr()->getAvDeviceInfo(99u), nullptr);
}

TEST(AvDeviceManager, RawPreviewFollowsTheSelectedCamera)
{
    ControllerThread ct;
    auto sink = std::make_unique<QVideoSink>();
    mgr()->switchRawPreviewCamera(4);  // not ready: no route yet
    mgr()->setRawPreviewVideoSink(sink.get());
    EXPECT_EQ(mgr()->rawPreviewVideoSink(), sink.get());
    mgr()->switchRawPreviewCamera(5);
    mgr()->switchRawPreviewCamera(5);
    // Attached after the camera switches, so that it sees only what follows from the emits below.
    QSignalSpy frames(sink.get(), &QVideoSink::videoFrameChanged);
    AVFrame* f = av_frame_alloc();
    // av_frame_get_buffer() sizes the planes from format, width and height, so these must be set
    // first.
    f->format = AV_PIX_FMT_NV12;
    f->width = 64;
    f->height = 32;
    ASSERT_EQ(av_frame_get_buffer(f, 32), 0);
    // Both emits share this one frame; the deleter frees it when the last holder lets go.
    AVFramePtr frame(f, [](AVFrame* x) { av_frame_free(&x); });
    // The two emits differ only in the index, so the index alone decides which one reaches the
    // sink.
    emit ct.mc->sigRawPreviewFrame(4, frame);  // not the selected camera
    emit ct.mc->sigRawPreviewFrame(5, frame);
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_EQ(frames.count(), 1);
    // The sink is a local of this test; the manager has to let go of it before it is destroyed.
    mgr()->setRawPreviewVideoSink(nullptr);
    mgr()->switchRawPreviewCamera(AvDeviceManager::kNoCamera);
    // Choosing 5 turns 4 off before 5 goes on, choosing 5 again adds nothing, and kNoCamera turns
    // 5 off.
    const std::vector<QString> expected{"rawOn:4", "rawOff:4", "rawOn:5", "rawOff:5"};
    ASSERT_TRUE(vn::test::waitUntil([&] { return ct.mc->requests().size() == expected.size(); }));
    EXPECT_EQ(ct.names(), expected);
}
