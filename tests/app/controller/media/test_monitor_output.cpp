// The monitor output: a real QAudioSink on the null sink of a private PulseAudio
// daemon (parec records what it played, sox measures it), a scripted sink for the
// failure paths on a manual clock, and drain mode without any audio server.
#include "AvGlobalProperties.h"
#include "PrivatePulse.h"
#include "VnGlobalSignalSlot.h"
#include "VnQaudioOutput.h"
#include "VnTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulsecommon-16.1.so\n"
           "race:libpulse.so.0\n";
}
#endif

namespace {
constexpr int kFrameBytes = 7680;

// 20 ms blocks of a continuous 1 kHz tone at half of full scale, bus format.
class Tone {
public:
    vn::FramePointer next()
    {
        auto f = std::make_shared<vn::Frame>();
        f->kind = vn::Frame::AUDIO;
        AVFrame* av = av_frame_alloc();
        av->format = AV_SAMPLE_FMT_S32;
        av->sample_rate = 48000;
        av->nb_samples = 960;
        av_channel_layout_default(&av->ch_layout, 2);
        av_frame_get_buffer(av, 1);
        auto* s = reinterpret_cast<int32_t*>(av->data[0]);
        for (int i = 0; i < 960; ++i, ++n_)
            s[2 * i] = s[2 * i + 1] = int32_t(0.5 * 2147483647.0 * std::sin(2 * M_PI * 1000.0 * double(n_) / 48000.0));
        av->pts = n_ / 48;
        f->frame = av;
        f->ownsSamples = false;
        return f;
    }

private:
    int64_t n_ = 0;
};

// A sink that plays nothing; tests script its states.
class ScriptedSink : public VnMonitorSink {
public:
    using VnMonitorSink::VnMonitorSink;
    // Qt's PulseAudio sink runs the event loop in its destructor; so does this one, with
    // a call just posted to the output, as the mixer's thread posts one every block.
    ~ScriptedSink() override
    {
        if (!pumpOnDelete_)
            return;
        if (parent())
            QMetaObject::invokeMethod(
                parent(), [] {}, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    void start(QIODevice* device) override
    {
        device_ = device;
        state_ = accept_ ? QAudio::ActiveState : QAudio::StoppedState;
        error_ = accept_ ? QAudio::NoError : QAudio::OpenError;
    }
    void stop() override { setState(QAudio::StoppedState, QAudio::NoError); }
    void reset() override { state_ = QAudio::StoppedState; }
    QAudio::State state() const override { return state_; }
    QAudio::Error error() const override { return error_; }
    void setBufferSize(qsizetype) override {}
    void setVolume(qreal v) override { volume_ = v; }
    qreal volume() const override { return volume_; }
    qint64 processedUSecs() const override { return processedUs_; }

    void setState(QAudio::State s, QAudio::Error e)
    {
        state_ = s;
        error_ = e;
        emit stateChanged(s);
    }
    void underrun(qint64 processedUs)
    {
        processedUs_ = processedUs;
        setState(QAudio::ActiveState, QAudio::NoError);
        setState(QAudio::IdleState, QAudio::UnderrunError);
    }

    bool accept_ = true;
    bool pumpOnDelete_ = false;
    QAudioFormat format_;

private:
    QIODevice* device_ = nullptr;
    QAudio::State state_ = QAudio::StoppedState;
    QAudio::Error error_ = QAudio::NoError;
    qreal volume_ = 1.0;
    qint64 processedUs_ = 0;
};

struct Scripted {
    // rejectFirst: the first format offered fails to start.
    explicit Scripted(vn::Clock clock, bool rejectFirst = false, bool pumpOnDelete = false)
        : output(nullptr, clock,
                 [this, rejectFirst, pumpOnDelete](const QAudioDevice&, const QAudioFormat& f, QObject* p) {
                     auto* s = new ScriptedSink(p);
                     s->format_ = f;
                     s->pumpOnDelete_ = pumpOnDelete;
                     s->accept_ = !(rejectFirst && made == 0);
                     ++made;
                     return s;
                 })
    {
        output.setXrunCallback([this](XrunType t) { (t == UNDERRUN ? underruns : overruns)++; });
    }
    ScriptedSink* sink() const { return static_cast<ScriptedSink*>(output.sink()); }
    // Plays blocks until the start check has started a sink.
    bool revive()
    {
        return vn::test::waitUntil([&] {
            if (!output.isRunning())
                output.play(tone.next());
            return output.isRunning();
        });
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    int made = 0;
    int underruns = 0;
    int overruns = 0;
    Tone tone;
    VnQaudioOutput output;
};
}  // namespace

TEST(VnQaudioOutput, PlaysTheMixOnTheNullSinkAtItsPace)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    AvGlobalProperties::instance()->set(AvKey::MonitoringEnabled, true);
    // The recorder first: a null sink nobody records renders in blocks of seconds. It runs
    // until the test stops it, so a slow start of the server or the sink shortens nothing.
    QTemporaryDir dir;
    const QString raw = dir.filePath("monitor.raw");
    const QString pidFile = dir.filePath("parec.pid");
    std::atomic<bool> done{false};
    std::thread recorder([&] {
        runProgram("sh", {"-c", "echo $$ > '" + pidFile +
                                    "'; exec timeout -s INT 60 parec -d vn_test_sink.monitor --raw --format=s32le "
                                    "--rate=48000 --channels=2 --latency-msec=10 > '" +
                                    raw + "'"});
        done = true;
    });
    // Stops the recorder (timeout hands the interrupt on to parec) and joins it on every way out.
    const auto stopRecorder = [&] {
        vn::test::waitUntil([&] { return done.load() || QFileInfo(pidFile).size() > 0; });
        QFile f(pidFile);
        if (!done.load() && f.open(QIODevice::ReadOnly)) {
            const pid_t pid = pid_t(f.readAll().trimmed().toLong());
            if (pid > 0)
                ::kill(pid, SIGINT);
        }
    };
    struct Joiner {
        std::function<void()> stop;
        std::thread& t;
        ~Joiner()
        {
            if (t.joinable()) {
                stop();
                t.join();
            }
        }
    } joiner{stopRecorder, recorder};
    ASSERT_TRUE(vn::test::waitUntil(
        [&] {
            return !pactlOutput({"list", "short", "source-outputs"}).isEmpty();
        },
        15000));

    VnQaudioOutput output;
    std::atomic<int> requests{0};
    output.setMixerRequestCallback([&] { ++requests; });
    Tone tone;
    output.play(tone.next());
    output.play(tone.next());
    QCoreApplication::processEvents();
    EXPECT_EQ(output.sink(), nullptr);  // 15360 bytes: below the watermark
    EXPECT_FALSE(output.isRunning());
    output.play(tone.next());
    ASSERT_TRUE(vn::test::waitUntil([&] { return output.isRunning(); }, 15000));
    ASSERT_NE(output.sink(), nullptr);
    EXPECT_DOUBLE_EQ(output.sink()->volume(), 1.0);

    // Every request gets the next block, as the mixer would answer, for 2.5 s of playing.
    int answered = 0;
    auto feed = [&] {
        while (answered < requests.load()) {
            output.play(tone.next());
            ++answered;
        }
    };
    QElapsedTimer playing;
    playing.start();
    vn::test::waitUntil(
        [&] {
            feed();
            return playing.elapsed() >= 2500;
        },
        15000);
    stopRecorder();
    EXPECT_TRUE(vn::test::waitUntil(
        [&] {
            feed();
            return done.load();
        },
        15000));
    recorder.join();
    const int requested = requests.load();

    QString stat;
    // Leading and trailing silence cut off: what the monitor played.
    runProgram("sh",
               {"-c", "sox -t raw -r 48000 -c 2 -b 32 -e signed '" + raw +
                          "' -n silence 1 0.005 1% reverse silence 1 0.005 1% reverse stat 2>&1"},
               &stat);
    const auto value = [&](const QString& key) {
        const QRegularExpression re(key + R"(:\s+(-?[0-9.]+))");
        const auto m = re.match(stat);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    const double seconds = value("Length \\(seconds\\)");
    ASSERT_GT(seconds, 0.5) << stat.toStdString();
    // The level of the tone (RMS of a sine at 0.5), without gaps of silence.
    EXPECT_NEAR(value("RMS     amplitude"), 0.5 / std::sqrt(2.0), 0.01) << stat.toStdString();
    // One request per 20 ms that the speaker played.
    const double perBlock = double(requested) / (seconds / 0.02);
    EXPECT_NEAR(perBlock, 1.0, 0.15) << requested << " requests, " << seconds << " s";

    // Muted: silent, yet the sink keeps pulling.
    output.setMute(true);
    EXPECT_DOUBLE_EQ(output.sink()->volume(), 0.0);
    const int before = requests.load();
    EXPECT_TRUE(vn::test::waitUntil([&] {
        feed();
        return requests.load() >= before + 5;
    }));
    EXPECT_TRUE(output.isRunning());
}

TEST(VnQaudioOutput, OverrunsReportedAtMostEvery500Ms)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started());
    vn::ManualClock clock(100000);
    Scripted s(clock);
    ASSERT_TRUE(s.revive());
    while (s.output.pullBufferFrameCount() < 7)
        ASSERT_EQ(s.output.play(s.tone.next()), kFrameBytes);
    vn::test::LogCapture log;
    EXPECT_EQ(s.output.play(s.tone.next()), 0);
    EXPECT_EQ(s.overruns, 1);
    EXPECT_EQ(s.output.play(s.tone.next()), 0);
    clock.advance(499);
    EXPECT_EQ(s.output.play(s.tone.next()), 0);
    EXPECT_EQ(s.overruns, 1);
    clock.advance(1);
    EXPECT_EQ(s.output.play(s.tone.next()), 0);
    EXPECT_EQ(s.overruns, 2);
    EXPECT_EQ(log.count("[VnQaudioOutput] XRUN(Overrun) triggered | dropCount:"), 2);
    EXPECT_EQ(log.count("[VnQaudioOutput] write overflow (non-blocking drop)"), 1);
}

TEST(VnQaudioOutput, RejectedFirstFormatFallsBackToTheSecond)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started());
    vn::ManualClock clock(0);
    Scripted s(clock, true);
    const auto candidates = s.output.candidateFormats();
    ASSERT_GE(candidates.size(), 2);
    vn::test::LogCapture log;
    ASSERT_TRUE(s.revive());
    EXPECT_EQ(log.count("Monitor format failed:", QtWarningMsg), 1);
    EXPECT_EQ(s.made, 2);
    EXPECT_EQ(s.sink()->format_, candidates[1]);
    EXPECT_EQ(s.output.candidateFormats(), candidates.mid(1));
}

