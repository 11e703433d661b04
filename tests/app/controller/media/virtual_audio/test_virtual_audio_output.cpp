// The virtual audio output: the queue drained by the render callback on a simulated
// playback stream pulled by the test, and on a private PulseAudio daemon recorded with
// parec (levels by numpy).

#include "PrivatePulse.h"
#include "VirtualAudioManager.h"
#include "VirtualAudioTestFrames.h"
#include "VnChildProcess.h"
#include "VnSimAudioBackend.h"
#include "VnTestSupport.h"
#include "linux/VnPulseAudio.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// Counts the allocations of the threads that ask for it.
namespace {
thread_local bool tCounting = false;
thread_local int tAllocations = 0;
}  // namespace

void* operator new(size_t size)
{
    if (tCounting)
        ++tAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

using vn::os::audio::AudioOutputEntry;
constexpr char kUid[] = "VANTREL_VirtualAudio_next_UID";
constexpr uint32_t kFrameBytes = 1024 * 8;  // one 1024-sample float stereo frame

std::vector<float> asFloats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

class SimOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_ = std::make_shared<vn::sim::SimAudioBackend>();
        sim_->addOutputDevice({1, "Speakers", "speakers"});
        sim_->setDefaultOutput("speakers");
        previous_ = vn::os::audio::setAudioBackend(sim_);
        // Renders from the first one on; the silence after a start has its own test.
        manager().setStartSettleMs(0);
    }
    void TearDown() override
    {
        manager().stopAudio();
        manager().setStartSettleMs(VirtualAudioManager::kStartSettleMs);
        vn::os::audio::setAudioBackend(previous_);
    }
    static VirtualAudioManager& manager() { return VirtualAudioManager::shared(); }
    // Starts the output and waits for the GUI thread to set it up and play.
    std::shared_ptr<vn::sim::SimPlayback> start()
    {
        manager().startAudio();
        EXPECT_TRUE(vn::test::waitUntil([&] { return sim_->playback() && sim_->playback()->isPlaying(); }));
        return sim_->playback();
    }

    std::shared_ptr<vn::sim::SimAudioBackend> sim_;
    std::shared_ptr<vn::os::audio::AudioBackend> previous_;
};

TEST_F(SimOutput, PlaysTheDeviceOfTheUidAndZerosAnEmptyQueue)
{
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    auto p = start();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->uid(), kUid);
    EXPECT_EQ(p->format().type, vn::os::audio::OutputSampleType::Float32);
    EXPECT_EQ(p->format().rate, 48000);
    EXPECT_EQ(p->format().channels, 2);
    EXPECT_EQ(p->volume(), 1.0f);
    std::vector<uint8_t> buffer(4096, 0xAB);
    ASSERT_TRUE(p->renderInto(buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, std::vector<uint8_t>(4096, 0));
    // On the virtual clock: 10 ms are 480 frames of silence.
    EXPECT_EQ(p->advance(10), 480u * 8);
    EXPECT_EQ(p->takeRendered(), std::vector<uint8_t>(480 * 8, 0));
}

TEST_F(SimOutput, ARequestBeyondTheHeadFrameTakesTheRestFromTheNextFrames)
{
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    auto p = start();
    ASSERT_TRUE(p);
    for (int k = 0; k < 3; ++k)
        manager().enQueueAudioFrame(floatFrame([k](int i) { return float(k * 10000 + i); }).get());
    ASSERT_EQ(manager().queueCount(), 3);
    // One and a half frames, then the rest of the second and a quarter of the third.
    std::vector<uint8_t> first(kFrameBytes * 3 / 2);
    ASSERT_TRUE(p->renderInto(first.data(), first.size()));
    EXPECT_EQ(manager().queueCount(), 2);
    std::vector<uint8_t> second(kFrameBytes * 3 / 4);
    ASSERT_TRUE(p->renderInto(second.data(), second.size()));
    EXPECT_EQ(manager().queueCount(), 1);
    std::vector<float> got = asFloats(first);
    const std::vector<float> more = asFloats(second);
    got.insert(got.end(), more.begin(), more.end());
    ASSERT_EQ(got.size(), size_t(2 * (1024 + 512 + 512 + 256)));
    for (size_t s = 0; s < got.size() / 2; ++s) {
        const int k = int(s / 1024), i = int(s % 1024);
        ASSERT_EQ(got[2 * s], float(k * 10000 + i)) << s;
        ASSERT_EQ(got[2 * s + 1], float(k * 10000 + i)) << s;
    }
    // Past the last frame: silence.
    std::vector<uint8_t> tail(kFrameBytes, 0xAB);
    ASSERT_TRUE(p->renderInto(tail.data(), tail.size()));
    const std::vector<float> t = asFloats(tail);
    EXPECT_EQ(t[2 * 767], float(2 * 10000 + 1023));
    EXPECT_EQ(t[2 * 768], 0.0f);
    EXPECT_EQ(t.back(), 0.0f);
    EXPECT_EQ(manager().queueCount(), 0);
}

