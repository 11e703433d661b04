// One HID message from the channel's data callback (a reading thread) to
// hidDataRecvSig on the manager's thread, traced and untraced, at 100 and 1000
// messages a second, beside a queued Qt signal carrying the same QByteArray across the
// same threads. Counters: mean and p99 latency of each path in microseconds, and the
// ratio of the means (manager / queued signal). Log lines are formatted and discarded
// (no I/O), as the program's handler hands them to its writer thread.
#include "RemoteInterpret.h"
#include "UsbDeviceManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class Emitter : public QObject {
    Q_OBJECT
signals:
    void data(quint16 vid, quint16 pid, QString sn, QByteArray bytes, size_t length);
};

struct Latencies {
    std::vector<double> us;
    size_t want = 0;
    QEventLoop* loop = nullptr;
    void add(const QByteArray& bytes)
    {
        qint64 sent = 0;
        std::memcpy(&sent, bytes.constData() + 8, sizeof sent);
        us.push_back(double(nowNs() - sent) / 1000.0);
        if (loop && us.size() >= want)
            loop->quit();
    }
    double mean() const
    {
        double s = 0;
        for (double v : us)
            s += v;
        return us.empty() ? 0 : s / double(us.size());
    }
    double p99()
    {
        if (us.empty())
            return 0;
        std::sort(us.begin(), us.end());
        return us[std::min(us.size() - 1, size_t(double(us.size()) * 0.99))];
    }
};

std::vector<char> message(bool traced)
{
    std::vector<char> m(24, 0);
    const unsigned char head[4] = {0x09, static_cast<unsigned char>(traced ? 0x04 : 0x01),
                                   static_cast<unsigned char>(traced ? 0x01 : 0x02), 0x03};
    std::memcpy(m.data(), head, 4);
    return m;
}

// Sends count messages at rate per second from a thread of its own through send, and
// runs the manager's thread's events until all have arrived.
template <class Send> void drive(int count, int rate, Latencies& got, Send send)
{
    QEventLoop loop;
    got.us.clear();
    got.want = size_t(count);
    got.loop = &loop;
    std::thread sender([&] {
        const auto period = std::chrono::nanoseconds(1'000'000'000 / rate);
        auto next = Clock::now();
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_until(next);
            next += period;
            send();
        }
    });
    loop.exec();
    got.loop = nullptr;
    sender.join();
}

void BM_HidRoute(benchmark::State& state)
{
    const bool traced = state.range(0) != 0;
    const int rate = int(state.range(1));
    const int count = rate == 100 ? 100 : 400;

    RemoteLongFsm fsm;
    UsbDeviceManager::Options options;
    options.remoteFsm = &fsm;
    options.watchVideoInputs = false;
    UsbDeviceManager manager(options);
    Emitter emitter;
    QObject receiver;
    Latencies viaManager;
    Latencies viaSignal;
    QObject::connect(&manager, &UsbDeviceManager::hidDataRecvSig, &receiver,
                     [&](quint16, quint16, QString, QByteArray bytes, size_t) { viaManager.add(bytes); });
    QObject::connect(
        &emitter, &Emitter::data, &receiver,
        [&](quint16, quint16, QString, QByteArray bytes, size_t) { viaSignal.add(bytes); }, Qt::QueuedConnection);
    std::vector<char> m = message(traced);

    for (auto _ : state) {
        drive(count, rate, viaManager, [&] {
            const qint64 t = nowNs();
            std::memcpy(m.data() + 8, &t, sizeof t);
            manager.onHidDataRecv(0x328F, 0x0116, "VNSIM4720001", m.data(), m.size());
        });
        drive(count, rate, viaSignal, [&] {
            const qint64 t = nowNs();
            std::memcpy(m.data() + 8, &t, sizeof t);
            // The same conversion the manager makes, then a queued signal.
            emit emitter.data(0x328F, 0x0116, QString::fromUtf8("VNSIM4720001"),
                              QByteArray(m.data(), qsizetype(m.size())), m.size());
        });
    }
    const double a = viaManager.mean();
    const double b = viaSignal.mean();
    state.counters["manager_us"] = a;
    state.counters["manager_p99_us"] = viaManager.p99();
    state.counters["signal_us"] = b;
    state.counters["signal_p99_us"] = viaSignal.p99();
    state.counters["ratio"] = b > 0 ? a / b : 0;
}

void discard(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

BENCHMARK(BM_HidRoute)
    ->ArgNames({"traced", "perSecond"})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(&discard);
    // VN_BENCH_NO_DEBUG=1: debug lines disabled by category, as a log filter would.
    if (qEnvironmentVariableIntValue("VN_BENCH_NO_DEBUG") == 1)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_hid_route.moc"
