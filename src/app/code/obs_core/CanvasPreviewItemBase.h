#pragma once

#include "VnClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>

#include <atomic>
#include <memory>

class VnFrameGapMonitor;
namespace vn {
class ClockTimer;
}

// The QML item that shows OBS pictures, without the graphics platform: the gates that
// decide whether frames flow, frame arrival on the GUI thread, the repaint pump driven
// by the window's frame swaps, the frame-gap statistics, the colour-pick position and
// the registration with VnOBSApp. The subclass writes frames on the OBS graphics thread
// (announcing each with frameReady) and shows them in updatePaintNode.
class CanvasPreviewItemBase : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool colorPickActive READ colorPickActive WRITE setColorPickActive NOTIFY colorPickActiveChanged)
    Q_PROPERTY(bool pictureContain READ pictureContain WRITE setPictureContain NOTIFY pictureContainChanged)
    Q_PROPERTY(bool previewActive READ previewActive WRITE setPreviewActive NOTIFY previewActiveChanged)
public:
    explicit CanvasPreviewItemBase(QQuickItem* parent = nullptr);
    ~CanvasPreviewItemBase() override;

    // GUI thread.
    virtual bool initObsSide(int outputWidth, int outputHeight) = 0;
    virtual void shutdownObsSide() = 0;
    // Called before initObsSide during a canvas video reset.
    virtual void prepareVideoReset() {}
    virtual void setFramePublishPaused(bool paused);
    virtual bool isPrimaryPreview() const { return true; }
    virtual void setSourceAspect(double aspect);

    // Opens the gate for the Qt side once OBS has finished starting.
    void notifyObsInitComplete();
    bool obsInitComplete() const { return obsInitComplete_.load(); }
    bool obsReady() const { return obsReady_.load(); }
    bool qtSideReady() const { return qtSideReady_.load(); }
    int obsFrameCount() const { return obsFrameCount_.load(); }
    int paintCount() const { return paintCount_.load(); }
    unsigned gateSkippedFrames() const { return gateSkippedFrames_.load(); }
    int pickX() const { return pickX_.load(); }
    int pickY() const { return pickY_.load(); }

    bool colorPickActive() const { return colorPickActive_.load(); }
    void setColorPickActive(bool active);
    bool pictureContain() const { return pictureContain_; }
    void setPictureContain(bool contain);
    bool previewActive() const { return previewActive_.load(); }
    void setPreviewActive(bool active);

    Q_INVOKABLE void updatePickPosition(double normX, double normY);

    // Tests: the clock of the item's times (before the first frame).
    void setClock(vn::Clock clock) { clock_ = clock; }
    vn::Clock clock() const { return clock_; }
    // Whether the repaint pump follows the window's frame swaps (VN_VSYNC_DRIVEN, read
    // once per process; on unless exactly "0").
    static bool vsyncDriven();
    // Whether items made from now on copy each frame through the CPU into textures of Qt's
    // own instead of sharing libobs's images (set once at start-up by the OBS host).
    static void setCopyFrames(bool copy);
    static bool copyFrames();
    // Ms between the pump's repaints where the display does not throttle the window's
    // swaps (software renderer, no swap interval, or swaps seen faster than the screen
    // refreshes): 1000 / min(screen refresh rate, canvas rate), and only for a picture that
    // arrived since the last repaint. 0 where it does (the pump then repaints at each swap).
    double pacedIntervalMs() const;
    // Due times of the paced repaints, one interval apart: a repaint that comes late (a
    // timer's slack, a busy event loop) does not push the next one back, so the pace keeps
    // its rate on average.
    struct RepaintCadence {
        double dueMs = -1;  // none yet
        // Ms from nowMs until the next repaint is due; 0 when it is.
        double waitMs(double nowMs) const { return dueMs < 0 || nowMs >= dueMs ? 0.0 : dueMs - nowMs; }
        // A repaint was requested at nowMs: the next is due an interval after this one's
        // due time, or after nowMs when it came an interval late or more.
        void repainted(double nowMs, double intervalMs)
        {
            dueMs = dueMs < 0 || nowMs - dueMs >= intervalMs ? nowMs + intervalMs : dueMs + intervalMs;
        }
    };

