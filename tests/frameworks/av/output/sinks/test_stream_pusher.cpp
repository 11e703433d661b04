#include "SinkTestUtil.h"
#include "VnStreamPusher.h"
#include "VnTestSupport.h"

#include <QHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace outtest;
using namespace sinktest;

namespace {

QString rtmpUrl(int port)
{
    return QStringLiteral("rtmp://127.0.0.1:%1/live/secretkey").arg(port);
}

// One loopback RTMP receiver recording into `file`.
struct Receiver {
    int port = freePort();
    std::string file;
    std::unique_ptr<Child> child;

    explicit Receiver(const TempDir& dir, const std::string& name) : file(dir.file(name)) { start(); }
    void start() { child = rtmpReceiver(port, file); }
    // The receiver ends by itself when the sender closes the stream.
    bool finished() { return child && child->wait(20000); }
};

void expectValid(const std::string& file)
{
    SCOPED_TRACE(file);
    EXPECT_TRUE(decodesCleanly(file));
    const std::string streams = probeStreams(file);
    EXPECT_NE(streams.find("codec_type=video"), std::string::npos);
    EXPECT_NE(streams.find("codec_type=audio"), std::string::npos);
    const auto v = probeVideoPackets(file);
    ASSERT_FALSE(v.empty());
    EXPECT_TRUE(v.front().key);
}

void expectNoKey(const vn::test::LogCapture& qtLog, const LogSink& log)
{
    for (const auto& l : log.lines())
        EXPECT_EQ(l.find("secretkey"), std::string::npos) << l;
    for (const auto& m : qtLog.messages())
        EXPECT_FALSE(m.contains("secretkey")) << m.toStdString();
}

// A loopback peer that takes connections and never answers: an RTMP handshake with it
// waits for the connect time-out.
class SilentPeer {
public:
    SilentPeer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentPeer()
    {
        if (client_ >= 0)
            close(client_);
        if (fd_ >= 0)
            close(fd_);
    }
    int port() const { return port_; }
    // True once a client connected (its bytes are never read).
    bool accepted()
    {
        if (client_ < 0)
            client_ = accept(fd_, nullptr, nullptr);
        return client_ >= 0;
    }

private:
    int fd_ = -1;
    int client_ = -1;
    int port_ = 0;
};

}  // namespace

// A connect to a silent peer holds no lock of the pusher: its other calls answer while
// the connect still waits, and a removal withdraws the connect, with no start response
// and nothing left behind.
TEST(VnStreamPusher, ASlowConnectHoldsNoLockAndARemovalWithdrawsIt)
{
    vn::test::LogCapture qtLog;
    SilentPeer peer;
    ASSERT_GT(peer.port(), 0);
    VnStreamPusher pusher;
    QSignalSpy start(&pusher, &VnStreamPusher::sigStartResp);
    pusher.setEncoderContext(params(160, 120));
    const QString url = rtmpUrl(peer.port());
    std::atomic<bool> done{false};
    std::atomic<bool> result{true};
    std::thread adder([&] {
        result = pusher.addPusher(url);
        done = true;
    });
    ASSERT_TRUE(vn::test::waitUntil([&] { return peer.accepted(); }, 10000));
    // The connect is bounded by a time-out of 10 s; these answer well before it ends.
    EXPECT_TRUE(pusher.getUrlSet().contains(url));
    pusher.setAudioEnabled(true);
    EXPECT_FALSE(done) << "the pusher's calls waited for the connect";
    EXPECT_TRUE(pusher.removePusher(url));
    adder.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(start.count(), 0);
    EXPECT_TRUE(pusher.getUrlSet().isEmpty());
    EXPECT_FALSE(pusher.isWorking());
    EXPECT_EQ(qtLog.count("push withdrawn while connecting"), 1);
    EXPECT_EQ(pusher.syncer()->counters().senders, 0u);
}

