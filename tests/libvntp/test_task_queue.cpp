// Task queues: order, timers, bounds, destroy, invoke, guarded tasks, sequence checker.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "core/vntp_task_queue.h"
#include "platform/platform_posix.h"
}

namespace {

// Records which tasks ran or were cancelled, from any thread.
struct Log {
    std::mutex m;
    std::vector<std::string> events;
    std::atomic<int> runs{0}, cancels{0};
    void add(std::string e)
    {
        std::lock_guard<std::mutex> g(m);
        events.push_back(std::move(e));
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> g(m);
        return events;
    }
};

struct Item {
    Log *log;
    std::string name;
    vntp_tq_s *expect_queue = nullptr;
    bool on_worker = false;
};

void run_item(void *u)
{
    auto *it = static_cast<Item *>(u);
    it->on_worker = it->expect_queue && vntp_tq_is_current(it->expect_queue) && vntp_tq_current() == it->expect_queue;
    it->log->add("run " + it->name);
    it->log->runs++;
}

void cancel_item(void *u)
{
    auto *it = static_cast<Item *>(u);
    it->log->add("cancel " + it->name);
    it->log->cancels++;
}

// Waits on the queue itself: an invoke returns after everything posted before it has run.
void drain(vntp_tq_s *q)
{
    ASSERT_EQ(vntp_tq_invoke(q, [](void *) {}, nullptr), 0);
}

// A task that blocks the worker until released.
struct Gate {
    vntp_mutex_t *m = vntp_mutex_create();
    vntp_cond_t *c = vntp_cond_create();
    bool open = false, entered = false;
    ~Gate()
    {
        vntp_cond_destroy(c);
        vntp_mutex_destroy(m);
    }
    static void hold(void *u)
    {
        auto *g = static_cast<Gate *>(u);
        vntp_mutex_lock(g->m);
        g->entered = true;
        vntp_cond_broadcast(g->c);
        while (!g->open) vntp_cond_wait(g->c, g->m);
        vntp_mutex_unlock(g->m);
    }
    void wait_entered()
    {
        vntp_mutex_lock(m);
        while (!entered) vntp_cond_wait(c, m);
        vntp_mutex_unlock(m);
    }
    void release()
    {
        vntp_mutex_lock(m);
        open = true;
        vntp_cond_broadcast(c);
        vntp_mutex_unlock(m);
    }
};

} // namespace

TEST(VntpTaskQueue, RunsInPostingOrderOnItsWorker)
{
    Log log;
    vntp_tq_s *q = vntp_tq_create("vntp-recv");
    ASSERT_NE(q, nullptr);
    std::vector<Item> items(50);
    for (size_t i = 0; i < items.size(); i++) {
        items[i] = {&log, std::to_string(i), q};
        ASSERT_EQ(vntp_tq_post_fn(q, run_item, cancel_item, &items[i]), 0);
    }
    drain(q);
    auto ev = log.snapshot();
    ASSERT_EQ(ev.size(), items.size());
    for (size_t i = 0; i < items.size(); i++) {
        EXPECT_EQ(ev[i], "run " + std::to_string(i));
        EXPECT_TRUE(items[i].on_worker);
    }
    EXPECT_EQ(vntp_tq_current(), nullptr);
    EXPECT_EQ(vntp_tq_is_current(nullptr), 0);
    EXPECT_EQ(vntp_tq_is_current(q), 0);
    vntp_tq_destroy(q);
}

TEST(VntpTaskQueue, DelayedTasksOrderedByDeadlineThenPosting)
{
    Log log;
    vntp_tq_s *q = vntp_tq_create("t");
    Gate gate;
    ASSERT_EQ(vntp_tq_post_fn(q, Gate::hold, nullptr, &gate), 0);
    gate.wait_entered();
    Item a{&log, "imm"}, b{&log, "d0"}, c{&log, "d5a"}, d{&log, "d5b"}, e{&log, "d2"};
    vntp_tq_post_fn(q, run_item, cancel_item, &a);
    vntp_tq_post_delayed_fn(q, run_item, cancel_item, &c, 5000);
    vntp_tq_post_delayed_fn(q, run_item, cancel_item, &b, 0);
    vntp_tq_post_delayed_fn(q, run_item, cancel_item, &d, 5000);
    vntp_tq_post_delayed_fn(q, run_item, cancel_item, &e, 2000);
    gate.release();
    // the 5 ms timers are the last to fall due
    while (log.runs.load() < 5) vntp_plat_sleep_us(1000);
    std::vector<std::string> want = {"run imm", "run d0", "run d2", "run d5a", "run d5b"};
    EXPECT_EQ(log.snapshot(), want);
    vntp_tq_destroy(q);
}