// An output that takes its first audio late finds a full queue: it starts from the newest
// four frames, and later renders take every frame as it comes.
TEST_F(SimOutput, TheFirstRenderAfterAStartKeepsTheNewestFourFrames)
{
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    auto p = start();
    ASSERT_TRUE(p);
    for (int k = 0; k < 10; ++k)
        manager().enQueueAudioFrame(floatFrame([k](int i) { return float(k * 10000 + i); }).get());
    ASSERT_EQ(manager().queueCount(), 8);
    std::vector<uint8_t> first(kFrameBytes);
    ASSERT_TRUE(p->renderInto(first.data(), first.size()));
    EXPECT_EQ(asFloats(first)[0], 60000.0f);
    EXPECT_EQ(asFloats(first)[2 * 1023], 61023.0f);
    EXPECT_EQ(manager().queueCount(), 3);
    for (int k = 10; k < 16; ++k)
        manager().enQueueAudioFrame(floatFrame([k](int i) { return float(k * 10000 + i); }).get());
    ASSERT_EQ(manager().queueCount(), 8);
    std::vector<uint8_t> next(kFrameBytes);
    ASSERT_TRUE(p->renderInto(next.data(), next.size()));
    EXPECT_EQ(asFloats(next)[0], 80000.0f);
    EXPECT_EQ(manager().queueCount(), 7);
    // A new start clears the queue and trims again at its first render.
    manager().stopAudio();
    p = start();
    ASSERT_TRUE(p);
    for (int k = 0; k < 5; ++k)
        manager().enQueueAudioFrame(floatFrame([k](int i) { return float(k * 10000 + i); }).get());
    ASSERT_TRUE(p->renderInto(first.data(), first.size()));
    EXPECT_EQ(asFloats(first)[0], 10000.0f);
    EXPECT_EQ(manager().queueCount(), 3);
}

// After a start the output plays half a second of silence (the mix comes unevenly at
// first), keeping only the newest four frames, then drains from the newest four.
TEST_F(SimOutput, AStartPlaysHalfASecondOfSilenceThenTheNewestFourFrames)
{
    manager().setStartSettleMs(VirtualAudioManager::kStartSettleMs);
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    auto p = start();
    ASSERT_TRUE(p);
    const auto frame = [](int k) { return floatFrame([k](int i) { return float(k * 10000 + i); }); };
    for (int k = 0; k < 10; ++k)
        manager().enQueueAudioFrame(frame(k).get());
    // 500 ms of float stereo at 48 kHz, in renders of one 1024-sample frame.
    const int silent = int((500 * 48 * 8 + kFrameBytes - 1) / kFrameBytes);
    ASSERT_EQ(silent, 24);
    std::vector<uint8_t> buf(kFrameBytes);
    int k = 10;
    for (int r = 0; r < silent; ++r) {
        std::fill(buf.begin(), buf.end(), 0xAB);
        ASSERT_TRUE(p->renderInto(buf.data(), buf.size()));
        EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0; })) << "render " << r;
        EXPECT_EQ(manager().queueCount(), 4) << "render " << r;
        manager().enQueueAudioFrame(frame(k++).get());
    }
    manager().enQueueAudioFrame(frame(k++).get());
    ASSERT_EQ(manager().queueCount(), 6);
    ASSERT_TRUE(p->renderInto(buf.data(), buf.size()));
    const std::vector<float> f = asFloats(buf);
    EXPECT_EQ(f[0], float((k - 4) * 10000));
    EXPECT_EQ(f[2 * 1023], float((k - 4) * 10000 + 1023));
    EXPECT_EQ(manager().queueCount(), 3);
    // A new start is silent again.
    manager().stopAudio();
    p = start();
    ASSERT_TRUE(p);
    for (int j = 0; j < 5; ++j)
        manager().enQueueAudioFrame(frame(j).get());
    std::fill(buf.begin(), buf.end(), 0xAB);
    ASSERT_TRUE(p->renderInto(buf.data(), buf.size()));
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(manager().queueCount(), 4);
}

