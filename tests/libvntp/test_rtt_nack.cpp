// RTT filter and NACK tracker fed explicit timelines.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vntp_tools.h"

extern "C" {
#include "recv/vntp_nack_tracker.h"
#include "recv/vntp_rtt_filter.h"
#include "rtp/vntp_rtcp.h"
}

namespace {

TEST(RttFilter, WindowMaxAndEviction)
{
    vntp_rtt_filter_s f;
    vntp_rtt_filter_init(&f);
    EXPECT_EQ(vntp_rtt_filter_get_max(&f, 0), -1);
    vntp_rtt_filter_add(&f, 1000, 0);  // ignored
    vntp_rtt_filter_add(&f, 1000, -5);
    EXPECT_EQ(vntp_rtt_filter_get(&f, 1000), -1);
    vntp_rtt_filter_add(&f, 1000, 50000);
    vntp_rtt_filter_add(&f, 2000, 30000);
    EXPECT_EQ(vntp_rtt_filter_get_max(&f, 1501000), 50000);  // exactly 1.5 s old still counts
    EXPECT_EQ(vntp_rtt_filter_get_max(&f, 1501001), 30000);
    EXPECT_EQ(vntp_rtt_filter_get(&f, 1502001), -1);  // left alone for 1.5 s

    for (int i = 0; i < 64; i++) vntp_rtt_filter_add(&f, 2000000 + i, 1000 + i);
    EXPECT_EQ(vntp_rtt_filter_evictions(&f), 0u);
    EXPECT_EQ(vntp_rtt_filter_get_max(&f, 2000100), 1063);
    vntp_rtt_filter_add(&f, 2000100, 5);  // the 65th
    EXPECT_EQ(vntp_rtt_filter_evictions(&f), 1u);
    EXPECT_EQ(f.count, 64);
    EXPECT_EQ(f.values[0], 1001);  // 1000 was the oldest
}

TEST(RttFilter, SmoothedOncePerSecond)
{
    vntp_rtt_filter_s f;
    vntp_rtt_filter_init(&f);
    vntp_rtt_filter_add(&f, 0, 100000);
    EXPECT_EQ(vntp_rtt_filter_get(&f, 0), 100000);
    vntp_rtt_filter_add(&f, 500000, 500000);
    EXPECT_EQ(vntp_rtt_filter_get(&f, 999999), 100000);  // unchanged within the second
    EXPECT_EQ(vntp_rtt_filter_get(&f, 1000000), (7 * 100000 + 3 * 300000) / 10);

    vntp_rtt_filter_init(&f);
    vntp_rtt_filter_add(&f, 0, 100000);
    EXPECT_EQ(vntp_rtt_filter_get(&f, 0), 100000);
    vntp_rtt_filter_add(&f, 1600000, 200000);  // the first sample has expired
    EXPECT_EQ(vntp_rtt_filter_get(&f, 1600000), 130000);
}

struct Nack {
    std::vector<std::vector<uint16_t>> requests;
    int keyframes = 0;
    vntp_nack_s *t;
    Nack()
    {
        t = vntp_nack_create(
            [](void *u, const uint16_t *s, int32_t n) { static_cast<Nack *>(u)->requests.emplace_back(s, s + n); },
            this, [](void *u) { static_cast<Nack *>(u)->keyframes++; }, this);
    }
    ~Nack() { vntp_nack_destroy(t); }
    std::vector<uint16_t> last() const { return requests.empty() ? std::vector<uint16_t>{} : requests.back(); }
};

using V = std::vector<uint16_t>;

TEST(NackTracker, GapRequestedAtOnceWithoutDelay)
{
    Nack n;
    vntp_nack_set_send_delay_us(n.t, 0);
    vntp_nack_on_received(n.t, 1, 0, 1000);
    vntp_nack_on_received(n.t, 2, 0, 2000);
    EXPECT_TRUE(n.requests.empty());
    vntp_nack_on_received(n.t, 5, 0, 3000);
    ASSERT_EQ(n.requests.size(), 1u);
    EXPECT_EQ(n.last(), (V{3, 4}));
    // 4 arrives after one request
    EXPECT_EQ(vntp_nack_on_received(n.t, 4, 0, 9000), 1);
    EXPECT_EQ(vntp_nack_missing_count(n.t), 1);
    EXPECT_EQ(vntp_nack_get_rtt(n.t), (6000 + 7 * 100000) / 8u);
}

TEST(NackTracker, DelayedFirstRequestThenRttPaced)
{
    Nack n;  // default request delay 40 ms
    vntp_nack_update_rtt(n.t, 25000, 1);
    vntp_nack_on_received(n.t, 10, 0, 100000);
    vntp_nack_on_received(n.t, 13, 0, 100000);
    EXPECT_TRUE(n.requests.empty());
    vntp_nack_process(n.t, 139999);
    EXPECT_TRUE(n.requests.empty());
    vntp_nack_process(n.t, 160000);  // 20 ms later, 60 ms after the gap
    EXPECT_EQ(n.last(), (V{11, 12}));
    vntp_nack_process(n.t, 180000);  // only 20 ms since the request, RTT 25 ms
    EXPECT_EQ(n.requests.size(), 1u);
    vntp_nack_process(n.t, 185000);  // pass skipped: under 20 ms since the last pass
    EXPECT_EQ(n.requests.size(), 1u);
    vntp_nack_process(n.t, 200000);  // 40 ms since the request
    EXPECT_EQ(n.requests.size(), 2u);
    EXPECT_EQ(n.last(), (V{11, 12}));
}

TEST(NackTracker, BackoffRules)
{
    Nack n;
    EXPECT_EQ(vntp_nack_get_backoff_us(n.t, 5), 100000u);
    vntp_nack_update_rtt(n.t, 3000, 1000000);
    EXPECT_EQ(vntp_nack_get_backoff_us(n.t, 4000000), 10000u);
    EXPECT_EQ(vntp_nack_get_backoff_us(n.t, 4000001), 40000u);
    vntp_nack_update_rtt(n.t, 70000, 1000000);
    EXPECT_EQ(vntp_nack_get_backoff_us(n.t, 9000000), 70000u);
    EXPECT_EQ(vntp_nack_apply_fec_activity(n.t, 1000000, 500000), 40000u);
    EXPECT_EQ(vntp_nack_apply_fec_activity(n.t, 1000001, 500000), 0u);
    EXPECT_EQ(vntp_nack_apply_fec_activity(n.t, 1000000, 0), 0u);
    EXPECT_EQ(vntp_nack_apply_fec_activity(nullptr, 1000000, 900000), 40000u);
}

TEST(NackTracker, LargeJumpAsksForKeyFrameOnce)
{
    Nack n;
    vntp_nack_set_send_delay_us(n.t, 0);
    vntp_nack_on_received(n.t, 100, 0, 1000);
    vntp_nack_on_received(n.t, 102, 0, 1000);   // one missing
    vntp_nack_on_received(n.t, 1302, 0, 2000);  // 1199 more would exceed 1000, once confirmed
    EXPECT_EQ(n.keyframes, 0);
    vntp_nack_on_received(n.t, 1303, 0, 2500);
    EXPECT_EQ(n.keyframes, 1);
    EXPECT_EQ(vntp_nack_missing_count(n.t), 0);
    vntp_nack_on_received(n.t, 1304, 0, 3000);
    EXPECT_EQ(n.keyframes, 1);
    // exactly 1000 missing is still tracked
    Nack m;
    vntp_nack_on_received(m.t, 0, 0, 1);
    vntp_nack_on_received(m.t, 1001, 0, 1);
    vntp_nack_on_received(m.t, 1002, 0, 1);
    EXPECT_EQ(m.keyframes, 0);
    EXPECT_EQ(vntp_nack_missing_count(m.t), 1000);
}

// One damaged sequence number far ahead lists nothing; the stream it interrupted goes on.
TEST(NackTracker, LoneFarJumpIsDamage)
{
    struct Case {
        uint16_t forged, next;
        int32_t missing;
    } cases[] = {
        {600, 51, 0},     // ahead inside the list, the old line continues
        {30000, 51, 0},   // far ahead, would have cleared the list and asked for a key frame
        {160, 161, 109},  // the next packet agrees: 51..159 are missing
        {160, 158, 108},  // so does one just behind it, which fills its own slot
        {60, 61, 9},      // a gap of ten needs no confirmation
        {600, 9000, 0},   // two far jumps that disagree: both were damage
    };
    for (const Case &c : cases) {
        Nack n;
        vntp_nack_set_send_delay_us(n.t, 0);
        vntp_nack_on_received(n.t, 50, 0, 1000);
        vntp_nack_on_received(n.t, c.forged, 0, 2000);
        vntp_nack_on_received(n.t, c.next, 0, 3000);
        EXPECT_EQ(vntp_nack_missing_count(n.t), c.missing) << c.forged << " then " << c.next;
        EXPECT_EQ(n.keyframes, 0) << c.forged;
        if (c.missing == 0) {
            EXPECT_TRUE(n.requests.empty()) << c.forged;
            vntp_nack_on_received(n.t, 51, 0, 3500);
            vntp_nack_on_received(n.t, 53, 0, 4000);  // a real loss is still found
            EXPECT_EQ(n.last(), V{52}) << c.forged;
        }
    }
}

// Requests draw on a bank of VNTP_NACK_BUDGET_MAX, refilled by one per packet received.
TEST(NackTracker, RequestsBoundedByTheBank)
{
    Nack n;
    vntp_nack_set_send_delay_us(n.t, 0);
    vntp_nack_on_received(n.t, 0, 0, 1);
    vntp_nack_on_received(n.t, 600, 0, 1);
    vntp_nack_on_received(n.t, 601, 0, 1);  // confirms 599 missing
    auto sent = [&] {
        size_t k = 0;
        for (auto &r : n.requests) k += r.size();
        return k;
    };
    EXPECT_EQ(sent(), size_t(VNTP_NACK_BUDGET_MAX));
    for (uint16_t s = 602; s < 612; s++) vntp_nack_on_received(n.t, s, 0, 2);
    EXPECT_EQ(sent(), size_t(VNTP_NACK_BUDGET_MAX) + 10);
}

TEST(NackTracker, FecRestoredMarksAndCounters)
{
    Nack n;
    vntp_nack_set_send_delay_us(n.t, 0);
    vntp_nack_on_received(n.t, 10, 0, 1000);
    vntp_nack_on_received(n.t, 12, 1, 1500);  // restored ahead of the highest
    vntp_nack_on_received(n.t, 14, 0, 2000);
    EXPECT_EQ(n.last(), (V{11, 13}));
    EXPECT_EQ(vntp_nack_on_received(n.t, 11, 1, 3000), 1);  // requested once, then FEC
    EXPECT_EQ(vntp_nack_get_fec_after_nack(n.t), 1u);
    EXPECT_EQ(vntp_nack_get_wasted_sends(n.t), 1u);
    vntp_nack_set_send_delay_us(n.t, 40000);
    vntp_nack_on_received(n.t, 16, 0, 4000);  // 15 missing, not yet requested
    EXPECT_EQ(vntp_nack_on_received(n.t, 15, 1, 5000), 0);
    EXPECT_EQ(vntp_nack_get_fec_before_nack(n.t), 1u);
}

TEST(NackTracker, WrapAround)
{
    Nack n;
    vntp_nack_set_send_delay_us(n.t, 0);
    vntp_nack_on_received(n.t, 65534, 0, 1);
    vntp_nack_on_received(n.t, 65535, 0, 2);
    vntp_nack_on_received(n.t, 2, 0, 3);
    EXPECT_EQ(n.last(), (V{0, 1}));
    vntp_nack_clear_up_to(n.t, 1);
    EXPECT_EQ(vntp_nack_missing_count(n.t), 1);
}

TEST(NackTracker, HundredthRequestIsTheLast)
{
    Nack n;
    vntp_nack_on_received(n.t, 1, 0, 1000);
    vntp_nack_on_received(n.t, 3, 0, 1000);
    uint64_t now = 1000;
    int sent = 0;
    for (int i = 0; i < 150; i++) {
        now += 100000;
        size_t before = n.requests.size();
        vntp_nack_process(n.t, now);
        if (n.requests.size() > before) {
            EXPECT_EQ(n.last(), (V{2}));
            sent++;
        }
    }
    EXPECT_EQ(sent, 100);
    EXPECT_EQ(vntp_nack_missing_count(n.t), 0);
    EXPECT_EQ(vntp_nack_on_received(n.t, 2, 0, now), 0);  // forgotten
}

// tshark's reading of a generic NACK built from the tracker's request list.
TEST(NackTracker, RequestListDecodesInTshark)
{
    ASSERT_FALSE(std::string(VNTP_TSHARK).empty() || std::string(VNTP_TEXT2PCAP).empty()) << "tshark is needed";
    Nack n;
    vntp_nack_set_send_delay_us(n.t, 0);
    vntp_nack_on_received(n.t, 65500, 0, 1);
    vntp_nack_on_received(n.t, 65503, 0, 1);  // 65501, 65502
    vntp_nack_on_received(n.t, 20, 0, 2);     // 65504..19 (across the wrap)
    vntp_nack_on_received(n.t, 60, 0, 3);     // 21..59
    std::vector<uint16_t> all;
    for (auto &r : n.requests) all.insert(all.end(), r.begin(), r.end());
    ASSERT_EQ(all.size(), 2u + 52u + 39u);
    uint8_t buf[1500];
    int len = vntp_rtcp_write_nack(buf, sizeof buf, 0x11111111, 0x22222222, all.data(), all.size());
    ASSERT_GT(len, 0);

    vntp_test::TempDir tmp;
    std::ostringstream txt;
    txt << "0000";
    char hx[4];
    for (int i = 0; i < len; i++) {
        snprintf(hx, sizeof hx, " %02x", buf[i]);
        txt << hx;
    }
    txt << "\n";
    {
        std::ofstream(tmp.file("in.txt")) << txt.str();
    }
    std::string cmd = std::string(VNTP_TEXT2PCAP) + " -q -u 5006,5006 " + tmp.file("in.txt") + " " +
                      tmp.file("x.pcap") + " 2>/dev/null && " + VNTP_TSHARK + " -r " + tmp.file("x.pcap") +
                      " -d udp.port==5006,rtcp -T fields -E occurrence=a -E aggregator=',' "
                      "-e rtcp.rtpfb.nack_pid -e rtcp.rtpfb.nack_blp 2>/dev/null";
    std::string out = vntp_test::run(cmd);
    // tshark lists each FCI's PID, then one number per set BLP bit (without wrapping them).
    std::string pids = out.substr(0, out.find('\t'));
    std::vector<uint16_t> decoded;
    std::stringstream ps(pids);
    std::string p;
    while (std::getline(ps, p, ',')) decoded.push_back(uint16_t(std::stoul(p) & 0xFFFF));
    EXPECT_EQ(decoded, all) << out;
}

}  // namespace
