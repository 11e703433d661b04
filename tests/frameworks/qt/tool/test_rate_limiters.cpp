#include "Debouncer.h"
#include "PeriodicCaller.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

// Timelines run on a real event loop with short intervals; each check happens at a
// moment well away from the edges it tests.

namespace {

struct Recorder {
    QElapsedTimer clock;
    QList<qint64> at;
    Recorder() { clock.start(); }
    void mark() { at << clock.elapsed(); }
};

// Runs `steps` (time in ms, action) on the event loop and returns when `endMs` passed.
void runTimeline(const QList<QPair<int, std::function<void()>>>& steps, int endMs)
{
    for (const auto& s : steps)
        QTimer::singleShot(s.first, Qt::PreciseTimer, qApp, s.second);
    bool done = false;
    QTimer::singleShot(endMs, Qt::PreciseTimer, qApp, [&] { done = true; });
    vn::test::waitUntil([&] { return done; }, endMs + 5000);
}

}  // namespace

TEST(Debouncer, BurstGivesOneActionOneIntervalAfterTheLast)
{
    Recorder rec;
    Debouncer d(150);
    int actions = 0;
    QObject::connect(&d, &Debouncer::finalSignal, [&] { rec.mark(); });
    QList<QPair<int, std::function<void()>>> steps;
    for (int i = 0; i < 5; ++i)
        steps.append({i * 40, [&] { d.emitSignal([&] { ++actions; }); }});
    runTimeline(steps, 600);
    ASSERT_EQ(rec.at.size(), 1);
    EXPECT_EQ(actions, 1);
    EXPECT_GE(rec.at[0], 160 + 150 - 30);  // coarse timers may fire a little early
    EXPECT_LT(rec.at[0], 160 + 150 + 120);
}

TEST(Debouncer, LastActionWinsAndImmediateFiresOnce)
{
    QStringList ran;
    Debouncer d(10000);
    d.emitImmediately();
    EXPECT_TRUE(ran.isEmpty());
    d.emitSignal([&] { ran << "a"; });
    d.emitSignal([&] { ran << "b"; });
    d.emitImmediately();
    EXPECT_EQ(ran, QStringList{"b"});
    EXPECT_FALSE(d.isPending());
    d.emitImmediately();
    EXPECT_EQ(ran, QStringList{"b"});
}

TEST(Debouncer, DestructionFlushesOnlyWhenAsked)
{
    int ran = 0, signalled = 0;
    {
        Debouncer d(10000, [&] { ++ran; });
        QObject::connect(&d, &Debouncer::finalSignal, [&] { ++signalled; });
        d.emitSignal();
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(signalled, 1);
    {
        Debouncer d(10000, [&] { ++ran; });
        d.flushOnDestroy = false;
        d.emitSignal();
    }
    EXPECT_EQ(ran, 1);
}

TEST(Throttle, TrailingTimelineScaled)
{
    // The 500 ms timeline scaled to 200 ms: triggers at 0, 40, 80 emit at 0 and 200;
    // a trigger at 280 emits at 400; the window closes at 600; a trigger at 640 emits at once.
    Recorder rec;
    Throttle t(200, true, true);
    QObject::connect(&t, &Throttle::throttled, [&] { rec.mark(); });
    rec.clock.restart();
    t.trigger();
    runTimeline({{40, [&] { t.trigger(); }}, {80, [&] { t.trigger(); }}, {280, [&] { t.trigger(); }},
                 {640, [&] { t.trigger(); }}},
                760);
    ASSERT_EQ(rec.at.size(), 4) << "emissions at 0, 200, 400 and 640";
    EXPECT_LT(rec.at[0], 30);
    EXPECT_NEAR(rec.at[1], 200, 60);
    EXPECT_NEAR(rec.at[2], 400, 80);
    EXPECT_NEAR(rec.at[3], 640, 80);
}

TEST(Throttle, WithoutTrailingDropsInsideWindow)
{
    int n = 0;
    Throttle t(200, true, false);
    QObject::connect(&t, &Throttle::throttled, [&] { ++n; });
    t.trigger();
    runTimeline({{60, [&] { t.trigger(); }}}, 300);
    EXPECT_EQ(n, 1);
    t.trigger();
    EXPECT_EQ(n, 2) << "a trigger after the window emits at once";
}

TEST(Throttle, FlushResetAndReentrantSlot)
{
    int n = 0;
    Throttle t(10000, true, true);
    QObject::connect(&t, &Throttle::throttled, [&] {
        ++n;
        if (n == 2)
            t.reset();  // the mutex is not held while emitting
    });
    t.flush();
    EXPECT_EQ(n, 0);
    t.trigger();
    t.trigger();
    EXPECT_EQ(n, 1);
    t.flush();
    EXPECT_EQ(n, 2);
    t.flush();
    EXPECT_EQ(n, 2);
    t.trigger();
    EXPECT_EQ(n, 3) << "after reset a trigger emits at once";
}

TEST(PeriodicCaller, ImmediateThenRepeatUntilStop)
{
    PeriodicCaller pc;
    const auto k = static_cast<KeyType>(3);
    const auto j = static_cast<KeyType>(7);
    QList<int> keys;
    QObject::connect(&pc, &PeriodicCaller::actionTriggered, [&](KeyType key) { keys << int(key); });
    pc.startAction(k, 0, 0);
    EXPECT_EQ(keys, QList<int>{3});
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(keys.size(), 1) << "no repeat interval starts nothing";

    keys.clear();
    pc.startAction(k, 0, 60);
    pc.startAction(j, 0, 100);
    EXPECT_EQ(keys, (QList<int>{3, 7}));
    runTimeline({}, 330);
    pc.stopAll();
    const int threes = keys.count(3), sevens = keys.count(7);
    EXPECT_GE(threes, 1 + 3);
    EXPECT_LE(threes, 1 + 5);
    EXPECT_GE(sevens, 1 + 2);
    EXPECT_LE(sevens, 1 + 3);
    const int total = keys.size();
    runTimeline({}, 250);
    EXPECT_EQ(keys.size(), total) << "stopAll ends every stream";
}

TEST(PeriodicCaller, LongPressCancelledByStopAll)
{
    PeriodicCaller pc;
    const auto k = static_cast<KeyType>(1);
    int n = 0;
    QObject::connect(&pc, &PeriodicCaller::actionTriggered, [&](KeyType) { ++n; });
    pc.startAction(k, 120, 50);
    EXPECT_EQ(n, 0);
    runTimeline({{40, [&] { pc.stopAll(); }}}, 300);
    EXPECT_EQ(n, 0);

    // Long press then repeat: one at the delay, then one per interval.
    Recorder rec;
    QObject::connect(&pc, &PeriodicCaller::actionTriggered, [&](KeyType) { rec.mark(); });
    rec.clock.restart();
    pc.startAction(k, 120, 80);
    runTimeline({}, 330);
    pc.stopAll();
    ASSERT_GE(rec.at.size(), 2);
    EXPECT_NEAR(rec.at[0], 120, 50);
    EXPECT_NEAR(rec.at[1], 200, 60);
}
