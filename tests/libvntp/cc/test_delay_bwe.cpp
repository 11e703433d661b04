// Delay-based estimator: per-feedback cases, then a closed loop through the
// feedback builder, the wire format, the adapter and a simulated bottleneck.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include "cc/vntp_acked_bitrate.h"
#include "cc/vntp_delay_bwe.h"
#include "cc/vntp_twcc_adapter.h"
#include "cc/vntp_twcc_builder.h"
#include "rtp/vntp_rtcp.h"
}

namespace {

using Results = std::vector<vntp_pkt_result_s>;

// Feeds packet results to the delay-based estimator and checks its target, detector state and
// flags. The first tests make feedback by hand, mostly as ramps of growing or shrinking queueing
// delay. The closed loop sends packets at the estimator's own rate through a simulated bottleneck,
// returns real feedback packets after a delay and so lets each target shape the next measurements.
// Times are in microseconds and rates in bit/s. A lost packet carries a receive time of 0.
vntp_pkt_result_s result(int64_t seq, int64_t send, int64_t recv, int received = 1)
{
    vntp_pkt_result_s r{};
    r.seq = seq;
    r.send_us = send;
    r.recv_us = received ? recv : 0;
    r.size = 1200;
    r.received = received;
    r.cluster_id = -1;
    return r;
}

// Owns an estimator and the result of its latest feedback. The allocation leaves the struct
// uninitialised, so init must run before the start bitrate is set.
struct Bwe {
    std::unique_ptr<vntp_delay_bwe_s> b{new vntp_delay_bwe_s};
    vntp_delay_bwe_result_s out{};
    Bwe(int64_t start = 1000000)
    {
        vntp_delay_bwe_init(b.get());
        vntp_delay_bwe_set_start_bitrate(b.get(), start);
    }
    // A value of -1 stands for an unknown acknowledged rate or no probe result, so tests that
    // leave out acked exercise the blind path.
    void process(const Results &r, int64_t now, int64_t acked = -1, int64_t probe = -1)
    {
        vntp_delay_bwe_process(b.get(), r.data(), r.size(), now, acked, probe, 0, &out);
    }
};

// One feedback of `groups` packet groups 10 ms apart whose queueing delay grows by `growth_us` each.
Results rampFeedback(int64_t &seq, int64_t &send, int64_t &delay, int groups, int64_t growth_us)
{
    // The references advance seq, send and delay, so consecutive calls continue one stream. With a
    // growth of 3000, packets sent 10 ms apart arrive 13 ms apart; a negative growth drains the
    // queue.
    Results r;
    for (int i = 0; i < groups; i++) {
        r.push_back(result(seq++, send, send + delay));
        send += 10000;
        delay += growth_us;
    }
    return r;
}

TEST(DelayBwe, OnlyLostPacketsLeaveTheTarget)
{
    Bwe e;
    Results lost = {result(1, 0, 0, 0), result(2, 1000, 0, 0)};
    e.process(lost, 1000000);
    EXPECT_EQ(e.out.target_bps, 1000000);
    EXPECT_EQ(e.out.updated, 0);
    EXPECT_EQ(e.out.state, VNTP_BW_NORMAL);
}

TEST(DelayBwe, AtMost2048ReceivedPacketsPerFeedback)
{
    Bwe e;
    Results r;
    // Sending 10 ms apart puts each packet in a group of its own, so the send time of the current
    // group shows which packet was the last one processed.
    for (int i = 0; i < 3000; i++) r.push_back(result(i, int64_t(i) * 10000, int64_t(i) * 10000 + 20000));
    testing::internal::CaptureStderr();
    e.process(r, 40000000);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("delay_bwe: 反馈已收包数 > 2048，超出部分本批未处理"), std::string::npos) << err;
    EXPECT_EQ(e.b->video_groups.cur.last_send, 2047 * 10000);  // the 2049th packet was never grouped
}

