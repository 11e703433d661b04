/*
 * Checks a message-handler hook that turns certain swapchain warnings into a queued signal and
 * hands messages on to the handler installed before it. The signal tests get the shared object
 * from notifier(), log through Qt, run processEvents() to deliver queued emissions and count them
 * with a QSignalSpy. previousHandler() collects what was passed on in g_seen, which grows across
 * tests, so they search it rather than compare it whole.
 */
#include "RenderFailureNotifier.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

namespace {
QMutex g_mutex;
QStringList g_seen;  // what reached the handler installed before the notifier
void previousHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    QMutexLocker lock(&g_mutex);
    g_seen << QString::number(int(type)) + ":" + msg;
}
QStringList seen()
{
    QMutexLocker lock(&g_mutex);
    return g_seen;
}

// The hook stays installed for the process, so install it once for all tests.
RenderFailureNotifier* notifier()
{
    // The initialiser of a local static runs once. previousHandler has to be in place before
    // install(), which chains to the handler it finds.
    static RenderFailureNotifier* n = [] {
        qInstallMessageHandler(previousHandler);
        RenderFailureNotifier::Instance()->install();
        RenderFailureNotifier::Instance()->install();  // ignored
        return RenderFailureNotifier::Instance();
    }();
    return n;
}
}  // namespace

TEST(RenderFailureNotifier, InstallLogsTheChain)
{
    notifier();
    // Exactly one match although install() was called twice, so the second call did not hook in
    // again.
    EXPECT_EQ(seen().count(QString::number(QtInfoMsg) +
                           ":[RenderFailureNotifier] installed, chained to previous handler: true"),
              1);
}

TEST(RenderFailureNotifier, MatchingWarningEmitsQueuedAndPassesOn)
{
    QSignalSpy spy(notifier(), &RenderFailureNotifier::sigSwapchainCreateFailed);
    qWarning("Failed to create D3D11 swapchain for window 0x1: E_FAIL");
    EXPECT_EQ(spy.count(), 0);  // queued, not emitted from the logging call
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(seen().contains(QString::number(QtWarningMsg) + ":Failed to create D3D11 swapchain for window 0x1: E_FAIL"));
}

TEST(RenderFailureNotifier, OtherLevelsAndPrefixesDoNotTrigger)
{
    QSignalSpy spy(notifier(), &RenderFailureNotifier::sigSwapchainCreateFailed);
    qDebug("Failed to create D3D11 swapchain");
    qCritical("Failed to create D3D11 swapchain");
    // The text has to stand at the very start of the message, in the same letter case.
    qWarning("x Failed to create D3D11 swapchain");
    qWarning("failed to create D3D11 swapchain");
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(seen().contains(QString::number(QtCriticalMsg) + ":Failed to create D3D11 swapchain"));
}

TEST(RenderFailureNotifier, TwoWarningsTwoEmissionsFromAnyThread)
{
    QSignalSpy spy(notifier(), &RenderFailureNotifier::sigSwapchainCreateFailed);
    std::thread t([] { qWarning("Failed to create D3D11 swapchain"); });
    // Joined first, so both emissions are queued before processEvents() runs.
    t.join();
    qWarning("Failed to create D3D11 swapchain");
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2);
}
