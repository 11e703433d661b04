/*
 * Detects a sender that uses much less than its estimate allows, through a byte budget that
 * refills with time and is drained by sent bytes. The estimate sets the refill rate and the limits
 * in both directions; each send moves the level and may set or clear the start time.
 */
#include "cc/vntp_alr_detector.h"

#include <math.h>

#include "cc/vntp_cc_types.h"

void vntp_alr_init(vntp_alr_s *a)
{
    if (!a) return;
    a->usage_ratio = 0.8;
    a->start_ratio = 0.4;
    a->stop_ratio = -0.6;
    a->last_send_us = VNTP_TIME_NONE;
    a->budget_kbps = a->max_budget = a->budget_left = 0;
    a->carry_over = 1;
    a->alr_start_us = VNTP_TIME_NONE;
}

void vntp_alr_set_estimated_bitrate(vntp_alr_s *a, int64_t bps)
{
    if (!a || bps <= 0) return;
    int64_t kbps = (llround((double)bps * a->usage_ratio) + 500) / 1000;
    a->budget_kbps = kbps > 0 ? kbps : 0;
    /* Holds 500 ms of refill: an estimate of 1,000,000 bit/s gives 800 kbit/s and 50,000 bytes. */
    a->max_budget = a->budget_kbps * 500 / 8;
    if (a->budget_left > a->max_budget) a->budget_left = a->max_budget;
    if (a->budget_left < -a->max_budget) a->budget_left = -a->max_budget;
}

void vntp_alr_on_bytes_sent(vntp_alr_s *a, int64_t bytes, int64_t now)
{
    if (!a) return;
    /* The first call only starts the clock; its bytes are not charged. */
    if (a->last_send_us == VNTP_TIME_NONE) {
        a->last_send_us = now;
        return;
    }
    int64_t d = now - a->last_send_us;
    int64_t elapsed_ms = d < 1 ? 0 : (d + 500) / 1000;
    a->last_send_us = now;
    a->budget_left -= bytes;
    if (a->budget_left < -a->max_budget) a->budget_left = -a->max_budget;
    a->budget_left += elapsed_ms * a->budget_kbps / 8;
    if (a->budget_left > a->max_budget) a->budget_left = a->max_budget;
    double level = a->max_budget ? (double)a->budget_left / (double)a->max_budget : 0;
    /* Two thresholds prevent flapping: with 50,000 bytes the region starts above 20,000 and ends
       below -30,000. */
    if (level > a->start_ratio && a->alr_start_us == VNTP_TIME_NONE) a->alr_start_us = now;
    if (level < a->stop_ratio && a->alr_start_us != VNTP_TIME_NONE) a->alr_start_us = VNTP_TIME_NONE;
}

int64_t vntp_alr_start_time(const vntp_alr_s *a) { return a ? a->alr_start_us : VNTP_TIME_NONE; }
