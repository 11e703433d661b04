/*
 * Switches the virtual camera on and off through OutputPeers, watches for its extension to be
 * allowed, and relaunches the application afterwards. setRunning() reaches the device through
 * runningChanged. startTimer() begins a poll that ends either by setting openRestartApp or by
 * giving up; restartApp() is a separate call and does not follow from the poll by itself. The
 * camera's name is taken from the application bundle at construction.
 */
#include "VCameraVM.h"

#include "OutputPeers.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTimer>

namespace {

VCameraVM::Options& configured()
{
    static VCameraVM::Options options;
    return options;
}

VCameraVM* makeVCameraVM()
{
    return new VCameraVM(configured());
}

constinit vn::Installed<VCameraVM> g_installed{"VCameraVM", &makeVCameraVM};

}  // namespace

void VCameraVM::configure(Options options)
{
    configured() = std::move(options);
}

VCameraVM* VCameraVM::instance()
{
    return g_installed.get();
}

vn::Installed<VCameraVM>& VCameraVM::installed()
{
    return g_installed;
}

VCameraVM::VCameraVM(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    connect(this, &VCameraVM::runningChanged, this, &VCameraVM::on_RunningChanged);
    // Reads options_.executablePath, so it has to come after options_ was filled in the
    // initializer list.
    setVCameraName(getMacOsBundleIdentifier());
    extensionPollTimer_ = new vn::ClockTimer(options_.clock, this);
    extensionPollTimer_->setSingleShot(false);
    connect(extensionPollTimer_, &vn::ClockTimer::timeout, this, &VCameraVM::pollStep);
}

VCameraVM::~VCameraVM() = default;

VN_VM_SETTER(VCameraVM, setRunning, bool, running_, runningChanged)
VN_VM_SETTER(VCameraVM, setVCameraName, const QString&, vCameraName_, vCameraNameChanged)
VN_VM_SETTER(VCameraVM, setOpenRestartApp, bool, openRestartApp_, openRestartAppChanged)

void VCameraVM::on_RunningChanged(bool running)
{
    if (options_.peers)
        options_.peers->enableVirtualDevice(running);
}

// True means the extension is not installed; without peers the answer is also true.
bool VCameraVM::openVirtualCameraNotOpenDlg()
{
    return !(options_.peers && options_.peers->checkExtensionInstalled());
}

void VCameraVM::openVirtualCameraSystemSetting()
{
    if (options_.peers)
        options_.peers->openCameraExtensionSetting();
}

bool VCameraVM::isPolling() const
{
    return extensionPollTimer_->isActive();
}

void VCameraVM::startTimer()
{
    // A call during a running poll starts the count again, giving the user the full time once
    // more.
    pollSeconds_ = 0;
    extensionPollTimer_->start(kPollMs);
}

void VCameraVM::pollStep()
{
    if (options_.peers && options_.peers->checkExtensionInstalled()) {
        qInfo().noquote() << QStringLiteral("Check virtual camera on, elapsed:%1s").arg(pollSeconds_);
        setOpenRestartApp(true);
        extensionPollTimer_->stop();
        pollSeconds_ = 0;
        return;
    }
    // The count goes up even when the test fails: polls 1 to 299 go on, and poll 300 finds 299,
    // leaves the count at 300 and gives up. At one poll a second that is five minutes.
    if (pollSeconds_++ < kPollTicks - 1) {
        qInfo().noquote() << QStringLiteral("Go on check. elapsed:%1s").arg(pollSeconds_);
        return;
    }
    qWarning().noquote()
        << QStringLiteral("Give up checking virtual camera extension after %1s, stop polling.").arg(pollSeconds_);
    extensionPollTimer_->stop();
    pollSeconds_ = 0;
}

QString VCameraVM::bundleIdentifierFor(const QString& startDir)
{
    QDir dir(startDir);
    // From /Apps/Demo.app/Contents/MacOS two steps up reach Demo.app. Arriving at the root, or
    // failing to go up, means there is no bundle, and the application name stands in.
    while (!dir.absolutePath().endsWith(QLatin1String(".app"))) {
        if (dir.isRoot() || !dir.cdUp())
            return QCoreApplication::applicationName();
    }
    const QString plist = dir.absoluteFilePath(QStringLiteral("Contents/Info.plist"));
    // QSettings opens it by path: only a regular file of a bundle's size is handed to it.
    const QFileInfo info(plist);
    // A file of exactly 1048576 bytes still passes.
    if (!info.isFile() || info.size() > (1 << 20))
        return QCoreApplication::applicationName();
    const QString id = QSettings(plist, QSettings::NativeFormat).value(QStringLiteral("CFBundleIdentifier")).toString();
    return id.isEmpty() ? QCoreApplication::applicationName() : id;
}

QString VCameraVM::getMacOsBundleIdentifier()
{
    const QString exe =
        options_.executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : options_.executablePath;
    return bundleIdentifierFor(exe.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(exe).absolutePath());
}

void VCameraVM::restartApp()
{
    // The guard has to be free before the new process looks for it, or that process would find
    // this one still holding it.
    if (releaseGuard_)
        releaseGuard_();
    const QString exe =
        QFileInfo(options_.executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : options_.executablePath)
            .absoluteFilePath();
    qInfo().noquote() << QStringLiteral("bundlePath:%1").arg(exe);
    // The script text is fixed; the executable reaches it as an argument of its own.
    const QStringList args = {QStringLiteral("-c"), QStringLiteral("sleep %1; exec \"$0\"").arg(kRelaunchDelayS), exe};
    // The shell takes the first argument after the script as $0, so a path with spaces or quotes
    // is never parsed as script text; exec then replaces the shell with the program. The sleep of
    // 2 seconds outlasts the 500 ms before this process is told to quit, so the two should not
    // overlap.
    const bool started = options_.launcher ? options_.launcher(QStringLiteral("/bin/sh"), args)
                                           : QProcess::startDetached(QStringLiteral("/bin/sh"), args);
    if (!started)
        qWarning() << "restartApp: the relaunch did not start";
    // With this object as context, the quit is dropped if the view model is deleted first.
    QTimer::singleShot(kQuitDelayMs, this, [this] {
        if (options_.quit)
            options_.quit();
        else
            QCoreApplication::quit();
    });
}
