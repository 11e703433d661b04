// The virtual microphone sink: frames in through its sender, converted frames out of
// the output queue, compared with ffmpeg's conversion; the drift compensator's input
// and bounds; start, stop and destruction while frames flow.

#include "MacVirtualMicrophone.h"
#include "VirtualAudioManager.h"
#include "VirtualAudioTestFrames.h"
#include "VnChildProcess.h"
#include "VnClock.h"
#include "VnSimAudioBackend.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/mem.h>
}

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr char kUid[] = "VANTREL_VirtualAudio_next_UID";

vn::FramePointer audioFrame(AvFramePtr f)
{
    auto frame = std::make_shared<vn::Frame>();
    frame->kind = vn::Frame::AUDIO;
    frame->frame = f.release();
    return frame;
}

// s32 stereo, the mixer's format.
vn::FramePointer s32Frame(const int32_t* interleaved, int samples = 1024)
{
    AvFramePtr f(av_frame_alloc());
    f->format = AV_SAMPLE_FMT_S32;
    f->sample_rate = 48000;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, 2);
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    std::memcpy(f->data[0], interleaved, size_t(samples) * 8);
    return audioFrame(std::move(f));
}

vn::FramePointer s32Tone(int64_t start)
{
    std::vector<int32_t> v(2048);
    for (int i = 0; i < 1024; ++i)
        v[2 * i] = v[2 * i + 1] =
            int32_t(0.5 * 2147483647.0 * std::sin(2 * M_PI * 1000.0 * double(start + i) / 48000.0));
    return s32Frame(v.data());
}

class VirtualMicrophone : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_ = std::make_shared<vn::sim::SimAudioBackend>();
        sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
        previous_ = vn::os::audio::setAudioBackend(sim_);
        // What is queued is drained at once, without the silence after a start.
        manager().setStartSettleMs(0);
    }
    void TearDown() override
    {
        manager().stopAudio();
        manager().setStartSettleMs(VirtualAudioManager::kStartSettleMs);
        vn::os::audio::setAudioBackend(previous_);
    }
    static VirtualAudioManager& manager() { return VirtualAudioManager::shared(); }
    // startWork and the output's start on the GUI thread.
    void start(MacVirtualMicrophone& mic)
    {
        const int opened = sim_->playbackCount();
        mic.startWork();
        ASSERT_TRUE(
            vn::test::waitUntil([&] { return sim_->playbackCount() > opened && sim_->playback()->isPlaying(); }));
    }
    static void push(MacVirtualMicrophone& mic, vn::FramePointer frame)
    {
        auto sender = mic.getAudioSender().lock();
        ASSERT_TRUE(sender);
        sender->push(frame);
    }
    // Everything queued for the output, as float samples.
    static std::vector<float> drain()
    {
        std::vector<float> out;
        std::vector<uint8_t> buf(8192 * 4);
        for (;;) {
            uint8_t* const planes[2] = {buf.data(), nullptr};
            const uint32_t n = manager().fillBuffers(planes, uint32_t(buf.size()));
            if (n == 0)
                return out;
            const size_t at = out.size();
            out.resize(at + n / 4);
            std::memcpy(out.data() + at, buf.data(), n);
        }
    }

    std::shared_ptr<vn::sim::SimAudioBackend> sim_;
    std::shared_ptr<vn::os::audio::AudioBackend> previous_;
};

TEST_F(VirtualMicrophone, NoSenderBeforeTheFirstStartThenOneThatStays)
{
    MacVirtualMicrophone mic;
    EXPECT_TRUE(mic.getAudioSender().expired());
    EXPECT_FALSE(mic.isWorking());
    start(mic);
    const auto sender = mic.getAudioSender();
    EXPECT_FALSE(sender.expired());
    EXPECT_TRUE(mic.isWorking());
    // A second start keeps the stream.
    start(mic);
    EXPECT_TRUE(mic.getAudioSender() == sender);
    EXPECT_TRUE(mic.isAudioEnabled());
    mic.setAudioEnabled(false);
    EXPECT_FALSE(mic.isAudioEnabled());
}

TEST_F(VirtualMicrophone, VideoFramesAreIgnored)
{
    MacVirtualMicrophone mic;
    start(mic);
    auto video = std::make_shared<vn::Frame>();
    video->kind = vn::Frame::VIDEO;
    video->frame = av_frame_alloc();
    video->frame->data[0] = static_cast<uint8_t*>(av_malloc(64));
    push(mic, video);
    push(mic, s32Tone(0));
    ASSERT_TRUE(vn::test::waitUntil([] { return manager().queueCount() >= 1; }));
    // The audio frame came through the stream after the video one: only it is queued.
    auto head = manager().audioFrameQueue().peek();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->frame->format, AV_SAMPLE_FMT_FLT);
    EXPECT_EQ(head->frame->nb_samples, 1024);
    EXPECT_EQ(manager().queueCount(), 1);
}

