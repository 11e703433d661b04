// The media controller's outputs over a running libobs canvas under Xvfb: the canvas
// capture's demand, camera screenshots, and a recording asked for through the AV
// device manager, read back with ffprobe and ffmpeg.

#include "AvDeviceManager.h"
#include "ControllerThreadTasks.h"
#include "FakeVirtualDevices.h"
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "OutputTestUtil.h"
#include "UIToAVConverter.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"
#include "VnMediaRecorder.h"
#include "VnOBSApp.h"
#include "VnRtmpServer.h"
#include "VnSimCaptureInput.h"
#include "VnStreamPusher.h"
#include "VnSyncer.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariant>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <fstream>
#include <mutex>
#include <tuple>
#include <vector>

using vn::os::capture::SimCaptureInputBackend;
using vn::os::capture::SimScriptedSource;
using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

constexpr quint32 kCam = 5;
constexpr quint32 kMic = 7;

class CanvasOutputsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new vn::test::PrivateHome();
        obs_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(obs_));
        obs_->initBeforeUI();
        obsStarted_ = obs_->initAfterUI();
    }
    // libobs ends before the exit handlers tear EGL down under its graphics thread.
    static void TearDownTestSuite() { obs_->shutdownLibobs(); }
    void SetUp() override
    {
        ASSERT_TRUE(obsStarted_);
        av_log_set_level(AV_LOG_FATAL);
        backend_ = std::make_shared<SimCaptureInputBackend>();
        previous_ = vn::os::capture::setCaptureInputBackend(backend_);
        source_ = std::make_shared<SimScriptedSource>(64, 48);
        backend_->addScriptedCamera("cam-script", source_);
        backend_->addMicrophone("mic-tone", 440);
        UIToAVConverter::instance().setOutputParams(QStringLiteral("1080P"), 30);
        VnGlobalSignalSlot::instance()->setOBSCanvasFPS(30);
        GlobalSettingManage* s = GlobalSettingManage::Instance();
        s->updateAspectRatio(AspectRatio_Landscape, false);
        s->updateRecordQuality(Quality_Middle, false);
        s->updateRecordFilePath(home_->path() + QStringLiteral("/rec"), false);
        s->updateLiveResolution(Resolution_720P, false);
        s->updateLiveBitrate(Bitrate_Low, false);

        VnMediaController::Hooks h;
        h.videoDeviceId = [](quint32 i) { return i == kCam ? QStringLiteral("cam-script") : QStringLiteral("-1"); };
        h.micDeviceUid = [](quint32 i) { return i == kMic ? QStringLiteral("mic-tone") : QStringLiteral("-1"); };
        h.microphonePermission = [] { return true; };
        h.clock = clock_;
        h.virtualCamera = [cam = &camera_] { return cam; };
        VnMediaController::setVirtualMicrophoneFactory(
            [r = micRecord_] { return static_cast<QObject*>(new FakeVirtualMicrophone(r)); });
        c_ = std::make_unique<VnMediaController>(std::move(h));
        ASSERT_TRUE(waitUntil([&] { return c_->isReady(); }));
        tasks_ = new OnControllerThread(*c_);
    }
    void TearDown() override
    {
        c_->shutdown();
        c_.reset();
        VnMediaController::setVirtualMicrophoneFactory({});
        vn::os::capture::setCaptureInputBackend(previous_);
    }
    template <typename F> void on(F f) { tasks_->run(f); }
    template <typename F> void post(F f) { tasks_->post(f); }
    // Runs after what is queued on the controller's thread now and what that queues.
    void settle()
    {
        on([] {});
        on([] {});
    }

    static inline vn::test::PrivateHome* home_ = nullptr;
    static inline VnOBSApp* obs_ = nullptr;
    static inline bool obsStarted_ = false;
    // Before the controller: its threads log until it is gone.
    LogCapture log_;
    vn::ManualClock clock_{1'000'000};
    std::shared_ptr<SimCaptureInputBackend> backend_;
    std::shared_ptr<vn::os::capture::CaptureInputBackend> previous_;
    std::shared_ptr<SimScriptedSource> source_;
    FakeVirtualCamera camera_;
    std::shared_ptr<FakeVirtualMicrophone::Record> micRecord_ = std::make_shared<FakeVirtualMicrophone::Record>();
    std::unique_ptr<VnMediaController> c_;
    OnControllerThread* tasks_ = nullptr;
};

}  // namespace

