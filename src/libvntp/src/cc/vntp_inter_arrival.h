/* Packet groups of acknowledged packets sent within 5 ms of each other, and the
 * send and arrival deltas between consecutive complete groups. Times in µs. */
#ifndef VNTP_CC_INTER_ARRIVAL_H
#define VNTP_CC_INTER_ARRIVAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_packet_group_s {
    int64_t size;
    int64_t first_send;
    int64_t last_send;
    int64_t first_arrival;
    int64_t last_arrival;
    int64_t last_system;
} vntp_packet_group_s;

typedef struct vntp_inter_arrival_s {
    int64_t group_length_us;
    vntp_packet_group_s cur;
    vntp_packet_group_s prev;
    int32_t reordered;
} vntp_inter_arrival_s;

void vntp_inter_arrival_init(vntp_inter_arrival_s *st);
/* Adds one packet; 1 when a group completed and the deltas were written. */
int vntp_inter_arrival_compute(vntp_inter_arrival_s *st, int64_t send_us, int64_t arrival_us,
                               int64_t system_us, int64_t size, int64_t *out_send_delta,
                               int64_t *out_arrival_delta, int32_t *out_size_delta);

#ifdef __cplusplus
}
#endif

#endif
