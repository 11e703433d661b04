// The media controller's USB camera graph and microphones over the simulated capture
// inputs: the answers to open, release and reopen, the stalled-camera replacement, and
// the microphones' answers and audio settings.

#include "AudioCapturer.h"
#include "ControllerThreadTasks.h"
#include "FramePool.h"
#include "UIToAVConverter.h"
#include "VideoCapturer.h"
#include "VnClock.h"
#include "VnMediaController.h"
#include "VnOBSApp.h"
#include "VnSimCaptureInput.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

using vn::os::capture::SimCaptureInputBackend;
using vn::os::capture::SimScriptedSource;
using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

constexpr quint32 kCam = 5;
constexpr quint32 kGone = 6;  // listed by the registry, but no such capture device
constexpr quint32 kMic = 7;
constexpr quint32 kMicNoAccess = 8;

// Runs f on the controller's thread and waits for it, handing it over through the
// inbox's standard locks (visible to the race checker, unlike Qt's queued call).
template <typename F> void onController(OnControllerThread* tasks, F f)
{
    struct Task {
        std::mutex m;
        bool done = false;
    };
    auto task = std::make_shared<Task>();
    tasks->post([task, f] {
        std::lock_guard<std::mutex> g(task->m);
        f();
        task->done = true;
    });
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> g(task->m);
        return task->done;
    }));
}

// Answers emitted on the controller's thread, kept under a lock. Connected and
// disconnected on that thread, so no answer is being written when this goes.
template <typename... Args> class Answers {
public:
    template <typename Sig> Answers(OnControllerThread* tasks, VnMediaController* c, Sig sig) : tasks_(tasks)
    {
        onController(tasks_, [&] {
            connection_ = QObject::connect(
                c, sig, c,
                [this](Args... a) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    calls_.push_back(std::make_tuple(a...));
                },
                Qt::DirectConnection);
        });
    }
    ~Answers()
    {
        onController(tasks_, [&] { QObject::disconnect(connection_); });
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }
    std::tuple<Args...> at(size_t i) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.at(i);
    }
    bool awaitCount(size_t n) const
    {
        return waitUntil([&] { return size() >= n; }, 10000);
    }
    size_t count(const std::tuple<Args...>& answer) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return size_t(std::count(calls_.begin(), calls_.end(), answer));
    }

private:
    OnControllerThread* const tasks_;
    QMetaObject::Connection connection_;
    mutable std::mutex mutex_;
    std::vector<std::tuple<Args...>> calls_;
};

// Counts the frames it is given.
class FrameCounter final : public vn::StreamSender<vn::FramePointer> {
public:
    void push(const vn::FramePointer&) override { ++count_; }
    vn::FramePointer front() const override { return nullptr; }
    vn::FramePointer back() const override { return nullptr; }
    bool empty() const override { return count_.load() == 0; }
    size_t size() const override { return count_.load(); }

private:
    std::atomic<size_t> count_{0};
};

