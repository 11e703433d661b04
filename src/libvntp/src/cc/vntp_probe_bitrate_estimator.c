/*
 * Turns packet feedback into one bitrate estimate per probe cluster. Each received probe packet
 * updates its cluster's send and receive extremes and byte total, and once enough has arrived the
 * two rates are compared and combined. The result is returned at once and also kept until it is
 * fetched.
 */
#include "cc/vntp_probe_bitrate_estimator.h"

#include <math.h>
#include <string.h>

#define VNTP_LOG_SRC "src/cc/vntp_probe_bitrate_estimator"
#include "core/vntp_log.h"

#define EXPIRE_US 1000000
#define MAX_INTERVAL_US 1000000

void vntp_pbe_init(vntp_pbe_s *p)
{
    if (!p) return;
    memset(p, 0, sizeof *p);
    p->estimate_bps = -1;
}

static vntp_pbe_cluster_s *cluster_for(vntp_pbe_s *p, const vntp_pkt_result_s *r)
{
    vntp_pbe_cluster_s *free_slot = NULL, *oldest = NULL;
    for (int i = 0; i < VNTP_PBE_CLUSTERS; i++) {
        vntp_pbe_cluster_s *c = &p->clusters[i];
        if (c->valid && c->id == r->cluster_id) {
            if (r->send_us < c->first_send_us) c->first_send_us = r->send_us;
            return c;
        }
        if (!c->valid && !free_slot) free_slot = c;
        if (c->valid && (!oldest || c->last_recv_us < oldest->last_recv_us)) oldest = c;
    }
    vntp_pbe_cluster_s *c = free_slot;
    /* With no match and no free slot, every slot is valid, so oldest cannot be NULL here. */
    if (!c) {
        c = oldest;
        VNTP_LOGW("pbe: cluster 表满(%d) → 淘汰最旧簇 id=%d", VNTP_PBE_CLUSTERS, c->id);
    }
    memset(c, 0, sizeof *c);
    c->valid = 1;
    c->id = r->cluster_id;
    c->first_send_us = r->send_us;
    /* These extremes make the first packet replace all three values. */
    c->last_send_us = c->last_recv_us = INT64_MIN;
    c->first_recv_us = INT64_MAX;
    return c;
}

int64_t vntp_pbe_handle(vntp_pbe_s *p, const vntp_pkt_result_s *r)
{
    if (!p || !r || !r->received || r->cluster_id == -1) return -1;
    for (int i = 0; i < VNTP_PBE_CLUSTERS; i++) {
        vntp_pbe_cluster_s *c = &p->clusters[i];
        /* Expiry runs before the lookup, so an id idle for over a second starts again from empty
           totals. */
        if (c->valid && c->last_recv_us < r->recv_us - EXPIRE_US) c->valid = 0;
    }
    vntp_pbe_cluster_s *c = cluster_for(p, r);
    if (r->send_us > c->last_send_us) {
        c->last_send_us = r->send_us;
        c->last_send_size = r->size;
    }
    if (r->recv_us < c->first_recv_us) {
        c->first_recv_us = r->recv_us;
        c->first_recv_size = r->size;
    }
    if (r->recv_us > c->last_recv_us) c->last_recv_us = r->recv_us;
    c->total_size += r->size;
    c->packets++;

    int64_t send_iv = c->last_send_us - c->first_send_us;
    int64_t recv_iv = c->last_recv_us - c->first_recv_us;
    if (c->packets < (int32_t)(r->min_packets * 0.8) || c->total_size < llround(r->min_bytes * 0.8) ||
        send_iv < 1 || send_iv > MAX_INTERVAL_US || recv_iv < 1 || recv_iv > MAX_INTERVAL_US)
        return -1;
    if (c->total_size <= c->last_send_size) return -1;
    /* The interval ends as the last packet leaves, so that packet's bytes are left out; on receipt
       the first packet is left out instead. Five 1000-byte packets sent over 8000 µs give 4000 *
       8000000 / 8000 = 4000000 bit/s. */
    int64_t send_rate = (c->total_size - c->last_send_size) * 8000000 / send_iv;
    if (send_rate <= 0 || c->total_size <= c->first_recv_size) return -1;
    int64_t recv_rate = (c->total_size - c->first_recv_size) * 8000000 / recv_iv;
    if ((double)recv_rate / (double)send_rate > 2.0) return -1;
    int64_t est;
    /* Receiving under 90 % of the send rate suggests the link is full, so the estimate goes
       slightly below it: 4000000 sent and 3000000 received give 2850000. */
    if (recv_rate < llround(0.8999999761581421 * (double)send_rate))
        est = llround(0.949999988079071 * (double)recv_rate);
    else est = send_rate < recv_rate ? send_rate : recv_rate;
    p->estimate_bps = est;
    p->ready = 1;
    return est;
}

int64_t vntp_pbe_fetch_reset(vntp_pbe_s *p)
{
    if (!p || !p->ready) return -1;
    p->ready = 0;
    return p->estimate_bps;
}