// Recording, then a push URL, then recording off: the canvas keeps running for the push;
// the URL removed stops it. A push that fails with nothing else attached stops it at
// once.
TEST_F(CanvasOutputsTest, DemandRule)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    LogCapture& log = log_;
    vn::test::RtmpServer nginx;
    ASSERT_TRUE(nginx.start());
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/demand").arg(nginx.port());
    std::mutex m;
    QStringList finished;
    QObject::connect(
        c_.get(), &VnMediaController::sigRecordFinish, c_.get(),
        [&](const QString& p) {
            std::lock_guard<std::mutex> g(m);
            finished << p;
        },
        Qt::DirectConnection);

    EXPECT_FALSE(c_->isCanvasWork());
    post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(waitUntil([&] { return c_->isRecording() && c_->isCanvasWork(); }, 10000));
    post([c = c_.get(), url] { c->enablePusher(url, true); });
    ASSERT_TRUE(log.waitFor(QStringLiteral("success: true"), 20000));
    post([c = c_.get()] { c->enableRecording(false, 0); });
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m);
            return finished.size() == 1;
        },
        20000));
    settle();
    EXPECT_TRUE(c_->isCanvasWork());
    EXPECT_TRUE(c_->isPushing());
    post([c = c_.get(), url] { c->enablePusher(url, false); });
    settle();
    EXPECT_FALSE(c_->isPushing());
    EXPECT_FALSE(c_->isCanvasWork());
    EXPECT_TRUE(log.contains(QStringLiteral("updateCanvasCaptureState: stopped canvas capture")));

    // A failed first start: the URL is removed and the canvas stops with it.
    const QString closed = QStringLiteral("rtmp://127.0.0.1:%1/live/demand").arg(outtest::freePort());
    post([c = c_.get(), closed] { c->enablePusher(closed, true); });
    ASSERT_TRUE(log.waitFor(QStringLiteral("onStartPushResp failed"), 20000));
    settle();
    EXPECT_FALSE(c_->isCanvasWork());
    EXPECT_FALSE(c_->isPushing());
}

// Recording on, then the virtual devices, then recording off: the canvas keeps running
// for the virtual camera; the virtual devices off stop it.
TEST_F(CanvasOutputsTest, VirtualCameraKeepsTheCanvas)
{
    LogCapture& log = log_;
    std::mutex m;
    int finished = 0;
    QObject::connect(
        c_.get(), &VnMediaController::sigRecordFinish, c_.get(),
        [&](const QString&) {
            std::lock_guard<std::mutex> g(m);
            ++finished;
        },
        Qt::DirectConnection);
    post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(waitUntil([&] { return c_->isRecording() && c_->isCanvasWork(); }, 10000));
    post([c = c_.get()] { c->enableVirtualDevice(true); });
    settle();
    EXPECT_EQ(camera_.starts.load(), 1);
    camera_.completeStart();
    ASSERT_TRUE(log.waitFor(QStringLiteral("virtual camera video sender inserted into canvas"), 10000));
    post([c = c_.get()] { c->enableRecording(false, 0); });
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m);
            return finished == 1;
        },
        20000));
    settle();
    EXPECT_TRUE(c_->isCanvasWork());
    EXPECT_FALSE(log.contains(QStringLiteral("updateCanvasCaptureState: stopped canvas capture")));
    post([c = c_.get()] { c->enableVirtualDevice(false); });
    settle();
    EXPECT_EQ(camera_.stops.load(), 1);
    EXPECT_FALSE(c_->isCanvasWork());
    EXPECT_EQ(log.count(QStringLiteral("updateCanvasCaptureState: stopped canvas capture")), 1);
}

