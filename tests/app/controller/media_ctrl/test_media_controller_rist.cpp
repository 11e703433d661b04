// The media controller's RIST network cameras against simulated cameras on loopback
// (the real registry and push calls): admission, the push's error codes, a failed open
// and the retry on the same stage, the capturer restarting its input, the audio-only
// open with a later attach and detach, and the release answers. Pictures are checked at
// the camera's OBS source, audio at its bus line.

#include "ControllerThreadTasks.h"
#include "MediaCapturer.h"
#include "NetLinkTestSupport.h"
#include "ObsCompat.h"
#include "ObsTestCamera.h"
#include "RistTestUtil.h"
#include "UIToAVConverter.h"
#include "VnAudioMixer.h"
#include "VnChildProcess.h"
#include "VnClock.h"
#include "VnMediaController.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

#include <obs.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// Answers emitted on the controller's thread, kept under a lock.
template <typename... Args> class Answers {
public:
    template <typename Sig> Answers(VnMediaController* c, Sig sig)
    {
        connection_ = QObject::connect(
            c, sig, c,
            [this](Args... a) {
                std::lock_guard<std::mutex> lock(mutex_);
                calls_.push_back(std::make_tuple(a...));
            },
            Qt::DirectConnection);
    }
    ~Answers() { QObject::disconnect(connection_); }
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
    bool awaitCount(size_t n, int ms = 20000) const
    {
        return waitUntil([&] { return size() >= n; }, ms);
    }

private:
    QMetaObject::Connection connection_;
    mutable std::mutex mutex_;
    std::vector<std::tuple<Args...>> calls_;
};

// ffmpeg pushing 1920x1080 H.264 with a 440 Hz tone in MPEG-TS over RIST, in real time;
// started with posix_spawn, as threaded tests start their children.
class ToneCamera {
public:
    explicit ToneCamera(int port)
    {
        process_.start(VN_FFMPEG_BIN, {"-v",
                                       "error",
                                       "-nostdin",
                                       "-re",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc2=size=1920x1080:rate=30",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:sample_rate=48000",
                                       "-t",
                                       "60",
                                       "-c:v",
                                       "libx264",
                                       "-preset",
                                       "ultrafast",
                                       "-tune",
                                       "zerolatency",
                                       "-g",
                                       "30",
                                       "-c:a",
                                       "aac",
                                       "-ac",
                                       "2",
                                       "-f",
                                       "mpegts",
                                       QStringLiteral("rist://127.0.0.1:%1").arg(port)});
    }
    ~ToneCamera() { stop(); }
    void stop()
    {
        if (process_.running()) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    vn::test::ChildProcess process_;
};

// A folder removed when the test ends, however it ends.
struct TempFolder {
    std::string path;
    ~TempFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

QString idx(quint32 index)
{
    return QString::number(index);
}

}  // namespace

class MediaRistTest : public vn::test::NetLinkTest {
protected:
    static void SetUpTestSuite()
    {
        home_ = new vn::test::PrivateHome();
        obs_ = new VnOBSApp();
        QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(obs_));
        obs_->initBeforeUI();
        static const obs_source_info camera = vn::test::cameraSourceType();
        obs_register_source(&camera);
        obsStarted_ = obs_->initAfterUI();
    }
    void SetUp() override
    {
        ASSERT_TRUE(obsStarted_);
        NetLinkTest::SetUp();
        av_log_set_level(AV_LOG_FATAL);
        VnMediaController::Hooks h;
        h.ristPushTimeoutMs = 300;
        h.mediaCaptureClock = vn::Clock(clock_);
        h.mediaReadTimeoutUs = 400000;
        h.micVolumePercent = [](quint32) { return 80; };
        h.ristPlayUrl = [this](quint32 index) {
            {
                std::lock_guard<std::mutex> g(urlMutex_);
                const auto it = urls_.find(index);
                if (it != urls_.end())
                    return it->second;
            }
            const auto d = NetDeviceManager::instance()->getNetDevice(index);
            return d ? d->getRistPlayUrl() : QString();
        };
        c_ = std::make_unique<VnMediaController>(std::move(h));
        ASSERT_TRUE(waitUntil([&] { return c_->isReady(); }));
        tasks_ = new OnControllerThread(*c_);
    }
    void TearDown() override
    {
        c_->shutdown();
        c_.reset();
        NetLinkTest::TearDown();
    }

