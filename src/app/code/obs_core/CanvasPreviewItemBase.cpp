#include "CanvasPreviewItemBase.h"

#include "PerfMonitor.h"
#include "RenderFrameProbe.h"
#include "VnClockTimer.h"
#include "VnFrameGapMonitor.h"
#include "VnMutex.h"
#include "VnOBSApp.h"
#include "VnTsanHandover.h"
#include "VnTsanPostedCall.h"

#include <QColor>
#include <QDebug>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Windows whose frame swaps already feed the probe (GUI thread); a window leaves the set
// when it goes, so that a new one at the same address is hooked too.
std::set<const QQuickWindow*>& hookedWindows()
{
    static std::set<const QQuickWindow*> windows;
    return windows;
}

}  // namespace

struct CanvasPreviewItemBase::SwapLink {
    vn::Mutex mutex;
    CanvasPreviewItemBase* item VN_GUARDED_BY(mutex) = nullptr;
};

CanvasPreviewItemBase::CanvasPreviewItemBase(QQuickItem* parent)
    : QQuickItem(parent), swapLink_(std::make_shared<SwapLink>())
{
    {
        vn::LockGuard lock(swapLink_->mutex);
        swapLink_->item = this;
    }
    setFlag(ItemHasContents, true);
    lifeStartMs_ = clock_.nowMs();
    connect(this, &CanvasPreviewItemBase::frameReady, this, &CanvasPreviewItemBase::onFrameReady, Qt::QueuedConnection);
}

CanvasPreviewItemBase::~CanvasPreviewItemBase()
{
    // A frame-swap call running on the render thread ends before the item goes: the render
    // loop does not wait for it (its other calls are ordered by the loop's own locks, which
    // the race detector does not see).
    {
        vn::LockGuard lock(swapLink_->mutex);
        swapLink_->item = nullptr;
    }
    vn::tsanAcquire(this);
    for (const QMetaObject::Connection& c : std::as_const(windowConnections_))
        disconnect(c);
    for (const QMetaObject::Connection& c : std::as_const(probeConnections_))
        disconnect(c);
}

namespace {
std::atomic<bool> g_copyFrames{false};
}  // namespace

void CanvasPreviewItemBase::setCopyFrames(bool copy)
{
    g_copyFrames = copy;
}

bool CanvasPreviewItemBase::copyFrames()
{
    return g_copyFrames.load();
}

bool CanvasPreviewItemBase::vsyncDriven()
{
    static const bool on = qgetenv("VN_VSYNC_DRIVEN") != "0";
    return on;
}

void CanvasPreviewItemBase::setFramePublishPaused(bool) {}

void CanvasPreviewItemBase::setSourceAspect(double) {}

void CanvasPreviewItemBase::componentComplete()
{
    QQuickItem::componentComplete();
    if (VnOBSApp* app = getVnOBSApp())
        app->setCanvasPreviewItem(this);
}

void CanvasPreviewItemBase::notifyObsInitComplete()
{
    obsInitComplete_ = true;
    qInfo() << "[CanvasPreview] notifyObsInitComplete — Qt 侧渲染门控已解除";
}

std::unique_ptr<VnFrameGapMonitor> CanvasPreviewItemBase::makeGapMonitor(const QString& label, bool reportToPerf)
{
    const QString name = QStringLiteral("%1 %2@%3")
                             .arg(label, QString::fromLatin1(metaObject()->className()))
                             .arg(quintptr(this) & 0xFFFF, 4, 16, QLatin1Char('0'));
    auto monitor = std::make_unique<VnFrameGapMonitor>(name, clock_);
    monitor->thresholdMs = 100;
    monitor->expectedFps = 0.0;
    VnFrameGapMonitor* raw = monitor.get();
    const bool report = reportToPerf && isPrimaryPreview();
    monitor->onWindow = [raw, report](const VnFrameWindowStat& stat) {
        PerfStreamFps snap;
        if (PerfMonitor::instance()->currentStream(&snap) && snap.expectedFps > 0)
            raw->retune(snap.expectedFps);
        if (report)
            PerfMonitor::instance()->reportPreviewFps(stat.fps, stat.minGapMs, stat.recentMaxGapMs);
    };
    return monitor;
}

