// The media controller's outputs without a canvas: the recording start (file, encoder
// context, colour fallback), the recorder's USB audio timing, screenshot answers, and
// live pushes to a private nginx with the reconnection runs on a manual clock.

#include "CanvasCapture.h"
#include "ControllerThreadTasks.h"
#include "GlobalSettingManage.h"
#include "SinkTestUtil.h"
#include "UIToAVConverter.h"
#include "VnAudioMixer.h"
#include "VnClock.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"
#include "VnMediaRecorder.h"
#include "VnRtmpServer.h"
#include "VnStreamPusher.h"
#include "VnSyncer.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

constexpr const char* kStreamKey = "sk-9f3e2a71";

// Signals emitted on the controller's thread, in the order they came.
class Events {
public:
    void add(const QString& e)
    {
        std::lock_guard<std::mutex> g(m_);
        list_.push_back(e);
    }
    // A copy of its own: a shared one would be let go outside the lock while the
    // controller's thread appends in place.
    QStringList list() const
    {
        std::lock_guard<std::mutex> g(m_);
        QStringList copy;
        copy.reserve(list_.size());
        for (const QString& e : list_)
            copy.append(e);
        return copy;
    }
    int count(const QString& e) const { return int(list().count(e)); }
    bool await(const QString& e, int n = 1) const
    {
        return waitUntil([&] { return count(e) >= n; }, 20000);
    }

private:
    mutable std::mutex m_;
    QStringList list_;
};

// Canvas-sized pictures of noise with a 48 kHz tone, pushed in real time into whatever
// senders the sinks have at the moment.
class LiveFeeder {
public:
    struct Target {
        std::function<vn::FrameSenderPointer()> video, audio;
        int64_t audioSamples = 0;
    };
    template <typename Sink> static Target target(std::shared_ptr<Sink> sink)
    {
        return {[sink] { return sink->getVideoSender(); }, [sink] { return sink->getAudioSender(); }};
    }

    LiveFeeder(std::shared_ptr<VnStreamPusher> pusher, int w, int h, int fps)
        : LiveFeeder({target(std::move(pusher))}, w, h, fps)
    {}
    LiveFeeder(std::vector<Target> targets, int w, int h, int fps)
        : targets_(std::move(targets)), w_(w), h_(h), fps_(fps), thread_([this] { run(); })
    {}
    ~LiveFeeder()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void run()
    {
        std::mt19937 rng(7);
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; !stop_; ++k) {
            const int64_t ptsMs = sinktest::kT0 + int64_t(k) * 1000 / fps_;
            vn::FramePointer f;
            for (Target& t : targets_) {
                auto v = t.video().lock();
                auto a = t.audio().lock();
                if (a) {
                    while (sinktest::kT0 + t.audioSamples / 48 <= ptsMs) {
                        a->push(sinktest::audioFrame(sinktest::kT0 + t.audioSamples / 48, t.audioSamples));
                        t.audioSamples += 1024;
                    }
                } else {
                    t.audioSamples = (ptsMs - sinktest::kT0) * 48;
                }
                if (!v)
                    continue;
                if (!f) {
                    f = sinktest::videoFrame(w_, h_, ptsMs, k);
                    AVFrame* av = f->frame;
                    for (int y = 0; y < h_; ++y)
                        for (int x = 0; x < w_; x += 4) {
                            const uint32_t r = rng();
                            std::memcpy(av->data[0] + y * av->linesize[0] + x, &r, std::min(4, w_ - x));
                        }
                }
                v->push(f);
            }
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(int64_t(k + 1) * 1000 / fps_));
        }
    }

    std::vector<Target> targets_;
    const int w_, h_, fps_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Video width, height, frame rate and packets as ffprobe reads them.
struct VideoProbe {
    int width = 0;
    int height = 0;
    double fps = 0;
    struct Packet {
        double time = 0;
        double bytes = 0;
        bool key = false;
    };
    std::vector<Packet> packets;
    // Mean rate over the packets' time span.
    double bitsPerSecond = 0;
};