    template <typename M, typename... A> void post(M method, A... args)
    {
        tasks_->post([c = c_.get(), method, args...] { (c->*method)(args...); });
    }
    // f's result, run on the controller's thread; handed over under a lock of its own.
    template <typename F> auto onController(F f)
    {
        using R = decltype(f());
        struct Task {
            std::mutex m;
            bool done = false;
            R out{};
        };
        auto task = std::make_shared<Task>();
        tasks_->post([task, f] {
            R r = f();
            std::lock_guard<std::mutex> g(task->m);
            task->out = std::move(r);
            task->done = true;
        });
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> g(task->m);
            return task->done;
        }));
        std::lock_guard<std::mutex> g(task->m);
        return task->out;
    }
    void overrideUrl(quint32 index, const QString& url)
    {
        std::lock_guard<std::mutex> g(urlMutex_);
        urls_[index] = url;
    }
    // The camera's stream parameters as the settings give them.
    static void setInput(quint32 index, int width, int height, int fps)
    {
        AvInputParams p;
        p.width = width;
        p.height = height;
        p.fps = fps;
        p.bitrate = 3000;
        p.ristBufferMs = 500;
        UIToAVConverter::instance().setInputParams(index, p);
    }
    // A canvas source for the camera; its uuid goes with the open.
    QString addSource(const char* name)
    {
        obs_source_t* s = obs_source_create("vn_video_input", name, nullptr, nullptr);
        OBSScene scene = obs_->GetCurrentScene();
        obs_scene_add(scene, s);
        return QString::fromStdString(vn::obs::sourceUuid(s));
    }
    // A simulated camera verified on the control link; synced with the time server when asked.
    std::shared_ptr<VnNetDevice> camera(vn::sim::DevSim& sim, const char* id, bool synced)
    {
        EXPECT_TRUE(sim.start());
        auto d = addCamera(id, sim.controlPort());
        d->setIpFrom("127.0.0.1");
        d->connectManually();
        EXPECT_TRUE(waitState(d, 6));
        if (synced) {
            mgr_->setNtpInfo(d->index());
            EXPECT_TRUE(waitUntil([&] { return d->isNtpSynced(); }));
            lib_vlink_rist_push_start_resp_info_s ack{};
            ack.rist_stream_id = 1;
            sim.setReply(LIB_VLINK_CMD_rist_push_start_set, &ack, sizeof ack);
        }
        return d;
    }

    // H.264 and AAC for a vntp camera's stream, in a fresh folder ("" when ffmpeg failed).
    static std::string vntpFixtures()
    {
        char tmpl[] = "/tmp/vn-vntp-graph-XXXXXX";
        const std::string dir = mkdtemp(tmpl) ? tmpl : "";
        if (dir.empty())
            return dir;
        for (const std::string& cmd :
             {"ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 90 -c:v libx264 -bf 0 -g 30 "
              "-bsf:v h264_mp4toannexb -f h264 " +
                  dir + "/v.h264",
              "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:a aac -ac 1 -f adts " +
                  dir + "/a.aac"})
            if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0)
                return {};
        return dir;
    }
    vn::sim::DevSimConfig vntpConfig(const std::string& dir)
    {
        auto cfg = simConfig();
        cfg.model = "R4721";
        cfg.vntpPush = true;
        cfg.vntpH264 = dir + "/v.h264";
        cfg.vntpAac = dir + "/a.aac";
        return cfg;
    }
    // A camera of the vntp model, verified on its control link.
    std::shared_ptr<VnNetDevice> vntpCamera(vn::sim::DevSim& sim, const char* id)
    {
        EXPECT_TRUE(sim.start());
        lib_vlink_device_discovery_probe_resp_info_s r{};
        std::strncpy(r.src_ip, "127.0.0.1", sizeof r.src_ip - 1);
        std::strncpy(r.device_id, id, sizeof r.device_id - 1);
        std::strncpy(r.device_name, "Cam", sizeof r.device_name - 1);
        std::strncpy(r.device_model, "R4721", sizeof r.device_model - 1);
        auto d = NetDeviceHelper::getNetDeviceFromResInfo(&r);
        mgr_->onNetDeviceArrived(0, d);
        d->setPort(sim.controlPort());
        d->setIpFrom("127.0.0.1");
        d->connectManually();
        EXPECT_TRUE(waitState(d, 6));
        return d;
    }

    static inline vn::test::PrivateHome* home_ = nullptr;
    static inline VnOBSApp* obs_ = nullptr;
    static inline bool obsStarted_ = false;
    vn::ManualClock clock_{1'000'000};
    std::mutex urlMutex_;
    std::map<quint32, QString> urls_;
    std::unique_ptr<VnMediaController> c_;
    OnControllerThread* tasks_ = nullptr;  // deleted on the controller thread as it ends
};

