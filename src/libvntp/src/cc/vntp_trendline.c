/*
 * Judges from delay variation between packet groups whether the link is used normally, too little
 * or too much. Each update accumulates and smooths the delay, stores a point, and once the window
 * is full fits a slope. The scaled slope is compared with a threshold that then adapts to it.
 * Every update builds on the previous ones, so groups must be fed one after another.
 */
#include "cc/vntp_trendline.h"

#include <math.h>
#include <string.h>

#define MAX_DELTAS 1000
#define SMOOTHING 0.9
#define THRESHOLD_GAIN 4.0
#define K_UP 0.0087
#define K_DOWN 0.039
#define OVERUSE_TIME_MS 10.0
#define MAX_ADAPT_OFFSET 15.0
#define MAX_TIME_DELTA_MS 100

void vntp_trendline_init(vntp_trendline_s *t)
{
    if (!t) return;
    memset(t, 0, sizeof *t);
    t->first_arrival_ms = -1;
    t->threshold = 12.5;
    t->last_threshold_ms = -1;
    t->time_overusing = -1;
    t->state = VNTP_BW_NORMAL;
}

static double fit_slope(const vntp_trendline_s *t, double fallback)
{
    double sx = 0, sy = 0;
    for (int32_t i = 0; i < t->count; i++) {
        sx += t->points[i].arrival_ms;
        sy += t->points[i].smoothed_ms;
    }
    double mx = sx / t->count, my = sy / t->count;
    double num = 0, den = 0;
    for (int32_t i = 0; i < t->count; i++) {
        double dx = t->points[i].arrival_ms - mx;
        num += dx * (t->points[i].smoothed_ms - my);
        den += dx * dx;
    }
    /* Identical arrival times leave no spread to divide by, so the previous trend is kept. */
    return den == 0 ? fallback : num / den;
}

static void adapt_threshold(vntp_trendline_s *t, double modified, int64_t arrival_ms)
{
    if (t->last_threshold_ms == -1) t->last_threshold_ms = arrival_ms;
    double m = fabs(modified);
    /* An outlier far above the threshold must not drag it along, but the time still advances so
       that the next step does not include this gap. */
    if (m > t->threshold + MAX_ADAPT_OFFSET) {
        t->last_threshold_ms = arrival_ms;
        return;
    }
    /* The threshold falls faster than it rises. At 12.5, a value of 20 after 50 ms adds 0.0087 *
       7.5 * 50, about 3.26. */
    double k = m < t->threshold ? K_DOWN : K_UP;
    int64_t dt = arrival_ms - t->last_threshold_ms;
    if (dt > MAX_TIME_DELTA_MS) dt = MAX_TIME_DELTA_MS;
    t->threshold += k * (m - t->threshold) * (double)dt;
    if (t->threshold < 6) t->threshold = 6;
    if (t->threshold > 600) t->threshold = 600;
    t->last_threshold_ms = arrival_ms;
}

static void detect(vntp_trendline_s *t, double trend, double send_delta_ms, int64_t arrival_ms)
{
    if (t->deltas < 2) {
        t->state = VNTP_BW_NORMAL;
        return;
    }
    int32_t n = t->deltas < 60 ? t->deltas : 60;
    /* The same slope weighs more as deltas build up to 60: a trend of 0.2 gives 16 after 20 deltas
       and 48 after 60. */
    double modified = n * trend * THRESHOLD_GAIN;
    if (modified > t->threshold) {
        if (t->time_overusing == -1) t->time_overusing = send_delta_ms / 2;
        else t->time_overusing += send_delta_ms;
        t->overuse_counter++;
        /* Over-use needs over 10 ms of accumulated time, at least two samples in a row and a trend
           that is not falling. Until then the earlier state stands. */
        if (t->time_overusing > OVERUSE_TIME_MS && t->overuse_counter > 1 && trend >= t->prev_trend) {
            t->time_overusing = 0;
            t->overuse_counter = 0;
            t->state = VNTP_BW_OVERUSING;
        }
    } else {
        t->time_overusing = -1;
        t->overuse_counter = 0;
        t->state = modified < -t->threshold ? VNTP_BW_UNDERUSING : VNTP_BW_NORMAL;
    }
    t->prev_trend = trend;
    adapt_threshold(t, modified, arrival_ms);
}

void vntp_trendline_update(vntp_trendline_s *t, int64_t arrival_ms, double arrival_delta_ms,
                           double send_delta_ms)
{
    if (!t) return;
    if (t->deltas < MAX_DELTAS) t->deltas++;
    if (t->first_arrival_ms == -1) t->first_arrival_ms = arrival_ms;
    t->accumulated += arrival_delta_ms - send_delta_ms;
    t->smoothed = SMOOTHING * t->smoothed + (1 - SMOOTHING) * t->accumulated;
    if (t->count == VNTP_TRENDLINE_WINDOW) {
        memmove(t->points, t->points + 1, (VNTP_TRENDLINE_WINDOW - 1) * sizeof t->points[0]);
        t->count--;
    }
    vntp_trend_point_s *p = &t->points[t->count++];
    p->arrival_ms = (double)(arrival_ms - t->first_arrival_ms);
    p->smoothed_ms = t->smoothed;
    p->accumulated_ms = t->accumulated;
    double trend = t->prev_trend;
    /* Until 20 points exist the trend remains 0, so the first 19 updates report normal. */
    if (t->count == VNTP_TRENDLINE_WINDOW) trend = fit_slope(t, t->prev_trend);
    detect(t, trend, send_delta_ms, arrival_ms);
}

int32_t vntp_trendline_state(const vntp_trendline_s *t) { return t ? t->state : VNTP_BW_NORMAL; }
