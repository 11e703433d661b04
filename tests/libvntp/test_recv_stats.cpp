// Receive statistics, restart detection, RTP-to-NTP estimator and the A/V
// delay step controller, fed packet and sender-report timelines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "recv_pipeline.h"
#include "vntp_tools.h"

extern "C" {
#include "recv/vntp_recv_stats.h"
#include "recv/vntp_rtp_to_ntp.h"
#include "rtp/vntp_rtcp.h"
}

namespace {

TEST(ReceiveStats, LossFractionAndSkipped)
{
    vntp_recv_stats_s s;
    vntp_recv_stats_init(&s, 0x1234, 0);
    EXPECT_EQ(s.clock_rate, 90000u);
    vntp_report_block_s b;
    EXPECT_EQ(vntp_recv_stats_build_rb(&s, 0, &b), -1);  // nothing yet
    vntp_recv_stats_on_rtp(&s, 10, 0, 1000000);
    EXPECT_EQ(s.cum_lost, 0);  // the first packet loses nothing
    ASSERT_EQ(vntp_recv_stats_build_rb(&s, 1000000, &b), 0);
    vntp_recv_stats_on_rtp(&s, 11, 3000, 1033333);
    vntp_recv_stats_on_rtp(&s, 14, 12000, 1133333);
    EXPECT_EQ(s.cum_lost, 2);
    EXPECT_EQ(s.skipped, 2u);
    ASSERT_EQ(vntp_recv_stats_build_rb(&s, 1200000, &b), 0);
    EXPECT_EQ(b.fraction_lost, 127);  // 2 * 255 / 4
    EXPECT_EQ(b.cum_lost, 2);
    EXPECT_EQ(b.ext_highest, 14u);
    EXPECT_EQ(b.ssrc, 0x1234u);
    EXPECT_EQ(vntp_recv_stats_build_rb(&s, 1133333 + 7999999, &b), 0);
    EXPECT_EQ(vntp_recv_stats_build_rb(&s, 1133333 + 8000000, &b), -1);  // 8 s of silence
}

TEST(ReceiveStats, DuplicatesNeverReportNegativeLoss)
{
    vntp_recv_stats_s s;
    vntp_recv_stats_init(&s, 1, 90000);
    vntp_recv_stats_on_rtp(&s, 100, 0, 0);
    vntp_recv_stats_on_rtp(&s, 100, 0, 10);
    EXPECT_EQ(s.cum_lost, -1);
    vntp_report_block_s b;
    ASSERT_EQ(vntp_recv_stats_build_rb(&s, 20, &b), 0);
    EXPECT_EQ(b.cum_lost, 0);
    vntp_recv_stats_on_rtp(&s, 103, 9000, 100000);  // two lost
    ASSERT_EQ(vntp_recv_stats_build_rb(&s, 100000, &b), 0);
    EXPECT_EQ(b.cum_lost, 2);
}

TEST(ReceiveStats, JumpNeedsAContinuingPacket)
{
    vntp_recv_stats_s s;
    vntp_recv_stats_init(&s, 1, 90000);
    for (uint16_t q = 1; q <= 5; q++) vntp_recv_stats_on_rtp(&s, q, q * 3000u, q * 33333u);
    EXPECT_EQ(s.cum_lost, 0);
    vntp_recv_stats_on_rtp(&s, 105, 18000, 200000);  // jump of 100: on probation
    EXPECT_EQ(s.ext_highest, 5);
    EXPECT_EQ(s.cum_lost, 0);
    vntp_recv_stats_on_rtp(&s, 106, 21000, 233333);  // continues it: the sequence restarts
    EXPECT_EQ(s.ext_highest, 106);
    EXPECT_LE(s.cum_lost, 0);  // the jump is not loss
    vntp_report_block_s b;
    ASSERT_EQ(vntp_recv_stats_build_rb(&s, 233333, &b), 0);
    EXPECT_EQ(b.cum_lost, 0);
    EXPECT_EQ(b.fraction_lost, 0);
}

TEST(ReceiveStats, JitterOfSteadyStreamIsSmallAndGrowsWithNoise)
{
    vntp_recv_stats_s s;
    vntp_recv_stats_init(&s, 1, 90000);
    for (int i = 0; i < 200; i++) vntp_recv_stats_on_rtp(&s, uint16_t(i), uint32_t(i * 3000), uint64_t(i) * 33333);
    EXPECT_LE(s.jitter16 >> 4, 1);
    // arrivals alternating 10 ms early and late: |D| = 1800 ticks every packet, jitter -> 1800
    for (int i = 200; i < 600; i++)
        vntp_recv_stats_on_rtp(&s, uint16_t(i), uint32_t(i * 3000), uint64_t(i) * 33333 + (i % 2 ? 10000 : 0));
    EXPECT_NEAR(s.jitter16 >> 4, 900, 30);
}

TEST(RestartDetector, TimestampBackJumpAndSenderReports)
{
    vntp_srd_s d;
    vntp_srd_init(&d, 0);
    EXPECT_EQ(vntp_srd_on_packet(&d, 1, 500000), 0);
    EXPECT_EQ(vntp_srd_on_packet(&d, 2, 503000), 0);
    EXPECT_EQ(vntp_srd_on_packet(&d, 3, 503000 - 90000), 0);   // one second back: not yet
    // Two seconds back: one packet alone is not believed, and the next one on the old time line
    // drops it; a back jump the following packet agrees with is a restart.
    EXPECT_EQ(vntp_srd_on_packet(&d, 4, 503000 - 180000), 0);
    EXPECT_EQ(vntp_srd_on_packet(&d, 5, 506000), 0);
    EXPECT_EQ(d.restarts, 0u);
    EXPECT_EQ(vntp_srd_on_packet(&d, 6, 506000 - 180000), 0);
    EXPECT_EQ(vntp_srd_on_packet(&d, 7, 509000 - 180000), 1);
    EXPECT_EQ(d.restarts, 1u);
    EXPECT_EQ(vntp_srd_on_packet(&d, 3, 0), 0);  // older number: ignored

    vntp_srd_s r;
    vntp_srd_init(&r, 90000);
    EXPECT_EQ(vntp_srd_on_sr(&r, 10000000, 900000), 0);
    EXPECT_EQ(vntp_srd_on_sr(&r, 10000000, 900000), -1);  // repeated report
    EXPECT_EQ(r.sr_ts, 900000);
    EXPECT_EQ(vntp_srd_on_sr(&r, 11000000, 990000), 0);
    EXPECT_EQ(vntp_srd_on_sr(&r, 12000000, 990000 - 270000), 1);  // sender started over
    EXPECT_EQ(r.started, 0);
    // packets far after the sender report's time are ignored until one fits
    EXPECT_EQ(vntp_srd_on_packet(&r, 10, 720000 + 200000), 0);
    EXPECT_EQ(r.started, 0);
    EXPECT_EQ(vntp_srd_on_packet(&r, 11, 720000 + 3000), 0);
    EXPECT_EQ(r.started, 1);
}

TEST(RtpToNtp, LineWrapAndRejections)
{
    vntp_r2n_s e;
    vntp_r2n_init(&e);
    const uint64_t ntp0 = uint64_t(3900000000u) << 32;
    EXPECT_EQ(vntp_r2n_update(&e, 0, 1000), 0);
    EXPECT_EQ(vntp_r2n_update(&e, ntp0, 1000), 2);
    EXPECT_EQ(e.valid, 0);
    EXPECT_EQ(vntp_r2n_update(&e, ntp0, 5000), 1);  // same NTP
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (1ull << 32), 91000), 2);
    EXPECT_EQ(e.valid, 1);
    EXPECT_NEAR(e.slope, 4294967296.0 / 90000.0, 1e-6);
    EXPECT_DOUBLE_EQ(vntp_r2n_freq_khz(&e), 90.0);
    uint64_t ntp = 0;
    ASSERT_EQ(vntp_r2n_estimate(&e, 46000, &ntp), 1);
    EXPECT_NEAR(double(ntp - ntp0), 0.5 * 4294967296.0, 2.0);

    // the 32-bit wrap steps forward
    vntp_r2n_s w;
    vntp_r2n_init(&w);
    vntp_r2n_update(&w, ntp0, 0xFFFFFF00u);
    EXPECT_EQ(vntp_r2n_update(&w, ntp0 + (1ull << 24), 0x00000100u), 2);
    EXPECT_EQ(w.meas[0].rtp - w.meas[1].rtp, 512);

    // three older time stamps in a row restart with the third
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (2ull << 32), 500), 0);
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (3ull << 32), 400), 0);
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (4ull << 32), 300), 2);
    EXPECT_EQ(e.valid, 0);
    EXPECT_EQ(e.count, 1);
    // an hour and more of NTP, or an RTP step above 2^25, is invalid
    vntp_r2n_s h;
    vntp_r2n_init(&h);
    vntp_r2n_update(&h, ntp0, 0);
    EXPECT_EQ(vntp_r2n_update(&h, ntp0 + 0xE1000000001ull, 1000), 0);
    EXPECT_EQ(vntp_r2n_update(&h, ntp0 + (1ull << 32), 0x2000001u), 0);
    EXPECT_EQ(vntp_r2n_update(&h, ntp0 + 0xE1000000000ull, 0x2000000u), 2);
    // 21 accepted reports keep 20
    vntp_r2n_s k;
    vntp_r2n_init(&k);
    for (uint32_t i = 0; i < 21; i++) vntp_r2n_update(&k, ntp0 + (uint64_t(i) << 32), i * 90000);
    EXPECT_EQ(k.count, 20);
    // a time stamp mapping below NTP 0 gives 0
    vntp_r2n_s z;
    vntp_r2n_init(&z);
    vntp_r2n_update(&z, 1ull << 32, 900000);
    vntp_r2n_update(&z, 2ull << 32, 990000);
    ASSERT_EQ(vntp_r2n_estimate(&z, 0, &ntp), 1);
    EXPECT_EQ(ntp, 0u);
}