VideoProbe probeVideo(const QString& file)
{
    VideoProbe p;
    const std::string f = file.toStdString();
    const std::string head = outtest::run(std::string(VN_FFPROBE_BIN) +
                                          " -v error -select_streams v:0 -show_entries "
                                          "stream=width,height,avg_frame_rate -of csv=p=0 '" +
                                          f + "'");
    int num = 0, den = 0;
    std::sscanf(head.c_str(), "%d,%d,%d/%d", &p.width, &p.height, &num, &den);
    p.fps = den > 0 ? double(num) / den : 0;
    const auto lines = outtest::splitLines(outtest::run(std::string(VN_FFPROBE_BIN) +
                                                        " -v error -select_streams v:0 -show_entries "
                                                        "packet=pts_time,size,flags -of csv=p=0 '" +
                                                        f + "'"));
    for (const auto& l : lines) {
        VideoProbe::Packet k;
        char flags[8] = {};
        if (std::sscanf(l.c_str(), "%lf,%lf,%7s", &k.time, &k.bytes, flags) < 2)
            continue;
        k.key = flags[0] == 'K';
        p.packets.push_back(k);
    }
    const size_t n = p.packets.size();
    if (n > 1 && p.packets.back().time > p.packets.front().time) {
        double bytes = 0;
        for (const auto& k : p.packets)
            bytes += k.bytes;
        p.bitsPerSecond = bytes * 8 * (n - 1) / n / (p.packets.back().time - p.packets.front().time);
    }
    return p;
}

// The rate of the frames actually encoded, once the encoder's rate control has settled:
// their mean bits from `skip` seconds after the first packet on, at the frame rate the
// push runs at. A live encode that cannot keep up on a loaded machine leaves frames out
// (gaps in the presentation times) but gives each one it encodes its share of the rate,
// so the mean over the time span measures the machine rather than the encoder; and the
// first picture is far over the rate, the next ones under it.
double encodedBitsPerSecond(const VideoProbe& p, int fps, double skip, int* frames)
{
    double bits = 0;
    int n = 0;
    for (const auto& k : p.packets)
        if (k.time >= p.packets.front().time + skip - 1e-6) {
            bits += k.bytes * 8;
            ++n;
        }
    *frames = n;
    return n ? bits / n * fps : 0;
}

// Waits until the pusher's current syncer has sent n video frames. The live encode runs
// at the machine's pace (a few frames a second under ThreadSanitizer on a loaded
// machine), so the wait fails only when no further frame is sent for 30 s.
bool awaitSentVideo(const std::shared_ptr<VnStreamPusher>& pusher, int64_t n)
{
    int64_t last = -1;
    for (;;) {
        int64_t sent = 0;
        const bool moved = waitUntil(
            [&] {
                const auto sy = pusher->syncer();
                sent = sy ? sy->counters().sentVideoFrames : 0;
                return sent >= n || sent > last;
            },
            30000);
        if (!moved)
            return false;
        if (sent >= n)
            return true;
        last = sent;
    }
}

std::string describe(const VideoProbe& p)
{
    std::string out = std::to_string(p.packets.size()) + " packets at " + std::to_string(p.fps) + " fps, mean rate " +
                      std::to_string(p.bitsPerSecond) + " bit/s; time, key, bytes:\n";
    for (const auto& k : p.packets)
        out += std::to_string(k.time) + (k.key ? " K " : "   ") + std::to_string(int64_t(k.bytes)) + "\n";
    return out;
}

class OutputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = std::make_unique<vn::test::PrivateHome>();
        // The push start runs on Qt's global pool. A worker idle past the pool's expiry
        // ends as a detached thread, and Qt frees its data at exit after a futex-based
        // wait the thread sanitizer cannot see; the 4K push idles that long. Workers that
        // never expire end with the pool, as in every shorter test.
        QThreadPool::globalInstance()->setExpiryTimeout(-1);
        VnGlobalSignalSlot::instance()->setOBSCanvasFPS(60);
        UIToAVConverter::instance().setOutputParams(QStringLiteral("1080P"), 60);
        GlobalSettingManage* s = GlobalSettingManage::Instance();
        s->updateAspectRatio(AspectRatio_Landscape, false);
        s->updateRecordQuality(Quality_High, false);
        s->updateRecordFilePath(home_->path() + QStringLiteral("/rec/"), false);

        VnMediaController::Hooks h;
        h.clock = clock_;
        h.env = [this](const char* name) {
            std::lock_guard<std::mutex> g(envMutex_);
            const auto it = env_.find(name);
            return it == env_.end() ? QByteArray() : it->second;
        };
        h.mixerNeighbours.deviceKey = [this](quint32 index) {
            std::lock_guard<std::mutex> g(envMutex_);
            const auto it = keys_.find(index);
            return it == keys_.end() ? QString() : it->second;
        };
        c_ = std::make_unique<VnMediaController>(std::move(h));
        ASSERT_TRUE(waitUntil([&] { return c_->isReady(); }));
        tasks_ = new OnControllerThread(*c_);
        const auto on = [this](const char* name) { return [this, name](auto&&...) { events_.add(name); }; };
        const auto direct = Qt::DirectConnection;
        QObject::connect(c_.get(), &VnMediaController::sigPusherReconnectFailed, c_.get(), on("reconnectFailed"),
                         direct);
        QObject::connect(c_.get(), &VnMediaController::sigPusherReconnectSuccess, c_.get(), on("reconnectSuccess"),
                         direct);
        QObject::connect(c_.get(), &VnMediaController::pusherStartFailed, c_.get(), on("startFailed"), direct);
        QObject::connect(
            c_.get(), &VnMediaController::sigPusherReconnecting, c_.get(),
            [this](const QString&, int n) { events_.add(QStringLiteral("reconnecting %1").arg(n)); }, direct);
        QObject::connect(
            c_.get(), &VnMediaController::sigRecordFinish, c_.get(),
            [this](const QString& path) { events_.add("finish " + path); }, direct);
        QObject::connect(
            c_.get(), &VnMediaController::sigRecordStartFailed, c_.get(),
            [this](int) { events_.add("recordStartFailed"); }, direct);
        QObject::connect(
            c_.get(), &VnMediaController::sigScreenshotSaved, c_.get(),
            [this](uint i, bool ok, const QString& p) {
                events_.add(QStringLiteral("shot %1 %2 %3").arg(i).arg(ok).arg(p));
            },
            direct);
        QObject::connect(
            c_.get(), &VnMediaController::sigCanvasScreenshotSaved, c_.get(),
            [this](bool ok, const QString& p) { events_.add(QStringLiteral("canvas %1 %2").arg(ok).arg(p)); }, direct);
    }
    void TearDown() override
    {
        c_->shutdown();
        c_.reset();
    }
    template <typename F> void on(F f) { tasks_->run(f); }
    void advance(qint64 ms)
    {
        on([&] { clock_.advance(ms); });
    }

    std::unique_ptr<vn::test::PrivateHome> home_;
    // Before the controller: its threads log until it is gone.
    LogCapture log_;
    vn::ManualClock clock_{5'000'000};
    std::mutex envMutex_;
    std::map<std::string, QByteArray> env_;
    std::map<quint32, QString> keys_;
    Events events_;
    std::unique_ptr<VnMediaController> c_;
    OnControllerThread* tasks_ = nullptr;  // deleted on the controller thread as it ends
};

}  // namespace

