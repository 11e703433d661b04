/* Trendline over-use detector: a least-squares slope of the smoothed queueing
 * delay over the last 20 packet groups against an adaptive threshold. Times in ms. */
#ifndef VNTP_CC_TRENDLINE_H
#define VNTP_CC_TRENDLINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_BW_NORMAL = 0,
    VNTP_BW_UNDERUSING = 1,
    VNTP_BW_OVERUSING = 2,
    VNTP_TRENDLINE_WINDOW = 20
};

typedef struct vntp_trend_point_s {
    double arrival_ms;
    double smoothed_ms;
    double accumulated_ms;
} vntp_trend_point_s;

typedef struct vntp_trendline_s {
    int32_t deltas;
    int64_t first_arrival_ms; /* -1 = unset */
    double accumulated;
    double smoothed;
    vntp_trend_point_s points[VNTP_TRENDLINE_WINDOW];
    int32_t count;
    double threshold;
    int64_t last_threshold_ms; /* -1 = none */
    double prev_trend;
    double time_overusing; /* -1 = not over-using */
    int32_t overuse_counter;
    int32_t state;
} vntp_trendline_s;

void vntp_trendline_init(vntp_trendline_s *t);
void vntp_trendline_update(vntp_trendline_s *t, int64_t arrival_ms, double arrival_delta_ms,
                           double send_delta_ms);
int32_t vntp_trendline_state(const vntp_trendline_s *t);

#ifdef __cplusplus
}
#endif

#endif
