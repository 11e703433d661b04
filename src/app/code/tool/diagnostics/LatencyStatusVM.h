/*
 * Holds the last published value of each overlay figure and announces changes through one notify
 * signal per property. Data flows one way: refresh() pulls from Sources and the latency
 * statistics, stores into the private fields, and the getters hand those fields to QML. The
 * getters measure nothing, so reading them is cheap and shows the state of the last refresh. Until
 * start() or refresh() runs, the fields hold their defaults, where -1 stands for "not measured".
 */
#pragma once

#include "VnInstalled.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class QTimer;

// View model of the latency overlay: once a second it turns the latency statistics,
// the OBS frame pacer, the OBS tick and the canvas capture's GPU latency into
// properties. GUI thread only.
class LatencyStatusVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(double endToEndMs READ endToEndMs NOTIFY endToEndMsChanged)
    Q_PROPERTY(double pacerFeedMs READ pacerFeedMs NOTIFY pacerFeedMsChanged)
    Q_PROPERTY(int pacerDepth READ pacerDepth NOTIFY pacerDepthChanged)
    Q_PROPERTY(int pacerUnderrun READ pacerUnderrun NOTIFY pacerUnderrunChanged)
    Q_PROPERTY(int pacerOverrun READ pacerOverrun NOTIFY pacerOverrunChanged)
    Q_PROPERTY(qint64 pacerUnderrunTotal READ pacerUnderrunTotal NOTIFY pacerUnderrunTotalChanged)
    Q_PROPERTY(qint64 pacerOverrunTotal READ pacerOverrunTotal NOTIFY pacerOverrunTotalChanged)
    Q_PROPERTY(double obsTickFps READ obsTickFps NOTIFY obsTickFpsChanged)
    Q_PROPERTY(double obsTickIntervalMs READ obsTickIntervalMs NOTIFY obsTickIntervalMsChanged)
    Q_PROPERTY(double audioMixMs READ audioMixMs NOTIFY audioMixMsChanged)
    Q_PROPERTY(double audioSinkMs READ audioSinkMs NOTIFY audioSinkMsChanged)
    Q_PROPERTY(double audioTotalMs READ audioTotalMs NOTIFY audioTotalMsChanged)
    Q_PROPERTY(double avSkewMs READ avSkewMs NOTIFY avSkewMsChanged)
    Q_PROPERTY(bool avSkewValid READ avSkewValid NOTIFY avSkewValidChanged)
    Q_PROPERTY(int captureDropPerSec READ captureDropPerSec NOTIFY captureDropPerSecChanged)
    Q_PROPERTY(qint64 captureDropTotal READ captureDropTotal NOTIFY captureDropTotalChanged)
    Q_PROPERTY(double decodeMs READ decodeMs NOTIFY decodeMsChanged)
    Q_PROPERTY(double gpuLatencyMs READ gpuLatencyMs NOTIFY gpuLatencyMsChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)

