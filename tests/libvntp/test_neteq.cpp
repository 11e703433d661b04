// Jitter buffer end to end through the L16 test decoder: init rules, silence
// before the first packet and after long loss, buffer limits, the operations,
// and packet timelines with loss, jitter and clock drift fed with explicit ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "neteq_l16.h"
#include "vntp_tools.h"

extern "C" {
#include "neteq/vntp_neteq.h"
}

using nqtest::L16;
using nqtest::l16_payload;

namespace {

// One jitter buffer together with the decoder it plays through. The destructor body runs before
// the members are destroyed, so nq is torn down while dec still exists. Pass it by reference: a
// copy would destroy the same buffer state twice.
struct Instance {
    L16 dec;
    vntp_neteq_s nq{};
    explicit Instance(int32_t fs = 48000, int32_t ch = 1) : dec(fs, ch)
    {
        // An ASSERT would need to return from the function, which a constructor cannot do, so a
        // refused init marks the test failed but the test body still runs.
        EXPECT_EQ(vntp_neteq_init(&nq, &dec.rec, fs, ch), 0);
    }
    ~Instance() { vntp_neteq_destroy(&nq); }
    // Returns a snapshot by value. Counters move on with each pull, so tests call it again to see
    // a change, or compare two snapshots to leave out what happened during start-up.
    vntp_nestat_lifetime_s life() const
    {
        vntp_nestat_lifetime_s lt;
        vntp_nestat_get_lifetime(&nq.stats, &lt);
        return lt;
    }
};

static_assert(sizeof(vntp_audio_decoder_s) == 80, "the host's decoder record is 80 bytes");

TEST(NetEq, InitRefusesUnsupportedSetups)
{
    L16 ok;
    // Each copy differs from the accepted record in a single missing callback, so a refusal can
    // only come from that callback.
    vntp_audio_decoder_s no_decode = ok.rec, no_reset = ok.rec;
    no_decode.decode = nullptr;
    no_reset.reset = nullptr;
    struct Case {
        const vntp_audio_decoder_s *dec;
        int32_t fs, ch, expect;
    } cases[] = {
        {&ok.rec, 48000, 1, 0},  {&ok.rec, 8000, 2, 0},      {&ok.rec, 16000, 1, 0},    {&ok.rec, 32000, 2, 0},
        {&ok.rec, 44100, 1, -1}, {&ok.rec, 96000, 1, -1},    {&ok.rec, 0, 1, -1},       {&ok.rec, 48000, 0, -1},
        {&ok.rec, 48000, 3, -1}, {&no_decode, 48000, 1, -1}, {&no_reset, 48000, 1, -1}, {nullptr, 48000, 1, -1},
    };
    for (const Case &c : cases) {
        vntp_neteq_s nq;
        // Garbage rather than zeros: the fs_hz check below passes only if the refused init itself
        // writes 0, because an untouched field would read 0x5a5a5a5a. The calls after it then show
        // that a refused instance answers with errors instead of running.
        memset(&nq, 0x5a, sizeof(nq));
        EXPECT_EQ(vntp_neteq_init(&nq, c.dec, c.fs, c.ch), c.expect) << c.fs << " " << c.ch;
        if (c.expect != 0) {
            EXPECT_EQ(nq.fs_hz, 0);
            int16_t out[960];
            EXPECT_EQ(vntp_neteq_get_audio(&nq, out, 960, nullptr, 0), -1);
            EXPECT_EQ(vntp_neteq_output_size(&nq), 0);
        } else {
            // The size is per channel: the 8000 Hz stereo case expects 80, not 160.
            EXPECT_EQ(vntp_neteq_output_size(&nq), c.fs / 100);
        }
        vntp_neteq_destroy(&nq);
        // A second destroy must be harmless, after a refused init as well as after a good one.
        vntp_neteq_destroy(&nq);
    }
}

TEST(NetEq, BeforeFirstPacketSilenceExpandFrameTimestampZero)
{
    for (int ch : {1, 2}) {
        Instance in(48000, ch);
        EXPECT_EQ(vntp_neteq_target_level_ms(&in.nq), 80);
        std::vector<int16_t> out(2000, 123);
        // The capacity counts values over all channels, so a block needs 480 in mono and 960 in
        // stereo. One value fewer must be refused before anything is written, which the untouched
        // 123 shows.
        EXPECT_EQ(vntp_neteq_get_audio(&in.nq, out.data(), 480 * ch - 1, nullptr, 0), -1);
        EXPECT_EQ(out[0], 123);
        for (int call = 0; call < 4; call++) {
            // A value that no check expects, so the mode comparison fails if the call leaves the
            // variable alone.
            uint32_t mode = 99;
            std::fill(out.begin(), out.end(), 123);
            // The last argument is the time of the pull in microseconds; blocks are 10 ms long,
            // hence steps of 10000.
            ASSERT_EQ(vntp_neteq_get_audio(&in.nq, out.data(), int32_t(out.size()), &mode, call * 10000), 0);
            EXPECT_EQ(mode, uint32_t(VNTP_NQ_MODE_EXPAND));
            for (int i = 0; i < 480 * ch; i++) ASSERT_EQ(out[size_t(i)], 0) << i;
            EXPECT_EQ(out[size_t(480 * ch)], 123);  // exactly one block written
            EXPECT_EQ(vntp_neteq_frame_timestamp(&in.nq), 0u);
        }
        // The concealment of the zero history is muted by the 4th call; the 5th is plain muted silence.
        EXPECT_EQ(vntp_expand_muted(&in.nq.expand), 1);
        ASSERT_EQ(vntp_neteq_get_audio(&in.nq, out.data(), int32_t(out.size()), nullptr, 40000), 0);
        EXPECT_EQ(vntp_neteq_output_muted(&in.nq), 1);
        for (int i = 0; i < 480 * ch; i++) ASSERT_EQ(out[size_t(i)], 0) << i;
    }
}

TEST(NetEq, BufferFlushOn201stDuplicateDroppedOversizeRefused)
{
    Instance in;
    std::vector<int16_t> pcm = nqtest::tone(440, 480 * 202);
    // Fills the buffer to its limit without a single pull, so nothing leaves it by being played.
    for (int k = 0; k < 200; k++) {
        auto p = l16_payload(pcm, size_t(k) * 480, 480);
        ASSERT_EQ(vntp_neteq_insert_packet(&in.nq, uint32_t(k) * 480, uint16_t(k), p.data(), int32_t(p.size()), 0), 0);
    }
    EXPECT_EQ(vntp_neteq_packet_buffer_packets(&in.nq), 200);
    auto p = l16_payload(pcm, 0, 480);
    // The packet that finds the buffer full is not refused: the 200 waiting ones are thrown away
    // and counted as discarded, then it is stored, which leaves 1.
    EXPECT_EQ(vntp_neteq_insert_packet(&in.nq, 200 * 480, 200, p.data(), int32_t(p.size()), 0), 0);
    EXPECT_EQ(vntp_neteq_packet_buffer_packets(&in.nq), 1);
    EXPECT_EQ(in.life().packets_discarded, 200u);
    // Same timestamp, 96000, but a new sequence number. The packet counts as a duplicate by its
    // timestamp, and dropping it is still reported as success.
    EXPECT_EQ(vntp_neteq_insert_packet(&in.nq, 200 * 480, 201, p.data(), int32_t(p.size()), 0), 0);
    EXPECT_EQ(vntp_neteq_packet_buffer_packets(&in.nq), 1);
    std::vector<uint8_t> big(2049);
    // The timestamp is one the buffer does not hold, so these three refusals come from the payload
    // alone: too long, null with a length, and empty.
    EXPECT_EQ(vntp_neteq_insert_packet(&in.nq, 500 * 480, 1, big.data(), 2049, 0), -1);
    EXPECT_EQ(vntp_neteq_insert_packet(&in.nq, 500 * 480, 1, nullptr, 10, 0), -1);
    EXPECT_EQ(vntp_neteq_insert_packet(&in.nq, 500 * 480, 1, big.data(), 0, 0), -1);
}

TEST(NetEq, FailedAndEmptyDecodesAreConcealedAndCounted)
{
    Instance in;
    std::vector<int16_t> pcm = nqtest::tone(440, 960 * 8);
    std::vector<int16_t> out(480);
    for (int k = 0; k < 4; k++) {
        auto p = l16_payload(pcm, size_t(k) * 960, 960);
        vntp_neteq_insert_packet(&in.nq, uint32_t(k) * 960, uint16_t(k), p.data(), int32_t(p.size()), k * 20000);
    }
    // One packet is decoded for this pull: it gives 960 samples, of which 480 are handed out, and
    // its length is remembered as the frame length.
    ASSERT_EQ(vntp_neteq_get_audio(&in.nq, out.data(), 480, nullptr, 60000), 0);
    EXPECT_EQ(in.nq.decoder_frame_length, 960);
    in.dec.empty_next = 1;
    uint32_t mode = 0;
    // A 20 ms packet feeds two 10 ms blocks, so the decoder is not called on each pull. The loop
    // stops at the pull whose decode came back empty, and mode is then the mode of that very pull.
    for (int i = 0; i < 3 && in.life().decode_zero_samples == 0; i++)
        vntp_neteq_get_audio(&in.nq, out.data(), 480, &mode, 70000 + i * 10000);
    EXPECT_EQ(in.life().decode_zero_samples, 1u);
    EXPECT_EQ(mode, uint32_t(VNTP_NQ_MODE_EXPAND));
    // The fallback duration stays the last real frame length.
    EXPECT_EQ(in.nq.decoder_frame_length, 960);
    in.dec.fail_next = 1;
    for (int i = 0; i < 4 && in.life().decode_failures == 0; i++)
        vntp_neteq_get_audio(&in.nq, out.data(), 480, &mode, 100000 + i * 10000);
    EXPECT_EQ(in.life().decode_failures, 1u);
    // A failed decode is concealed without resetting the decoder; the reset comes with the flush
    // below, exactly once.
    EXPECT_EQ(in.dec.resets, 0);
    vntp_neteq_flush(&in.nq);
    EXPECT_EQ(in.dec.resets, 1);
    EXPECT_EQ(vntp_neteq_packet_buffer_packets(&in.nq), 0);
    EXPECT_EQ(vntp_neteq_frame_timestamp(&in.nq), 0u);
}

TEST(NetEq, EveryRateAndChannelCountConcealsInWholeBlocks)
{
    for (int32_t fs : {8000, 16000, 32000, 48000})
        for (int32_t ch : {1, 2}) {
            Instance in(fs, ch);
            // block counts interleaved values and per counts samples of one channel. At 48000 Hz
            // stereo they are 960 and 480; timestamps advance by per whatever the channel count.
            const int32_t block = ch * fs / 100, per = fs / 100;  // 10 ms packets
            std::vector<int16_t> mono = nqtest::tone(300, size_t(per) * 240, 9000, fs), pcm;
            for (int16_t v : mono)
                for (int c = 0; c < ch; c++) pcm.push_back(v);
            // The 8 extra values are a guard zone: the call is told the capacity is block, so they
            // must keep their fill pattern.
            std::vector<int16_t> out(size_t(block) + 8);
            uint32_t prev = 0;
            for (int b = 0; b < 240; b++) {
                int k = b;
                // Loses packets 3, 8, 13 and so on up to 238, which is 48 of the 240.
                if (k % 5 != 3) {
                    auto p = l16_payload(pcm, size_t(k) * size_t(per * ch), size_t(per * ch));
                    ASSERT_EQ(vntp_neteq_insert_packet(&in.nq, uint32_t(k * per), uint16_t(k), p.data(),
                                                       int32_t(p.size()), int64_t(b) * 10000),
                              0);
                }
                std::fill(out.begin(), out.end(), int16_t(0x5a5a));
                ASSERT_EQ(vntp_neteq_get_audio(&in.nq, out.data(), block, nullptr, int64_t(b) * 10000), 0);
                for (size_t i = size_t(block); i < out.size(); i++) ASSERT_EQ(out[i], 0x5a5a) << fs << " " << ch;
                uint32_t ts = vntp_neteq_frame_timestamp(&in.nq);
                // The first three blocks only prime prev. After them the timestamp may stand still
                // but must not go back, through concealment as well as normal play.
                if (b > 2) {
                    EXPECT_TRUE(ts == prev || vntp_ts_newer(ts, prev)) << fs << " " << ch << " " << b;
                }
                prev = ts;
            }
            // Well under the 48 losses, since this test is about block sizes and timestamps; the
            // exact count of events is checked in the scripted loss timeline.
            EXPECT_GE(in.life().concealment_events, 20u) << fs << " " << ch;
        }
}

// ---- operations on their own ----

struct Ops : ::testing::Test {
    // The parts an operation works on, without a whole jitter buffer around them. expand is given
    // pointers to the other three, so they have to be set up before it and stay in place as long
    // as it is used.
    vntp_syncbuf_s sync{};
    vntp_bgn_s bgn{};
    vntp_randvec_s rv{};
    vntp_expand_s expand{};
    void SetUp() override
    {
        ASSERT_EQ(vntp_syncbuf_init(&sync, 1, 48000), 0);
        ASSERT_EQ(vntp_bgn_init(&bgn, 1), 0);
        vntp_randvec_init(&rv);
        ASSERT_EQ(vntp_expand_init(&expand, &bgn, &sync, &rv, nullptr, 48000, 1), 0);
    }
    void TearDown() override
    {
        // The reverse of the set-up order: expand goes first because it refers to sync.
        vntp_expand_destroy(&expand);
        vntp_syncbuf_destroy(&sync);
    }
    void fill_history(const std::vector<int16_t> &pcm)
    {
        vntp_syncbuf_push_back_interleaved(&sync, pcm.data(), int32_t(pcm.size()));
        // Leaves the last 240 samples, 5 ms at 48 kHz, as audio not yet played; everything before
        // them is history.
        vntp_syncbuf_set_next_index(&sync, vntp_syncbuf_size(&sync) - 240);
    }
};

TEST_F(Ops, NormalIsBitExactAfterAnythingButExpand)
{
    vntp_normal_s n;
    ASSERT_EQ(vntp_normal_init(&n, &expand, &bgn, 48000, 1, 5760), 0);
    std::vector<int16_t> in = nqtest::speechlike(960);
    // The loop value is passed as the mode of the previous operation. For each one listed the
    // output must equal the input sample for sample.
    for (int32_t m : {0, 2, 3, 4, 5, 6, 7, 8, 11}) {
        vntp_amv_s out;
        vntp_amv_init(&out, 1);
        ASSERT_EQ(vntp_normal_process(&n, in.data(), 960, m, &out), 960);
        ASSERT_EQ(vntp_amv_size(&out), 960);
        for (int i = 0; i < 960; i++) ASSERT_EQ(vntp_av_at(vntp_amv_channel_const(&out, 0), i), in[size_t(i)]) << m;
        vntp_amv_destroy(&out);
    }
    vntp_normal_destroy(&n);
}

TEST_F(Ops, FastAccelerateRemovesThreePeriodsOfA200SampleTone)
{
    vntp_ts_s ts;
    ASSERT_EQ(vntp_ts_init(&ts, VNTP_TS_KIND_ACCELERATE, &bgn, 48000, 1, 7200, 0), 0);
    std::vector<int16_t> in = nqtest::tone(240.0, 1440, 12000);  // period 200 samples
    vntp_amv_s out;
    vntp_amv_init(&out, 1);
    int32_t change = -1;
    EXPECT_EQ(vntp_accelerate_process(&ts, in.data(), 1440, 1, &out, &change), VNTP_TS_SUCCESS);
    // The count of samples taken out: three periods of 200 make 600, and 1440 - 600 leaves the 840
    // checked next.
    EXPECT_EQ(change, 600);
    EXPECT_EQ(vntp_amv_size(&out), 840);
    // Too short: copied, error.
    vntp_amv_clear(&out);
    // 1428 samples, only 12 fewer than the input above. Nothing may be lost on this path: all of
    // them come out again and change is set to 0, overwriting the 600 of the first call.
    EXPECT_EQ(vntp_accelerate_process(&ts, in.data(), 238 * 6, 0, &out, &change), VNTP_TS_ERROR);
    EXPECT_EQ(vntp_amv_size(&out), 238 * 6);
    EXPECT_EQ(change, 0);
    vntp_amv_destroy(&out);
    vntp_ts_destroy(&ts);
}

TEST_F(Ops, PreemptiveExpandInsertsOnePeriod)
{
    vntp_ts_s ts;
    ASSERT_EQ(vntp_ts_init(&ts, VNTP_TS_KIND_PREEMPTIVE, &bgn, 48000, 1, 7200, 30), 0);
    std::vector<int16_t> in = nqtest::tone(240.0, 1440, 12000);
    vntp_amv_s out;
    vntp_amv_init(&out, 1);
    int32_t change = -1;
    EXPECT_EQ(vntp_preemptive_expand_process(&ts, in.data(), 1440, 0, &out, &change), VNTP_TS_SUCCESS);
    // A pure tone repeats after any whole number of periods.
    EXPECT_GT(change, 0);
    // Signed distance from the nearest multiple of 200. A change of 201 gives 301 % 200 - 100 = 1,
    // and 199 gives 299 % 200 - 100 = -1; up to 2 samples either way are accepted.
    EXPECT_LE(std::abs((change + 100) % 200 - 100), 2) << change;
    EXPECT_EQ(vntp_amv_size(&out), 1440 + change);
    vntp_amv_destroy(&out);
    vntp_ts_destroy(&ts);
}

TEST_F(Ops, MergeNeverReturnsANegativeCount)
{
    vntp_merge_s m;
    ASSERT_EQ(vntp_merge_init(&m, &expand, &sync, 48000, 1, 5760), 0);
    std::mt19937 rng(9);
    // Lengths run from a single sample to the 5760 given to init, and the unplayed part from
    // nothing to 3000 samples. The fixed seed makes a failing round repeatable.
    std::uniform_int_distribution<int> len(1, 5760), fut(0, 3000);
    std::vector<int16_t> src = nqtest::speechlike(48000);
    for (int round = 0; round < 60; round++) {
        // The history window slides by 200 samples a round and ends at 17800 at the latest, while
        // the audio to merge starts at 20000. The two never continue each other, so the merge has
        // to find its own alignment.
        vntp_syncbuf_push_back_interleaved(&sync, src.data() + round * 200, 6000);
        vntp_syncbuf_set_next_index(&sync, vntp_syncbuf_size(&sync) - fut(rng));
        vntp_amv_s out, conceal;
        vntp_amv_init(&out, 1);
        vntp_amv_init(&conceal, 1);
        // A merge follows a concealment, so each round starts a fresh one and runs it once before
        // the merge uses the state of expand.
        vntp_expand_reset(&expand);
        vntp_expand_process(&expand, &conceal);
        int n = len(rng);
        int32_t r = vntp_merge_process(&m, src.data() + 20000, n, &out);
        EXPECT_GE(r, 0) << round;
        // The result may be longer than the n samples put in, by at most 1212 + 1260 = 2472.
        EXPECT_LE(r, n + 202 * 6 + 1260);
        vntp_amv_destroy(&out);
        vntp_amv_destroy(&conceal);
    }
    vntp_merge_destroy(&m);
}

TEST_F(Ops, ExpandOfZeroHistoryIsSilentAndMutes)
{
    vntp_amv_s out;
    vntp_amv_init(&out, 1);
    int calls = 0;
    // fill_history is not called here, so the concealment works from the zeros left by the set-up.
    // The cap of 20 calls keeps a concealment that never mutes from hanging the test; the check
    // after the loop then fails.
    while (!vntp_expand_muted(&expand) && calls < 20) {
        vntp_amv_clear(&out);
        ASSERT_EQ(vntp_expand_process(&expand, &out), 0);
        for (int i = 0; i < vntp_amv_size(&out); i++) ASSERT_EQ(vntp_av_at(vntp_amv_channel_const(&out, 0), i), 0);
        calls++;
    }
    EXPECT_TRUE(vntp_expand_muted(&expand));
    vntp_amv_destroy(&out);
}

TEST_F(Ops, ExpandContinuesAToneSmoothly)
{
    std::vector<int16_t> pcm = nqtest::tone(440, 12000);
    fill_history(pcm);
    vntp_amv_s out;
    vntp_amv_init(&out, 1);
    ASSERT_EQ(vntp_expand_process(&expand, &out), 0);
    ASSERT_GT(vntp_amv_size(&out), 0);
    // Whole periods of a 440 Hz tone at 48 kHz (109.1 samples each).
    double periods = vntp_amv_size(&out) / (48000.0 / 440);
    // 1200 samples, for example, are 1200 / 109.09 = 11.0 periods. The tolerance of 0.05 period is
    // about 5 samples, so an output that stops mid-period, and would join with a jump, fails.
    EXPECT_NEAR(periods, std::round(periods), 0.05) << vntp_amv_size(&out);
    int peak = 0;
    for (int i = 0; i < vntp_amv_size(&out); i++) peak = std::max(peak, std::abs(int(vntp_av_at(&out.ch[0], i))));
    // The period check looks only at the length and would also pass for silence; this one makes
    // sure that the tone is still there.
    EXPECT_GT(peak, 7000);
    vntp_amv_destroy(&out);
}

// ---- packet timelines ----

struct Pkt {
    // On the same clock as the pulls, which start at 0. ts counts samples and seq counts packets;
    // dropped packets still use up their numbers, so a loss shows as a gap in both.
    int64_t arrive_us;
    uint32_t ts;
    uint16_t seq;
};

// What one run produced. The vectors other than out hold one entry per pulled block, so entry b
// belongs to the samples from out[b * 480] up to out[b * 480 + 479].
struct Trace {
    std::vector<int16_t> out;
    std::vector<uint32_t> frame_ts, modes;
    std::vector<int32_t> target_ms, muted;
};

// Sends packets of len samples from src (timestamps from ts0), one every
// period_us, delivered at arrival(k) unless dropped(k); pulls one block every
// 10 ms from t = 0 for `blocks` blocks. Packets due by a pull go in first.
template <class Arrival, class Drop>
Trace play(Instance &in, const std::vector<int16_t> &src, int len, int blocks, Arrival arrival, Drop dropped,
           uint32_t ts0 = 0)
{
    std::vector<Pkt> pk;
    // Stops at the last whole packet; a remainder shorter than len is not sent.
    for (int k = 0; size_t(k + 1) * size_t(len) <= src.size(); k++)
        if (!dropped(k)) pk.push_back({arrival(k), ts0 + uint32_t(k * len), uint16_t(k)});
    // With jitter a later packet may arrive before an earlier one, so delivery goes by arrival
    // time. The stable sort keeps packets with equal arrival times in sending order.
    std::stable_sort(pk.begin(), pk.end(), [](const Pkt &a, const Pkt &b) { return a.arrive_us < b.arrive_us; });
    Trace r;
    size_t next = 0;
    // Fixed at 10 ms of 48 kHz mono, so the instance passed in has to be one with the default rate
    // and channel count.
    std::vector<int16_t> block(480);
    for (int b = 0; b < blocks; b++) {
        int64_t now = int64_t(b) * 10000;
        while (next < pk.size() && pk[next].arrive_us <= now) {
            // Unsigned subtraction gives back the sample offset in src, even if ts0 plus the
            // offset wrapped past 32 bits.
            size_t from = size_t(pk[next].ts - ts0);
            auto p = l16_payload(src, from, size_t(len));
            EXPECT_EQ(vntp_neteq_insert_packet(&in.nq, pk[next].ts, pk[next].seq, p.data(), int32_t(p.size()),
                                               pk[next].arrive_us),
                      0);
            next++;
        }
        uint32_t mode = 0;
        // EXPECT rather than ASSERT, since this function returns a value. After the pull, the
        // timestamp, target and muted state read below describe the block just taken.
        EXPECT_EQ(vntp_neteq_get_audio(&in.nq, block.data(), 480, &mode, now), 0);
        r.out.insert(r.out.end(), block.begin(), block.end());
        r.frame_ts.push_back(vntp_neteq_frame_timestamp(&in.nq));
        r.modes.push_back(mode);
        r.target_ms.push_back(vntp_neteq_target_level_ms(&in.nq));
        r.muted.push_back(vntp_neteq_output_muted(&in.nq));
    }
    return r;
}

int max_step(const std::vector<int16_t> &v, size_t from, size_t to)
{
    // The subtraction is done in int, so a full swing from -32768 to 32767 gives 65535 without
    // overflow. Starting at 1 or later keeps i - 1 inside the vector.
    int m = 0;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < v.size(); i++) m = std::max(m, std::abs(v[i] - v[i - 1]));
    return m;
}

