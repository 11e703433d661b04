/* Acknowledged bitrate: the rate at which the receiver got the acknowledged
 * packets, over a window of at most 500 packets and 5 s of arrivals. */
#ifndef VNTP_CC_ACKED_BITRATE_H
#define VNTP_CC_ACKED_BITRATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_ACKED_RING = 1024
};

typedef struct vntp_acked_entry_s {
    int64_t arrival_us;
    int64_t send_us;
    int64_t size;
} vntp_acked_entry_s;

typedef struct vntp_acked_bitrate_s {
    vntp_acked_entry_s ring[VNTP_ACKED_RING];
    uint16_t start;
    int32_t count;
    int64_t latest_evicted_send_us;
} vntp_acked_bitrate_s;

void vntp_acked_bitrate_init(vntp_acked_bitrate_s *e);
void vntp_acked_bitrate_incoming(vntp_acked_bitrate_s *e, int64_t arrival_us, int64_t send_us, int64_t size);
/* bit/s; -1 while the window holds 9 packets or fewer. */
int64_t vntp_acked_bitrate_bps(const vntp_acked_bitrate_s *e);

#ifdef __cplusplus
}
#endif

#endif
