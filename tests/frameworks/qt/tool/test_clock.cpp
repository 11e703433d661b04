#include "VnClock.h"
#include "VnClockTimer.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

TEST(Clock, SystemClocksMatchTheirOwnSources)
{
    using namespace std::chrono;
    const qint64 before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const qint64 steady = vn::Clock().nowMs();
    const qint64 after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, steady);
    EXPECT_LE(steady, after);
    EXPECT_EQ(vn::Clock(), vn::Clock::steady());
    EXPECT_EQ(vn::Clock().manual(), nullptr);
    EXPECT_EQ(vn::Clock::wall().manual(), nullptr);

    const qint64 w0 = QDateTime::currentMSecsSinceEpoch();
    const qint64 wall = vn::Clock::wall().nowMs();
    const qint64 w1 = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(w0, wall);
    EXPECT_LE(wall, w1);
}

TEST(ManualClock, TimersFireInDueOrderAtTheirDueTime)
{
    vn::ManualClock clock(500);
    EXPECT_EQ(vn::Clock(clock).nowMs(), 500);
    EXPECT_EQ(vn::Clock(clock).manual(), &clock);
    QList<QPair<QString, qint64>> fired;
    vn::ClockTimer a(clock), b(clock), r(clock);
    a.setSingleShot(true);
    b.setSingleShot(true);
    QObject::connect(&a, &vn::ClockTimer::timeout, [&] { fired.append({"a", clock.nowMs()}); });
    QObject::connect(&b, &vn::ClockTimer::timeout, [&] { fired.append({"b", clock.nowMs()}); });
    QObject::connect(&r, &vn::ClockTimer::timeout, [&] { fired.append({"r", clock.nowMs()}); });
    a.start(30);
    b.start(10);
    r.start(25);  // repeating
    EXPECT_EQ(clock.pendingTimers(), 3);
    clock.advance(9);
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(51);
    const QList<QPair<QString, qint64>> want = {{"b", 510}, {"r", 525}, {"a", 530}, {"r", 550}};
    EXPECT_EQ(fired, want);
    EXPECT_EQ(clock.nowMs(), 560);
    EXPECT_FALSE(a.isActive());
    EXPECT_TRUE(r.isActive());
    r.stop();
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(1000);
    EXPECT_EQ(fired.size(), 4);
}

TEST(ManualClock, RestartMovesTheDueTimeAndSameDueKeepsStartOrder)
{
    vn::ManualClock clock;
    QStringList fired;
    vn::ClockTimer a(clock), b(clock);
    a.setSingleShot(true);
    b.setSingleShot(true);
    QObject::connect(&a, &vn::ClockTimer::timeout, [&] { fired << "a"; });
    QObject::connect(&b, &vn::ClockTimer::timeout, [&] {
        fired << "b";
        a.start(0);  // started from inside a timeout: fires in the same advance
    });
    b.start(20);
    a.start(20);
    clock.advance(10);
    a.start(20);  // now due at 30
    clock.advance(10);
    EXPECT_EQ(fired, (QStringList{"b", "a"}));
    clock.advance(100);
    EXPECT_EQ(fired, (QStringList{"b", "a"})) << "the restart at 0 replaced the one due at 30";
}

TEST(ManualClock, TimerOutlivingItsClockIsInert)
{
    auto clock = std::make_unique<vn::ManualClock>();
    vn::ClockTimer t(*clock);
    t.start(5);
    clock.reset();
    EXPECT_FALSE(t.isActive());
    t.start(5);
    t.stop();
}

TEST(ManualClock, ReadFromOtherThreads)
{
    vn::ManualClock clock;
    std::atomic<bool> stop{false};
    std::atomic<qint64> last{0};
    std::thread reader([&] {
        qint64 prev = 0;
        while (!stop.load()) {
            const qint64 now = vn::Clock(clock).nowMs();
            EXPECT_GE(now, prev);
            prev = now;
        }
        last = prev;
    });
    for (int i = 0; i < 10000; ++i)
        clock.advance(1);
    stop = true;
    reader.join();
    EXPECT_LE(last.load(), 10000);
    EXPECT_EQ(clock.nowMs(), 10000);
}

// A timer living on another thread may be destroyed there by its own timeout while the
// advancing thread is still emitting it (here held in a second, direct slot until the
// timer's own thread has started on the first). The destruction waits for the emit.
TEST(ManualClock, TimerDestroyedOnItsThreadWhileStillBeingEmitted)
{
    constexpr int kRounds = 50;
    vn::ManualClock clock;
    std::atomic<int> created{0};
    std::atomic<int> entered{0};
    std::atomic<int> destroyed{0};
    QObject onMain;
    std::thread worker([&] {
        QEventLoop loop;
        for (int i = 1; i <= kRounds; ++i) {
            auto* t = new vn::ClockTimer(clock);
            t->setSingleShot(true);
            QObject::connect(t, &vn::ClockTimer::timeout, t, [t, &entered, &destroyed] {
                ++entered;
                delete t;
                ++destroyed;
            });
            QObject::connect(
                t, &vn::ClockTimer::timeout, &onMain,
                [&entered, i] {
                    for (int n = 0; entered.load() < i && n < 100'000'000; ++n)
                        std::this_thread::yield();
                },
                Qt::DirectConnection);
            t->start(1);
            created = i;
            while (destroyed.load() < i)
                loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
    });
    bool all = true;
    for (int i = 1; i <= kRounds && all; ++i) {
        all = vn::test::waitUntil([&] { return created.load() == i; });
        clock.advance(1);
        all = all && vn::test::waitUntil([&] { return destroyed.load() == i; });
    }
    worker.join();
    EXPECT_TRUE(all);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ClockTimer, SystemClockRunsOnAQTimer)
{
    vn::ClockTimer t;
    t.setSingleShot(true);
    QSignalSpy spy(&t, &vn::ClockTimer::timeout);
    t.start(1);
    EXPECT_TRUE(t.isActive());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(spy.count(), 1);
}
