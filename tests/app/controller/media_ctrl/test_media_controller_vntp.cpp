// The media controller's vntp network cameras: a camera of a vntp model known to the real
// network-device registry, whose push command starts a simulated vntp camera on loopback.
// Answers, the first-picture guard on a manual clock, the bus's vntp line, re-verification.

#include "ControllerThreadTasks.h"
#include "NetLinkTestSupport.h"
#include "UIToAVConverter.h"
#include "VnAudioMixer.h"
#include "VnClock.h"
#include "VnDevSim.h"
#include "VnMediaController.h"
#include "VnSimVntpSender.h"
#include "VnTestSupport.h"
#include "VntpInput.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// Runs ffmpeg only when the file is not there yet, then reads it whole. A failed popen or encode
// is not reported here: a file that cannot be opened simply reads as an empty vector, which SetUp
// asserts against.
std::vector<uint8_t> makeFixture(const std::string& path, const std::string& args)
{
    if (!std::filesystem::exists(path)) {
        const std::string cmd = "ffmpeg -v error -y " + args + " " + path + " 2>&1";
        // pclose waits for ffmpeg to exit, so the read below does not meet a half-written file.
        if (FILE* p = popen(cmd.c_str(), "r"))
            pclose(p);
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds each stream both as bytes, for the sender made in the push hook, and as a file in dir, for
// the simulated device that is configured with paths. Both files must therefore stay on disk until
// the last test is done.
struct Fixtures {
    std::string dir;
    std::vector<uint8_t> video, audio;
    Fixtures()
    {
        // mkdtemp writes the chosen name into the array itself, so this cannot be a string
        // literal. On failure it returns null and the shared /tmp is used instead.
        char tmpl[] = "/tmp/vn-vntp-ctrl-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        // 60 frames at 30 fps make 2 s of picture, as long as the tone below. With -g 15 a key
        // frame comes at least every half second, and -bf 0 leaves no frames to reorder.
        video = makeFixture(dir + "/v.h264", "-f lavfi -i testsrc2=size=320x240:rate=30 -frames:v 60 -c:v libx264 "
                                             "-bf 0 -g 15 -bsf:v h264_mp4toannexb -f h264");
        audio = makeFixture(dir + "/a.aac",
                            "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 -c:a aac -ac 1 -f adts");
    }
    ~Fixtures()
    {
        // The fallback directory belongs to the whole system and must not be removed with its
        // contents.
        if (dir != "/tmp")
            std::filesystem::remove_all(dir);
    }
};

// Records each emission of one signal as a tuple, in order of arrival. An object lives inside a
// test body, so it disconnects before TearDown destroys the controller.
template <typename... Args> class Answers {
public:
    template <typename Sig> Answers(VnMediaController* c, Sig sig)
    {
        // The direct connection runs the lambda on whichever thread emits, so recording needs no
        // event loop on the test's thread. That is also why calls_ is locked.
        connection_ = QObject::connect(
            c, sig, c,
            [this](Args... a) {
                std::lock_guard<std::mutex> lock(mutex_);
                calls_.push_back(std::make_tuple(a...));
            },
            Qt::DirectConnection);
    }
    // The lambda captures this, so the connection must not outlast the object.
    ~Answers() { QObject::disconnect(connection_); }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }
    // Returns a copy, because a later emission may reallocate the vector once the lock is gone. An
    // index not yet recorded throws, so await the count first.
    std::tuple<Args...> at(size_t i) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.at(i);
    }
    // Satisfied by n or more answers; a test that forbids extra ones must check size() as well.
    // The limit is real time, not the manual clock.
    bool awaitCount(size_t n, int ms = 20000) const
    {
        return waitUntil([&] { return size() >= n; }, ms);
    }

private:
    QMetaObject::Connection connection_;
    mutable std::mutex mutex_;
    std::vector<std::tuple<Args...>> calls_;
};

}  // namespace

