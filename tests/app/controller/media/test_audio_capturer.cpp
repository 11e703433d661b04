// The microphone capturer over a generated tone: frames to a sender, the volume's
// effect on the levels, the level signal only while the settings dialog is shown.

#include "AudioCapturer.h"
#include "VnCaptureInput.h"
#include "VnGlobalSignalSlot.h"
#include "VnSimCaptureInput.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <tuple>
#include <vector>

using vn::test::waitUntil;

namespace {

// Signals emitted on pool threads, recorded under a lock.
template <typename... Args> class Recorder {
public:
    // The direct connection runs the lambda on the emitting thread, so a signal from a worker is
    // recorded without an event loop in the test.
    template <typename Obj, typename Sig> Recorder(Obj* obj, Sig sig)
    {
        connection_ = QObject::connect(
            obj, sig, obj,
            [this](Args... a) {
                std::lock_guard<std::mutex> lock(mutex_);
                calls_.push_back(std::make_tuple(a...));
            },
            Qt::DirectConnection);
    }
    // The lambda holds this, so the connection must end with the recorder; the global signal
    // object in the level test outlives it.
    ~Recorder() { QObject::disconnect(connection_); }
    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return int(calls_.size());
    }
    std::tuple<Args...> at(int i) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.at(size_t(i));
    }

private:
    QMetaObject::Connection connection_;
    mutable std::mutex mutex_;
    std::vector<std::tuple<Args...>> calls_;
};

// Frames are pushed on another thread while the test reads, hence the lock around frames_. Storing
// the shared pointers keeps the frames alive after the capturer moves on.
class Collector final : public vn::StreamSender<vn::FramePointer> {
public:
    void push(const vn::FramePointer& f) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(f);
    }
    vn::FramePointer front() const override { return nullptr; }
    vn::FramePointer back() const override { return nullptr; }
    // Leaves the locking to size(), since one thread must not lock a std::mutex twice.
    bool empty() const override { return size() == 0; }
    size_t size() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }
    std::vector<vn::FramePointer> frames() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<vn::FramePointer> frames_;
};

class AudioCapturerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_FATAL);
        backend_ = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
        backend_->addMicrophone("mic-1", 1000);
        previous_ = vn::os::capture::setCaptureInputBackend(backend_);
    }
    void TearDown() override
    {
        // The query is static, and the level test's lambda refers to a local of that test, so it
        // must not remain for the next one.
        AudioCapturer::setAudioSetDialogVisibleQuery(nullptr);
        vn::os::capture::setCaptureInputBackend(previous_);
    }

    std::unique_ptr<AudioCapturer> make(double volume)
    {
        auto ctx = std::make_shared<MicContext>();
        ctx->path = "mic-1";
        ctx->sampleRate = 48000;
        ctx->channels = 2;
        ctx->volume = volume;
        return std::make_unique<AudioCapturer>(4, ctx);
    }

    // The recorder is connected before startWork, or an early sigStart would be missed. False
    // covers both a timeout and a sigStart carrying false; the && keeps at(0) from running on an
    // empty list.
    static bool start(AudioCapturer& c)
    {
        Recorder<bool> started(&c, &AudioCapturer::sigStart);
        c.startWork();
        return waitUntil([&] { return started.count() > 0; }, 10000) && std::get<0>(started.at(0));
    }

    static void stop(AudioCapturer& c)
    {
        Recorder<> closed(&c, &AudioCapturer::sigClose);
        c.stopWork();
        EXPECT_TRUE(waitUntil([&] { return closed.count() > 0; }, 10000));
    }

    // Mean per-frame peak of the samples of `count` frames after the first few.
    static double meanLevel(AudioCapturer& c, size_t count)
    {
        auto sink = std::make_shared<Collector>();
        c.insertAudioSender(sink);
        // Waits for five more frames than are measured, because the loop skips the first five: for
        // count 20 it needs 25 and averages frames 5 to 24.
        EXPECT_TRUE(waitUntil([&] { return sink->size() >= count + 5; }, 10000));
        c.removeAudioSender(sink);
        double sum = 0;
        const auto frames = sink->frames();
        for (size_t i = 5; i < count + 5; ++i) {
            const AVFrame* f = frames[i]->frame;
            const auto* samples = reinterpret_cast<const int32_t*>(f->data[0]);
            // Left and right alternate in one plane, hence nb_samples * 2 values. They become
            // double before abs, as the lowest int32 has no positive counterpart.
            double peak = 0;
            for (int k = 0; k < f->nb_samples * 2; ++k)
                peak = std::max(peak, std::abs(double(samples[k])));
            sum += peak;
        }
        return sum / double(count);
    }

    std::shared_ptr<vn::os::capture::SimCaptureInputBackend> backend_;
    std::shared_ptr<vn::os::capture::CaptureInputBackend> previous_;
};

