// The log archive of 200 MB of generated logs beside Info-ZIP's `zip -6 -j` on the same
// files in the same run: wall-time ratio (ours / zip) and the peak memory of the process.

#include "GlobalViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kFiles = 20;
constexpr qint64 kFileBytes = 10LL * 1024 * 1024;  // 20 x 10 MB

QStringList makeLogs(const QString& dir)
{
    QStringList files;
    // A fixed seed gives the same logs in each run. It runs on from file to file, so their
    // contents differ.
    quint32 seed = 12345;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = dir + QStringLiteral("/VNSTUDIO_%1.log").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        qint64 written = 0;
        qint64 line = 0;
        // Whole lines are written, so a file ends up to one line over 10 MB.
        while (written < kFileBytes) {
            // The unsigned product wraps modulo 2^32, which the generator relies on.
            seed = seed * 1664525u + 1013904223u;
            ++line;
            const QByteArray text = QByteArrayLiteral("2026-12-20 07:00:") + QByteArray::number(line % 60) +
                                    QByteArrayLiteral(".") + QByteArray::number(seed % 1000) +
                                    QByteArrayLiteral(" [info] [camera] frame ") + QByteArray::number(line) +
                                    QByteArrayLiteral(" pts=") + QByteArray::number(seed) +
                                    QByteArrayLiteral(" queue=") + QByteArray::number(seed % 17) + '\n';
            written += f.write(text);
        }
        files << path;
    }
    return files;
}

// On Linux ru_maxrss is in kilobytes and is the highest value of the process's whole life, so it
// includes makeLogs. RUSAGE_SELF leaves out the zip child process.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ZipLogsVsInfoZip(benchmark::State& state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vn-bench-logzip-XXXXXX"));
    // Generated before the loop, so writing the logs isn't timed.
    const QStringList files = makeLogs(dir.path());
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QString out = GlobalViewModel::zipFiles(files, dir.path() + QStringLiteral("/ours.zip"));
        ours = double(t.nsecsElapsed()) / 1e6;
        if (out.isEmpty())
            state.SkipWithError("zipFiles failed");
        // zip updates an archive that already exists, so an old one would change the work being
        // timed.
        QFile::remove(dir.path() + QStringLiteral("/info.zip"));
        QProcess zip;
        // Restarted before the launch, so zip's time includes starting its process.
        t.restart();
        zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-6"), QStringLiteral("-j"),
                                                     dir.path() + QStringLiteral("/info.zip")} +
                                             files);
        // -1 lifts the default limit of 30 seconds, which a slow disk could exceed.
        zip.waitForFinished(-1);
        theirs = double(t.nsecsElapsed()) / 1e6;
        // The reported time is ours alone, in seconds; zip's appears just in the counters.
        state.SetIterationTime(ours / 1000.0);
    }
    state.counters["ours_ms"] = ours;
    state.counters["zip6_ms"] = theirs;
    // Below 1 we are faster: 3000 ms against 6000 ms gives 0.5.
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024.0;
    // The sizes show whether a better time was paid for with weaker compression.
    state.counters["ours_size_MB"] = double(QFileInfo(dir.path() + "/ours.zip").size()) / 1048576.0;
    state.counters["zip6_size_MB"] = double(QFileInfo(dir.path() + "/info.zip").size()) / 1048576.0;
}
// With one iteration the counters, which hold the last pass, describe the whole run.
BENCHMARK(BM_ZipLogsVsInfoZip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