// Each test gets a ready controller whose clock moves only through advance() and whose push calls
// end in the hooks below. Tests post slots to the controller's thread, then wait for answers or
// hook counts.
class MediaVntpTest : public vn::test::NetLinkTest {
protected:
    void SetUp() override
    {
        NetLinkTest::SetUp();
        // Encoded on the first SetUp and shared by the later tests; removed when the process
        // exits.
        static Fixtures fixtures;
        fixtures_ = &fixtures;
        ASSERT_FALSE(fixtures.video.empty());
        ASSERT_FALSE(fixtures.audio.empty());

        device_ = vntpCamera("vntp-cam", 0);
        index_ = device_->index();
        // Needs index_, which comes from the device registered just above.
        setInput(1280, 720, 30, 3000);

        VnMediaController::Hooks h;
        h.clock = vn::Clock(clock_);
        h.micVolumePercent = [](quint32) { return 80; };
        h.startVntpPush = [this](quint32 index, const QString& url, quint32 fps, quint32 width, quint32 height,
                                 quint32 bitrate, quint32 timeoutMs) {
            // Checked before the lock and the counters, so starts_ and stops_ stay untouched while
            // real pushes are on.
            if (realPush_)
                return NetDeviceManager::instance()->startVntpPush(index, url, fps, width, height, bitrate, timeoutMs);
            std::lock_guard<std::mutex> lock(pushMutex_);
            ++starts_;
            // A negative result is a refusal: the call is counted, but no sender is made.
            if (pushResult_ < 0)
                return pushResult_;
            // With streams_ false the push is accepted and nothing is ever sent, which leaves the
            // first-picture guard to end the start.
            if (streams_) {
                camera_ = std::make_unique<vn::sim::VnSimVntpSender>(fixtures_->video, fixtures_->audio);
                camera_->start(url.toStdString());
            }
            return 0;
        };
        h.stopVntpPush = [this](quint32 index, quint32 timeoutMs) {
            if (realPush_)
                return NetDeviceManager::instance()->stopVntpPush(index, timeoutMs);
            // The sender is moved out under the lock and destroyed after it, so count() on the
            // test's thread is not held up while the sender is torn down.
            std::unique_ptr<vn::sim::VnSimVntpSender> gone;
            {
                std::lock_guard<std::mutex> lock(pushMutex_);
                ++stops_;
                gone = std::move(camera_);
            }
            gone.reset();
            return 0;
        };
        h.retryVerify = [this](quint32) {
            std::lock_guard<std::mutex> lock(pushMutex_);
            ++verifies_;
        };
        c_ = std::make_unique<VnMediaController>(std::move(h));
        ASSERT_TRUE(waitUntil([&] { return c_->isReady(); }));
        tasks_ = new OnControllerThread(*c_);
    }
    void TearDown() override
    {
        // The controller goes first because its hooks capture this and use camera_ and pushMutex_.
        // A sender left by a test that ended while streaming is dropped afterwards.
        c_->shutdown();
        c_.reset();
        {
            std::lock_guard<std::mutex> lock(pushMutex_);
            camera_.reset();
        }
        NetLinkTest::TearDown();
    }
    // A camera of a vntp model known to the registry; with a port, on its control link.
    std::shared_ptr<VnNetDevice> vntpCamera(const char* id, quint16 port)
    {
        // Zeroed first, so copying at most size minus one characters always leaves a terminating
        // zero.
        lib_vlink_device_discovery_probe_resp_info_s r{};
        std::strncpy(r.src_ip, "127.0.0.1", sizeof r.src_ip - 1);
        std::strncpy(r.device_id, id, sizeof r.device_id - 1);
        std::strncpy(r.device_name, "Cam", sizeof r.device_name - 1);
        std::strncpy(r.device_model, "R4721", sizeof r.device_model - 1);
        auto d = NetDeviceHelper::getNetDeviceFromResInfo(&r);
        mgr_->onNetDeviceArrived(0, d);
        d->setIpFrom("127.0.0.1");
        if (port)
            d->setPort(port);
        return d;
    }
    void setInput(int width, int height, int fps, int bitrate)
    {
        AvInputParams p;
        p.width = width;
        p.height = height;
        p.fps = fps;
        p.bitrate = bitrate;
        UIToAVConverter::instance().setInputParams(index_, p);
    }
    // Returns before the slot has run, so the arguments are captured by value and the caller must
    // wait for an answer or a count.
    template <typename M, typename... A> void post(M method, A... args)
    {
        tasks_->post([c = c_.get(), method, args...] { (c->*method)(args...); });
    }
    // Moves the clock on the controller's thread and waits until that is done; the capture by
    // reference relies on the wait.
    void advance(qint64 ms)
    {
        tasks_->run([&] { clock_.advance(ms); });
    }
    // True while the audio receiver registered under the vntp bus index is still owned by someone.
    bool busLine() const { return !c_->mixer()->getAudioReceiver(VntpInput::kBusIndex).expired(); }
    // Takes a reference so that the field is read under the lock; a by-value parameter would be
    // read before it.
    int count(const int& field)
    {
        std::lock_guard<std::mutex> lock(pushMutex_);
        return field;
    }

    Fixtures* fixtures_ = nullptr;
    std::shared_ptr<VnNetDevice> device_;
    quint32 index_ = 0;
    vn::ManualClock clock_{1'000'000};
    std::mutex pushMutex_;
    // Atomic because the hooks read it without taking pushMutex_.
    std::atomic<bool> realPush_{false};  // the push calls go to the camera's control link
    int pushResult_ = 0;
    bool streams_ = true;
    int starts_ = 0, stops_ = 0, verifies_ = 0;
    // Declared before c_, so that even without TearDown the controller would be destroyed before
    // the sender, the mutex and the clock.
    std::unique_ptr<vn::sim::VnSimVntpSender> camera_;
    std::unique_ptr<VnMediaController> c_;
    OnControllerThread* tasks_ = nullptr;
};

