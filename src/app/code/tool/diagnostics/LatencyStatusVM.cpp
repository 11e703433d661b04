/*
 * Samples the latency statistics and a set of replaceable source functions on a timer, and
 * publishes what changed as properties. start() switches the statistics on and drives refresh(),
 * which reads everything in one pass on the calling thread. Each figure goes through a
 * compare-and-notify step, so bindings wake on changes and not on every tick. Figures that cannot
 * be measured are published as -1 or 0, depending on the property. Noteworthy pacer, capture-drop
 * and audio/video skew values also go to the log.
 */
#include "LatencyStatusVM.h"

#include "CanvasCapture.h"
#include "LatencyStats.h"
#include "ObsInjectPacer.h"
#include "VmProperty.h"

#include <QDebug>
#include <QTimer>

#include <cmath>
#include <obs.h>

namespace {

// Binds each source to its process-wide provider. The lambdas capture nothing and look the
// provider up at call time, so building a view model touches none of them.
LatencyStatusVM::Sources defaultSources()
{
    LatencyStatusVM::Sources s;
    s.pacerStats = [] {
        LatencyStatusVM::PacerStats out;
        ObsInjectPacer& pacer = ObsInjectPacer::instance();
        // The overlay has room for one pacer, so the first channel with valid statistics wins and
        // the rest are ignored. With none, out keeps valid = false and its zero figures.
        for (quint32 cam : pacer.channels()) {
            const ObsInjectPacer::Stats st = pacer.stats(cam);
            if (!st.valid)
                continue;
            out.valid = true;
            out.feedMs = st.feedMs;
            out.depth = st.depth;
            out.underrunPerSec = st.underrunPerSec;
            out.overrunPerSec = st.overrunPerSec;
            out.underrunTotal = st.underrunTotal;
            out.overrunTotal = st.overrunTotal;
            break;
        }
        return out;
    };
    s.resetPacerTotals = [] { ObsInjectPacer::instance().resetTotals(); };
    // libobs reads its core without a check: ask only while it is up.
    s.obsActiveFps = [] { return obs_initialized() ? obs_get_active_fps() : 0.0; };
    s.obsFrameIntervalNs = [] { return obs_initialized() ? quint64(obs_get_frame_interval_ns()) : quint64(0); };
    s.gpuLatencyMs = [] { return CanvasCapture::gpuLatencyMs(); };
    return s;
}

// Flattens one node into a map, because QML reads the rows by these key names. Renaming a key
// breaks its readers without a compile error.
QVariantMap rowOf(const LatencyStats::NodeStats& n)
{
    return {{QStringLiteral("name"), n.name},         {QStringLiteral("active"), n.active},
            {QStringLiteral("fps"), n.fps},           {QStringLiteral("latMs"), n.latMs},
            {QStringLiteral("segMs"), n.segMs},       {QStringLiteral("gapAvgMs"), n.gapAvgMs},
            {QStringLiteral("gapMinMs"), n.gapMinMs}, {QStringLiteral("gapMaxMs"), n.gapMaxMs},
            {QStringLiteral("frames"), int(n.frames)}};
}

LatencyStatusVM* makeLatencyStatusVM()
{
    return new LatencyStatusVM;
}

// constinit makes the holder ready before any dynamic initialisation runs, so Instance() does not
// depend on the order in which translation units start up.
constinit vn::Installed<LatencyStatusVM> g_installed{"LatencyStatusVM", &makeLatencyStatusVM};

}  // namespace

LatencyStatusVM* LatencyStatusVM::Instance()
{
    return g_installed.get();
}

vn::Installed<LatencyStatusVM>& LatencyStatusVM::installed()
{
    return g_installed;
}

LatencyStatusVM::LatencyStatusVM(QObject* parent)
    : QObject(parent), sources_(defaultSources()),
      note_(QString::fromUtf8("RIST 的 T1 锚在首帧到达时刻，不含 librist 缓冲与网络传输"))
{}

LatencyStatusVM::~LatencyStatusVM() = default;

