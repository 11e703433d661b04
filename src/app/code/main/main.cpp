#include "AppConfig.h"
#include "BackdoorDeviceConfig.h"
#include "CameraPermissionHelper.h"
#include "FileStoreManager.h"
#include "LegacyDataMigrator.h"
#include "MacSystemConfig.h"
#include "NetworkTask.h"
#include "GlobalSettingInfo.h"
#include "GlobalSettingManage.h"
#include "LanguageManagerV2.h"
#include "RenderFailureNotifier.h"
#include "RunGuard.h"
#include "SupportDeviceConfig.h"
#include "TitleExpandWindow.h"
#include "VcamLogLink.h"
#include "VersionUtil.h"
#include "VnApplication.h"
#include "VnGlobalSignalSlot.h"
#include "VnLog.h"

#include <QColorSpace>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QTimer>
#include <QTranslator>
#include <QtQml/qqml.h>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

// The close event type is private to Qt Quick; the handler never looks inside it.
Q_DECLARE_OPAQUE_POINTER(QQuickCloseEvent*)

Q_LOGGING_CATEGORY(lcMainAv, "av")

namespace {

int g_signalFds[2] = {-1, -1};
QPointer<QQuickWindow> g_mainWindow;

void onTerminationSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &b, 1);
}

// SIGTERM and SIGINT close the main window, so they take the normal shutdown path.
// The signal is served by the event loop, so one that arrives during start-up waits
// until the window exists.
void installTerminationHandler(QObject* context)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0) {
        qWarning() << "[main] no termination handler: socketpair failed";
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char b = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &b, 1);
        if (g_mainWindow) {
            qInfo() << "[main] termination signal: closing main window";
            g_mainWindow->close();
        } else {
            qInfo() << "[main] termination signal: quit";
            QCoreApplication::quit();
        }
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void logComponentErrors(const QQmlComponent& component)
{
    for (const QQmlError& e : component.errors())
        qCritical().noquote() << " " + e.toString();
}

}  // namespace

