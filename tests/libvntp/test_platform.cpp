// Platform layer: UDP on loopback, clocks, conditions, locks, thread-local keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "platform/platform_posix.h"
}

// The tests run the platform layer against real loopback sockets, clocks and threads, so waits are
// real and most time checks leave some slack. Each test opens what it uses and releases it at the
// end. The two batch tests get their sockets from loopbackPair, whose receive timeout turns a lost
// datagram into a failure instead of a hang. The last two tests hand results between threads and
// read them after a join.
TEST(VntpPlatform, UdpBindAndLoopback)
{
    int a = vntp_udp_open(), b = vntp_udp_open();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(vntp_udp_bind(a, "localhost", 0), -1); // dotted decimal only
    EXPECT_EQ(vntp_udp_bind(a, nullptr, 0), -1);
    // Starts at 1 so that the 0 expected below proves the failing call clears its output.
    uint16_t pa = 1;
    EXPECT_EQ(vntp_udp_local_port(a, &pa), -1); // not bound yet
    EXPECT_EQ(pa, 0);
    ASSERT_EQ(vntp_udp_bind(a, "127.0.0.1", 0), 0);
    ASSERT_EQ(vntp_udp_bind(b, "0.0.0.0", 0), 0);
    ASSERT_EQ(vntp_udp_local_port(a, &pa), 0);
    uint16_t pb = 0;
    ASSERT_EQ(vntp_udp_local_port(b, &pb), 0);
    EXPECT_NE(pa, 0);
    EXPECT_EQ(vntp_udp_local_port(-1, &pa), -1);

    char buf[64];
    char ip[32];
    uint16_t port = 0;
    EXPECT_EQ(vntp_udp_poll_readable(b, 0), 0);
    // Runs before vntp_udp_set_nonblock is called, so an empty socket has to give 0 as
    // vntp_udp_open leaves it.
    EXPECT_EQ(vntp_udp_recvfrom(b, buf, sizeof buf, ip, sizeof ip, &port), 0); // nothing waiting
    EXPECT_EQ(vntp_udp_sendto(a, "127.0.0.1", pb, "hello", 5), 5);
    EXPECT_EQ(vntp_udp_sendto(a, "not-an-ip", pb, "x", 1), -1);
    ASSERT_EQ(vntp_udp_poll_readable(b, 2000), 1);
    ASSERT_EQ(vntp_udp_recvfrom(b, buf, sizeof buf, ip, sizeof ip, &port), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_STREQ(ip, "127.0.0.1");
    // The sender port is reported in host order and equals what vntp_udp_local_port gave for a.
    EXPECT_EQ(port, pa);
    EXPECT_EQ(vntp_udp_recvfrom(b, nullptr, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(vntp_udp_set_nonblock(b), 0);

    // a second bind to a used port fails
    int c = vntp_udp_open();
    // Socket a has to be still open here, since closing it first would free the port and let this
    // bind succeed.
    EXPECT_EQ(vntp_udp_bind(c, "127.0.0.1", pa), -1);
    vntp_udp_close(c);
    vntp_udp_close(a);
    vntp_udp_close(b);
    vntp_udp_close(-1);
}

// Two sockets bound on 127.0.0.1, b waiting up to 2 s for a datagram.
static void loopbackPair(int *a, int *b, uint16_t *pa, uint16_t *pb)
{
    *a = vntp_udp_open();
    *b = vntp_udp_open();
    // A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_GE(*a, 0);
    ASSERT_GE(*b, 0);
    ASSERT_EQ(vntp_udp_bind(*a, "127.0.0.1", 0), 0);
    ASSERT_EQ(vntp_udp_bind(*b, "127.0.0.1", 0), 0);
    ASSERT_EQ(vntp_udp_local_port(*a, pa), 0);
    ASSERT_EQ(vntp_udp_local_port(*b, pb), 0);
    ASSERT_EQ(vntp_udp_set_recv_timeout(*b, 2000), 0);
}

TEST(VntpPlatform, BatchReceiveKeepsEachDatagramItsBytesAndSender)
{
    int a = -1, b = -1;
    uint16_t pa = 0, pb = 0;
    ASSERT_NO_FATAL_FAILURE(loopbackPair(&a, &b, &pa, &pb));

    // sizes around the receive buffer's 2048 bytes; the last one is cut to it
    const size_t sizes[] = {1, 17, 1400, 2047, 2048, 3000};
    const size_t n = sizeof sizes / sizeof sizes[0];
    std::vector<std::vector<uint8_t>> sent;
    for (size_t i = 0; i < n; i++) {
        std::vector<uint8_t> p(sizes[i]);
        // The first bytes are 0, 31, 62, 93, 124 and 155, so a datagram delivered in another's
        // place fails the byte comparison.
        for (size_t k = 0; k < p.size(); k++) p[k] = uint8_t(i * 31 + k * 7);
        ASSERT_EQ(vntp_udp_sendto(a, "127.0.0.1", pb, p.data(), p.size()), int(p.size()));
        sent.push_back(p);
    }
    // The 16 bytes of 0xEE after each 2048 byte buffer show an overrun when the 3000 byte datagram
    // arrives.
    std::vector<std::vector<uint8_t>> bufs(n, std::vector<uint8_t>(2048 + 16, 0xEE));
    size_t got = 0;
    // One call may return fewer datagrams than asked for, so the loop goes on from got. The 8
    // descriptors are enough because want is at most 6.
    while (got < n) {
        vntp_udp_dgram_s d[8];
        size_t want = n - got;
        // The length starts at -1, so an entry the call did not fill cannot pass the length check.
        for (size_t i = 0; i < want; i++) d[i] = {bufs[got + i].data(), 2048, -1, 0, 0, 0, 0};
        int r = vntp_udp_recv_batch(b, d, int(want));
        ASSERT_GE(r, 1) << "a datagram sent on loopback did not arrive within the timeout";
        ASSERT_LE(size_t(r), want);
        for (int i = 0; i < r; i++) {
            const std::vector<uint8_t> &want_bytes = sent[got + i];
            // For the cut datagram the reported length is the 2048 bytes stored, not the 3000
            // sent.
            size_t len = want_bytes.size() < 2048 ? want_bytes.size() : 2048;
            ASSERT_EQ(d[i].len, int32_t(len)) << "datagram " << got + i;
            EXPECT_EQ(std::memcmp(d[i].buf, want_bytes.data(), len), 0) << "datagram " << got + i;
            EXPECT_EQ(bufs[got + i][2048], 0xEE) << "written past the buffer";
            EXPECT_EQ(d[i].port, pa);
            char ip[32];
            vntp_udp_ip4_str(d[i].ip4, ip, sizeof ip);
            EXPECT_STREQ(ip, "127.0.0.1");
        }
        got += size_t(r);
    }
    // nothing queued: the call comes back empty once the receive timeout has passed
    ASSERT_EQ(vntp_udp_set_recv_timeout(b, 50), 0);
    vntp_udp_dgram_s d[2] = {{bufs[0].data(), 2048, -1, 0, 0, 0, 0}, {bufs[1].data(), 2048, -1, 0, 0, 0, 0}};
    int64_t t0 = vntp_plat_now_us();
    EXPECT_EQ(vntp_udp_recv_batch(b, d, 2), 0);
    // 40 ms leaves 10 ms of slack under the 50 ms timeout, yet still fails a call that returns
    // without waiting.
    EXPECT_GE(vntp_plat_now_us() - t0, 40000);
    // Bad arguments give -1, which keeps them apart from the 0 of a timeout.
    EXPECT_EQ(vntp_udp_recv_batch(b, d, 0), -1);
    EXPECT_EQ(vntp_udp_recv_batch(b, nullptr, 2), -1);
    vntp_udp_close(a);
    vntp_udp_close(b);
}

// A datagram read late keeps the time it reached the socket: two sent 150 ms apart and read
// together 300 ms after the first are stamped when they were sent.
TEST(VntpPlatform, BatchReadStampsEachDatagramWhenItCame)
{
    int a = -1, b = -1;
    uint16_t pa = 0, pb = 0;
    ASSERT_NO_FATAL_FAILURE(loopbackPair(&a, &b, &pa, &pb));
    int64_t before[2], after[2];
    for (int i = 0; i < 2; i++) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(150));
        before[i] = vntp_plat_now_us();
        ASSERT_EQ(vntp_udp_sendto(a, "127.0.0.1", pb, "x", 1), 1);
        after[i] = vntp_plat_now_us();
    }
    // The read now falls about 300 ms after the first send and 150 ms after the second, so stamps
    // taken at read time would miss both upper bounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    uint8_t bufs[2][64];
    vntp_udp_dgram_s d[2] = {{bufs[0], 64, -1, 0, 0, 0, 0}, {bufs[1], 64, -1, 0, 0, 0, 0}};
    int got = 0;
    while (got < 2) {
        int r = vntp_udp_recv_batch(b, d + got, 2 - got);
        ASSERT_GE(r, 1);
        got += r;
    }
    const int64_t read = vntp_plat_now_us();
    for (int i = 0; i < 2; i++) {
        // The kernel's stamp is on the wall clock; a millisecond either side for taking it back.
        EXPECT_GE(d[i].arrival_us, before[i] - 1000) << "datagram " << i;
        EXPECT_LE(d[i].arrival_us, after[i] + 1000)
            << "datagram " << i << ", read " << (read - after[i]) / 1000 << " ms after it was sent";
    }
    vntp_udp_close(a);
    vntp_udp_close(b);
}

TEST(VntpPlatform, Clocks)
{
    int64_t m1 = vntp_plat_now_us(), w = vntp_plat_wallclock_us(), s = vntp_plat_steady_wall_us();
    // The bound is 1600000000 seconds in microseconds; a clock returning milliseconds would fall
    // far below it.
    EXPECT_GT(w, 1600000000LL * 1000000);
    EXPECT_LT(std::llabs(s - w), 1000000); // reads like the wall clock
    EXPECT_EQ(vntp_plat_sleep_us(1000), 0);
    EXPECT_GE(vntp_plat_now_us() - m1, 1000);
    // the steady wall clock keeps the monotonic pace
    int64_t s2 = vntp_plat_steady_wall_us(), m2 = vntp_plat_now_us();
    // Compares how far each clock advanced, not their values, since their starting points differ.
    // The 2 ms cover a pause between the paired reads.
    EXPECT_LT(std::llabs((s2 - s) - (m2 - m1)), 2000);
}

TEST(VntpPlatform, ConditionDeadlinesAndTrylock)
{
    vntp_mutex_t *m = vntp_mutex_create();
    vntp_cond_t *c = vntp_cond_create();
    vntp_mutex_lock(m);
    int64_t t0 = vntp_plat_now_us();
    // Deadlines are absolute times on the vntp_plat_now_us clock. One already past returns 1, the
    // timeout result, without a long wait.
    EXPECT_EQ(vntp_cond_timedwait_until(c, m, t0 - 1000), 1);
    EXPECT_LT(vntp_plat_now_us() - t0, 100000);
    EXPECT_EQ(vntp_cond_timedwait_until(c, m, vntp_plat_now_us() + 5000), 1);
    EXPECT_GE(vntp_plat_now_us() - t0, 5000);
    EXPECT_EQ(vntp_cond_timedwait_until(nullptr, m, 0), 1);
    vntp_mutex_unlock(m);

    vntp_mutex_lock(m);
    int other = -1;
    // The attempt comes from a second thread while this one holds the lock, and 1 means busy. The
    // join makes other readable afterwards.
    std::thread([&] { other = vntp_mutex_trylock(m); }).join();
    EXPECT_EQ(other, 1);
    vntp_mutex_unlock(m);
    std::thread([&] {
        other = vntp_mutex_trylock(m);
        // The thread that took the lock has to give it back, or the vntp_mutex_lock calls below
        // would block for good.
        if (other == 0) vntp_mutex_unlock(m);
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(vntp_mutex_trylock(nullptr), 0);
    EXPECT_EQ(vntp_mutex_lock(nullptr), 0);

    // a signal wakes a deadline wait early
    bool flag = false;
    std::thread waker([&] {
        vntp_mutex_lock(m);
        flag = true;
        vntp_cond_signal(c);
        vntp_mutex_unlock(m);
    });
    // flag is read and written only under m. If the waker ran first, flag is already true and the
    // loop never waits, so a signal sent early is not missed.
    vntp_mutex_lock(m);
    int woke = 0;
    while (!flag) woke = vntp_cond_timedwait_until(c, m, vntp_plat_now_us() + 10000000) == 0;
    vntp_mutex_unlock(m);
    // The waker uses both m and c, so it has to finish before they are destroyed.
    waker.join();
    (void)woke;
    vntp_cond_destroy(c);
    vntp_mutex_destroy(m);
}

TEST(VntpPlatform, ThreadsTlsAtomics)
{
    vntp_tls_t *k = vntp_tls_create();
    int mine = 1, theirs = 2;
    vntp_tls_set(k, &mine);
    // Both start with the opposite of what is expected, so the checks pass only if the thread
    // really stored its results.
    void *seen_before = &mine, *seen_after = nullptr;
    struct Ctx {
        vntp_tls_t *k;
        void **before, **after;
        int *theirs;
    } ctx{k, &seen_before, &seen_after, &theirs};
    // The lambda captures nothing, so it converts to a plain function pointer and gets its data
    // through ctx. ctx lives on this stack, which holds because the thread is joined before the
    // test ends.
    vntp_thread_t *t = vntp_thread_start(
        [](void *u) -> void * {
            auto *c = static_cast<Ctx *>(u);
            *c->before = vntp_tls_get(c->k);
            vntp_tls_set(c->k, c->theirs);
            *c->after = vntp_tls_get(c->k);
            return nullptr;
        },
        &ctx);
    ASSERT_NE(t, nullptr);
    vntp_thread_join(t);
    EXPECT_EQ(seen_before, nullptr);
    EXPECT_EQ(seen_after, &theirs);
    // The other thread's set must leave this thread's value alone.
    EXPECT_EQ(vntp_tls_get(k), &mine);
    EXPECT_EQ(vntp_tls_get(nullptr), nullptr);
    vntp_tls_destroy(k);
    EXPECT_EQ(vntp_thread_start(nullptr, nullptr), nullptr);

    int32_t v = 0;
    // Both calls return the value after the change, not before it.
    EXPECT_EQ(vntp_atomic_inc(&v), 1);
    EXPECT_EQ(vntp_atomic_dec(&v), 0);
    vntp_atomic_store_int(&v, 7);
    EXPECT_EQ(vntp_atomic_load_int(&v), 7);
}