TEST_F(MediaRistTest, AdmissionLimitsAndAnUnverifiedCamera)
{
    auto cfg = simConfig();
    cfg.verify = vn::sim::DevSimConfig::Verify::Missing;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    auto d = addCamera("unverified", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 5));
    const quint32 index = d->index();
    Answers<bool, uint> started(c_.get(), &VnMediaController::startVideoCapturerDone);

    // Admitted requests reach the push, which an unverified camera refuses with -2.
    struct Case {
        int width, height, fps;
        bool admitted;
        const char* refusal;
    };
    const Case cases[] = {
        {1920, 1080, 30, true, nullptr},
        {1920, 1080, 31, false,
         "WiFi RIST fps exceeds limit! Requested: 1920x1080@31fps, Max fps for this resolution: 30"},
        {1280, 720, 60, true, nullptr},
        {1280, 720, 61, false,
         "WiFi RIST fps exceeds limit! Requested: 1280x720@61fps, Max fps for this resolution: 60"},
        {2560, 1440, 30, false, "WiFi RIST resolution exceeds limit! Requested: 2560x1440, Max supported: 1920x1080"},
        {1080, 1920, 30, false, "WiFi RIST resolution exceeds limit! Requested: 1080x1920, Max supported: 1920x1080"},
    };
    size_t n = 0;
    for (const Case& k : cases) {
        LogCapture log;
        setInput(index, k.width, k.height, k.fps);
        post(&VnMediaController::createVideoCapturerSlot, uint(index), QStringLiteral("u-1"));
        ASSERT_TRUE(started.awaitCount(++n)) << k.width << "x" << k.height << "@" << k.fps;
        EXPECT_EQ(started.at(n - 1), std::make_tuple(false, uint(index)));
        EXPECT_EQ(log.count("startRistPush err: -2"), k.admitted ? 1 : 0) << k.width << "x" << k.height << "@" << k.fps;
        EXPECT_EQ(log.count("startRistPush: device not verified, triggering re-verify, index: " + idx(index)),
                  k.admitted ? 1 : 0);
        EXPECT_EQ(log.count("retryVerify: state= 5"), k.admitted ? 1 : 0);
        if (k.refusal) {
            EXPECT_EQ(log.count(k.refusal, QtCriticalMsg), 1) << k.refusal;
        }
    }
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_rist_push_start_set), 0);

    // The audio-only open refuses the same limits and does not re-verify on -2.
    LogCapture log;
    Answers<bool, uint> media(c_.get(), &VnMediaController::startMediaCapturerDone);
    setInput(index, 1920, 1080, 31);
    post(&VnMediaController::createAudioOnlyCapturerSlot, uint(index), QStringLiteral("u-1"));
    ASSERT_TRUE(media.awaitCount(1));
    setInput(index, 1280, 720, 30);
    post(&VnMediaController::createAudioOnlyCapturerSlot, uint(index), QStringLiteral("u-1"));
    ASSERT_TRUE(media.awaitCount(2));
    EXPECT_EQ(media.at(0), std::make_tuple(false, uint(index)));
    EXPECT_EQ(media.at(1), std::make_tuple(false, uint(index)));
    EXPECT_EQ(log.count("createAudioOnlyCapturerSlot: fps exceeds limit! 31"), 1);
    EXPECT_EQ(log.count("createAudioOnlyCapturerSlot: startRistPush err: -2"), 1);
    EXPECT_FALSE(log.contains("retryVerify"));

    // Releases without a capturer answer false.
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopVideoCapturerDone);
    post(&VnMediaController::releaseVideoCapturerSlot, uint(index), QStringLiteral("u-1"));
    post(&VnMediaController::releaseMediaCapturerSlot, uint(index));
    ASSERT_TRUE(stopped.awaitCount(2));
    EXPECT_EQ(stopped.at(0), std::make_tuple(false, uint(index), QStringLiteral("u-1")));
    EXPECT_EQ(stopped.at(1), std::make_tuple(false, uint(index), QString()));
    EXPECT_EQ(log.count(QStringLiteral("MediaCapturer deviceIndex %1 not exist, do not stop").arg(index)), 1);
    EXPECT_FALSE(c_->hasEffectStage(index));
}

