// The single-worker task queue: capacity, time-outs, wake-up on release, inline calls, order.
#include "BEAsyncTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Holds the worker inside a task until opened.
struct Gate {
    // Guards both flags. The one condition variable serves the worker and the test thread alike,
    // so every change wakes all waiters, and each checks its own flag.
    std::mutex m;
    std::condition_variable cv;
    // Neither flag is ever reset, so a gate works once.
    bool entered = false, open = false;
    void block()
    {
        std::unique_lock<std::mutex> l(m);
        entered = true;
        cv.notify_all();
        cv.wait(l, [this] { return open; });
    }
    // After this returns the worker is inside the task, so that task no longer takes up a place in
    // the queue.
    void waitEntered()
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
};

}  // namespace

TEST(TaskQueue, HoldsTwoHundredFiftySixAndRefusesTheNextWithoutTimeOut)
{
    // Declared before the queue, as are the counters and locks in the other tests, because tasks
    // use them by reference until the queue's destructor is done.
    Gate gate;
    std::atomic<int> ran{0};
    {
        BEAsyncTaskQueue q(nullptr, nullptr);
        EXPECT_EQ(q.capacity(), 256u);
        EXPECT_EQ(q.Call([] {}, 0), -1) << "no worker yet";
        ASSERT_EQ(q.Start(), 0);
        ASSERT_EQ(q.Call([&] { gate.block(); }, 0), 0);
        gate.waitEntered();
        // The gate task is running, not queued, so all 256 places are free. The next call is
        // refused at once with time-out 0, and again after a wait of 20 ms.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(q.Call([&] { ++ran; }, 0), 0) << i;
        EXPECT_EQ(q.Call([&] { ++ran; }, 0), -1);
        EXPECT_EQ(q.Call([&] { ++ran; }, 20), -1);
        gate.release();
    }
    // Checked after the queue is destroyed, which runs what is still queued: the 256 accepted
    // tasks, and neither of the two refused.
    EXPECT_EQ(ran.load(), 256);
}

// A task that throws still counts as run: its waiter returns and the queue goes on.
TEST(TaskQueue, WaitReturnsWhenItsTaskThrows)
{
    BEAsyncTaskQueue q(nullptr, nullptr);
    ASSERT_EQ(q.Start(), 0);
    auto thrown =
        std::async(std::launch::async, [&] { return q.Wait([] { throw std::runtime_error("bad frame"); }, -1); });
    ASSERT_EQ(thrown.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the waiter never returned";
    // 0 tells only that the task was run; the exception does not reach the waiter.
    EXPECT_EQ(thrown.get(), 0);
    int ran = 0;
    EXPECT_EQ(q.Wait([&] { ++ran; }, -1), 0);
    EXPECT_EQ(ran, 1);
}

TEST(TaskQueue, WakeReleasesCallersBlockedOnAFullQueue)
{
    Gate gate;
    BEAsyncTaskQueue q(nullptr, nullptr, 1);
    ASSERT_EQ(q.Start(), 0);
    ASSERT_EQ(q.Call([&] { gate.block(); }, 0), 0);
    gate.waitEntered();
    // Takes the single place, so the Call and the Wait below can't get in while the gate is shut.
    ASSERT_EQ(q.Call([] {}, 0), 0);
    auto blocked = std::async(std::launch::async, [&] { return q.Call([] {}, -1); });
    auto waiting = std::async(std::launch::async, [&] { return q.Wait([] {}, -1); });
    // The gate is still shut here, so the two callers can't have been let go by a free place. -1
    // means their tasks were not accepted.
    q.Wake();
    EXPECT_EQ(blocked.get(), -1);
    EXPECT_EQ(waiting.get(), -1);
    // The worker has to leave the gate task before the queue can be destroyed.
    gate.release();
}

// A task that waited for another task on its own worker would wait for ever. Running the inner
// call on the spot avoids that, and puts "inner" and "waited" between "before" and "after".
TEST(TaskQueue, AWorkersOwnCallRunsInline)
{
    BEAsyncTaskQueue q(nullptr, nullptr);
    q.Start();
    std::vector<std::string> order;
    std::thread::id outer, inner;
    ASSERT_EQ(q.Wait(
                  [&] {
                      outer = std::this_thread::get_id();
                      order.push_back("before");
                      EXPECT_EQ(q.Call(
                                    [&] {
                                        inner = std::this_thread::get_id();
                                        order.push_back("inner");
                                    },
                                    0),
                                0);
                      EXPECT_EQ(q.Wait([&] { order.push_back("waited"); }, -1), 0);
                      order.push_back("after");
                  },
                  -1),
              0);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "inner", "waited", "after"}));
    EXPECT_EQ(outer, inner);
    EXPECT_NE(outer, std::this_thread::get_id());
}