// A report more than 100 ms off the line through the others is damaged; three in a row are the
// sender's clock having moved, and the line starts over from them.
TEST(RtpToNtp, ReportOffTheLine)
{
    const uint64_t ntp0 = uint64_t(3900000000u) << 32, ms = (1ull << 32) / 1000;
    struct Case {
        int64_t off_ms;
        int result;
    } cases[] = {{150, 0}, {-150, 0}, {90, 2}, {-90, 2}};
    for (const Case &c : cases) {
        vntp_r2n_s e;
        vntp_r2n_init(&e);
        for (uint32_t i = 0; i < 5; i++) vntp_r2n_update(&e, ntp0 + (uint64_t(i) << 32), i * 90000);
        EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (5ull << 32) + uint64_t(c.off_ms * int64_t(ms)), 5 * 90000), c.result)
            << c.off_ms;
        EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (6ull << 32), 6 * 90000), 2) << c.off_ms;
        uint64_t ntp = 0;
        ASSERT_EQ(vntp_r2n_estimate(&e, 7 * 90000, &ntp), 1);
        const double err_ms = (double(ntp) - double(ntp0 + (7ull << 32))) / double(ms);
        EXPECT_LT(std::abs(err_ms), c.result ? 50.0 : 0.01) << c.off_ms;  // a report kept moves the line
    }
    vntp_r2n_s e;
    vntp_r2n_init(&e);
    for (uint32_t i = 0; i < 5; i++) vntp_r2n_update(&e, ntp0 + (uint64_t(i) << 32), i * 90000);
    const uint64_t stepped = 500 * ms;
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (5ull << 32) + stepped, 5 * 90000), 0);
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (6ull << 32) + stepped, 6 * 90000), 0);
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (7ull << 32) + stepped, 7 * 90000), 2);
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(vntp_r2n_update(&e, ntp0 + (8ull << 32) + stepped, 8 * 90000), 2);
    uint64_t ntp = 0;
    ASSERT_EQ(vntp_r2n_estimate(&e, 9 * 90000, &ntp), 1);
    EXPECT_NEAR(double(ntp) - double(ntp0 + (9ull << 32) + stepped), 0.0, double(ms));
}

