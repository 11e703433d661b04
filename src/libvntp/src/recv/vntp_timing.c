/*
 * Turns jitter, decode-time and render-delay figures into a playout delay, and frame timestamps
 * into render times. Decode times feed a sliding window whose 95th percentile is added to the
 * jitter and render delays to give the target. The current delay grows towards that target when
 * frames run late and sinks back to it slowly. A render time is the local time the extrapolator
 * predicts for a timestamp plus the clamped current delay, so complete frames have to be reported
 * before predictions exist.
 */
#include "recv/vntp_timing.h"

#include <stdlib.h>
#include <string.h>

#define TIMING_LOW_LATENCY_MAX_US 500000
#define TIMING_DECODE_WINDOW_MS 10000

/* Rounds half away from zero, so 1500 gives 2 and -1500 gives -2; plain integer division would cut
   both towards zero. */
static int64_t round_ms(int64_t us) { return us >= 0 ? (us + 500) / 1000 : -((-us + 500) / 1000); }

void vntp_timing_init(vntp_timing_s *t, int64_t now_us)
{
    if (!t) return;
    memset(t, 0, sizeof(*t));
    t->render_delay_us = 10000;
    t->max_playout_us = 10000000;
    vntp_tsx_init(&t->tsx, now_us);
}

void vntp_timing_set_min_playout_delay(vntp_timing_s *t, int64_t us)
{
    if (t) t->min_playout_us = us;
}

void vntp_timing_set_playout_delay(vntp_timing_s *t, int64_t min_us, int64_t max_us)
{
    if (!t) return;
    t->min_playout_us = min_us;
    t->max_playout_us = max_us;
}

void vntp_timing_set_jitter_delay(vntp_timing_s *t, int64_t us)
{
    if (!t || us == t->jitter_us) return;
    t->jitter_us = us;
    /* A zero current delay is seeded with the jitter, so playout need not grow from nothing by
       lateness alone. */
    if (t->current_us == 0) t->current_us = us;
}

static int cmp_i64(const void *a, const void *b)
{
    int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
    return (x > y) - (x < y);
}

void vntp_timing_update_decode_time(vntp_timing_s *t, int64_t decode_us, int64_t now_us)
{
    if (!t) return;
    t->decode_calls++;
    /* The first five decode times are counted but kept out of the window. */
    if (t->decode_warmup < 5) {
        t->decode_warmup++;
        return;
    }
    int64_t d = round_ms(decode_us), now = round_ms(now_us);
    if (t->decode_count < VNTP_TIMING_DECODE_SAMPLES) {
        int32_t at = (t->decode_start + t->decode_count) % VNTP_TIMING_DECODE_SAMPLES;
        t->decode_samples[at].decode_ms = d > 0 ? d : 0;
        t->decode_samples[at].time_ms = now;
        t->decode_count++;
    }
    /* A sample exactly 10000 ms old still counts. */
    while (t->decode_count > 0 &&
           t->decode_samples[t->decode_start].time_ms < now - TIMING_DECODE_WINDOW_MS) {
        t->decode_start = (t->decode_start + 1) % VNTP_TIMING_DECODE_SAMPLES;
        t->decode_count--;
    }
    if (t->decode_count == 0) {
        t->decode_p95_us = 0;
        return;
    }
    int64_t v[VNTP_TIMING_DECODE_SAMPLES];
    for (int32_t i = 0; i < t->decode_count; i++)
        v[i] = t->decode_samples[(t->decode_start + i) % VNTP_TIMING_DECODE_SAMPLES].decode_ms;
    qsort(v, (size_t)t->decode_count, sizeof(v[0]), cmp_i64);
    /* Truncates to a valid index of the sorted copy: 100 samples give 94, one sample gives 0. */
    int32_t idx = (int32_t)((float)(t->decode_count - 1) * 0.95f);
    t->decode_p95_us = (int64_t)((float)v[idx] * 1000.0f);
}

int64_t vntp_timing_target_delay(const vntp_timing_s *t)
{
    if (!t) return 0;
    int64_t sum = t->decode_p95_us + t->jitter_us + t->render_delay_us;
    return sum > t->min_playout_us ? sum : t->min_playout_us;
}

void vntp_timing_update_current_delay(vntp_timing_s *t, int64_t render_us, int64_t now_us)
{
    if (!t) return;
    int64_t target = vntp_timing_target_delay(t);
    /* Lateness against the last moment decoding could start: with render at 100000, decode 20000,
       render delay 10000 and now 80000, it is 10000. */
    int64_t late = now_us - render_us + t->decode_p95_us + t->render_delay_us;
    if (round_ms(late) < 0) return;
    /* Growth stops at the target. A delay above it loses at most 1000 a call: 25000 with target
       24500 becomes 24500. */
    if (t->current_us + late <= target) t->current_us += late;
    else if (t->current_us <= target) t->current_us = target;
    else t->current_us = t->current_us - 1000 > target ? t->current_us - 1000 : target;
}

int64_t vntp_timing_effective_delay_us(const vntp_timing_s *t)
{
    if (!t) return 0;
    /* The minimum is tested first, so it wins if the two limits cross. */
    if (t->current_us < t->min_playout_us) return t->min_playout_us;
    return t->current_us < t->max_playout_us ? t->current_us : t->max_playout_us;
}

int vntp_timing_use_low_latency(const vntp_timing_s *t)
{
    return t && t->min_playout_us == 0 && t->max_playout_us <= TIMING_LOW_LATENCY_MAX_US;
}

int64_t vntp_timing_render_time(const vntp_timing_s *t, uint32_t ts, int64_t now_us)
{
    if (!t || vntp_timing_use_low_latency(t)) return 0;
    int64_t local;
    if (!vntp_tsx_extrapolate_local_time(&t->tsx, ts, &local)) return now_us;
    return local + vntp_timing_effective_delay_us(t);
}

void vntp_timing_on_complete_frame(vntp_timing_s *t, uint32_t ts, int64_t arrival_us, int complete,
                                   int retransmitted)
{
    /* A resent or partial frame arrives at a time shaped by loss recovery, which would bend the
       fitted line. */
    if (t && complete && !retransmitted) vntp_tsx_update(&t->tsx, arrival_us, ts);
}

int32_t vntp_timing_pick_floor_ms(int32_t a, int32_t b, int32_t c)
{
    int32_t m = a > b ? a : b;
    if (c > m) m = c;
    return m < 1 ? 0 : m;
}

int64_t vntp_determine_max_wait_us(int64_t h, int keyframe)
{
    /* A history of 900000 gives 900000 for a keyframe and 2700000 otherwise; from 1000000 up the
       fixed waits apply. */
    if (h > 0 && 3 * h < 3000000) return keyframe ? h : 3 * h;
    return keyframe ? 200000 : 3000000;
}