TEST(TaskQueue, StartTaskFirstStopTaskLastAndQueuedTasksRunOnQuit)
{
    std::mutex m;
    std::vector<std::string> order;
    auto note = [&](const std::string& s) {
        std::lock_guard<std::mutex> l(m);
        order.push_back(s);
    };
    Gate gate;
    {
        BEAsyncTaskQueue q([&] { note("start"); }, [&] { note("stop"); });
        q.Start();
        {
            // Held only for this check: the tasks below need the same mutex to add their notes.
            std::lock_guard<std::mutex> l(m);
            ASSERT_EQ(order, std::vector<std::string>{"start"}) << "Start returns after the start task";
        }
        q.Call([&] { gate.block(); }, 0);
        // With the worker held here, the next four tasks queue up behind it, and some may still be
        // waiting when the queue is destroyed.
        gate.waitEntered();
        // Neither a task that throws nor an empty function stops the worker: "a" and "b" still run
        // after them, in order.
        q.Call([&] { throw std::runtime_error("task fails"); }, 0);
        q.Call(nullptr, 0);
        q.Call([&] { note("a"); }, 0);
        q.Call([&] { note("b"); }, 0);
        gate.release();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"start", "a", "b", "stop"}));
}

TEST(TaskQueue, WaitForGivesUpOnASlowTaskAndKeepsItPending)
{
    Gate gate;
    BEAsyncTaskQueue q(nullptr, nullptr);
    q.Start();
    std::shared_ptr<SyncPoint> pending;
    std::atomic<bool> ran{false};
    // -2 means the task was accepted but had not finished after 30 ms, unlike the -1 of a task
    // that was refused. The sync point handed back in pending lets the caller wait for it later.
    EXPECT_EQ(q.WaitFor(
                  [&] {
                      gate.block();
                      ran = true;
                  },
                  30, pending),
              -2);
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->Done());
    gate.release();
    // ran is set at the end of the task, so a true value here shows that WaitDone returned after
    // the whole task.
    EXPECT_TRUE(pending->WaitDone(-1));
    EXPECT_TRUE(ran.load());
}

// Waiters with and without a time-out on one sync point: a timed one gives up while the task
// is held, and once it runs every waiter returns and sees what the task wrote.
TEST(TaskQueue, OneSyncPointWakesEveryWaiter)
{
    Gate gate;
    // A plain int: the waiters read it only after WaitDone returned true, so the sync point has to
    // make the write visible to them.
    int written = 0;
    SyncPoint sync([&] {
        gate.block();
        written += 42;
    });
    std::thread runner([&] { sync.Exec(); });
    gate.waitEntered();
    EXPECT_FALSE(sync.WaitDone(20));
    std::vector<std::thread> waiters;
    std::atomic<int> saw{0};
    for (int i = 0; i < 8; ++i)
        waiters.emplace_back([&, i] {
            // Odd waiters have no time-out and even ones allow 60000 ms, four of each, so both
            // ways of waiting are woken by the same run.
            if (sync.WaitDone(i % 2 ? -1 : 60000) && written == 42)
                ++saw;
        });
    gate.release();
    for (auto& t : waiters)
        t.join();
    runner.join();
    EXPECT_EQ(saw.load(), 8);
    EXPECT_TRUE(sync.Done());
    // A second run does nothing.
    sync.Exec();
    EXPECT_EQ(written, 42);
}