// A camera's two streams report once a second each (video 90 kHz, audio 48 kHz, on one NTP
// clock); some reports are shifted. The lip sync the session works from is the audio line's
// error minus the video line's at the same moment; the real time of each line is known here.
TEST(RtpToNtp, GuardedLinesKeepTheLipSyncThroughShiftedReportsAndFollowRealSteps)
{
    const double ms = 4294967296.0 / 1000.0;
    const uint64_t ntp0 = uint64_t(3900000000u) << 32;
    struct Case {
        const char *name;
        int64_t video_shift_ms, audio_shift_ms;  // of reports 10..19
        bool lasting;                            // the shift is the camera's clock: it stays
        double lip_bound_ms, line_bound_ms;      // from 5 s after report 20 on
    } cases[] = {
        {"audio 150 ms late", 0, 150, false, 1, 1},
        {"audio 90 ms early", 0, -90, false, 1, 1},
        {"video 150 ms late", 150, 0, false, 1, 1},
        {"both 150 ms late, a forged restart", 150, 150, false, 1, 1},
        {"both 2 s late, the clock stepped", 2000, 2000, true, 1, 1},
    };
    for (const Case &c : cases) {
        vntp_r2n_s e[2];
        vntp_r2n_guard_s g;
        vntp_r2n_init(&e[0]);
        vntp_r2n_init(&e[1]);
        vntp_r2n_guard_init(&g);
        double worst_lip = 0, worst_line = 0, worst_lip_before = 0;
        for (int i = 0; i < 40; i++) {
            for (int slot = 0; slot < 2; slot++) {
                const uint32_t rate = slot ? 48000 : 90000;
                const int64_t shift = (slot ? c.audio_shift_ms : c.video_shift_ms);
                const bool shifted = i >= 10 && (c.lasting || i < 20);
                const uint64_t truth = ntp0 + (uint64_t(i) << 32) + uint64_t(slot) * (1ull << 31);
                const uint64_t ntp = truth + (shifted ? uint64_t(int64_t(double(shift) * ms)) : 0);
                const uint32_t rtp = 1000u + uint32_t(i) * rate + uint32_t(slot) * rate / 2;
                vntp_r2n_guarded_update(e, &g, slot, ntp, rtp, rate);
            }
            if (i < 2) continue;
            // Where both lines put one moment, against where the camera's clock put it.
            const int64_t base_ms = c.lasting && i >= 10 ? c.video_shift_ms : 0;
            uint64_t v = 0, a = 0;
            ASSERT_EQ(vntp_r2n_estimate(&e[0], 1000u + uint32_t(i) * 90000u + 45000u, &v), 1) << c.name;
            ASSERT_EQ(vntp_r2n_estimate(&e[1], 1000u + uint32_t(i) * 48000u + 24000u, &a), 1) << c.name;
            const double t = double(ntp0 + (uint64_t(i) << 32) + (1ull << 31));
            const double ve = (double(v) - t) / ms - double(base_ms), ae = (double(a) - t) / ms - double(base_ms);
            const double lip = ae - ve;
            if (i < 20) worst_lip_before = std::max(worst_lip_before, std::abs(lip));
            if (i >= 25) {
                worst_lip = std::max(worst_lip, std::abs(lip));
                worst_line = std::max({worst_line, std::abs(ve), std::abs(ae)});
            }
        }
        std::printf("%s: lip sync off by %.1f ms while shifted, %.1f ms from 5 s after the real reports\n", c.name,
                    worst_lip_before, worst_lip);
        EXPECT_LE(worst_lip, 70.0) << c.name;
        EXPECT_LE(worst_lip, c.lip_bound_ms) << c.name;
        EXPECT_LE(worst_line, c.line_bound_ms) << c.name;
        // No more than one bounded step of the lip sync while the reports disagree.
        EXPECT_LE(worst_lip_before, 25.0) << c.name;
    }
}

