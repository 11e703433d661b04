// Jitter-buffer building blocks: containers, routines, statistics, noise
// estimate, packet buffer, arrival history, delay manager and decision logic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "vntp_tools.h"

extern "C" {
#include "neteq/vntp_nq_arrival.h"
#include "neteq/vntp_nq_bgn.h"
#include "neteq/vntp_nq_decision.h"
#include "neteq/vntp_nq_delay.h"
#include "neteq/vntp_nq_dsp.h"
#include "neteq/vntp_nq_packet_buffer.h"
#include "neteq/vntp_nq_stats.h"
#include "neteq/vntp_nq_vector.h"
}

namespace {

std::vector<int16_t> tone(double hz, int n, double amp, int fs = 48000)
{
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) v[size_t(i)] = int16_t(std::lround(amp * std::sin(2 * M_PI * hz * i / fs)));
    return v;
}

TEST(NetEqSyncBuffer, HoldsOneSecondAndEightyAndCountsOverruns)
{
    vntp_syncbuf_s sb;
    ASSERT_EQ(vntp_syncbuf_init(&sb, 1, 48000), 0);
    EXPECT_EQ(vntp_syncbuf_size(&sb), 51840);
    EXPECT_EQ(vntp_syncbuf_future_length(&sb), 0);
    std::vector<int16_t> a(1000, 7);
    ASSERT_EQ(vntp_syncbuf_push_back_interleaved(&sb, a.data(), 1000), 0);
    EXPECT_EQ(vntp_syncbuf_future_length(&sb), 1000);
    EXPECT_EQ(vntp_syncbuf_overrun_samples(&sb), 0u);
    // Fewer future samples than asked: nothing read, position kept.
    std::vector<int16_t> out(2000);
    EXPECT_EQ(vntp_syncbuf_get_next_interleaved(&sb, out.data(), 1001), 0);
    EXPECT_EQ(vntp_syncbuf_future_length(&sb), 1000);
    // Pushing more than the whole buffer keeps only the newest and loses the 1000 unplayed.
    std::vector<int16_t> big(60000);
    for (size_t i = 0; i < big.size(); i++) big[i] = int16_t(i % 3000);
    ASSERT_EQ(vntp_syncbuf_push_back_interleaved(&sb, big.data(), int32_t(big.size())), 0);
    EXPECT_EQ(vntp_syncbuf_size(&sb), 51840);
    EXPECT_EQ(vntp_syncbuf_overrun_samples(&sb), 1000u);
    EXPECT_EQ(vntp_syncbuf_at(&sb, 0, 51839), big.back());
    EXPECT_EQ(vntp_syncbuf_at(&sb, 0, 0), big[60000 - 51840]);
    vntp_syncbuf_destroy(&sb);
}

TEST(NetEqAudioVector, RefusesBeyondLimitAndKeepsContent)
{
    vntp_av_s v;
    ASSERT_EQ(vntp_av_init(&v, 10), 0);
    vntp_av_set(&v, 3, 42);
    EXPECT_EQ(vntp_av_extend(&v, VNTP_AV_MAX_SAMPLES), -1);
    EXPECT_EQ(v.alloc_failed, 1);
    EXPECT_EQ(vntp_av_size(&v), 10);
    EXPECT_EQ(vntp_av_at(&v, 3), 42);
    // Insert in the middle, then cross-fade: the tail blends into the appended samples.
    int16_t two[2] = {100, 200};
    ASSERT_EQ(vntp_av_insert_at(&v, two, 2, 4), 0);
    EXPECT_EQ(vntp_av_at(&v, 3), 42);
    EXPECT_EQ(vntp_av_at(&v, 4), 100);
    EXPECT_EQ(vntp_av_at(&v, 6), 0);
    vntp_av_destroy(&v);
}

