// The microphone view model's level handler for four capture sources (one of them the
// controlled camera's microphone, whose changing level drives a QML binding on
// micLevel) beside one queued delivery of the same level signal, in one run. Each
// source reports 50 times a second, so a handler that costs no more than the queued hop
// that brings the report to the GUI thread is far within budget. Counters: handler_ns
// (per report), queued_ns, ratio (bar: at or below 1.0) and text_updates.
#include "DeviceMicInfoVM.h"
#include "RegistryFakes.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

class Peers final : public DeviceMicPeers {
public:
    void sendSetMicSwitch(const QString&, DeviceMicType) override {}
    void sendSetMicGain(const QString&, float) override {}
    void sendSetMicVolume(const QString&, float) override {}
    void sendSetMicIsAgc(const QString&, bool) override {}
    void toggleMicIsMute(const QString&) override {}
    quint32 getMicIndexByDeviceIndex(quint32) override { return 77; }
    void setAudioSetDialogVisible(bool) override {}
    void enableAudioLevelMonitor(bool) override {}
};

class Source : public QObject {
    Q_OBJECT
signals:
    void volume(uint micDeviceIndex, int leftVolume, int rightVolume);
};

class Counter : public QObject {
    Q_OBJECT
public slots:
    void count() { ++n; }

public:
    int n = 0;
};

class Sink : public QObject {
public:
    int received = 0;
    void onVolume(uint, int, int) { ++received; }
};

void BM_MicLevel(benchmark::State& state)
{
    RegistryFixture fx;
    VideoDeviceManage& registry = fx.make();
    fx.installAll(registry);
    registry.addVideoDevice(makeDevice("CAM", 0x00DD, 1, 1, 4));
    registry.setControlledDevice({"CAM", 4});
    fx.advance(500);
    Peers peers;
    DeviceMicInfoVM vm(&registry, &peers, false);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("deviceMicInfoVM", &vm);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { property string text: \"Level \" + deviceMicInfoVM.micLevel }", {});
    std::unique_ptr<QObject> text(component.create());
    if (!text) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    Counter counter;
    QObject::connect(text.get(), SIGNAL(textChanged()), &counter, SLOT(count()));

    Source source;
    Sink sink;
    QObject::connect(&source, &Source::volume, &sink, &Sink::onVolume, Qt::QueuedConnection);

    const uint indices[4] = {77, 12, 13, 14};
    using Clock = std::chrono::steady_clock;
    Clock::duration handler{}, queued{};
    qint64 reports = 0;
    int level = 0;
    for (auto _ : state) {
        level = (level + 7) % 101;
        const auto t0 = Clock::now();
        for (uint index : indices)
            vm.onVolumeChanged(index, level, level / 2);
        const auto t1 = Clock::now();
        emit source.volume(77, level, level / 2);
        QCoreApplication::sendPostedEvents(&sink, QEvent::MetaCall);
        const auto t2 = Clock::now();
        handler += t1 - t0;
        queued += t2 - t1;
        ++reports;
    }
    if (sink.received != reports || text->property("text").toString() != QStringLiteral("Level %1").arg(vm.micLevel()))
        state.SkipWithError("a report or a binding update was lost");
    const double h = std::chrono::duration<double, std::nano>(handler).count() / double(reports * 4);
    const double q = std::chrono::duration<double, std::nano>(queued).count() / double(reports);
    state.counters["handler_ns"] = h;
    state.counters["queued_ns"] = q;
    state.counters["ratio"] = h / q;
    state.counters["text_updates"] = counter.n;
}
BENCHMARK(BM_MicLevel);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_mic_level.moc"
