/* Video playout timing: target and current playout delay, the render time of
 * a frame from the timestamp extrapolator, and the longest wait for a frame. */
#ifndef VNTP_RECV_TIMING_H
#define VNTP_RECV_TIMING_H

#include <stdint.h>

#include "recv/vntp_tsx.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_TIMING_DECODE_SAMPLES = 512
};

typedef struct vntp_timing_sample_s {
    int64_t decode_ms;
    /* When the sample was added, in rounded ms; the window ages samples by this. */
    int64_t time_ms;
} vntp_timing_sample_s;

/* State shared by the setters, the decode window and the render-time query. vntp_timing_init has
   to run first: it clears everything, then sets the non-zero defaults and starts the extrapolator. */
typedef struct vntp_timing_s {
    /* Ring holding decode_count samples from decode_start on, in order of insertion. */
    vntp_timing_sample_s decode_samples[VNTP_TIMING_DECODE_SAMPLES];
    /* decode_warmup stops at 5, after which samples are kept. */
    int32_t decode_start, decode_count, decode_warmup;
    int64_t jitter_us;
    int64_t decode_p95_us;
    int64_t render_delay_us;
    /* Both clamp the effective delay; the minimum is also a floor under the target. */
    int64_t min_playout_us, max_playout_us;
    /* Zero doubles as "not yet set": the next changed jitter value replaces it. */
    int64_t current_us;
    uint64_t decode_calls;
    vntp_tsx_s tsx;
} vntp_timing_s;

void vntp_timing_init(vntp_timing_s *t, int64_t now_us);
void vntp_timing_set_min_playout_delay(vntp_timing_s *t, int64_t us);
void vntp_timing_set_playout_delay(vntp_timing_s *t, int64_t min_us, int64_t max_us);
void vntp_timing_set_jitter_delay(vntp_timing_s *t, int64_t us);
void vntp_timing_update_decode_time(vntp_timing_s *t, int64_t decode_us, int64_t now_us);
void vntp_timing_update_current_delay(vntp_timing_s *t, int64_t render_us, int64_t now_us);
int64_t vntp_timing_target_delay(const vntp_timing_s *t);
int64_t vntp_timing_effective_delay_us(const vntp_timing_s *t);
int vntp_timing_use_low_latency(const vntp_timing_s *t);
/* Render time in µs; 0 = render at once. */
int64_t vntp_timing_render_time(const vntp_timing_s *t, uint32_t ts, int64_t now_us);
void vntp_timing_on_complete_frame(vntp_timing_s *t, uint32_t ts, int64_t arrival_us, int complete,
                                   int retransmitted);
int32_t vntp_timing_pick_floor_ms(int32_t a, int32_t b, int32_t c);
/* A history_us of zero or less selects the fixed waits. */
int64_t vntp_determine_max_wait_us(int64_t history_us, int keyframe);

#ifdef __cplusplus
}
#endif

#endif