TEST(DelayBwe, ProbeResultSetsTheTargetWhileNotOverusing)
{
    Bwe e;
    e.process({result(1, 0, 20000), result(2, 10000, 30000)}, 100000, -1, 1700000);
    EXPECT_EQ(e.out.target_bps, 1700000);
    EXPECT_EQ(e.out.probe, 1);
    EXPECT_EQ(e.out.updated, 1);
}

TEST(DelayBwe, BlindHalvingAtMostOncePerReductionInterval)
{
    Bwe e(1600000);
    // An RTT of 200 ms makes the reduction interval 200 ms. Each round below moves now by 130 ms,
    // 100 ms of sending plus 30 ms of added delay, so an interval outlasts a single feedback.
    vntp_delay_bwe_on_rtt(e.b.get(), 200000);
    int64_t seq = 0, send = 1000000, delay = 20000;
    std::vector<std::pair<int64_t, int64_t>> changes;  // (time, target)
    int64_t last = 1600000;
    int overusing = 0;
    for (int k = 0; k < 20; k++) {
        Results r = rampFeedback(seq, send, delay, 10, 3000);
        int64_t now = send + delay + 20000;
        e.process(r, now);
        if (e.out.state == VNTP_BW_OVERUSING) {
            overusing++;
            // An over-using feedback inside the interval keeps the target; just the real changes
            // are recorded, with their times.
            if (e.out.target_bps != last) {
                EXPECT_EQ(e.out.target_bps, std::max<int64_t>(last / 2, 5000));
                changes.emplace_back(now, e.out.target_bps);
            }
        }
        last = e.out.target_bps;
    }
    ASSERT_GE(overusing, 4);  // several over-using feedbacks 100 ms apart...
    ASSERT_GE(changes.size(), 2u);
    EXPECT_LT(changes.size(), size_t(overusing));  // ...do not each halve
    for (size_t i = 1; i < changes.size(); i++) EXPECT_GE(changes[i].first - changes[i - 1].first, 200000);
}

TEST(DelayBwe, OveruseWithAckedRateDecreasesToBetaOfIt)
{
    Bwe e(3000000);
    vntp_delay_bwe_on_rtt(e.b.get(), 50000);
    int64_t seq = 0, send = 1000000, delay = 20000;
    for (int k = 0; k < 10 && e.out.state != VNTP_BW_OVERUSING; k++) {
        Results r = rampFeedback(seq, send, delay, 10, 3000);
        e.process(r, send + delay + 20000, 2000000);
    }
    ASSERT_EQ(e.out.state, VNTP_BW_OVERUSING);
    // 85 % of the acknowledged 2000000 is 1700000, less 5000 gives 1695000. The start rate of
    // 3000000 lies above that, so the decrease takes effect.
    EXPECT_EQ(e.out.target_bps, 2000000 * 85 / 100 - 5000);
}