// The start line, the single slash after a folder given with one, the colour fallback
// without a canvas, and a second recording of the same second beside the first.
TEST_F(OutputsTest, RecordingStartAndFileName)
{
    LogCapture& log = log_;
    GlobalSettingManage::Instance()->updateAspectRatio(AspectRatio_Portrait, false);
    const QString dir = home_->path() + QStringLiteral("/rec");
    QDir().mkpath(dir);
    // Whatever second the start falls in, its name is taken already.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 3; ++s) {
        QFile f(dir + "/VANTREL-REC-" + now.addSecs(s).toString("yyyyMMdd-hhmmss") + ".mp4");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first");
    }
    tasks_->post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(log.waitFor(QStringLiteral("[REC-START]"), 10000));
    const QStringList start = log.messages().filter(QStringLiteral("[REC-START]"));
    ASSERT_EQ(start.size(), 1);
    const QString line = start.front();
    const QRegularExpression file(QStringLiteral("file=(\\S+) "));
    const QString path = file.match(line).captured(1);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^%1/VANTREL-REC-\\d{8}-\\d{6}-1\\.mp4$").arg(QRegularExpression::escape(dir)))
                    .match(path)
                    .hasMatch())
        << path.toStdString();
    for (const char* part :
         {" quality=High ", " inRes=1080x1920 ", " outRes=1080x1920 ", " fps=60 ", " maxrate=32000000 ",
          " bufsize=64000000 ", " expectRate=32000000 ", " colorSpace=1 ", " colorRange=1 ", " container=mp4 ",
          " canvasRes=1920x1080 ", " canvasFps=60 ", " aspectRatio=1 "})
        EXPECT_TRUE(line.contains(QLatin1String(part))) << part << " in " << line.toStdString();
    EXPECT_TRUE(line.endsWith(QLatin1String(" schema=2")));
    EXPECT_TRUE(log.contains(QStringLiteral("getOutputColorInfo failed, fallback to default BT.709 + limited")));
    ASSERT_TRUE(waitUntil([&] { return c_->isRecording(); }));
    VnEncoderParamContext ctx;
    on([&] { ctx = c_->getRecorderContext(); });
    EXPECT_EQ(ctx.inWidth, 1080);
    EXPECT_EQ(ctx.height, 1920);
    EXPECT_EQ(ctx.bitrate, 32000000);
    QString name;
    on([&] { name = c_->getRecordFileName(); });
    EXPECT_EQ(dir + "/" + name, path);

    tasks_->post([c = c_.get()] { c->enableRecording(false, 0); });
    ASSERT_TRUE(events_.await("finish " + path));
    // The file of the same second before it is untouched.
    for (int s = 0; s < 3; ++s) {
        QFile f(dir + "/VANTREL-REC-" + now.addSecs(s).toString("yyyyMMdd-hhmmss") + ".mp4");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "first");
    }
}

// A recorder that cannot open its file says so, and nothing is recording.
TEST_F(OutputsTest, FailedRecordingStartIsReported)
{
    LogCapture& log = log_;
    GlobalSettingManage::Instance()->updateRecordFilePath(QStringLiteral("/dev/null/rec"), false);
    tasks_->post([c = c_.get()] { c->enableRecording(true, 0); });
    ASSERT_TRUE(events_.await("recordStartFailed"));
    EXPECT_TRUE(log.contains(QStringLiteral("onStartRecordResp failed")));
    EXPECT_FALSE(c_->isRecording());
}

