/*
 * Checks that LogCapture goes on recording and passing on messages while captures are nested,
 * destroyed among running loggers, or made after a competing handler. baseHandler goes in before
 * the first test, so the first capture adopts it as the next handler, and g_base shows what came
 * through the chain. g_base is not cleared between tests, so a counted text must belong to one
 * test.
 */
#include "VnTestSupport.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Stands for the handler a program installs before any capture: counts what reaches it.
std::mutex g_baseMutex;
QStringList g_base;

void baseHandler(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    if (msg.startsWith("tick"))
        return;  // the logging threads' flood
    std::lock_guard<std::mutex> lock(g_baseMutex);
    g_base << msg;
}

int baseCount(const QString& msg)
{
    std::lock_guard<std::mutex> lock(g_baseMutex);
    return int(g_base.count(msg));
}

class LogCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qInstallMessageHandler(&baseHandler); }
};

TEST_F(LogCaptureTest, CapturesComeAndGoWhileOtherThreadsLog)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int t = 0; t < 3; ++t)
        loggers.emplace_back([&stop, t] {
            for (int n = 0; !stop.load(); ++n)
                qInfo("tick %d %d", t, n);
        });
    bool allSaw = true;
    // Stops at the first round that fails, so a broken capture costs one time-out instead of
    // hundreds.
    for (int round = 0; round < 300 && allSaw; ++round) {
        auto outer = std::make_unique<vn::test::LogCapture>();
        {
            vn::test::LogCapture inner;
            allSaw = vn::test::waitUntil([&] { return inner.contains("tick"); });
        }
        // Drops the lines gathered while inner lived, so the next wait needs one appended after
        // inner was gone.
        outer->clear();
        allSaw = allSaw && vn::test::waitUntil([&] { return outer->contains("tick"); });
        outer.reset();
    }
    // The threads must be joined before leaving, since destroying a joinable std::thread ends the
    // program; an ASSERT inside the loop would return past this.
    stop = true;
    for (auto& t : loggers)
        t.join();
    EXPECT_TRUE(allSaw);
}

TEST_F(LogCaptureTest, NestedCapturesEachSeeALineThatReachesTheBaseOnce)
{
    vn::test::LogCapture outer;
    {
        vn::test::LogCapture inner;
        qWarning("both see this");
        EXPECT_EQ(inner.count("both see this", QtWarningMsg), 1);
        EXPECT_EQ(inner.lines().value(0).category, "default");
    }
    qInfo("only the outer sees this");
    EXPECT_EQ(outer.count("both see this"), 1);
    EXPECT_EQ(outer.count("only the outer sees this"), 1);
    // Two captures record the line, but captureHandler calls the next handler once, after filling
    // both.
    EXPECT_EQ(baseCount("both see this"), 1);
    EXPECT_EQ(baseCount("only the outer sees this"), 1);
}

std::atomic<int> g_laterCalls{0};
QtMessageHandler g_laterNext = nullptr;

// A handler installed after a capture that passes messages on to the one before it.
void laterHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    ++g_laterCalls;
    g_laterNext(type, ctx, msg);
}

TEST_F(LogCaptureTest, ACaptureMadeAfterAnotherHandlerReplacedOursStillCapturesAndPassesOn)
{
    {
        vn::test::LogCapture first;
    }
    g_laterNext = qInstallMessageHandler(&laterHandler);
    {
        // The chain is now captureHandler, laterHandler, captureHandler; the second entry returns
        // at once on t_inHandler, so the line is recorded once and laterHandler runs once.
        vn::test::LogCapture second;
        qInfo("after the replacement");
        EXPECT_EQ(second.count("after the replacement"), 1);
        EXPECT_EQ(g_laterCalls.load(), 1);
    }
    qInstallMessageHandler(nullptr);
    qInstallMessageHandler(&baseHandler);
}

}  // namespace