TEST_F(SimOutput, NothingIsQueuedBeforeStartNorAfterStop)
{
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    manager().enQueueAudioFrame(toneFrame(0).get());
    EXPECT_EQ(manager().queueCount(), 0);
    auto p = start();
    manager().enQueueAudioFrame(toneFrame(0).get());
    EXPECT_EQ(manager().queueCount(), 1);
    manager().stopAudio();
    EXPECT_EQ(manager().queueCount(), 0);
    manager().enQueueAudioFrame(toneFrame(0).get());
    EXPECT_EQ(manager().queueCount(), 0);
}

TEST_F(SimOutput, StopOnTheGuiThreadRunsAtOnceElsewhereReturnsAfterItRan)
{
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    auto p = start();
    ASSERT_TRUE(p);
    manager().stopAudio();
    EXPECT_TRUE(p->isStopped());
    EXPECT_EQ(manager().audioRender(), nullptr);

    p = start();
    ASSERT_TRUE(p);
    std::atomic<bool> returned{false};
    bool stoppedWhenReturned = false;
    std::thread other([&] {
        manager().stopAudio();
        stoppedWhenReturned = p->isStopped();
        returned = true;
    });
    // The GUI thread runs the stop while the other thread waits for it.
    EXPECT_TRUE(vn::test::waitUntil([&] { return returned.load(); }));
    other.join();
    EXPECT_TRUE(stoppedWhenReturned);
    EXPECT_EQ(manager().audioRender(), nullptr);
}

// A stop from a pool thread waits for the GUI thread; an application that goes away
// without running its event loop waits for its pool: the stop must not hold up the exit.
TEST(VirtualAudioExit, AStopFromAPoolThreadDoesNotHoldUpTheApplicationsExit)
{
    vn::test::ChildProcess probe;
    // The probe's own suppressions: Qt's teardown of its global pool at exit.
    QStringList env = QProcess::systemEnvironment();
    env.removeIf([](const QString& e) { return e.startsWith("TSAN_OPTIONS="); });
    env << QStringLiteral("TSAN_OPTIONS=suppressions=" VN_VIRTUAL_AUDIO_EXIT_PROBE_TSAN);
    probe.setEnvironment(env);
    probe.setMergedChannels(true);
    ASSERT_TRUE(probe.start(VN_VIRTUAL_AUDIO_EXIT_PROBE));
    ASSERT_TRUE(probe.waitForFinished(30000)) << "the program did not exit";
    EXPECT_TRUE(probe.exitedNormally());
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardOutput().toStdString();
}

TEST_F(SimOutput, WithoutTheDeviceTheSetUpFailsAndNothingPlays)
{
    vn::test::LogCapture log;
    manager().startAudio();
    ASSERT_TRUE(log.waitFor("Virtual microphone device not found"));
    EXPECT_GE(log.count("Virtual microphone device not found", QtWarningMsg), 1);
    // Never the default output instead.
    EXPECT_EQ(sim_->playbackCount(), 0);
    EXPECT_FALSE(log.contains("Virtual microphone device found"));
}

TEST_F(SimOutput, TheRenderCallbackAllocatesNothing)
{
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    auto p = start();
    ASSERT_TRUE(p);
    for (int k = 0; k < 8; ++k)
        manager().enQueueAudioFrame(toneFrame(k * 1024).get());
    std::vector<uint8_t> buffer(3000);
    tCounting = true;
    int rendered = 0;
    // Through partial and whole frames, frames popped, then the empty queue.
    for (; rendered < 40; ++rendered)
        if (!p->renderInto(buffer.data(), buffer.size()))
            break;
    tCounting = false;
    EXPECT_EQ(rendered, 40);
    EXPECT_EQ(manager().queueCount(), 0);
    EXPECT_EQ(tAllocations, 0);
    // The counter does count: a vector allocates.
    tCounting = true;
    std::vector<int> probe(16);
    tCounting = false;
    EXPECT_EQ(tAllocations, 1);
}

