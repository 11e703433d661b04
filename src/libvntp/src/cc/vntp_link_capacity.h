/* Link capacity seen at over-use: a running mean in kbit/s and its normalised
 * deviation, giving upper and lower bounds for the rate controller. */
#ifndef VNTP_CC_LINK_CAPACITY_H
#define VNTP_CC_LINK_CAPACITY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_link_capacity_s {
    uint8_t has_estimate;
    double estimate_kbps;
    double deviation;
} vntp_link_capacity_s;

void vntp_link_capacity_init(vntp_link_capacity_s *lc);
void vntp_link_capacity_on_overuse(vntp_link_capacity_s *lc, int64_t bps);
void vntp_link_capacity_on_probe(vntp_link_capacity_s *lc, int64_t bps);
void vntp_link_capacity_reset(vntp_link_capacity_s *lc);
int vntp_link_capacity_has_estimate(const vntp_link_capacity_s *lc);
/* INT64_MAX without an estimate. */
int64_t vntp_link_capacity_upper_bps(const vntp_link_capacity_s *lc);
/* 0 without an estimate. */
int64_t vntp_link_capacity_lower_bps(const vntp_link_capacity_s *lc);
int64_t vntp_link_capacity_estimate_bps(const vntp_link_capacity_s *lc);

#ifdef __cplusplus
}
#endif

#endif