TEST(NetEqDsp, DownsamplingAt48kNeeds1319Samples)
{
    std::vector<int16_t> in = tone(500, 1319, 8000), out(110);
    EXPECT_EQ(vntp_dsp_downsample_to_4khz(in.data(), 1318, 110, 48000, 1, out.data()), -1);
    EXPECT_EQ(vntp_dsp_downsample_to_4khz(in.data(), 1319, 110, 48000, 1, out.data()), 0);
    // Each output is the Q12 filter over the 7 inputs ending at 6 + 4 + 12 j (independent arithmetic).
    static const int h[7] = {1019, 390, 427, 440, 427, 390, 1019};
    for (int j = 0; j < 110; j++) {
        int64_t s = 2048;
        for (int k = 0; k < 7; k++) s += int64_t(h[k]) * in[size_t(6 + 4 + 12 * j - k)];
        EXPECT_EQ(out[size_t(j)], int16_t(std::clamp<int64_t>(s >> 12, -32768, 32767))) << j;
    }
}

// numpy's integer convolution with the Q12 tables, decimated, against the 4 kHz downsampler at every rate.
TEST(NetEqDsp, DownsamplingMatchesNumpyConvolution)
{
    vntp_test::TempDir dir;
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> d(-32768, 32767);
    for (int fs : {8000, 16000, 32000, 48000}) {
        const int f = fs / 4000, n = 124 * f;
        std::vector<int16_t> in(static_cast<size_t>(n));
        for (auto &x : in) x = int16_t(d(rng));
        for (int comp : {0, 1}) {
            std::vector<int16_t> out(110);
            const int outn = comp ? 100 : 110;
            ASSERT_EQ(vntp_dsp_downsample_to_4khz(in.data(), n, outn, fs, comp, out.data()), 0) << fs;
            std::vector<uint8_t> raw(reinterpret_cast<uint8_t *>(in.data()),
                                     reinterpret_cast<uint8_t *>(in.data() + n));
            ASSERT_TRUE(vntp_test::writeFile(dir.file("in.raw"), raw));
            std::string cmd = std::string(VNTP_TEST_PYTHON) +
                              " -c \"import numpy as np,sys\n"
                              "h={8000:[1229,1638,1229],16000:[614,819,1229,819,614],"
                              "32000:[584,512,625,667,625,512,584],48000:[1019,390,427,440,427,390,1019]}\n"
                              "dl={8000:2,16000:3,32000:4,48000:4}\n"
                              "fs=int(sys.argv[2]);c=int(sys.argv[3]);m=int(sys.argv[4]);t=h[fs];f=fs//4000\n"
                              "x=np.fromfile(sys.argv[1],dtype='<i2').astype(np.int64)\n"
                              "y=np.convolve(x,np.array(t,dtype=np.int64))\n"
                              "i=len(t)-1+(dl[fs] if c else 0)+f*np.arange(m)\n"
                              "print(' '.join(str(v) for v in np.clip((y[i]+2048)>>12,-32768,32767)))\" '" +
                              dir.file("in.raw") + "' " + std::to_string(fs) + " " + std::to_string(comp) + " " +
                              std::to_string(outn);
            int st = 0;
            std::string res = vntp_test::run(cmd, &st);
            ASSERT_EQ(st, 0) << res;
            std::vector<int> want;
            for (size_t pos = 0; pos < res.size();) {
                char *end = nullptr;
                long v = std::strtol(res.c_str() + pos, &end, 10);
                if (end == res.c_str() + pos) break;
                want.push_back(int(v));
                pos = size_t(end - res.c_str());
            }
            ASSERT_EQ(want.size(), size_t(outn)) << res;
            for (int j = 0; j < outn; j++) ASSERT_EQ(out[size_t(j)], want[size_t(j)]) << fs << " " << comp << " " << j;
        }
    }
}

TEST(NetEqDsp, RampReachesUnityAndStays)
{
    std::vector<int16_t> in(20000, 10000), out(20000);
    int32_t f = vntp_dsp_ramp_signal(in.data(), 20000, 0, 64, out.data());
    EXPECT_EQ(f, 16384);
    EXPECT_LT(out[100], 200);
    for (size_t i = 16385; i < out.size(); i++) ASSERT_EQ(out[i], 10000) << i;
    for (size_t i = 1; i < out.size(); i++) ASSERT_GE(out[i], out[i - 1]);
}