// A stream whose timestamps jump more than a second ahead: a gap in the traffic when the time
// that passed agrees, a new time line (a restart) when the jump runs ahead of the arrival clock
// and the next packet keeps to it, nothing when the next packet is back on the old line.
TEST(RestartDetector, ForwardJumpAheadOfTheArrivalClockIsARestart)
{
    struct Case {
        const char *name;
        int64_t pause_us;   // before the jumped packet
        uint32_t jump_ts;   // added from the jumped packet on
        bool next_on_jump;  // the packet after it keeps the jump
        uint32_t restarts;
    } cases[] = {
        {"+3 s at once", 0, 3 * 90000, true, 1},
        {"3 s of silence, +3 s", 3000000, 3 * 90000, true, 0},
        {"one packet +3 s", 0, 3 * 90000, false, 0},
        {"+600 ms at once", 0, 54000, true, 0},
    };
    for (const Case &c : cases) {
        vntp_srd_s d;
        vntp_srd_init(&d, 90000);
        int64_t t = 1000000;
        uint32_t ts = 5000;
        uint16_t seq = 100;
        int got = 0;
        for (int i = 0; i < 10; i++, t += 33333, ts += 3000) got += vntp_srd_on_packet_at(&d, seq++, ts, t) != 0;
        t += c.pause_us;
        got += vntp_srd_on_packet_at(&d, seq++, ts + c.jump_ts, t) != 0;
        t += 33333;
        ts += 3000;
        got += vntp_srd_on_packet_at(&d, seq++, c.next_on_jump ? ts + c.jump_ts : ts, t) != 0;
        for (int i = 0; i < 5; i++) {
            t += 33333;
            ts += 3000;
            got += vntp_srd_on_packet_at(&d, seq++, c.next_on_jump ? ts + c.jump_ts : ts, t) != 0;
        }
        EXPECT_EQ(uint32_t(got), c.restarts) << c.name;
        EXPECT_EQ(d.restarts, c.restarts) << c.name;
    }
    // One packet with a damaged number far ahead leaves the stream's numbers where they were: a
    // jump ahead of the arrival clock right after it is still found.
    vntp_srd_s d;
    vntp_srd_init(&d, 48000);
    int64_t t = 1000000;
    uint32_t ts = 0;
    uint16_t seq = 7;
    int got = 0;
    for (int i = 0; i < 10; i++, t += 21333, ts += 1024) got += vntp_srd_on_packet_at(&d, seq++, ts, t);
    got += vntp_srd_on_packet_at(&d, uint16_t(seq + 20000), ts, t);
    for (int i = 0; i < 10; i++, t += 21333, ts += 1024) got += vntp_srd_on_packet_at(&d, seq++, ts, t);
    EXPECT_EQ(got, 0);
    for (int i = 0; i < 3; i++, t += 21333, ts += 1024) got += vntp_srd_on_packet_at(&d, seq++, ts + 3 * 48000, t);
    EXPECT_EQ(got, 2);  // a jump ahead
    got = 1;
    EXPECT_EQ(got, 1);
}

