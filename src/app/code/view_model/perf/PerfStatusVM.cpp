/*
 * Samples the performance monitor on timers, grades the current stream and writes a status line to
 * the log. start() sets up the timers; tick() copies the stream's figures into the properties,
 * derives the level from the percentage and decides when to log. statusLine() then combines those
 * properties with fresh readings from the source, so the properties have to be set before a line
 * is written. The source and the window are passed in, and create() supplies the ones of the
 * running program.
 */
#include "PerfStatusVM.h"

#include "CanvasPreviewItemBase.h"
#include "VmProperty.h"
#include "VnClockTimer.h"
#include "VnOBSApp.h"
#include "VnScreenInfo.h"

#include <QDebug>
#include <QQuickWindow>

#include <algorithm>

namespace {

// Forwards to the monitor without owning it; the monitor has to outlive this object.
class MonitorSource final : public PerfStatusSource {
public:
    explicit MonitorSource(PerfMonitor* m) : m_(m) {}
    bool currentStream(PerfStreamFps* out) const override { return m_->currentStream(out); }
    int selectedCam() const override { return m_->selectedCam(); }
    QList<PerfStreamFps> streams() const override { return m_->streams(); }
    void updateSystemMetrics() override { m_->updateSystemMetrics(); }
    void pruneStaleStreams() override { m_->pruneStaleStreams(); }
    double systemCpuPercent() const override { return m_->systemCpuPercent(); }
    bool gpuAvailable() const override { return m_->gpuAvailable(); }
    int gpuPercent() const override { return m_->gpuPercent(); }
    QString gpuName() const override { return m_->gpuName(); }

private:
    PerfMonitor* m_;
};

// Null while the host, its preview item or the item's window does not exist yet, so callers must
// accept null.
const QWindow* canvasWindow()
{
    VnOBSApp* host = getVnOBSApp();
    CanvasPreviewItemBase* item = host ? host->canvasPreviewItem() : nullptr;
    return item ? item->window() : nullptr;
}

const char* stateName(int level)
{
    switch (level) {
    case 1: return "good";
    case 2: return "mid";
    case 3: return "bad";
    default: return "idle";
    }
}

// The limits belong to the better grade: 90 is good, 89 and 70 are mid, 69 is bad. Level 0, idle,
// never comes from here; tick() sets it when there is no stream.
int gradeOf(int percent)
{
    return percent >= 90 ? 1 : percent >= 70 ? 2 : 3;
}

// Up to six significant digits without trailing zeros: 60 gives "60" and 29.97 gives "29.97".
QString shortest(double v)
{
    return QString::number(v, 'g', 6);
}

// Shortest form, "n/a" without a stream or for a missing (negative) value.
QString orNa(bool has, double v)
{
    return has && v >= 0 ? shortest(v) : QStringLiteral("n/a");
}

PerfStatusVM* makePerfStatusVM()
{
    // Ownership leaves the unique_ptr here and passes to whoever called the maker.
    return PerfStatusVM::create().release();
}

constinit vn::Installed<PerfStatusVM> g_installed{"PerfStatusVM", &makePerfStatusVM};

}  // namespace

PerfStatusVM* PerfStatusVM::Instance()
{
    return g_installed.get();
}

vn::Installed<PerfStatusVM>& PerfStatusVM::installed()
{
    return g_installed;
}

std::unique_ptr<PerfStatusVM> PerfStatusVM::create()
{
    auto source = std::make_unique<MonitorSource>(PerfMonitor::instance());
    // The view model works with the plain pointer, so the source is moved into it on the next
    // line; otherwise it would be deleted on return.
    auto vm = std::make_unique<PerfStatusVM>(source.get(), vn::Clock(), canvasWindow);
    vm->ownedSource_ = std::move(source);
    return vm;
}

PerfStatusVM::PerfStatusVM(PerfStatusSource* source, vn::Clock clock, WindowSource window, QObject* parent)
    : QObject(parent), source_(source), clock_(clock), window_(std::move(window))
{}

PerfStatusVM::~PerfStatusVM() = default;

VN_VM_SETTER(PerfStatusVM, setHasStream, bool, hasStream_, hasStreamChanged)
VN_VM_SETTER(PerfStatusVM, setPercent, int, percent_, percentChanged)
VN_VM_SETTER(PerfStatusVM, setLevel, int, level_, levelChanged)
VN_VM_SETTER(PerfStatusVM, setFpsActual, double, fpsActual_, fpsActualChanged)

void PerfStatusVM::start()
{
    // A second call would add another set of timers and double the sampling and the log countdown.
    if (started_)
        return;
    started_ = true;
    // The timers are children of this object and use its clock, so they end with it and follow
    // whatever clock was passed in.
    const auto every = [this](int ms, void (PerfStatusVM::*slot)()) {
        auto* t = new vn::ClockTimer(clock_, this);
        connect(t, &vn::ClockTimer::timeout, this, slot);
        t->start(ms);
    };
    every(1000, &PerfStatusVM::syncStreamState);
    every(5000, &PerfStatusVM::refreshMetrics);
    every(1000, &PerfStatusVM::tick);
    logCountdown_ = 30;
    VnScreenInfo::start();
    setHasStream(source_->currentStream(nullptr));
    // Runs once at once, so the properties hold real values without waiting a second for the first
    // timeout.
    tick();
}

