// calFileMd5 on a 200 MB file beside md5sum over the same file in the same run. The
// counter "ratio" is calFileMd5's time over md5sum's (bar: at or below 1.0); the file
// is read once before both so the page cache holds it for each.
#include "VnDeviceUpgrade.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr qint64 kSize = 200ll * 1024 * 1024;

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("firmware.bin");
    Fixture()
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 x = 12345;
        for (char& c : block) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        for (qint64 n = 0; n < kSize; n += block.size())
            f.write(block);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double md5sumSeconds(const QString& path, QString* digest)
{
    const auto t0 = std::chrono::steady_clock::now();
    QProcess p;
    p.start("md5sum", {path});
    p.waitForFinished(-1);
    const auto t1 = std::chrono::steady_clock::now();
    *digest = QString::fromLatin1(p.readAllStandardOutput()).section(' ', 0, 0);
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_CalFileMd5VsMd5sum(benchmark::State& state)
{
    const QString path = fixture().path;
    QString oracle;
    md5sumSeconds(path, &oracle);  // warms the page cache
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QString digest = VnDeviceUpgrade::calFileMd5(path);
        const auto t1 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        QString other;
        theirs += md5sumSeconds(path, &other);
        if (digest != other)
            state.SkipWithError("digests differ");
    }
    state.counters["calFileMd5_MBps"] = double(kSize) * double(state.iterations()) / ours / 1e6;
    state.counters["md5sum_MBps"] = double(kSize) * double(state.iterations()) / theirs / 1e6;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_CalFileMd5VsMd5sum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