// A sink dropped while several starts are queued: its destructor runs them, and none may
// wait for a lock its own thread holds.
TEST(VnQaudioOutput, ASinkRunningTheEventLoopAsItGoesDoesNotHangTheThread)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started());
    vn::ManualClock clock(0);
    Scripted s(clock, true, true);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // Only bounds the failing case: a hung thread cannot report.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> l(m);
        if (!cv.wait_for(l, std::chrono::seconds(60), [&] { return done; })) {
            std::fprintf(stderr, "the output's thread hung while a sink was deleted\n");
            std::_Exit(1);
        }
    });
    for (int i = 0; i < 12; ++i)
        s.output.play(s.tone.next());
    EXPECT_TRUE(vn::test::waitUntil([&] {
        if (!s.output.isRunning())
            s.output.play(s.tone.next());
        return s.output.isRunning();
    }));
    EXPECT_EQ(s.made, 2);
    {
        std::lock_guard<std::mutex> l(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
}

TEST(VnQaudioOutput, SinkStormEntersAtTheSixthAndRebuildsWithBackoff)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started());
    vn::ManualClock clock(10000);
    Scripted s(clock);
    vn::test::LogCapture log;
    const auto rebuilds = [&] { return log.count("[SINK-STORM] rebuilding audio sink"); };
    const auto resets = [&] { return log.count("[VnQaudioOutput] stopAndReset | watermark:"); };
    const auto underrun = [&](qint64 processedUs) {
        if (!s.output.isRunning()) {
            ASSERT_TRUE(s.revive());
        }
        s.sink()->underrun(processedUs);
        s.settle();
    };
    // A gap of 2.5 s breaks the chain.
    underrun(0);
    clock.advance(2500);
    for (int i = 0; i < 5; ++i) {
        underrun(0);
        clock.advance(1000);
    }
    EXPECT_EQ(s.underruns, 6);
    EXPECT_FALSE(s.output.isStorm());
    underrun(0);  // sixth of the chain
    EXPECT_TRUE(s.output.isStorm());
    EXPECT_EQ(s.underruns, 6);
    EXPECT_EQ(rebuilds(), 1);
    EXPECT_EQ(resets(), 1);
    EXPECT_EQ(log.count("[SINK-STORM] entered: consecutive zero-consume underruns: 6"), 1);
    EXPECT_EQ(s.output.sink(), nullptr);  // the queued init dropped it

    // Rebuilds 5 s, 25 s, then 30 s after the previous one; resets every time.
    qint64 sinceRebuild = 0;
    for (const qint64 wait : {5000, 25000, 30000, 30000}) {
        clock.advance(wait - 1 - sinceRebuild);
        underrun(0);
        EXPECT_EQ(s.output.isStorm(), true);
        const int before = rebuilds();
        clock.advance(1);
        underrun(0);
        EXPECT_EQ(rebuilds(), before + 1) << wait;
        sinceRebuild = 0;
    }
    EXPECT_EQ(s.output.rebuildBackoffMs(), 30000);
    EXPECT_EQ(resets(), 9);
    EXPECT_EQ(s.underruns, 6);

    // Real playback ends the storm and is reported.
    underrun(60000);
    EXPECT_FALSE(s.output.isStorm());
    EXPECT_EQ(s.output.rebuildBackoffMs(), 1000);
    EXPECT_EQ(s.underruns, 7);
}