TEST_F(MediaRistTest, UnsyncedAndSilentCamerasAreNotReverified)
{
    vn::sim::DevSim unsynced(simConfig());
    const quint32 a = camera(unsynced, "unsynced", false)->index();
    auto cfg = simConfig();
    cfg.id = "SIM-0002";
    vn::sim::DevSim silent(cfg);
    const quint32 b = camera(silent, "silent", true)->index();
    silent.setSilentCount(LIB_VLINK_CMD_rist_push_start_set, 2);
    setInput(a, 1280, 720, 30);
    setInput(b, 1280, 720, 30);

    LogCapture log;
    Answers<bool, uint> started(c_.get(), &VnMediaController::startVideoCapturerDone);
    post(&VnMediaController::createVideoCapturerSlot, uint(a), QStringLiteral("u-a"));
    post(&VnMediaController::createVideoCapturerSlot, uint(b), QStringLiteral("u-b"));
    ASSERT_TRUE(started.awaitCount(2));
    EXPECT_EQ(started.at(0), std::make_tuple(false, uint(a)));
    EXPECT_EQ(started.at(1), std::make_tuple(false, uint(b)));
    EXPECT_EQ(log.count("startRistPush err: -6"), 1);
    EXPECT_EQ(log.count("startRistPush: device ntp not synced, waiting for ntpSyncedSig, index: " + idx(a)), 1);
    EXPECT_EQ(log.count("startRistPush err: -3"), 1);
    EXPECT_EQ(silent.requestCount(LIB_VLINK_CMD_rist_push_start_set), 2);
    EXPECT_FALSE(log.contains("retryVerify"));
    EXPECT_FALSE(c_->hasEffectStage(a));
    EXPECT_FALSE(c_->hasEffectStage(b));
}