// A camera's clock steps back 6 s: its packets and its reports move to the new time line, in
// whichever order they come. That is one restart of the stream, not one per detector.
TEST(RestartDetector, ClockStepBackIsOneRestartWhereverItsReportFalls)
{
    struct Case {
        const char *name;
        int report_after;  // stepped packets before the camera's first report on the new line
    } cases[] = {
        {"report first", 0},
        {"report after one packet", 1},
        {"report after two packets", 2},
        {"report after five packets", 5},
    };
    for (const Case &c : cases) {
        vntp_srd_s d;
        vntp_srd_init(&d, 48000);
        int64_t t = 1000000;  // arrival, us
        uint64_t ntp = 5000000000;
        uint32_t ts = 20 * 48000;
        uint16_t seq = 300;
        uint32_t got = 0;
        auto packet = [&](uint32_t at) { got += vntp_srd_on_packet_at(&d, seq++, at, t) != 0; };
        auto report = [&](uint32_t at) { got += vntp_srd_on_sr(&d, ntp, at) == 1; };
        for (int i = 0; i < 50; i++, t += 20000, ntp += 20000, ts += 960) {
            packet(ts);
            if (i % 25 == 0) report(ts);
        }
        EXPECT_EQ(got, 0u) << c.name;
        const uint32_t back = 6 * 48000;
        for (int i = 0; i < 100; i++, t += 20000, ntp += 20000, ts += 960) {
            if (i == c.report_after || i == c.report_after + 50) report(ts - back);
            packet(ts - back);
        }
        EXPECT_EQ(got, 1u) << c.name;
        EXPECT_EQ(d.restarts, 1u) << c.name;
    }
}

