// Cost of one log line through the handler that LogInit installs (formatting
// and hand-over to the writer thread, echo off, into a temporary folder), from
// one and from four threads; and of VnFrameGapMonitor::onFrame per frame.
#include "VnFrameGapMonitor.h"
#include "VnLog.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kMessage = QStringLiteral("camera 0x0116 opened 1920x1080@30 in 42 ms");

// A context as QT_MESSAGELOGCONTEXT gives it: file, line, function and category.
QMessageLogContext context(const char* category)
{
    return QMessageLogContext("src/app/code/controller/device/VideoDeviceManage.cpp", 412,
                              "void VideoDeviceManage::openDevice(const QString&, int)", category);
}

void BM_LogLine(benchmark::State& state)
{
    const QMessageLogContext ctx = context("default");
    for (auto _ : state) {
        LogMessageHandler(QtInfoMsg, ctx, kMessage);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLine)->Threads(1)->Threads(4)->UseRealTime();

void BM_LogLineWithCategory(benchmark::State& state)
{
    const QMessageLogContext ctx = context("av");
    for (auto _ : state) {
        LogMessageHandler(QtWarningMsg, ctx, kMessage);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineWithCategory)->Threads(1)->Threads(4)->UseRealTime();

// A debug line while debug is off: the filter alone.
void BM_LogLineFiltered(benchmark::State& state)
{
    const QMessageLogContext ctx = context("default");
    for (auto _ : state) {
        LogMessageHandler(QtDebugMsg, ctx, kMessage);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineFiltered);

// A clock moved by the benchmark loop itself.
struct StepClock final : vn::ClockSource {
    qint64 t = 0;
    qint64 nowMs() const override { return t; }
};

// Frames at a steady 30 fps from an injected clock: the statistics and the
// summary line every five seconds, no gap warnings.
void BM_FrameGapSteady(benchmark::State& state)
{
    StepClock now;
    VnFrameGapMonitor monitor(QStringLiteral("bench"), vn::Clock(&now));
    monitor.expectedFps = 30;
    const bool withStats = state.range(0) != 0;
    VnFrameWindowStat last;
    if (withStats) {
        monitor.onWindow = [&last](const VnFrameWindowStat& s) { last = s; };
    }
    for (auto _ : state) {
        now.t += 33;
        monitor.onFrame();
    }
    benchmark::DoNotOptimize(last);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameGapSteady)->Arg(0)->Arg(1)->ArgName("stats");

// Every frame late: each one also logs its gap warning.
void BM_FrameGapEveryFrameLate(benchmark::State& state)
{
    StepClock now;
    VnFrameGapMonitor monitor(QStringLiteral("bench"), vn::Clock(&now));
    monitor.expectedFps = 30;
    monitor.thresholdMs = 100;
    for (auto _ : state) {
        now.t += 120;
        monitor.onFrame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameGapEveryFrameLate);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // No log.xml (defaults: info and warnings on, debug off) and no echo.
    vnlog::testing::setConfigPath(dir.filePath(QStringLiteral("no-such/log.xml")));
    vnlog::testing::setEcho(false);
    LogInit(dir.path(), QString());
    benchmark::RunSpecifiedBenchmarks();
    LogShutdown();
    qInstallMessageHandler(nullptr);
    benchmark::Shutdown();
    return 0;
}