void CanvasPreviewItemBase::onFrameReady()
{
    if (!arrivalGapMonitor_)
        arrivalGapMonitor_ = makeGapMonitor(QStringLiteral("预览帧到达"), false);
    arrivalGapMonitor_->onFrame();

    const int count = obsFrameCount_.load();
    if (count % 300 == 0)
        qInfo() << "[CanvasPreview] onFrameReady obsFrame #" << count;
    const qint64 lastPaint = lastPaintMs_.load();
    QQuickWindow* win = window();
    if (count % 30 == 0 && lastPaint > 0 && isVisible() && win && win->isExposed() &&
        (nowMs() - lifeStartMs_) - lastPaint > 2000 && isPrimaryPreview()) {
        // Frames keep arriving but none reach the screen.
        PerfMonitor::instance()->reportPreviewFps(0, -1, -1);
    }
    newFrame_ = true;
    ++arrivedSeq_;
    vnprobe::noteUpdateRequested(win);
    const qint64 now = nowMs();
    lastFrameReadyMs_ = now;
    if (vsyncDriven()) {
        const qint64 swapped = lastFrameSwappedMs_.load();
        if (swapped >= 0 && vsyncPumpArmed_ && now - swapped < 100)
            return;
        vsyncPumpArmed_ = true;
        requestRepaint();
        return;
    }
    update();
}

double CanvasPreviewItemBase::pacedIntervalMs() const
{
    QQuickWindow* win = window();
    const bool unthrottled = copyFrames() || swapsUnthrottled_.load() || (win && win->format().swapInterval() == 0);
    if (!unthrottled)
        return 0.0;
    double fps = 0.0;
    for (double rate : {refreshRate_.load(), canvasRate_.load()}) {
        if (rate > 0 && (fps <= 0 || rate < fps))
            fps = rate;
    }
    return 1000.0 / (fps > 0 ? fps : 60.0);
}

void CanvasPreviewItemBase::requestRepaint()
{
    const double interval = pacedIntervalMs();
    // The display's time, whatever clock the item's statistics read.
    const double now = double(vn_probe_now_ns()) / 1e6;
    // A repaint due within the next ms is due now: the timers count whole ms.
    if (interval <= 0 || cadence_.waitMs(now) < 1.0) {
        if (paceTimer_)
            paceTimer_->stop();
        cadence_.repainted(now, interval);
        repaintedSeq_ = arrivedSeq_;
        update();
        return;
    }
    if (!paceTimer_) {
        paceTimer_ = new vn::ClockTimer(vn::Clock::steady(), this);
        paceTimer_->setSingleShot(true);
        connect(paceTimer_, &vn::ClockTimer::timeout, this, [this] {
            cadence_.repainted(double(vn_probe_now_ns()) / 1e6, pacedIntervalMs());
            repaintedSeq_ = arrivedSeq_;
            update();
        });
    }
    if (!paceTimer_->isActive())
        paceTimer_->start(std::max(1, int(std::ceil(cadence_.waitMs(now)))));
}

void CanvasPreviewItemBase::pumpVsyncDrivenFrame()
{
    if (!vsyncPumpArmed_)
        return;
    // Unthrottled, a repaint without a new picture only costs: the pump rests until the
    // next picture arrives, so it repaints at most as often as pictures do.
    if (repaintedSeq_ == arrivedSeq_ && pacedIntervalMs() > 0) {
        vsyncPumpArmed_ = false;
        return;
    }
    QQuickWindow* win = window();
    if (win && win->isExposed() && isVisible() && (lastFrameReadyMs_ < 1 || nowMs() - lastFrameReadyMs_ < 501)) {
        requestRepaint();
        return;
    }
    vsyncPumpArmed_ = false;
}

void CanvasPreviewItemBase::onWindowFrameSwapped()
{
    vn::tsanAcquire(this);
    struct Handback {
        const void* item;
        ~Handback() { vn::tsanRelease(item); }
    } handback{this};
    lastFrameSwappedMs_ = nowMs();
    const qint64 steady = vn::Clock::steadyNowMs();
    const double refresh = refreshRate_.load();
    if (lastSwapSteadyMs_ >= 0 && refresh > 0 && !swapsUnthrottled_.load()) {
        // One quick swap is a buffer queue filling; a run of them is no throttle.
        fastSwaps_ = double(steady - lastSwapSteadyMs_) < 500.0 / refresh ? fastSwaps_ + 1 : 0;
        if (fastSwaps_ >= 8)
            swapsUnthrottled_ = true;
    }
    lastSwapSteadyMs_ = steady;
    if (vsyncDriven())
        QMetaObject::invokeMethod(this, vn::tsanPosted([this] { pumpVsyncDrivenFrame(); }), Qt::QueuedConnection);
}

void CanvasPreviewItemBase::notePaintFrame()
{
    QQuickWindow* win = window();
    if (!win || !win->isExposed())
        return;
    if (!paintGapMonitor_)
        paintGapMonitor_ = makeGapMonitor(QStringLiteral("预览上屏"), true);
    lastPaintMs_ = nowMs() - lifeStartMs_;
    paintGapMonitor_->onFrame();
    vnprobe::markNewFrame();
}

