/* Application-limited region: the sender spends well below its budget of
 * 80 % of the estimate. Times in µs. */
#ifndef VNTP_CC_ALR_DETECTOR_H
#define VNTP_CC_ALR_DETECTOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_alr_s {
    double usage_ratio;
    double start_ratio;
    double stop_ratio;
    int64_t last_send_us;
    int64_t budget_kbps;
    int64_t max_budget;
    int64_t budget_left;
    int32_t carry_over;
    int64_t alr_start_us;
} vntp_alr_s;

void vntp_alr_init(vntp_alr_s *a);
void vntp_alr_on_bytes_sent(vntp_alr_s *a, int64_t bytes, int64_t now_us);
void vntp_alr_set_estimated_bitrate(vntp_alr_s *a, int64_t bps);
/* INT64_MIN while not in ALR. */
int64_t vntp_alr_start_time(const vntp_alr_s *a);

#ifdef __cplusplus
}
#endif

#endif