TEST(VntpTaskQueue, DestroyCancelsPendingAndRunsNothingAfter)
{
    Log log;
    vntp_tq_s *q = vntp_tq_create("t");
    Gate gate;
    vntp_tq_post_fn(q, Gate::hold, nullptr, &gate);
    gate.wait_entered();
    std::vector<Item> items;
    items.reserve(5);
    for (int i = 0; i < 3; i++) {
        items.push_back({&log, "i" + std::to_string(i)});
        vntp_tq_post_fn(q, run_item, cancel_item, &items.back());
    }
    for (int i = 0; i < 2; i++) {
        items.push_back({&log, "t" + std::to_string(i)});
        vntp_tq_post_delayed_fn(q, run_item, cancel_item, &items.back(), 60000000);
    }
    std::thread destroyer([&] { vntp_tq_destroy(q); });
    // wait until destroy has stopped the queue: posts are then refused
    Log probes;
    Item probe{&probes, "probe"};
    while (vntp_tq_post_fn(q, run_item, cancel_item, &probe) != -12) vntp_plat_sleep_us(100);
    // the running task completes first; the destroyer then cancels the rest
    gate.release();
    destroyer.join();
    EXPECT_EQ(probes.runs.load(), 0);
    EXPECT_EQ(log.runs.load(), 0);
    EXPECT_EQ(log.cancels.load(), 5);
    auto ev = log.snapshot();
    std::vector<std::string> want = {"cancel i0", "cancel i1", "cancel i2"};
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(ev.begin(), ev.begin() + 3), want);
}

TEST(VntpTaskQueue, RefusesWhenFullAndKeepsTimersAlive)
{
    Log log;
    vntp_tq_s *q = vntp_tq_create_bounded("bounded", 4);
    Gate gate;
    vntp_tq_post_fn(q, Gate::hold, nullptr, &gate);
    gate.wait_entered();
    std::vector<Item> items(10);
    int accepted = 0, refused = 0;
    for (size_t i = 0; i < items.size(); i++) {
        items[i] = {&log, std::to_string(i)};
        int rc = vntp_tq_post_fn(q, run_item, cancel_item, &items[i]);
        if (rc == 0) accepted++;
        else {
            EXPECT_EQ(rc, -9);
            refused++;
        }
    }
    EXPECT_EQ(accepted, 4);
    EXPECT_EQ(refused, 6);
    EXPECT_EQ(log.cancels.load(), 6); // refused tasks released their data at once
    EXPECT_EQ(vntp_tq_refused(q), 6u);
    // a timer is not counted against the immediate bound
    Item timer{&log, "timer"};
    EXPECT_EQ(vntp_tq_post_delayed_fn(q, run_item, cancel_item, &timer, 0), 0);
    gate.release();
    while (log.runs.load() < 5) vntp_plat_sleep_us(500);
    drain(q);
    EXPECT_EQ(log.runs.load(), 5);
    vntp_tq_destroy(q);
}

TEST(VntpTaskQueue, NullQueueCancelsAndInvokeRunsInline)
{
    Log log;
    Item a{&log, "a"};
    EXPECT_EQ(vntp_tq_post_fn(nullptr, run_item, cancel_item, &a), -1);
    EXPECT_EQ(vntp_tq_post_delayed_fn(nullptr, run_item, cancel_item, &a, 10), -1);
    EXPECT_EQ(log.cancels.load(), 2);

    int hits = 0;
    EXPECT_EQ(vntp_tq_invoke(nullptr, [](void *u) { ++*static_cast<int *>(u); }, &hits), 0);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(vntp_tq_invoke(nullptr, nullptr, nullptr), -1);

    // invoke from the worker itself runs inline instead of waiting for itself
    vntp_tq_s *q = vntp_tq_create("t");
    struct Ctx {
        vntp_tq_s *q;
        int inner_rc = 99;
        bool inner_on_worker = false;
    } ctx{q};
    ASSERT_EQ(vntp_tq_invoke(q,
                             [](void *u) {
                                 auto *c = static_cast<Ctx *>(u);
                                 c->inner_rc = vntp_tq_invoke(
                                     c->q,
                                     [](void *v) {
                                         auto *cc = static_cast<Ctx *>(v);
                                         cc->inner_on_worker = vntp_tq_is_current(cc->q);
                                     },
                                     c);
                             },
                             &ctx),
              0);
    EXPECT_EQ(ctx.inner_rc, 0);
    EXPECT_TRUE(ctx.inner_on_worker);
    vntp_tq_destroy(q);
}

