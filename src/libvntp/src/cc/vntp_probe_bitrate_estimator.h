/* Probe bitrate estimator: per probe cluster, the rate at which its packets were
 * sent and received, once the cluster has 80 % of its packets and bytes. */
#ifndef VNTP_CC_PROBE_BITRATE_ESTIMATOR_H
#define VNTP_CC_PROBE_BITRATE_ESTIMATOR_H

#include <stdint.h>

#include "cc/vntp_cc_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_PBE_CLUSTERS = 16
};

typedef struct vntp_pbe_cluster_s {
    int32_t valid;
    int32_t id;
    int32_t packets;
    int64_t first_send_us;
    int64_t last_send_us;
    int64_t first_recv_us;
    int64_t last_recv_us;
    int64_t last_send_size;
    int64_t first_recv_size;
    int64_t total_size;
} vntp_pbe_cluster_s;

typedef struct vntp_pbe_s {
    vntp_pbe_cluster_s clusters[VNTP_PBE_CLUSTERS];
    int64_t estimate_bps;
    int32_t ready;
} vntp_pbe_s;

void vntp_pbe_init(vntp_pbe_s *p);
/* The completed cluster's estimate in bit/s, else -1. */
int64_t vntp_pbe_handle(vntp_pbe_s *p, const vntp_pkt_result_s *r);
/* The latest estimate, clearing it; -1 when none is ready. */
int64_t vntp_pbe_fetch_reset(vntp_pbe_s *p);

#ifdef __cplusplus
}
#endif

#endif