// Two destinations share one syncer; removing the first keeps the second going, the
// last removal stops the intake with sigResEmpty before its sigStopResp.
TEST(VnStreamPusher, TwoDestinationsOneRemoved)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    Receiver a(dir, "a.flv");
    Receiver b(dir, "b.flv");
    ASSERT_TRUE(a.child && b.child);
    VnStreamPusher pusher;
    QSignalSpy start(&pusher, &VnStreamPusher::sigStartResp);
    std::vector<std::string> seq;
    QObject::connect(&pusher, &VnStreamPusher::sigStopResp,
                     [&](const QString& u) { seq.push_back("stop " + u.toStdString()); });
    QObject::connect(&pusher, &VnStreamPusher::sigResEmpty, [&] { seq.push_back("empty"); });
    EXPECT_TRUE(pusher.getVideoSender().expired());
    pusher.setEncoderContext(params(160, 120));
    pusher.startWork();
    EXPECT_FALSE(pusher.isWorking());
    EXPECT_FALSE(pusher.addPusher(QString()));
    ASSERT_TRUE(pusher.addPusher(rtmpUrl(a.port)));
    const auto syncer = pusher.syncer();
    ASSERT_TRUE(pusher.addPusher(rtmpUrl(b.port)));
    EXPECT_EQ(pusher.syncer(), syncer);
    EXPECT_FALSE(pusher.addPusher(rtmpUrl(b.port)));
    EXPECT_EQ(qtLog.count("Url contains:"), 1);
    ASSERT_EQ(start.count(), 2);
    for (const auto& args : start) {
        EXPECT_TRUE(args.at(1).toBool());
        EXPECT_EQ(args.at(2).toInt(), 0);
    }
    Feeder feeder(log, pusher.getVideoSender(), pusher.getAudioSender(), syncer);
    feeder.more(1500);
    ASSERT_TRUE(pusher.removePusher(rtmpUrl(a.port)));
    EXPECT_TRUE(pusher.isWorking());
    EXPECT_FALSE(pusher.removePusher(rtmpUrl(a.port)));
    feeder.more(1000);
    ASSERT_TRUE(pusher.removePusher(rtmpUrl(b.port)));
    EXPECT_FALSE(pusher.isWorking());
    const std::vector<std::string> want = {"stop " + rtmpUrl(a.port).toStdString(), "empty",
                                           "stop " + rtmpUrl(b.port).toStdString()};
    EXPECT_EQ(seq, want);
    ASSERT_TRUE(a.finished());
    ASSERT_TRUE(b.finished());
    expectValid(a.file);
    expectValid(b.file);
    // A removal interrupts the RTMP writer, so each recording loses what was still on its way
    // over the connection (up to 40 pictures on a loaded machine); only the order is sure.
    EXPECT_GT(probeVideoPackets(b.file).size(), probeVideoPackets(a.file).size());
    expectNoKey(qtLog, log);
}

// A receiver killed mid-stream: event 3 for its URL only, the other goes on; after the
// receiver's restart the URL is removed and added again and records anew.
TEST(VnStreamPusher, KilledReceiverAndReconnect)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    Receiver a(dir, "a.flv");
    Receiver b(dir, "b.flv");
    ASSERT_TRUE(a.child && b.child);
    VnStreamPusher pusher;
    // The syncer's threads report events, two of them at once at times: a spy would take
    // them unlocked, so each video error is counted by URL under a lock.
    std::mutex eventsMutex;
    QHash<QString, int> videoErrors;
    QObject::connect(
        &pusher, &VnStreamPusher::sigEventRecv, &pusher,
        [&](const QString& url, PusherEvent_E event, PusherErrType_E, int) {
            if (event != PUSHER_EVENT_VIDEO_ERROR)
                return;
            std::lock_guard<std::mutex> lock(eventsMutex);
            ++videoErrors[url];
        },
        Qt::DirectConnection);
    pusher.setEncoderContext(params(160, 120));
    ASSERT_TRUE(pusher.addPusher(rtmpUrl(a.port)));
    ASSERT_TRUE(pusher.addPusher(rtmpUrl(b.port)));
    const auto syncer = pusher.syncer();
    Feeder feeder(log, pusher.getVideoSender(), pusher.getAudioSender(), syncer);
    feeder.more(1000);
    a.child->kill(SIGKILL);
    const auto errorsFor = [&](const QString& url) {
        std::lock_guard<std::mutex> lock(eventsMutex);
        return videoErrors.value(url);
    };
    for (int i = 0; i < 100 && syncer->counters().senders == 2; ++i)
        feeder.more(100);
    EXPECT_GE(errorsFor(rtmpUrl(a.port)), 1);
    EXPECT_EQ(errorsFor(rtmpUrl(b.port)), 0);
    EXPECT_EQ(syncer->counters().senders, 1u);
    EXPECT_FALSE(syncer->counters().fatal);
    EXPECT_EQ(log.count(", remaining=1"), 1);

    const std::string first = a.file;
    a.file = dir.file("a2.flv");
    a.start();
    ASSERT_TRUE(a.child);
    ASSERT_TRUE(pusher.removePusher(rtmpUrl(a.port)));
    ASSERT_TRUE(pusher.addPusher(rtmpUrl(a.port)));
    feeder.more(1500);
    pusher.stopWork();
    EXPECT_TRUE(pusher.getUrlSet().isEmpty());
    ASSERT_TRUE(a.finished());
    ASSERT_TRUE(b.finished());
    expectValid(a.file);
    expectValid(b.file);
    // 46 pictures were sent after the re-add. The late join forces a keyframe, so the new
    // recording holds every picture from the join on; the last removal interrupts the RTMP
    // writer, and what is still on its way over the connection then is lost, so only the
    // tail may be short.
    const auto again = probeVideoPackets(a.file);
    ASSERT_GE(again.size(), 15u);
    for (size_t i = 1; i < again.size(); ++i)
        EXPECT_LE(again[i].pts - again[i - 1].pts, 34) << "a picture missing before " << again[i].pts;
    expectNoKey(qtLog, log);
}