// The recorder's corrections follow the bus's lines; a change logs once.
TEST_F(OutputsTest, UsbAudioTimingFollowsTheLines)
{
    LogCapture& log = log_;
    {
        std::lock_guard<std::mutex> g(envMutex_);
        keys_ = {{11, "295_1_a"}, {12, "294_2_b"}, {13, "294_3_c"}};
        env_ = {{"VN_USB_AUDIO_LEAD_MS", "-30"}, {"VN_REC_ANCHOR_USB", "1"}};
    }
    const QString rate = QStringLiteral("[VN_USB_AUDIO_RATE] recorder audio drop ppm:");
    struct Step {
        std::function<void(VnAudioMixer*)> change;
        const char* logged;  // nullptr: no new line
    };
    const Step steps[] = {
        {[](VnAudioMixer* m) { m->createAudioReceiver(11, AUDIO_LINE_USB); },
         "drop ppm: 0 lead ms: 0 anchor video: false | usbLines: 1 | netLine: false | key: \"\""},
        {[](VnAudioMixer* m) { m->deleteAudioReceiver(11); }, nullptr},
        {[](VnAudioMixer* m) {
             m->createAudioReceiver(12, AUDIO_LINE_USB);
             m->createAudioReceiver(13, AUDIO_LINE_USB);
         },
         "drop ppm: 20 lead ms: -30 anchor video: true | usbLines: 2 | netLine: false | key: \"294_"},
        {[](VnAudioMixer* m) { m->createAudioReceiver(21, AUDIO_LINE_NETWORK); },
         "drop ppm: 20 lead ms: 0 anchor video: false | usbLines: 2 | netLine: true | key: \"294_"},
        {[](VnAudioMixer* m) { m->createAudioReceiver(11, AUDIO_LINE_USB); },
         "drop ppm: 0 lead ms: 0 anchor video: false | usbLines: 3 | netLine: true | key: \"\""},
    };
    int lines = 0;
    for (const Step& s : steps) {
        // The queued evaluation may come before or after this one: the same lines log once.
        on([&] {
            s.change(c_->mixer());
            c_->updateRecorderAudioDropPpm();
        });
        if (s.logged) {
            ++lines;
            ASSERT_EQ(log.count(rate), lines);
            EXPECT_TRUE(log.messages().filter(rate).back().contains(QLatin1String(s.logged)))
                << log.messages().filter(rate).back().toStdString();
        } else {
            EXPECT_EQ(log.count(rate), lines);
        }
    }
}

// Requests without a stage or a running canvas are answered false, the canvas one once
// its time-out passed.
TEST_F(OutputsTest, ScreenshotAnswers)
{
    LogCapture& log = log_;
    tasks_->post([c = c_.get()] { c->captureScreenshotSlot(42); });
    ASSERT_TRUE(events_.await("shot 42 0 "));
    EXPECT_TRUE(log.contains(QStringLiteral("VideoEffectManager not found for screenshot: 42")));

    const QString dir = home_->path() + "/shots";
    tasks_->post([c = c_.get(), dir] { c->requestScreenshot(dir, "still", "png"); });
    on([] {});
    advance(VnMediaController::kScreenshotTimeoutMs - 1);
    EXPECT_EQ(events_.list().filter("canvas").size(), 0);
    advance(1);
    ASSERT_TRUE(events_.await("canvas 0 "));
    EXPECT_EQ(events_.list().filter("canvas").size(), 1);

    // Without a canvas capture: a start warns, a picture is refused at once.
    on([&] { c_->canvasCapture()->deleteLater(); });
    // The deferred delete runs on a later turn of the controller's loop.
    ASSERT_TRUE(vn::test::waitUntil([&] {
        bool gone = false;
        on([&] { gone = c_->canvasCapture() == nullptr; });
        return gone;
    }));
    tasks_->post([c = c_.get()] { c->startCanvasCaptureSlot(); });
    tasks_->post([c = c_.get(), dir] { c->requestScreenshot(dir, "still", "png"); });
    ASSERT_TRUE(events_.await("canvas 0 " + dir + "still"));
    EXPECT_TRUE(log.contains(QStringLiteral("canvasCapture_ is null")));
    EXPECT_TRUE(log.contains(QStringLiteral("Canvas is nullptr")));
}