TEST(NetEqDsp, CrossFadeAndPeakDetectionEdges)
{
    std::vector<int16_t> a(10, 1000), b(10, 0), o(10);
    int16_t mix = 16384;
    vntp_dsp_cross_fade(a.data(), b.data(), 10, &mix, int16_t(16384 / 11), o.data());
    EXPECT_EQ(mix, 16384 - 10 * (16384 / 11));
    // Rising edge at the last usable position: midpoint value, odd index.
    int16_t data[6] = {1, 2, 3, 4, 10, 20};
    int32_t idx = -1;
    int16_t val = 0;
    vntp_dsp_peak_detection(data, 5, 1, 1, &idx, &val);
    EXPECT_EQ(idx, 9);
    EXPECT_EQ(val, 15);
}

TEST(NetEqDsp, AutoShiftCorrelationMatchesDirectSum)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> d(-32768, 32767);
    std::vector<int16_t> x(400);
    for (auto &s : x) s = int16_t(d(rng));
    std::vector<int32_t> out(20);
    const int16_t *s1 = x.data() + 200, *s2 = x.data() + 190;
    int32_t sc = vntp_cross_corr_auto_shift(s1, s2, 100, 20, -1, out.data());
    EXPECT_GT(sc, 0);
    for (int k = 0; k < 20; k++) {
        int64_t sum = 0;
        for (int i = 0; i < 100; i++) sum += (int64_t(s1[i]) * s2[i - k]) >> sc;
        EXPECT_EQ(out[size_t(k)], int32_t(sum)) << k;  // scaling keeps the sum inside 32 bits
    }
}

TEST(NetEqStats, InterruptionNeeds150Ms)
{
    for (int ms : {149, 150}) {
        vntp_nestat_s s;
        vntp_nestat_init(&s);
        vntp_nestat_decoded_output_played(&s);
        vntp_nestat_expanded_voice(&s, 48 * ms, 1);
        vntp_nestat_end_expand_event(&s, 48000);
        vntp_nestat_lifetime_s lt;
        vntp_nestat_get_lifetime(&s, &lt);
        EXPECT_EQ(lt.interruption_count, ms >= 150 ? 1 : 0) << ms;
        EXPECT_EQ(lt.total_interruption_duration_ms, ms >= 150 ? ms : 0);
    }
}

TEST(NetEqStats, CorrectionsAndNetworkFigures)
{
    vntp_nestat_s s;
    vntp_nestat_init(&s);
    vntp_nestat_expanded_voice(&s, 480, 1);  // before first play: not counted
    vntp_nestat_received_packet(&s);
    vntp_nestat_lifetime_s lt;
    vntp_nestat_get_lifetime(&s, &lt);
    EXPECT_EQ(lt.concealed_samples, 0u);
    EXPECT_EQ(lt.jitter_buffer_packets_received, 1u);
    vntp_nestat_decoded_output_played(&s);
    vntp_nestat_expanded_voice(&s, 1000, 1);
    vntp_nestat_expanded_voice_correction(&s, -300);
    vntp_nestat_expanded_voice(&s, 200, 0);  // cancelled by the pending correction
    vntp_nestat_get_lifetime(&s, &lt);
    EXPECT_EQ(lt.concealed_samples, 1000u);
    vntp_nestat_expanded_voice(&s, 200, 0);
    vntp_nestat_get_lifetime(&s, &lt);
    EXPECT_EQ(lt.concealed_samples, 1100u);
    vntp_nestat_network_s net;
    vntp_nestat_get_network(&s, &net);
    EXPECT_EQ(net.mean_waiting_time_ms, -1);
    EXPECT_EQ(net.median_waiting_time_ms, -1);
    for (int w : {10, 40, 20, 30}) vntp_nestat_store_waiting_time(&s, w);
    vntp_nestat_get_network(&s, &net);
    EXPECT_EQ(net.median_waiting_time_ms, 25);
    EXPECT_EQ(net.min_waiting_time_ms, 10);
    EXPECT_EQ(net.max_waiting_time_ms, 40);
    EXPECT_EQ(net.mean_waiting_time_ms, 25);
}

