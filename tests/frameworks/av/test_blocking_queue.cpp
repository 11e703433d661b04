/*
 * Drives a bounded queue of pointers through its C-style calls, using integers cast to pointers as
 * payloads so nothing has to be allocated. A call counts as blocked when its std::async future
 * times out after 20 ms; a later call from the test thread then lets it finish. Every queue goes
 * through queue_init before use and queue_destroy at the end.
 */
#include "BlockingQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }
}  // namespace

TEST(BlockingQueue, FullInsertWaitsForRemoval)
{
    _Queue q;
    queue_init(&q, 3);
    for (int i = 1; i <= 3; ++i)
        queue_in(&q, P(i));
    EXPECT_TRUE(queue_is_full(&q));
    auto producer = std::async(std::launch::async, [&] { queue_in(&q, P(4)); });
    EXPECT_EQ(producer.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    EXPECT_EQ(queue_out(&q), P(1));
    // get() waits for the producer to finish, so the size below includes its insert: 3 - 1 + 1 =
    // 3.
    producer.get();
    EXPECT_EQ(queue_size(&q), 3);
    EXPECT_EQ(queue_read(&q), P(2));
    EXPECT_EQ(queue_size(&q), 3) << "read does not remove";
    queue_destroy(&q);
}

TEST(BlockingQueue, NoWaitInsertEvictsFive)
{
    struct Case {
        int capacity;
        std::vector<intptr_t> expectEvicted;
        int expectLeft;
    };
    // A full queue of 8 gives up 1 to 5 and keeps 6, 7, 8 and 99; a queue of 2 has only two to
    // give up, leaving 99 alone.
    for (const Case& c : {Case{8, {1, 2, 3, 4, 5}, 4}, Case{2, {1, 2}, 1}}) {
        _Queue q;
        queue_init(&q, c.capacity);
        for (int i = 1; i <= c.capacity; ++i)
            queue_in(&q, P(i));
        std::vector<void*> overflow;
        queue_in_no_wait(&q, P(99), &overflow);
        ASSERT_EQ(overflow.size(), c.expectEvicted.size());
        for (size_t i = 0; i < overflow.size(); ++i)
            EXPECT_EQ(overflow[i], P(c.expectEvicted[i]));
        EXPECT_EQ(queue_size(&q), c.expectLeft);
        void* last = nullptr;
        // The empty check comes first because queue_out on an empty queue would block the test
        // thread.
        while (!queue_is_empty(&q))
            last = queue_out(&q);
        EXPECT_EQ(last, P(99));
        queue_destroy(&q);
    }
}

TEST(BlockingQueue, BreakBlockReleasesAndClearRearms)
{
    _Queue q;
    queue_init(&q, 2);
    auto c1 = std::async(std::launch::async, [&] { return queue_out(&q); });
    auto c2 = std::async(std::launch::async, [&] { return queue_out(&q); });
    EXPECT_EQ(c1.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    break_block(&q);
    EXPECT_EQ(c1.get(), nullptr);
    EXPECT_EQ(c2.get(), nullptr) << "one release frees every waiter";
    // A released full queue drops a blocking insert instead of waiting.
    queue_in(&q, P(1));
    queue_in(&q, P(2));
    queue_in(&q, P(3));
    EXPECT_EQ(queue_size(&q), 2);
    queue_clear(&q);
    EXPECT_EQ(queue_size(&q), 0);
    auto c3 = std::async(std::launch::async, [&] { return queue_out(&q); });
    EXPECT_EQ(c3.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout) << "clear re-arms blocking";
    queue_in(&q, P(7));
    EXPECT_EQ(c3.get(), P(7));
    queue_destroy(&q);
}
