#pragma once

#include "PerfMonitor.h"
#include "VnClock.h"
#include "VnInstalled.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWindow;

// What the status view model reads of the performance monitor.
class PerfStatusSource {
public:
    virtual ~PerfStatusSource() = default;
    virtual bool currentStream(PerfStreamFps* out) const = 0;
    virtual int selectedCam() const = 0;
    virtual QList<PerfStreamFps> streams() const = 0;
    virtual void updateSystemMetrics() = 0;
    virtual void pruneStaleStreams() = 0;
    virtual double systemCpuPercent() const = 0;
    virtual bool gpuAvailable() const = 0;
    virtual int gpuPercent() const = 0;
    virtual QString gpuName() const = 0;
};

// The side bar's performance ball: the selected camera's delivered frame rate as a
// percentage of the expected one, graded good, mid or bad, and a "[PerfStall]" log
// line at each change of grade and every 30 ticks. GUI thread.
class PerfStatusVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasStream READ hasStream WRITE setHasStream NOTIFY hasStreamChanged)
    Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY percentChanged)
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(double fpsActual READ fpsActual WRITE setFpsActual NOTIFY fpsActualChanged)
public:
    // The window that the "screen=" field of a status line describes (may give null).
    using WindowSource = std::function<const QWindow*()>;

    // The process's view model: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static PerfStatusVM* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<PerfStatusVM>& installed();
    // The program's: on the performance monitor and the canvas window, its source its own.
    static std::unique_ptr<PerfStatusVM> create();

    // Tests give a monitor of their own, a clock for the three timers and the window.
    PerfStatusVM(PerfStatusSource* source, vn::Clock clock, WindowSource window, QObject* parent = nullptr);
    ~PerfStatusVM() override;

    bool hasStream() const { return hasStream_; }
    int percent() const { return percent_; }
    int level() const { return level_; }
    double fpsActual() const { return fpsActual_; }
    void setHasStream(bool v);
    void setPercent(int v);
    void setLevel(int v);
    void setFpsActual(double v);

    // Starts the screen service and the 1 s, 5 s and 1 s timers, and ticks once.
    void start();
    // The status line for the given state name.
    QString statusLine(const char* state) const;

public slots:
    void syncStreamState();
    void refreshMetrics();
    void tick();
    void writeStatusLog(const char* state);

signals:
    void hasStreamChanged(bool value);
    void percentChanged(int value);
    void levelChanged(int value);
    void fpsActualChanged(double value);

private:
    PerfStatusSource* source_;
    // The program's source; tests keep their own.
    std::unique_ptr<PerfStatusSource> ownedSource_;
    vn::Clock clock_;
    WindowSource window_;
    bool hasStream_ = false;
    int percent_ = 0;
    int level_ = 0;
    double fpsActual_ = 0;
    int logCountdown_ = 0;
    bool started_ = false;
};