// FFmpeg's astats "Max difference" (largest step between neighbouring samples) of s16 mono audio.
double ffmpeg_max_difference(const std::vector<int16_t> &pcm, size_t from)
{
    vntp_test::TempDir dir;
    // The samples are written as they lie in memory and read back as s16le, which relies on a
    // little-endian host. from must not exceed the number of samples.
    std::vector<uint8_t> raw(reinterpret_cast<const uint8_t *>(pcm.data() + from),
                             reinterpret_cast<const uint8_t *>(pcm.data() + pcm.size()));
    EXPECT_TRUE(vntp_test::writeFile(dir.file("a.raw"), raw));
    // ffmpeg prints the filter's report to stderr, so that stream is joined to the captured
    // output.
    std::string out = vntp_test::run(std::string(VNTP_FFMPEG) + " -hide_banner -nostats -f s16le -ar 48000 -ac 1 -i '" +
                                     dir.file("a.raw") + "' -af astats=metadata=0 -f null - 2>&1");
    size_t at = out.find("Max difference:");
    EXPECT_NE(at, std::string::npos) << out;
    // 15 is the length of the search text, so atof starts at the number behind it. Without a
    // report the result is 1e9, and the EXPECT above has already failed the test.
    return at == std::string::npos ? 1e9 : std::atof(out.c_str() + at + 15);
}

