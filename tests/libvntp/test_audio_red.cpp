// Audio RED encoder, splitter and payload check; the audio NACK list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

extern "C" {
#include "recv/vntp_audio_nack.h"
#include "send/vntp_audio_red.h"
}

namespace {

using Bytes = std::vector<uint8_t>;

Bytes frame(size_t n, uint8_t v) { return Bytes(n, v); }

Bytes encode(vntp_ared_enc_s &e, uint32_t ts, const Bytes &f, int *pass = nullptr, size_t cap = 4096)
{
    Bytes out(cap);
    size_t len = 0;
    int p = 0;
    EXPECT_EQ(vntp_ared_encode(&e, 98, ts, f.data(), uint32_t(f.size()), 1, out.data(), out.size(), &len, &p), 0);
    if (pass) *pass = p;
    out.resize(len);
    return out;
}

}  // namespace

TEST(VntpAudioRed, ThirdFrameCarriesBothEarlierOldestFirst)
{
    vntp_ared_enc_s e;
    ASSERT_EQ(vntp_ared_enc_init(&e, 100, 2, 400), 0);
    encode(e, 1000, frame(100, 1));
    encode(e, 2024, frame(100, 2));
    Bytes red = encode(e, 3048, frame(100, 3));
    ASSERT_EQ(red.size(), 309u);
    // headers: F=1 pt 98, offset 2048, length 100; then offset 1024; then F=0 pt 98
    const uint8_t hdr[] = {0x80 | 98, uint8_t((2048 << 2) >> 8), uint8_t(2048 << 2), 100,
                           0x80 | 98, uint8_t((1024 << 2) >> 8), uint8_t(1024 << 2), 100,
                           98};
    EXPECT_EQ(Bytes(red.begin(), red.begin() + 9), Bytes(hdr, hdr + 9));
    vntp_red_block_s items[32];
    int trunc = -1;
    ASSERT_EQ(vntp_ared_split(red.data(), red.size(), 3048, items, 32, &trunc), 3);
    EXPECT_EQ(trunc, 0);
    const uint32_t levels[] = {0, 1, 2}, stamps[] = {3048, 2024, 1000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].level, levels[i]);
        EXPECT_EQ(items[i].timestamp, stamps[i]);
        EXPECT_EQ(items[i].len, 100u);
        EXPECT_EQ(items[i].data[0], 3 - i);
        EXPECT_EQ(items[i].pt, 98);
    }
}

TEST(VntpAudioRed, AgeLimitPassthroughAndReset)
{
    vntp_ared_enc_s e;
    ASSERT_EQ(vntp_ared_enc_init(&e, 100, 2, 1000), 0);
    encode(e, 0, frame(50, 1));
    encode(e, 1, frame(50, 2));
    EXPECT_EQ(encode(e, 16384, frame(50, 3)).size(), 51u + 54u);    // frame 1 at 16384 units is not carried
    EXPECT_EQ(encode(e, 16385 + 16384, frame(50, 4)).size(), 51u);  // nor anything older than a too-old one
    int pass = 0;
    EXPECT_TRUE(encode(e, 40000, frame(1024, 5), &pass).empty());
    EXPECT_EQ(pass, 1);
    vntp_ared_enc_set_max_packet_length(&e, 60);
    EXPECT_TRUE(encode(e, 40000, frame(60, 5), &pass).empty());
    EXPECT_EQ(pass, 1);
    vntp_ared_enc_set_max_packet_length(&e, 1000);
    vntp_ared_enc_reset(&e);
    EXPECT_EQ(encode(e, 40001, frame(50, 6)).size(), 51u);
    Bytes small(10);
    size_t len = 0;
    EXPECT_EQ(vntp_ared_encode(&e, 98, 40002, frame(50, 7).data(), 50, 1, small.data(), small.size(), &len, &pass), -1);
    EXPECT_EQ(vntp_ared_enc_init(&e, 128, 1, 10), -1);
    EXPECT_EQ(vntp_ared_enc_init(&e, 100, 10, 10), -1);
    EXPECT_EQ(vntp_ared_redundancy_from_cfg(9), 9u);
    EXPECT_EQ(vntp_ared_redundancy_from_cfg(uint32_t(-1)), 1u);
    EXPECT_EQ(vntp_ared_redundancy_from_trial("Enabled-3"), 3u);
    EXPECT_EQ(vntp_ared_redundancy_from_trial("Enabled-12"), 1u);
    EXPECT_EQ(vntp_ared_redundancy_from_trial(nullptr), 1u);
}

