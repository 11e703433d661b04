#include "RenderFailureNotifier.h"

#include "VnMutex.h"

#include <QDebug>
#include <QMetaObject>

#include <atomic>

namespace {
std::atomic<QtMessageHandler> g_previous{nullptr};
std::atomic<bool> g_hooked{false};
// The hook posts to the notifier under this lock; the notifier's teardown takes it.
constinit vn::Mutex g_targetMutex;
RenderFailureNotifier* g_target VN_GUARDED_BY(g_targetMutex) = nullptr;

RenderFailureNotifier* makeNotifier()
{
    return RenderFailureNotifier::create().release();
}

constinit vn::Installed<RenderFailureNotifier> g_installed{"RenderFailureNotifier", &makeNotifier};
}  // namespace

std::unique_ptr<RenderFailureNotifier> RenderFailureNotifier::create()
{
    return std::unique_ptr<RenderFailureNotifier>(new RenderFailureNotifier);
}

RenderFailureNotifier* RenderFailureNotifier::Instance()
{
    return g_installed.get();
}

vn::Installed<RenderFailureNotifier>& RenderFailureNotifier::installed()
{
    return g_installed;
}

void RenderFailureNotifier::install()
{
    if (g_hooked.exchange(true))
        return;
    {
        vn::LockGuard lock(g_targetMutex);
        g_target = this;
    }
    // Store before installing so a message on another thread already finds the chain.
    QtMessageHandler previous = qInstallMessageHandler(nullptr);
    g_previous.store(previous);
    qInstallMessageHandler(&RenderFailureNotifier::hook);
    qInfo() << "[RenderFailureNotifier] installed, chained to previous handler:" << (previous != nullptr);
}

RenderFailureNotifier::~RenderFailureNotifier()
{
    {
        vn::LockGuard lock(g_targetMutex);
        if (g_target != this)
            return;
        g_target = nullptr;
    }
    // A handler installed after the hook keeps calling it: then it stays, posting nothing.
    // Taken out of the chain, the next notifier installs it again.
    const QtMessageHandler current = qInstallMessageHandler(g_previous.load());
    if (current != &RenderFailureNotifier::hook)
        qInstallMessageHandler(current);
    else
        g_hooked.store(false);
}

void RenderFailureNotifier::hook(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Failed to create D3D11 swapchain"))) {
        vn::LockGuard lock(g_targetMutex);
        if (RenderFailureNotifier* self = g_target)
            QMetaObject::invokeMethod(
                self, [self] { emit self->sigSwapchainCreateFailed(); }, Qt::QueuedConnection);
    }
    if (QtMessageHandler previous = g_previous.load())
        previous(type, context, message);
}