struct Signal {
    const char *name;
    std::vector<int16_t> pcm;
};

// espeak-ng speech turned into 48 kHz s16 mono by sox (without dither, so runs repeat), repeated to n samples.
std::vector<int16_t> espeak_speech(size_t n)
{
    vntp_test::TempDir dir;
    std::string wav = dir.file("s.wav"), raw = dir.file("s.raw");
    int st = 0;
    // The two programs are joined with &&, so st is 0 only if both succeed.
    vntp_test::run(std::string(VNTP_ESPEAK) + " -w '" + wav +
                       "' 'The quick brown fox jumps over the lazy dog while the camera streams its audio.' && " +
                       VNTP_SOX + " '" + wav + "' -D -r 48000 -b 16 -c 1 -e signed-integer -t raw '" + raw + "'",
                   &st);
    EXPECT_EQ(st, 0);
    std::vector<uint8_t> b = vntp_test::readFile(raw);
    std::vector<int16_t> one(b.size() / 2), v(n);
    // An empty result must reach neither memcpy nor the modulo below, where it would divide by
    // zero. The test has then failed, and v stays all zeros.
    if (!one.empty()) memcpy(one.data(), b.data(), one.size() * 2);
    EXPECT_GT(one.size(), 48000u);
    for (size_t i = 0; i < n && !one.empty(); i++) v[i] = one[i % one.size()];
    return v;
}