// Under-use reaches the controller as hold: the target stays while the queue drains, and
// the feedback in which the detector returns to normal says so and increases again.
TEST(DelayBwe, UnderuseHoldsTheTargetUntilBackToNormal)
{
    Bwe e(1000000);
    // The queue starts at 300 ms so that it cannot run empty: the falling ramps in this test take
    // away at most (50 + 2 + 8) * 3 = 180 ms.
    int64_t seq = 0, send = 1000000, delay = 300000;
    e.process(rampFeedback(seq, send, delay, 25, 0), send + delay, 1000000);
    ASSERT_EQ(e.out.state, VNTP_BW_NORMAL);
    EXPECT_EQ(e.out.updated, 1);
    for (int k = 0; k < 10 && e.out.state != VNTP_BW_UNDERUSING; k++)
        e.process(rampFeedback(seq, send, delay, 5, -3000), send + delay, 1000000);
    ASSERT_EQ(e.out.state, VNTP_BW_UNDERUSING);
    EXPECT_EQ(e.b->rate.state, VNTP_AIMD_HOLD);
    const int64_t held = e.out.target_bps;
    e.process(rampFeedback(seq, send, delay, 2, -3000), send + delay, 1000000);
    ASSERT_EQ(e.out.state, VNTP_BW_UNDERUSING);
    EXPECT_EQ(e.out.target_bps, held);
    EXPECT_EQ(e.out.back_to_normal, 0);
    int turns = 0;
    // One group per feedback makes the loop stop right at the feedback that returns to normal, the
    // one that must carry back_to_normal.
    for (; turns < 40 && e.out.state != VNTP_BW_NORMAL; turns++)
        e.process(rampFeedback(seq, send, delay, 1, 0), send + delay, 1000000);
    ASSERT_EQ(e.out.state, VNTP_BW_NORMAL);
    EXPECT_EQ(e.out.back_to_normal, 1);
    EXPECT_EQ(e.b->rate.state, VNTP_AIMD_INCREASE);
    EXPECT_GT(e.out.target_bps, held);
    e.process(rampFeedback(seq, send, delay, 1, 0), send + delay, 1000000);
    EXPECT_EQ(e.out.back_to_normal, 0);
    // Within one feedback that starts and ends normal: the return after a dip counts.
    Results r = rampFeedback(seq, send, delay, 8, -3000);
    // The flat part is appended to the falling part, so a single feedback holds both the dip and
    // the recovery.
    for (const auto &p : rampFeedback(seq, send, delay, 30, 0)) r.push_back(p);
    e.process(r, send + delay, 1000000);
    EXPECT_EQ(e.out.state, VNTP_BW_NORMAL);
    EXPECT_EQ(e.out.back_to_normal, 1);
}

// ---- closed loop -----------------------------------------------------------

struct InFlight {
    uint16_t seq;
    int64_t arrive;
};

// Holds the whole simulated path. Its clocks and queues outlive a call to run, so successive runs
// with another capacity act on the same live stream and must continue at the time the last one
// ended.
struct Loop {
    static constexpr int64_t kPacket = 1200;
    static constexpr int64_t kDelay = 20000;
    std::unique_ptr<vntp_twcc_adapter_s> adapter{new vntp_twcc_adapter_s};
    vntp_acked_bitrate_s acked;
    Bwe bwe{1000000};
    vntp_twcc_s *builder = vntp_twcc_create();
    std::deque<InFlight> flight;
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> feedback;
    // link_free is the time at which the bottleneck finishes its latest packet; a packet sent
    // earlier waits until then.
    int64_t next_send = 0, link_free = 0, max_queue_us = 0;
    uint16_t seq = 0;
    Loop()
    {
        vntp_twcc_adapter_init(adapter.get());
        vntp_acked_bitrate_init(&acked);
    }
    ~Loop() { vntp_twcc_destroy(builder); }

    // Runs [from, to) with the bottleneck at `capacity` bit/s; the target at each second.
    std::vector<int64_t> run(int64_t from, int64_t to, int64_t capacity)
    {
        std::vector<int64_t> per_second;
        for (int64_t t = from; t < to; t += 1000) {
            while (next_send <= t) {
                vntp_twcc_add_sent(adapter.get(), seq, next_send, kPacket, 0, -1, -1, -1, nullptr);
                int64_t start = std::max(next_send, link_free);
                max_queue_us = std::max(max_queue_us, start - next_send);
                // A packet of 1200 bytes occupies a 2 Mbit/s link for 1200 * 8000000 / 2000000 =
                // 4800 us.
                link_free = start + kPacket * 8000000 / capacity;
                flight.push_back({seq, link_free + kDelay});
                seq++;
                // The gap is computed anew for each packet, so a changed target acts from the next
                // one on: 9600 us at 1 Mbit/s. The rate must not be 0 here.
                next_send += kPacket * 8000000 / bwe.b->rate.current_bps;
            }
            // link_free never goes back, so the queue is sorted by arrival and checking its front
            // is enough.
            while (!flight.empty() && flight.front().arrive <= t) {
                vntp_twcc_on_received(builder, flight.front().seq, 0x11110000, flight.front().arrive);
                flight.pop_front();
            }
            if (t % 100000 == 0) {
                std::vector<uint8_t> buf(1500);
                int len = vntp_twcc_maybe_build(builder, t, 0x52435652, buf.data(), buf.size());
                if (len > 0) {
                    buf.resize(size_t(len));
                    // The feedback travels back for kDelay too, so the measured RTT is at least 40
                    // ms even with an empty queue.
                    feedback.emplace_back(t + kDelay, buf);
                }
            }
            while (!feedback.empty() && feedback.front().first <= t) {
                // deliver gets a reference into the queue, so the entry may be removed only
                // afterwards.
                deliver(feedback.front().second, t);
                feedback.pop_front();
            }
            // The first sample is taken at from itself, so element k is the target k seconds into
            // the run.
            if ((t - from) % 1000000 == 0) per_second.push_back(bwe.b->rate.current_bps);
        }
        return per_second;
    }