TEST(NetEqBackgroundNoise, UninitialisedUntilFlatQuietStretch)
{
    vntp_bgn_s b;
    ASSERT_EQ(vntp_bgn_init(&b, 1), 0);
    vntp_amv_s a;
    ASSERT_EQ(vntp_amv_init(&a, 1), 0);
    std::vector<int16_t> loud = tone(300, 512, 20000);
    vntp_amv_push_back_interleaved(&a, loud.data(), 512);
    int32_t th0 = b.channel[0].energy_update_threshold;
    for (int i = 0; i < 5; i++) EXPECT_EQ(vntp_bgn_update(&b, &a), 0);
    EXPECT_EQ(vntp_bgn_initialized(&b), 0);
    EXPECT_EQ(vntp_bgn_energy(&b, 0), 2500);
    EXPECT_GT(b.channel[0].energy_update_threshold, th0);
    std::vector<int16_t> rnd(256, 0), gen(8 + 100);
    vntp_bgn_generate(&b, rnd.data(), 0, 100, gen.data());
    for (int i = 0; i < 100; i++) ASSERT_EQ(gen[size_t(8 + i)], 0);
    // All zeros: stops at a non-positive autocorrelation.
    vntp_amv_zeros(&a, 512);
    EXPECT_EQ(vntp_bgn_update(&b, &a), 0);
    // Quiet white noise is flat: the model is saved.
    std::mt19937 rng(3);
    std::normal_distribution<double> nd(0, 200);
    std::vector<int16_t> q(512);
    for (auto &x : q) x = int16_t(std::lround(nd(rng)));
    vntp_amv_clear(&a);
    vntp_amv_push_back_interleaved(&a, q.data(), 512);
    EXPECT_EQ(vntp_bgn_update(&b, &a), 1);
    EXPECT_EQ(vntp_bgn_initialized(&b), 1);
    EXPECT_NEAR(vntp_bgn_energy(&b, 0), 40000, 12000);
    vntp_amv_destroy(&a);
}

TEST(NetEqRandomVector, TableStatisticsAndSeed)
{
    const int16_t *t = vntp_randvec_table();
    static const int16_t first[16] = {2680, 5532, 441,    5520,  16170, -5146,  -1024, -8733,
                                      3115, 9598, -10380, -4959, -1280, -21716, 7133,  -1522};
    for (int i = 0; i < 16; i++) EXPECT_EQ(t[i], first[i]);
    double sum = 0, sq = 0;
    for (int i = 0; i < 256; i++) sum += t[i], sq += double(t[i]) * t[i];
    EXPECT_NEAR(std::sqrt(sq / 256), 8192, 20);
    EXPECT_NEAR(sum / 256, -660, 30);
    vntp_randvec_s r;
    vntp_randvec_init(&r);
    int16_t o[3];
    vntp_randvec_generate(&r, 3, o);
    EXPECT_EQ(o[0], t[10]);
    EXPECT_EQ(o[2], t[12]);
}

TEST(NetEqPacketBuffer, OrderDuplicatesOverflowAndDiscard)
{
    vntp_npb_s b;
    ASSERT_EQ(vntp_npb_init(&b, 200, 2048), 0);
    uint8_t p[4] = {1, 2, 3, 4};
    EXPECT_EQ(vntp_npb_insert(&b, 100, 2, p, 4, 480), 0);
    EXPECT_EQ(vntp_npb_insert(&b, 4294967000u, 1, p, 4, 480), 0);
    EXPECT_EQ(vntp_npb_insert(&b, 100, 3, p, 4, 480), 0);  // duplicate dropped
    EXPECT_EQ(vntp_npb_num_packets(&b), 2);
    uint32_t ts = 0;
    ASSERT_EQ(vntp_npb_next_timestamp(&b, &ts), 0);
    EXPECT_EQ(ts, 4294967000u);
    EXPECT_EQ(vntp_npb_span_samples(&b, 0, 48000, 0), 396 + 480);
    uint8_t small[2];
    EXPECT_EQ(vntp_npb_pop(&b, nullptr, small, 2, nullptr), VNTP_NPB_NO_ROOM);
    EXPECT_EQ(vntp_npb_num_packets(&b), 2);
    EXPECT_EQ(vntp_npb_insert(&b, 5, 0, p, 2049, 480), VNTP_NPB_INVALID);

    vntp_npb_flush(&b);
    for (uint32_t t : {47999u, 48000u, 48001u}) vntp_npb_insert(&b, t, 0, p, 4, 1);
    EXPECT_EQ(vntp_npb_discard_old(&b, 48000, 240000), 1);
    ASSERT_EQ(vntp_npb_next_timestamp(&b, &ts), 0);
    EXPECT_EQ(ts, 48000u);
    EXPECT_EQ(vntp_npb_num_packets(&b), 2);

    vntp_npb_flush(&b);
    for (int i = 0; i < 200; i++) ASSERT_EQ(vntp_npb_insert(&b, uint32_t(i) * 480, 0, p, 4, 480), 0);
    EXPECT_EQ(vntp_npb_insert(&b, 200 * 480, 0, p, 4, 480), VNTP_NPB_FLUSHED);
    EXPECT_EQ(vntp_npb_num_packets(&b), 1);
    vntp_npb_destroy(&b);
}