// A live push to nginx: the stream's size and rate, the write-error debounce, the five
// attempts of a run and their spacing, a run that succeeds at its third attempt, a
// cancelled retry, and no stream key in any line.
TEST_F(OutputsTest, PushAndReconnect)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    LogCapture& log = log_;
    GlobalSettingManage* s = GlobalSettingManage::Instance();
    s->updateAspectRatio(AspectRatio_Portrait, false);
    s->updateLiveResolution(Resolution_720P, false);
    s->updateLiveBitrate(Bitrate_Low, false);
    UIToAVConverter::instance().setOutputParams(QStringLiteral("1080P"), 30);
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(30);
    vn::test::RtmpServer nginx;
    ASSERT_TRUE(nginx.start());
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(nginx.port()).arg(kStreamKey);
    const QString flv = nginx.recording("live", kStreamKey);
    const std::shared_ptr<VnStreamPusher> pusher = c_->streamPusher();
    LiveFeeder feeder(pusher, 1080, 1920, 30);
    const QString ok =
        QStringLiteral("onStartPushResp, url: rtmp://127.0.0.1:%1/live/**** , success: true").arg(nginx.port());
    const QString failed =
        QStringLiteral("onStartPushResp, url: rtmp://127.0.0.1:%1/live/**** , success: false").arg(nginx.port());

    tasks_->post([c = c_.get(), url] { c->enablePusher(url, true); });
    ASSERT_TRUE(log.waitFor(ok, 20000));
    EXPECT_TRUE(c_->isPushing());
    ASSERT_TRUE(awaitSentVideo(pusher, 120));

    // Killed: write errors of video and audio start one run after the debounce.
    nginx.kill();
    ASSERT_TRUE(log.waitFor(QStringLiteral("[Reconnect] Write error detected for url:"), 20000));
    const VideoProbe probe = probeVideo(flv);
    EXPECT_EQ(probe.width, 720);
    EXPECT_EQ(probe.height, 1280);
    // The 720P Low rate, over the frames encoded.
    int frames = 0;
    const double rate = encodedBitsPerSecond(probe, 30, 1.0, &frames);
    ASSERT_GE(frames, 20) << describe(probe);
    EXPECT_NEAR(rate, 1800000, 600000) << describe(probe);
    on([] {});
    advance(VnMediaController::kWriteErrorDebounceMs - 1);
    EXPECT_EQ(events_.count("reconnecting 1"), 0);
    advance(1);
    ASSERT_TRUE(events_.await("reconnecting 1"));
    EXPECT_EQ(log.count(QStringLiteral("[Reconnect] Write error detected")), 1);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Starting reconnect (1/ 5 ) in 2000 ms for url: rtmp://127.0.0.1:%1/live/****")
                         .arg(nginx.port())));
    EXPECT_FALSE(pusher->getUrlSet().contains(url));

    const QString attempting = QStringLiteral("[Reconnect] Attempting reconnect for url:");
    const int delays[] = {2000, 4000, 8000, 16000, 30000};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        advance(delays[i] - 1);
        EXPECT_EQ(log.count(attempting), i);
        advance(1);
        EXPECT_EQ(log.count(attempting), i + 1);
        ASSERT_TRUE(waitUntil([&] { return log.count(failed) >= i + 1; }, 20000));
        if (i < 4) {
            ASSERT_TRUE(events_.await(QStringLiteral("reconnecting %1").arg(i + 2)));
            EXPECT_TRUE(log.contains(
                QStringLiteral("[Reconnect] Retry %1 / 5 scheduled in %2 ms").arg(i + 2).arg(delays[i + 1])));
        }
    }
    ASSERT_TRUE(events_.await("startFailed"));
    const QStringList all = events_.list();
    EXPECT_EQ(all.indexOf("reconnectFailed") + 1, all.indexOf("startFailed"));
    EXPECT_TRUE(log.contains(QStringLiteral("[Reconnect] Max retries reached for url:")));
    on([] {});
    EXPECT_FALSE(pusher->getUrlSet().contains(url));
    EXPECT_FALSE(c_->isPushing());

    // Again: up, killed, back before the third attempt.
    ASSERT_TRUE(nginx.start());
    tasks_->post([c = c_.get(), url] { c->enablePusher(url, true); });
    ASSERT_TRUE(waitUntil([&] { return log.count(ok) >= 2; }, 20000));
    ASSERT_TRUE(awaitSentVideo(pusher, 30));
    nginx.kill();
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[Reconnect] Write error detected")) >= 2; }, 20000));
    on([] {});
    advance(1000);
    ASSERT_TRUE(events_.await("reconnecting 1", 2));
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return log.count(failed) >= 6; }, 20000));
    advance(4000);
    ASSERT_TRUE(waitUntil([&] { return log.count(failed) >= 7; }, 20000));
    ASSERT_TRUE(nginx.start());
    advance(8000);
    ASSERT_TRUE(events_.await("reconnectSuccess"));
    EXPECT_TRUE(log.contains(QStringLiteral("[Reconnect] Reconnect succeeded for url:")));
    EXPECT_EQ(events_.count("reconnectFailed"), 1);

    // A later failure starts from attempt 1; disabled during its wait, the retry is cancelled.
    ASSERT_TRUE(awaitSentVideo(pusher, 30));
    nginx.kill();
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("[Reconnect] Write error detected")) >= 3; }, 20000));
    on([] {});
    advance(1000);
    ASSERT_TRUE(events_.await("reconnecting 1", 3));
    tasks_->post([c = c_.get(), url] { c->enablePusher(url, false); });
    advance(2000);
    EXPECT_TRUE(log.contains(QStringLiteral("[Reconnect] Retry cancelled (user stopped) for url:")));
    EXPECT_EQ(log.count(attempting), 8);
    EXPECT_FALSE(c_->isPushing());

    for (const QString& m : log.messages())
        EXPECT_FALSE(m.contains(QLatin1String(kStreamKey))) << m.toStdString();
}

