// Monitoring through the media controller: a simulated microphone's tone goes through the
// audio bus to the speaker, here the null sink of a private PulseAudio daemon that parec
// records; sox measures what was played.

#include "ControllerThreadTasks.h"
#include "PrivatePulse.h"
#include "VnCaptureInput.h"
#include "VnMediaController.h"
#include "VnSimCaptureInput.h"
#include "VnTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <memory>
#include <mutex>
#include <vector>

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

// RMS amplitude of 2 s of the null sink's monitor.
double recordedRms(const QTemporaryDir& dir, const QString& name)
{
    const QString raw = dir.filePath(name);
    runProgram("sh", {"-c", "timeout -s INT 2 parec -d vn_test_sink.monitor --raw --format=s32le --rate=48000 "
                            "--channels=2 --latency-msec=10 > '" +
                                raw + "'"});
    QString stat;
    runProgram("sh", {"-c", "sox -t raw -r 48000 -c 2 -b 32 -e signed '" + raw + "' -n stat 2>&1"}, &stat);
    const auto m = QRegularExpression(R"(RMS\s+amplitude:\s+([0-9.]+))").match(stat);
    return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
}

}  // namespace

TEST(MediaMonitoringTest, MonitoringPlaysTheMicrophoneAndOffMutesIt)
{
    PrivatePulse pulse;
    ASSERT_TRUE(pulse.started()) << "no pulseaudio daemon (scripts/install-deps.sh installs it)";
    av_log_set_level(AV_LOG_FATAL);
    auto backend = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
    const auto previous = vn::os::capture::setCaptureInputBackend(backend);
    backend->addMicrophone("mic-tone", 1000);

    VnMediaController::Hooks hooks;
    hooks.micDeviceUid = [](quint32 i) { return i == kMic ? QStringLiteral("mic-tone") : QStringLiteral("-1"); };
    auto c = std::make_unique<VnMediaController>(std::move(hooks));
    ASSERT_TRUE(vn::test::waitUntil([&] { return c->isReady(); }));

    std::mutex m;
    std::vector<bool> started;
    QObject::connect(
        c.get(), &VnMediaController::startAudioCapturerDone, c.get(),
        [&](bool ok, uint) {
            std::lock_guard<std::mutex> g(m);
            started.push_back(ok);
        },
        Qt::DirectConnection);
    // Requests reach the controller's thread through an inbox the race checker can see.
    auto* tasks = new OnControllerThread(*c);
    tasks->post([p = c.get()] { p->createAudioCapturerSlot(kMic); });
    ASSERT_TRUE(vn::test::waitUntil([&] {
        std::lock_guard<std::mutex> g(m);
        return !started.empty();
    }));
    {
        std::lock_guard<std::mutex> g(m);
        ASSERT_TRUE(started[0]);
    }

    QTemporaryDir dir;
    tasks->post([p = c.get()] { p->enableMonitoring(true); });
    double rms = -1;
    EXPECT_TRUE(vn::test::waitUntil([&] { return (rms = recordedRms(dir, "on.raw")) > 0.01; }, 40000)) << rms;

    tasks->post([p = c.get()] { p->enableMonitoring(false); });
    // Monitoring off: the sink hears silence once what was queued has played.
    EXPECT_TRUE(vn::test::waitUntil([&] { return (rms = recordedRms(dir, "off.raw")) < 0.0005; }, 40000)) << rms;

    c->shutdown();
    c.reset();
    vn::os::capture::setCaptureInputBackend(previous);
}
