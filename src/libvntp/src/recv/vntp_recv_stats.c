#include "recv/vntp_recv_stats.h"

#include <stdlib.h>
#include <string.h>

#define RS_SILENCE_US 8000000u
#define RS_MAX_CUM_LOST 8388607
#define RS_MAX_JITTER_D 450000

void vntp_recv_stats_init(vntp_recv_stats_s *s, uint32_t ssrc, uint32_t clock_rate)
{
    if (!s) return;
    memset(s, 0, sizeof(*s));
    s->ssrc = ssrc;
    s->clock_rate = clock_rate ? clock_rate : 90000;
    s->ext_highest = -1;
    s->ext_base = -1;
    s->highest_at_report = -1;
    s->probation = -1;
    s->max_jump = 50;
}

/* The packet becomes the new highest; prev is the highest it follows. */
static void new_highest(vntp_recv_stats_s *s, uint16_t seq, int64_t ext, int64_t prev, uint32_t ts,
                        uint64_t arrival, int first)
{
    int64_t gap = ext - prev;
    s->cum_lost += (int32_t)(gap - 1) + 1;
    if (gap >= 2) s->skipped += (uint64_t)(gap - 1);
    s->ext_highest = ext;
    s->last_seq = seq;
    s->last_ext = ext;
    s->has_last = 1;
    if (!first && ts != s->last_ts) {
        int64_t ticks = ((int64_t)(arrival - s->last_arrival_us) * (int64_t)s->clock_rate + 500000) / 1000000;
        int64_t d = (int64_t)s->last_ts + ticks - (int64_t)ts;
        /* time stamps compared on the 32-bit circle */
        d = (int64_t)(int32_t)(uint32_t)d;
        int64_t ad = llabs(d);
        if (ad < RS_MAX_JITTER_D) s->jitter16 += (int32_t)((16 * ad - s->jitter16 + 8) >> 4);
    }
    s->last_ts = ts;
    s->last_arrival_us = arrival;
    s->initialised = 1;
}

void vntp_recv_stats_on_rtp(vntp_recv_stats_s *s, uint16_t seq, uint32_t rtp_ts, uint64_t arrival_us)
{
    if (!s) return;
    s->received++;
    s->cum_lost--;
    int64_t ext;
    if (!s->has_last) {
        ext = seq;
    } else {
        uint16_t step = (uint16_t)(seq - s->last_seq);
        int64_t d = step == 0x8000u ? (s->last_seq >= seq ? -32768 : 32768) : (int64_t)(int16_t)step;
        ext = s->last_ext + d;
    }
    if (s->ext_highest < 0) {
        /* First packet: expected = received, so it adds no loss (RFC 3550 A.3). */
        s->ext_base = ext;
        s->highest_at_report = ext - 1;
        new_highest(s, seq, ext, ext - 1, rtp_ts, arrival_us, 1);
        return;
    }
    int64_t H = s->ext_highest;
    if (s->probation >= 0) {
        int64_t prob = s->probation;
        s->cum_lost--;
        s->probation = -1;
        if ((uint16_t)seq == (uint16_t)(prob + 1)) {
            s->highest_at_report = ext - 2;
            new_highest(s, seq, ext, ext - 1, rtp_ts, arrival_us, 0);
            return;
        }
    }
    if (llabs(ext - H) > (int64_t)s->max_jump) {
        s->probation = seq;
        s->cum_lost++;
        if (ext < H) s->late++;
        return;
    }
    if (ext <= H) {
        if (ext < H) s->late++;
        return;
    }
    new_highest(s, seq, ext, H, rtp_ts, arrival_us, 0);
}

int vntp_recv_stats_build_rb(vntp_recv_stats_s *s, uint64_t now_us, vntp_report_block_s *b)
{
    if (!s || !b || !s->initialised) return -1;
    if (now_us >= s->last_arrival_us && now_us - s->last_arrival_us >= RS_SILENCE_US) return -1;
    memset(b, 0, sizeof(*b));
    b->ssrc = s->ssrc;
    int64_t expected = s->ext_highest - s->highest_at_report;
    int64_t lost = (int64_t)s->cum_lost - s->lost_at_report;
    b->fraction_lost =
        expected > 0 && lost > 0 ? (uint8_t)(lost * 255 / expected > 255 ? 255 : lost * 255 / expected) : 0;
    int64_t reported = (int64_t)s->cum_lost + s->lost_correction;
    if (reported < 0) {
        s->lost_correction = -s->cum_lost;
        reported = 0;
    }
    b->cum_lost = reported > RS_MAX_CUM_LOST ? RS_MAX_CUM_LOST : (int32_t)reported;
    b->ext_highest = (uint32_t)s->ext_highest;
    b->jitter = (uint32_t)(s->jitter16 >> 4);
    s->highest_at_report = s->ext_highest;
    s->lost_at_report = s->cum_lost;
    return 0;
}

