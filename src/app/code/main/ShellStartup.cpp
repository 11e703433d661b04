#include "ShellStartup.h"

#include "AppConfig.h"
#include "AppContext.h"
#include "BackdoorDeviceConfig.h"
#include "CameraPermissionHelper.h"
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "InstalledStep.h"
#include "LanguageManagerV2.h"
#include "LegacyDataMigrator.h"
#include "LinuxDesktopShell.h"
#include "MacSystemConfig.h"
#include "NetworkTask.h"
#include "NetworkUtils.h"
#include "OpenFileLimit.h"
#include "PowerAssertion.h"
#include "QmlBoundary.h"
#include "RenderFailureNotifier.h"
#include "RunGuard.h"
#include "SupportDeviceConfig.h"
#include "TimeStrUtils.h"
#include "VcamLogLink.h"
#include "VersionUtil.h"
#include "VnApplication.h"
#include "VnBackends.h"
#include "VnGlobalSignalSlot.h"
#include "VnInstalled.h"
#include "VnLog.h"

#include <QColorSpace>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QTranslator>
#include <QtQml/qqml.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMainAv, "av")

using vn::startup::Step;

namespace {

int g_signalFds[2] = {-1, -1};
// Set by the handler; read on the GUI thread before the event loop serves the signal.
std::atomic<bool> g_terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onTerminationSignal(int)
{
    g_terminationRequested.store(true, std::memory_order_relaxed);
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &b, 1);
}

bool g_terminationPosted = false;