class MediaGraphTest : public ::testing::Test {
protected:
    // The effect stages feed libobs sources: libobs starts once for the process.
    static void SetUpTestSuite()
    {
        home_ = new vn::test::PrivateHome();
        obs_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(obs_));
        obs_->initBeforeUI();
        obsStarted_ = obs_->initAfterUI();
    }
    // libobs ends before the application and its X display go: its graphics thread would
    // otherwise still draw into the exit handlers, on EGL torn down under it.
    static void TearDownTestSuite() { obs_->shutdownLibobs(); }
    void SetUp() override
    {
        ASSERT_TRUE(obsStarted_);
        av_log_set_level(AV_LOG_FATAL);
        backend_ = std::make_shared<SimCaptureInputBackend>();
        previous_ = vn::os::capture::setCaptureInputBackend(backend_);
        source_ = std::make_shared<SimScriptedSource>(32, 16);
        backend_->addScriptedCamera("cam-script", source_);
        backend_->addMicrophone("mic-tone", 440);

        VnMediaController::Hooks h;
        h.captureClock = clock_;
        h.videoDeviceId = [](quint32 i) {
            return i == kCam    ? QStringLiteral("cam-script")
                   : i == kGone ? QStringLiteral("gone")
                                : QStringLiteral("-1");
        };
        h.micDeviceUid = [](quint32 i) {
            return i == kMic || i == kMicNoAccess ? QStringLiteral("mic-tone") : QStringLiteral("-1");
        };
        h.microphonePermission = [this] { return permitted_.load(); };
        c_ = std::make_unique<VnMediaController>(std::move(h));
        ASSERT_TRUE(waitUntil([&] { return c_->isReady(); }));
        tasks_ = new OnControllerThread(*c_);
    }
    void TearDown() override
    {
        c_->shutdown();
        c_.reset();
        vn::os::capture::setCaptureInputBackend(previous_);
    }
    template <typename M, typename... A> void post(M method, A... args)
    {
        tasks_->post([c = c_.get(), method, args...] { (c->*method)(args...); });
    }
    std::shared_ptr<VideoCapturer> cam()
    {
        std::shared_ptr<VideoCapturer> out;
        onController(tasks_, [&] { out = c_->videoCapturer(kCam); });
        return out;
    }
    // Feeds frames to the camera and returns once c has handed on every one (it stamps a
    // frame's time before that): no frame is still on its way then. No more frames than
    // the camera's pool has images, so none is dropped for want of one.
    void deliverFrames(const std::shared_ptr<VideoCapturer>& c)
    {
        constexpr int kFrames = 8;
        static_assert(kFrames <= FramePoolManager::kPoolImages);
        ASSERT_TRUE(c);
        auto counter = std::make_shared<FrameCounter>();
        onController(tasks_, [&] { c->insertVideoSender(counter); });
        source_->pushFrames(kFrames);
        EXPECT_TRUE(waitUntil([&] { return counter->size() >= size_t(kFrames); }, 10000));
        onController(tasks_, [&] { c->removeVideoSender(counter); });
        EXPECT_EQ(counter->size(), size_t(kFrames));
    }
    std::shared_ptr<AudioCapturer> mic()
    {
        std::shared_ptr<AudioCapturer> out;
        onController(tasks_, [&] { out = c_->audioCapturer(kMic); });
        return out;
    }

    static inline vn::test::PrivateHome* home_ = nullptr;
    static inline VnOBSApp* obs_ = nullptr;
    static inline bool obsStarted_ = false;
    vn::ManualClock clock_{1'000'000};
    std::atomic<bool> permitted_{true};
    std::shared_ptr<SimCaptureInputBackend> backend_;
    std::shared_ptr<vn::os::capture::CaptureInputBackend> previous_;
    std::shared_ptr<SimScriptedSource> source_;
    std::unique_ptr<VnMediaController> c_;
    OnControllerThread* tasks_ = nullptr;  // deleted on the controller thread as it ends
};