// ---- on PulseAudio ----

struct Recording {
    double rms = -1, peak = -1, hz = -1;
};

class PulseOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        pulse_ = std::make_unique<PrivatePulse>();
        ASSERT_TRUE(pulse_->started()) << "pulseaudio is missing: run scripts/install-deps.sh";
        previous_ = vn::os::audio::setAudioBackend(vn::os::audio::makePulseAudioBackend());
    }
    void TearDown() override
    {
        VirtualAudioManager::shared().stopAudio();
        vn::os::audio::setAudioBackend(previous_);
        pulse_.reset();
    }
    // Records `seconds` of the source while a 1 kHz tone is queued as the output takes it.
    Recording recordWhileFeeding(const QString& source, double seconds)
    {
        auto& m = VirtualAudioManager::shared();
        vn::test::ChildProcess rec;
        if (!rec.start("/usr/bin/python3", {VN_MONITOR_TONE, source, QString::number(seconds)})) {
            ADD_FAILURE() << "cannot run the recorder";
            return {};
        }
        int64_t at = 0;
        while (rec.running()) {
            vn::test::waitUntil([&] { return m.queueCount() < 4 || !rec.running(); }, 10000);
            m.enQueueAudioFrame(toneFrame(at).get());
            at += 1024;
        }
        rec.waitForFinished();
        const QStringList w = QString::fromUtf8(rec.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        if (!rec.exitedNormally() || rec.exitCode() != 0 || w.size() != 8) {
            ADD_FAILURE() << rec.readAllStandardError().toStdString();
            return {};
        }
        return {w[1].toDouble(), w[3].toDouble(), w[5].trimmed().toDouble()};
    }

    std::unique_ptr<PrivatePulse> pulse_;
    std::shared_ptr<vn::os::audio::AudioBackend> previous_;
};

TEST_F(PulseOutput, PlaysIntoTheSinkOfTheUid)
{
    ASSERT_EQ(runProgram("pactl", {"load-module", "module-null-sink", QString("sink_name=") + kUid, "format=float32le",
                                   "rate=48000", "channels=2"}),
              0);
    vn::test::LogCapture log;
    auto& m = VirtualAudioManager::shared();
    m.startAudio();
    ASSERT_TRUE(log.waitFor("Virtual microphone device found"));
    ASSERT_TRUE(vn::test::waitUntil([&] { return m.audioRender() != nullptr; }));
    const Recording r = recordWhileFeeding(QString(kUid) + ".monitor", 2.0);
    EXPECT_NEAR(r.rms, 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0) * 0.01);
    EXPECT_NEAR(r.hz, 1000.0, 2.0);
}

TEST_F(PulseOutput, WithoutTheSinkTheDefaultSinkStaysSilent)
{
    ASSERT_EQ(runProgram("pactl", {"set-default-sink", "vn_test_sink"}), 0);
    vn::test::LogCapture log;
    VirtualAudioManager::shared().startAudio();
    ASSERT_TRUE(log.waitFor("Virtual microphone device not found"));
    const Recording r = recordWhileFeeding("vn_test_sink.monitor", 1.0);
    EXPECT_EQ(r.peak, 0.0);
    EXPECT_EQ(pactlOutput({"list", "short", "sink-inputs"}).trimmed(), QString());
}

// The device published after the start (it comes on a thread of its own at start-up): the
// output is made then, into the device; published again while it plays, nothing changes;
// published while stopped, nothing starts.
TEST_F(SimOutput, ADevicePublishedAfterTheStartGetsTheOutput)
{
    vn::test::LogCapture log;
    manager().startAudio();
    ASSERT_TRUE(log.waitFor("Virtual microphone device not found"));
    EXPECT_EQ(sim_->playbackCount(), 0);
    sim_->addOutputDevice({2, "VANTREL Virtual Audio", kUid});
    manager().onDevicePublished();
    ASSERT_TRUE(sim_->playback() && sim_->playback()->isPlaying());
    EXPECT_EQ(sim_->playback()->uid(), kUid);
    manager().onDevicePublished();
    EXPECT_EQ(sim_->playbackCount(), 1);
    manager().stopAudio();
    manager().onDevicePublished();
    EXPECT_EQ(sim_->playbackCount(), 1);
}

}  // namespace