// Default camera pictures go to the movies folder as "VANTREL-Screenshot-<time>.jpeg";
// two requests before a frame give one picture and one answer.
TEST_F(CanvasOutputsTest, CameraScreenshots)
{
    LogCapture& log = log_;
    std::mutex m;
    std::vector<std::tuple<uint, bool, QString>> answers;
    QObject::connect(
        c_.get(), &VnMediaController::sigScreenshotSaved, c_.get(),
        [&](uint i, bool ok, const QString& p) {
            std::lock_guard<std::mutex> g(m);
            answers.emplace_back(i, ok, p);
        },
        Qt::DirectConnection);
    const auto count = [&] {
        std::lock_guard<std::mutex> g(m);
        return answers.size();
    };
    post([c = c_.get()] { c->createVideoCapturerSlot(kCam, QStringLiteral("u-5")); });
    ASSERT_TRUE(waitUntil([&] { return c_->hasEffectStage(kCam); }, 10000));
    settle();
    post([c = c_.get()] {
        c->captureScreenshotSlot(kCam, {}, QStringLiteral("first"));
        c->captureScreenshotSlot(kCam);
    });
    settle();
    source_->pushFrames(5);
    ASSERT_TRUE(waitUntil([&] { return count() >= 1; }, 10000));
    source_->pushFrames(5);
    settle();
    ASSERT_EQ(count(), 1u);
    const auto [index, ok, path] = answers.front();
    EXPECT_EQ(index, kCam);
    EXPECT_TRUE(ok);
    const QString movies = FileStoreManager::getMoviePath();
    ASSERT_TRUE(movies.endsWith('/'));
    EXPECT_TRUE(
        QRegularExpression("^" + QRegularExpression::escape(movies) + "/VANTREL-Screenshot-\\d{8}-\\d{6}\\.jpeg$")
            .match(path)
            .hasMatch())
        << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(movies + "/first.jpeg"));
    const std::string probe = outtest::probeStreams(path.toStdString());
    EXPECT_NE(probe.find("codec_name=mjpeg"), std::string::npos) << probe;
    EXPECT_EQ(log.count(QStringLiteral("Screenshot requested for VideoEffectManager:5")), 2);
}

// Through the AV device manager: a recording of the canvas and the scenario
// microphone, H.264 and AAC 48 kHz at the canvas size, BT.709 limited range.
TEST_F(CanvasOutputsTest, RecordingThroughTheDeviceManager)
{
    AvDeviceManager* av = AvDeviceManager::instance();
    av->connectOutputRequests(c_.get());
    std::mutex m;
    QString finished;
    QObject::connect(
        av, &AvDeviceManager::sigRecordFinish, av,
        [&](const QString& p) {
            std::lock_guard<std::mutex> g(m);
            finished = p;
        },
        Qt::DirectConnection);
    post([c = c_.get()] { c->createAudioCapturerSlot(kMic); });
    ASSERT_TRUE(waitUntil(
        [&] {
            bool exists = false;
            on([&] { exists = c_->isAudioCapturerWorking(kMic); });
            return exists;
        },
        10000));

    av->enableRecording(true, 0);
    ASSERT_TRUE(waitUntil([&] { return av->isRecording(); }, 10000));
    const auto recorder = c_->mediaRecorder();
    // Five seconds of the 30 fps canvas.
    ASSERT_TRUE(waitUntil(
        [&] {
            auto s = recorder->syncer();
            return s && s->counters().sentVideoFrames >= 150;
        },
        60000));
    av->enableRecording(false, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m);
            return !finished.isEmpty();
        },
        20000));
    EXPECT_FALSE(av->isRecording());
    QString name;
    on([&] { name = c_->getRecordFileName(); });
    // The suite shares one folder: an earlier test's recording in the same second adds "-N".
    EXPECT_TRUE(QRegularExpression("^VANTREL-REC-\\d{8}-\\d{6}(-\\d+)?\\.mp4$").match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(finished, home_->path() + "/rec/" + name);

    const std::string file = finished.toStdString();
    const std::string streams = outtest::run(std::string(VN_FFPROBE_BIN) +
                                             " -v error -show_entries stream=codec_name,width,height,sample_rate,"
                                             "color_space,color_range -of compact '" +
                                             file + "'");
    EXPECT_NE(streams.find("codec_name=h264|width=1920|height=1080|color_range=tv|color_space=bt709"),
              std::string::npos)
        << streams;
    EXPECT_NE(streams.find("codec_name=aac|sample_rate=48000"), std::string::npos) << streams;
    EXPECT_TRUE(outtest::decodesCleanly(file));
}