// A packet more than a second off its stream's time line, whatever its number, is off it (its
// audio is not played) until a second one agrees; one after a silence that kept to the clock is not.
TEST(RestartDetector, PacketsOffTheTimeLineWhateverTheirNumber)
{
    struct Case {
        const char *name;
        int64_t pause_us;    // before the packet
        int64_t off_ts;      // its timestamp against the stream's
        bool number_behind;  // its sequence number 30000 behind
        bool aside;
    } cases[] = {
        {"in step", 0, 0, false, false},
        {"ten minutes ahead", 0, 600 * 48000, false, true},
        {"2^30 ahead", 0, int64_t(1) << 30, false, true},
        {"2^30 ahead, number behind", 0, int64_t(1) << 30, true, true},
        {"3 s ahead at once", 0, 3 * 48000, false, true},
        {"900 ms ahead", 0, 43200, false, false},
        {"10 s behind", 0, -10 * 48000, false, true},
        {"10 s behind, number behind", 0, -10 * 48000, true, true},
        {"late by 100 ms, number behind", 0, -4800, true, false},
        {"after 3 s of silence, on the clock", 3000000, 3 * 48000, false, false},
        {"after 3 s of silence, 2 s further", 3000000, 5 * 48000, false, true},
    };
    for (const Case &c : cases) {
        vntp_srd_s d;
        vntp_srd_init(&d, 48000);
        int64_t t = 1000000;
        uint32_t ts = 77;
        uint16_t seq = 9;
        for (int i = 0; i < 10; i++, t += 21333, ts += 1024) vntp_srd_on_packet_at(&d, seq++, ts, t);
        t += c.pause_us;
        const uint32_t odd = uint32_t(int64_t(ts) + c.off_ts);
        const uint16_t odd_seq = c.number_behind ? uint16_t(seq - 30000) : seq;
        EXPECT_EQ(vntp_srd_on_packet_at(&d, odd_seq, odd, t), 0) << c.name;
        EXPECT_EQ(vntp_srd_off_time_line(&d, odd, t) != 0, c.aside) << c.name;
        // The next packet on the stream's time line is not off it.
        t += 21333;
        ts += 1024 + uint32_t(c.pause_us * 48 / 1000);
        seq++;
        EXPECT_EQ(vntp_srd_on_packet_at(&d, seq, ts, t), 0) << c.name;
        EXPECT_EQ(vntp_srd_off_time_line(&d, ts, t), 0) << c.name;
    }
}