TEST(NetEqArrivalHistory, ReorderedPacketStaysOutOfTheRings)
{
    vntp_arr_hist_s h;
    vntp_arr_hist_init(&h, 0);
    EXPECT_EQ(h.window_ms, 2000);
    vntp_arr_hist_set_sample_rate(&h, 48000);
    EXPECT_EQ(vntp_arr_hist_insert(&h, 0, 480, 0), 1);
    EXPECT_EQ(vntp_arr_hist_insert(&h, 960, 480, 20000), 1);
    int32_t min_count = h.min_ring.count, max_count = h.max_ring.count;
    EXPECT_EQ(vntp_arr_hist_max_delay_ms(&h), 0);
    // The packet between them arrives 300 ms late: stored, but neither ring sees it.
    EXPECT_EQ(vntp_arr_hist_insert(&h, 480, 480, 310000), 1);
    EXPECT_EQ(vntp_arr_hist_size(&h), 3);
    EXPECT_EQ(h.min_ring.count, min_count);
    EXPECT_EQ(h.max_ring.count, max_count);
    EXPECT_EQ(vntp_arr_hist_max_delay_ms(&h), 0);
    EXPECT_EQ(vntp_arr_hist_is_newest(&h, 960), 1);
    EXPECT_EQ(vntp_arr_hist_is_newest(&h, 480), 0);
    // Covered by a stored packet: rejected.
    EXPECT_EQ(vntp_arr_hist_insert(&h, 960, 480, 320000), 0);
    EXPECT_EQ(vntp_arr_hist_delay_ms(&h, 1440, 60000), 30);
}

// Packets of 1024 samples at 48 kHz, sent every 1024 / 48 ms and arriving 30 ms later, but
// where the case says otherwise. The delays expected are those of the schedule.
TEST(NetEqArrivalHistory, OneStampAheadIsRefusedAndABurstAfterALossIsTaken)
{
    auto sent_us = [](int k) { return int64_t(k) * 1024 * 1000000 / 48000; };
    // One packet's timestamp with bit 14 flipped (341 ms ahead): kept out, so the packets after
    // it stay on time instead of 341 ms late.
    {
        vntp_arr_hist_s h;
        vntp_arr_hist_init(&h, 2000);
        vntp_arr_hist_set_sample_rate(&h, 48000);
        for (int k = 0; k < 80; k++) {
            const uint32_t ts = uint32_t(k) * 1024;
            const int64_t at = sent_us(k) + 30000;
            if (k == 50) {
                EXPECT_EQ(vntp_arr_hist_insert(&h, ts ^ (1u << 14), 1024, at), 0);
                continue;
            }
            ASSERT_EQ(vntp_arr_hist_insert(&h, ts, 1024, at), 1) << "packet " << k;
            EXPECT_EQ(vntp_arr_hist_delay_ms(&h, ts, at), 0) << "packet " << k;
            EXPECT_EQ(vntp_arr_hist_is_newest(&h, ts), 1) << "packet " << k;
        }
    }
    // The network holds packets 40-60 and lets them go at once 100 ms after the last, less
    // 41-48: each after the gap leads the newest by more than its time, and they are taken from
    // the third on, into the history as it was (delays to the ms the history counts in).
    {
        vntp_arr_hist_s h;
        vntp_arr_hist_init(&h, 2000);
        vntp_arr_hist_set_sample_rate(&h, 48000);
        const int64_t burst = sent_us(60) + 30000 + 100000;
        for (int k = 0; k <= 60; k++) {
            if (k >= 41 && k <= 48) continue;
            const uint32_t ts = uint32_t(k) * 1024;
            const int64_t at = k < 40 ? sent_us(k) + 30000 : burst;
            const int32_t size = vntp_arr_hist_size(&h);
            const int taken = k < 49 || k >= 51;
            ASSERT_EQ(vntp_arr_hist_insert(&h, ts, 1024, at), taken) << "packet " << k;
            if (!taken) continue;
            EXPECT_EQ(vntp_arr_hist_size(&h), size + 1) << "packet " << k;
            EXPECT_NEAR(vntp_arr_hist_delay_ms(&h, ts, at), double(at - 30000 - sent_us(k)) / 1000, 1.0)
                << "packet " << k;
        }
    }
}

