// parseCubeToLut3d of a 32-point look beside FFmpeg's own load of the same file (a lut3d
// filter initialised through libavfilter), in one run. Each application of a filter
// reads its table again, so a read that costs no more than FFmpeg's load is within
// budget. Counters: parse_us, ffmpeg_us and ratio (bar: at or below 1.0).
#include "FakeColorGradingPeers.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace {

// Loads the file the way FFmpeg does: a lut3d filter's initialisation parses it.
bool ffmpegLoad(const QByteArray& path)
{
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* ctx = nullptr;
    const QByteArray args = "file=" + path + ":interp=trilinear";
    const int r =
        avfilter_graph_create_filter(&ctx, avfilter_get_by_name("lut3d"), "lut", args.constData(), nullptr, graph);
    avfilter_graph_free(&graph);
    return r >= 0;
}

void BM_CubeLoad(benchmark::State& state)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    GradingRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath("jfilm.cube");
    QFile::copy(":/res2/data/lut/jfilm.cube", path);
    using Clock = std::chrono::steady_clock;
    Clock::duration parse{}, ffmpeg{};
    qint64 runs = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const QByteArray t = rig.vm->parseCubeToLut3d(path);
        const auto t1 = Clock::now();
        ok = ok && ffmpegLoad(path.toUtf8());
        const auto t2 = Clock::now();
        ok = ok && t.size() == 4374;
        parse += t1 - t0;
        ffmpeg += t2 - t1;
        ++runs;
    }
    if (!ok)
        state.SkipWithError("a load failed");
    const double p = std::chrono::duration<double, std::micro>(parse).count() / double(runs);
    const double f = std::chrono::duration<double, std::micro>(ffmpeg).count() / double(runs);
    state.counters["parse_us"] = p;
    state.counters["ffmpeg_us"] = f;
    state.counters["ratio"] = p / f;
}
BENCHMARK(BM_CubeLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
