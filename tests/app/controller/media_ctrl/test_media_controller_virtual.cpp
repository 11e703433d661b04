// The media controller's virtual-device switch over a fake camera and microphone,
// without a canvas.

#include "ControllerThreadTasks.h"
#include "FakeVirtualDevices.h"
#include "GlobalSettingManage.h"
#include "UIToAVConverter.h"
#include "VnMediaController.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// A microphone whose deletion, on the controller's thread as it ends, waits until let go.
class HeldMicrophone : public FakeVirtualMicrophone {
public:
    struct Hold {
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool released = false;
    };
    HeldMicrophone(std::shared_ptr<Record> r, std::shared_ptr<Hold> h)
        : FakeVirtualMicrophone(std::move(r)), hold_(std::move(h))
    {}
    ~HeldMicrophone() override
    {
        std::unique_lock<std::mutex> l(hold_->m);
        hold_->entered = true;
        hold_->cv.notify_all();
        hold_->cv.wait(l, [&] { return hold_->released; });
    }

private:
    std::shared_ptr<Hold> hold_;
};

class VirtualDeviceTest : public ::testing::Test {
protected:
    void start(bool withMicrophone)
    {
        VnMediaController::resetVirtualMicrophoneStartedForTest();
        if (withMicrophone)
            VnMediaController::setVirtualMicrophoneFactory(
                [r = record_] { return static_cast<QObject*>(new FakeVirtualMicrophone(r)); });
        else
            VnMediaController::setVirtualMicrophoneFactory({});
        VnMediaController::Hooks h;
        h.virtualCamera = [cam = &camera_] { return cam; };
        c_ = std::make_unique<VnMediaController>(std::move(h));
        ASSERT_TRUE(waitUntil([&] { return c_->isReady(); }));
        tasks_ = new OnControllerThread(*c_);
    }
    void TearDown() override
    {
        if (c_) {
            c_->shutdown();
            c_.reset();
        }
        VnMediaController::setVirtualMicrophoneFactory({});
        GlobalSettingManage::Instance()->updateAspectRatio(AspectRatio_Landscape, false);
    }
    template <typename F> void on(F f) { tasks_->run(f); }
    void enable(bool on_)
    {
        on([c = c_.get(), on_] { c->enableVirtualDevice(on_); });
    }
    // Lets the queued handlers on the controller's thread run: those posted through the
    // task inbox and, after them, the Qt calls queued from this thread (the two are not
    // ordered against each other).
    void settle()
    {
        on([] {});
        on([] {});
        // The Qt calls queued from here are delivered from within a task: no Qt call crosses
        // threads to wait on, whose hand-back the thread checker cannot see.
        on([] { QCoreApplication::sendPostedEvents(); });
    }

    LogCapture log_;
    FakeVirtualCamera camera_;
    std::shared_ptr<FakeVirtualMicrophone::Record> record_ = std::make_shared<FakeVirtualMicrophone::Record>();
    std::unique_ptr<VnMediaController> c_;
    OnControllerThread* tasks_ = nullptr;
};

}  // namespace

// Without a virtual microphone the switch touches nothing, the camera included.
TEST_F(VirtualDeviceTest, NoMicrophoneNoSwitch)
{
    start(false);
    EXPECT_EQ(c_->virtualMicrophone(), nullptr);
    enable(true);
    EXPECT_EQ(camera_.starts.load(), 0);
    EXPECT_FALSE(camera_.videoEnabled.load());
    camera_.completeStart();
    settle();
    EXPECT_FALSE(log_.contains(QStringLiteral("sigStarted received")));
    EXPECT_EQ(record_->made.load(), 0);
}

// Made on the controller's thread at its start, deleted there as it ends.
TEST_F(VirtualDeviceTest, MicrophoneOwnedByTheControllerThread)
{
    start(true);
    QThread* thread = c_->controllerThread();
    EXPECT_EQ(record_->made.load(), 1);
    EXPECT_EQ(record_->madeOn.load(), thread);
    ASSERT_NE(c_->virtualMicrophone(), nullptr);
    c_->shutdown();
    EXPECT_EQ(record_->deletedOn.load(), thread);
    EXPECT_EQ(c_->virtualMicrophone(), nullptr);
}

// Two switch-ons while the first start is still being tried ask the camera to start
// twice (it ignores a start while starting); both waiting handlers run on its start and
// the sender is inserted once. The microphone
// starts on the first switch-on only, and never again in the process.
TEST_F(VirtualDeviceTest, SwitchOnTwiceThenOff)
{
    start(true);
    enable(true);
    enable(true);
    EXPECT_EQ(camera_.starts.load(), 2);
    EXPECT_TRUE(camera_.videoEnabled.load());
    EXPECT_EQ(record_->starts.load(), 1);
    EXPECT_EQ(log_.count(QStringLiteral("macVirtualMicrophone_->startWork")), 1);
    EXPECT_FALSE(log_.contains(QStringLiteral("sigStarted received")));

    camera_.completeStart();
    settle();
    EXPECT_EQ(log_.count(QStringLiteral("sigStarted received, canvasCapture_ = true , videoSender = true")), 2);
    EXPECT_EQ(log_.count(QStringLiteral("virtual camera video sender inserted into canvas")), 2);
    // The second insertion found the sender there already.
    EXPECT_EQ(log_.count(QStringLiteral("CanvasCapture::insertVideoSender: already exists, count= 1")), 1);
    bool opened = false;
    on([&] { opened = c_->isVirtualCameraOpened(); });
    EXPECT_TRUE(opened);

    // The handlers were single shots.
    camera_.completeStart();
    settle();
    EXPECT_EQ(log_.count(QStringLiteral("sigStarted received")), 2);

    enable(false);
    EXPECT_EQ(camera_.stops.load(), 1);
    EXPECT_FALSE(camera_.videoEnabled.load());
    EXPECT_FALSE(log_.contains(QStringLiteral("CanvasCapture::removeVideoSender: not found")));
    // The microphone keeps running.
    EXPECT_EQ(record_->stops.load(), 0);
    on([&] { opened = c_->isVirtualCameraOpened(); });
    EXPECT_FALSE(opened);

    on([c = c_.get()] {
        c->closeVirtualMicrophone();
        c->openVirtualMicrophone();
    });
    EXPECT_EQ(record_->stops.load(), 1);
    EXPECT_EQ(record_->starts.load(), 1);
    EXPECT_EQ(log_.count(QStringLiteral("macVirtualMicrophone_->stopWork")), 1);

    // On again: the camera starts again and a handler waits for it.
    enable(true);
    EXPECT_EQ(camera_.starts.load(), 3);
    EXPECT_EQ(record_->starts.load(), 1);
    camera_.completeStart();
    settle();
    EXPECT_EQ(log_.count(QStringLiteral("sigStarted received")), 3);
}