// Calling it again keeps the one timer and restarts it with the new interval, so ticks do not
// double up. The statistics are enabled before the direct refresh(), which fills the properties
// without waiting for the first tick.
void LatencyStatusVM::start(int refreshIntervalMs)
{
    LatencyStats::Instance().setEnabled(true);
    LatencyStats::installAvProbe();
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &LatencyStatusVM::refresh);
    }
    timer_->start(refreshIntervalMs);
    refresh();
}

// The order matters near the end: the skew is computed from the end-to-end and audio figures that
// earlier steps of the same pass have just stored.
void LatencyStatusVM::refresh()
{
    LatencyStats& stats = LatencyStats::Instance();

    const auto snap = stats.takeSnapshot();
    QVariantList rows;
    rows.reserve(int(snap.size()));
    for (const auto& n : snap)
        rows.append(rowOf(n));
    // The list is compared as a whole: one changed figure in one node replaces all rows, while an
    // idle pipeline causes no signal and no rebuild of the view.
    if (rows != rows_) {
        rows_ = rows;
        emit rowsChanged();
    }

    // Calling an empty std::function throws, so each source is tested first and a fallback stands
    // in when it is not set.
    const PacerStats p = sources_.pacerStats ? sources_.pacerStats() : PacerStats{};
    vn::vm::assignAndEmit(this, pacerFeedMs_, p.feedMs, &LatencyStatusVM::pacerFeedMsChanged);
    // Depth 0 is a real reading, an empty queue, so -1 marks that no pacer channel is valid.
    vn::vm::assignAndEmit(this, pacerDepth_, p.valid ? p.depth : -1, &LatencyStatusVM::pacerDepthChanged);
    vn::vm::assignAndEmit(this, pacerUnderrun_, p.underrunPerSec, &LatencyStatusVM::pacerUnderrunChanged);
    vn::vm::assignAndEmit(this, pacerOverrun_, p.overrunPerSec, &LatencyStatusVM::pacerOverrunChanged);
    vn::vm::assignAndEmit(this, pacerUnderrunTotal_, p.underrunTotal, &LatencyStatusVM::pacerUnderrunTotalChanged);
    vn::vm::assignAndEmit(this, pacerOverrunTotal_, p.overrunTotal, &LatencyStatusVM::pacerOverrunTotalChanged);
    if (p.valid) {
        qInfo().noquote()
            << QStringLiteral("[PACER] feedMs=%1 depth=%2 underrun/s=%3 overrun/s=%4")
                       .arg(p.feedMs, 0, 'f', 1)
                       .arg(p.depth)
                       .arg(p.underrunPerSec)
                       .arg(p.overrunPerSec) +
                   QStringLiteral(" totalUnderrun=%1 totalOverrun=%2").arg(p.underrunTotal).arg(p.overrunTotal);
    }

    vn::vm::assignAndEmit(this, obsTickFps_, sources_.obsActiveFps ? sources_.obsActiveFps() : 0.0,
                          &LatencyStatusVM::obsTickFpsChanged);
    // Nanoseconds to milliseconds: 16666667 becomes about 16.67. A missing source or a stopped
    // libobs gives 0.
    const double intervalMs = sources_.obsFrameIntervalNs ? double(sources_.obsFrameIntervalNs()) / 1000000.0 : 0.0;
    vn::vm::assignAndEmit(this, obsTickIntervalMs_, intervalMs, &LatencyStatusVM::obsTickIntervalMsChanged);

    const LatencyStats::CaptureDropStats drops = stats.takeCaptureDropSnapshot();
    vn::vm::assignAndEmit(this, captureDropPerSec_, int(drops.perSec), &LatencyStatusVM::captureDropPerSecChanged);
    vn::vm::assignAndEmit(this, captureDropTotal_, qint64(drops.total), &LatencyStatusVM::captureDropTotalChanged);
    if (drops.perSec > 0) {
        qWarning().noquote() << QString::fromUtf8("[CAP-DROP] %1/s 累计=%2 —— 设备已出帧但被 ffmpeg 实时缓冲丢弃")
                                    .arg(drops.perSec)
                                    .arg(drops.total);
    }

    const qint64 costUs = stats.lastDecodeCostUs();
    // A negative cost means no measurement and maps to exactly -1; otherwise microseconds become
    // milliseconds, 8300 giving 8.3.
    vn::vm::assignAndEmit(this, decodeMs_, costUs < 0 ? -1.0 : double(costUs) / 1000.0,
                          &LatencyStatusVM::decodeMsChanged);
    vn::vm::assignAndEmit(this, gpuLatencyMs_, double(sources_.gpuLatencyMs ? sources_.gpuLatencyMs() : -1),
                          &LatencyStatusVM::gpuLatencyMsChanged);

    // The snapshot is indexed by the node enum, so its entries must stay in enum order and reach
    // at least OnScreen. The latency at that last node counts as end to end, or 0 while the node
    // is inactive.
    const LatencyStats::NodeStats& last = snap[LatencyStats::OnScreen];
    const double endToEnd = last.active ? last.latMs : 0.0;
    vn::vm::assignAndEmit(this, endToEndMs_, endToEnd, &LatencyStatusVM::endToEndMsChanged);

    const LatencyStats::AudioStats audio = stats.takeAudioSnapshot();
    vn::vm::assignAndEmit(this, audioMixMs_, audio.valid ? audio.mixMs : -1.0, &LatencyStatusVM::audioMixMsChanged);
    vn::vm::assignAndEmit(this, audioSinkMs_, audio.valid ? audio.sinkMs : -1.0, &LatencyStatusVM::audioSinkMsChanged);
    vn::vm::assignAndEmit(this, audioTotalMs_, audio.valid ? audio.totalMs : -1.0,
                          &LatencyStatusVM::audioTotalMsChanged);

    // Both sides must be measured, or the -1 and 0 placeholders would produce a false skew.
    // Positive means the video is later than the sound: 120 ms of video against 60 ms of audio
    // gives +60.
    const bool skewValid = last.active && audio.valid;
    const double skew = skewValid ? endToEnd - audioTotalMs_ : 0.0;
    vn::vm::assignAndEmit(this, avSkewValid_, skewValid, &LatencyStatusVM::avSkewValidChanged);
    vn::vm::assignAndEmit(this, avSkewMs_, skew, &LatencyStatusVM::avSkewMsChanged);
    // The limits are uneven: +60 ms is logged, -60 ms is not, since late video is reported from 45
    // ms and late audio from 90 ms.
    if (skewValid && (skew >= 45.0 || skew <= -90.0)) {
        qInfo().noquote() << QStringLiteral("[AV-SYNC] video=%1ms audio=%2ms (mix=%3 sink=%4) skew=%5ms")
                                 .arg(endToEnd, 0, 'f', 1)
                                 .arg(audioTotalMs_, 0, 'f', 1)
                                 .arg(audioMixMs_, 0, 'f', 1)
                                 .arg(audioSinkMs_, 0, 'f', 1)
                                 .arg(skew, 0, 'f', 1);
    }
}

// Clears the totals at their origin first, then the published copies, so the overlay shows 0 at
// once and the next refresh does not bring the old sums back. The per-second rates are left to
// that refresh.
void LatencyStatusVM::resetPacerTotals()
{
    if (sources_.resetPacerTotals)
        sources_.resetPacerTotals();
    vn::vm::assignAndEmit(this, pacerUnderrunTotal_, qint64(0), &LatencyStatusVM::pacerUnderrunTotalChanged);
    vn::vm::assignAndEmit(this, pacerOverrunTotal_, qint64(0), &LatencyStatusVM::pacerOverrunTotalChanged);
    LatencyStats::Instance().resetCaptureDrop();
    vn::vm::assignAndEmit(this, captureDropTotal_, qint64(0), &LatencyStatusVM::captureDropTotalChanged);
}