// With the audio switched off the output gets pictures only. A killed receiver still
// shows as the output's write error (and the syncer gives up its only output) within a
// few seconds of pictures, not after FFmpeg's 10 s interleaving hold.
TEST(VnStreamPusher, AudioOffAKilledReceiverShowsWithinAFewSecondsOfPictures)
{
    LogSink log;
    TempDir dir;
    Receiver a(dir, "a.flv");
    ASSERT_TRUE(a.child);
    VnStreamPusher pusher;
    pusher.setEncoderContext(params(160, 120));
    ASSERT_TRUE(pusher.addPusher(rtmpUrl(a.port)));
    pusher.setAudioEnabled(false);
    const auto syncer = pusher.syncer();
    Feeder feeder(log, pusher.getVideoSender(), pusher.getAudioSender(), syncer);
    feeder.more(1000);
    ASSERT_FALSE(syncer->counters().fatal);
    a.child->kill(SIGKILL);
    int64_t fedMs = 0;
    while (!syncer->counters().fatal && fedMs < 20000) {
        feeder.more(100);
        fedMs += 100;
    }
    std::printf("pictures fed after the kill until the output failed: %lld ms\n", static_cast<long long>(fedMs));
    EXPECT_TRUE(syncer->counters().fatal);
    EXPECT_LE(fedMs, 3000);
    EXPECT_EQ(log.count("[SENDER] output write failed"), 1);
    pusher.stopWork();
}

// The live stream keeps the scene's own offset: a microphone whose first sound was captured
// 300 ms after the first picture kept starts 300 ms into the stream, so that a beep
// captured with a flash is heard with it, as the server receives them.
TEST(VnStreamPusher, SoundCapturedAfterThePicturesKeepsItsOffset)
{
    LogSink log;
    TempDir dir;
    Receiver a(dir, "a.flv");
    ASSERT_TRUE(a.child);
    VnStreamPusher pusher;
    pusher.setEncoderContext(params(160, 120));
    ASSERT_TRUE(pusher.addPusher(rtmpUrl(a.port)));
    const auto syncer = pusher.syncer();
    auto video = pusher.getVideoSender().lock();
    auto audio = pusher.getAudioSender().lock();
    ASSERT_TRUE(log.waitFor("========Thread [videoSendThread] startded!"));
    ASSERT_TRUE(vnWait([&] { return syncer->audioSendIdleForTest(); }));
    // The first second of pictures is dropped (kT0 to kV0); the kept ones start at kV0.
    video->push(greyPicture(160, 120, kT0, false));
    vnWait([&] { return video->empty(); });
    constexpr int64_t kSoundFrom = kV0 + 300;
    // The flash and the beep at the input's instant kV0 + 2000 ms.
    constexpr int64_t kBeepSample = (kV0 + 2000 - kSoundFrom) * 48;
    int audioFrames = 0;
    for (int k = 0; frameMs(k) <= kV0 + 3500; ++k) {
        for (;;) {
            const int64_t pts = kSoundFrom + (int64_t(audioFrames) * 1024) / 48;
            if (pts > frameMs(k))
                break;
            auto f = audioFrame(pts, 0);
            auto* d = reinterpret_cast<int32_t*>(f->frame->data[0]);
            for (int i = 0; i < 1024; ++i) {
                const int64_t n = int64_t(audioFrames) * 1024 + i;
                const bool beep = n >= kBeepSample && n < kBeepSample + 480;
                d[2 * i] = d[2 * i + 1] =
                    beep ? static_cast<int32_t>(0.5 * 2147483647.0 * std::sin(2.0 * M_PI * 1000.0 * n / 48000.0)) : 0;
            }
            audio->push(f);
            ++audioFrames;
            vnWait([&] { return audio->empty(); });
        }
        const int64_t before = syncer->counters().sentVideoFrames;
        video->push(greyPicture(160, 120, frameMs(k), k == 60));
        vnWait([&] { return syncer->counters().sentVideoFrames > before; });
    }
    pusher.stopWork();
    ASSERT_TRUE(a.finished());
    const double flash = flashTime(a.file);
    const double beep = beepTime(a.file);
    std::printf("stream: flash %.4f s, beep %.4f s: beep - flash %.1f ms\n", flash, beep, (beep - flash) * 1000);
    ASSERT_GT(flash, 1.5);
    ASSERT_GT(beep, 1.0);
    // Within one picture (the sound's frames are 21 ms).
    EXPECT_NEAR(beep, flash, 0.034);
}

