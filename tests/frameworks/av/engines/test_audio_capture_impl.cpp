// The microphone engine: a generated tone through the simulated capture input, and a
// private PulseAudio daemon's null-sink monitor fed by pacat.

#include "AudioCaptureImpl.h"
#include "EngineTestUtil.h"
#include "PrivatePulse.h"
#include "VnAudioPlatform.h"
#include "VnCaptureInput.h"
#include "VnChildProcess.h"
#include "VnSimCaptureInput.h"
#include "VnTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using vn::test::waitUntil;

namespace {

// What the callback saw: format checks per frame and the left channel's samples.
struct Capture {
    // The callback fills the fields while the test thread polls them. samples() and frequency()
    // lock this mutex themselves and it is not recursive, so calling either with the lock held
    // would deadlock.
    std::mutex mutex;
    int frames = 0;
    bool formatOk = true;
    int64_t firstPts = -1;
    std::vector<int32_t> left;
    void operator()(AVFrame* f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Once one frame has a wrong format the flag stays false, whatever follows.
        formatOk = formatOk && f->sample_rate == 48000 && f->format == AV_SAMPLE_FMT_S32 &&
                   f->ch_layout.nb_channels == 2 && f->time_base.num == 1 && f->time_base.den == 1000;
        if (firstPts < 0)
            firstPts = f->pts;
        // Packed stereo keeps both channels in data[0] as left, right, left, right, so left sample
        // i is at index 2 * i.
        const auto* s = reinterpret_cast<const int32_t*>(f->data[0]);
        for (int i = 0; i < f->nb_samples; ++i)
            left.push_back(s[2 * i]);
        ++frames;
    }
    size_t samples()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return left.size();
    }
    // Rising zero crossings per second of the samples after `skip`.
    double frequency(size_t skip)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int rising = 0;
        // Each sample is compared with the one before it, hence the start at skip + 1. A crossing
        // counts only on the way up, which gives one per period.
        for (size_t i = skip + 1; i < left.size(); ++i)
            rising += left[i - 1] < 0 && left[i] >= 0;
        // For example, 440 crossings in 48000 samples give 440 Hz, and the same 440 in 96000
        // samples give 220. Silence left in the range therefore pulls the result down.
        return rising * 48000.0 / double(left.size() - skip);
    }
};

TEST(AudioCaptureImpl, GeneratedToneComesOutAs48kStereoS32)
{
    av_log_set_level(AV_LOG_FATAL);
    auto backend = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
    backend->addMicrophone("usb:2E7E:1001:SN:mic", 1000);
    auto previous = vn::os::capture::setCaptureInputBackend(backend);
    EngineLog log;
    Capture cap;
    {
        // The inner scope destroys the engine before the simulated backend is replaced and before
        // the samples are measured.
        AudioCaptureImpl e(3);
        e.registerLogCallback(std::ref(log));
        e.registerAudioCallback(std::ref(cap));
        // A missing device name and a negative last argument are both refused, and neither leaves
        // a log line.
        EXPECT_FALSE(e.open(nullptr, 48000, 2, 0));
        EXPECT_FALSE(e.open("usb:2E7E:1001:SN:mic", 48000, 2, -1));
        EXPECT_EQ(log.dump(), "");
        // av_gettime counts microseconds; divided by 1000 it has the unit of the frames' 1/1000
        // time base.
        const int64_t openMs = av_gettime() / 1000;
        ASSERT_TRUE(e.open("usb:2E7E:1001:SN:mic", 48000, 2, 0)) << log.dump();
        EXPECT_EQ(e.getMediaParams().sampleRate, 48000);
        EXPECT_EQ(e.getMediaParams().channels, 2);
        EXPECT_EQ(e.getMediaParams().sampleFormat, AV_SAMPLE_FMT_S32);
        e.startCapture();
        ASSERT_TRUE(waitUntil([&] { return cap.samples() >= 48000; }, 10000)) << log.dump();
        e.stop();
        // Declared after the engine, so the lock is released before the engine's destructor runs,
        // and before frequency() below takes the same mutex.
        std::lock_guard<std::mutex> lock(cap.mutex);
        EXPECT_TRUE(cap.formatOk);
        // Pts are wall-clock ms, from the open on.
        EXPECT_GE(cap.firstPts, openMs);
        EXPECT_LE(std::abs(av_gettime() / 1000 - cap.firstPts), 5000);
        EXPECT_TRUE(log.contains("[LAT-A0] pts="));
    }
    EXPECT_NEAR(cap.frequency(0), 1000.0, 10.0);
    vn::os::capture::setCaptureInputBackend(previous);
}

TEST(AudioCaptureImpl, UnknownMicrophoneIsNotFound)
{
    auto backend = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
    auto previous = vn::os::capture::setCaptureInputBackend(backend);
    EngineLog log;
    AudioCaptureImpl e(1);
    e.registerLogCallback(std::ref(log));
    EXPECT_FALSE(e.open("-1", 48000, 2, 0));
    EXPECT_TRUE(log.contains("not found capture device"));
    EXPECT_FALSE(e.setAudioDelay(100));  // no delay filter without an open
    vn::os::capture::setCaptureInputBackend(previous);
}