// A canvas picture asked for in the same turn as the recording's stop: the stop's demand
// check must not take the capture away before the picture is written; once it is, the
// capture stops (nothing else needs it).
TEST_F(CanvasOutputsTest, CanvasScreenshotRightAfterRecordingStops)
{
    LogCapture& log = log_;
    std::mutex m;
    std::vector<std::pair<bool, QString>> shots;
    QObject::connect(
        c_.get(), &VnMediaController::sigCanvasScreenshotSaved, c_.get(),
        [&](bool ok, const QString& p) {
            std::lock_guard<std::mutex> g(m);
            shots.emplace_back(ok, p);
        },
        Qt::DirectConnection);
    post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(waitUntil([&] { return c_->isRecording() && c_->isCanvasWork(); }, 10000));
    const auto recorder = c_->mediaRecorder();
    ASSERT_TRUE(waitUntil(
        [&] {
            auto s = recorder->syncer();
            return s && s->counters().sentVideoFrames >= 1;
        },
        30000));
    const QString dir = home_->path() + QStringLiteral("/after-rec");
    post([c = c_.get(), dir] {
        c->enableRecording(false, 0);
        c->requestScreenshot(dir, QStringLiteral("after"), QStringLiteral("png"));
    });
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m);
            return !shots.empty();
        },
        20000))
        << "no answer; the time-out is on the manual clock";
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots.front().first);
    const QString path = dir + QStringLiteral("/after.png");
    EXPECT_EQ(shots.front().second, path);
    const std::string probe = outtest::probeStreams(path.toStdString());
    EXPECT_NE(probe.find("codec_name=png|"), std::string::npos) << probe;
    EXPECT_NE(probe.find("|width=1920|height=1080"), std::string::npos) << probe;
    ASSERT_TRUE(waitUntil([&] { return !c_->isCanvasWork(); }, 10000));
    EXPECT_FALSE(log.contains(QStringLiteral("Canvas screenshot not taken")));
}

// A recording stopped before its start is answered: the late answer attaches nothing, so
// the canvas capture, needed by nothing, stops.
TEST_F(CanvasOutputsTest, StartAnsweredAfterTheStopAttachesNothing)
{
    LogCapture& log = log_;
    post([c = c_.get()] {
        c->enableRecording(true, 0);
        c->enableRecording(false, 0);
    });
    ASSERT_TRUE(log.waitFor(QStringLiteral("onStartRecordResp"), 20000));
    settle();
    ASSERT_TRUE(waitUntil([&] { return !c_->isCanvasWork(); }, 10000));
    EXPECT_FALSE(c_->isRecording());
    // A later recording still gets the canvas, and its stop lets it go.
    post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(waitUntil([&] { return c_->isRecording() && c_->isCanvasWork(); }, 10000));
    post([c = c_.get()] { c->enableRecording(false, 0); });
    ASSERT_TRUE(waitUntil([&] { return !c_->isRecording() && !c_->isCanvasWork(); }, 20000));
}

namespace {

// Mean and peak level of the last `seconds` of a file's audio, from FFmpeg's volumedetect;
// samples 0 when that stretch holds no audio.
struct TailLevel {
    long samples = 0;
    double maxDb = -1000;
};

TailLevel audioTail(const std::string& file, double seconds)
{
    TailLevel t;
    const std::string out =
        outtest::run(std::string(VN_FFMPEG_BIN) + " -nostdin -hide_banner -sseof -" + std::to_string(seconds) +
                     " -i '" + file + "' -map 0:a -af volumedetect -f null - 2>&1");
    const QString text = QString::fromStdString(out);
    const auto n = QRegularExpression(QStringLiteral("n_samples: (\\d+)")).match(text);
    if (n.hasMatch())
        t.samples = n.captured(1).toLong();
    const auto m = QRegularExpression(QStringLiteral("max_volume: (-?[\\d.]+) dB")).match(text);
    if (m.hasMatch())
        t.maxDb = m.captured(1).toDouble();
    return t;
}

}  // namespace

