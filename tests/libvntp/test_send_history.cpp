// Send history (reject codes, culls by age and by fullness) and the retransmission rate limiter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include "send/vntp_send_history.h"
#include "vntp/vntp.h"
}

namespace {

using Bytes = std::vector<uint8_t>;

// Collects the library's log messages while it lives, one line each. The library holds this
// object's address as its user pointer, so the object must not move; the destructor unregisters
// the callback before that address goes stale.
struct LogScope {
    std::string all;
    static void cb(void *u, int32_t, const char *m) { static_cast<LogScope *>(u)->all += std::string(m) + "\n"; }
    LogScope()
    {
        vntp_log_cfg_s cfg{};
        cfg.struct_size = sizeof cfg;
        cfg.cb = cb;
        cfg.user = this;
        cfg.level = 3;
        vntp_set_log_callback(&cfg);
    }
    ~LogScope() { vntp_set_log_callback(nullptr); }
};

// Base time in microseconds, 10 s. The tests add offsets to it, so ages and round trips are
// differences from this point.
constexpr uint64_t kT0 = 10000000;

// Returns the length handed out, or 0 when refused; the copied bytes are dropped. A success also
// marks the entry pending, so asking again for the same number is refused until the resend is
// marked sent or cancelled.
uint32_t lookup(vntp_send_history_s *h, uint16_t seq, uint64_t now, uint32_t cap = 2048)
{
    Bytes buf(cap);
    return vntp_send_history_get_for_resend(h, seq, buf.data(), cap, now);
}

}  // namespace

// Codes met here: 0 accepted, 1 number not stored, 2 already pending, 3 resent less than one round
// trip ago, 4 buffer smaller than the packet. Read the code straight after its lookup, since the
// next lookup replaces it.
TEST(VntpSendHistory, RejectCodes)
{
    vntp_send_history_s *h = vntp_send_history_create(16);
    Bytes pkt(1200, 7);
    vntp_send_history_put(h, 5, pkt.data(), 1200, kT0);
    EXPECT_EQ(lookup(h, 6, kT0), 0u);
    EXPECT_EQ(vntp_send_history_last_reject(h), 1u);
    EXPECT_EQ(lookup(h, 5, kT0, 100), 0u);
    EXPECT_EQ(vntp_send_history_last_reject(h), 4u);
    EXPECT_EQ(lookup(h, 5, kT0), 1200u);  // not marked pending by the refused lookup
    EXPECT_EQ(vntp_send_history_last_reject(h), 0u);
    EXPECT_EQ(lookup(h, 5, kT0), 0u);
    EXPECT_EQ(vntp_send_history_last_reject(h), 2u);
    vntp_send_history_set_rtt(h, 100000, kT0);
    vntp_send_history_mark_sent(h, 5, kT0 + 1000);
    // Sent at +1000 with a round trip of 100000, so +101000 is the first time accepted; this one
    // is 1 µs short.
    EXPECT_EQ(lookup(h, 5, kT0 + 100999), 0u);
    EXPECT_EQ(vntp_send_history_last_reject(h), 3u);
    EXPECT_EQ(lookup(h, 5, kT0 + 101000), 1200u);
    // Cancelling frees the entry without counting a resend, so the same instant is accepted again
    // and resends stays at the 1 from mark_sent.
    vntp_send_history_cancel_pending(h, 5);
    EXPECT_EQ(lookup(h, 5, kT0 + 101000), 1200u);
    EXPECT_EQ(h->entries[5].resends, 1u);
    vntp_send_history_destroy(h);
    EXPECT_EQ(vntp_send_history_create(0), nullptr);
    EXPECT_EQ(vntp_send_history_last_reject(nullptr), 0u);
}

TEST(VntpSendHistory, OverwriteWarnsOnceAndKeepsCount)
{
    vntp_send_history_s *h = vntp_send_history_create(16);
    Bytes pkt(100, 1);
    LogScope log;
    vntp_send_history_put(h, 5, pkt.data(), 100, kT0);
    vntp_send_history_put(h, 5, pkt.data(), 100, kT0);  // a retransmission stored again: silent
    EXPECT_EQ(log.all, "");
    // The slot is the number modulo the capacity: 21 % 16 = 5, so 21 replaces 5 and count stays 1.
    vntp_send_history_put(h, 21, pkt.data(), 100, kT0);
    EXPECT_EQ(h->count, 1u);
    EXPECT_NE(log.all.find("send_history overwrite seq 5 by 21 (cap 16 too small?)"), std::string::npos) << log.all;
    EXPECT_EQ(lookup(h, 5, kT0), 0u);
    EXPECT_EQ(vntp_send_history_last_reject(h), 1u);
    vntp_send_history_destroy(h);
}