TEST(VntpAudioRed, SplitRejectsAndTruncates)
{
    vntp_red_block_s items[32];
    int trunc = 0;
    const uint8_t no_final[] = {0x80 | 98, 0, 4, 2, 9, 9};
    EXPECT_EQ(vntp_ared_split(no_final, 4, 0, items, 32, &trunc), -1);
    const uint8_t empty_block[] = {0x80 | 98, 0, 4, 0, 98, 7, 7};
    ASSERT_EQ(vntp_ared_split(empty_block, sizeof empty_block, 50, items, 32, &trunc), 1);
    EXPECT_EQ(items[0].len, 2u);
    // second redundant block claims 200 bytes: only the first is laid out
    const uint8_t longer[] = {0x80 | 98, 0, 4, 2, 0x80 | 98, 0, 8, 200, 98, 1, 1, 5, 5, 5};
    ASSERT_EQ(vntp_ared_split(longer, sizeof longer, 100, items, 32, &trunc), 1);
    EXPECT_EQ(trunc, 1);
    EXPECT_EQ(items[0].timestamp, 99u);
    EXPECT_EQ(vntp_ared_split(longer, sizeof longer, 100, items, 0, &trunc), -1);
    std::vector<uint8_t> many;
    for (int i = 0; i < 33; ++i) many.insert(many.end(), {0x80 | 98, 0, 0, 1});
    many.push_back(98);
    many.resize(many.size() + 40, 1);
    EXPECT_EQ(vntp_ared_split(many.data(), many.size(), 0, items, 32, &trunc), -1);
}

TEST(VntpAudioRed, CheckPayloadsKeepsOneType)
{
    vntp_red_block_s it[3] = {};
    const uint8_t a[] = {98, 100, 98}, b[] = {98, 97, 98};
    for (int i = 0; i < 3; ++i) it[i].pt = a[i], it[i].len = uint32_t(i);
    EXPECT_EQ(vntp_ared_check_payloads(it, 3, 100), 2);
    EXPECT_EQ(it[1].len, 2u);
    for (int i = 0; i < 3; ++i) it[i].pt = b[i];
    EXPECT_EQ(vntp_ared_check_payloads(it, 2, 100), 1);
}

TEST(VntpAudioNack, ListsGapsWithEstimatedTimestamps)
{
    vntp_anack_s l;
    ASSERT_EQ(vntp_anack_init(&l, 0), 0);
    EXPECT_EQ(l.window, 250u);
    vntp_anack_on_received(&l, 10, 0, 1000000);
    vntp_anack_on_received(&l, 14, 4096, 1085000);
    ASSERT_EQ(vntp_anack_pending(&l), 3);
    const uint16_t seqs[] = {11, 12, 13};
    const uint32_t stamps[] = {1024, 2048, 3072};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.entries[i].seq, seqs[i]);
        EXPECT_EQ(l.entries[i].ts, stamps[i]);
        // when each would have come, by the arrival of 14: 1024 samples at 48 kHz apart
        EXPECT_EQ(l.entries[i].found_us, 1085000u - (4096u - stamps[i]) * 1000000u / 48000u);
    }
    vntp_anack_on_received(&l, 12, 2048, 1090000);
    EXPECT_EQ(vntp_anack_pending(&l), 2);
    EXPECT_EQ(vntp_anack_is_pending(&l, 12), 0);
    EXPECT_EQ(l.last_seq, 14);
    vntp_anack_on_received(&l, 16, 4096, 1100000);  // timestamp difference below the gap
    EXPECT_EQ(vntp_anack_pending(&l), 2);
    vntp_anack_on_received(&l, 22, 4096 + 6 * 10000, 1110000);  // 10000 units per packet: over 120 ms
    EXPECT_EQ(vntp_anack_pending(&l), 2);
}

TEST(VntpAudioNack, AgeEdgeFollowsRttOnTheArrivalClock)
{
    // 101 and 102 go missing; 103 arrives at 10 s, so 101 was due 40 ms before it.
    const uint64_t t103 = 10000000, born101 = t103 - 40000;
    struct {
        uint64_t at;
        int64_t rtt;
        int want;
    } cases[] = {
        {born101 + 799999, 200000, 2},  // 101 is 799,999 µs old: listed
        {born101 + 800000, 200000, 1},  // 800 ms: dropped
        {born101 + 899999, -1, 2},      // no RTT known
        {born101 + 900000, -1, 1},
    };
    for (const auto &c : cases) {
        vntp_anack_s l;
        vntp_anack_init(&l, 250);
        vntp_anack_on_received(&l, 100, 0, t103 - 60000);
        vntp_anack_on_received(&l, 103, 3 * 960, t103);
        uint16_t out[8];
        EXPECT_EQ(vntp_anack_get_list(&l, c.rtt, c.at, out, 8), c.want) << c.at;
        EXPECT_EQ(vntp_anack_pending(&l), c.want) << c.at;
    }
}

