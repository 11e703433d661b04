/* Shared values of the congestion-control modules: the "none" time, the unset
 * rate and one transport-wide packet result. Times are microseconds, rates bit/s. */
#ifndef VNTP_CC_TYPES_H
#define VNTP_CC_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_TIME_NONE INT64_MIN
#define VNTP_RATE_UNSET INT64_MAX

/* One sent packet matched with transport-wide feedback (56 bytes). */
typedef struct vntp_pkt_result_s {
    int64_t seq; /* unwrapped transport-wide number */
    int64_t send_us;
    int64_t recv_us; /* 0 when lost */
    int64_t size;
    int32_t received;
    int32_t audio;
    int32_t cluster_id; /* -1 outside probing */
    int32_t min_packets;
    int32_t min_bytes;
} vntp_pkt_result_s;

#ifdef __cplusplus
}
#endif

#endif