TEST(VnQaudioOutput, WatermarkRules)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started());
    vn::ManualClock clock(0);
    Scripted s(clock);
    auto& o = s.output;
    struct Case {
        bool network;
        uint32_t devices;
        uint32_t depth;
    };
    for (const Case c : {Case{false, 1, 3}, Case{false, 2, 4}, Case{true, 5, 3}}) {
        o.resetWatermarkDepth(c.network, c.devices);
        EXPECT_EQ(o.watermarkDepth(), c.depth);
    }
    {
        vn::test::LogCapture log;
        o.resetWatermarkDepth(true, 1);
        EXPECT_EQ(log.count("Watermark reset"), 0);
    }
    o.resetWatermarkDepth(false, 2);
    vn::test::LogCapture log;
    o.increaseWatermark();
    EXPECT_EQ(o.watermarkDepth(), 4u);
    EXPECT_EQ(log.count("[VnQaudioOutput] Watermark increased: 4 -> 4 | max: 4 | device: USB"), 1);
    o.resetBuffer(10u);
    EXPECT_EQ(o.pullBufferCapacity(), 76801u);
    EXPECT_EQ(log.count("[AudioPullDevice] Watermark set to 30720 bytes"), 1);
    o.increaseWatermark();
    EXPECT_EQ(o.watermarkDepth(), 4u);
    EXPECT_EQ(log.count("| max: 4 | device: NET"), 1);
    o.resetBuffer(2u);
    EXPECT_EQ(log.count("[AudioPullDevice] Watermark set to 7680 bytes"), 1);  // min(2 - 1, 4) frames
}