std::vector<Signal> signals(size_t n) { return {{"tone", nqtest::tone(440, n)}, {"speech", espeak_speech(n)}}; }

TEST(NetEqTimeline, SteadyArrivalSettlesToAConstantDelaySampleForSample)
{
    for (const Signal &s : signals(48000 * 12)) {
        Instance in;
        // Packets arrive 5 ms after a pull and so go in at the next one: packet k arrives at 20k +
        // 5 ms and is inserted at 20k + 10 ms. The spacing never varies, which gives the buffer no
        // reason to change its delay.
        Trace r = play(
            in, s.pcm, 960, 1000, [](int k) { return int64_t(k) * 20000 + 5000; }, [](int) { return false; });
        // Settled after 3 s: no concealment, no stretching, and every block is the input shifted by one constant.
        const int settle = 300;
        // In samples: those pulled so far minus the position of the block in the source. If block
        // 300, at 144000, carried timestamp 139200, the delay would be 4800 samples, or 100 ms.
        int64_t delay = int64_t(settle) * 480 - int64_t(r.frame_ts[settle]);
        for (int b = settle; b < 1000; b++) {
            ASSERT_EQ(r.modes[size_t(b)], uint32_t(VNTP_NQ_MODE_NORMAL)) << s.name << " block " << b;
            ASSERT_EQ(int64_t(b) * 480 - int64_t(r.frame_ts[size_t(b)]), delay) << s.name << " block " << b;
            // The timestamp doubles as the index into the source because the stream starts at 0,
            // so this checks both the audio and the time reported for it.
            for (int i = 0; i < 480; i++)
                ASSERT_EQ(r.out[size_t(b) * 480 + size_t(i)], s.pcm[r.frame_ts[size_t(b)] + size_t(i)])
                    << s.name << " block " << b << " sample " << i;
        }
        vntp_nestat_lifetime_s lt = in.life();
        EXPECT_EQ(lt.interruption_count, 0);
        EXPECT_GT(delay, 0);
        // 9600 samples, which is 200 ms.
        EXPECT_LT(delay, 48 * 200);
    }
}