public:
    // Pacer figures of a single channel, independent of ObsInjectPacer's own type so that a
    // replacement source can fill them in.
    struct PacerStats {
        // False when no channel has figures yet; refresh() then publishes depth -1 and skips the
        // pacer log line.
        bool valid = false;
        double feedMs = 0;
        int depth = 0;
        int underrunPerSec = 0;
        int overrunPerSec = 0;
        qint64 underrunTotal = 0;
        qint64 overrunTotal = 0;
    };

    // Where the figures outside the latency statistics come from; the defaults read
    // the process-wide frame pacer, libobs and the canvas capture.
    struct Sources {
        // Each function may be left empty: refresh() then uses a fallback value, and a reset skips
        // the call.
        std::function<PacerStats()> pacerStats;
        std::function<void()> resetPacerTotals;
        std::function<double()> obsActiveFps;
        // In nanoseconds; refresh() divides by 1000000 to publish milliseconds.
        std::function<quint64()> obsFrameIntervalNs;
        // Whole milliseconds; -1 is the value used when this function is not set.
        std::function<long long()> gpuLatencyMs;
    };

    // The process's view model: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static LatencyStatusVM* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<LatencyStatusVM>& installed();

    // Fills in the default sources and the fixed note but measures nothing; sampling begins with
    // start().
    explicit LatencyStatusVM(QObject* parent = nullptr);
    ~LatencyStatusVM() override;

    // Replaces the whole set, so members left out of the argument become empty and do not keep
    // their defaults. Call it before start() if the first refresh should already use the new
    // sources.
    void setSources(Sources sources) { sources_ = std::move(sources); }

    // Switches the statistics on, installs their probes, refreshes now and then every
    // refreshIntervalMs.
    void start(int refreshIntervalMs = 1000);
    // Zeroes the pacer's underrun and overrun totals and the capture-drop total, both at their
    // sources and in the properties.
    Q_INVOKABLE void resetPacerTotals();

    QVariantList rows() const { return rows_; }
    double endToEndMs() const { return endToEndMs_; }
    double pacerFeedMs() const { return pacerFeedMs_; }
    int pacerDepth() const { return pacerDepth_; }
    int pacerUnderrun() const { return pacerUnderrun_; }
    int pacerOverrun() const { return pacerOverrun_; }
    qint64 pacerUnderrunTotal() const { return pacerUnderrunTotal_; }
    qint64 pacerOverrunTotal() const { return pacerOverrunTotal_; }
    double obsTickFps() const { return obsTickFps_; }
    double obsTickIntervalMs() const { return obsTickIntervalMs_; }
    double audioMixMs() const { return audioMixMs_; }
    double audioSinkMs() const { return audioSinkMs_; }
    double audioTotalMs() const { return audioTotalMs_; }
    double avSkewMs() const { return avSkewMs_; }
    bool avSkewValid() const { return avSkewValid_; }
    int captureDropPerSec() const { return captureDropPerSec_; }
    qint64 captureDropTotal() const { return captureDropTotal_; }
    double decodeMs() const { return decodeMs_; }
    double gpuLatencyMs() const { return gpuLatencyMs_; }
    QString note() const { return note_; }

public slots:
    // Also the timer's slot; a direct call takes an extra sample and leaves the timer's schedule
    // alone.
    void refresh();

signals:
    // Emitted for the list as a whole; there is no signal per row.
    void rowsChanged();
    void endToEndMsChanged();
    void pacerFeedMsChanged();
    void pacerDepthChanged();
    void pacerUnderrunChanged();
    void pacerOverrunChanged();
    void pacerUnderrunTotalChanged();
    void pacerOverrunTotalChanged();
    void obsTickFpsChanged();
    void obsTickIntervalMsChanged();
    void audioMixMsChanged();
    void audioSinkMsChanged();
    void audioTotalMsChanged();
    void avSkewMsChanged();
    void avSkewValidChanged();
    void captureDropPerSecChanged();
    void captureDropTotalChanged();
    void decodeMsChanged();
    void gpuLatencyMsChanged();
    void noteChanged();

private:
    Sources sources_;
    // Null until the first start(); a child of this object, which deletes it.
    QTimer* timer_ = nullptr;

    // One map per pipeline node, in snapshot order, kept to compare with the next snapshot.
    QVariantList rows_;
    // Milliseconds at the on-screen node; 0 while that node is inactive.
    double endToEndMs_ = 0;
    double pacerFeedMs_ = 0;
    // -1 while no pacer channel has valid figures, as 0 is an empty queue.
    int pacerDepth_ = -1;
    int pacerUnderrun_ = 0;
    int pacerOverrun_ = 0;
    qint64 pacerUnderrunTotal_ = 0;
    qint64 pacerOverrunTotal_ = 0;
    double obsTickFps_ = 0;
    double obsTickIntervalMs_ = 0;
    // The three audio figures share one validity: a snapshot without valid audio sets them all to
    // -1.
    double audioMixMs_ = -1;
    double audioSinkMs_ = -1;
    double audioTotalMs_ = -1;
    // Video minus audio in milliseconds, positive when the picture lags. It is 0 when avSkewValid_
    // is false, so read the flag to tell that from perfect sync.
    double avSkewMs_ = 0;
    bool avSkewValid_ = false;
    int captureDropPerSec_ = 0;
    qint64 captureDropTotal_ = 0;
    // Milliseconds; -1 until a decode has been timed.
    double decodeMs_ = -1;
    double gpuLatencyMs_ = -1;
    // Set once in the constructor; refresh() does not touch it.
    QString note_;
};