void PerfStatusVM::syncStreamState()
{
    // With a null pointer only the presence of a stream is asked for, not its figures.
    setHasStream(source_->currentStream(nullptr));
}

void PerfStatusVM::refreshMetrics()
{
    source_->updateSystemMetrics();
    source_->pruneStaleStreams();
}

void PerfStatusVM::tick()
{
    PerfStreamFps s;
    const bool has = source_->currentStream(&s);
    setHasStream(has);
    if (has) {
        // The figures go in before the level is judged: the grade is taken from percent_, and the
        // log line reads both values back from the properties.
        setFpsActual(s.actualFps);
        setPercent(s.percent);
        const int grade = gradeOf(percent_);
        if (grade != level_) {
            setLevel(grade);
            writeStatusLog(stateName(grade));
            logCountdown_ = 30;
        }
        // Repeats the line while the grade stays the same. After a periodic line the next one
        // follows 30 ticks later; after a change of grade it follows after 29, because the tick of
        // the change already takes one off the count.
        if (logCountdown_-- <= 1) {
            logCountdown_ = 30;
            writeStatusLog(stateName(level_));
        }
        return;
    }
    setPercent(0);
    setFpsActual(0);
    // Idle is logged once, on the way into it; later ticks without a stream find level 0 and stay
    // silent.
    if (level_ != 0) {
        setLevel(0);
        writeStatusLog("idle");
        logCountdown_ = 30;
    }
}

QString PerfStatusVM::statusLine(const char* state) const
{
    PerfStreamFps s;
    const bool has = source_->currentStream(&s);
    const int selected = source_->selectedCam();
    const QList<PerfStreamFps> all = source_->streams();
    // 45 fps of an expected 60 gives 25.0, and 61 of 60 is clamped to 0 rather than shown as
    // negative. The test for a positive expected rate also prevents a division by zero.
    const double drop =
        has && s.expectedFps > 0 ? std::clamp(100.0 * (1.0 - fpsActual_ / s.expectedFps), 0.0, 100.0) : 0.0;

    QString line = QStringLiteral("[PerfStall] state=%1 percent=%2 cam=%3 fps_expected=%4 fps_capture=%5 fps_output=%6 "
                                  "fps_preview=%7 fps_actual=%8 drop=%9%")
                       .arg(QString::fromLatin1(state))
                       .arg(has ? percent_ : 0)
                       .arg(has ? s.cam : selected)
                       .arg(shortest(has ? s.expectedFps : 0), shortest(has ? s.captureFps : 0), orNa(has, s.outputFps),
                            orNa(has, s.previewFps), shortest(has ? s.actualFps : 0), QString::number(drop, 'f', 1));
    line += QStringLiteral(" repeat=%1").arg(orNa(has, s.previewRepeatMax));
    // The arrays are not printed in index order: arrival shows elements 1 and 2, dispatch and age
    // show 1, 0 and 2. A parser of the log depends on this order.
    line += QStringLiteral(" arrive=%1..%2 dispatch=%3/%4/%5 age=%6/%7/%8")
                .arg(orNa(has, s.previewArrival[1]), orNa(has, s.previewArrival[2]), orNa(has, s.previewDispatchLag[1]),
                     orNa(has, s.previewDispatchLag[0]), orNa(has, s.previewDispatchLag[2]),
                     orNa(has, s.previewFrameAge[1]), orNa(has, s.previewFrameAge[0]), orNa(has, s.previewFrameAge[2]));
    QStringList cams;
    // One entry per stream, as capture/expected/output/preview, with a star on the selected one.
    // Selected camera 2 with 30, 30, 29.5, no preview value and 98 percent reads
    // *[2]30.0/30.0/29.5/n/a=98%.
    for (const PerfStreamFps& c : all)
        cams << QStringLiteral("%1[%2]%3/%4/%5/%6=%7%")
                    .arg(c.cam == selected ? QStringLiteral("*") : QString())
                    .arg(c.cam)
                    .arg(QString::number(c.captureFps, 'f', 1), QString::number(c.expectedFps, 'f', 1),
                         orNa(true, c.outputFps), orNa(true, c.previewFps))
                    .arg(c.percent);
    line += QStringLiteral(" cams=%1").arg(cams.isEmpty() ? QStringLiteral("-") : cams.join(QLatin1Char(' ')));
    const double cpu = source_->systemCpuPercent();
    // A negative reading means there is no value, and the field is left out rather than printed as
    // n/a; the GPU fields are likewise optional.
    if (cpu >= 0)
        line += QStringLiteral(" sys_cpu=%1%").arg(QString::number(cpu, 'f', 1));
    if (source_->gpuAvailable())
        line += QStringLiteral(" gpu=%1%").arg(source_->gpuPercent());
    const QString gpuName = source_->gpuName();
    if (!gpuName.isEmpty())
        line += QStringLiteral(" gpu_name=%1").arg(gpuName);
    // The window is looked up for each line, so one that appears later is picked up; without a
    // window source null is passed on.
    line += QStringLiteral(" screen=%1").arg(VnScreenInfo::describe(window_ ? window_() : nullptr));
    return line;
}

void PerfStatusVM::writeStatusLog(const char* state)
{
    qInfo().noquote() << statusLine(state);
}
