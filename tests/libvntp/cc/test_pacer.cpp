// Pacer on a manual clock: budgets, audio, key-frame flush, drain rule,
// padding and probe clusters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include "cc/vntp_pacer.h"
}

namespace {

struct Sent {
    int64_t at;
    int32_t type;
    uint32_t len;
    uint16_t tag1;
    int32_t cluster;
};

struct Pacer {
    vntp_pacer_s *p;
    std::vector<Sent> sent;
    std::vector<int64_t> padding_asks;
    int64_t now = 0;
    int padding_size = 0;  // bytes per generated padding packet; 0 = generator makes nothing
    Pacer()
    {
        p = vntp_pacer_create(
            [](void *u, const uint8_t *, uint32_t len, int32_t type, int32_t, uint16_t tag1, uint16_t, int32_t cid,
               int32_t, int32_t) {
                auto *self = static_cast<Pacer *>(u);
                self->sent.push_back({self->now, type, len, tag1, cid});
            },
            this);
    }
    ~Pacer() { vntp_pacer_destroy(p); }
    void withPadding(int size)
    {
        padding_size = size;
        vntp_pacer_set_padding_cb(
            p,
            [](void *u, int64_t target, vntp_padding_entry_s *e, int32_t max) -> int32_t {
                auto *self = static_cast<Pacer *>(u);
                self->padding_asks.push_back(target);
                if (self->padding_size == 0) return 0;
                int32_t n = 0;
                for (int64_t left = target; left > 0 && n < max; left -= self->padding_size, n++) {
                    std::memset(e[n].data, 0, sizeof e[n].data);
                    e[n].size = self->padding_size;
                    e[n].padding_size = self->padding_size;
                    e[n].ssrc = 9;
                    e[n].tag = uint16_t(n);
                }
                return n;
            },
            this);
    }
    void enqueue(int32_t type, uint32_t ssrc, int payload, uint16_t tag = 0, int key = 0, int first = 0)
    {
        std::vector<uint8_t> data(size_t(payload) + 12, 0x80);
        vntp_pacer_enqueue(p, type, ssrc, key, first, tag, 0, data.data(), int32_t(data.size()), payload, now);
    }
    void process(int64_t t)
    {
        now = t;
        vntp_pacer_process(p, t);
    }
};

TEST(Pacer, AudioGoesOutUnpaced)
{
    Pacer x;
    vntp_pacer_set_rates(x.p, 1000000, 0, 0);
    x.enqueue(VNTP_PACER_VIDEO, 1, 6000);
    x.enqueue(VNTP_PACER_VIDEO, 1, 6000);
    x.process(0);
    ASSERT_EQ(x.sent.size(), 1u);
    EXPECT_EQ(x.p->media_debt, 6000);
    x.now = 1000;
    x.enqueue(VNTP_PACER_AUDIO, 2, 300, 77);
    EXPECT_EQ(vntp_pacer_next_send_time(x.p, 1000), 1000);  // the audio head is due at once
    x.process(1000);
    ASSERT_EQ(x.sent.size(), 2u);
    EXPECT_EQ(x.sent[1].type, VNTP_PACER_AUDIO);
    EXPECT_EQ(x.sent[1].tag1, 77);
    EXPECT_EQ(x.p->media_debt, 6000 - 125);  // paid off for 1 ms, nothing added by audio
    EXPECT_EQ(vntp_pacer_queue_packets(x.p), 1);
}

TEST(Pacer, DrainTimeOfTheMediaDebt)
{
    for (int payload : {5000, 4999}) {
        Pacer x;
        vntp_pacer_set_rates(x.p, 1000000, 0, 0);
        x.enqueue(VNTP_PACER_VIDEO, 1, payload);
        x.enqueue(VNTP_PACER_VIDEO, 1, payload);
        x.process(0);
        if (payload == 5000) {
            // 5000 bytes at 1 Mbit/s drain in 40000 µs, not below the 40 ms burst interval
            EXPECT_EQ(x.sent.size(), 1u);
            EXPECT_EQ(vntp_pacer_next_send_time(x.p, 0), 40000);
            x.process(39999);
            EXPECT_EQ(x.sent.size(), 1u);
            x.process(40000);
            EXPECT_EQ(x.sent.size(), 2u);
        } else {
            EXPECT_EQ(x.sent.size(), 2u);  // within the burst: both at once
        }
    }
}

TEST(Pacer, KeyFramePurgesQueuedVideoOfItsSsrcOnce)
{
    Pacer x;
    vntp_pacer_set_rates(x.p, 1000, 0, 0);  // slow enough to keep everything queued
    for (int i = 0; i < 3; i++) x.enqueue(VNTP_PACER_VIDEO, 1, 1000);
    x.enqueue(VNTP_PACER_VIDEO, 2, 1000);
    x.enqueue(VNTP_PACER_VIDEO, 1, 1000, 0, 1, 1);
    EXPECT_EQ(vntp_pacer_purged_packets(x.p), 3);
    EXPECT_EQ(vntp_pacer_purged_events(x.p), 1);
    EXPECT_EQ(vntp_pacer_queue_packets(x.p), 2);
    EXPECT_EQ(x.p->queued_bytes, 2000);
    x.enqueue(VNTP_PACER_VIDEO, 1, 1000, 0, 1, 1);  // the first key frame is still queued
    EXPECT_EQ(vntp_pacer_purged_events(x.p), 1);
    EXPECT_EQ(vntp_pacer_queue_packets(x.p), 3);
    x.enqueue(VNTP_PACER_VIDEO, 2, 1000, 0, 1, 0);  // not the first packet of its frame
    EXPECT_EQ(vntp_pacer_queue_packets(x.p), 4);
}

TEST(Pacer, LongQueueDrainsWithinTwoSeconds)
{
    Pacer x;
    vntp_pacer_set_rates(x.p, 1000, 0, 0);
    x.enqueue(VNTP_PACER_VIDEO, 1, 1000);
    x.enqueue(VNTP_PACER_VIDEO, 1, 1000);
    EXPECT_EQ(x.p->adjusted_bps, 2000LL * 8000000 / 2000000);
    vntp_pacer_set_rates(x.p, 1000, 0, 1999500);  // waited within 1 ms of 2 s
    EXPECT_EQ(vntp_pacer_avg_queue_time_us(x.p), 1999500);
    EXPECT_EQ(x.p->adjusted_bps, 16000000);
    vntp_pacer_set_rates(x.p, 20000000, 0, 1999600);  // a higher pacing rate wins
    EXPECT_EQ(x.p->adjusted_bps, 20000000);
}

TEST(Pacer, AtMostSixClustersPending)
{
    Pacer x;
    for (int id = 1; id <= 8; id++) vntp_pacer_create_probe_cluster(x.p, id, 1000000, 15000, 2000, 5, 0);
    EXPECT_EQ(x.p->cluster_count, 6);
    EXPECT_EQ(x.p->clusters[x.p->cluster_head].id, 3);
    vntp_pacer_create_probe_cluster(x.p, 9, 1000000, 15000, 0, 5, 0);  // no min probe delta: ignored
    EXPECT_EQ(x.p->cluster_count, 6);
    // clusters older than 5 s are dropped first
    vntp_pacer_create_probe_cluster(x.p, 10, 1000000, 15000, 2000, 5, 5000001);
    EXPECT_EQ(x.p->cluster_count, 1);
}

TEST(Pacer, ProbeClusterStartsWithALargeEnoughPacket)
{
    Pacer x;
    vntp_pacer_set_rates(x.p, 1000000, 0, 0);
    vntp_pacer_create_probe_cluster(x.p, 5, 1000000, 15000, 2000, 5, 0);
    EXPECT_FALSE(vntp_pacer_is_probing(x.p));
    x.enqueue(VNTP_PACER_VIDEO, 1, 187);  // 199 bytes on the wire
    EXPECT_FALSE(vntp_pacer_is_probing(x.p));
    x.enqueue(VNTP_PACER_VIDEO, 1, 188);  // 200: min(bytes(1 Mbit/s, 2 ms) = 250, 200)
    EXPECT_TRUE(vntp_pacer_is_probing(x.p));
    for (int i = 0; i < 8; i++) x.enqueue(VNTP_PACER_VIDEO, 1, 1000);
    for (int64_t t = 0; t < 100000 && vntp_pacer_is_probing(x.p); t += 1000) x.process(t);
    EXPECT_FALSE(vntp_pacer_is_probing(x.p));  // 1875 bytes (15 ms at 1 Mbit/s) in 5 probes
    int tagged = 0;
    for (auto &s : x.sent) tagged += s.cluster == 5;
    EXPECT_GE(tagged, 5);
}

TEST(Pacer, PaddingForFiveMillisecondsAfterHalfASecondIdle)
{
    Pacer x;
    x.withPadding(250);
    vntp_pacer_set_rates(x.p, 1000000, 800000, 0);
    EXPECT_EQ(vntp_pacer_next_send_time(x.p, 0), 500000);  // no packet seen yet
    x.process(499999);
    EXPECT_TRUE(x.padding_asks.empty());
    x.process(500000);
    ASSERT_FALSE(x.padding_asks.empty());
    EXPECT_EQ(x.padding_asks[0], 500);  // bytes(800 kbit/s, 5 ms)
    EXPECT_EQ(vntp_pacer_padding_bytes(x.p), 500);
    EXPECT_EQ(vntp_pacer_padding_packets(x.p), 2);
    ASSERT_EQ(x.sent.size(), 2u);
    EXPECT_EQ(x.sent[0].type, VNTP_PACER_PADDING);
}

TEST(Pacer, PaddingThatIsNotProducedBecomesDebt)
{
    Pacer x;
    x.withPadding(0);
    vntp_pacer_set_rates(x.p, 1000000, 800000, 0);
    x.process(500000);
    ASSERT_EQ(x.padding_asks.size(), 1u);
    EXPECT_EQ(x.p->padding_debt, 500);
    EXPECT_EQ(vntp_pacer_padding_packets(x.p), 0);
    x.process(500001);  // not asked again while the debt is unpaid
    EXPECT_EQ(x.padding_asks.size(), 1u);
}

// A cluster at 8 Mbit/s (one byte per µs) with a 1 ms probe delta asks for 1000 bytes a
// pass; 3 ms make 3000 bytes. Passes of one 1000-byte packet each.
struct ProbeRig {
    Pacer x;
    explicit ProbeRig(int32_t min_probes = 3, int packets = 6)
    {
        vntp_pacer_set_rates(x.p, 1000000, 0, 0);
        vntp_pacer_create_probe_cluster(x.p, 7, 8000000, 3000, 1000, min_probes, 0);
        for (int i = 0; i < packets; i++) x.enqueue(VNTP_PACER_VIDEO, 1, 1000);
    }
    const vntp_probe_cluster_s &head() const { return x.p->clusters[x.p->cluster_head]; }
};

// Done once both the bytes and the probes reach their minimum, not before.
TEST(Pacer, ProbeClusterIsDoneWhenBytesAndProbesReachTheirMinimum)
{
    ProbeRig r;
    ASSERT_TRUE(vntp_pacer_is_probing(r.x.p));
    r.x.process(0);
    ASSERT_EQ(r.x.sent.size(), 1u);  // a pass stops once it has sent the recommended 1000 bytes
    EXPECT_EQ(r.head().sent_bytes, 1000);
    EXPECT_EQ(r.head().sent_probes, 1);
    EXPECT_EQ(vntp_pacer_next_send_time(r.x.p, 0), 1000);  // started + time(1000 bytes)
    r.x.process(1000);
    EXPECT_TRUE(vntp_pacer_is_probing(r.x.p));
    r.x.process(2000);  // 3000 bytes in 3 probes
    EXPECT_FALSE(vntp_pacer_is_probing(r.x.p));
    EXPECT_EQ(r.x.p->cluster_count, 0);
    for (const Sent &s : r.x.sent) EXPECT_EQ(s.cluster, 7);

    ProbeRig more(4);  // 3000 bytes in 3 probes, but four are asked for
    for (int64_t t : {0, 1000, 2000}) more.x.process(t);
    EXPECT_TRUE(vntp_pacer_is_probing(more.x.p));
    EXPECT_EQ(more.head().sent_bytes, 3000);
    more.x.process(3000);
    EXPECT_FALSE(vntp_pacer_is_probing(more.x.p));
}

// A pass that sends nothing counts no probe; a cluster whose next probe is more than
// 10 ms late is abandoned, one exactly 10 ms late is not.
TEST(Pacer, ProbeCountsAndLatenessAtTheirBounds)
{
    ProbeRig empty(3, 1);
    empty.x.process(0);
    ASSERT_EQ(empty.head().sent_probes, 1);
    empty.x.process(1000);  // nothing queued and no padding generator
    EXPECT_EQ(empty.head().sent_probes, 1);
    EXPECT_EQ(empty.head().sent_bytes, 1000);
    EXPECT_TRUE(empty.x.p->probe_send_failure);

    struct Row {
        int64_t at;
        bool kept;
    };
    for (const Row &row : {Row{10999, true}, Row{11000, true}, Row{11001, false}}) {
        ProbeRig r;
        r.x.process(0);  // next probe due at 1000
        r.x.process(row.at);
        ASSERT_GE(r.x.sent.size(), 2u) << row.at;  // a probing pass sends one, a paced one more
        EXPECT_EQ(r.x.sent[1].cluster, row.kept ? 7 : -1) << row.at;
        EXPECT_EQ(r.x.p->cluster_count, 1 - !row.kept) << row.at;
    }
}

// A late cluster that is abandoned while another is pending hands the pass to that one: the
// pass sends its probe, not the whole queue at once.
TEST(Pacer, AbandonedLateClusterHandsThePassToTheNext)
{
    ProbeRig r(3, 100);
    vntp_pacer_create_probe_cluster(r.x.p, 8, 8000000, 3000, 1000, 3, 0);
    r.x.process(0);  // cluster 7's first probe; its next is due at 1000
    ASSERT_EQ(r.x.sent.size(), 1u);
    r.x.process(12000);  // 11 ms late: 7 goes, 8 sends bytes(8 Mbit/s, 1 ms) = 1000
    ASSERT_EQ(r.x.sent.size(), 2u) << "the late pass sent " << r.x.sent.size() - 1 << " packets";
    EXPECT_EQ(r.x.sent[1].cluster, 8);
    EXPECT_EQ(r.x.p->cluster_count, 1);
    EXPECT_EQ(r.head().id, 8);
    EXPECT_EQ(vntp_pacer_next_send_time(r.x.p, 12000), 13000);  // started + time(1000 bytes)
}

// Clusters: a min probe delta of 0 or less is refused; a head exactly 5 s old stays.
TEST(Pacer, ClusterDeltaAndAgeAtTheirBounds)
{
    struct Row {
        int64_t delta;
        int32_t count;
    };
    for (const Row &row : {Row{-1, 0}, Row{0, 0}, Row{1, 1}}) {
        Pacer x;
        vntp_pacer_create_probe_cluster(x.p, 1, 1000000, 15000, row.delta, 5, 0);
        EXPECT_EQ(x.p->cluster_count, row.count) << row.delta;
    }
    for (const Row &row : {Row{4999999, 2}, Row{5000000, 2}, Row{5000001, 1}}) {
        Pacer x;
        vntp_pacer_create_probe_cluster(x.p, 1, 1000000, 15000, 2000, 5, 0);
        vntp_pacer_create_probe_cluster(x.p, 2, 1000000, 15000, 2000, 5, row.delta);
        EXPECT_EQ(x.p->cluster_count, row.count) << row.delta;
        EXPECT_EQ(x.p->clusters[x.p->cluster_head].id, row.count == 2 ? 1 : 2) << row.delta;
    }
}

// With nothing to send, a target more than 50 ms behind is moved up to now - 50 ms.
TEST(Pacer, LateTargetIsMovedUpToFiftyMillisecondsBehind)
{
    struct Row {
        int64_t late;
        int64_t last_process;
    };
    for (const Row &row : {Row{49999, 0}, Row{50000, 0}, Row{50001, 1}, Row{80000, 30000}}) {
        Pacer x;
        vntp_pacer_set_rates(x.p, 1000000, 0, 0);
        x.enqueue(VNTP_PACER_VIDEO, 1, 100);
        x.process(0);  // sent; now idle, due again at last process + 500 ms
        ASSERT_EQ(vntp_pacer_next_send_time(x.p, 0), 500000);
        x.process(500000 + row.late);
        EXPECT_EQ(x.p->last_process_us, 500000 + row.last_process) << row.late;
    }
}

// Padding: entries without bytes or without counted padding are skipped, an entry of the
// full 320 bytes is taken; an idle padding pacer with no debt is due at its last process
// time; the average queue time of an empty queue is 0.
TEST(Pacer, PaddingEntriesAndIdleDueTimeAtTheirBounds)
{
    struct Gen {
        std::vector<std::pair<int32_t, int32_t>> entries;  // size, padding size
        int calls = 0;
    } gen;
    gen.entries = {{0, 100}, {100, 0}, {320, 300}, {321, 300}, {-1, 100}, {50, -1}};
    Pacer x;
    vntp_pacer_set_padding_cb(
        x.p,
        [](void *u, int64_t, vntp_padding_entry_s *e, int32_t max) -> int32_t {
            auto *g = static_cast<Gen *>(u);
            if (g->calls++ > 0) return 0;
            int32_t n = 0;
            for (const auto &[size, padding] : g->entries) {
                if (n == max) break;
                std::memset(e[n].data, 0, sizeof e[n].data);
                e[n].size = size;
                e[n].padding_size = padding;
                e[n].ssrc = 9;
                e[n].tag = uint16_t(n);
                n++;
            }
            return n;
        },
        &gen);
    vntp_pacer_set_rates(x.p, 1000000, 800000, 0);
    EXPECT_EQ(vntp_pacer_avg_queue_time_us(x.p), 0);
    x.process(500000);
    ASSERT_EQ(x.sent.size(), 1u);
    EXPECT_EQ(x.sent[0].len, 320u);
    EXPECT_EQ(x.sent[0].tag1, 2);
    EXPECT_EQ(vntp_pacer_padding_packets(x.p), 1);
    EXPECT_EQ(vntp_pacer_padding_bytes(x.p), 300);
    EXPECT_EQ(vntp_pacer_avg_queue_time_us(x.p), 0);

    // 500 bit/s of padding: 5 ms of it round to no bytes, so none is asked for.
    Pacer idle;
    vntp_pacer_set_rates(idle.p, 1000000, 500, 0);
    idle.enqueue(VNTP_PACER_VIDEO, 1, 100);
    idle.process(0);
    idle.process(2000000);  // both debts long paid
    ASSERT_EQ(idle.p->media_debt, 0);
    ASSERT_EQ(idle.p->padding_debt, 0);
    EXPECT_EQ(vntp_pacer_next_send_time(idle.p, 2000000), idle.p->last_process_us);
}

}  // namespace