TEST_F(MediaVntpTest, InvalidStreamParametersFailAtOnceWithoutAPush)
{
    Answers<bool, uint> started(c_.get(), &VnMediaController::startMediaCapturerDone);
    // Each row departs from the accepted 1280x720, 30 fps, 3000 in one respect: size twice, then
    // frame rate twice, then bitrate.
    const struct {
        int width, height, fps, bitrate;
    } cases[] = {{2560, 1440, 30, 3000},
                 {1920, 1200, 30, 3000},
                 {1280, 720, 0, 3000},
                 {1280, 720, 61, 3000},
                 {1280, 720, 30, 0}};
    size_t n = 0;
    for (const auto& k : cases) {
        // A fresh capture per case, so the expected single warning is counted for this case alone.
        LogCapture log;
        setInput(k.width, k.height, k.fps, k.bitrate);
        post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-1"));
        // Answers add up over the loop: the third case waits for 3 and reads index 2.
        ASSERT_TRUE(started.awaitCount(++n));
        EXPECT_EQ(started.at(n - 1), std::make_tuple(false, uint(index_)));
        EXPECT_EQ(log.count("[VNTP] Invalid stream parameters " + QString::number(index_), QtWarningMsg), 1)
            << k.width << "x" << k.height << "@" << k.fps << " " << k.bitrate;
    }
    EXPECT_EQ(count(starts_), 0);
    EXPECT_FALSE(busLine());
}

TEST_F(MediaVntpTest, FirstPictureAnswersEveryStartAndTheLastStopRemovesTheBusLine)
{
    Answers<bool, uint> started(c_.get(), &VnMediaController::startMediaCapturerDone);
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopMediaCapturerDone);
    LogCapture log;
    // Two starts in a row: the second finds the first pending (or already running); both
    // are answered, true, once the first picture came.
    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-1"));
    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-1"));
    ASSERT_TRUE(started.awaitCount(2));
    EXPECT_EQ(started.at(0), std::make_tuple(true, uint(index_)));
    EXPECT_EQ(started.at(1), std::make_tuple(true, uint(index_)));
    // Both starts share a single push.
    EXPECT_EQ(count(starts_), 1);
    EXPECT_TRUE(busLine());
    EXPECT_TRUE(log.contains("[Wireless] Opening stream " + QString::number(index_) + " transport: VNTP"));

    // The guard of the answered start does nothing.
    advance(11000);
    // 11 s is past the 10 s limit, yet no third answer and no stop may follow.
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(count(stops_), 0);

    post(&VnMediaController::releaseVideoCapturerSlot, uint(index_), QStringLiteral("other"));
    ASSERT_TRUE(stopped.awaitCount(1));
    // The release passed "other", but the answer carries the id given at the start. One release
    // ends both starts.
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, uint(index_), QStringLiteral("u-1")));
    EXPECT_EQ(count(stops_), 1);
    EXPECT_FALSE(busLine());

    // The next start makes the line again.
    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-2"));
    ASSERT_TRUE(started.awaitCount(3));
    EXPECT_EQ(started.at(2), std::make_tuple(true, uint(index_)));
    EXPECT_TRUE(busLine());
}