// One damaged packet stamped ahead of the stream (but not so far it wraps to behind) is kept
// out of the arrival history, where it would become the newest and earliest arrival and make
// every real packet after it look late: the target would rise by as much, or the buffer would
// be sped through. Far ahead, it is not played either. Near ahead: one timestamp bit flipped.
TEST(NetEqTimeline, OnePacketStampedFarAheadLeavesTheDelayAlone)
{
    const std::vector<int16_t> pcm = nqtest::tone(440, size_t(48000) * 12);
    // From 8192 samples, 171 ms, up to 960 below half of the 32-bit range, past which a timestamp
    // would compare as behind. Packet 400 is stamped 384000, so the smallest step gives 392192,
    // 512 samples into the span of packet 408.
    const uint32_t aheads[] = {1u << 13, 1u << 14, 1u << 15, 6u * 48000u, 40u * 48000u, 1u << 30, (1u << 31) - 960u};
    for (uint32_t ahead : aheads) {
        Instance in;
        std::vector<int16_t> block(480);
        std::vector<uint32_t> frame_ts;
        std::vector<uint32_t> modes;
        std::vector<int32_t> target_ms;
        const int settle = 300;
        uint64_t removed_at_settle = 0;
        int k = 0;
        for (int b = 0; b < 1000; b++) {
            // Read before this block's pull, so acceleration during start-up is left out of the
            // comparison at the end.
            if (b == settle) removed_at_settle = in.life().removed_samples_for_acceleration;
            const int64_t now = int64_t(b) * 10000;
            for (; int64_t(k) * 20000 + 5000 <= now && size_t(k + 1) * 960 <= pcm.size(); k++) {
                const auto p = l16_payload(pcm, size_t(k) * 960, 960);
                const int64_t at = int64_t(k) * 20000 + 5000;
                EXPECT_EQ(
                    vntp_neteq_insert_packet(&in.nq, uint32_t(k * 960), uint16_t(k), p.data(), int32_t(p.size()), at),
                    0);
                // It follows the real packet at the same arrival time, with the same sequence
                // number and payload; only the timestamp differs. The return value is left
                // unchecked because the test is about the delay, not about whether the packet is
                // taken or refused.
                if (k == 400)  // its damaged copy, 8 s in
                    vntp_neteq_insert_packet(&in.nq, uint32_t(k * 960) + ahead, uint16_t(k), p.data(),
                                             int32_t(p.size()), at);
            }
            uint32_t mode = 0;
            ASSERT_EQ(vntp_neteq_get_audio(&in.nq, block.data(), 480, &mode, now), 0);
            frame_ts.push_back(vntp_neteq_frame_timestamp(&in.nq));
            modes.push_back(mode);
            target_ms.push_back(vntp_neteq_target_level_ms(&in.nq));
        }
        // The arrivals are steady: nothing after the settle calls for more delay.
        const int64_t delay = int64_t(settle) * 480 - int64_t(frame_ts[settle]);
        // The range covers blocks before and after the damaged packet, which goes in at block 801,
        // so any reaction to it shows as a change from the values at block 300.
        for (int b = settle; b < 1000; b++) {
            ASSERT_EQ(modes[size_t(b)], uint32_t(VNTP_NQ_MODE_NORMAL)) << "ahead " << ahead << ", block " << b;
            ASSERT_EQ(int64_t(b) * 480 - int64_t(frame_ts[size_t(b)]), delay) << "ahead " << ahead << ", block " << b;
            ASSERT_EQ(target_ms[size_t(b)], target_ms[settle]) << "ahead " << ahead << ", block " << b;
        }
        EXPECT_EQ(in.life().removed_samples_for_acceleration, removed_at_settle) << "ahead " << ahead;
    }
}