TEST(NetEqArrivalHistory, TimestampsUnwrapAcrossZero)
{
    vntp_arr_hist_s h;
    vntp_arr_hist_init(&h, 2000);
    vntp_arr_hist_set_sample_rate(&h, 48000);
    uint32_t t = 4294967295u - 479;
    for (int i = 0; i < 4; i++, t += 480) ASSERT_EQ(vntp_arr_hist_insert(&h, t, 480, int64_t(i) * 10000), 1);
    EXPECT_EQ(h.entries[3].rtp - h.entries[0].rtp, 1440);
    EXPECT_EQ(vntp_arr_hist_max_delay_ms(&h), 0);
}

TEST(NetEqDelayManager, HistogramSumsToQ30AfterEveryAdd)
{
    vntp_hist_s h;
    vntp_hist_init(&h, 100, 32745, 2);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> d(0, 99);
    for (int i = 0; i < 3000; i++) {
        vntp_hist_add(&h, i % 7 == 0 ? d(rng) : 0);
        int64_t s = std::accumulate(h.buckets, h.buckets + 100, int64_t(0));
        ASSERT_EQ(s, int64_t(1) << 30) << "after add " << i;
    }
}

TEST(NetEqDelayManager, StartsAt80AndFallSlewGives2MsPer20Ms)
{
    vntp_delay_mgr_s dm;
    vntp_delay_mgr_init(&dm);
    EXPECT_EQ(vntp_delay_mgr_target_ms(&dm), 80);
    // A manager that forgets at once: the target follows the last delay (300 ms, then 100 ms).
    vntp_delay_mgr_init_cfg(&dm, 1020054732, 0, 0, 0, 0, 0, 20);
    int64_t now = 1000000;
    vntp_delay_mgr_update(&dm, 290, 0, now);
    int32_t high = vntp_delay_mgr_target_ms(&dm);
    ASSERT_EQ(high, 300);
    vntp_delay_mgr_set_fall_slew(&dm, 100);
    vntp_delay_mgr_update(&dm, 90, 0, now);  // first update after setting the slew: no drop
    EXPECT_EQ(vntp_delay_mgr_target_ms(&dm), high);
    for (int i = 0; i < 20; i++) {
        now += 20000;
        int32_t before = vntp_delay_mgr_target_ms(&dm);
        vntp_delay_mgr_update(&dm, 90, 0, now);
        ASSERT_EQ(before - vntp_delay_mgr_target_ms(&dm), 2) << i;
    }
}