TEST_F(MediaGraphTest, CameraAnswers)
{
    LogCapture log;
    Answers<bool, uint> started(tasks_, c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(tasks_, c_.get(), &VnMediaController::stopVideoCapturerDone);

    // Index 0 and an index the USB registry does not know are refused at once.
    post(&VnMediaController::createVideoCapturerSlot, 0u, QStringLiteral("u-0"));
    post(&VnMediaController::createVideoCapturerSlot, 9u, QStringLiteral("u-9"));
    ASSERT_TRUE(started.awaitCount(2));
    EXPECT_EQ(started.at(0), std::make_tuple(false, 0u));
    EXPECT_EQ(started.at(1), std::make_tuple(false, 9u));

    post(&VnMediaController::createVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(started.awaitCount(3));
    EXPECT_EQ(started.at(2), std::make_tuple(true, kCam));
    EXPECT_TRUE(log.contains(QStringLiteral("onStarVideoCapturer successed")));
    EXPECT_TRUE(c_->hasEffectStage(kCam));
    std::weak_ptr<VideoCapturer> first = cam();
    ASSERT_NO_FATAL_FAILURE(deliverFrames(first.lock()));
    EXPECT_EQ(first.lock()->msSinceLastFrame(), 0);

    // A working duplicate is answered true at once and makes nothing new.
    post(&VnMediaController::createVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(started.awaitCount(4));
    EXPECT_EQ(started.at(3), std::make_tuple(true, kCam));
    EXPECT_EQ(cam(), first.lock());

    // Silent for more than 3000 ms since its last frame: replaced by a new capturer, the
    // stage kept. The new one delivers.
    clock_.advance(3001);
    post(&VnMediaController::createVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(started.awaitCount(5));
    EXPECT_EQ(started.at(4), std::make_tuple(true, kCam));
    EXPECT_TRUE(log.contains(QStringLiteral("[OCCUPY] stream alive but stalled, force reopen, camIndex: 5")));
    EXPECT_TRUE(log.contains(QStringLiteral("[OCCUPY] stream alive but stalled, msSinceLastFrame: 3001")));
    EXPECT_TRUE(log.contains(QStringLiteral("indexEffectMap_ cameraIndex 5 exist!")));
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(c_->hasEffectStage(kCam));
    ASSERT_NO_FATAL_FAILURE(deliverFrames(cam()));

    // An unknown release answers false with the caller's uuid.
    post(&VnMediaController::releaseVideoCapturerSlot, 9u, QStringLiteral("u-9"));
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(false, 9u, QStringLiteral("u-9")));

    // Reopen: the release is answered with the capturer's uuid, then the camera opens again.
    source_->pushFrames(20);
    post(&VnMediaController::reopenVideoCapturerSlot, kCam, QStringLiteral("u-5b"));
    ASSERT_TRUE(stopped.awaitCount(2));
    EXPECT_EQ(stopped.at(1), std::make_tuple(true, kCam, QStringLiteral("u-5")));
    ASSERT_TRUE(started.awaitCount(6));
    EXPECT_EQ(started.at(5), std::make_tuple(true, kCam));
    EXPECT_EQ(log.count(QStringLiteral("createVideoCapturerSlot ***5*** uuid: u-5")), 4);
    EXPECT_TRUE(c_->hasEffectStage(kCam));

    // A plain release stops the camera and its stage.
    post(&VnMediaController::releaseVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(stopped.awaitCount(3));
    EXPECT_EQ(stopped.at(2), std::make_tuple(true, kCam, QStringLiteral("u-5")));
    EXPECT_FALSE(c_->hasEffectStage(kCam));
    EXPECT_EQ(cam(), nullptr);
    EXPECT_EQ(started.size(), 6u);
}

TEST_F(MediaGraphTest, ReopenUsesTheStoredUuidWhenTheReleaseHasNone)
{
    LogCapture log;
    Answers<bool, uint> started(tasks_, c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(tasks_, c_.get(), &VnMediaController::stopVideoCapturerDone);
    source_->pushFrames(20);
    post(&VnMediaController::createVideoCapturerSlot, kCam, QString());
    ASSERT_TRUE(started.awaitCount(1));
    ASSERT_TRUE(std::get<0>(started.at(0)));

    source_->pushFrames(20);
    post(&VnMediaController::reopenVideoCapturerSlot, kCam, QStringLiteral("u-stored"));
    ASSERT_TRUE(started.awaitCount(2));
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, kCam, QString()));
    EXPECT_EQ(started.at(1), std::make_tuple(true, kCam));
    EXPECT_TRUE(log.contains(QStringLiteral("createVideoCapturerSlot ***5*** uuid: u-stored")));
    std::shared_ptr<VideoCapturer> now = cam();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->context()->uuid, QStringLiteral("u-stored"));
}

// A camera announced with the format its capture was just opened with needs no reopen;
// any other size, rate or no registered format does.
TEST_F(MediaGraphTest, CaptureOpenedWithTheRegisteredInputNeedsNoReopen)
{
    auto& converter = UIToAVConverter::instance();
    struct Unregister {
        UIToAVConverter& c;
        ~Unregister() { c.removeInputParams(kCam); }
    } unregister{converter};
    AvInputParams params;
    params.width = 32;
    params.height = 16;
    params.fps = 30;
    converter.setInputParams(kCam, params);
    Answers<bool, uint> started(tasks_, c_.get(), &VnMediaController::startVideoCapturerDone);
    bool before = true;
    onController(tasks_, [&] { before = c_->capturesRegisteredInput(kCam); });
    EXPECT_FALSE(before);  // nothing open yet
    source_->pushFrames(20);
    post(&VnMediaController::createVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(started.awaitCount(1));
    ASSERT_TRUE(std::get<0>(started.at(0)));

    const auto capturesWith = [&](int w, int h, int fps) {
        AvInputParams p = params;
        p.width = w;
        p.height = h;
        p.fps = fps;
        converter.setInputParams(kCam, p);
        bool same = false;
        onController(tasks_, [&] { same = c_->capturesRegisteredInput(kCam); });
        return same;
    };
    EXPECT_TRUE(capturesWith(32, 16, 30));
    EXPECT_FALSE(capturesWith(32, 16, 25));
    EXPECT_FALSE(capturesWith(16, 32, 30));
    EXPECT_FALSE(capturesWith(64, 16, 30));
    converter.removeInputParams(kCam);
    bool unregistered = true;
    onController(tasks_, [&] { unregistered = c_->capturesRegisteredInput(kCam); });
    EXPECT_FALSE(unregistered);
    bool other = true;
    onController(tasks_, [&] { other = c_->capturesRegisteredInput(kGone); });
    EXPECT_FALSE(other);
}

TEST_F(MediaGraphTest, ExplicitReleaseCancelsAPendingReopen)
{
    Answers<bool, uint> started(tasks_, c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(tasks_, c_.get(), &VnMediaController::stopVideoCapturerDone);
    source_->pushFrames(20);
    post(&VnMediaController::createVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(started.awaitCount(1));

    // Both run before the capturer reports closed.
    post(&VnMediaController::reopenVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    post(&VnMediaController::releaseVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, kCam, QStringLiteral("u-5")));
    // The re-creation would run inside that answer: nothing was opened again.
    EXPECT_EQ(cam(), nullptr);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_FALSE(c_->hasEffectStage(kCam));
}

TEST_F(MediaGraphTest, TwoReopensOfOneCameraReopenItOnce)
{
    LogCapture log;
    Answers<bool, uint> started(tasks_, c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(tasks_, c_.get(), &VnMediaController::stopVideoCapturerDone);
    source_->pushFrames(20);
    post(&VnMediaController::createVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(started.awaitCount(1));

    // The second release reaches the closing capturer; its late reports, queued after the
    // capturer went, are answered for index 0 and leave the new capturer alone.
    post(&VnMediaController::reopenVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    post(&VnMediaController::reopenVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(waitUntil([&] {
        if (source_->readWaiting())
            source_->pushFrames(5);
        return started.count(std::make_tuple(true, kCam)) == 2;
    }));
    ASSERT_TRUE(cam());
    EXPECT_EQ(stopped.count(std::make_tuple(true, kCam, QStringLiteral("u-5"))), 1u);
    EXPECT_EQ(log.count(QStringLiteral("createVideoCapturerSlot ***5***")), 2);

    // The re-creation hook went with that reopen: a later release is not looked at.
    post(&VnMediaController::releaseVideoCapturerSlot, kCam, QStringLiteral("u-5"));
    ASSERT_TRUE(waitUntil([&] { return stopped.count(std::make_tuple(true, kCam, QStringLiteral("u-5"))) == 2; }));
    EXPECT_FALSE(log.contains(QStringLiteral("onStopVideoCapturerDone ignored")));
    EXPECT_EQ(cam(), nullptr);
    EXPECT_EQ(started.count(std::make_tuple(true, kCam)), 2u);
}

TEST_F(MediaGraphTest, FailedStartLeavesNoStageAfterRelease)
{
    Answers<bool, uint> started(tasks_, c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(tasks_, c_.get(), &VnMediaController::stopVideoCapturerDone);
    post(&VnMediaController::createVideoCapturerSlot, kGone, QStringLiteral("u-6"));
    ASSERT_TRUE(started.awaitCount(1));
    EXPECT_EQ(started.at(0), std::make_tuple(false, kGone));
    EXPECT_TRUE(c_->hasEffectStage(kGone));
    post(&VnMediaController::releaseVideoCapturerSlot, kGone, QStringLiteral("u-6"));
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(false, kGone, QStringLiteral("u-6")));
    EXPECT_FALSE(c_->hasEffectStage(kGone));
}

TEST_F(MediaGraphTest, MicrophoneAnswersAndSettings)
{
    Answers<bool, uint> started(tasks_, c_.get(), &VnMediaController::startAudioCapturerDone);
    Answers<bool, uint> stopped(tasks_, c_.get(), &VnMediaController::stopAudioCapturerDone);

    post(&VnMediaController::createAudioCapturerSlot, kMic);
    ASSERT_TRUE(started.awaitCount(1));
    EXPECT_EQ(started.at(0), std::make_tuple(true, kMic));
    const auto first = mic();
    ASSERT_TRUE(first);

    // A second open answers false and keeps the first.
    post(&VnMediaController::createAudioCapturerSlot, kMic);
    ASSERT_TRUE(started.awaitCount(2));
    EXPECT_EQ(started.at(1), std::make_tuple(false, kMic));
    EXPECT_EQ(mic(), first);

    // Without access the answer is false at once and nothing is opened.
    permitted_ = false;
    post(&VnMediaController::createAudioCapturerSlot, kMicNoAccess);
    ASSERT_TRUE(started.awaitCount(3));
    EXPECT_EQ(started.at(2), std::make_tuple(false, kMicNoAccess));
    bool exists = true;
    onController(tasks_, [&] { exists = c_->isAudioCapturerExist(kMicNoAccess); });
    EXPECT_FALSE(exists);

    // Gain: a percent in 0..100 applies, anything else changes nothing. A new gain takes
    // effect with the next frames, so each check waits for frames to pass.
    auto counter = std::make_shared<FrameCounter>();
    onController(tasks_, [&] { first->insertAudioSender(counter); });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, double>> gains = {{50.0, 0.5}, {100.5, 0.5}, {-0.1, 0.5},
                                                          {nan, 0.5},  {100.0, 1.0}, {0.0, 0.0}};
    for (const auto& [percent, gain] : gains) {
        post(&VnMediaController::setInputVolumePercent, kMic, percent);
        size_t seen = 0;
        onController(tasks_, [&] { seen = counter->size(); });
        EXPECT_TRUE(waitUntil([&] { return counter->size() >= seen + 3 && first->getVolume() == gain; }))
            << percent << " gives " << first->getVolume();
        EXPECT_EQ(first->getVolume(), gain) << percent;
    }

    // Delay: seconds to whole milliseconds, within the 0..3 s the page offers.
    const std::vector<std::pair<double, int>> delays = {{0.0155, 15}, {5.0, 3000}, {-1.0, 0}, {nan, 0}};
    for (const auto& [seconds, ms] : delays) {
        post(&VnMediaController::setAudioDelaySlot, kMic, seconds);
        int now = -1;
        onController(tasks_, [&] { now = first->context()->delayMs; });
        EXPECT_EQ(now, ms) << seconds;
    }

    // Output volume and monitoring.
    const std::vector<std::pair<double, double>> volumes = {{40.0, 0.4}, {101.0, 0.4}, {nan, 0.4}};
    for (const auto& [percent, fraction] : volumes) {
        post(&VnMediaController::setOutputVolumePercent, percent);
        double now = -1;
        onController(tasks_, [&] { now = c_->outputVolume(); });
        EXPECT_DOUBLE_EQ(now, fraction) << percent;
    }
    post(&VnMediaController::enableMonitoring, true);
    bool monitoring = false;
    onController(tasks_, [&] { monitoring = c_->isMonitoringEnabled(); });
    EXPECT_TRUE(monitoring);
    post(&VnMediaController::enableMonitoring, false);
    onController(tasks_, [&] { monitoring = c_->isMonitoringEnabled(); });
    EXPECT_FALSE(monitoring);

    post(&VnMediaController::releaseAudioCapturerSlot, kMic);
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, kMic));
    post(&VnMediaController::releaseAudioCapturerSlot, kMic);
    ASSERT_TRUE(stopped.awaitCount(2));
    EXPECT_EQ(stopped.at(1), std::make_tuple(false, kMic));
    EXPECT_EQ(started.size(), 3u);
}

}  // namespace