// A stream that restarts on a new time line (a flush, as the receiver does on a sender restart)
// comes back at the delay it had settled to, not on a near-empty buffer that time stretching
// would take seconds to refill: it is concealed until the buffer holds its target again.
TEST(NetEqTimeline, FlushedStreamComesBackAtItsSettledDelay)
{
    const std::vector<int16_t> pcm = nqtest::tone(440, size_t(48000) * 14);
    // As the receiver's lip sync sets it; a reset delay estimate alone starts over elsewhere.
    for (int32_t min_delay : {120, 200}) {
        Instance in;
        ASSERT_TRUE(vntp_dc_set_minimum_delay(&in.nq.decision.constraints, min_delay));
        const int flush_at = 800;  // block; the stream jumps 3 s ahead there
        const uint32_t jump = 3u * 48000u;
        std::vector<int64_t> arrive;          // by packet
        std::vector<int64_t> delay_us(1400);  // by block: now minus the arrival of what it plays
        std::vector<uint32_t> modes(1400), reported(1400), played(1400);
        std::vector<int32_t> refill(1400);
        std::vector<int16_t> block(480);
        int k = 0;
        for (int b = 0; b < 1400; b++) {
            const int64_t now = int64_t(b) * 10000;
            // Both steps come before this block's packets go in: the flush empties the buffer, and
            // the soft reset lets the delay logic start over on the new time line.
            if (b == flush_at) {
                vntp_neteq_flush(&in.nq);
                vntp_dl_soft_reset(&in.nq.decision);
            }
            for (; int64_t(k) * 20000 + 5000 <= now && size_t(k + 1) * 960 <= pcm.size(); k++) {
                const int64_t at = int64_t(k) * 20000 + 5000;
                // Recorded before the skip below, so that the index stays the packet number even
                // for a packet that is never inserted.
                arrive.push_back(at);
                // Leaves out exactly one packet, number 399, which arrives at 7985000 us, the last
                // arrival before the flush at 8000000.
                if (at >= int64_t(flush_at) * 10000 - 15000 && at < int64_t(flush_at) * 10000) continue;
                // Packet 400, the first after the flush, is stamped 384000 + 144000 = 528000.
                const uint32_t ts = uint32_t(k * 960) + (b >= flush_at ? jump : 0);
                const auto p = l16_payload(pcm, size_t(k) * 960, 960);
                ASSERT_EQ(vntp_neteq_insert_packet(&in.nq, ts, uint16_t(k), p.data(), int32_t(p.size()), at), 0);
            }
            uint32_t mode = 0;
            ASSERT_EQ(vntp_neteq_get_audio(&in.nq, block.data(), 480, &mode, now), 0);
            modes[size_t(b)] = mode;
            reported[size_t(b)] = vntp_neteq_frame_timestamp(&in.nq);
            refill[size_t(b)] = vntp_neteq_refilling(&in.nq);
            // The position that is really playing. The other call gives the reported time, which
            // may differ from it while the buffer refills, so both are recorded and compared at
            // the end.
            uint32_t ts = vntp_neteq_frame_timestamp_true(&in.nq);
            played[size_t(b)] = ts;
            // Back to the old time line, so that ts / 960 is a packet number again. A timestamp
            // still below the jump wraps to a huge value, falls outside arrive, and yields
            // INT64_MIN below.
            if (b >= flush_at) ts -= jump;
            // The arrival belongs to the packet's first sample, so the offset within the packet
            // comes off as well: 480 samples in are 480 * 1000 / 48 = 10000 us.
            delay_us[size_t(b)] =
                ts / 960 < arrive.size() ? now - arrive[ts / 960] - int64_t(ts % 960) * 1000 / 48 : INT64_MIN;
        }
        // Taken 100 ms before the flush, ahead of the skipped packet, so it is the delay of an
        // undisturbed stream.
        const int64_t settled = delay_us[size_t(flush_at) - 10];
        const int32_t target = vntp_neteq_target_level_ms(&in.nq);
        EXPECT_GE(settled, int64_t(target) * 1000 - 25000) << "minimum delay " << min_delay;
        // Concealed while it refills, at most for twice its target.
        int back = flush_at;
        while (back < 1400 && modes[size_t(back)] == uint32_t(VNTP_NQ_MODE_EXPAND)) back++;
        // In blocks of 10 ms with two to spare: a target of 120 ms allows 26 blocks and one of 200
        // ms allows 42.
        EXPECT_LE(back - flush_at, 2 * target / 10 + 2) << "minimum delay " << min_delay;
        // Then at its settled delay again, from the first block played on.
        for (int b = back; b < 1400; b++)
            ASSERT_NEAR(delay_us[size_t(b)], settled, 25000) << "minimum delay " << min_delay << ", block " << b;
        // The reported time is that of what plays, except where the refill is flagged.
        EXPECT_EQ(refill[size_t(flush_at)], 1) << "minimum delay " << min_delay;
        // The flag has to clear once the buffer is full again; if it stayed set, the comparison
        // below would be skipped for every block and prove nothing.
        EXPECT_EQ(refill[1399], 0) << "minimum delay " << min_delay;
        int flagged = 0;
        for (int b = flush_at; b < 1400; b++) {
            flagged += refill[size_t(b)];
            if (!refill[size_t(b)]) {
                ASSERT_EQ(reported[size_t(b)], played[size_t(b)]) << "minimum delay " << min_delay << ", block " << b;
            }
        }
        std::printf("minimum delay %d: refill flagged on %d blocks, %d of them concealed\n", min_delay, flagged,
                    back - flush_at);
    }
}