// A camera that works already is not started again; a handler waits for its next start.
TEST_F(VirtualDeviceTest, SwitchOnWhileWorking)
{
    start(true);
    camera_.working.store(true);
    enable(true);
    EXPECT_EQ(camera_.starts.load(), 0);
    EXPECT_TRUE(camera_.videoEnabled.load());
    settle();
    EXPECT_FALSE(log_.contains(QStringLiteral("sigStarted received")));
    camera_.completeStart();
    settle();
    EXPECT_EQ(log_.count(QStringLiteral("sigStarted received")), 1);
}

// The canvas size reaches the camera: the output resolution always as a change, the
// aspect ratio as a change while it works and as the next start's size otherwise;
// portrait swaps the sides.
TEST_F(VirtualDeviceTest, CanvasSizeHandlers)
{
    start(true);
    UIToAVConverter::instance().setOutputParams(QStringLiteral("1080P"), 30);
    // Queued Qt calls: awaited, not ordered against the task inbox.
    ASSERT_TRUE(waitUntil([&] { return camera_.changedSizes().size() == 1; }));
    EXPECT_EQ(camera_.changedSizes().back(), std::make_pair(1920, 1080));
    GlobalSettingManage* s = GlobalSettingManage::Instance();
    s->updateAspectRatio(AspectRatio_Portrait, false);
    ASSERT_TRUE(waitUntil([&] { return camera_.publishedSizes().size() == 1; }));
    EXPECT_EQ(camera_.publishedSizes().back(), std::make_pair(1080, 1920));
    EXPECT_EQ(camera_.changedSizes().size(), 1u);

    on([c = c_.get()] { c->on_outPutResolutionChanged({1280, 720}); });
    ASSERT_EQ(camera_.changedSizes().size(), 2u);
    EXPECT_EQ(camera_.changedSizes().back(), std::make_pair(720, 1280));

    camera_.working.store(true);
    s->updateAspectRatio(AspectRatio_Landscape, false);
    ASSERT_TRUE(waitUntil([&] { return camera_.changedSizes().size() == 3; }));
    EXPECT_EQ(camera_.changedSizes().back(), std::make_pair(1920, 1080));
    EXPECT_EQ(camera_.publishedSizes().size(), 1u);
    on([c = c_.get()] { c->on_outPutResolutionChanged({1280, 720}); });
    EXPECT_EQ(camera_.changedSizes().back(), std::make_pair(1280, 720));
}

// After shutdown() gave up on a blocked thread, destroying the controller waits for the
// thread: its last slot still runs on the controller (here held in the microphone's
// deletion) and is let go only once the destructor has begun.
TEST_F(VirtualDeviceTest, DestructionAwaitsAThreadThatOutlivedShutdown)
{
    auto hold = std::make_shared<HeldMicrophone::Hold>();
    VnMediaController::resetVirtualMicrophoneStartedForTest();
    VnMediaController::setVirtualMicrophoneFactory(
        [r = record_, hold] { return static_cast<QObject*>(new HeldMicrophone(r, hold)); });
    c_ = std::make_unique<VnMediaController>(VnMediaController::Hooks{});
    ASSERT_TRUE(waitUntil([&] { return c_->isReady(); }));
    ThreadHold block;
    auto gone = std::make_shared<std::atomic<bool>>(false);
    block.hold(*new OnControllerThread(*c_, gone));
    c_->shutdown();
    const bool timedOut = c_->shutdownTimedOut();
    block.release();
    ASSERT_TRUE(timedOut);
    {
        std::unique_lock<std::mutex> l(hold->m);
        hold->cv.wait(l, [&] { return hold->entered; });
    }
    QPointer<QThread> thread = c_->controllerThread();
    std::thread releaser([&] {
        while (!log_.contains(QStringLiteral("VnMediaController dtor1")))
            std::this_thread::yield();
        {
            std::lock_guard<std::mutex> l(hold->m);
            hold->released = true;
        }
        hold->cv.notify_all();
    });
    c_.reset();
    releaser.join();
    // What the thread dropped as it ended (the audio bus and its player, then the task
    // object) is gone already.
    EXPECT_TRUE(gone->load());
    // No event ran here since, so the thread object (deleted later on this thread) is still there.
    ASSERT_TRUE(thread);
    // Ended, its finished() slots included (isFinished() holds already while they run).
    EXPECT_TRUE(thread->wait(QDeadlineTimer(0)));
    EXPECT_TRUE(log_.contains(QStringLiteral("[Thread] VnMediaController stopped 2")));
    EXPECT_EQ(record_->deletedOn.load(), thread.data());
}