// The shutdown runs as an event of its own, not inside the notifier's; once.
void postTermination(AppContext& ctx)
{
    if (g_terminationPosted)
        return;
    g_terminationPosted = true;
    QMetaObject::invokeMethod(
        ctx.app.get(),
        [&ctx] {
            if (ctx.shownWindow) {
                qInfo() << "[main] termination signal: closing main window";
                ctx.shownWindow->close();
            } else {
                qInfo() << "[main] termination signal: quit";
                QCoreApplication::quit();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace

namespace shell {

void serveTerminationFirst(AppContext& ctx)
{
    if (g_terminationRequested.load(std::memory_order_relaxed) && g_signalFds[1] >= 0)
        postTermination(ctx);
}

bool terminationBeforeWindow(const AppContext& ctx)
{
    if (ctx.shownWindow || !g_terminationRequested.load(std::memory_order_relaxed))
        return false;
    qInfo() << "[main] termination signal during start-up: stopping the steps that ran";
    return true;
}

Step singleInstance(AppContext& ctx)
{
    return {kSingleInstance,
            [&ctx] {
                ctx.guard = std::make_unique<RunGuardMac>(QStringLiteral("VANTREL STUDIO"));
                if (ctx.guard->tryToRun()) {
                    if (ctx.guard->folder().isEmpty())
                        std::fprintf(stderr, "VANTREL STUDIO runs without its single-instance lock: no private "
                                             "folder for it in $XDG_RUNTIME_DIR or the cache folder\n");
                    return true;
                }
                ctx.guard->reportAlreadyRunning();
                std::fprintf(stderr, "VANTREL STUDIO does not start: %s\n", qPrintable(ctx.guard->refusal()));
                ctx.guard.reset();
                return false;
            },
            [&ctx] { ctx.guard.reset(); }};
}

Step deviceTables(AppContext&)
{
    return {kDeviceTables,
            [] {
                SupportDeviceConfig::initSupportDeviceConfig();
                return true;
            },
            [] { SupportDeviceConfig::reset(); }};
}

Step qtAttributes(AppContext&)
{
    return {kQtAttributes, [] {
                QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
                QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
                return true;
            }};
}

Step surfaceFormat(AppContext& ctx)
{
    return {kSurfaceFormat,
            [&ctx] {
                ctx.format = std::make_unique<QSurfaceFormat>();
                ctx.format->setVersion(4, 1);
                ctx.format->setProfile(QSurfaceFormat::CoreProfile);
                ctx.format->setColorSpace(QColorSpace::SRgb);
                QSurfaceFormat::setDefaultFormat(*ctx.format);
                return true;
            },
            [&ctx] { ctx.format.reset(); }};
}

Step application(AppContext& ctx)
{
    // Starts the time server, the signal hub, reads internal.json and checks the version.
    return {kApplication,
            [&ctx] {
                VnApplication::Makers makers;
                makers.signalHub = [&ctx] { vn::installOwned(ctx.signalHub, std::make_unique<VnGlobalSignalSlot>()); };
                makers.developerSwitches = [&ctx] { vn::installOwned(ctx.appConfig, std::make_unique<AppConfig>()); };
                ctx.app = std::make_unique<VnApplication>(ctx.argc, ctx.argv, makers);
                return true;
            },
            [&ctx] { ctx.app.reset(); }};
}

Step appConfig(AppContext& ctx)
{
    return {kAppConfig, [&ctx] { return ctx.appConfig != nullptr; }, [&ctx] { vn::uninstallOwned(ctx.appConfig); }};
}

Step signalHub(AppContext& ctx)
{
    return {kSignalHub, [&ctx] { return ctx.signalHub != nullptr; }, [&ctx] { vn::uninstallOwned(ctx.signalHub); }};
}

Step legacyMigration(AppContext& ctx)
{
    return {kLegacyMigration, [&ctx] {
                LegacyDataMigrator::migrateIfNeeded();
                ctx.app->setQuitOnLastWindowClosed(false);
                return true;
            }};
}

void catchTerminationSignals()
{
    if (g_signalFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0) {
        std::fprintf(stderr, "[main] no termination handler: socketpair failed\n");
        g_signalFds[0] = g_signalFds[1] = -1;
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// SIGTERM and SIGINT close the main window, so they take the normal shutdown path.
// The handler is installed before any file is read (the program installs it before the
// libraries' constructors run, catchTerminationSignals); the signal is served by the event
// loop once terminationNotifier runs. One that arrives before the window is shown ends
// start-up before the next step (terminationBeforeWindow).
Step terminationSignals(AppContext&)
{
    return {kTerminationSignals, [] {
                catchTerminationSignals();
                return true;
            }};
}

Step terminationNotifier(AppContext& ctx)
{
    return {kTerminationNotifier, [&ctx] {
                g_terminationPosted = false;
                if (g_signalFds[1] < 0) {
                    qWarning() << "[main] no termination handler: socketpair failed";
                    return true;
                }
                auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, ctx.app.get());
                QObject::connect(notifier, &QSocketNotifier::activated, ctx.app.get(), [&ctx] {
                    char b = 0;
                    [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &b, 1);
                    postTermination(ctx);
                });
                return true;
            }};
}

Step unbufferedOutput(AppContext&)
{
    return {kUnbufferedOutput, [] {
                std::setvbuf(stdout, nullptr, _IONBF, 0);
                // A reader that stops reading must hold no thread: the GUI thread included.
                for (int fd : {STDOUT_FILENO, STDERR_FILENO})
                    if (!LogRelayOutput(fd))
                        qWarning() << "[main] output relay not set up for" << fd << ":" << qt_error_string(errno);
                return true;
            }};
}

Step qmlEngine(AppContext& ctx)
{
    return {kQmlEngine, [&ctx] {
                ctx.engine = new QQmlEngine;
                return true;
            }};
}

Step logging(AppContext& ctx)
{
    return {kLogging,
            [&ctx] {
                ctx.logFolder = FileStoreManager::getLogPath();
                LogInit(ctx.logFolder, VersionUtil::getVersion() + QStringLiteral("-Beta.6"));
                qCInfo(lcMainAv) << "av模块 专用日志";
                return true;
            },
            [] { LogShutdown(); }};
}

Step openFileLimit()
{
    return {kOpenFileLimit, [] {
                vn::raiseOpenFileLimit();
                return true;
            }};
}

Step vcamLogLink(AppContext& ctx)
{
    return {kVcamLogLink, [&ctx] {
                if (!ensureVcamLogDirectoryLink(ctx.logFolder))
                    qWarning() << "Failed to expose virtual camera logs in" << ctx.logFolder;
                return true;
            }};
}

Step renderFailureNotifier(AppContext& ctx)
{
    return {kRenderFailureNotifier,
            [&ctx] {
                vn::installOwned(ctx.renderFailure, RenderFailureNotifier::create());
                ctx.renderFailure->install();
                ctx.engine->rootContext()->setContextProperty(QStringLiteral("renderFailureNotifier"),
                                                              ctx.renderFailure.get());
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.renderFailure); }};
}

Step storagePaths(AppContext& ctx)
{
    return {
        kStoragePaths, [&ctx] {
            qInfo() << QStringLiteral("getConfigPath           ():%1").arg(FileStoreManager::getConfigPath());
            qInfo() << QStringLiteral("getCachesPath           ():%1").arg(FileStoreManager::getCachesPath());
            qInfo() << QStringLiteral("getLogPath              ():%1").arg(FileStoreManager::getLogPath());
            qInfo() << QStringLiteral("getPicPath              ():%1").arg(FileStoreManager::getPicPath());
            qInfo() << QStringLiteral("getMoviePath            ():%1").arg(FileStoreManager::getMoviePath());
            qInfo() << QStringLiteral("getAppDataPath          ():%1").arg(FileStoreManager::getAppDataPath());
            qInfo()
                << QStringLiteral("getApplicationConfigPath():%1").arg(FileStoreManager::getApplicationConfigPath());
            qInfo() << QStringLiteral("getInternal             ():%1").arg(ctx.app->getInternal() ? "true" : "false");
            qInfo() << QStringLiteral("readInternal            ():path=%1 loaded=%2")
                           .arg(FileStoreManager::getApplicationConfigPath() + QStringLiteral("/internal.json"),
                                ctx.app->isInternalLoaded() ? "true" : "false");
            return true;
        }};
}

Step developerFlags(AppContext&)
{
    return {kDeveloperFlags,
            [] {
                AppConfig::Instance()->logEffectiveConfig();
                BackdoorDeviceConfig::setConfigFolder(FileStoreManager::getConfigPath());
                SupportDeviceConfig::applyBackdoorDevices();
                return true;
            },
            [] {
                BackdoorDeviceConfig::reset();
                BackdoorDeviceConfig::setConfigFolder(QString());
            }};
}

Step currentFolder(AppContext&)
{
    return {kCurrentFolder, [] {
                QDir::setCurrent(QCoreApplication::applicationDirPath());
                return true;
            }};
}

Step versionLines(AppContext&)
{
    return {kVersionLines, [] {
                qInfo() << "App version:" << VersionUtil::getVersionStr();
                qInfo() << "Build commits:" << VersionUtil::getBuildInfoStr();
                return true;
            }};
}

// The QML singleton, then the translator and the saved UI language.
Step language(AppContext& ctx)
{
    return {kLanguage,
            [&ctx] {
                qml_boundary::registerValueTypesAndLanguage();
                ctx.translator = std::make_unique<QTranslator>();
                QCoreApplication::installTranslator(ctx.translator.get());
                ctx.engine->rootContext()->setContextProperty(QStringLiteral("translator"), ctx.translator.get());
                LanguageManagerV2::followSettingLanguage();
                LanguageManagerV2::getInstance()->setQTranslator(ctx.translator.get());
                LanguageManagerV2::getInstance()->setEngine(ctx.engine);
                LanguageManagerV2::getInstance()->setCurrentLanguage(LanguageManagerV2::getConfigLanguage());
                return true;
            },
            [&ctx] { ctx.translator.reset(); }};
}

Step languageManager(AppContext& ctx)
{
    return vn::startup::installedStep(kLanguageManager, ctx.languageManager,
                                      [] { return std::make_unique<LanguageManagerV2>(); });
}

Step qmlImportPaths(AppContext& ctx)
{
    return {kQmlImportPaths, [&ctx] {
                ctx.engine->addImportPath(QStringLiteral(":/qml"));
                ctx.engine->addImportPath(QStringLiteral(":/qml/View"));
                qDebug() << "QML引擎自动搜索路径:" << ctx.engine->importPathList();
                return true;
            }};
}

Step timeTexts(AppContext& ctx)
{
    return vn::startup::installedStep(kTimeTexts, ctx.timeTexts, [] { return std::make_unique<TimeStrUtils>(); });
}

Step networkQuestions(AppContext& ctx)
{
    return vn::startup::installedStep(kNetworkQuestions, ctx.networkQuestions,
                                      [] { return std::make_unique<NetworkUtils>(); });
}

Step platformBackends(AppContext& ctx)
{
    return {kPlatformBackends,
            [&ctx] {
                vn::installOwned(ctx.desktopShell,
                                 std::unique_ptr<vn::os::DesktopShell>(std::make_unique<vn::os::LinuxDesktopShell>()));
                vn::installOwned(ctx.powerAssertion, vn::os::PowerAssertion::makeDefault());
                return true;
            },
            [&ctx] {
                vn::uninstallOwned(ctx.powerAssertion);
                vn::uninstallOwned(ctx.desktopShell);
            }};
}

Step backendChoice()
{
    return {kBackendChoice, [] { return true; }, [] { vn::os::Backends::forgetAll(); }};
}

Step wifiQuerySinks(AppContext&)
{
    return {kWifiQuerySinks, [] {
                // Wi-Fi name and protection queries report through the hub.
                NetworkTask::setSinks(
                    [](const QString& ssid) { emit VnGlobalSignalSlot::instance()->wifiNameReady(ssid); },
                    [](bool encrypted) { emit VnGlobalSignalSlot::instance()->wifiEncryptReady(encrypted); });
                return true;
            }};
}

Step themeAppearance(AppContext& ctx)
{
    return {kThemeAppearance, [&ctx] {
                MacSystemConfig::configAppearance(GlobalSettingManage::Instance()->settingInfo().themeMode() == 1);
                QObject::connect(GlobalSettingManage::Instance(), &GlobalSettingManage::sigThemeModeChanged,
                                 ctx.app.get(),
                                 [](ThemeMode newMode, ThemeMode) { MacSystemConfig::configAppearance(newMode == 1); });
                return true;
            }};
}

Step cameraPermission(AppContext&)
{
    return {kCameraPermission, [] {
                CameraPermissionHelper::requestCameraPermission(
                    [](bool granted) { qInfo() << "Camera permission granted:" << granted; });
                return true;
            }};
}

Step aboutToQuit(AppContext& ctx)
{
    return {kAboutToQuit,
            [&ctx] {
                QObject::connect(
                    ctx.app.get(), &QCoreApplication::aboutToQuit, ctx.app.get(),
                    [&ctx] {
                        qInfo() << "APP aboutToQuit";
                        emit VnGlobalSignalSlot::instance()->sigAppQuit();
                        delete ctx.engine;
                        ctx.engine = nullptr;
                    },
                    Qt::DirectConnection);
                return true;
            },
            [&ctx] { qInfo() << "APP exit" << ctx.rc; }};
}

}  // namespace shell