// Histograms that forget at once, and a reorder optimiser that weighs a lost packet as 100 ms
// of delay: the target is the larger of the underrun optimum (20 ms above the last in-order
// delay, 80 ms before any) and the reorder optimum (20 ms above the last reordered delay when
// that is less than 100 ms past the underrun optimum, else 20 ms). Reordered packets never move
// the underrun optimum.
TEST(NetEqDelayManager, TheLargerOfTheUnderrunAndReorderOptimaIsTheTarget)
{
    struct Step {
        int32_t delay_ms;
        bool reordered;
        int32_t target_ms;
    };
    const std::vector<std::vector<Step>> runs = {
        {{100, false, 120},  // underrun 120, reorder 20
         {190, true, 200},   // underrun 120, reorder 200 (80 ms past it)
         {300, true, 120},   // underrun 120, reorder 20: 300 is 180 ms past it
         {40, true, 120},    // underrun 120, reorder 60
         {50, false, 60}},   // underrun 60, reorder 20
        {{150, true, 160}},  // underrun none yet (80), reorder 160
        {{200, true, 80}},   // underrun none yet (80), reorder 20: 200 is 120 ms past it
    };
    for (size_t r = 0; r < runs.size(); r++) {
        vntp_delay_mgr_s dm;
        vntp_delay_mgr_init_cfg(&dm, 1020054732, 0, 0, 0, 1, 0, 1);
        int64_t now = 1000000;
        for (size_t i = 0; i < runs[r].size(); i++) {
            const Step &s = runs[r][i];
            now += 20000;
            vntp_delay_mgr_update(&dm, s.delay_ms, s.reordered, now);
            EXPECT_EQ(vntp_delay_mgr_target_ms(&dm), s.target_ms)
                << "run " << r << " step " << i << ": " << s.delay_ms << " ms" << (s.reordered ? " reordered" : "");
        }
    }
}

// The same manager behind the decision logic: a packet whose timestamp is older than the newest
// arrived is the reordered one. 20 ms packets at 48 kHz, each row one arrival.
TEST(NetEqDelayManager, ArrivalsOutOfOrderFeedOnlyTheReorderOptimum)
{
    vntp_dl_s dl;
    vntp_dl_init(&dl, 200, 0, 0);
    vntp_dl_set_sample_rate(&dl, 48000, 960);
    vntp_delay_mgr_init_cfg(&dl.delay_manager, 1020054732, 0, 0, 0, 1, 0, 1);
    struct Arrival {
        uint32_t ts;
        int64_t at_ms;
        int32_t delay_ms, target_ms;
    };
    const Arrival rows[] = {
        {960, 20, 0, 20},       // in order, on time
        {1920, 140, 100, 120},  // in order, 100 ms late: underrun 120
        {4800, 200, 100, 120},  // in order, 100 ms late
        {3840, 380, 300, 120},  // reordered, 300 ms late: lost rather than waited for (reorder 20)
        {9600, 400, 200, 220},  // in order, 200 ms late: underrun 220
        {8640, 420, 240, 260},  // reordered, 240 ms late: reorder 260
    };
    vntp_dl_packet_arrived(&dl, 48000, 0, 960, 0, 0);
    for (const Arrival &a : rows) {
        EXPECT_EQ(vntp_dl_packet_arrived(&dl, 48000, a.ts, 960, 0, a.at_ms * 1000), a.delay_ms) << "ts " << a.ts;
        EXPECT_EQ(vntp_dl_unlimited_target_level_ms(&dl), a.target_ms) << "ts " << a.ts;
    }
}

TEST(NetEqDelayConstraints, ClampAndLimits)
{
    vntp_dc_s dc;
    vntp_dc_init(&dc, 200, 0);
    vntp_dc_set_packet_audio_length(&dc, 20);
    EXPECT_EQ(vntp_dc_clamp(&dc, 5000), 3000);
    EXPECT_EQ(vntp_dc_set_minimum_delay(&dc, 100), 1);
    EXPECT_EQ(vntp_dc_set_maximum_delay(&dc, 50), 0);
    EXPECT_EQ(vntp_dc_set_maximum_delay(&dc, 400), 1);
    EXPECT_EQ(vntp_dc_clamp(&dc, 10), 100);
    EXPECT_EQ(vntp_dc_clamp(&dc, 1000), 400);
    EXPECT_EQ(vntp_dc_set_maximum_delay(&dc, 0), 1);
    EXPECT_EQ(vntp_dc_clamp(&dc, 1000), 1000);
}

