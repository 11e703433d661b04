// The virtual microphone end to end: the start-up step publishes the device into a private
// PulseAudio daemon, the media controller makes the microphone as the program's media
// step does, and with the virtual device on a simulated microphone's tone comes out of the
// device's monitor at the level of the mix; off, the monitor is silent while the sink stays.
// The microphone keeps its own sample clock on CLOCK_MONOTONIC and the recorder stamps what it
// reads on the same clock, so the delay from capture to the monitor is measured every second.

#include "ControllerThreadTasks.h"
#include "MacVirtualMicrophone.h"
#include "PrivatePulse.h"
#include "VirtualAudioManager.h"
#include "VirtualAudioStartup.h"
#include "VnAudioMixer.h"
#include "VnCaptureInput.h"
#include "VnChildProcess.h"
#include "VnMediaController.h"
#include "VnSimCaptureInput.h"
#include "VnTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

// libpulse's own threads, and Qt's wait conditions destroyed after their last wake-up under
// Qt's futex lock in libQt6Core, which is not built with the tool. Real-time playback: not
// part of the thread-checker stage.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n"
           "race:QWaitCondition::~QWaitCondition\n";
}
#endif

namespace {

constexpr quint32 kMic = 7;
constexpr char kMonitor[] = "VANTREL_VirtualAudio_next_UID.monitor";

// A microphone with its own sample clock on CLOCK_MONOTONIC (steady_clock): sample n is
// taken at origin + n / 44100 s and handed out no earlier, as a device's buffer would; a
// reader more than 0.5 s behind loses the oldest samples, as a device's buffer overruns.
// The signal is a 1 kHz sine of amplitude 0.125 with a white probe 26 dB below it
// (splitmix64 of the sample index modulo 8 s), so the time of every sample can be found
// in what comes out.
class ProbeMicrophone final : public vn::os::capture::CaptureInputReader {
public:
    static constexpr int kRate = 44100;
    static constexpr int64_t kPeriod = 8 * kRate;

    static float sample(int64_t n)
    {
        uint64_t z = uint64_t(n % kPeriod + 1) * 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const double noise = double(z >> 11) * 0x1.0p-53 * 2.0 - 1.0;
        // Uniform noise of half-width b has RMS b / sqrt(3): 0.05 of the sine's RMS.
        const double b = 0.05 * 0.125 / std::sqrt(2.0) * std::sqrt(3.0);
        return float(0.125 * std::sin(2.0 * M_PI * 1000.0 * double(n) / kRate) + b * noise);
    }

    // CLOCK_MONOTONIC nanoseconds of sample 0; 0 before the first read.
    int64_t originNs() const { return origin_.load(); }

    int read(uint8_t* buffer, int size, const std::function<bool()>& interrupted) override
    {
        using namespace std::chrono;
        const auto nowNs = [] { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); };
        if (origin_.load() == 0)
            origin_ = nowNs();
        const int64_t origin = origin_.load();
        const auto dueBytes = [&] { return (nowNs() - origin) * kRate / 1000000000 * 4; };
        // Wait for 10 ms of samples or the room asked for, whichever is less.
        const int64_t want = std::min<int64_t>(size, kRate / 100 * 4);
        while (dueBytes() - pos_ < want) {
            if (interrupted && interrupted())
                return AVERROR_EXIT;
            std::this_thread::sleep_for(milliseconds(2));
        }
        const int64_t due = dueBytes();
        const int64_t behind = due - pos_ - kRate / 2 * 4;
        if (behind > 0)
            pos_ += (behind + 3) / 4 * 4;
        const int n = int(std::min<int64_t>(size, due - pos_));
        for (int i = 0; i < n; ++i) {
            const int64_t byte = pos_ + i;
            const float v = sample(byte / 4);
            uint8_t bytes[4];
            std::memcpy(bytes, &v, 4);
            buffer[i] = bytes[byte % 4];
        }
        pos_ += n;
        return n;
    }

private:
    std::atomic<int64_t> origin_{0};
    int64_t pos_ = 0;  // the next byte handed out; read on the capture thread only
};

struct Tone {
    double rms = -1;
    double level = 0;
    double corr = 0;
    double good = 0;
    double minWin = 0;
    double maxWin = 0;
    double seconds = 0;
    double hz = 0;
    int bursts = -1;
    QString gaps;
    std::vector<double> delaysMs;  // one a second, with a probe microphone's origin
};

