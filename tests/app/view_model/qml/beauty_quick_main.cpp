// Quick Test of the beauty panel and the performance indicator: the panel's view model
// on settings of its own with an OBS stand-in that records pushes, the indicator's on a
// fake monitor.

// Qt Test's headers before libobs' (its SIMD shims clash with the compiler's otherwise).
// clang-format off
#include <QtQuickTest>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariantMap>

#include "BeautyFilter.h"
#include "BeautyFilterManager.h"
#include "BeautyFilterVM.h"
#include "PerfStatusVM.h"
// clang-format on

namespace {

// Holds at most one stream, switched on and off by a flag. The processor and graphics figures are
// fixed at -1 or unavailable, so nothing on the test machine can sway the indicator.
class FakeMonitor final : public PerfStatusSource {
public:
    bool currentStream(PerfStreamFps* out) const override
    {
        // The return value follows the flag even when the caller passes no output. Without a
        // stream the output is left untouched.
        if (has && out)
            *out = stream;
        return has;
    }
    int selectedCam() const override { return 1; }
    QList<PerfStreamFps> streams() const override
    {
        return has ? QList<PerfStreamFps>{stream} : QList<PerfStreamFps>{};
    }
    void updateSystemMetrics() override {}
    void pruneStaleStreams() override {}
    double systemCpuPercent() const override { return -1; }
    bool gpuAvailable() const override { return false; }
    int gpuPercent() const override { return -1; }
    QString gpuName() const override { return {}; }

    bool has = false;
    PerfStreamFps stream;
};

}  // namespace

// What the QML test sets and reads besides the view models.
class QuickProbe : public QObject {
    Q_OBJECT
public:
    QuickProbe(FakeMonitor* monitor, PerfStatusVM* perf, QObject* parent)
        : QObject(parent), monitor_(monitor), perf_(perf)
    {}
    Q_INVOKABLE void setStream(bool has, double actual, double expected)
    {
        monitor_->has = has;
        // Matches the fixed answer of selectedCam, so the stream belongs to the selected camera.
        monitor_->stream.cam = 1;
        monitor_->stream.expectedFps = expected;
        monitor_->stream.actualFps = actual;
        monitor_->stream.percent = PerfMonitor::healthPercent(actual, expected);
        // Comes last, so that the view model reads the finished stream at once and the QML test
        // need not wait for a timer.
        perf_->tick();
    }
    Q_INVOKABLE int pushCount() const { return int(pushes.size()); }
    Q_INVOKABLE QVariantMap lastPush() const
    {
        // Before the first push the map is empty, so a QML test reads undefined for each key.
        if (pushes.empty())
            return {};
        const BeautyParams& p = pushes.back();
        return {{"smooth_enable", p.smoothEnable},  {"smooth_value", p.smoothValue},
                {"whiten_enable", p.whitenEnable},  {"whiten_type", p.whitenType},
                {"whiten_value", p.whitenValue},    {"slim_face_enable", p.slimFaceEnable},
                {"slim_face_type", p.slimFaceType}, {"slim_face_value", p.slimFaceValue},
                {"big_eye_enable", p.bigEyeEnable}};
    }
    Q_INVOKABLE QString screenshotDir() const { return QStringLiteral(VN_SCREENSHOT_DIR); }

    // Filled by the sink set up below, oldest first, and never cleared here, so tests should
    // compare counts before and after an action.
    std::vector<BeautyParams> pushes;

private:
    FakeMonitor* monitor_;
    PerfStatusVM* perf_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    // Quick Test calls this slot by its name, before it loads the test's QML, so the context
    // properties are in place when bindings first run.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        auto* monitor = new FakeMonitor();
        auto* perf = new PerfStatusVM(
            monitor, vn::Clock(), [] { return nullptr; }, engine);
        auto* probe = new QuickProbe(monitor, perf, engine);
        // Stands in for OBS: the first callable always answers true, the second does nothing and
        // the third stores each push in the probe.
        BeautyFilterManager::ObsSink sink{[] { return true; }, [] {},
                                          [probe](const BeautyParams& p) { probe->pushes.push_back(p); }};
        auto* manager = new BeautyFilterManager(dir_.path(), sink, vn::Clock(), engine);
        auto* vm = new BeautyFilterVM(manager->beautyFilter(), engine);
        // The QML looks the view model up by exactly this spelling, so a change here has to be
        // made there too.
        engine->rootContext()->setContextProperty("beautyFileterVM", vm);
        engine->rootContext()->setContextProperty("perfStatusVM", perf);
        engine->rootContext()->setContextProperty("probe", probe);
    }

private:
    // Gives the manager an empty settings folder for the run, removed when the setup object is
    // destroyed.
    QTemporaryDir dir_;
};

QUICK_TEST_MAIN_WITH_SETUP(beauty_panel, Setup)

#include "beauty_quick_main.moc"
