/*
 * Keeps an exponentially weighted mean of throughput samples and a variance scaled by that mean,
 * from which a band of three standard deviations is built. Overuse samples move it slowly and
 * probe samples quickly, through one shared update.
 */
#include "cc/vntp_link_capacity.h"

#include <math.h>

#define DEVIATION_MIN 0.4000000059604645
#define DEVIATION_MAX 2.5

void vntp_link_capacity_init(vntp_link_capacity_s *lc)
{
    if (!lc) return;
    lc->has_estimate = 0;
    lc->estimate_kbps = 0;
    lc->deviation = 0.4;
}

static void sample(vntp_link_capacity_s *lc, int64_t bps, double alpha)
{
    if (!lc) return;
    double kbps = round((double)bps / 1000.0);
    if (!lc->has_estimate) {
        lc->estimate_kbps = kbps;
        lc->has_estimate = 1;
    } else {
        lc->estimate_kbps = (1 - alpha) * lc->estimate_kbps + alpha * kbps;
    }
    double norm = lc->estimate_kbps > 1 ? lc->estimate_kbps : 1;
    double err = lc->estimate_kbps - kbps;
    /* The error is taken against the mean already updated: from 1000 with deviation 0.4, a sample
       of 800 at alpha 0.05 gives mean 990, error 190 and deviation about 2.2. */
    lc->deviation = (1 - alpha) * lc->deviation + alpha * err * err / norm;
    if (lc->deviation < DEVIATION_MIN) lc->deviation = DEVIATION_MIN;
    if (lc->deviation > DEVIATION_MAX) lc->deviation = DEVIATION_MAX;
}

void vntp_link_capacity_on_overuse(vntp_link_capacity_s *lc, int64_t bps) { sample(lc, bps, 0.05); }
void vntp_link_capacity_on_probe(vntp_link_capacity_s *lc, int64_t bps) { sample(lc, bps, 0.5); }

void vntp_link_capacity_reset(vntp_link_capacity_s *lc)
{
    /* Mean and deviation keep their values; the next sample replaces the mean outright but still
       blends into the old deviation. */
    if (lc) lc->has_estimate = 0;
}

int vntp_link_capacity_has_estimate(const vntp_link_capacity_s *lc) { return lc && lc->has_estimate; }

/* With mean 1000 and deviation 0.4 this is 60, so the band is 940 to 1060 kbit/s. */
static double spread(const vntp_link_capacity_s *lc) { return 3 * sqrt(lc->deviation * lc->estimate_kbps); }

int64_t vntp_link_capacity_upper_bps(const vntp_link_capacity_s *lc)
{
    if (!vntp_link_capacity_has_estimate(lc)) return INT64_MAX;
    return (int64_t)((lc->estimate_kbps + spread(lc)) * 1000);
}

int64_t vntp_link_capacity_lower_bps(const vntp_link_capacity_s *lc)
{
    if (!vntp_link_capacity_has_estimate(lc)) return 0;
    double v = lc->estimate_kbps - spread(lc);
    /* Below about 3.6 kbit/s the spread exceeds the mean even at the smallest deviation. */
    return v > 0 ? (int64_t)(v * 1000) : 0;
}

int64_t vntp_link_capacity_estimate_bps(const vntp_link_capacity_s *lc)
{
    return lc ? (int64_t)(lc->estimate_kbps * 1000) : 0;
}