// A closed port: sigStartResp(url, false, code); the URL stays in the set and the
// intake keeps running until the URL is removed. stopWork removes every URL.
TEST(VnStreamPusher, ClosedPortAndStopWork)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    VnStreamPusher pusher;
    QSignalSpy start(&pusher, &VnStreamPusher::sigStartResp);
    QSignalSpy stop(&pusher, &VnStreamPusher::sigStopResp);
    QSignalSpy empty(&pusher, &VnStreamPusher::sigResEmpty);
    pusher.setEncoderContext(params(160, 120));
    const QString url = rtmpUrl(freePort());
    EXPECT_FALSE(pusher.addPusher(url));
    ASSERT_EQ(start.count(), 1);
    EXPECT_EQ(start.at(0).at(0).toString(), url);
    EXPECT_FALSE(start.at(0).at(1).toBool());
    EXPECT_NE(start.at(0).at(2).toInt(), 0);
    EXPECT_TRUE(pusher.isWorking());
    EXPECT_TRUE(pusher.getUrlSet().contains(url));
    EXPECT_EQ(qtLog.count("push error, path:"), 1);
    for (const QString& other : {url + "2", url + "3"})
        EXPECT_FALSE(pusher.addPusher(other));
    EXPECT_EQ(pusher.getUrlSet().size(), 3);
    EXPECT_EQ(empty.count(), 0);
    pusher.stopWork();
    EXPECT_EQ(stop.count(), 3);
    EXPECT_EQ(empty.count(), 1);
    EXPECT_FALSE(pusher.isWorking());
    EXPECT_TRUE(pusher.getUrlSet().isEmpty());
    expectNoKey(qtLog, log);
}

// Destinations added and removed while the producers deliver all the time; the intake
// stops and starts again with the set. Run under TSan.
TEST(VnStreamPusher, AddRemoveCyclesWithProducersRunning)
{
    vn::test::LogCapture qtLog;
    LogSink log;
    TempDir dir;
    vn::FrameSenderSet videoSinks;
    vn::FrameSenderSet audioSinks;
    std::atomic<bool> run{true};
    std::thread videoProducer([&] {
        for (int i = 0; run; ++i) {
            videoSinks.deliver(videoFrame(160, 120, kT0 + int64_t(i) * 100 / 3, i));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread audioProducer([&] {
        for (int j = 0; run; ++j) {
            audioSinks.deliver(audioFrame(kT0 + 1 + int64_t(j) * 1024 / 48, int64_t(j) * 1024));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    VnStreamPusher pusher;
    QObject::connect(&pusher, &VnStreamPusher::sigStartResp, [&](const QString&, bool ok, int) {
        if (!ok)
            return;
        audioSinks.insert(pusher.getAudioSender());
        videoSinks.insert(pusher.getVideoSender());
    });
    QSignalSpy empty(&pusher, &VnStreamPusher::sigResEmpty);
    pusher.setEncoderContext(params(160, 120));
    const auto sentAtLeast = [&](int64_t n) {
        const int64_t base = pusher.syncer()->counters().sentVideoFrames;
        return vnWait([&] { return pusher.syncer()->counters().sentVideoFrames > base + n; });
    };
    std::vector<QString> urls;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const QString a = QString::fromStdString(dir.file("a" + std::to_string(cycle) + ".mp4"));
        const QString b = QString::fromStdString(dir.file("b" + std::to_string(cycle) + ".mp4"));
        // The pusher is driven by the owner from a pool thread.
        // File outputs run the encoder with a lookahead of 50 frames: a removed output
        // that is not the last gets no flush, so it needs more frames than that.
        std::thread([&] { EXPECT_TRUE(pusher.addPusher(a)); }).join();
        ASSERT_TRUE(sentAtLeast(60));
        std::thread([&] { EXPECT_TRUE(pusher.addPusher(b)); }).join();
        ASSERT_TRUE(sentAtLeast(30));
        EXPECT_TRUE(pusher.removePusher(a));
        ASSERT_TRUE(sentAtLeast(20));
        videoSinks.remove(pusher.getVideoSender());
        audioSinks.remove(pusher.getAudioSender());
        EXPECT_TRUE(pusher.removePusher(b));
        EXPECT_FALSE(pusher.isWorking());
        urls.push_back(a);
        urls.push_back(b);
    }
    run = false;
    videoProducer.join();
    audioProducer.join();
    EXPECT_EQ(empty.count(), 3);
    for (const auto& u : urls) {
        SCOPED_TRACE(u.toStdString());
        EXPECT_TRUE(decodesCleanly(u.toStdString()));
    }
}