// Old entries are removed inside put, so each case probes the age limit by storing one more
// packet. Removal starts at the limit itself: with a 500 ms round trip, an age of 4499999 keeps
// packet 1 and 4500000 drops it. A 100 ms round trip gives the same 3 s as none known.
TEST(VntpSendHistory, AgeCullFollowsTheRtt)
{
    struct {
        int64_t rtt_us;  // -1: none known
        uint64_t keep_until, gone_at;
    } cases[] = {{-1, 2900000, 3000000}, {500000, 4499999, 4500000}, {100000, 2999999, 3000000}};
    for (const auto &c : cases) {
        vntp_send_history_s *h = vntp_send_history_create(64);
        Bytes pkt(100, 1);
        if (c.rtt_us >= 0) vntp_send_history_set_rtt(h, uint64_t(c.rtt_us), kT0);
        vntp_send_history_put(h, 1, pkt.data(), 100, kT0);
        vntp_send_history_put(h, 2, pkt.data(), 100, kT0 + c.keep_until);  // culls first
        EXPECT_EQ(h->entries[1].used, 1u) << c.rtt_us;
        vntp_send_history_put(h, 3, pkt.data(), 100, kT0 + c.gone_at);
        EXPECT_EQ(h->entries[1].used, 0u) << c.rtt_us;
        EXPECT_EQ(h->count, 2u);
        vntp_send_history_destroy(h);
    }
}

TEST(VntpSendHistory, PendingEntryStopsTheCullUntilFull)
{
    vntp_send_history_s *h = vntp_send_history_create(4);
    Bytes pkt(100, 1);
    vntp_send_history_put(h, 0, pkt.data(), 100, kT0);
    EXPECT_EQ(lookup(h, 0, kT0), 100u);
    vntp_send_history_put(h, 1, pkt.data(), 100, kT0 + 5000000);
    EXPECT_EQ(h->entries[0].used, 1u);  // pending: kept though old
    vntp_send_history_put(h, 2, pkt.data(), 100, kT0 + 5000001);
    vntp_send_history_put(h, 3, pkt.data(), 100, kT0 + 5000002);
    EXPECT_EQ(h->count, 4u);
    // full: the next store drops the oldest entry, however young
    vntp_send_history_put(h, 4, pkt.data(), 100, kT0 + 5000003);
    EXPECT_EQ(h->count, 4u);
    // Packet 0 was dropped although pending, which leaves 1 as the oldest. This lookup makes 1
    // pending too, and the next store still drops it: fullness overrides the pending mark.
    EXPECT_EQ(lookup(h, 1, kT0 + 5000003), 100u);
    vntp_send_history_put(h, 5, pkt.data(), 100, kT0 + 5000004);
    EXPECT_EQ(lookup(h, 1, kT0 + 5000004), 0u);
    EXPECT_EQ(vntp_send_history_last_reject(h), 1u);
    vntp_send_history_destroy(h);
}

TEST(VntpRateLimiter, CapsAtOneMegabit)
{
    // Without a limiter nothing is limited; a window of 0 yields no limiter at all.
    EXPECT_EQ(vntp_rate_limiter_try_use(nullptr, 1000, 0), 1);
    EXPECT_EQ(vntp_rate_limiter_create(0), nullptr);
    vntp_rate_limiter_s *l = vntp_rate_limiter_create(500);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->bucket_capacity, 502);
    vntp_rate_limiter_set_max_rate(l, 1000000);
    int64_t now = 5000000;                                    // µs
    EXPECT_EQ(vntp_rate_limiter_try_use(l, 100000, now), 1);  // no rate yet: always accepted
    // 1200-byte packets every 10 ms: the measured rate plus 1200 x 16 must stay at 1 Mbit/s
    int accepted = 0, refused_at = -1;
    for (int i = 1; i < 200 && refused_at < 0; ++i) {
        now += 10000;
        if (vntp_rate_limiter_try_use(l, 1200, now)) ++accepted;
        else refused_at = i;
    }
    ASSERT_GT(refused_at, 0);
    // independent figure of the refused step: bytes in the window over the active period
    double period_ms = refused_at * 10 + 1;
    // Bytes times 8000 over milliseconds gives bits per second. A refusal at step 1, for example,
    // means 11 ms with both end milliseconds counted, and 100000 * 8000 / 11 is about 72.7 Mbit/s.
    double bytes = 100000.0 + accepted * 1200.0;
    if (period_ms > 500) period_ms = 500;
    EXPECT_GE(bytes * 8000.0 / period_ms + 1200 * 16.0, 1000000.0);
    vntp_rate_limiter_destroy(l);
}

TEST(VntpRateLimiter, TimeSteppingBackCountsInTheNewestBucket)
{
    vntp_rate_limiter_s *l = vntp_rate_limiter_create(500);
    vntp_rate_limiter_try_use(l, 100, 1000000);
    vntp_rate_limiter_try_use(l, 100, 1020000);
    // Arrives with 1010 ms after a use at 1020 ms. It is stored under 1020, which keeps the bucket
    // times in order, and its 100 bytes still count in the sum.
    vntp_rate_limiter_try_use(l, 100, 1010000);
    ASSERT_EQ(l->active, 3);
    const vntp_rate_bucket_s &last = l->buckets[(l->head + 2) % l->bucket_capacity];
    EXPECT_EQ(last.ts_ms, 1020);
    EXPECT_EQ(l->sum_bytes, 300);
    vntp_rate_limiter_destroy(l);
}