// Steady loss: every tenth packet of a 50 packet/s stream never comes. Each loss is asked for at
// most VNTP_ANACK_MAX_RETRIES times, never twice within the interval (the RTT, 60 ms here).
TEST(VntpAudioNack, SteadyLossRetriesAtTheIntervalUpToTheLimit)
{
    vntp_anack_s l;
    vntp_anack_init(&l, 250);
    const int64_t rtt = 60000;
    std::map<uint16_t, std::vector<uint64_t>> asked;
    for (uint16_t seq = 0; seq < 500; ++seq) {
        uint64_t now = 1000000 + uint64_t(seq) * 20000;
        if (seq % 10 == 5) continue;
        vntp_anack_on_received(&l, seq, seq * 960u, now);
        uint16_t out[VNTP_ANACK_MAX];
        int n = vntp_anack_get_list(&l, rtt, now, out, VNTP_ANACK_MAX);
        for (int i = 0; i < n; ++i) asked[out[i]].push_back(now);
    }
    ASSERT_EQ(asked.size(), 50u);
    for (const auto &[seq, times] : asked) {
        EXPECT_EQ(seq % 10, 5) << seq;
        EXPECT_LE(times.size(), size_t(VNTP_ANACK_MAX_RETRIES)) << seq;
        for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], uint64_t(rtt)) << seq;
    }
    EXPECT_EQ(asked.begin()->second.size(), size_t(VNTP_ANACK_MAX_RETRIES));
}

// One forged packet 20,000 numbers ahead: a discontinuity that clears the list, and the real
// stream that goes on after it anchors the list again. The requests in every second stay within
// the packets received in it plus the banked budget.
TEST(VntpAudioNack, JumpBeyondTheWindowClearsTheList)
{
    vntp_anack_s l;
    vntp_anack_init(&l, 250);
    std::map<uint64_t, int> per_second;
    std::map<uint64_t, int> received;
    uint16_t out[VNTP_ANACK_MAX];
    for (uint16_t seq = 0; seq < 1000; ++seq) {
        uint64_t now = 1000000 + uint64_t(seq) * 20000;
        if (seq == 100) {
            vntp_anack_on_received(&l, seq + 20000, seq * 960u, now);
            EXPECT_EQ(vntp_anack_pending(&l), 0);
            EXPECT_EQ(l.discontinuities, 1u);
            received[now / 1000000]++;
        }
        if (seq % 50 == 7) continue;  // some real loss too
        vntp_anack_on_received(&l, seq, seq * 960u, now);
        received[now / 1000000]++;
        per_second[now / 1000000] += vntp_anack_get_list(&l, -1, now, out, VNTP_ANACK_MAX);
    }
    EXPECT_EQ(l.discontinuities, 1u);  // the real stream after it anchors the list again
    int worst = 0;
    for (const auto &[sec, n] : per_second) {
        EXPECT_LE(n, received[sec] + VNTP_ANACK_BUDGET_MAX) << sec;
        worst = std::max(worst, n);
    }
    // The real losses are still asked for: 7, 57, ... each up to the retry limit within 900 ms.
    EXPECT_GT(worst, 0);
    EXPECT_LE(worst, 2 * VNTP_ANACK_MAX_RETRIES);
    std::printf("audio NACK requests per second after a +20000 jump: worst %d (bound %d + packets)\n", worst,
                VNTP_ANACK_BUDGET_MAX);
}

TEST(VntpAudioNack, BudgetOfOnePerPacketBanked)
{
    // 10 ms packets: 79 losses at once, all young enough to be asked for.
    vntp_anack_s l;
    vntp_anack_init(&l, 250);
    vntp_anack_on_received(&l, 0, 0, 1000000);
    vntp_anack_on_received(&l, 80, 80 * 480u, 1000000 + 80 * 10000);
    ASSERT_EQ(vntp_anack_pending(&l), 79);
    uint16_t out[VNTP_ANACK_MAX];
    EXPECT_EQ(vntp_anack_get_list(&l, -1, 1000000 + 80 * 10000, out, VNTP_ANACK_MAX), VNTP_ANACK_BUDGET_MAX);
    EXPECT_EQ(l.limited, uint64_t(79 - VNTP_ANACK_BUDGET_MAX));
    vntp_anack_on_received(&l, 81, 81 * 480u, 1000000 + 81 * 10000);
    EXPECT_EQ(vntp_anack_get_list(&l, -1, 1000000 + 81 * 10000, out, VNTP_ANACK_MAX), 1);
}

TEST(VntpAudioNack, WrapAndWindowTrim)
{
    vntp_anack_s l;
    vntp_anack_init(&l, 250);
    vntp_anack_on_received(&l, 65535, 0, 1000000);
    vntp_anack_on_received(&l, 2, 3 * 960, 1060000);
    ASSERT_EQ(vntp_anack_pending(&l), 2);
    EXPECT_EQ(l.entries[0].seq, 0);
    EXPECT_EQ(l.entries[1].seq, 1);
    // 251 numbers later both losses are out of the window
    for (uint16_t s = 3; s <= 251; ++s) vntp_anack_on_received(&l, s, s * 960u, 1000000 + s * 20000u);
    EXPECT_EQ(vntp_anack_pending(&l), 1);
    vntp_anack_on_received(&l, 252, 252 * 960u, 1000000 + 252 * 20000u);
    EXPECT_EQ(vntp_anack_pending(&l), 0);
    vntp_anack_update_sample_rate(&l, 16000);
    EXPECT_EQ(l.started, 0);
    EXPECT_EQ(l.sample_rate, 16000u);
}
