// The PTZ view model's tracking-report handler (mapping, smoothing, emission of the
// frame) beside one queued delivery of the same report signal, in one run. The camera
// reports 30 times a second, so a report that costs no more than the queued hop that
// brings it to the GUI thread is far within budget. Counters: handler_ns, queued_ns,
// ratio (bar: at or below 1.0) and latency_lines, the "[VizaLatency]" lines written at
// the default log level (bar: 0).
#include "FakePtzPeers.h"
#include "PtzDeviceOptVM.h"
#include "RegistryFakes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

std::atomic<int> latencyLines{0};

void countLatency(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QLatin1String("[VizaLatency]")))
        ++latencyLines;
}

// Receives the report queued, as the GUI thread does from another thread.
class Sink : public QObject {
public:
    int received = 0;
    void onReport(QString, ObjectTrackMode, quint8, float, float, float, float, float) { ++received; }
};

void BM_TrackReport(benchmark::State& state)
{
    RegistryFixture fx;
    VideoDeviceManage& registry = fx.make();
    fx.installAll(registry);
    VideoDeviceInfo d = makeDevice("R47", 0x0116, 1, 1, 4);
    FirmwareConfig f;
    f.setFirmwareVersion2("1.1.1");
    d.setFirmwareConfig(f);
    DeviceCtrlConfig c;
    c.deviceMode = DeviceMode::Manual;
    d.setDeviceCtrlConfig(c);
    registry.addVideoDevice(d);
    registry.setControlledDevice({"R47", 4});
    fx.advance(500);
    FakePtzPeers peers;
    AvDeviceInfo* info = peers.addPreview("R47");
    info->set_rotation(90);
    info->set_ptzX(0.1f);
    info->set_ptzY(0.1f);
    info->set_ptzW(0.8f);
    info->set_ptzH(0.8f);
    PtzDeviceOptVM vm(&registry, &peers, fx.clock.clock());
    vm.confirmVizaTrackTarget(0.3, 0.3, 0.2, 0.2);
    int frames = 0;
    QObject::connect(&vm, &PtzDeviceOptVM::sigVizaTrackingResult, [&frames] { ++frames; });

    Sink sink;
    FakePtzPeers queuedPeers;
    QObject::connect(&queuedPeers, &PtzPeers::objectTrackReport, &sink, &Sink::onReport, Qt::QueuedConnection);

    latencyLines = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countLatency);
    using Clock = std::chrono::steady_clock;
    Clock::duration handler{}, queued{};
    qint64 reports = 0;
    float jitter = 0.0f;
    for (auto _ : state) {
        jitter = jitter > 0.02f ? 0.0f : jitter + 0.001f;
        const auto t0 = Clock::now();
        emit peers.objectTrackReport("R47", ObjectTrackMode(1), 1, 0.3f + jitter, 0.3f, 0.2f, 0.2f, 0.9f);
        const auto t1 = Clock::now();
        emit queuedPeers.objectTrackReport("R47", ObjectTrackMode(1), 1, 0.3f + jitter, 0.3f, 0.2f, 0.2f, 0.9f);
        QCoreApplication::sendPostedEvents(&sink, QEvent::MetaCall);
        const auto t2 = Clock::now();
        handler += t1 - t0;
        queued += t2 - t1;
        ++reports;
    }
    qInstallMessageHandler(previous);
    if (frames != reports || sink.received != reports)
        state.SkipWithError("a report was lost");
    const double h = std::chrono::duration<double, std::nano>(handler).count() / double(reports);
    const double q = std::chrono::duration<double, std::nano>(queued).count() / double(reports);
    state.counters["handler_ns"] = h;
    state.counters["queued_ns"] = q;
    state.counters["ratio"] = h / q;
    state.counters["latency_lines"] = latencyLines.load();
}
BENCHMARK(BM_TrackReport);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