TEST_F(MediaRistTest, FailedOpenIsRecycledAndTheRetryRunsOnTheSameStage)
{
    vn::sim::DevSim sim(simConfig());
    const quint32 index = camera(sim, "cam", true)->index();
    setInput(index, 1920, 1080, 30);
    const QString uuid = addSource("rist-cam");
    const int port = freeUdpPortPair();
    ASSERT_GT(port, 0);
    // A listening URL the RIST input refuses: the capturer's open fails at once.
    overrideUrl(index, QStringLiteral("rist://@127.0.0.1:%1?rist_profile=none").arg(port));
    Answers<bool, uint> started(c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopVideoCapturerDone);
    LogCapture log;

    // The failed open is answered once, the camera is told to stop pushing and the
    // capturer is parked; the stage stays.
    post(&VnMediaController::createVideoCapturerSlot, uint(index), uuid);
    ASSERT_TRUE(started.awaitCount(1));
    overrideUrl(index, QStringLiteral("rist://@127.0.0.1:%1").arg(port));
    EXPECT_EQ(started.at(0), std::make_tuple(false, uint(index)));
    EXPECT_TRUE(log.contains("onStartMediaCapturer failed"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("recycleFailedMediaCapturer: dead capturer removed so retry can recreate it, "
                                    "index: %1 dying: 1")
                         .arg(index)));
    EXPECT_TRUE(c_->hasEffectStage(index));
    EXPECT_EQ(onController([&] { return c_->mediaCapturer(index); }), nullptr);
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) == 1; }));

    // Opened again at once, with the camera pushing picture and tone: a new capturer on
    // the same stage, its frames in the camera's source, its audio on a bus line.
    ToneCamera sender(port);
    post(&VnMediaController::createVideoCapturerSlot, uint(index), uuid);
    ASSERT_TRUE(started.awaitCount(2));
    EXPECT_EQ(started.at(1), std::make_tuple(true, uint(index))) << log.messages().join("\n").toStdString();
    EXPECT_EQ(log.count(QStringLiteral("indexEffectMap_ cameraIndex %1 exist!").arg(index)), 1);
    // The listener takes the camera's own address only.
    EXPECT_TRUE(log.contains(QStringLiteral("url: rist://@127.0.0.1:%1?peer_ip=127.0.0.1").arg(port)));
    ASSERT_TRUE(log.waitFor(QStringLiteral("forwardFrameToObs: first frame, camIndex: %1").arg(index), 20000));
    EXPECT_TRUE(log.contains("size: 1920 x 1080"));
    const auto capturer = onController([&] { return c_->mediaCapturer(index); });
    ASSERT_TRUE(capturer);
    EXPECT_TRUE(capturer->hasAudioStream());
    EXPECT_DOUBLE_EQ(capturer->context()->volume, 0.8);
    EXPECT_TRUE(onController([&] { return c_->mixer()->getAudioReceiver(index).lock() != nullptr; }));
    const uint64_t audioBefore = capturer->audioFrameCount();
    EXPECT_TRUE(waitUntil([&] { return capturer->audioFrameCount() > audioBefore + 20; }, 10000));
    post(&VnMediaController::setInputVolumePercent, uint(index), 50.0);
    EXPECT_TRUE(waitUntil([&] { return capturer->getVolume() == 0.5; }));

    // The camera falls silent: the capturer closes and reopens its input by itself. The
    // controller keeps the entry, its link and its audio line, and answers nothing.
    sender.stop();
    ASSERT_TRUE(
        log.waitFor("onStopMediaCapturer: capturer restarts its input, entry kept, index: " + idx(index), 20000));
    ToneCamera back(port);
    clock_.advance(2000);
    ASSERT_TRUE(log.waitFor(QStringLiteral("onStartMediaCapturer succeeded %1 (restarted input)").arg(index), 20000));
    EXPECT_EQ(onController([&] { return c_->mediaCapturer(index); }), capturer);
    EXPECT_TRUE(onController([&] { return c_->mixer()->getAudioReceiver(index).lock() != nullptr; }));
    const uint64_t videoBefore = capturer->videoFrameCount();
    EXPECT_TRUE(waitUntil([&] { return capturer->videoFrameCount() > videoBefore + 10; }, 10000));
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(stopped.size(), 0u);

    // Silent again, and released while the capturer waits to reopen: the push, the
    // capturer, its audio line and the stage go, answered once.
    back.stop();
    ASSERT_TRUE(waitUntil(
        [&] {
            return log.count("onStopMediaCapturer: capturer restarts its input, entry kept, index: " + idx(index)) == 2;
        },
        20000));
    post(&VnMediaController::releaseVideoCapturerSlot, uint(index), uuid);
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, uint(index), uuid));
    EXPECT_FALSE(c_->hasEffectStage(index));
    EXPECT_EQ(onController([&] { return c_->mediaCapturer(index); }), nullptr);
    EXPECT_TRUE(onController([&] { return c_->mixer()->getAudioReceiver(index).lock() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) == 2; }));
    EXPECT_EQ(stopped.size(), 1u);
}