// The tone on the device's monitor, as NumPy measures `seconds` of it. The event loop
// turns meanwhile: the microphone's output is set up and closed on this thread.
Tone recordTone(double seconds, int64_t probeOriginNs = 0)
{
    vn::test::ChildProcess recorder;
    QStringList args{VN_VIRTUAL_MIC_TONE, kMonitor, QString::number(seconds)};
    if (probeOriginNs > 0)
        args << QString::number(probeOriginNs);
    if (!recorder.start("/usr/bin/python3", args))
        return {};
    vn::test::waitUntil([&] { return !recorder.running(); }, int(seconds * 1000) + 20000);
    recorder.waitForFinished();
    const QString out = QString::fromUtf8(recorder.readAllStandardOutput());
    Tone t;
    const auto m =
        QRegularExpression(R"(rms (\S+) level (\S+) corr (\S+) good (\S+) minwin (\S+) maxwin (\S+) seconds (\S+) )"
                           R"(hz (\S+) bursts (\d+) gaps (.*?)(?: delays (\S+))?$)")
            .match(out);
    if (m.hasMatch()) {
        t = {m.captured(1).toDouble(),
             m.captured(2).toDouble(),
             m.captured(3).toDouble(),
             m.captured(4).toDouble(),
             m.captured(5).toDouble(),
             m.captured(6).toDouble(),
             m.captured(7).toDouble(),
             m.captured(8).toDouble(),
             m.captured(9).toInt(),
             m.captured(10),
             {}};
        for (const QString& d : m.captured(11).split(',', Qt::SkipEmptyParts))
            t.delaysMs.push_back(d == QLatin1String("nan") ? NAN : d.toDouble());
    } else if (out.startsWith("rms 0")) {
        t.rms = 0;
    }
    return t;
}

// What the mix carried meanwhile: its level, and the runs of blocks that break the tone
// (a block below 0.9 of the level, or a step in pts other than one block), runs more
// than 0.5 s apart counted apart; a 100 ms window of five blocks whose correlation with
// the best 1 kHz sine is 0.99 or less breaks it too (the mixer's own corrections move its
// pitch now and then, and the device carries what it is given).
struct Mix {
    double rms = -1;
    double level = -1;  // RMS of the blocks that carry the tone
    int bursts = 0;
    int blocks = 0;
};
Mix mixSince(vn::FrameStream& tap)
{
    std::vector<std::pair<int64_t, double>> blocks;  // pts, RMS of the left channel
    std::vector<std::vector<double>> samples;        // the left channel of each block
    vn::FramePointer f;
    const char* dump = std::getenv("VN_VMIC_MIX");
    std::ofstream out;
    static int dumps = 0;
    if (dump)
        out.open(std::string(dump) + "." + std::to_string(dumps++), std::ios::binary);
    while (tap.queue().tryPop(f)) {
        const auto* s = reinterpret_cast<const int32_t*>(f->frame->data[0]);
        double sum = 0;
        samples.emplace_back(size_t(f->frame->nb_samples));
        for (int i = 0; i < f->frame->nb_samples; ++i) {
            samples.back()[size_t(i)] = double(s[2 * i]) / 2147483648.0;
            sum += std::pow(double(s[2 * i]) / 2147483648.0, 2);
            if (dump) {
                const float v = float(double(s[2 * i]) / 2147483648.0);
                out.write(reinterpret_cast<const char*>(&v), 4);
            }
        }
        blocks.emplace_back(f->pts, std::sqrt(sum / f->frame->nb_samples));
    }
    Mix m;
    m.blocks = int(blocks.size());
    if (blocks.empty())
        return m;
    double sum = 0;
    for (const auto& b : blocks)
        sum += b.second * b.second;
    m.rms = std::sqrt(sum / double(blocks.size()));
    double played = 0;
    int count = 0;
    for (const auto& b : blocks)
        if (b.second >= 0.9 * m.rms) {
            played += b.second * b.second;
            ++count;
        }
    m.level = count ? std::sqrt(played / count) : 0.0;
    // Over whole periods (48 samples at 48 kHz) sine, cosine and a constant are orthogonal:
    // the fit's energy is N/2 (a^2 + b^2), its residual what remains of the varying part.
    // A block may be a sample longer or shorter where a compensator works: a window a few
    // samples off whole periods moves the fit far less than 0.99 can tell.
    std::vector<bool> offPitch(blocks.size(), false);
    for (size_t w = 0; w + 5 <= blocks.size(); w += 5) {
        double sy = 0, syy = 0, ss = 0, sc = 0;
        int64_t n = 0;
        for (size_t b = w; b < w + 5; ++b)
            for (double y : samples[b]) {
                const double ph = 2.0 * M_PI * 1000.0 * double(n++) / 48000.0;
                sy += y;
                syy += y * y;
                ss += y * std::sin(ph);
                sc += y * std::cos(ph);
            }
        const double N = double(n);
        const double varying = syy - sy * sy / N;
        const double fitted = 2.0 / N * (ss * ss + sc * sc);
        const double r = varying > 0 ? std::sqrt(std::clamp(fitted / varying, 0.0, 1.0)) : 0.0;
        if (r <= 0.99)
            for (size_t b = w; b < w + 5; ++b)
                offPitch[b] = true;
    }
    int64_t lastBreak = INT64_MIN;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const bool broken =
            offPitch[i] || blocks[i].second < 0.9 * m.rms || (i > 0 && blocks[i].first - blocks[i - 1].first != 20);
        if (!broken)
            continue;
        if (lastBreak == INT64_MIN || blocks[i].first - lastBreak > 500)
            ++m.bursts;
        lastBreak = blocks[i].first;
    }
    return m;
}

