#pragma once

#include "VnClock.h"
#include "VnInstalled.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class OutputPeers;

namespace vn {
class ClockTimer;
}

// The virtual camera as the pages see it: `running` goes to the AV side, the camera
// extension is polled once a second after the user was sent to allow it, and the
// application restarts itself once it was allowed. GUI thread only.
class VCameraVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QString vCameraName READ vCameraName WRITE setVCameraName NOTIFY vCameraNameChanged)
    Q_PROPERTY(bool openRestartApp READ openRestartApp WRITE setOpenRestartApp NOTIFY openRestartAppChanged)
public:
    static constexpr int kPollMs = 1000;
    static constexpr int kPollTicks = 300;
    static constexpr int kRelaunchDelayS = 2;
    static constexpr int kQuitDelayMs = 500;

    // Starts a program detached; false when it could not.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    struct Options {
        OutputPeers* peers = nullptr;
        vn::Clock clock;
        Launcher launcher;           // QProcess::startDetached when empty
        std::function<void()> quit;  // QCoreApplication::quit when empty
        QString executablePath;      // QCoreApplication::applicationFilePath when empty
    };

    // The process's view model: the one the start-up installed, or with make-on-first-use
    // on the one made on the first call (configure() before it); null once taken down.
    static VCameraVM* instance();
    static void configure(Options options);
    // Where the start-up installs the one it owns.
    static vn::Installed<VCameraVM>& installed();

    explicit VCameraVM(Options options, QObject* parent = nullptr);
    ~VCameraVM() override;

    bool running() const { return running_; }
    void setRunning(bool value);
    QString vCameraName() const { return vCameraName_; }
    void setVCameraName(const QString& value);
    bool openRestartApp() const { return openRestartApp_; }
    void setOpenRestartApp(bool value);

    // Releases the single-instance guard before a restart (the program's guard).
    void setRunGuard(std::function<void()> release) { releaseGuard_ = std::move(release); }
    bool isPolling() const;

    Q_INVOKABLE bool openVirtualCameraNotOpenDlg();
    Q_INVOKABLE void openVirtualCameraSystemSetting();
    Q_INVOKABLE QString getMacOsBundleIdentifier();
    Q_INVOKABLE void restartApp();
    Q_INVOKABLE void startTimer();

    // The identifier of the bundle that holds a folder; the application name outside one.
    static QString bundleIdentifierFor(const QString& startDir);

signals:
    void runningChanged(bool value);
    void vCameraNameChanged(QString value);
    void openRestartAppChanged(bool value);

private slots:
    void on_RunningChanged(bool running);

private:
    void pollStep();

    bool running_ = false;
    QString vCameraName_;
    bool openRestartApp_ = false;
    vn::ClockTimer* extensionPollTimer_ = nullptr;
    std::function<void()> releaseGuard_;
    int pollSeconds_ = 0;
    Options options_;
};