// A camera released while a recording and a push run, with no reopen to follow: the
// pause of the outputs' audio for the switch ends with the release, and the rest of
// the file keeps the microphone's tone.
TEST_F(CanvasOutputsTest, ReleaseWithoutReopenResumesTheOutputsAudio)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    LogCapture& log = log_;
    vn::test::RtmpServer nginx;
    ASSERT_TRUE(nginx.start());
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/release").arg(nginx.port());
    std::mutex m;
    QString finished;
    std::vector<std::tuple<bool, uint, QString>> stopped;
    QObject::connect(
        c_.get(), &VnMediaController::sigRecordFinish, c_.get(),
        [&](const QString& p) {
            std::lock_guard<std::mutex> g(m);
            finished = p;
        },
        Qt::DirectConnection);
    QObject::connect(
        c_.get(), &VnMediaController::stopVideoCapturerDone, c_.get(),
        [&](bool ok, uint i, const QString& u) {
            std::lock_guard<std::mutex> g(m);
            stopped.emplace_back(ok, i, u);
        },
        Qt::DirectConnection);

    post([c = c_.get()] { c->createAudioCapturerSlot(kMic); });
    source_->pushFrames(20);
    post([c = c_.get()] { c->createVideoCapturerSlot(kCam, QStringLiteral("u-5")); });
    ASSERT_TRUE(log.waitFor(QStringLiteral("onStarVideoCapturer successed"), 10000));
    post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(waitUntil([&] { return c_->isRecording(); }, 10000));
    post([c = c_.get(), url] { c->enablePusher(url, true); });
    ASSERT_TRUE(log.waitFor(QStringLiteral("success: true"), 20000));
    const auto recorder = c_->mediaRecorder();
    const auto pusher = c_->streamPusher();
    const auto sent = [&] {
        auto s = recorder->syncer();
        return s ? s->counters().sentVideoFrames : 0;
    };
    ASSERT_TRUE(waitUntil([&] { return sent() >= 30; }, 30000));

    post([c = c_.get()] { c->releaseVideoCapturerSlot(kCam, QStringLiteral("u-5")); });
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m);
            return !stopped.empty();
        },
        10000));
    settle();
    {
        std::lock_guard<std::mutex> g(m);
        ASSERT_EQ(stopped.size(), 1u);
        EXPECT_EQ(stopped.front(), std::make_tuple(true, kCam, QStringLiteral("u-5")));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Camera switch: pause recorder audio, cameraIndex: 5")));
    EXPECT_TRUE(log.contains(QStringLiteral("Camera switch: pause pusher audio, cameraIndex: 5")));
    EXPECT_TRUE(recorder->isAudioEnabled());
    EXPECT_TRUE(pusher->isAudioEnabled());
    EXPECT_TRUE(log.contains(QStringLiteral("Camera switch done: resume recorder audio, index: 5 success: true")));
    EXPECT_TRUE(log.contains(QStringLiteral("Camera switch done: resume pusher audio, index: 5 success: true")));

    // Three more seconds of the canvas, then the tail of the file is read for the tone.
    const int64_t atRelease = sent();
    ASSERT_TRUE(waitUntil([&] { return sent() >= atRelease + 90; }, 60000));
    post([c = c_.get(), url] { c->enablePusher(url, false); });
    post([c = c_.get()] { c->enableRecording(false, 0); });
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m);
            return !finished.isEmpty();
        },
        20000));
    const TailLevel tail = audioTail(finished.toStdString(), 1.5);
    // Half a second of 48 kHz audio at least in the last one and a half (the audio track may
    // end a little before the video on a loaded machine), and not silence.
    EXPECT_GE(tail.samples, 24000);
    EXPECT_GT(tail.maxDb, -40.0);
}

// Shutdown with a recording and a push still running stops both before the controller's
// thread ends: the file is complete when shutdown returns (the fragmented MP4's closing
// index, "mfra" ended by its "mfro" box, is written by the trailer).
TEST_F(CanvasOutputsTest, ShutdownFinalisesTheRunningOutputs)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    LogCapture& log = log_;
    vn::test::RtmpServer nginx;
    ASSERT_TRUE(nginx.start());
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/shutdown").arg(nginx.port());
    post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(waitUntil([&] { return c_->isRecording() && c_->isCanvasWork(); }, 10000));
    post([c = c_.get(), url] { c->enablePusher(url, true); });
    ASSERT_TRUE(log.waitFor(QStringLiteral("success: true"), 20000));
    const auto recorder = c_->mediaRecorder();
    const auto pusher = c_->streamPusher();
    ASSERT_TRUE(waitUntil(
        [&] {
            auto s = recorder->syncer();
            return s && s->counters().sentVideoFrames >= 60;
        },
        30000));
    QString name;
    on([&] { name = c_->getRecordFileName(); });
    const std::string file = (home_->path() + "/rec/" + name).toStdString();

    c_->shutdown();
    EXPECT_FALSE(recorder->isWorking());
    EXPECT_FALSE(pusher->isWorking());
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in.good()) << file;
    ASSERT_GT(static_cast<long>(in.tellg()), 16);
    in.seekg(-16, std::ios::end);
    char box[16] = {};
    ASSERT_TRUE(in.read(box, sizeof box));
    EXPECT_EQ(std::string(box + 4, 4), "mfro");
    const std::string duration = outtest::run(std::string(VN_FFPROBE_BIN) +
                                              " -v error -show_entries format=duration -of csv=p=0 '" + file + "'");
    EXPECT_GE(std::atof(duration.c_str()), 1.5) << duration;
    EXPECT_TRUE(outtest::decodesCleanly(file));
}