// A push that cannot connect is answered with pusherStartFailed and no run.
TEST_F(OutputsTest, FirstStartFailureNoReconnect)
{
    LogCapture& log = log_;
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(outtest::freePort()).arg(kStreamKey);
    tasks_->post([c = c_.get(), url] { c->enablePusher(url, true); });
    ASSERT_TRUE(events_.await("startFailed"));
    EXPECT_TRUE(log.contains(QStringLiteral("onStartPushResp failed")));
    EXPECT_EQ(events_.list().filter("reconnecting").size(), 0);
    EXPECT_FALSE(c_->isPushing());
    for (const QString& m : log.messages())
        EXPECT_FALSE(m.contains(QLatin1String(kStreamKey))) << m.toStdString();
}

// Live resolution 4K: the canvas size and 10 Mbit/s whatever the bit-rate choice, the rate
// taken over the frames encoded once the encoder's rate control has settled.
TEST_F(OutputsTest, Push4K)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    LogCapture& log = log_;
    GlobalSettingManage::Instance()->updateLiveResolution(Resolution_4K, false);
    GlobalSettingManage::Instance()->updateLiveBitrate(Bitrate_Low, false);
    UIToAVConverter::instance().setOutputParams(QStringLiteral("4K"), 10);
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(10);
    vn::test::RtmpServer nginx;
    ASSERT_TRUE(nginx.start());
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(nginx.port()).arg(kStreamKey);
    const std::shared_ptr<VnStreamPusher> pusher = c_->streamPusher();
    {
        LiveFeeder feeder(pusher, 3840, 2160, 10);
        tasks_->post([c = c_.get(), url] { c->enablePusher(url, true); });
        ASSERT_TRUE(log.waitFor(QStringLiteral("success: true"), 20000));
        ASSERT_TRUE(waitUntil(
            [&] {
                auto sy = pusher->syncer();
                return sy && sy->counters().sentVideoFrames >= 70;
            },
            120000));
    }
    tasks_->post([c = c_.get(), url] { c->enablePusher(url, false); });
    ASSERT_TRUE(waitUntil([&] { return !c_->isPushing(); }, 20000));
    const VideoProbe probe = probeVideo(nginx.recording("live", kStreamKey));
    EXPECT_EQ(probe.width, 3840);
    EXPECT_EQ(probe.height, 2160);
    int frames = 0;
    const double rate = encodedBitsPerSecond(probe, 10, 1.0, &frames);
    ASSERT_GE(frames, 10) << describe(probe);
    EXPECT_NEAR(rate, 10000000, 3500000) << describe(probe);
}