TEST(VnQaudioOutput, WithoutAudioServerDrainsAtTheMixersPace)
{
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    qputenv("HOME", dir.path().toUtf8());
    qputenv("PULSE_SERVER", ("unix:" + dir.path() + "/none").toUtf8());
    QSignalSpy unavailable(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::macMonitorUnavailableChanged);
    VnQaudioOutput output;
    std::atomic<int> requests{0};
    output.setMixerRequestCallback([&] { ++requests; });
    Tone tone;
    int written = 0;
    for (int i = 0; i < 3; ++i)
        written += output.play(tone.next());
    ASSERT_TRUE(vn::test::waitUntil([&] { return output.isUnavailable(); }));
    ASSERT_EQ(unavailable.count(), 1);
    EXPECT_TRUE(unavailable.at(0).at(0).toBool());
    EXPECT_EQ(output.sink(), nullptr);
    // Answer every request; what the timer consumed matches the requests made.
    int answered = 0;
    ASSERT_TRUE(vn::test::waitUntil([&] {
        while (answered < requests.load()) {
            written += output.play(tone.next());
            ++answered;
        }
        return requests.load() >= 20;
    }));
    const int consumed = (written - int(output.pullBufferDepthF() * kFrameBytes)) / kFrameBytes;
    EXPECT_NEAR(consumed, requests.load(), 3);
    EXPECT_FALSE(output.isRunning());
}