void CanvasPreviewItemBase::setPreviewActive(bool active)
{
    const bool old = previewActive_.exchange(active);
    if (old == active)
        return;
    qInfo().noquote() << "[CanvasPreview] previewActive ->" << (active ? "ON" : "OFF")
                      << (isPrimaryPreview() ? "(primary preview)" : "(PTZ pip)") << " gate-skipped"
                      << gateSkippedFrames_.load() << "frames";
    if (active) {
        gateSkippedFrames_ = 0;
        vn_probe_event("preview gate ON");
    } else {
        lastPaintMs_ = 0;
        vn_probe_event("preview gate OFF");
    }
    emit previewActiveChanged();
}

void CanvasPreviewItemBase::setColorPickActive(bool active)
{
    if (colorPickActive_.load() == active)
        return;
    colorPickActive_.exchange(active);
    emit colorPickActiveChanged();
    qInfo() << "[CanvasPreview] colorPickActive =" << active;
}

void CanvasPreviewItemBase::updatePickPosition(double normX, double normY)
{
    if (!colorPickActive_.load())
        return;
    if (normX < 0 || normX > 1 || normY < 0 || normY > 1) {
        pickX_ = -1;
        pickY_ = -1;
        return;
    }
    pickX_ = int(normX * 10000);
    pickY_ = int(normY * 10000);
}

void CanvasPreviewItemBase::setPictureContain(bool contain)
{
    if (pictureContain_ == contain)
        return;
    pictureContain_ = contain;
    emit pictureContainChanged();
    update();
}

bool CanvasPreviewItemBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == exposureWindow_ && event->type() == QEvent::Expose) {
        const bool shown = exposureWindow_->isExposed();
        if (windowShown_.exchange(shown) != shown) {
            // The first exposure of a new window is no news.
            if (!shown || windowWasHidden_)
                qInfo() << "[CanvasPreview] window"
                        << (shown ? "exposed again: frames drawn" : "not exposed: no frames drawn")
                        << (isPrimaryPreview() ? "(primary preview)" : "(PTZ pip)");
            windowWasHidden_ = windowWasHidden_ || !shown;
        }
    }
    return QQuickItem::eventFilter(watched, event);
}

void CanvasPreviewItemBase::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemSceneChange) {
        if (exposureWindow_)
            exposureWindow_->removeEventFilter(this);
        exposureWindow_ = data.window;
        windowShown_ = !data.window || data.window->isExposed();
        windowWasHidden_ = false;
        if (data.window) {
            data.window->installEventFilter(this);
            refreshRate_ = data.window->screen() ? data.window->screen()->refreshRate() : 0.0;
        }
    }
    if (change == ItemSceneChange) {
        // Only the window the item is in now drives it.
        for (const QMetaObject::Connection& c : std::as_const(windowConnections_))
            disconnect(c);
        windowConnections_.clear();
    }
    if (change == ItemSceneChange && data.window) {
        QQuickWindow* win = data.window;
        // Called on the render thread: the call is marked as handed over by the connect.
        windowConnections_.append(connect(win, &QQuickWindow::sceneGraphInvalidated, this,
                                          vn::tsanPosted([this] { cleanupRenderResources(); }), Qt::DirectConnection));
        if (hookedWindows().insert(win).second) {
            connect(win, &QObject::destroyed, win, [win] { hookedWindows().erase(win); });
            vnprobe::start();
            probeConnections_.append(
                connect(win, &QQuickWindow::frameSwapped, this, &vnprobe::onFrameSwapped, Qt::DirectConnection));
            vn_probe_event("window hooked");
            vnprobe::traceFirstFrame(win);
        }
        // What the item holds so far is handed to the render thread that calls it from now on,
        // and before each sync what the GUI thread changed (the render loop's own locks are
        // QtCore's, which the race detector does not see).
        vn::tsanRelease(this);
        windowConnections_.append(connect(
            win, &QQuickWindow::afterAnimating, this, [this] { vn::tsanRelease(this); }, Qt::DirectConnection));
        auto swapped = vn::tsanPosted([link = swapLink_] {
            vn::LockGuard lock(link->mutex);
            if (link->item)
                link->item->onWindowFrameSwapped();
        });
        windowConnections_.append(
            connect(win, &QQuickWindow::frameSwapped, this, std::move(swapped), Qt::DirectConnection));
    }
    QQuickItem::itemChange(change, data);
}