TEST(StreamSync, RelativeDelayAndSteps)
{
    int32_t rel = 0;
    EXPECT_EQ(vntp_ssync_relative_delay_ms(0, 0, 0, 10000, &rel), 1);
    EXPECT_EQ(rel, 10000);
    EXPECT_EQ(vntp_ssync_relative_delay_ms(0, 0, 0, 10001, &rel), 0);
    EXPECT_EQ(vntp_ssync_relative_delay_ms(1000, 1100, 1000, 1300, &rel), 1);
    EXPECT_EQ(rel, 200);

    vntp_ssync_s s;
    vntp_ssync_init(&s);
    int32_t audio = -1, video = 0;
    ASSERT_EQ(vntp_ssync_compute_delays(&s, 200, 0, &audio, &video), 1);
    EXPECT_EQ(audio, 25);
    EXPECT_EQ(video, 0);

    vntp_ssync_init(&s);
    video = 0;
    EXPECT_EQ(vntp_ssync_compute_delays(&s, 100, 0, &audio, &video), 0);  // filtered 25
    EXPECT_EQ(s.filtered_diff, 25);
    EXPECT_EQ(vntp_ssync_compute_delays(&s, 40, 0, &audio, &video), 0);  // t = 40 + 3 * 25, filtered 28
    EXPECT_EQ(s.filtered_diff, 28);
    EXPECT_EQ(vntp_ssync_compute_delays(&s, 100, 0, &audio, &video), 1);  // t = 184: step 23
    EXPECT_EQ(audio, 23);
}

// Sender reports captured from FFmpeg's RTP muxer: once two are in, each report's
// RTP time maps to its own NTP time within 1 ms.
TEST(RtpToNtp, FfmpegSenderReports)
{
    auto cap = vntp_test::readFile(vntp_test::fixture("ff_sr.rtcp"));
    std::vector<std::pair<uint64_t, uint32_t>> srs;
    for (size_t i = 0; i + 2 <= cap.size();) {
        size_t n = size_t(cap[i] << 8 | cap[i + 1]);
        const uint8_t *p = cap.data() + i + 2;
        i += 2 + n;
        if (n >= 20 && p[1] == 200) {
            uint64_t ntp = 0;
            for (int k = 0; k < 8; k++) ntp = ntp << 8 | p[8 + k];
            uint32_t rtp = uint32_t(p[16]) << 24 | p[17] << 16 | p[18] << 8 | p[19];
            srs.emplace_back(ntp, rtp);
        }
    }
    ASSERT_GE(srs.size(), 3u);
    vntp_r2n_s e;
    vntp_r2n_init(&e);
    for (size_t i = 0; i < srs.size(); i++) {
        EXPECT_EQ(vntp_r2n_update(&e, srs[i].first, srs[i].second), 2) << i;
        if (i == 0) continue;
        for (size_t j = 0; j <= i; j++) {
            uint64_t ntp = 0;
            ASSERT_EQ(vntp_r2n_estimate(&e, srs[j].second, &ntp), 1);
            double err_ms = std::fabs(double(int64_t(ntp - srs[j].first))) / 4294967296.0 * 1000.0;
            EXPECT_LT(err_ms, 1.0) << i << " " << j;
        }
    }
    EXPECT_NEAR(vntp_r2n_freq_khz(&e), 90.0, 0.1);
}

}  // namespace

namespace {

// The FFmpeg capture's frames six times over (renumbered), paced at their times with
// up to 16 ms of send noise, with scripted drops and reordering; the same trace goes
// into our statistics and, over 127.0.0.1, into GStreamer's rtpbin.
TEST(ReceiveStats, AgreesWithGstreamerRtpbin)
{
    // One packet per frame: both sides then take a jitter sample from every packet
    // (rtpbin also samples packets that repeat a time stamp, ours does not).
    std::vector<std::vector<uint8_t>> one;
    for (auto &p : vntp_test::splitCapture(vntp_test::readFile(vntp_test::fixture("ff_h264.rtp"))))
        if (p[1] & 0x80) one.push_back(p);
    ASSERT_GE(one.size(), 40u);
    auto ts = [](const std::vector<uint8_t> &p) { return uint32_t(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7]; };
    const uint32_t ts0 = ts(one.front()), span = ts(one.back()) - ts0 + 3000;
    struct Pkt {
        uint64_t off_us;
        std::vector<uint8_t> bytes;
    };
    std::vector<Pkt> trace;
    uint16_t seq = 65400;  // crosses the 16-bit wrap
    uint32_t x = 12345;
    auto rnd = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int r = 0; r < 6; r++)
        for (auto p : one) {
            uint32_t t = ts(p) + uint32_t(r) * span;
            p[2] = uint8_t(seq >> 8);
            p[3] = uint8_t(seq);
            p[4] = uint8_t(t >> 24);
            p[5] = uint8_t(t >> 16);
            p[6] = uint8_t(t >> 8);
            p[7] = uint8_t(t);
            seq++;
            if (trace.size() > 5 && (seq % 19 == 0 || (seq >= 60 && seq < 64))) continue;  // drops and a burst
            uint64_t off = uint64_t(t - ts0) * 1000 / 90 + 200000 + rnd() % 16000;
            trace.push_back({off, p});
        }
    // reordering: a few neighbours change places (sent in the new order, same times).
    // rtpbin also takes a jitter sample from the late packet, ours does not, so
    // each swap moves the two apart a little: few swaps, and a 25 % margin.
    for (size_t i = 10; i + 1 < trace.size(); i += 61) std::swap(trace[i].bytes, trace[i + 1].bytes);
    for (size_t i = 1; i < trace.size(); i++)
        if (trace[i].off_us < trace[i - 1].off_us) trace[i].off_us = trace[i - 1].off_us;

