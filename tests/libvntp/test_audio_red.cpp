// Audio RED encoder, splitter and payload check; the audio NACK list.
#include <gtest/gtest.h>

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
    vntp_anack_on_received(&l, 10, 0);
    vntp_anack_on_received(&l, 14, 4096);
    ASSERT_EQ(vntp_anack_pending(&l), 3);
    const uint16_t seqs[] = {11, 12, 13};
    const uint32_t stamps[] = {1024, 2048, 3072};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.entries[i].seq, seqs[i]);
        EXPECT_EQ(l.entries[i].ts, stamps[i]);
    }
    vntp_anack_on_received(&l, 12, 2048);
    EXPECT_EQ(vntp_anack_pending(&l), 2);
    EXPECT_EQ(vntp_anack_is_pending(&l, 12), 0);
    EXPECT_EQ(l.last_seq, 14);
    vntp_anack_on_received(&l, 16, 4096);  // timestamp difference below the gap
    EXPECT_EQ(vntp_anack_pending(&l), 2);
    vntp_anack_on_received(&l, 22, 4096 + 6 * 10000);  // 10000 units per packet: over 120 ms
    EXPECT_EQ(vntp_anack_pending(&l), 2);
}

TEST(VntpAudioNack, QueryAgeEdgeFollowsRtt)
{
    vntp_anack_s l;
    vntp_anack_init(&l, 250);
    vntp_anack_on_received(&l, 100, 0);
    vntp_anack_on_received(&l, 103, 3 * 960);  // lists 101 (960) and 102 (1920)
    uint16_t out[8];
    struct {
        uint32_t newest_ts;
        int64_t rtt;
        int want;
    } cases[] = {
        {960 + 38352, 200000, 2},  // 101 is 799 ms old: listed
        {960 + 38400, 200000, 1},  // 800 ms: not
        {960 + 43199, -1, 2},      // 899,979 µs with no RTT known: listed
        {960 + 43200, -1, 1},      // 900,000 µs: not
    };
    for (const auto &c : cases) {
        l.last_ts = c.newest_ts;
        EXPECT_EQ(vntp_anack_get_list(&l, c.rtt, out, 8), c.want) << c.newest_ts;
    }
    l.last_ts = 3 * 960;
    EXPECT_EQ(vntp_anack_get_list(&l, 0, out, 1), 1);
    EXPECT_EQ(out[0], 101);
}

TEST(VntpAudioNack, WrapAndWindowTrim)
{
    vntp_anack_s l;
    vntp_anack_init(&l, 250);
    vntp_anack_on_received(&l, 65535, 0);
    vntp_anack_on_received(&l, 2, 3 * 960);
    ASSERT_EQ(vntp_anack_pending(&l), 2);
    EXPECT_EQ(l.entries[0].seq, 0);
    EXPECT_EQ(l.entries[1].seq, 1);
    // 251 numbers later both losses are out of the window
    for (uint16_t s = 3; s <= 251; ++s) vntp_anack_on_received(&l, s, s * 960u);
    EXPECT_EQ(vntp_anack_pending(&l), 1);
    vntp_anack_on_received(&l, 252, 252 * 960u);
    EXPECT_EQ(vntp_anack_pending(&l), 0);
    vntp_anack_update_sample_rate(&l, 16000);
    EXPECT_EQ(l.started, 0);
    EXPECT_EQ(l.sample_rate, 16000u);
}