TEST_F(MediaRistTest, AudioOnlyWithoutAudioThenAttachShowsThePicture)
{
    // The simulated camera's own push: picture only, at the requested size.
    auto cfg = simConfig();
    cfg.pushProgram = VN_FFMPEG_BIN;
    vn::sim::DevSim sim(cfg);
    const quint32 index = camera(sim, "pusher", true)->index();
    setInput(index, 640, 360, 30);
    const QString uuid = addSource("rist-audio-only");
    Answers<bool, uint> started(c_.get(), &VnMediaController::startMediaCapturerDone);
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopVideoCapturerDone);
    LogCapture log;

    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index), uuid);
    ASSERT_TRUE(started.awaitCount(1));
    ASSERT_EQ(started.at(0), std::make_tuple(true, uint(index))) << log.messages().join("\n").toStdString();
    EXPECT_TRUE(log.contains("[Wireless] Opening stream " + idx(index) + " transport: RIST"));
    EXPECT_TRUE(log.contains("hasAudioStream: false"));
    EXPECT_FALSE(c_->hasEffectStage(index));
    EXPECT_TRUE(onController([&] { return c_->mixer()->getAudioReceiver(index).lock() == nullptr; }));
    const auto capturer = onController([&] { return c_->mediaCapturer(index); });
    ASSERT_TRUE(capturer);
    EXPECT_TRUE(waitUntil([&] { return capturer->videoFrameCount() > 5; }, 10000));
    EXPECT_FALSE(log.contains(QStringLiteral("forwardFrameToObs: first frame, camIndex: %1").arg(index)));

    // Attached later, the picture reaches the camera's source; a second attach keeps it.
    post(&VnMediaController::attachWirelessVideoSlot, uint(index), uuid, 640, 360);
    ASSERT_TRUE(log.waitFor(QStringLiteral("forwardFrameToObs: first frame, camIndex: %1").arg(index), 20000));
    EXPECT_TRUE(log.contains("size: 640 x 360"));
    post(&VnMediaController::attachWirelessVideoSlot, uint(index), uuid, 640, 360);
    ASSERT_TRUE(log.waitFor(QStringLiteral("indexEffectMap_ cameraIndex %1 exist!").arg(index)));

    // Detached: the stage goes, the capturer keeps running.
    post(&VnMediaController::detachWirelessVideoSlot, uint(index));
    ASSERT_TRUE(waitUntil([&] { return !c_->hasEffectStage(index); }));
    EXPECT_TRUE(onController([&] { return c_->isMediaCapturerWorking(index); }));
    post(&VnMediaController::detachWirelessVideoSlot, uint(index));
    ASSERT_TRUE(log.waitFor("effectIt == indexEffectMap_.end()"));

    post(&VnMediaController::releaseVideoCapturerSlot, uint(index), uuid);
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, uint(index), uuid));
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) == 1; }));
    EXPECT_EQ(started.size(), 1u);
}

// A camera of the vntp model on its control link: opened over vntp, its pictures reach the
// camera's source through the stage, its mix has the bus's vntp line; detach and attach move
// the stage, the release stops the camera's stream and takes line and stage away.
TEST_F(MediaRistTest, VntpCameraPicturesReachItsSourceAndTheReleaseStopsItsStream)
{
    const TempFolder folder{vntpFixtures()};
    const std::string& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    vn::sim::DevSim sim(vntpConfig(dir));
    const quint32 index = vntpCamera(sim, "vntp-graph")->index();
    setInput(index, 640, 360, 30);
    const QString uuid = addSource("vntp-cam");
    Answers<bool, uint> started(c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopVideoCapturerDone);
    LogCapture log;

    post(&VnMediaController::createVideoCapturerSlot, uint(index), uuid);
    ASSERT_TRUE(started.awaitCount(1));
    ASSERT_EQ(started.at(0), std::make_tuple(true, uint(index))) << log.messages().join("\n").toStdString();
    EXPECT_TRUE(log.contains("[Wireless] Opening stream " + idx(index) + " transport: VNTP"));
    EXPECT_TRUE(sim.vntpStreaming());
    ASSERT_TRUE(log.waitFor(QStringLiteral("forwardFrameToObs: first frame, camIndex: %1").arg(index), 20000));
    EXPECT_TRUE(log.contains("size: 640 x 360"));
    EXPECT_TRUE(c_->hasEffectStage(index));
    EXPECT_EQ(onController([&] { return c_->mediaCapturer(index); }), nullptr);  // no RIST capturer
    EXPECT_TRUE(onController([&] { return c_->mixer()->getAudioReceiver(0xFFFFFFFEu).lock() != nullptr; }));

    post(&VnMediaController::detachWirelessVideoSlot, uint(index));
    ASSERT_TRUE(waitUntil([&] { return !c_->hasEffectStage(index); }));
    EXPECT_TRUE(sim.vntpStreaming());
    post(&VnMediaController::attachWirelessVideoSlot, uint(index), uuid, 640, 360);
    ASSERT_TRUE(waitUntil([&] { return c_->hasEffectStage(index); }));
    ASSERT_TRUE(waitUntil(
        [&] { return log.count(QStringLiteral("forwardFrameToObs: first frame, camIndex: %1").arg(index)) == 2; },
        20000));

    post(&VnMediaController::releaseVideoCapturerSlot, uint(index), uuid);
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, uint(index), uuid));
    EXPECT_FALSE(c_->hasEffectStage(index));
    EXPECT_TRUE(waitUntil([&] { return !sim.vntpStreaming(); }));
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_vntp_push_stop), 1);
    EXPECT_TRUE(onController([&] { return c_->mixer()->getAudioReceiver(0xFFFFFFFEu).lock() == nullptr; }));
    EXPECT_EQ(started.size(), 1u);
}