void vntp_srd_init(vntp_srd_s *d, int32_t clock_rate)
{
    if (!d) return;
    memset(d, 0, sizeof(*d));
    d->clock_rate = clock_rate ? clock_rate : 90000;
}

int vntp_srd_on_packet(vntp_srd_s *d, uint16_t seq, uint32_t rtp_ts)
{
    return vntp_srd_on_packet_at(d, seq, rtp_ts, 0);
}

/* The candidate jumped ahead of the arrival clock by more than a second, and the packet after it
 * (rtp_ts at now_us) keeps to that clock within half a second. */
static int ahead_of_arrival(const vntp_srd_s *d, uint32_t rtp_ts, int64_t now_us)
{
    if (!now_us || !d->last_us || !d->cand_us || now_us < d->cand_us) return 0;
    const int64_t rate = d->clock_rate;
    int64_t jump_us = (int64_t)(int32_t)((uint32_t)d->cand_ts - (uint32_t)d->last_ts) * 1000000 / rate;
    if (jump_us - (d->cand_us - d->last_us) <= 1000000) return 0;
    int64_t on_us = (int64_t)(int32_t)(rtp_ts - (uint32_t)d->cand_ts) * 1000000 / rate;
    return llabs(on_us - (now_us - d->cand_us)) <= 500000;
}

int vntp_srd_on_packet_at(vntp_srd_s *d, uint16_t seq, uint32_t rtp_ts, int64_t arrival_us)
{
    if (!d) return 0;
    int64_t second = d->clock_rate;
    d->arrival_ts = (int32_t)rtp_ts;
    d->have_arrival = 1;
    if (d->sr_cand) {
        d->sr_cand = 0;
        if (llabs((int64_t)(int32_t)(rtp_ts - (uint32_t)d->sr_cand_ts)) <= 2 * second) {
            /* The report kept aside and this packet agree: the stream is on their time line. */
            int back =
                d->started && (int64_t)(int32_t)((uint32_t)d->sr_cand_ts - (uint32_t)d->last_ts) < -second;
            /* Or ahead of the arrival clock by more than a second: a new time line as well. */
            int64_t jump = (int64_t)(int32_t)(rtp_ts - (uint32_t)d->last_ts);
            int ahead = !back && d->started && jump > second && arrival_us && d->last_us &&
                        arrival_us >= d->last_us &&
                        jump * 1000000 / second - (arrival_us - d->last_us) > 1000000;
            d->have_sr = 1;
            d->sr_ntp_us = d->sr_cand_ntp_us;
            d->sr_ts = d->sr_cand_ts;
            d->started = 1;
            d->cand = 0;
            d->last_seq = seq;
            d->last_ts = (int32_t)rtp_ts;
            d->last_us = arrival_us;
            if (!back && !ahead) return 0;
            d->restarts++;
            return ahead ? 2 : 1;
        }
    }
    if (!d->started) {
        if (d->have_sr && (int64_t)(int32_t)(rtp_ts - (uint32_t)d->sr_ts) > second) return 0;
        /* A time line starts over: a packet kept aside against the old one says nothing now. */
        d->started = 1;
        d->cand = 0;
        d->have_seq_cand = 0;
        d->last_seq = seq;
        d->last_ts = (int32_t)rtp_ts;
        d->last_us = arrival_us;
        return 0;
    }
    if (d->cand) {
        uint16_t cstep = (uint16_t)(seq - (uint16_t)d->cand_seq);
        int64_t cdts = (int64_t)(int32_t)(rtp_ts - (uint32_t)d->cand_ts);
        if (cstep >= 1 && cstep <= 16 && cdts >= 0 && cdts <= second && d->cand > 0) {
            /* A jump ahead that the next packet confirms: the stream went on after a gap, or,
             * ahead of the time that passed, on a new time line. */
            int discontinuity = ahead_of_arrival(d, rtp_ts, arrival_us);
            d->cand = 0;
            d->last_seq = seq;
            d->last_ts = (int32_t)rtp_ts;
            d->last_us = arrival_us;
            if (!discontinuity) return 0;
            d->have_sr = 0;
            d->sr_ntp_us = 0;
            d->sr_ts = 0;
            d->restarts++;
            return 2;
        }
        if (cstep >= 1 && cstep <= 16 && cdts >= 0 && cdts <= second) {
            d->cand = 0;
            d->last_seq = seq;
            d->last_ts = (int32_t)rtp_ts;
            d->last_us = arrival_us;
            d->have_sr = 0;
            d->sr_ntp_us = 0;
            d->sr_ts = 0;
            d->restarts++;
            return 1;
        }
    }
    uint16_t step = (uint16_t)(seq - (uint16_t)d->last_seq);
    if (step == 0 || step >= 0x8000u) return 0;
    int64_t dts = (int64_t)(int32_t)(rtp_ts - (uint32_t)d->last_ts);
    if (dts < -second || dts > second) {
        /* Kept aside: the old time line stays until a second packet agrees with this one. */
        d->cand = dts > 0 ? 1 : -1;
        d->cand_seq = seq;
        d->cand_ts = (int32_t)rtp_ts;
        d->cand_us = arrival_us;
        return 0;
    }
    d->cand = 0;
    if (step > 16) {
        /* A number far ahead moves the stream's numbers only once the next packet follows it:
         * one damaged header must not leave the real ones behind. */
        int follows = d->have_seq_cand && (uint16_t)(seq - (uint16_t)d->seq_cand) >= 1 &&
                      (uint16_t)(seq - (uint16_t)d->seq_cand) <= 16;
        d->seq_cand = seq;
        d->have_seq_cand = 1;
        if (!follows) return 0;
    }
    d->have_seq_cand = 0;
    d->last_seq = seq;
    if (dts > 0) {
        d->last_ts = (int32_t)rtp_ts;
        d->last_us = arrival_us;
    }
    return 0;
}

