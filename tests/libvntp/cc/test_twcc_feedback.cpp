// Transport-wide feedback: receive-side builder (checked with tshark and the
// parser), send-side adapter, acknowledged bitrate and probe bitrate estimator.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../vntp_tools.h"

extern "C" {
#include "cc/vntp_acked_bitrate.h"
#include "cc/vntp_probe_bitrate_estimator.h"
#include "cc/vntp_seq_unwrap.h"
#include "cc/vntp_twcc_adapter.h"
#include "cc/vntp_twcc_builder.h"
#include "rtp/vntp_rtcp.h"
}

namespace {

using Bytes = std::vector<uint8_t>;

// Follows transport-wide feedback from packet arrival to bitrate estimate. Arrivals go into the
// builder, which emits at most one RTCP message per interval; parse() and tshark then read that
// message back independently. On the sending side the adapter matches reported numbers with the
// packets it recorded as sent, yielding results with send and receive times. Results of that shape
// feed the probe estimator, while the acknowledged bitrate takes times and sizes directly. The
// builder wrapper owns its C object, and an empty byte vector means that no message was produced.
struct Builder {
    vntp_twcc_s *b = vntp_twcc_create();
    ~Builder() { vntp_twcc_destroy(b); }
    Bytes build(int64_t now)
    {
        Bytes buf(1500);
        int n = vntp_twcc_maybe_build(b, now, 0x52435652, buf.data(), buf.size());
        buf.resize(n > 0 ? size_t(n) : 0);
        return buf;
    }
};

// The delta_us in st counts from ref, not from the packet before, so an arrival time is ref +
// delta_us. The raw deltas from tshark are packet to packet.
struct Parsed {
    uint16_t base = 0;
    uint8_t fb = 0;
    int64_t ref = 0;
    std::vector<vntp_twcc_status_s> st;
};

Parsed parse(const Bytes &pkt)
{
    Parsed p;
    p.st.resize(4096);
    int n = vntp_rtcp_parse_twcc(pkt.data(), pkt.size(), nullptr, nullptr, &p.base, &p.fb, &p.ref, p.st.data(),
                                 p.st.size());
    // A parse error leaves st empty, so callers check its size before they use the entries.
    p.st.resize(n > 0 ? size_t(n) : 0);
    return p;
}

// tshark's verbose dissection of each packet: per received packet its sequence number and delta.
struct TsharkTwcc {
    // -1 marks a field that did not appear in the output.
    int base = -1, count = -1, fb = -1;
    // Kept as text because the number of hex digits shows whether the delta took one or two bytes.
    std::vector<std::pair<int, std::string>> deltas;  // (seq, raw delta)
    bool malformed = false;
};

std::vector<TsharkTwcc> dissect(const std::vector<Bytes> &pkts)
{
    vntp_test::TempDir tmp;
    {
        // The inner block closes the file, and so flushes it, before text2pcap reads it.
        std::ofstream f(tmp.file("in.txt"));
        for (auto &p : pkts) {
            // An offset of zero at the start of a line makes text2pcap begin a new packet.
            f << "0000";
            char hx[4];
            for (uint8_t c : p) {
                snprintf(hx, sizeof hx, " %02x", c);
                f << hx;
            }
            f << "\n";
        }
    }
    // text2pcap puts a UDP header on port 5006 around the raw RTCP, and -d makes tshark decode
    // that port as RTCP. Error output is dropped, so a failing tool shows up as missing rows.
    std::string cmd = std::string(VNTP_TEXT2PCAP) + " -q -u 5006,5006 " + tmp.file("in.txt") + " " +
                      tmp.file("x.pcap") + " 2>/dev/null && " + VNTP_TSHARK + " -r " + tmp.file("x.pcap") +
                      " -d udp.port==5006,rtcp -V 2>/dev/null";
    std::string out = vntp_test::run(cmd);
    std::vector<TsharkTwcc> res;
    std::regex num(R"((Base Sequence Number|Packet Status Count|Feedback Packets Count): (\d+))");
    std::regex delta(R"(Recv Delta: (0x[0-9a-f]+) .*\[seq: (\d+)\])");
    for (auto &line : vntp_test::lines(out)) {
        std::smatch m;
        // The unindented Frame line opens a packet in the verbose output; anything before the
        // first one is skipped.
        if (line.find("Frame ") == 0) res.emplace_back();
        if (res.empty()) continue;
        if (std::regex_search(line, m, num)) {
            int v = std::stoi(m[2]);
            if (m[1] == "Base Sequence Number") res.back().base = v;
            if (m[1] == "Packet Status Count") res.back().count = v;
            if (m[1] == "Feedback Packets Count") res.back().fb = v;
        } else if (std::regex_search(line, m, delta)) {
            res.back().deltas.emplace_back(std::stoi(m[2]), m[1]);
        } else if (line.find("Malformed") != std::string::npos) {
            res.back().malformed = true;
        }
    }
    return res;
}

// Formats a delta the way tshark prints it, in units of 250 us: 0 to 255 as one byte, anything
// else as 16-bit two's complement. 1000 us gives 0x04, 64000 gives 0x0100 and -250 gives 0xffff.
// Times must be multiples of 250, or the division would lose the remainder.
std::string tick(int64_t us)
{
    int64_t t = us / 250;
    char buf[16];
    if (t >= 0 && t <= 255) snprintf(buf, sizeof buf, "0x%02x", unsigned(t));
    else snprintf(buf, sizeof buf, "0x%04x", unsigned(uint16_t(int16_t(t))));
    return buf;
}

TEST(TwccBuilder, ThreeHundredPacketsGiveTwoMessagesThatDecode)
{
    ASSERT_FALSE(std::string(VNTP_TSHARK).empty() || std::string(VNTP_TEXT2PCAP).empty()) << "tshark is needed";
    Builder b;
    // 333 numbers from 65400 across the wrap, every tenth lost: 300 arrivals
    std::map<int64_t, int64_t> sent;  // unwrapped number -> arrival
    int64_t t = 5000000;
    for (int i = 0; i < 333; i++) {
        // Time moves on for lost packets too, so the arrival after a gap is two steps later: from
        // i = 8 to i = 10 it is 1000 + 1250 = 2250 us, or 0x09.
        t += 1000 + (i % 3) * 250;
        if (i % 10 == 9) continue;
        sent[65400 + i] = t;
        vntp_twcc_on_received(b.b, uint16_t(65400 + i), 0x11110000, t);
    }
    ASSERT_EQ(sent.size(), 300u);
    Bytes first = b.build(t);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(b.build(t + 50000).empty());  // one message per 100 ms
    Bytes second = b.build(t + 100000);
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(b.build(t + 200000).empty());  // everything reported

    // The parser reads the arrivals back: 256 in the first message, the other 44 in the second.
    std::vector<std::pair<int64_t, int64_t>> all(sent.begin(), sent.end());
    // Runs on across both messages, which proves that no arrival is left out or reported twice.
    size_t next = 0;
    int64_t seq_base = 65400;
    for (const Bytes *m : {&first, &second}) {
        Parsed p = parse(*m);
        ASSERT_FALSE(p.st.empty());
        EXPECT_EQ(p.base, uint16_t(seq_base));
        size_t received = 0;
        for (auto &s : p.st) {
            // The 16-bit distance from the base survives the wrap: number 0 with base 65400 is 136
            // ahead, giving 65536.
            int64_t seq = seq_base + int64_t(uint16_t(s.seq - p.base));
            // Compares both ways: a lost number must not be marked received, and an arrival must
            // not be missing.
            ASSERT_EQ(bool(s.received), sent.count(seq) == 1) << seq;
            if (!s.received) continue;
            received++;
            EXPECT_EQ(p.ref + s.delta_us, sent[seq]) << seq;
            next++;
        }
        EXPECT_EQ(received, m == &first ? 256u : 44u);
        // The second message starts right after the last number reported. 256 arrivals are 28 full
        // tens of 9 plus 4, ending at 65683, so the next base is 65684.
        seq_base = all[next - 1].first + 1;
    }
    EXPECT_EQ(next, 300u);

    // tshark agrees on base, count, feedback counter, which numbers arrived and each delta.
    auto rows = dissect({first, second});
    ASSERT_EQ(rows.size(), 2u);
    size_t k = 0;
    for (int m = 0; m < 2; m++) {
        const TsharkTwcc &r = rows[size_t(m)];
        EXPECT_FALSE(r.malformed);
        // The counter rises by one per message built; the empty attempt in between used up no
        // value.
        EXPECT_EQ(r.fb, m);
        EXPECT_EQ(r.base, int(uint16_t(all[k].first)));
        size_t n = m == 0 ? 256 : 44;
        ASSERT_EQ(r.deltas.size(), n);
        // The status count includes the lost numbers inside the range: 284 in the first message
        // and 49 in the second.
        EXPECT_EQ(r.count, int(all[k + n - 1].first - all[k].first + 1));
        // The first delta counts from the reference time, the later ones from the arrival before
        // them.
        int64_t prev = parse(m == 0 ? first : second).ref;
        for (size_t i = 0; i < n; i++, k++) {
            EXPECT_EQ(r.deltas[i].first, int(uint16_t(all[k].first)));
            EXPECT_EQ(r.deltas[i].second, tick(all[k].second - prev)) << i;
            prev = all[k].second;
        }
    }
}

TEST(TwccBuilder, TakeLossCountsTheReportedRangeOnce)
{
    Builder b;
    for (int i = 0; i < 10; i++)
        if (i != 3 && i != 7) vntp_twcc_on_received(b.b, uint16_t(100 + i), 1, 1000000 + i * 1000);
    uint32_t expected = 0, received = 0;
    EXPECT_EQ(vntp_twcc_take_loss(b.b, &expected, &received), 0);  // nothing reported yet
    ASSERT_FALSE(b.build(1100000).empty());
    ASSERT_EQ(vntp_twcc_take_loss(b.b, &expected, &received), 1);
    // 100 to 109 is ten numbers with 103 and 107 missing. Taking the figures clears them, so the
    // next call has nothing to give.
    EXPECT_EQ(expected, 10u);
    EXPECT_EQ(received, 8u);
    EXPECT_EQ(vntp_twcc_take_loss(b.b, &expected, &received), 0);
}

TEST(TwccBuilder, ReorderedAndDuplicateArrivals)
{
    Builder b;
    for (int i = 10; i < 20; i++) vntp_twcc_on_received(b.b, uint16_t(i), 1, 1000000 + i * 1000);
    ASSERT_FALSE(b.build(1100000).empty());
    vntp_twcc_on_received(b.b, 5, 1, 1150000);  // older than everything reported
    vntp_twcc_on_received(b.b, 5, 1, 1190000);  // duplicate: the first arrival stays
    vntp_twcc_on_received(b.b, 20, 1, 1160000);
    Parsed p = parse(b.build(1200000));
    // The late 5 moves the base back below the range already reported, and the message covers 5 to
    // 20.
    ASSERT_EQ(p.st.size(), 16u);
    EXPECT_EQ(p.base, 5);
    EXPECT_TRUE(p.st.front().received);
    EXPECT_EQ(p.ref + p.st.front().delta_us, 1150000);
    EXPECT_TRUE(p.st.back().received);
}

TEST(TwccBuilder, ArrivalFarOutOfStepStartsTheNextMessage)
{
    Builder b;
    for (int i = 51; i < 60; i++) vntp_twcc_on_received(b.b, uint16_t(i), 1, 1000000 + i * 1000);
    // 50 arrives 9 ms after 51, so in number order the next delta is negative. That still fits,
    // unlike the ten-second gap below.
    vntp_twcc_on_received(b.b, 50, 1, 1000000 + 60000);  // before the first report
    ASSERT_FALSE(b.build(1100000).empty());
    vntp_twcc_on_received(b.b, 49, 1, 11000000);  // ten seconds late
    vntp_twcc_on_received(b.b, 60, 1, 11001000);
    // 49 cannot share a message with 50..59 (a 16-bit delta spans 8.19 s): it goes alone,
    // and the following messages still carry everything else
    Parsed p = parse(b.build(11100000));
    ASSERT_EQ(p.st.size(), 1u);
    EXPECT_EQ(p.base, 49);
    EXPECT_EQ(p.ref + p.st[0].delta_us, 11000000);
    p = parse(b.build(11200000));
    ASSERT_EQ(p.st.size(), 10u);
    EXPECT_EQ(p.base, 50);
    // 60 is alone for the same reason as 49: it arrived 9.942 s after 59.
    p = parse(b.build(11300000));
    ASSERT_EQ(p.st.size(), 1u);
    EXPECT_EQ(p.base, 60);
}

TEST(TwccBuilder, WindowNeverSpansMoreThan8192Numbers)
{
    Builder b;
    vntp_twcc_on_received(b.b, 0, 1, 1000);
    vntp_twcc_on_received(b.b, 1, 1, 2000);
    vntp_twcc_on_received(b.b, 20000, 1, 3000);  // far ahead (within the 16-bit step)
    EXPECT_LE(b.b->end - b.b->begin, 8192);
    // end is one past the newest number, which puts begin at 20001 - 8192 = 11809; 0 and 1 have
    // fallen out of the window.
    EXPECT_EQ(b.b->end, 20001);
    // each message scans at most 2048 numbers: the window start 11809 reaches 20000 in the fourth
    for (int i = 0; i < 3; i++) EXPECT_TRUE(b.build(100000).empty()) << i;
    // The same time works for all four calls because an empty attempt does not start the 100 ms
    // wait. The scans begin at 11809, 13857, 15905 and 17953.
    Parsed p = parse(b.build(100000));
    ASSERT_EQ(p.st.size(), 1u);  // only the new arrival survives in the window
    EXPECT_EQ(p.base, 20000);
}

TEST(SeqUnwrap, WrapAndHalfRange)
{
    vntp_seq_unwrap_s u;
    vntp_seq_unwrap_init(&u);
    EXPECT_EQ(vntp_twcc_seq_unwrap(&u, 65535), 65535);
    EXPECT_EQ(vntp_twcc_seq_unwrap(&u, 0), 65536);
    EXPECT_EQ(vntp_twcc_seq_unwrap(&u, 65535), 65535);
    // Without a fresh start, 0 would be taken as the step after 65535 and come out as 65536.
    vntp_seq_unwrap_init(&u);
    vntp_twcc_seq_unwrap(&u, 0);
    EXPECT_EQ(vntp_twcc_seq_unwrap(&u, 32768), 32768);  // larger value ahead at half range
    EXPECT_EQ(vntp_twcc_seq_unwrap(&u, 0), 0);          // and backwards from the larger one
}

// Holds the adapter with its result buffer. The buffer is reused, so after a feedback call just
// the first count entries belong to it.
struct Adapter {
    std::unique_ptr<vntp_twcc_adapter_s> a{new vntp_twcc_adapter_s};
    std::vector<vntp_pkt_result_s> out = std::vector<vntp_pkt_result_s>(64);
    size_t count = 0;
    int64_t in_flight = 0;
    Adapter() { vntp_twcc_adapter_init(a.get()); }
    int feedback(int64_t now, int64_t ref, std::vector<vntp_twcc_status_s> st)
    {
        return vntp_twcc_on_feedback(a.get(), now, ref, st.data(), st.size(), out.data(), out.size(), &count,
                                     &in_flight);
    }
};

TEST(TwccAdapter, PairsFeedbackAndTracksBytesInFlight)
{
    Adapter ad;
    int64_t flight = 0;
    for (int i = 0; i < 4; i++)
        vntp_twcc_add_sent(ad.a.get(), uint16_t(65534 + i), 1000 + i * 1000, 500, i == 0, i == 1 ? 7 : -1, 5, 4000,
                           &flight);
    EXPECT_EQ(flight, 2000);
    // 65534 received, 65535 lost, 0 received (65536 unwrapped); 1 not reported yet
    ASSERT_EQ(ad.feedback(50000, 64000, {{65534, 1, 10000}, {65535, 0, 0}, {0, 1, 12999}}), 1);
    ASSERT_EQ(ad.count, 3u);
    // Reported packets leave the in-flight total whether received or lost: 2000 - 3 x 500.
    EXPECT_EQ(ad.in_flight, 500);
    EXPECT_EQ(ad.out[0].seq, 65534);
    // The reference time of the first feedback is mapped to the local time it came in, so 64000
    // becomes 50000.
    EXPECT_EQ(ad.out[0].recv_us, 50000 + 10000);
    EXPECT_EQ(ad.out[0].audio, 1);
    EXPECT_EQ(ad.out[1].received, 0);
    EXPECT_EQ(ad.out[1].recv_us, 0);
    // The cluster id comes from the send record, so it is there for a lost packet as well.
    EXPECT_EQ(ad.out[1].cluster_id, 7);
    EXPECT_EQ(ad.out[2].seq, 65536);
    EXPECT_EQ(ad.out[2].recv_us, 50000 + 12000);  // truncated to whole ms
    // the lost one shows up received later; received ones are not reported twice
    ASSERT_EQ(ad.feedback(150000, 128000, {{65535, 1, 3000}, {0, 1, 4000}, {1, 1, 5000}}), 1);
    ASSERT_EQ(ad.count, 2u);
    EXPECT_EQ(ad.out[0].seq, 65535);
    // Later feedback moves the local base by the step in reference time, 128000 - 64000, and not
    // by the 100 ms between the two calls.
    EXPECT_EQ(ad.out[0].recv_us, 50000 + 64000 + 3000);
    EXPECT_EQ(ad.out[1].seq, 65537);
    // The late 65535 had already been taken off when it was reported lost, so only the last packet
    // is subtracted here.
    EXPECT_EQ(ad.in_flight, 0);
}

TEST(TwccAdapter, ReferenceTimeWrapAdvancesByTheSmallStep)
{
    Adapter ad;
    vntp_twcc_add_sent(ad.a.get(), 1, 0, 100, 0, -1, 0, 0, nullptr);
    vntp_twcc_add_sent(ad.a.get(), 2, 0, 100, 0, -1, 0, 0, nullptr);
    // 2^24 steps of 64 ms, the range of the 24-bit reference time. From wrap - 64000 to 64000 is a
    // raw step of 128000 - wrap, which has to be read as +128000.
    const int64_t wrap = 1073741824000LL;
    ad.feedback(1000000, wrap - 64000, {{1, 1, 0}});
    ASSERT_EQ(ad.count, 1u);
    EXPECT_EQ(ad.out[0].recv_us, 1000000);
    ad.feedback(1200000, 64000, {{2, 1, 0}});  // +128 ms across the wrap
    ASSERT_EQ(ad.count, 1u);
    EXPECT_EQ(ad.out[0].recv_us, 1000000 + 128000);
}

TEST(AckedBitrate, TenPacketsTenMillisecondsApart)
{
    vntp_acked_bitrate_s e;
    vntp_acked_bitrate_init(&e);
    for (int i = 0; i < 9; i++) vntp_acked_bitrate_incoming(&e, 100000 + i * 10000, 50000 + i * 10000, 1000);
    EXPECT_EQ(vntp_acked_bitrate_bps(&e), -1);
    vntp_acked_bitrate_incoming(&e, 190000, 140000, 1000);
    // Ten packets are the minimum. Nine of them count towards the rate: 9000 bytes in 90 ms.
    EXPECT_EQ(vntp_acked_bitrate_bps(&e), 800000);
    // a packet arriving more than 1 s before the newest empties the window
    vntp_acked_bitrate_incoming(&e, 190000 - 1000001, 0, 1000);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(vntp_acked_bitrate_bps(&e), -1);
}

TEST(AckedBitrate, SendRateLimitsABurstyReceiveRate)
{
    vntp_acked_bitrate_s e;
    vntp_acked_bitrate_init(&e);
    // sent 10 ms apart, received in a compressed burst 1 ms apart
    for (int i = 0; i < 10; i++) vntp_acked_bitrate_incoming(&e, 500000 + i * 1000, i * 10000, 1000);
    // The receive side alone would give 9000 bytes in 9 ms, or 8000000; the lower send rate wins.
    EXPECT_EQ(vntp_acked_bitrate_bps(&e), 9000 * 8000000LL / 90000);
}

vntp_pkt_result_s probe(int32_t cluster, int64_t send, int64_t recv, int64_t size, int32_t min_packets,
                        int32_t min_bytes)
{
    // Zeroing the struct first keeps the fields that are not set here from holding random values.
    vntp_pkt_result_s r{};
    r.send_us = send;
    r.recv_us = recv;
    r.size = size;
    r.received = 1;
    r.cluster_id = cluster;
    r.min_packets = min_packets;
    r.min_bytes = min_bytes;
    return r;
}

// Taking a reference lets the tests pass a temporary to a C function that wants a pointer.
int64_t handle(vntp_pbe_s *p, const vntp_pkt_result_s &r) { return vntp_pbe_handle(p, &r); }

TEST(ProbeEstimator, SixPacketClusterCompletesWithFour)
{
    vntp_pbe_s p;
    vntp_pbe_init(&p);
    EXPECT_EQ(vntp_pbe_fetch_reset(&p), -1);
    // Three packets are one short of the minimum, so there is no result yet.
    for (int i = 0; i < 3; i++) EXPECT_EQ(handle(&p, probe(1, i * 1000, 50000 + i * 1000, 1200, 6, 6000)), -1);
    // 4 packets (6 x 0.8 truncated) and 4800 bytes (80 % of 6000): 3600 bytes over 3 ms
    EXPECT_EQ(handle(&p, probe(1, 3000, 53000, 1200, 6, 6000)), 9600000);
    EXPECT_EQ(vntp_pbe_fetch_reset(&p), 9600000);
    EXPECT_EQ(vntp_pbe_fetch_reset(&p), -1);
}

TEST(ProbeEstimator, ReceiveRateLimits)
{
    struct Case {
        int64_t recv_step;
        int64_t want;
    } cases[] = {
        {499, -1},                                               // received at more than twice the send rate
        {500, 9600000},                                          // exactly twice: min(send, receive)
        {1176, std::llround(0.95 * (3600 * 8000000LL / 3528))},  // about 85 %: 95 % of the receive rate
    };
    for (auto &c : cases) {
        vntp_pbe_s p;
        vntp_pbe_init(&p);
        int64_t got = -1;
        // The send rate is 3600 bytes in 3 ms, 9600000. A receive step of 499 us gives about
        // 19238000, just above twice that, and the probe is rejected.
        for (int i = 0; i < 4; i++) got = handle(&p, probe(2, i * 1000, 90000 + i * c.recv_step, 1200, 4, 1000));
        EXPECT_EQ(got, c.want) << c.recv_step;
    }
}

TEST(ProbeEstimator, SeventeenthClusterEvictsTheOldest)
{
    vntp_pbe_s p;
    vntp_pbe_init(&p);
    // One packet of 100 bytes is far below 50 packets and 100000 bytes, so the clusters stay
    // unfinished and fill all 16 slots. Cluster 0 has the earliest arrival.
    for (int c = 0; c < 16; c++) handle(&p, probe(c, 0, 100000 + c * 1000, 100, 50, 100000));
    testing::internal::CaptureStderr();
    handle(&p, probe(16, 0, 200000, 100, 50, 100000));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("pbe: cluster 表满(16) → 淘汰最旧簇 id=0"), std::string::npos) << err;
    std::set<int> ids;
    for (auto &s : p.clusters)
        if (s.valid) ids.insert(s.id);
    // The set drops duplicates, so 16 ids mean that the new cluster took over the freed slot and
    // the other 15 remained.
    EXPECT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(ids.count(16), 1u);
}

}  // namespace