// Two seconds of a 1500 Hz sine, mono float at 48 kHz, handed out in real time, then the end.
class PacedSine final : public vn::os::capture::CaptureInputReader {
public:
    // Sizes are in bytes, four for each mono float sample. The result is the number of bytes
    // written or a negative AVERROR code.
    int read(uint8_t* buffer, int size, const std::function<bool()>& interrupted) override
    {
        const auto now = std::chrono::steady_clock::now();
        // The clock starts at the first read, not at construction, so time spent opening the
        // device does not make the first blocks overdue.
        if (next_ == 0)
            start_ = now;
        if (next_ >= kTotal)
            return AVERROR_EOF;
        // A block is at most 480 samples, or 10 ms, and less when the buffer or the rest of the
        // tone is shorter.
        const int n = std::min({size / 4, 480, kTotal - next_});
        // A block is due when its last sample would have been recorded: the first 480 samples
        // after 480 * 1000000 / 48000 = 10000 us. Counting from the start keeps late wake-ups from
        // adding up. The product reaches 96000 * 1000000, too much for 32 bits.
        const auto due = start_ + std::chrono::microseconds(int64_t(next_ + n) * 1000000 / 48000);
        while (std::chrono::steady_clock::now() < due) {
            // Asked on each turn of the wait, so a stop does not have to sit out the block.
            if (interrupted())
                return AVERROR_EXIT;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < n; ++i) {
            // The phase follows the position in the whole tone, so there is no jump between blocks
            // that could add zero crossings.
            const float v = float(0.25 * std::sin(2 * M_PI * 1500.0 * (next_ + i) / 48000.0));
            std::memcpy(buffer + 4 * i, &v, 4);
        }
        next_ += n;
        return 4 * n;
    }

private:
    static constexpr int kTotal = 2 * 48000;
    int next_ = 0;
    std::chrono::steady_clock::time_point start_;
};

TEST(AudioCaptureImpl, AMicrophoneReadFromASourceEndsWithIt)
{
    av_log_set_level(AV_LOG_FATAL);
    auto backend = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
    backend->addScriptedMicrophone("scripted-mic", std::make_shared<PacedSine>(), 48000);
    auto previous = vn::os::capture::setCaptureInputBackend(backend);
    EngineLog log;
    Capture cap;
    std::atomic<bool> stopped{false};
    {
        AudioCaptureImpl e(4);
        e.registerLogCallback(std::ref(log));
        e.registerAudioCallback(std::ref(cap));
        e.registerCaptureStoppedCallback([&] { stopped = true; });
        ASSERT_TRUE(e.open("scripted-mic", 48000, 2, 0)) << log.dump();
        e.startCapture();
        ASSERT_TRUE(waitUntil([&] { return stopped.load(); }, 10000)) << log.dump();
        EXPECT_TRUE(log.contains("End of file reached"));
        e.stop();
    }
    EXPECT_TRUE(cap.formatOk);
    // Every sample of the source, its first ones included.
    EXPECT_EQ(cap.samples(), 2u * 48000u);
    EXPECT_NEAR(cap.frequency(0), 1500.0, 10.0);
    vn::os::capture::setCaptureInputBackend(previous);
}

TEST(AudioCaptureImpl, NullSinkToneComesBackAtItsFrequency)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    auto previousAudio = vn::os::audio::setAudioBackend(nullptr);  // the daemon of this test
    auto previous = vn::os::capture::setCaptureInputBackend(vn::os::capture::makeLinuxCaptureInputBackend());
    // The monitor has to be listed before the open, or the test would race the daemon's start.
    ASSERT_TRUE(waitUntil([] { return vn::os::capture::audioCaptureIndex("vn_test_sink.monitor") >= 0; }, 10000));

    // Four seconds of a 440 Hz tone, 16-bit mono at 48 kHz, played into the null sink.
    QTemporaryDir dir;
    const QString tone = dir.path() + "/tone.raw";
    QByteArray pcm;
    for (int i = 0; i < 48000 * 4; ++i) {
        const int16_t v = int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / 48000.0));
        pcm.append(reinterpret_cast<const char*>(&v), 2);
    }
    QFile f(tone);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pcm);
    f.close();

    EngineLog log;
    Capture cap;
    AudioCaptureImpl e(2);
    e.registerLogCallback(std::ref(log));
    e.registerAudioCallback(std::ref(cap));
    ASSERT_TRUE(e.open("vn_test_sink.monitor", 48000, 2, 0)) << log.dump();
    e.startCapture();
    vn::test::ChildProcess pacat;
    ASSERT_TRUE(pacat.start("pacat", {"--playback", "--device=vn_test_sink", "--raw", "--format=s16le", "--rate=48000",
                                      "--channels=1", tone}));
    // Skip what came before the tone; then a second of it.
    ASSERT_TRUE(waitUntil(
        [&] {
            // At full volume the tone peaks at 12000 * 65536, about 7.9e8 in 32-bit samples, so
            // 1e8 separates it from silence. Samples near the zero crossings stay below that, so
            // 48000 loud ones take a little over a second of tone. The conversion to double comes
            // before abs because the lowest int32 has no positive counterpart.
            std::lock_guard<std::mutex> lock(cap.mutex);
            size_t loud = 0;
            for (int32_t s : cap.left)
                loud += std::abs(double(s)) > 1e8;
            return loud > 48000;
        },
        15000))
        << log.dump();
    e.stop();
    pacat.kill();
    pacat.waitForFinished();
    size_t start = 0;
    {
        // Capture began before pacat did, so the recording opens with silence. This finds the
        // first loud sample; the block then frees the mutex for frequency().
        std::lock_guard<std::mutex> lock(cap.mutex);
        while (start < cap.left.size() && std::abs(double(cap.left[start])) < 1e8)
            ++start;
    }
    EXPECT_TRUE(cap.formatOk);
    // Another 4800 samples, 100 ms, are left out to get past the onset of the tone.
    EXPECT_NEAR(cap.frequency(start + 4800), 440.0, 15.0);
    vn::os::capture::setCaptureInputBackend(previous);
    vn::os::audio::setAudioBackend(previousAudio);
}

}  // namespace
