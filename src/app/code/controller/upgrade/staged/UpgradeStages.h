#pragma once

// One chip's step of a staged upgrade: picks the chip's files, runs its flasher on a
// worker thread of its own and reports progress, completion, the wait for a restart
// and the end of a stop. GUI thread; the flashers' signals arrive queued.

#include "BaseDeviceUpgradeController.h"
#include "VnClock.h"
#include "VnClockTimer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QThread;
class Fic760xUpgradeControl;
class ListenUpgradeControl;
class MotorUpgradeControl;
class VnUpgradeInfoModel;

namespace vn::os::hid {
class HidDevice;
}

// What the stages use of the upgrade session, and their clock; by default the
// process's session (DeviceUpgradeHelper::Instance()) and the steady clock.
// The session device's facts the main chip's flasher needs.
struct UpgradeStageDevice {
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 realProductId = 0;
    QString serialNumber;
    quint64 ficHandle = 0;  // set for a chip found in boot mode
};

struct UpgradeStageEnv {
    std::function<std::optional<UpgradeStageDevice>()> usbRecord;
    std::function<vn::os::hid::HidDevice*()> hidDevice;
    std::function<void(bool pause)> controlHidThread;
    std::function<void(QByteArray cmd, int length)> sendHidCmd;
    vn::Clock clock;
    int restartWaitMs = 90000;
    int motorPreArmMs = 5000;

    static UpgradeStageEnv session();
};

class UpgradeStage : public QObject {
    Q_OBJECT
public:
    explicit UpgradeStage(QObject* parent) : QObject(parent) {}

    virtual bool init(VnUpgradeInfoModel* model) = 0;
    virtual void startImmediately() = 0;
    virtual void arm() = 0;
    virtual void trigger() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void release() = 0;
    virtual bool matchesIcType(UpgradeICType type) const
    {
        Q_UNUSED(type);
        return false;
    }
    virtual bool waitsForDeviceRestart() const { return false; }
    virtual void onDeviceRestartComplete() {}
    virtual int preArmDelayMs() const { return 0; }

    bool needUpgrade = false;

signals:
    void sigProgress(int percent);
    void sigCompleted(bool isComplete);
    // Before sigCompleted(false) when the flasher refused its file with nothing written.
    void sigImageRefused(QString why);
    void sigWaitingForRestart();
    void sigStopComplete();

protected:
    // Ends the worker thread (waiting for its run to return) and deletes it, then
    // disconnects and deletes the flasher; a second call does nothing.
    void releaseWorker(QObject* control);
    // The worker thread, named when it starts.
    void makeThread(const char* name);
    // False while this chip needs its upgrade; else logs "<chip> not need", reports the
    // step done and answers true.
    bool skipUnneeded(const char* chip);
    // The MD5 the model's record gives for each of the files (those it names).
    static QHash<QString, QString> recordedMd5Of(const VnUpgradeInfoModel& model, const QList<QString>& files);

    UpgradeStageEnv env_;
    QThread* thread_ = nullptr;
    // Set by the worker as it ends and read after the wait, so that everything the
    // flasher did on its thread is ordered before its deletion on this one (also for
    // ThreadSanitizer, which does not see the ordering QThread::wait gives).
    std::atomic<bool> workerEnded_{false};
};

class Fic760xUpgradeStage : public UpgradeStage {
    Q_OBJECT
public:
    Fic760xUpgradeStage(QObject* parent, int snOffset, UpgradeStageEnv env = UpgradeStageEnv::session());
    ~Fic760xUpgradeStage() override;

    bool init(VnUpgradeInfoModel* model) override;
    void startImmediately() override;
    void arm() override {}
    void trigger() override;
    void stop() override;
    bool isActive() const override { return restartPending_; }
    void release() override;
    bool waitsForDeviceRestart() const override { return true; }
    void onDeviceRestartComplete() override;

public slots:
    void onUpgradeComplete(bool isComplete);
    void receiveUpgradeProgress(int progress);
    void waitRestartTimeout();

private:
    Fic760xUpgradeControl* control_ = nullptr;
    int snOffset;
    bool restartPending_ = false;
    vn::ClockTimer restartTimer_;
};

// A stage whose flasher is armed first and triggered later: the flasher, started on the
// worker thread and released with it; it relays its HID requests through the session.
template <typename Control> class ArmedFlasherStage : public UpgradeStage {
public:
    ~ArmedFlasherStage() override;

    void startImmediately() override {}
    bool isActive() const override;
    void release() override;

    Control* control() const { return control_; }

protected:
    ArmedFlasherStage(QObject* parent, UpgradeStageEnv env);

    // The worker thread for the flasher and the flasher's signals: its trigger on the
    // thread's start, its HID requests, and its outcome and progress to `stage`.
    template <typename Stage> void wireFlasher(Stage* stage, const char* threadName);

    Control* control_ = nullptr;
};

// Made once, with the flashers' types at hand, in UpgradeStages.cpp.
extern template class ArmedFlasherStage<ListenUpgradeControl>;
extern template class ArmedFlasherStage<MotorUpgradeControl>;

class ListenUpgradeStage : public ArmedFlasherStage<ListenUpgradeControl> {
    Q_OBJECT
public:
    ListenUpgradeStage(QObject* parent, int chipVariant, UpgradeStageEnv env = UpgradeStageEnv::session());

    bool init(VnUpgradeInfoModel* model) override;
    void arm() override;
    void trigger() override;
    void stop() override;
    bool matchesIcType(UpgradeICType type) const override { return type == 2; }

signals:
    void sigStartListenUpgrade();

public slots:
    void onUpgradeComplete(bool isComplete);
    void receiveUpgradeProgress(int progress);
};

class MotorUpgradeStage : public ArmedFlasherStage<MotorUpgradeControl> {
    Q_OBJECT
public:
    MotorUpgradeStage(QObject* parent, int chipVariant, UpgradeStageEnv env = UpgradeStageEnv::session());

    bool init(VnUpgradeInfoModel* model) override;
    void arm() override;
    void trigger() override;
    void stop() override;
    bool matchesIcType(UpgradeICType type) const override { return type == 3; }
    int preArmDelayMs() const override { return env_.motorPreArmMs; }

signals:
    void sigStartMotorUpgrade();

public slots:
    void onUpgradeComplete(bool isComplete);
    void receiveUpgradeProgress(int progress);
};