TEST_F(AudioCapturerTest, FramesCarryCopiedSamplesAndLevels)
{
    auto c = make(1.0);
    auto sink = std::make_shared<Collector>();
    c->insertAudioSender(sink);
    ASSERT_TRUE(start(*c));
    EXPECT_TRUE(c->isWorking());
    ASSERT_TRUE(waitUntil([&] { return sink->size() >= 3; }, 10000));
    const vn::FramePointer f = sink->frames().front();
    EXPECT_EQ(f->index, 4u);
    EXPECT_EQ(f->kind, vn::Frame::AUDIO);
    EXPECT_TRUE(f->ownsSamples);
    EXPECT_FALSE(f->fromPool);
    EXPECT_EQ(f->frame->sample_rate, 48000);
    EXPECT_EQ(f->frame->format, AV_SAMPLE_FMT_S32);
    EXPECT_EQ(f->frame->ch_layout.nb_channels, 2);
    // av_gettime counts microseconds, so dividing by 1000 brings it to the milliseconds of pts;
    // the stamp must lie within 5 s of the wall clock.
    EXPECT_LE(std::abs(av_gettime() / 1000 - f->pts), 5000);
    EXPECT_GT(f->levelLeft, 5.0);  // the tone peaks at 1/8 of full scale
    stop(*c);
    EXPECT_FALSE(c->isWorking());
}

TEST_F(AudioCapturerTest, HalfVolumeHalvesTheLevel)
{
    auto full = make(1.0);
    ASSERT_TRUE(start(*full));
    const double levelFull = meanLevel(*full, 20);
    stop(*full);
    auto half = make(0.5);
    ASSERT_TRUE(start(*half));
    const double levelHalf = meanLevel(*half, 20);
    EXPECT_NEAR(levelHalf / levelFull, 0.5, 0.01);
    // A change applies to later frames.
    half->setVolume(1.0);
    // Each try collects at least ten fresh frames through a new sink and averages five after the
    // first five. A try may still catch frames made at half volume, so it repeats until the level
    // passes 97 percent of the full one.
    EXPECT_TRUE(waitUntil([&] { return meanLevel(*half, 5) / levelFull > 0.97; }, 10000));
    stop(*half);
}

TEST_F(AudioCapturerTest, LevelSignalOnlyWhileTheDialogIsShown)
{
    // Atomic because the query can run on a capture thread, and declared before the capturer so
    // that it is destroyed after it.
    std::atomic<bool> shown{false};
    AudioCapturer::setAudioSetDialogVisibleQuery([&] { return shown.load(); });
    Recorder<uint, int, int> levels(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigVolumeChanged);
    auto c = make(0.5);
    auto sink = std::make_shared<Collector>();
    c->insertAudioSender(sink);
    ASSERT_TRUE(start(*c));
    ASSERT_TRUE(waitUntil([&] { return sink->size() >= 10; }, 10000));
    // Ten frames have arrived by now, so a count of zero shows that the signal is held back and
    // not that no audio came.
    EXPECT_EQ(levels.count(), 0);
    shown = true;
    ASSERT_TRUE(waitUntil([&] { return levels.count() >= 3; }, 10000));
    // The dialog shows the microphone's own level, before the volume.
    const auto frames = sink->frames();
    EXPECT_EQ(std::get<0>(levels.at(0)), 4u);
    // At volume 0.5 the microphone's own level is about twice that of the frame. The factor 1.5
    // lies between that 2 and the 1 that a level taken after the volume would give.
    EXPECT_GT(std::get<1>(levels.at(0)), frames.back()->levelLeft * 1.5);
    stop(*c);
}

TEST_F(AudioCapturerTest, UnknownMicrophoneFailsAndCloseOnlySignals)
{
    auto ctx = std::make_shared<MicContext>();
    ctx->path = "-1";
    AudioCapturer c(1, ctx);
    EXPECT_FALSE(start(c));
    EXPECT_FALSE(c.isWorking());
    c.setAudioDelay(150);
    EXPECT_EQ(c.context()->delayMs, 150);
    // stop() waits for sigClose, so stopWork has to emit it even though the start failed.
    stop(c);
}

}  // namespace
