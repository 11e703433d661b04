#include "Debouncer.h"
#include "PeriodicCaller.h"
#include "VnTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Timelines run on a manual clock: time moves only when the test says, and every
// timer due on the way fires at its exact due time.

namespace {

struct Recorder {
    const vn::ManualClock& clock;
    qint64 origin = 0;
    QList<qint64> at;
    explicit Recorder(const vn::ManualClock& c) : clock(c), origin(c.nowMs()) {}
    void restart() { origin = clock.nowMs(); }
    void mark() { at << clock.nowMs() - origin; }
};

// Runs `steps` (time in ms from now, action) in order, then moves on to `endMs`.
void runTimeline(vn::ManualClock& clock, const QList<QPair<int, std::function<void()>>>& steps, int endMs)
{
    const qint64 origin = clock.nowMs();
    for (const auto& s : steps) {
        clock.advance(origin + s.first - clock.nowMs());
        s.second();
    }
    clock.advance(origin + endMs - clock.nowMs());
}

}  // namespace

TEST(Debouncer, BurstGivesOneActionOneIntervalAfterTheLast)
{
    vn::ManualClock clock;
    Recorder rec(clock);
    Debouncer d(150, nullptr, clock);
    int actions = 0;
    QObject::connect(&d, &Debouncer::finalSignal, [&] { rec.mark(); });
    QList<QPair<int, std::function<void()>>> steps;
    for (int i = 0; i < 5; ++i)
        steps.append({i * 40, [&] { d.emitSignal([&] { ++actions; }); }});
    runTimeline(clock, steps, 600);
    ASSERT_EQ(rec.at.size(), 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(rec.at[0], 160 + 150);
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
    vn::ManualClock clock;
    Recorder rec(clock);
    Throttle t(200, true, true, nullptr, clock);
    QObject::connect(&t, &Throttle::throttled, [&] { rec.mark(); });
    t.trigger();
    runTimeline(clock,
                {{40, [&] { t.trigger(); }}, {80, [&] { t.trigger(); }}, {280, [&] { t.trigger(); }},
                 {640, [&] { t.trigger(); }}},
                760);
    EXPECT_EQ(rec.at, (QList<qint64>{0, 200, 400, 640}));
}

TEST(Throttle, WithoutTrailingDropsInsideWindow)
{
    vn::ManualClock clock;
    int n = 0;
    Throttle t(200, true, false, nullptr, clock);
    QObject::connect(&t, &Throttle::throttled, [&] { ++n; });
    t.trigger();
    runTimeline(clock, {{60, [&] { t.trigger(); }}}, 199);
    EXPECT_EQ(n, 1);
    t.trigger();
    EXPECT_EQ(n, 1) << "still inside the window";
    clock.advance(1);
    EXPECT_EQ(n, 1) << "nothing trails without the trailing option";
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
    vn::ManualClock clock;
    PeriodicCaller pc(nullptr, clock);
    const auto k = static_cast<KeyType>(3);
    const auto j = static_cast<KeyType>(7);
    QList<int> keys;
    QObject::connect(&pc, &PeriodicCaller::actionTriggered, [&](KeyType key) { keys << int(key); });
    pc.startAction(k, 0, 0);
    EXPECT_EQ(keys, QList<int>{3});
    clock.advance(1000);
    EXPECT_EQ(keys.size(), 1) << "no repeat interval starts nothing";

    keys.clear();
    pc.startAction(k, 0, 60);
    pc.startAction(j, 0, 100);
    EXPECT_EQ(keys, (QList<int>{3, 7}));
    clock.advance(330);
    pc.stopAll();
    EXPECT_EQ(keys.count(3), 1 + 5) << "repeats at 60, 120, 180, 240, 300";
    EXPECT_EQ(keys.count(7), 1 + 3) << "repeats at 100, 200, 300";
    const int total = int(keys.size());
    clock.advance(250);
    EXPECT_EQ(keys.size(), total) << "stopAll ends every stream";
}

TEST(PeriodicCaller, LongPressCancelledByStopAll)
{
    vn::ManualClock clock;
    PeriodicCaller pc(nullptr, clock);
    const auto k = static_cast<KeyType>(1);
    int n = 0;
    QObject::connect(&pc, &PeriodicCaller::actionTriggered, [&](KeyType) { ++n; });
    pc.startAction(k, 120, 50);
    EXPECT_EQ(n, 0);
    runTimeline(clock, {{40, [&] { pc.stopAll(); }}}, 300);
    EXPECT_EQ(n, 0);

    // Long press then repeat: one at the delay, then one per interval.
    Recorder rec(clock);
    QObject::connect(&pc, &PeriodicCaller::actionTriggered, [&](KeyType) { rec.mark(); });
    pc.startAction(k, 120, 80);
    clock.advance(330);
    pc.stopAll();
    EXPECT_EQ(rec.at, (QList<qint64>{120, 200, 280}));
}