bool deviceSinkListed()
{
    for (const QString& line : pactlOutput({"list", "short", "sinks"}).split('\n', Qt::SkipEmptyParts))
        if (line.split('\t').value(1) == "VANTREL_VirtualAudio_next_UID")
            return true;
    return false;
}

// The whole scenario; the delay's movement over the 30 s is judged only when asked.
void runVirtualMicrophone(bool judgeDelayMovement)
{
    vn::test::LogCapture log;
    vn::test::PrivateHome home;
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    av_log_set_level(AV_LOG_FATAL);

    // The speakers are a null sink, which takes a new stream only when it next wakes (up to
    // 2 s while idle); a listener at a short latency keeps it awake, as a sound card is.
    vn::test::ChildProcess speakerListener;
    ASSERT_TRUE(speakerListener.start(
        "/bin/sh", {"-c", "exec parec -d vn_test_sink.monitor --latency-msec=10 --format=s16le > /dev/null"}));

    // Published for the run: the step's stop, at the end, unloads it.
    auto publish = vaudio_startup::virtualAudioDevice();
    ASSERT_TRUE(publish.start());
    struct StopAtEnd {
        vn::startup::Step& step;
        ~StopAtEnd() { step.stop(); }
    } stopAtEnd{publish};
    ASSERT_TRUE(vn::test::waitUntil(deviceSinkListed, 10000));

    auto backend = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
    const auto previous = vn::os::capture::setCaptureInputBackend(backend);
    auto mic = std::make_shared<ProbeMicrophone>();
    backend->addScriptedMicrophone("mic-tone", mic, ProbeMicrophone::kRate);

    VnMediaController::resetVirtualMicrophoneStartedForTest();
    VnMediaController::setVirtualMicrophoneFactory(&vnMakeVirtualMicrophone);
    VnMediaController::Hooks hooks;
    hooks.micDeviceUid = [](quint32 i) { return i == kMic ? QStringLiteral("mic-tone") : QStringLiteral("-1"); };
    auto c = std::make_unique<VnMediaController>(std::move(hooks));
    ASSERT_TRUE(vn::test::waitUntil([&] { return c->isReady(); }));
    ASSERT_NE(c->virtualMicrophone(), nullptr);

    std::mutex m;
    std::vector<bool> started;
    QObject::connect(
        c.get(), &VnMediaController::startAudioCapturerDone, c.get(),
        [&](bool ok, uint) {
            std::lock_guard<std::mutex> g(m);
            started.push_back(ok);
        },
        Qt::DirectConnection);
    auto tap = std::make_shared<vn::FrameStream>();
    tap->setCapacity(100000);
    (new OnControllerThread(*c))->run([&] {
        c->setOutputVolumePercent(100);
        c->mixer()->insertAudioSender(vn::FrameSenderPointer(tap));
        c->createAudioCapturerSlot(kMic);
    });
    ASSERT_TRUE(vn::test::waitUntil([&] {
        std::lock_guard<std::mutex> g(m);
        return !started.empty();
    }));
    {
        std::lock_guard<std::mutex> g(m);
        ASSERT_TRUE(started[0]);
    }
    (new OnControllerThread(*c))->run([&] { c->enableVirtualDevice(true); });
    ASSERT_TRUE(vn::test::waitUntil([&] { return log.contains("Virtual microphone device found"); }, 20000));

    // 30 s of the tone after it started: one sine at the level the mix carries. The mix
    // itself breaks where its monitor player ran dry and the mixer re-anchored it. The
    // device's sink takes a new stream when it next wakes (up to 2.5 s), and the output
    // then plays half a second of silence: the recording leaves room for both.
    mixSince(*tap);
    ASSERT_GT(mic->originNs(), 0);
    auto& output = VirtualAudioManager::shared();
    const auto before = output.counters();
    output.setTracing(true);
    Tone on = recordTone(34.0, mic->originNs());
    output.setTracing(false);
    const Mix mix = mixSince(*tap);
    const auto after = output.counters();
    std::cout << "output queue: " << after.enqueued - before.enqueued << " queued, "
              << after.droppedAtCap - before.droppedAtCap << " dropped at the cap, " << after.renders - before.renders
              << " renders, " << after.shortRenders - before.shortRenders << " short by "
              << after.missingBytes - before.missingBytes << " bytes; trimmed at start " << after.trimmedAtStart
              << "\n";
    if (const char* path = std::getenv("VN_VMIC_TRACE")) {
        std::ofstream f(path);
        for (const auto& e : output.trace())
            f << e.ns << ' ' << e.bytes << ' ' << e.filled << ' ' << e.level << '\n';
    }
    ASSERT_GT(mix.blocks, 1500);
    ASSERT_GT(mix.rms, 0.01) << "the mix carries the tone";
    EXPECT_GE(on.seconds, 30.0);
    // The pitch is measured over the seconds without a gap, so a broken mix keeps it too.
    EXPECT_NEAR(on.hz, 1000.0, 1.0) << "the mix broke " << mix.bursts << " times";
    EXPECT_NEAR(on.level, mix.level, 0.01 * mix.level);
    EXPECT_LT(on.maxWin, 1.1);
    // With a steady mix the monitor carries it without a gap; where the mix itself broke
    // the monitor's runs are reported, not judged.
    // From the microphone's sample clock to the monitor: under 250 ms, and the mean of the
    // last 5 s within 10 ms of the first 5 s. A second with a gap has no delay (NaN), and so
    // has one where the line's compensator takes off the lead the line started with (its
    // pitch moves by up to 0.5 %, which smears the probe): the first 5 s begin at the first
    // measured second, and that correction is over within the first 10 s.
    ASSERT_GE(on.delaysMs.size(), 30u);
    const auto firstMeasured =
        std::find_if(on.delaysMs.begin(), on.delaysMs.end(), [](double d) { return std::isfinite(d); });
    const auto mean5 = [](auto first) {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < 5; ++i)
            if (std::isfinite(first[i])) {
                sum += first[i];
                ++n;
            }
        return n ? sum / n : NAN;
    };
    const double late = mean5(on.delaysMs.end() - 5);
    std::ostringstream delays;
    int measured = 0;
    for (double d : on.delaysMs) {
        delays << d << ' ';
        measured += std::isfinite(d);
    }
    std::cout << "delays from the microphone to the monitor (ms): " << delays.str() << "\n"
              << "tone: " << on.seconds << " s, level " << on.level << " (mix " << mix.level << "), " << on.hz
              << " Hz, lowest 100 ms correlation " << on.corr << ", lowest 10 ms level " << on.minWin << ", mix breaks "
              << mix.bursts << "\n";
    ASSERT_LT(firstMeasured - on.delaysMs.begin(), 10) << "no delay measured in the first 10 s: " << delays.str();
    const double early = mean5(firstMeasured);
    for (double d : on.delaysMs) {
        if (std::isfinite(d)) {
            EXPECT_LT(d, 250.0) << delays.str();
        }
    }
    EXPECT_GT(early, 0.0) << delays.str();
    EXPECT_GT(late, 0.0) << delays.str();
    if (mix.bursts == 0) {
        EXPECT_GT(on.corr, 0.99);
        EXPECT_GT(on.minWin, 0.9) << "a gap in the tone: " << on.gaps.toStdString();
        EXPECT_EQ(measured, int(on.delaysMs.size())) << delays.str();
        if (judgeDelayMovement) {
            EXPECT_NEAR(late, early, 10.0) << delays.str();
        }
    } else {
        std::cout << "the mix broke " << mix.bursts << " times; the monitor's gap runs: " << on.bursts << " ("
                  << on.gaps.toStdString() << ")\n";
    }

    (new OnControllerThread(*c))->run([&] { c->enableVirtualDevice(false); });
    Tone off;
    EXPECT_TRUE(vn::test::waitUntil([&] { return (off = recordTone(1.5)).rms == 0; }, 30000)) << off.rms;
    EXPECT_TRUE(deviceSinkListed());
    EXPECT_GT(mixSince(*tap).rms, 0.01) << "the mix goes on without the device";

    (new OnControllerThread(*c))->run([&] { c->mixer()->removeAudioSender(vn::FrameSenderPointer(tap)); });
    c->shutdown();
    c.reset();
    speakerListener.terminate();
    speakerListener.waitForFinished();
    VnMediaController::setVirtualMicrophoneFactory({});
    vn::os::capture::setCaptureInputBackend(previous);
}

}  // namespace

TEST(VirtualMicEndToEnd, TheMicrophoneToneComesOutOfTheDeviceMonitor)
{
    runVirtualMicrophone(false);
}

// The same scenario judging the delay's movement; judged only over a steady mix (the mix
// itself may break now and then on a busy machine).
TEST(VirtualMicEndToEnd, TheDelayMovesLessThan10msOverThirtySeconds)
{
    runVirtualMicrophone(true);
}