TEST(NetEqTimeline, ScriptedLossIsConcealedOncePerLoss)
{
    for (const Signal &s : signals(48000 * 21)) {
        Instance in;
        // Starts with packet 67, after more than a second of clean stream, and then takes every
        // twentieth. With 19 good packets between losses, each gap is concealed on its own.
        auto drop = [](int k) { return k > 50 && k % 20 == 7; };  // 5 %, isolated
        int lost = 0;
        // 1020 packets are 20.4 s of audio against 20.5 s of pulls. The losses among them run from
        // 67 to 1007, so lost is 48; the next one, 1027, would come too late to count.
        for (int k = 0; k < 1020; k++) lost += drop(k);  // packets due to play before the last pull
        Trace r = play(
            in, s.pcm, 960, 2050, [](int k) { return int64_t(k) * 20000 + 5000; }, drop);
        vntp_nestat_lifetime_s lt = in.life();
        // One event per loss. A concealment period longer than a block can leave a block of
        // surplus that plays as "normal" in between, which splits that loss into two events.
        EXPECT_GE(lt.concealment_events, uint64_t(lost)) << s.name;
        // With 48 losses up to 52 events pass, since 48 / 10 rounds down to 4.
        EXPECT_LE(lt.concealment_events, uint64_t(lost) + uint64_t(lost) / 10) << s.name;
        // Each lost packet is 960 samples, so 48 losses must have between 23040 and 92160 samples
        // concealed.
        EXPECT_GE(lt.concealed_samples, uint64_t(lost) * 960 / 2) << s.name;
        EXPECT_LE(lt.concealed_samples, uint64_t(lost) * 960 * 2) << s.name;
        EXPECT_EQ(lt.interruption_count, 0);
        // No click: the output never steps by more than twice what the source does.
        double src_step = ffmpeg_max_difference(s.pcm, 0);
        // Measured from 1 s on, so that the change from silence to sound at the start is not taken
        // for a click.
        EXPECT_LE(ffmpeg_max_difference(r.out, 48000), src_step * 2) << s.name;
        // Ties the plain loop to ffmpeg's figure, so that an error in either measurement shows up.
        EXPECT_EQ(max_step(r.out, 48000, r.out.size()), int(ffmpeg_max_difference(r.out, 48000)));
    }
}

TEST(NetEqTimeline, TargetDelayFollowsJitterUpAndBack)
{
    std::vector<int16_t> pcm = nqtest::tone(440, size_t(48000) * 152);
    Instance in;
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> jit(-40000, 40000);
    std::vector<int64_t> arrive(7600);
    for (int k = 0; k < 7600; k++) {
        int64_t send = int64_t(k) * 20000;
        bool jittery = k >= 500 && k < 1500;  // 10 s .. 30 s
        // The extra delay is 0 to 80 ms, never negative, so a packet cannot arrive before it is
        // sent. With 20 ms between packets that is enough for some to overtake others, which play
        // sorts out.
        arrive[size_t(k)] = send + 5000 + (jittery ? 40000 + jit(rng) : 0);
    }
    auto drop = [](int k) { return k > 50 && k % 20 == 7; };
    Trace r = play(
        in, pcm, 960, 15000, [&](int k) { return arrive[size_t(k)]; }, drop);
    // Calm until 10 s, jitter until 30 s, then the histograms forget it over about two minutes.
    int32_t calm = r.target_ms[999], jittery = r.target_ms[2999], after = r.target_ms[14999];
    // The samples are taken at the last block of each phase: 999 is just under 10 s, 2999 under 30
    // s and 14999 under 150 s. The target must rise by at least 40 ms and end within 20 ms of the
    // calm level.
    EXPECT_GE(jittery, calm + 40) << calm << " " << jittery;
    EXPECT_LE(after, calm + 20) << after;
    // Loss and jitter together never produce a click.
    EXPECT_LE(ffmpeg_max_difference(r.out, 48000), ffmpeg_max_difference(pcm, 0) * 2);
}