    void deliver(const std::vector<uint8_t> &pkt, int64_t now)
    {
        vntp_twcc_status_s st[4096];
        int64_t ref = 0;
        int n = vntp_rtcp_parse_twcc(pkt.data(), pkt.size(), nullptr, nullptr, nullptr, nullptr, &ref, st, 4096);
        ASSERT_GT(n, 0);
        std::vector<vntp_pkt_result_s> res(static_cast<size_t>(n));
        size_t count = 0;
        vntp_twcc_on_feedback(adapter.get(), now, ref, st, size_t(n), res.data(), res.size(), &count, nullptr);
        res.resize(count);
        int64_t rtt = -1;
        for (auto &r : res)
            if (r.received) {
                // The acknowledged rate takes in this feedback before the estimator runs, so
                // process sees the current value. rtt ends up as that of the last received packet
                // and stays -1 when all were lost.
                vntp_acked_bitrate_incoming(&acked, r.recv_us, r.send_us, r.size);
                rtt = now - r.send_us;
            }
        if (rtt > 0) vntp_delay_bwe_on_rtt(bwe.b.get(), rtt);
        bwe.process(res, now, vntp_acked_bitrate_bps(&acked));
    }
};

TEST(DelayBwe, ClosedLoopFollowsTheBottleneck)
{
    Loop loop;
    // Once settled the target oscillates just under the capacity: never more than
    // 5 % above it, below it on average, and the bottleneck's queue stays short.
    auto expectSettled = [](const std::vector<int64_t> &v, size_t from, int64_t capacity) {
        int64_t sum = 0;
        for (size_t s = from; s < v.size(); s++) {
            // For 2 Mbit/s the allowed band is 1.4 to 2.1 Mbit/s, for 1 Mbit/s it is 0.7 to 1.05.
            EXPECT_LT(v[s], capacity * 105 / 100) << "second " << s;
            EXPECT_GT(v[s], capacity * 70 / 100) << "second " << s;
            sum += v[s];
        }
        EXPECT_LT(sum / int64_t(v.size() - from), capacity);
    };
    auto settle = loop.run(0, 20000000, 2000000);
    expectSettled(settle, 10, 2000000);
    EXPECT_LT(loop.max_queue_us, 400000);

    // The peak is cleared before each phase; otherwise the queue of an earlier phase would count
    // against the limit of the next.
    loop.max_queue_us = 0;
    auto drop = loop.run(20000000, 35000000, 1000000);
    EXPECT_LT(drop[3], 1000000) << "still above the new capacity 3 s after the drop";
    expectSettled(drop, 3, 1000000);
    // Halving the capacity lets the queue build up until the target has come down, so this phase
    // is allowed 1 s instead of 400 ms.
    EXPECT_LT(loop.max_queue_us, 1000000);

    loop.max_queue_us = 0;
    auto lifted = loop.run(35000000, 60000000, 2000000);
    // Compares with the last target before the lift: from 950000, for example, it must have passed
    // 1235000 after nine seconds.
    EXPECT_GT(lifted[9], drop.back() * 13 / 10) << "no climb after the bottleneck was lifted";
    expectSettled(lifted, 10, 2000000);
    EXPECT_LT(loop.max_queue_us, 400000);
}

}  // namespace