TEST_F(VirtualMicrophone, UncorrectedOutputEqualsFfmpegBitForBit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kFrames = 24;
    std::vector<int32_t> in(size_t(kFrames) * 2048);
    uint32_t x = 12345;
    for (auto& v : in) {
        x = x * 1664525u + 1013904223u;
        v = int32_t(x);
    }
    in[0] = INT32_MIN;
    in[1] = INT32_MAX;
    {
        QFile f(dir.filePath("in.raw"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(in.data()), qint64(in.size() * 4));
    }
    vn::test::ChildProcess ffmpeg;
    ASSERT_TRUE(ffmpeg.start("ffmpeg", {"-v", "error", "-f", "s32le", "-ar", "48000", "-ac", "2", "-i",
                                        dir.filePath("in.raw"), "-f", "f32le", "-y", dir.filePath("out.raw")}));
    ASSERT_TRUE(ffmpeg.waitForFinished());
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    QFile expected(dir.filePath("out.raw"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QByteArray want = expected.readAll();
    ASSERT_EQ(want.size(), qsizetype(in.size() * 4));

    vn::ManualClock clock;  // never moves: no correction
    MacVirtualMicrophone mic(nullptr, vn::Clock(&clock));
    start(mic);
    std::vector<float> got;
    for (int k = 0; k < kFrames; ++k) {
        push(mic, s32Frame(in.data() + size_t(k) * 2048));
        ASSERT_TRUE(vn::test::waitUntil([] { return manager().queueCount() == 1; }));
        const auto part = drain();
        got.insert(got.end(), part.begin(), part.end());
    }
    ASSERT_EQ(got.size() * 4, size_t(want.size()));
    EXPECT_EQ(std::memcmp(got.data(), want.constData(), size_t(want.size())), 0);
}

TEST_F(VirtualMicrophone, FeedsTheQueueDepthToTheCompensator)
{
    vn::test::LogCapture log;
    vn::ManualClock clock;
    MacVirtualMicrophone mic(nullptr, vn::Clock(&clock));
    // Each start makes a new compensator, whose first feed is logged with its error.
    struct Row {
        int queued;  // frames waiting before the sink's frame
        const char* error;
    };
    for (const Row& r : {Row{2, "err=0.00ms"}, Row{8, "err=-106.67ms"}}) {
        start(mic);
        ASSERT_EQ(manager().queueCount(), 0);
        for (int k = 0; k < r.queued; ++k)
            manager().enQueueAudioFrame(toneFrame(0).get());
        log.clear();
        push(mic, s32Tone(0));
        ASSERT_TRUE(log.waitFor("[SRC_HB][vmac]")) << r.queued;
        int found = 0;
        for (const auto& m : log.messages())
            if (m.contains("[SRC_HB][vmac]")) {
                EXPECT_TRUE(m.contains(r.error)) << m.toStdString();
                ++found;
            }
        EXPECT_EQ(found, 1);
        manager().audioFrameQueue().clear();
    }
}

TEST_F(VirtualMicrophone, CorrectionsStayWithin200Ppm)
{
    vn::ManualClock clock;
    MacVirtualMicrophone mic(nullptr, vn::Clock(&clock));
    start(mic);
    // The output drains everything: the depth stays below the target, so the
    // compensator stretches, at most by 200 ppm. One evaluation per frame.
    constexpr int kFrames = 300;
    size_t out = 0;
    for (int k = 0; k < kFrames; ++k) {
        push(mic, s32Tone(int64_t(k) * 1024));
        ASSERT_TRUE(vn::test::waitUntil([] { return manager().queueCount() >= 1; }));
        out += drain().size() / 2;
        clock.advance(5000);
    }
    // Frames still converting: the last one is counted once it arrived.
    const size_t in = size_t(kFrames) * 1024;
    EXPECT_GT(out, in);
    EXPECT_LE(double(out) - double(in), 200e-6 * double(in) + 2.0);
}

TEST_F(VirtualMicrophone, StopWorkClosesTheOutputAndSignals)
{
    MacVirtualMicrophone mic;
    start(mic);
    // sigClose comes from the closing task's pool thread: counted there, not with a spy,
    // whose list the waiting thread reads unlocked.
    std::atomic<int> closed{0};
    QObject::connect(&mic, &MacVirtualMicrophone::sigClose, [&closed] { ++closed; });
    mic.stopWork();
    EXPECT_FALSE(mic.isWorking());
    ASSERT_TRUE(vn::test::waitUntil([&] { return closed.load() == 1; }, 10000));
    EXPECT_FALSE(manager().isRunning());
    EXPECT_TRUE(sim_->playback()->isStopped());
}

TEST_F(VirtualMicrophone, DestructionWhileFramesFlowIsClean)
{
    vn::test::LogCapture log;
    for (int round = 0; round < 3; ++round) {
        auto* mic = new MacVirtualMicrophone();
        start(*mic);
        const auto handle = mic->getAudioSender();
        std::atomic<bool> stop{false};
        std::atomic<int> pushed{0};
        std::thread feeder([&] {
            int64_t at = 0;
            while (!stop.load()) {
                if (auto s = handle.lock()) {
                    s->push(s32Tone(at));
                    at += 1024;
                    ++pushed;
                }
                std::this_thread::yield();
            }
        });
        ASSERT_TRUE(vn::test::waitUntil([&] { return pushed.load() > 50 && manager().queueCount() > 0; }));
        delete mic;
        stop = true;
        feeder.join();
        EXPECT_TRUE(vn::test::waitUntil([] { return !manager().isRunning(); }, 10000));
        // The stream goes with the sink once the feeder and the close task let go.
        EXPECT_TRUE(vn::test::waitUntil([&] { return handle.expired(); }, 10000));
    }
}

}  // namespace