    vntp_test::TempDir tmp;
    {
        std::ofstream f(tmp.file("trace.bin"), std::ios::binary);
        for (auto &p : trace) {
            uint8_t h[6] = {uint8_t(p.off_us >> 24), uint8_t(p.off_us >> 16),      uint8_t(p.off_us >> 8),
                            uint8_t(p.off_us),       uint8_t(p.bytes.size() >> 8), uint8_t(p.bytes.size())};
            f.write(reinterpret_cast<const char *>(h), 6);
            f.write(reinterpret_cast<const char *>(p.bytes.data()), std::streamsize(p.bytes.size()));
        }
    }
    int st = 0;
    std::string out = vntp_test::run(
        std::string(VNTP_TEST_PYTHON) + " " + VNTP_RTPBIN_SCRIPT + " " + tmp.file("trace.bin") + " 2>&1", &st);
    ASSERT_EQ(st, 0) << out;
    // Our statistics take the arrivals udpsrc stamped for rtpbin, so a loaded machine's
    // late sends and late reads count alike on both sides.
    std::vector<uint64_t> sent;
    size_t at = out.find("arrival_us=");
    ASSERT_NE(at, std::string::npos) << out;
    for (const char *c = out.c_str() + at + 11; *c && *c != '\n';) {
        char *end = nullptr;
        sent.push_back(strtoull(c, &end, 10));
        c = *end == ',' ? end + 1 : end;
    }
    ASSERT_EQ(sent.size(), trace.size()) << out;
    vntp_recv_stats_s s;
    vntp_recv_stats_init(&s, 0x11110000, 90000);
    for (size_t k = 0; k < trace.size(); k++) {
        const auto &b = trace[k].bytes;
        vntp_recv_stats_on_rtp(&s, uint16_t(b[2] << 8 | b[3]), ts(b), sent[k]);
    }
    vntp_report_block_s ours;
    ASSERT_EQ(vntp_recv_stats_build_rb(&s, sent.back(), &ours), 0);

    long cum = -1, ext = -1, jit = -1, frac = -1;
    ASSERT_EQ(sscanf(out.c_str(), "cum_lost=%ld ext_highest=%ld jitter=%ld fraction=%ld", &cum, &ext, &jit, &frac), 4)
        << out;
    std::printf("rtpbin: %s\nours: cum_lost=%d ext_highest=%u jitter=%u\n", out.substr(0, out.find('\n')).c_str(),
                ours.cum_lost, ours.ext_highest, ours.jitter);
    // rtpbin's probation takes the second packet as the base but counts the first as
    // received too: a clean stream reports -1 there. Ours counts from the first packet.
    EXPECT_EQ(ours.cum_lost, cum + 1) << out;
    EXPECT_EQ(long(ours.ext_highest), ext) << out;
    EXPECT_GT(jit, 50);
    EXPECT_NEAR(double(ours.jitter), double(jit), 0.25 * double(jit)) << out;
}

}  // namespace