TEST(VntpTaskQueue, NameIsCutTo23Characters)
{
    vntp_tq_s *q = vntp_tq_create("abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_STREQ(vntp_tq_name(q), "abcdefghijklmnopqrstuvw");
    vntp_tq_destroy(q);
    q = vntp_tq_create(nullptr);
    EXPECT_STREQ(vntp_tq_name(q), "");
    vntp_tq_destroy(q);
}

TEST(VntpTaskQueue, GuardedTasksFollowTheirFlag)
{
    Log log;
    vntp_tq_s *q = vntp_tq_create("t");
    vntp_flag_s *flag = vntp_flag_create();
    Item live{&log, "live"}, dead{&log, "dead"}, noflag{&log, "noflag"};
    ASSERT_EQ(vntp_tq_post_safe(q, flag, run_item, cancel_item, &live), 0);
    drain(q);
    Gate gate;
    vntp_tq_post_fn(q, Gate::hold, nullptr, &gate);
    gate.wait_entered();
    vntp_tq_post_delayed_safe(q, flag, run_item, cancel_item, &dead, 0);
    EXPECT_EQ(vntp_atomic_load_int(&flag->refs), 2);
    vntp_flag_set_not_alive(flag);
    EXPECT_EQ(vntp_flag_is_alive(flag), 0);
    vntp_tq_post_safe(q, nullptr, run_item, cancel_item, &noflag);
    gate.release();
    while (log.cancels.load() < 2) vntp_plat_sleep_us(500);
    drain(q);
    // the due timer joins the list behind the task posted while the worker was busy
    std::vector<std::string> want = {"run live", "cancel noflag", "cancel dead"};
    EXPECT_EQ(log.snapshot(), want);
    EXPECT_EQ(vntp_atomic_load_int(&flag->refs), 1); // the guards released theirs
    vntp_flag_unref(flag);
    EXPECT_EQ(vntp_flag_is_alive(nullptr), 0);

    // a guarded timer left at destroy runs its cancel once and drops its reference
    flag = vntp_flag_create();
    vntp_flag_ref(flag); // keep it readable after the queue is gone
    Item late{&log, "late"};
    vntp_tq_post_delayed_safe(q, flag, run_item, cancel_item, &late, 60000000);
    vntp_tq_destroy(q);
    EXPECT_EQ(log.snapshot().back(), "cancel late");
    EXPECT_EQ(vntp_atomic_load_int(&flag->refs), 2);
    vntp_flag_unref(flag);
    vntp_flag_unref(flag);
}

TEST(VntpTaskQueue, InvokeWaitsForQueuedWorkAndIsRefusedWhileStopping)
{
    vntp_tq_s *q = vntp_tq_create("t");
    Gate gate;
    vntp_tq_post_fn(q, Gate::hold, nullptr, &gate);
    gate.wait_entered();
    std::atomic<int> rc{1};
    std::atomic<bool> ran{false};
    std::thread host([&] { rc = vntp_tq_invoke(q, [](void *u) { *static_cast<std::atomic<bool> *>(u) = true; }, &ran); });
    while (vntp_tq_pending(q) < 1) vntp_plat_sleep_us(200);
    EXPECT_FALSE(ran.load());
    std::thread destroyer([&] { vntp_tq_destroy(q); });
    gate.release();
    destroyer.join();
    host.join();
    // the invoke either ran before stop or was released without running; never hangs
    EXPECT_TRUE((rc == 0 && ran) || (rc == -12 && !ran)) << rc;
}

TEST(VntpTaskQueue, ManyPostersUnderLoad)
{
    vntp_tq_s *q = vntp_tq_create_bounded("load", 100000);
    std::atomic<int> count{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; t++)
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; i++)
                vntp_tq_post_fn(q, [](void *u) { ++*static_cast<std::atomic<int> *>(u); }, nullptr, &count);
        });
    for (auto &p : posters) p.join();
    drain(q);
    EXPECT_EQ(count.load(), 8000);
    vntp_tq_destroy(q);
}

TEST(VntpSequenceChecker, AttachesToFirstUser)
{
    vntp_seq_s host_seq;
    vntp_seq_init(&host_seq);
    EXPECT_EQ(vntp_seq_is_current(&host_seq), 0); // attached to no queue
    EXPECT_EQ(vntp_seq_is_current(&host_seq), 1);
    int other = -1;
    std::thread([&] { other = vntp_seq_is_current(&host_seq); }).join();
    EXPECT_EQ(other, 1);
    vntp_tq_s *q = vntp_tq_create("t");
    struct Ctx {
        vntp_seq_s *host;
        vntp_seq_s own;
        int host_on_worker = -1, first = -1, second = -1;
    } ctx{&host_seq, {}};
    vntp_seq_init(&ctx.own);
    vntp_tq_invoke(q,
                   [](void *u) {
                       auto *c = static_cast<Ctx *>(u);
                       c->host_on_worker = vntp_seq_is_current(c->host);
                       c->first = vntp_seq_is_current(&c->own);
                   },
                   &ctx);
    ctx.second = vntp_seq_is_current(&ctx.own);
    EXPECT_EQ(ctx.host_on_worker, 0);
    EXPECT_EQ(ctx.first, 1);
    EXPECT_EQ(ctx.second, 0);
    EXPECT_EQ(vntp_seq_is_current(nullptr), 1);
    vntp_tq_destroy(q);
}
