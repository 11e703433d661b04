#include "RenderFailureNotifier.h"

#include <QDebug>
#include <QMetaObject>

#include <atomic>

namespace {
std::atomic<QtMessageHandler> g_previous{nullptr};
std::atomic<bool> g_installed{false};
}  // namespace

RenderFailureNotifier* RenderFailureNotifier::Instance()
{
    static RenderFailureNotifier instance;
    return &instance;
}

void RenderFailureNotifier::install()
{
    if (g_installed.exchange(true))
        return;
    // Store before installing so a message on another thread already finds the chain.
    QtMessageHandler previous = qInstallMessageHandler(nullptr);
    g_previous.store(previous);
    qInstallMessageHandler(&RenderFailureNotifier::hook);
    qInfo() << "[RenderFailureNotifier] installed, chained to previous handler:" << (previous != nullptr);
}

void RenderFailureNotifier::hook(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Failed to create D3D11 swapchain"))) {
        RenderFailureNotifier* self = Instance();
        QMetaObject::invokeMethod(self, [self] { emit self->sigSwapchainCreateFailed(); }, Qt::QueuedConnection);
    }
    if (QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
}