TEST_F(MediaVntpTest, NoPictureWithinTenSecondsCleansUpAndARestartKeepsItsOwnGuard)
{
    {
        std::lock_guard<std::mutex> lock(pushMutex_);
        streams_ = false;  // the camera acknowledges but never sends
    }
    Answers<bool, uint> started(c_.get(), &VnMediaController::startMediaCapturerDone);
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopMediaCapturerDone);
    LogCapture log;
    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-1"));
    // The clock must not move before the start has reached the push.
    ASSERT_TRUE(waitUntil([&] { return count(starts_) == 1; }));
    advance(5000);
    // Stopped and started again within the 10 s: the stopped start is answered false before
    // the stop, and its guard no longer applies.
    post(&VnMediaController::releaseVideoCapturerSlot, uint(index_), QStringLiteral("u-1"));
    ASSERT_TRUE(stopped.awaitCount(1));
    // Read without waiting: the false answer has to be there by the time the stop is answered.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started.at(0), std::make_tuple(false, uint(index_)));
    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-1"));
    ASSERT_TRUE(waitUntil([&] { return count(starts_) == 2; }));
    // 10.5 s after the first start but only 5.5 s after the second, so a guard left over from the
    // first would fire here.
    advance(5500);
    // An empty task gives work already queued on the controller's thread a turn before checking
    // that nothing happened.
    tasks_->run([] {});
    EXPECT_EQ(started.size(), 1u);
    EXPECT_FALSE(log.contains("[VNTP] First picture timed out"));
    EXPECT_TRUE(busLine());

    // The second start is now 5.5 + 4.6 = 10.1 s old, just past its own limit.
    advance(4600);
    ASSERT_TRUE(started.awaitCount(2));
    EXPECT_EQ(started.at(1), std::make_tuple(false, uint(index_)));
    EXPECT_EQ(log.count("[VNTP] First picture timed out " + QString::number(index_), QtWarningMsg), 1);
    // One stop from the release, one from the timeout's clean-up.
    EXPECT_EQ(count(stops_), 2);
    EXPECT_FALSE(busLine());
    advance(20000);
    tasks_->run([] {});
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(MediaVntpTest, RefusedPushCleansUpAndOnlyAnUnverifiedLinkIsVerifiedAgain)
{
    Answers<bool, uint> started(c_.get(), &VnMediaController::startMediaCapturerDone);
    size_t n = 0;
    // All three refusals must clean up alike; only -2 also asks for a new verification.
    for (int code : {-2, -3, -5}) {
        LogCapture log;
        {
            std::lock_guard<std::mutex> lock(pushMutex_);
            pushResult_ = code;
            // Reset in each pass, so the count below belongs to this code only.
            verifies_ = 0;
        }
        post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-1"));
        ASSERT_TRUE(started.awaitCount(++n));
        EXPECT_EQ(started.at(n - 1), std::make_tuple(false, uint(index_)));
        EXPECT_EQ(log.count("[VNTP] Device start failed " + QString::number(index_) + " " + QString::number(code),
                            QtWarningMsg),
                  1);
        // Not polled: the verification must have been asked for before the failure is answered.
        EXPECT_EQ(count(verifies_), code == -2 ? 1 : 0) << code;
        EXPECT_FALSE(busLine());
    }
    // Nothing of the failed starts is left: a start that streams works.
    {
        std::lock_guard<std::mutex> lock(pushMutex_);
        pushResult_ = 0;
    }
    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index_), QStringLiteral("u-1"));
    ASSERT_TRUE(started.awaitCount(++n));
    EXPECT_EQ(started.at(n - 1), std::make_tuple(true, uint(index_)));
}

// vn-devsim's camera on its control link: the push command starts its vntp stream, the first
// picture answers the start, the release's stop command ends the stream.
TEST_F(MediaVntpTest, SimulatedCameraStreamsOnItsPushCommandAndStopsOnTheStopCommand)
{
    // Set before the first start, so that start and stop both travel over the control link; the
    // simulator's own counters are checked instead of starts_ and stops_.
    realPush_ = true;
    auto cfg = simConfig();
    cfg.model = "R4721";
    cfg.vntpPush = true;
    cfg.vntpH264 = fixtures_->dir + "/v.h264";
    cfg.vntpAac = fixtures_->dir + "/a.aac";
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    auto d = vntpCamera("vntp-sim", sim.controlPort());
    d->connectManually();
    // The push command needs the control link, so the start waits until the device has reached
    // this state.
    ASSERT_TRUE(waitUntil([&] { return d->getState() == 6; }, 5000));
    const quint32 index = d->index();
    AvInputParams p;
    p.width = 320;
    p.height = 240;
    p.fps = 30;
    p.bitrate = 2000;
    // This is a second device with its own index, and setInput() writes only to index_.
    UIToAVConverter::instance().setInputParams(index, p);

    Answers<bool, uint> started(c_.get(), &VnMediaController::startMediaCapturerDone);
    Answers<bool, uint, QString> stopped(c_.get(), &VnMediaController::stopMediaCapturerDone);
    post(&VnMediaController::createWirelessAudioOnlySlot, uint(index), QStringLiteral("u-sim"));
    ASSERT_TRUE(started.awaitCount(1));
    EXPECT_EQ(started.at(0), std::make_tuple(true, uint(index)));
    EXPECT_EQ(sim.vntpStarts(), 1);
    EXPECT_TRUE(sim.vntpStreaming());
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_vntp_push_start), 1);

    post(&VnMediaController::releaseVideoCapturerSlot, uint(index), QStringLiteral("u-sim"));
    ASSERT_TRUE(stopped.awaitCount(1));
    EXPECT_EQ(stopped.at(0), std::make_tuple(true, uint(index), QStringLiteral("u-sim")));
    // Polled, since the stream may end a little after the stop has been answered.
    EXPECT_TRUE(waitUntil([&] { return !sim.vntpStreaming(); }, 5000));
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_vntp_push_stop), 1);
    EXPECT_FALSE(busLine());
}