// A recording and a push started and stopped together, three times over: each cycle
// answers both starts, each recording ends with a file of its own that ffprobe reads as
// H.264 at the canvas size, and nothing is left running.
TEST_F(OutputsTest, StartStopCycles)
{
    VN_REQUIRE_OR_SKIP(vn::test::RtmpServer::available(), "nginx with its RTMP module (nginx, libnginx-mod-rtmp)");
    LogCapture& log = log_;
    GlobalSettingManage::Instance()->updateLiveResolution(Resolution_720P, false);
    GlobalSettingManage::Instance()->updateLiveBitrate(Bitrate_Low, false);
    UIToAVConverter::instance().setOutputParams(QStringLiteral("1080P"), 10);
    VnGlobalSignalSlot::instance()->setOBSCanvasFPS(10);
    vn::test::RtmpServer nginx;
    ASSERT_TRUE(nginx.start());
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(nginx.port()).arg(kStreamKey);
    const auto pusher = c_->streamPusher();
    const auto recorder = c_->mediaRecorder();
    LiveFeeder feeder({LiveFeeder::target(pusher), LiveFeeder::target(recorder)}, 1920, 1080, 10);
    const QString ok = QStringLiteral("success: true");
    std::shared_ptr<VnSyncer> lastRec, lastPush;
    const auto running = [](const std::shared_ptr<VnSyncer>& now, const std::shared_ptr<VnSyncer>& before) {
        return now && now != before && now->counters().sentVideoFrames >= 10;
    };
    // Where a cycle's output stands, for a wait that failed.
    const auto describe = [](const char* name, const std::shared_ptr<VnSyncer>& now,
                             const std::shared_ptr<VnSyncer>& before) {
        if (!now)
            return std::string(name) + ": no syncer";
        const VnSyncer::Counters c = now->counters();
        return std::string(name) + (now == before ? ": the last cycle's syncer" : ": a new syncer") + ", started " +
               std::to_string(c.started) + ", fatal " + std::to_string(c.fatal) + ", received " +
               std::to_string(c.recvVideoFrames) + ", sent " + std::to_string(c.sentVideoFrames) + ", queued " +
               std::to_string(c.queuedVideoFrames) + ", dropped " + std::to_string(c.videoDropCnt) + ", senders " +
               std::to_string(c.senders);
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tasks_->post([c = c_.get(), url] {
            c->enableRecording(true, 0);
            c->enablePusher(url, true);
        });
        ASSERT_TRUE(waitUntil([&] { return log.count(ok) >= i + 1; }, 30000));
        ASSERT_TRUE(waitUntil(
            [&] { return running(recorder->syncer(), lastRec) && running(pusher->syncer(), lastPush); }, 60000))
            << describe("recorder", recorder->syncer(), lastRec) << "\n"
            << describe("pusher", pusher->syncer(), lastPush) << "\n"
            << log.messages().mid(std::max<qsizetype>(0, log.messages().size() - 40)).join('\n').toStdString();
        lastRec = recorder->syncer();
        lastPush = pusher->syncer();
        tasks_->post([c = c_.get(), url] {
            c->enablePusher(url, false);
            c->enableRecording(false, 0);
        });
        ASSERT_TRUE(waitUntil([&] { return events_.list().filter(QStringLiteral("finish ")).size() >= i + 1; }, 30000));
        ASSERT_TRUE(waitUntil([&] { return !c_->isRecording() && !c_->isPushing(); }, 20000));
    }
    const QStringList finished = events_.list().filter(QStringLiteral("finish "));
    ASSERT_EQ(finished.size(), 3);
    QSet<QString> paths;
    for (const QString& e : finished) {
        const std::string path = e.mid(7).toStdString();
        paths.insert(e.mid(7));
        const std::string probe = outtest::probeStreams(path);
        EXPECT_NE(probe.find("codec_name=h264|profile=High|codec_type=video|width=1920|height=1080"), std::string::npos)
            << path << ": " << probe;
        EXPECT_TRUE(outtest::decodesCleanly(path)) << path;
    }
    EXPECT_EQ(paths.size(), 3);
    EXPECT_EQ(log.count(QStringLiteral("onStartRecordResp failed")), 0);
    EXPECT_EQ(events_.list().filter(QStringLiteral("startFailed")).size(), 0);
}
