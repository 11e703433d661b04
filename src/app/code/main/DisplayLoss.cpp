#include "DisplayLoss.h"

#include "AppContext.h"
#include "WindowStartup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <atomic>
#include <cstdlib>

using vn::startup::Step;

namespace {

std::atomic<QtMessageHandler> g_previous{nullptr};
std::atomic<bool> g_hooked{false};
// Between the step's start and its stop half.
std::atomic<bool> g_active{false};
std::atomic<bool> g_lost{false};
std::atomic<QQmlEngine*> g_engine{nullptr};
std::atomic<QThread*> g_guiThread{nullptr};

// Runs inside Qt's exit(1), before every other exit handler.
void endAfterDisplayLoss()
{
    if (!g_active.load())
        return;
    const bool gui = QThread::currentThread() == g_guiThread.load();
    qWarning() << "[main] display connection lost: ending as on a termination signal, exit status 1";
    if (gui)
        window::closingFirstSteps(g_engine.load(), true);
    window::closingHardExit(1);
}

void hook(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")) && g_active.load() &&
        !g_lost.exchange(true))
        std::atexit(&endAfterDisplayLoss);
}

}  // namespace

namespace shell {

Step displayLoss(AppContext& ctx)
{
    return {kDisplayLoss,
            [&ctx] {
                g_engine.store(ctx.engine);
                g_guiThread.store(QCoreApplication::instance()->thread());
                g_lost.store(false);
                if (!g_hooked.exchange(true)) {
                    // Stored before installing, so that a message on another thread finds the chain.
                    g_previous.store(qInstallMessageHandler(nullptr));
                    qInstallMessageHandler(&hook);
                }
                g_active.store(true);
                return true;
            },
            [] {
                g_active.store(false);
                // Out of the chain unless a handler installed after it still calls it.
                const QtMessageHandler current = qInstallMessageHandler(g_previous.load());
                if (current != &hook)
                    qInstallMessageHandler(current);
                else
                    g_hooked.store(false);
            }};
}

}  // namespace shell
