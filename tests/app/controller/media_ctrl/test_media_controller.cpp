/*
 * Runs a real media controller through start, work on its own thread, and shutdown. A test waits
 * until the controller is ready, then reaches its thread by a queued call or through
 * OnControllerThread, and checks the results in the captured log, signal spies or values brought
 * back. Shutdown is covered both for a thread that answers and for one that is blocked, where the
 * controller gives up waiting and leaves its objects alone.
 */
#include "ControllerThreadTasks.h"
#include "VnMediaController.h"
#include "VnTestSupport.h"
#include "VnThreadName.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<VnMediaController> startController(VnMediaController::Hooks hooks = {})
{
    auto c = std::make_unique<VnMediaController>(std::move(hooks));
    // EXPECT, as ASSERT cannot be used in a function that returns a value. A controller that did
    // not get ready is therefore still returned, with the test marked as failed.
    EXPECT_TRUE(vn::test::waitUntil([&] { return c->isReady(); }));
    return c;
}

}  // namespace

TEST(MediaControllerTest, ThreadBuildsItsObjectsAndShutsDownOnce)
{
    vn::test::LogCapture log;
    auto c = startController();
    EXPECT_TRUE(log.contains(QStringLiteral("[Thread] VnMediaController started in thread:")));
    EXPECT_NE(c->controllerThread(), QThread::currentThread());
    EXPECT_EQ(c->thread(), c->controllerThread());
    EXPECT_FALSE(c->isRecording());
    EXPECT_FALSE(c->isPushing());
    // Filled in on the controller's thread; run() returns only after that, so the locals can be
    // captured by reference. The helper object deletes itself as that thread finishes, hence the
    // bare new.
    VnAudioMixer* mixer = nullptr;
    CanvasCapture* canvas = nullptr;
    (new OnControllerThread(*c))->run([&] { mixer = c->mixer(), canvas = c->canvasCapture(); });
    EXPECT_NE(mixer, nullptr);
    EXPECT_NE(canvas, nullptr);
    // FFmpeg's version report passes the log filter once, at info level (it reports no fault).
    EXPECT_TRUE(
        vn::test::waitUntil([&] { return log.count(QStringLiteral("FFmpeg log: FFmpeg version:"), QtInfoMsg) == 1; }));

    c->shutdown();
    EXPECT_EQ(log.count(QStringLiteral("VnMediaController shutdown: begin")), 1);
    EXPECT_EQ(log.count(QStringLiteral("VnMediaController shutdown: end")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[Thread] VnMediaController stopped 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("[Thread] VnMediaController stopped 2")));
    EXPECT_FALSE(c->shutdownTimedOut());
    EXPECT_EQ(c->mixer(), nullptr);
    EXPECT_EQ(c->canvasCapture(), nullptr);

    // A second shutdown must return without logging a line, and the destructor must not begin
    // another one.
    const int lines = log.messages().size();
    c->shutdown();
    EXPECT_EQ(log.messages().size(), lines);
    c.reset();
    EXPECT_EQ(log.count(QStringLiteral("VnMediaController shutdown: begin")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("VnMediaController dtor2")));
}

// The pickup-mode mute of a network camera: a device without a capturer is named in a
// warning, on the controller's thread, and nothing else happens.
TEST(MediaControllerTest, AudioMuteOfAnUnknownNetworkCameraWarns)
{
    vn::test::LogCapture log;
    auto c = startController();
    // The slot is looked up by name and argument types at run time: a renamed slot shows up as a
    // wait that fails, not as a compile error.
    QMetaObject::invokeMethod(c.get(), "setMediaCapturerAudioMutedSlot", Qt::QueuedConnection, Q_ARG(uint, 9u),
                              Q_ARG(bool, true));
    EXPECT_TRUE(vn::test::waitUntil([&] {
        return log.count("setMediaCapturerAudioMutedSlot: MediaCapturer not found, deviceIndex: 9 muted: true",
                         QtWarningMsg) == 1;
    }));
    // The warning has other words between the slot's name and "deviceIndex:", so it does not match
    // this text.
    EXPECT_FALSE(log.contains("setMediaCapturerAudioMutedSlot: deviceIndex:"));
    c->shutdown();
}

TEST(MediaControllerTest, ThreadNamed)
{
    auto c = startController();
    QString name;
    (new OnControllerThread(*c))->run([&] { name = QString::fromStdString(vnCurrentThreadName()); });
    EXPECT_EQ(name, QStringLiteral("[AV][MediaCtrl thread]"));
    c->shutdown();
}

TEST(MediaControllerTest, MediaCompletionsReachCameraCompletions)
{
    auto c = startController();
    // The spies watch the video signals while the test emits only the media ones, so what they
    // record has been passed on by the controller. They must exist before the emits.
    QSignalSpy started(c.get(), &VnMediaController::startVideoCapturerDone);
    QSignalSpy stopped(c.get(), &VnMediaController::stopVideoCapturerDone);
    (new OnControllerThread(*c))->run([&] {
        // An id with the top bit set, beyond a signed 32-bit integer, must arrive unchanged.
        emit c->startMediaCapturerDone(true, 0x80000001u);
        emit c->stopMediaCapturerDone(false, 0x80000001u, QStringLiteral("u-1"));
    });
    ASSERT_TRUE(vn::test::waitUntil([&] { return started.size() == 1 && stopped.size() == 1; }));
    EXPECT_EQ(started[0][1].toUInt(), 0x80000001u);
    EXPECT_EQ(stopped[0][2].toString(), QStringLiteral("u-1"));
    EXPECT_FALSE(stopped[0][0].toBool());
    c->shutdown();
}

TEST(MediaControllerTest, ShutdownGivesUpOnABlockedThreadAndKeepsItsObjects)
{
    vn::test::LogCapture log;
    auto c = startController();
    ThreadHold hold;
    // Shared, since the helper sets it from its destructor on the ending thread, which may come
    // after this test has returned early.
    auto gone = std::make_shared<std::atomic<bool>>(false);
    // Returns once the thread is inside the task, so shutdown is sure to meet a blocked thread.
    hold.hold(*new OnControllerThread(*c, gone));
    c->shutdown();
    EXPECT_TRUE(c->shutdownTimedOut());
    EXPECT_TRUE(log.contains(QStringLiteral("ms, skip deterministic teardown")));
    EXPECT_TRUE(log.contains(QStringLiteral("VnMediaController shutdown: end (timeout)")));
    EXPECT_FALSE(log.contains(QStringLiteral("[Thread] VnMediaController stopped 1")));
    // Only after the checks above: once released, the thread runs on to its end and logs more
    // lines.
    hold.release();
    // The thread ends once unblocked; the controller then goes without freeing what it may have used.
    ASSERT_TRUE(
        vn::test::waitUntil([&] { return log.contains(QStringLiteral("[Thread] VnMediaController stopped 2")); }));
    // What the thread drops as it ends (the audio bus and its player) is gone before the test goes on.
    ASSERT_TRUE(vn::test::waitUntil([&] { return gone->load(); }));
    // The thread's own end (freeing the bus it built) must not race the process's exit.
    QPointer<QThread> thread = c->controllerThread();
    // The pointer turns null if the thread object is deleted, so a deleted thread counts as ended
    // too.
    ASSERT_TRUE(vn::test::waitUntil([&] { return !thread || thread->isFinished(); }));
    c.reset();
    EXPECT_TRUE(log.contains(QStringLiteral("VnMediaController dtor2")));
}