// A vntp camera and a RIST camera open at once: the wireless slots' mute, attach and detach
// for the RIST camera reach its capturer and stage, those for the vntp camera its lane; the
// other camera is left as it was each time.
TEST_F(MediaRistTest, WirelessSlotsReachEachCamerasOwnGraphWithBothTransportsOpen)
{
    const TempFolder folder{vntpFixtures()};
    const std::string& dir = folder.path;
    ASSERT_FALSE(dir.empty());
    vn::sim::DevSim vsim(vntpConfig(dir));
    const quint32 v = vntpCamera(vsim, "vntp-cam")->index();
    setInput(v, 640, 360, 30);
    const QString vUuid = addSource("both-vntp");
    auto cfg = simConfig();
    cfg.id = "SIM-0002";
    vn::sim::DevSim rsim(cfg);
    const quint32 r = camera(rsim, "rist-cam", true)->index();
    setInput(r, 1920, 1080, 30);
    const QString rUuid = addSource("both-rist");
    const int port = freeUdpPortPair();
    ASSERT_GT(port, 0);
    overrideUrl(r, QStringLiteral("rist://@127.0.0.1:%1").arg(port));
    ToneCamera tone(port);
    Answers<bool, uint> videoStarted(c_.get(), &VnMediaController::startVideoCapturerDone);
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopVideoCapturerDone);
    LogCapture log;
    const QString firstFrame = QStringLiteral("forwardFrameToObs: first frame, camIndex: %1");
    const QString mutedLine = QStringLiteral("setMediaCapturerAudioMutedSlot: deviceIndex: %1 muted: %2");

    post(&VnMediaController::createVideoCapturerSlot, uint(v), vUuid);
    ASSERT_TRUE(videoStarted.awaitCount(1));
    ASSERT_EQ(videoStarted.at(0), std::make_tuple(true, uint(v))) << log.messages().join("\n").toStdString();
    ASSERT_TRUE(log.waitFor(firstFrame.arg(v), 20000));

    // The RIST camera opens audio-only over RIST beside the vntp camera.
    Answers<bool, uint> mediaStarted(c_.get(), &VnMediaController::startMediaCapturerDone);
    // A failed open is answered false and recycled; the caller opens again, as the preview
    // does (a slow machine can open before the sender's first key picture).
    size_t tries = 0;
    do {
        post(&VnMediaController::createWirelessAudioOnlySlot, uint(r), rUuid);
        ++tries;
        ASSERT_TRUE(mediaStarted.awaitCount(tries));
    } while (!std::get<0>(mediaStarted.at(tries - 1)) && tries < 3);
    ASSERT_EQ(mediaStarted.at(tries - 1), std::make_tuple(true, uint(r))) << log.messages().join("\n").toStdString();
    EXPECT_TRUE(log.contains("[Wireless] Opening stream " + idx(r) + " transport: RIST"));
    const auto capturer = onController([&] { return c_->mediaCapturer(r); });
    ASSERT_TRUE(capturer);
    EXPECT_EQ(onController([&] { return c_->vntpLaneGain(r); }), -1);
    EXPECT_EQ(onController([&] { return c_->mediaCapturer(v); }), nullptr);
    EXPECT_FALSE(c_->hasEffectStage(r));
    ASSERT_TRUE(waitUntil([&] { return capturer->hasAudioStream() && capturer->audioFrameCount() > 20; }, 20000));

    // The vntp camera's mute moves its lane's gain (volume 0.8) and never reaches a capturer.
    const int32_t vGain = onController([&] { return c_->vntpLaneGain(v); });
    EXPECT_EQ(vGain, 0);  // a lane starts muted
    post(&VnMediaController::setWirelessMutedSlot, uint(v), false);
    EXPECT_TRUE(waitUntil([&] { return onController([&] { return c_->vntpLaneGain(v); }) == 26214; }));
    EXPECT_FALSE(log.contains(mutedLine.arg(v).arg("false")));
    EXPECT_FALSE(log.contains("setMediaCapturerAudioMutedSlot: MediaCapturer not found"));

    // The RIST camera's mute stops its capturer's audio while its pictures go on; the
    // vntp lane keeps its gain. Unmuted, the audio comes back.
    post(&VnMediaController::setWirelessMutedSlot, uint(r), true);
    ASSERT_TRUE(log.waitFor(mutedLine.arg(r).arg("true")));
    const auto videoAfter = [&](uint64_t more) {
        const uint64_t base = capturer->videoFrameCount();
        return waitUntil([&] { return capturer->videoFrameCount() >= base + more; }, 20000);
    };
    ASSERT_TRUE(videoAfter(5));  // packets read before the mute are through
    const uint64_t mutedAudio = capturer->audioFrameCount();
    ASSERT_TRUE(videoAfter(30));
    EXPECT_EQ(capturer->audioFrameCount(), mutedAudio);
    EXPECT_EQ(onController([&] { return c_->vntpLaneGain(v); }), 26214);
    post(&VnMediaController::setWirelessMutedSlot, uint(r), false);
    EXPECT_TRUE(waitUntil([&] { return capturer->audioFrameCount() > mutedAudio + 10; }, 20000));

    // Attach and detach of the RIST camera move its own stage only.
    post(&VnMediaController::attachWirelessVideoSlot, uint(r), rUuid, 1920, 1080);
    ASSERT_TRUE(log.waitFor(firstFrame.arg(r), 20000));
    EXPECT_TRUE(c_->hasEffectStage(r));
    EXPECT_TRUE(c_->hasEffectStage(v));
    post(&VnMediaController::detachWirelessVideoSlot, uint(r));
    ASSERT_TRUE(waitUntil([&] { return !c_->hasEffectStage(r); }));
    EXPECT_TRUE(log.contains(QStringLiteral("detachVideoSlot %1").arg(r)));  // its sender left the capturer
    EXPECT_TRUE(onController([&] { return c_->isMediaCapturerWorking(r); }));
    EXPECT_TRUE(c_->hasEffectStage(v));
    EXPECT_TRUE(vsim.vntpStreaming());

    // Detach of the vntp camera leaves the RIST capturer running.
    post(&VnMediaController::detachWirelessVideoSlot, uint(v));
    ASSERT_TRUE(waitUntil([&] { return !c_->hasEffectStage(v); }));
    EXPECT_FALSE(log.contains(QStringLiteral("detachVideoSlot %1").arg(v)));
    EXPECT_TRUE(onController([&] { return c_->isMediaCapturerWorking(r); }));
    EXPECT_EQ(onController([&] { return c_->mediaCapturer(r); }), capturer);

    post(&VnMediaController::releaseVideoCapturerSlot, uint(r), rUuid);
    post(&VnMediaController::releaseVideoCapturerSlot, uint(v), vUuid);
    ASSERT_TRUE(stopped.awaitCount(2));
    // The RIST release answers once its capturer has stopped, so either may come first.
    const std::set<std::tuple<bool, uint, QString>> answers{stopped.at(0), stopped.at(1)};
    EXPECT_EQ(answers, (std::set<std::tuple<bool, uint, QString>>{{true, uint(r), rUuid}, {true, uint(v), vUuid}}));
    EXPECT_TRUE(waitUntil([&] { return !vsim.vntpStreaming(); }));
    // Each failed open was recycled with a push stop; the release sends the last one.
    EXPECT_TRUE(waitUntil([&] { return rsim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) == int(tries); }))
        << rsim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) << " stops after " << tries << " opens";
}