int vntp_srd_off_time_line(const vntp_srd_s *d, uint32_t rtp_ts, int64_t arrival_us)
{
    if (!d || !d->started) return 0;
    const int64_t rate = d->clock_rate, dts = (int64_t)(int32_t)(rtp_ts - (uint32_t)d->last_ts);
    if (dts < -rate) return 1;
    if (dts <= rate) return 0;
    if (!arrival_us || !d->last_us || arrival_us < d->last_us) return 1;
    return dts * 1000000 / rate - (arrival_us - d->last_us) > 1000000;
}

int vntp_srd_on_sr(vntp_srd_s *d, uint64_t ntp_us, uint32_t rtp_ts)
{
    if (!d) return 0;
    int64_t rate = d->clock_rate;
    /* A report far from the time line of the stream's packets describes no stream of ours. */
    if (d->have_arrival && llabs((int64_t)(int32_t)(rtp_ts - (uint32_t)d->arrival_ts)) > 2 * rate) {
        /* Kept aside until a packet agrees with it: a restarted sender reports before its media. */
        d->sr_cand = 1;
        d->sr_cand_ntp_us = ntp_us;
        d->sr_cand_ts = (int32_t)rtp_ts;
        return -1;
    }
    if (!d->have_sr) {
        d->have_sr = 1;
        d->sr_ntp_us = ntp_us;
        d->sr_ts = (int32_t)rtp_ts;
        return 0;
    }
    if (ntp_us <= d->sr_ntp_us && d->sr_ntp_us - ntp_us <= 2999999) {
        int64_t step_ts = (int64_t)(int32_t)(rtp_ts - (uint32_t)d->sr_ts);
        int64_t step_ntp = (int64_t)ntp_us - (int64_t)d->sr_ntp_us;
        if (llabs(step_ts * 1000000 - rate * step_ntp) <= rate * 1000000) return -1;
    }
    int64_t back = (int64_t)(int32_t)(rtp_ts - (uint32_t)d->sr_ts);
    d->sr_ntp_us = ntp_us;
    d->sr_ts = (int32_t)rtp_ts;
    if (back < -rate) {
        d->started = 0;
        d->restarts++;
        return 1;
    }
    return 0;
}