int main(int argc, char** argv)
{
    RunGuardMac guard(QStringLiteral("VANTREL STUDIO"));
    if (!guard.tryToRun()) {
        guard.reportAlreadyRunning();
        return -1;
    }

    SupportDeviceConfig::initSupportDeviceConfig();

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    auto format = std::make_unique<QSurfaceFormat>();
    format->setVersion(4, 1);
    format->setProfile(QSurfaceFormat::CoreProfile);
    format->setColorSpace(QColorSpace::SRgb);
    QSurfaceFormat::setDefaultFormat(*format);

    // Starts the time server, the signal hub, reads internal.json and checks the version.
    auto app = std::make_unique<VnApplication>(argc, argv);

    LegacyDataMigrator::migrateIfNeeded();
    app->setQuitOnLastWindowClosed(false);
    installTerminationHandler(app.get());

    std::setvbuf(stdout, nullptr, _IONBF, 0);

    QQmlEngine* engine = new QQmlEngine;

    const QString logFolder = FileStoreManager::getLogPath();
    LogInit(logFolder, VersionUtil::getVersion() + QStringLiteral("-Beta.6"));
    qCInfo(lcMainAv) << "av模块 专用日志";

    if (!ensureVcamLogDirectoryLink(logFolder))
        qWarning() << "Failed to expose virtual camera logs in" << logFolder;

    RenderFailureNotifier::Instance()->install();
    engine->rootContext()->setContextProperty(QStringLiteral("renderFailureNotifier"), RenderFailureNotifier::Instance());

    qInfo() << QStringLiteral("getConfigPath           ():%1").arg(FileStoreManager::getConfigPath());
    qInfo() << QStringLiteral("getCachesPath           ():%1").arg(FileStoreManager::getCachesPath());
    qInfo() << QStringLiteral("getLogPath              ():%1").arg(FileStoreManager::getLogPath());
    qInfo() << QStringLiteral("getPicPath              ():%1").arg(FileStoreManager::getPicPath());
    qInfo() << QStringLiteral("getMoviePath            ():%1").arg(FileStoreManager::getMoviePath());
    qInfo() << QStringLiteral("getAppDataPath          ():%1").arg(FileStoreManager::getAppDataPath());
    qInfo() << QStringLiteral("getApplicationConfigPath():%1").arg(FileStoreManager::getApplicationConfigPath());
    qInfo() << QStringLiteral("getInternal             ():%1").arg(app->getInternal() ? "true" : "false");
    qInfo() << QStringLiteral("readInternal            ():path=%1 loaded=%2")
                   .arg(FileStoreManager::getApplicationConfigPath() + QStringLiteral("/internal.json"),
                        app->isInternalLoaded() ? "true" : "false");

    AppConfig::Instance()->logEffectiveConfig();
    BackdoorDeviceConfig::setConfigFolder(FileStoreManager::getConfigPath());
    SupportDeviceConfig::applyBackdoorDevices();

    QDir::setCurrent(QCoreApplication::applicationDirPath());

    qInfo() << "App version:" << VersionUtil::getVersionStr();
    qInfo() << "Build commits:" << VersionUtil::getBuildInfoStr();

    // Lives until the process ends.
    auto* titleExpandWindow = new TitleExpandWindow(engine);
    // Language: the QML singleton, then the translator and the saved UI language.
    qmlRegisterSingletonType<LanguageManagerV2>("LanguageManager", 1, 0, "LanguageManager",
                                                [](QQmlEngine*, QJSEngine*) -> QObject* { return LanguageManagerV2::getInstance(); });
    auto translator = std::make_unique<QTranslator>();
    QCoreApplication::installTranslator(translator.get());
    engine->rootContext()->setContextProperty(QStringLiteral("translator"), translator.get());
    LanguageManagerV2::followSettingLanguage();
    LanguageManagerV2::getInstance()->setQTranslator(translator.get());
    LanguageManagerV2::getInstance()->setEngine(engine);
    LanguageManagerV2::getInstance()->setCurrentLanguage(LanguageManagerV2::getConfigLanguage());

    engine->addImportPath(QStringLiteral(":/qml"));
    engine->addImportPath(QStringLiteral(":/qml/View"));
    qDebug() << "QML引擎自动搜索路径:" << engine->importPathList();

    // Settings types for QML and the global signal hub.
    qmlRegisterType<GlobalSettingInfo>("com.yourcompany.settings", 1, 0, "GlobalSettingInfo");
    qmlRegisterSingletonInstance("com.yourcompany.settings", 1, 0, "GlobalSettingManage", GlobalSettingManage::Instance());
    engine->rootContext()->setContextProperty(QStringLiteral("VnGlobalSignalSlot"), VnGlobalSignalSlot::instance());
    // Wi-Fi name and protection queries report through the hub.
    NetworkTask::setSinks([](const QString& ssid) { emit VnGlobalSignalSlot::instance()->wifiNameReady(ssid); },
                          [](bool encrypted) { emit VnGlobalSignalSlot::instance()->wifiEncryptReady(encrypted); });

    auto url = std::make_unique<QUrl>(QStringLiteral("qrc:/qml/Page/Main.qml"));
    auto component = std::make_unique<QQmlComponent>(engine, *url);
    if (component->status() == QQmlComponent::Error) {
        qCritical() << "QML component load failed:";
        logComponentErrors(*component);
        return -1;
    }
    auto* window = qobject_cast<QQuickWindow*>(component->create());
    if (!window) {
        qCritical() << "QML component create() returned null. Status:" << component->status();
        logComponentErrors(*component);
        return -1;
    }

    QString title = QStringLiteral("VANTREL STUDIO");
    if (!AppConfig::Instance()->isReleaseMode())
        title += QLatin1Char(' ') + VersionUtil::getVersionStr();
    window->setTitle(title);
    window->setMinimumSize(QSize(1124, 580));
    window->resize(1440, 760);

    // Geometry handler: the hub keeps the window's rectangle (announced only when it changes);
    // the title-bar window follows every host geometry change.
    const auto onGeometry = [window, titleExpandWindow] {
        const QRect rect = window->geometry();
        if (rect != VnGlobalSignalSlot::instance()->mainWindowRect())
            VnGlobalSignalSlot::instance()->setMainWindowRect(rect);
        titleExpandWindow->onGeometryChanged(rect);
    };
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        QObject::connect(window, changed, window, onGeometry);
    QObject::connect(window, &QQuickWindow::closing, titleExpandWindow, [titleExpandWindow] { titleExpandWindow->close(); });
    QObject::connect(window, &QQuickWindow::closing, app.get(), [] {
        static bool closed = false;
        if (closed)
            return;
        closed = true;
        qInfo() << "[main] mainWindow closing: call app.quit()";
        QCoreApplication::quit();
    });

    // Width requests from QML, never below the minimum.
    QObject::connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigMainWindowWidthChange, window, [window](int widthDelta) {
        const int width = window->width() + widthDelta;
        if (width >= window->minimumWidth())
            window->resize(width, window->height());
    });

    g_mainWindow = window;
    window->show();
    QTimer::singleShot(0, window, [window, titleExpandWindow] {
        titleExpandWindow->setupAndShow(window, window->geometry());
    });

    // Appearance follows the theme setting (1 is dark).
    MacSystemConfig::configAppearance(GlobalSettingManage::Instance()->settingInfo().themeMode() == 1);
    QObject::connect(GlobalSettingManage::Instance(), &GlobalSettingManage::sigThemeModeChanged, app.get(),
                     [](ThemeMode newMode, ThemeMode) { MacSystemConfig::configAppearance(newMode == 1); });

    CameraPermissionHelper::requestCameraPermission(
        [](bool granted) { qInfo() << "Camera permission granted:" << granted; });

    QObject::connect(
        app.get(), &QCoreApplication::aboutToQuit, app.get(),
        [&engine] {
            qInfo() << "APP aboutToQuit";
            emit VnGlobalSignalSlot::instance()->sigAppQuit();
            delete engine;
            engine = nullptr;
        },
        Qt::DirectConnection);

    const int rc = app->exec();

    qInfo() << "OBS_DEV exit start" << rc;
    qInfo() << "OBS_DEV exit end" << rc;
    qInfo() << "APP exit" << rc;
    LogShutdown();

    component.reset();
    url.reset();
    translator.reset();
    app.reset();
    format.reset();
    return rc;
}