// Decision-logic fixture: two packets arrived 10 ms apart, the expected packet
// is buffered and the playout position's delay is chosen through now.
struct Decision : ::testing::Test {
    vntp_dl_s dl;
    void SetUp() override
    {
        vntp_dl_init(&dl, 200, 0, 0);
        vntp_dl_set_sample_rate(&dl, 48000, 480);
        vntp_dl_packet_arrived(&dl, 48000, 0, 480, 0, 0);
        vntp_dl_packet_arrived(&dl, 48000, 480, 480, 0, 10000);
    }
    vntp_nq_status_s status(int32_t last_mode, int has_packet = 1)
    {
        vntp_nq_status_s s{};
        s.last_mode = last_mode;
        s.has_packet = has_packet;
        s.next_timestamp = s.target_timestamp = 960;
        s.expand_mute_factor = 16384;
        s.span_samples = s.span_samples_wait = 4800;
        return s;
    }
    // delay of timestamp 960 at now is now_ms - 20.
    int32_t decide(int32_t last_mode, int32_t delay_ms)
    {
        vntp_nq_status_s s = status(last_mode);
        return vntp_dl_get_decision(&dl, &s, int64_t(20 + delay_ms) * 1000);
    }
};

TEST_F(Decision, NoStretchInFirstFiveButFastAccelerateAtOnce)
{
    int32_t target = vntp_dl_target_level_ms(&dl);
    ASSERT_GT(target, 0);
    vntp_dl_s copy = dl;
    EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, 4 * (target + 20) + 10), VNTP_NQ_OP_FAST_ACCELERATE);
    dl = copy;
    for (int i = 0; i < 5; i++) EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, target + 30), VNTP_NQ_OP_NORMAL) << i;
    EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, target + 30), VNTP_NQ_OP_ACCELERATE);
    dl = copy;
    for (int i = 0; i < 5; i++) EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, 0), VNTP_NQ_OP_NORMAL) << i;
    EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, 0), VNTP_NQ_OP_PREEMPTIVE_EXPAND);
    EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, target + 5), VNTP_NQ_OP_NORMAL);
}

TEST_F(Decision, FailedStretchKeepsCountdownSuccessfulRestartsIt)
{
    int32_t target = vntp_dl_target_level_ms(&dl);
    for (int i = 0; i < 6; i++) decide(VNTP_NQ_MODE_NORMAL, target + 5);
    vntp_dl_s copy = dl;
    vntp_dl_set_prev_time_scale(&dl, 1);
    EXPECT_EQ(decide(VNTP_NQ_MODE_ACCELERATE_FAIL, target + 30), VNTP_NQ_OP_ACCELERATE);
    dl = copy;
    vntp_dl_set_prev_time_scale(&dl, 1);
    EXPECT_EQ(decide(VNTP_NQ_MODE_ACCELERATE_SUCCESS, target + 30), VNTP_NQ_OP_NORMAL);
    for (int i = 0; i < 4; i++) EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, target + 30), VNTP_NQ_OP_NORMAL) << i;
    EXPECT_EQ(decide(VNTP_NQ_MODE_NORMAL, target + 30), VNTP_NQ_OP_ACCELERATE);
}

TEST_F(Decision, EmptyBufferAlwaysExpands)
{
    for (int32_t m : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11}) {
        vntp_nq_status_s s = status(m, 0);
        EXPECT_EQ(vntp_dl_get_decision(&dl, &s, 30000), VNTP_NQ_OP_EXPAND) << m;
    }
    EXPECT_EQ(vntp_dl_get_decision(&dl, nullptr, 0), VNTP_NQ_OP_RESET);
}

TEST_F(Decision, FlushSetsLevelAndNonPositiveRateStillRecordsIt)
{
    EXPECT_EQ(vntp_dl_packet_arrived(&dl, 0, 1440, 480, 1, 30000), -1);
    EXPECT_EQ(dl.buffer_flush, 1);
    vntp_nq_status_s s = status(VNTP_NQ_MODE_NORMAL);
    s.span_samples = 9600;
    vntp_dl_get_decision(&dl, &s, 40000);
    EXPECT_EQ(vntp_dl_filtered_buffer_level(&dl), 9600);
    EXPECT_EQ(dl.buffer_flush, 0);
}

}  // namespace
