#include "WindowStartup.h"

#include "AppConfig.h"
#include "AppContext.h"
#include "AvStartup.h"
#include "FileStoreManager.h"
#include "InFlightVideoOpens.h"
#include "MediaStartup.h"
#include "ObsStartup.h"
#include "PreviewStartup.h"
#include "PreviewVmStartup.h"
#include "QmlBoundary.h"
#include "SettingStartup.h"
#include "TitleExpandWindow.h"
#include "VersionUtil.h"
#include "VirtualAudioStartup.h"
#include "VirtualCameraStartup.h"
#include "VnApplication.h"
#include "VnGlobalSignalSlot.h"
#include "VnLog.h"
#include "WindowPlaces.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

// The close event type is private to Qt Quick; the handler never looks inside it.
Q_DECLARE_OPAQUE_POINTER(QQuickCloseEvent*)

using vn::startup::Step;

namespace {

void logComponentErrors(const QQmlComponent& component)
{
    for (const QQmlError& e : component.errors())
        qCritical().noquote() << " " + e.toString();
}

}  // namespace

namespace window {

Step titleBarWindow(AppContext& ctx)
{
    return {kTitleBarWindow, [&ctx] {
                // The title-bar buttons live in the main window's own top bar (Main.qml): a window
                // laid over the frame is stacked under it by window managers. This one stays hidden
                // and serves the window-platform operations to QML.
                ctx.titleWindow = new TitleExpandWindow(ctx.engine);
                ctx.engine->rootContext()->setContextProperty(QStringLiteral("titleExpandWindow"), ctx.titleWindow);
                // The separate preview window's place, kept across restarts.
                ctx.windowPlaces = new WindowPlaces(
                    FileStoreManager::getConfigPath() + QStringLiteral("/WindowPlaces.json"), ctx.engine);
                ctx.engine->rootContext()->setContextProperty(QStringLiteral("windowPlaces"), ctx.windowPlaces);
                if (VnApplication* app = VnApplication::Instance())
                    app->addQuitFlush([places = QPointer<WindowPlaces>(ctx.windowPlaces)] {
                        if (places)
                            places->flush();
                    });
                return true;
            }};
}

Step rootComponent(AppContext& ctx)
{
    return {kRootComponent,
            [&ctx] {
                ctx.url = std::make_unique<QUrl>(ctx.rootDocument);
                ctx.component = std::make_unique<QQmlComponent>(ctx.engine, *ctx.url);
                if (ctx.component->status() != QQmlComponent::Error)
                    return true;
                qCritical() << "QML component load failed:";
                logComponentErrors(*ctx.component);
                ctx.component.reset();
                ctx.url.reset();
                return false;
            },
            [&ctx] {
                ctx.component.reset();
                ctx.url.reset();
            }};
}

Step mainWindow(AppContext& ctx)
{
    return {kMainWindow, [&ctx] {
                ctx.window = qobject_cast<QQuickWindow*>(ctx.component->create());
                if (ctx.window)
                    return true;
                qCritical() << "QML component create() returned null. Status:" << ctx.component->status();
                logComponentErrors(*ctx.component);
                return false;
            }};
}

Step windowSetup(AppContext& ctx)
{
    return {kWindowSetup, [&ctx] {
                QString title = QStringLiteral("VANTREL STUDIO");
                if (!AppConfig::Instance()->isReleaseMode())
                    title += QLatin1Char(' ') + VersionUtil::getVersionStr();
                ctx.window->setTitle(title);
                ctx.window->setMinimumSize(QSize(1124, 580));
                ctx.window->resize(1440, 760);
                return true;
            }};
}

Step geometryHandler(AppContext& ctx)
{
    // The hub's rectangle is announced only when it changes.
    return {kGeometryHandler, [&ctx] {
                QQuickWindow* window = ctx.window;
                const auto onGeometry = [window] {
                    const QRect rect = window->geometry();
                    if (rect != VnGlobalSignalSlot::instance()->mainWindowRect())
                        VnGlobalSignalSlot::instance()->setMainWindowRect(rect);
                };
                for (auto changed :
                     {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
                    QObject::connect(window, changed, window, onGeometry);
                return true;
            }};
}

bool closingFirstSteps(QQmlEngine* engine, bool displayLost)
{
    static bool closed = false;
    if (closed)
        return false;
    closed = true;
    setting_vm::closingSetQuitting();
    preview_vm::closingNullifyContext(engine);
    // A recording ends on the last picture shown, before the canvas stops.
    media_startup::closingStopOutputs();
    obs::closingStopCanvas();
    // The preview items wait for the render thread through the event loop, which a lost
    // display ends at once.
    if (!displayLost)
        preview::closingShutdown();
    obs::closingExit();
    vcam_startup::closingStopWork();
    return true;
}

void closingHardExit(int status)
{
    // No destructor runs after this: close a recording's file first, and write the saves
    // still waiting (camera list, view values).
    media_startup::closingStopOutputs();
    if (VnApplication* app = VnApplication::Instance())
        app->runQuitFlushes();
    // The sound server keeps what a run loaded: take the device out.
    vaudio_startup::closingUnpublish();
    // The log writer's queue would be lost with the process: write it out.
    LogShutdown();
    std::fflush(nullptr);
    std::_Exit(status);
}

Step closeHandlers(AppContext& ctx)
{
    return {kCloseHandlers, [&ctx] {
                TitleExpandWindow* titleWindow = ctx.titleWindow;
                QObject::connect(ctx.window, &QQuickWindow::closing, titleWindow,
                                 [titleWindow] { titleWindow->close(); });
                QQmlEngine* engine = ctx.engine;
                QObject::connect(ctx.window, &QQuickWindow::closing, ctx.app.get(), [engine] {
                    if (!closingFirstSteps(engine, false))
                        return;
                    // A camera open still running would hold the media teardown: leave at once.
                    const int inFlight = vn_shutdown::inFlightVideoOpenCount();
                    if (inFlight > 0) {
                        qWarning().nospace()
                            << "[main] abnormal exit: in-flight/stuck video open exists (count=" << inFlight
                            << "), hard-exit via std::_Exit(0) to avoid crash/hang";
                        closingHardExit(0);
                    }
                    qInfo() << "[main] normal exit: no in-flight video open (count=0), graceful app.quit()";
                    av_startup::detachLatencyProbes();
                    obs::closingTeardown();
                    media_startup::closingStopEffects();
                    media_startup::closingShutdown();
                    qInfo() << "[main] mainWindow closing: call app.quit()";
                    QCoreApplication::quit();
                });
                return true;
            }};
}

Step widthRequests(AppContext& ctx)
{
    return {kWidthRequests, [&ctx] {
                QQuickWindow* window = ctx.window;
                QObject::connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::sigMainWindowWidthChange, window,
                                 [window](int widthDelta) { qml_boundary::applyWidthRequest(window, widthDelta); });
                return true;
            }};
}

Step showWindow(AppContext& ctx)
{
    return {kShowWindow, [&ctx] {
                ctx.shownWindow = ctx.window;
                ctx.window->show();
                return true;
            }};
}

}  // namespace window
