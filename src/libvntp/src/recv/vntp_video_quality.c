/*
 * Gathers smoothness figures from the times at which frames are delivered. Each delivery compares
 * the gap since the previous frame with a running average to find freezes, closes a pause
 * announced by the inactive call, and feeds a sliding window of recent gaps. The getters read the
 * totals, except that the window maximum also drops expired entries and so needs writable state.
 * Delivery times must not be negative, because -1 stands for no frame yet.
 */
#include "recv/vntp_video_quality.h"

#include <string.h>

#define VQ_WINDOW_MS 1000
#define VQ_MIN_DELAYS 5

void vntp_vq_init(vntp_vq_s *s)
{
    if (!s) return;
    memset(s, 0, sizeof(*s));
    s->last_frame_ms = -1;
    s->first_frame_ms = -1;
    s->win_last_ms = -1;
}

static int64_t win_time(const vntp_vq_s *s, int32_t i)
{
    return s->win_time[(s->win_start + i) % VNTP_VQ_WINDOW];
}
static int64_t win_delay(const vntp_vq_s *s, int32_t i)
{
    return s->win_delay[(s->win_start + i) % VNTP_VQ_WINDOW];
}

static void win_drop_old(vntp_vq_s *s, int64_t t)
{
    while (s->win_len > 0 && win_time(s, 0) < t - VQ_WINDOW_MS) {
        s->win_start = (s->win_start + 1) % VNTP_VQ_WINDOW;
        s->win_len--;
    }
}

/* Keeps delays falling from front to back, so the front is the maximum: after 40 and 30, pushing
   35 leaves 40 and 35. A smaller, older delay can never become the maximum again. */
static void win_push(vntp_vq_s *s, int64_t t, int64_t d)
{
    win_drop_old(s, t);
    while (s->win_len > 0 && win_delay(s, s->win_len - 1) <= d) s->win_len--;
    /* Times must rise along the queue, since expiry looks only at the front. */
    if (s->win_len > 0 && win_time(s, s->win_len - 1) >= t) return;
    if (s->win_len == VNTP_VQ_WINDOW) {
        /* A full queue gives up its oldest entry, which is also its largest delay. */
        s->win_start = (s->win_start + 1) % VNTP_VQ_WINDOW;
        s->win_len--;
        s->win_overflows++;
    }
    int32_t at = (s->win_start + s->win_len) % VNTP_VQ_WINDOW;
    s->win_time[at] = t;
    s->win_delay[at] = d;
    s->win_len++;
}

void vntp_vq_on_delivered_frame(vntp_vq_s *s, int64_t t)
{
    if (!s) return;
    int64_t p = s->last_frame_ms;
    int first = p < 0;
    if (!first && s->win_known) win_push(s, t, t - p);
    s->win_last_ms = t;
    s->win_known = 1;

    if (first) {
        s->first_frame_ms = t;
        s->last_break_end_ms = t;
    }
    if (!first) {
        int64_t d = t - p;
        /* Gaps that end a pause count here too, though they stay out of the ring below. */
        s->squared_delay_s2 += ((double)d / 1000.0) * ((double)d / 1000.0);
        if (!s->paused) {
            int32_t slot = (int32_t)(s->delays_added % VNTP_VQ_RING);
            /* The old value leaves the sum before its slot is overwritten. */
            if (s->delays_added >= VNTP_VQ_RING) s->ring_sum -= s->ring[slot];
            s->ring[slot] = (int32_t)d;
            s->ring_sum += d;
            s->delays_added++;
            if (s->delays_added >= VQ_MIN_DELAYS) {
                int64_t n = s->delays_added < VNTP_VQ_RING ? s->delays_added : VNTP_VQ_RING;
                int64_t avg = s->ring_sum / n;
                /* The average includes the current gap: 40, 40, 40, 40 and 300 average 92, so the
                   threshold is 276 and 300 is a freeze. Above an average of 75 the factor of three
                   decides. */
                int64_t threshold = 3 * avg > avg + 150 ? 3 * avg : avg + 150;
                if (d >= threshold) {
                    s->freeze_ms += d;
                    s->freezes++;
                    /* The smooth stretch ends at the last frame before the freeze. */
                    s->smooth_ms += p - s->last_break_end_ms;
                    s->smooth_count++;
                    s->last_break_end_ms = t;
                }
            }
        }
    }
    if (s->paused) {
        s->paused = 0;
        if (!first) {
            /* Skips an empty stretch when the previous frame itself ended a break. */
            if (s->last_break_end_ms < p) {
                s->smooth_ms += p - s->last_break_end_ms;
                s->smooth_count++;
            }
            s->pause_ms += t - p;
            s->pauses++;
        }
        s->last_break_end_ms = t;
    }
    s->last_frame_ms = t;
    s->frames++;
}

void vntp_vq_on_stream_inactive(vntp_vq_s *s)
{
    if (!s) return;
    /* Repeated calls before the next frame still make one pause, counted when that frame arrives. */
    s->paused = 1;
    s->win_known = 0; /* the gap the next frame ends is not a delay */
}

int64_t vntp_vq_freeze_count(const vntp_vq_s *s) { return s ? s->freezes : 0; }
int64_t vntp_vq_pause_count(const vntp_vq_s *s) { return s ? s->pauses : 0; }
int64_t vntp_vq_total_freezes_duration_ms(const vntp_vq_s *s) { return s ? s->freeze_ms : 0; }
int64_t vntp_vq_total_pauses_duration_ms(const vntp_vq_s *s) { return s ? s->pause_ms : 0; }

double vntp_vq_total_inter_frame_delay_sec(const vntp_vq_s *s)
{
    if (!s || s->first_frame_ms < 0) return 0.0;
    /* The gaps between frames add up to last minus first, pauses included. */
    return (double)(s->last_frame_ms - s->first_frame_ms) / 1000.0;
}

double vntp_vq_total_squared_inter_frame_delay_sec(const vntp_vq_s *s)
{
    return s ? s->squared_delay_s2 : 0.0;
}
int64_t vntp_vq_frames_rendered(const vntp_vq_s *s) { return s ? s->frames : 0; }

int64_t vntp_vq_interframe_delay_max_ms(vntp_vq_s *s)
{
    if (!s || !s->win_known || s->win_len == 0) return -1;
    /* The last second is measured back from the newest frame, not from the time of the call. */
    win_drop_old(s, s->win_last_ms);
    if (s->win_len == 0) return -1;
    return win_delay(s, 0);
}