TEST(NetEqTimeline, DriftingSenderClockIsAbsorbedByStretching)
{
    for (double rate : {1.01, 0.99}) {
        // Two seconds more than the 40 s pulled, because at a rate of 1.01 the sender delivers
        // 40.4 s of audio in that time.
        std::vector<int16_t> pcm = espeak_speech(size_t(48000) * 42);
        Instance in;
        const double period = 20000.0 / rate;  // a fast sender delivers 20 ms of audio more often
        Trace r = play(
            in, pcm, 960, 4000, [&](int k) { return int64_t(k * period) + 5000; }, [](int) { return false; });
        vntp_nestat_lifetime_s lt = in.life();
        // One percent of 40 s is 19200 samples, of which at least 15360 must be made up for.
        const double drift_samples = 40.0 * 48000 * std::abs(rate - 1.0);
        // A fast sender leaves a surplus that can only be taken out. A slow one leaves a shortage,
        // which may be filled by stretching or by concealment, so both are added up.
        if (rate > 1) EXPECT_GE(double(lt.removed_samples_for_acceleration), 0.8 * drift_samples);
        else EXPECT_GE(double(lt.inserted_samples_for_deceleration + lt.concealed_samples), 0.8 * drift_samples);
        int32_t target = vntp_neteq_target_level_ms(&in.nq);
        int32_t depth = vntp_neteq_packet_buffer_ms(&in.nq) + vntp_neteq_sync_buffer_ms(&in.nq);
        // The depth is the packets still waiting plus the audio already decoded. If the drift were
        // not taken up, a fast sender would add 400 ms to it over the run.
        EXPECT_LE(depth, target + 80) << rate;
        EXPECT_EQ(lt.interruption_count, 0) << rate;
    }
}

// 10 ms packets, all in time, over a buffer the lowered minimum delay leaves too deep: the surplus
// is taken out by acceleration alone. Accelerating one packet leaves less than a block, which
// must not be made up by concealing while the next packets wait.
TEST(NetEqTimeline, SurplusOfTenMsPacketsIsAcceleratedAwayWithoutConcealment)
{
    for (const Signal &s : signals(48000 * 12)) {
        Instance in;
        ASSERT_TRUE(vntp_dc_set_minimum_delay(&in.nq.decision.constraints, 200));
        // 12 s of signal give 1200 packets and 11 s of pulls use fewer, which is why the insert
        // loop needs no check against the end of the signal.
        const int lower_at = 500, blocks = 1100;
        std::vector<int16_t> block(480);
        std::vector<uint32_t> modes(blocks);
        int32_t depth_lowered = 0;
        uint64_t concealed_lowered = 0;
        int k = 0;
        for (int b = 0; b < blocks; b++) {
            const int64_t now = int64_t(b) * 10000;
            // The baselines are read before this block's packets and pull, so concealment during
            // start-up does not count against the phase under test.
            if (b == lower_at) {
                ASSERT_TRUE(vntp_dc_set_minimum_delay(&in.nq.decision.constraints, 0));
                depth_lowered = vntp_neteq_packet_buffer_ms(&in.nq) + vntp_neteq_sync_buffer_ms(&in.nq);
                concealed_lowered = in.life().concealed_samples;
            }
            for (; int64_t(k) * 10000 + 5000 <= now; k++) {
                const auto p = l16_payload(s.pcm, size_t(k) * 480, 480);
                ASSERT_EQ(vntp_neteq_insert_packet(&in.nq, uint32_t(k * 480), uint16_t(k), p.data(), int32_t(p.size()),
                                                   int64_t(k) * 10000 + 5000),
                          0);
            }
            uint32_t mode = 0;
            ASSERT_EQ(vntp_neteq_get_audio(&in.nq, block.data(), 480, &mode, now), 0);
            modes[size_t(b)] = mode;
        }
        // Shows that there was something to remove; with a shallow buffer the checks below would
        // pass without any acceleration.
        EXPECT_GE(depth_lowered, 80) << s.name;
        EXPECT_EQ(std::count(modes.begin() + lower_at, modes.end(), uint32_t(VNTP_NQ_MODE_EXPAND)), 0) << s.name;
        vntp_nestat_lifetime_s lt = in.life();
        EXPECT_EQ(lt.concealed_samples, concealed_lowered) << s.name;
        const int32_t target = vntp_neteq_target_level_ms(&in.nq);
        const int32_t depth = vntp_neteq_packet_buffer_ms(&in.nq) + vntp_neteq_sync_buffer_ms(&in.nq);
        EXPECT_LE(depth, target + 40) << s.name << " " << target;
        // At least 80 % of the drop in depth must come from acceleration. A fall from 200 to 80 ms
        // is 5760 samples, so 4608 would have to be removed.
        EXPECT_GE(int64_t(lt.removed_samples_for_acceleration), int64_t(48) * (depth_lowered - depth) * 8 / 10)
            << s.name;
    }
}

TEST(NetEqTimeline, LongLossEndsInMutedZerosWithAdvancingTimestamp)
{
    std::vector<int16_t> pcm = nqtest::tone(440, 48000 * 2);
    Instance in;
    // Only packets 0 to 49, the first second, are delivered; the remaining three seconds of pulls
    // have nothing new to play.
    Trace r = play(
        in, pcm, 960, 400, [](int k) { return int64_t(k) * 20000 + 5000; }, [](int k) { return k >= 50; });
    ASSERT_EQ(r.muted.back(), 1);
    // The assertion above guarantees that a 1 exists, so find cannot return the end. The limit of
    // 200 blocks means muted within 2 s of the start, about one second after the last packet.
    int first_muted = int(std::find(r.muted.begin(), r.muted.end(), 1) - r.muted.begin());
    EXPECT_LT(first_muted, 200);
    // Starts one block later, since the first block reported as muted is not required to be silent
    // throughout. From there on muting must hold, and time must still advance by a full block per
    // pull.
    for (size_t b = size_t(first_muted) + 1; b < r.muted.size(); b++) {
        ASSERT_EQ(r.muted[b], 1);
        ASSERT_EQ(r.frame_ts[b] - r.frame_ts[b - 1], 480u);
        for (int i = 0; i < 480; i++) ASSERT_EQ(r.out[b * 480 + size_t(i)], 0);
    }
}

}  // namespace