signals:
    void colorPickActiveChanged();
    void pictureContainChanged();
    void previewActiveChanged();
    void colorSampled(int h, int s, int l, const QString& hex);
    void frameReady();

public slots:
    virtual void cleanupRenderResources() {}
    void onFrameReady();
    // One step of the repaint pump, queued after each frame swap.
    void pumpVsyncDrivenFrame();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void componentComplete() override;
    // Follows the window's exposure (its expose events, GUI thread) into windowShown_.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Owned gap monitor named "<label> <class>@<low 16 address bits>"; it retunes to the
    // current camera rate and, when reportToPerf on the primary preview, reports the
    // preview rate.
    std::unique_ptr<VnFrameGapMonitor> makeGapMonitor(const QString& label, bool reportToPerf);
    // Render thread: a new frame was put on screen.
    void notePaintFrame();
    bool vsyncPumpArmed() const { return vsyncPumpArmed_.load(); }
    qint64 nowMs() const { return clock_.nowMs(); }
    // The frame-swap handler (render thread).
    void onWindowFrameSwapped();
    // GUI thread: the canvas's frames a second (0 when unknown), for the pump's pace.
    void setCanvasRate(double fps) { canvasRate_ = fps; }

    std::atomic<bool> obsReady_{false};
    std::atomic<bool> obsInitComplete_{false};
    std::atomic<bool> qtSideReady_{false};
    std::atomic<bool> newFrame_{false};
    std::atomic<int> obsFrameCount_{0};
    std::atomic<int> paintCount_{0};
    std::atomic<bool> colorPickActive_{false};
    std::atomic<int> pickX_{0};
    std::atomic<int> pickY_{0};
    bool pictureContain_ = false;
    std::atomic<bool> previewActive_{true};
    std::atomic<unsigned> gateSkippedFrames_{0};
    // False while the item's window is not on screen (unmapped, minimised): nobody sees
    // the frames then, and the subclass writes none. True without a window.
    std::atomic<bool> windowShown_{true};

private:
    vn::Clock clock_;
    std::unique_ptr<VnFrameGapMonitor> arrivalGapMonitor_;
    std::unique_ptr<VnFrameGapMonitor> paintGapMonitor_;
    std::atomic<qint64> lastPaintMs_{0};
    qint64 lifeStartMs_ = 0;
    std::atomic<qint64> lastFrameSwappedMs_{-1};
    qint64 lastFrameReadyMs_ = 0;
    // Set and cleared on the GUI thread, read by the render thread's paint pass.
    std::atomic<bool> vsyncPumpArmed_{false};
    // GUI thread: pictures announced, and the count the last requested repaint covered.
    quint64 arrivedSeq_ = 0;
    quint64 repaintedSeq_ = 0;
    // A repaint now, or, where the display does not pace swaps, at the pump's pace.
    void requestRepaint();
    std::atomic<double> canvasRate_{0.0};
    // Swaps came one after another faster than half the screen's refresh interval:
    // nothing throttles them.
    std::atomic<bool> swapsUnthrottled_{false};
    std::atomic<double> refreshRate_{0.0};  // of the item's screen, GUI thread's reading
    RepaintCadence cadence_;                // steady ms of the paced repaints
    vn::ClockTimer* paceTimer_ = nullptr;
    // Render thread: steady ms of the last swap, consecutive swaps sooner than half a refresh.
    qint64 lastSwapSteadyMs_ = -1;
    int fastSwaps_ = 0;
    // Connections to the current window's render-thread signals, cut when the item leaves
    // it and first in the destructor, so that none reaches an item being taken down.
    QList<QMetaObject::Connection> windowConnections_;
    // The frame-swap calls reach the item through this link; the destructor clears it and
    // waits for a call already running on the render thread (a cut connection does not).
    struct SwapLink;
    std::shared_ptr<SwapLink> swapLink_;
    // The frame-time probe's hooks, kept for the item's life (a window is hooked once).
    QList<QMetaObject::Connection> probeConnections_;
    QPointer<QQuickWindow> exposureWindow_;
    bool windowWasHidden_ = false;
};
