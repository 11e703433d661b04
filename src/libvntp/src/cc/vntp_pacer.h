/* Pacer: releases queued RTP packets at the pacing rate by a budget of debts,
 * lets audio through at once, drains long queues within about 2 s, sends
 * padding on request and runs probe clusters. No thread: the send queue calls
 * it, with the time as an argument. Times in µs, rates in bit/s, sizes in bytes. */
#ifndef VNTP_CC_PACER_H
#define VNTP_CC_PACER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_PACER_AUDIO = 0,
    VNTP_PACER_VIDEO = 1,
    VNTP_PACER_FEC = 3,
    VNTP_PACER_PADDING = 4,
    VNTP_PROBE_INACTIVE = 1,
    VNTP_PROBE_ACTIVE = 2,
    VNTP_PACER_MAX_CLUSTERS = 8,
    VNTP_PACER_PADDING_ENTRIES = 8,
    VNTP_PACER_PADDING_MAX = 320
};

/* Sends one packet; the three probe values are -1 outside probing. */
typedef void (*vntp_pacer_egress_fn)(void *user, const uint8_t *data, uint32_t len, int32_t type,
                                     int32_t key_frame, uint16_t tag1, uint16_t tag2, int32_t cluster_id,
                                     int32_t min_probes, int32_t min_bytes);

typedef struct vntp_padding_entry_s {
    uint8_t data[VNTP_PACER_PADDING_MAX];
    int32_t size;
    int32_t padding_size;
    uint32_t ssrc;
    uint16_t tag;
} vntp_padding_entry_s;

/* Fills up to max entries worth about target bytes; returns how many (<= 0: none). */
typedef int32_t (*vntp_pacer_padding_fn)(void *user, int64_t target_bytes, vntp_padding_entry_s *entries,
                                         int32_t max_entries);

typedef struct vntp_pacer_pkt_s {
    struct vntp_pacer_pkt_s *next;
    uint32_t len;
    int32_t payload_size;
    uint32_t ssrc;
    int32_t type;
    int32_t key_frame;
    uint16_t tag1;
    uint16_t tag2;
    int64_t enqueue_us;
    uint8_t data[];
} vntp_pacer_pkt_s;

typedef struct vntp_pacer_queue_s {
    vntp_pacer_pkt_s *head;
    vntp_pacer_pkt_s *tail;
} vntp_pacer_queue_s;

typedef struct vntp_probe_cluster_s {
    int32_t id;
    int64_t bitrate_bps;
    int32_t min_probes;
    int32_t min_bytes;
    int32_t sent_probes;
    int32_t sent_bytes;
    int64_t min_probe_delta_us;
    int64_t created_us;
    int64_t started_us; /* INT64_MIN until the first probe */
} vntp_probe_cluster_s;

typedef struct vntp_pacer_s {
    vntp_pacer_egress_fn egress;
    void *egress_user;
    vntp_pacer_padding_fn padding;
    void *padding_user;
    int64_t padding_packets;
    int64_t padding_bytes;
    vntp_pacer_queue_s audio;
    vntp_pacer_queue_s paced;
    int32_t queued_packets;
    int64_t queued_bytes;
    int64_t queue_time_sum_us;
    int64_t queue_time_clock_us;
    int64_t pacing_bps;
    int64_t adjusted_bps;
    int64_t padding_bps;
    int64_t media_debt;
    int64_t padding_debt;
    int64_t burst_interval_us;
    int64_t last_process_us;
    int64_t last_send_us;
    int64_t latest_us;
    int32_t seen_packet;
    int32_t started;
    int32_t probe_state;
    vntp_probe_cluster_s clusters[VNTP_PACER_MAX_CLUSTERS];
    int32_t cluster_head;
    int32_t cluster_count;
    int64_t next_probe_us; /* INT64_MAX never, INT64_MIN now */
    int64_t max_probe_delay_us;
    int32_t min_probe_packet_size;
    int32_t probe_send_failure;
    int64_t purged_packets;
    int64_t purge_events;
    vntp_padding_entry_s entries[VNTP_PACER_PADDING_ENTRIES];
} vntp_pacer_s;

vntp_pacer_s *vntp_pacer_create(vntp_pacer_egress_fn egress, void *user);
void vntp_pacer_set_padding_cb(vntp_pacer_s *p, vntp_pacer_padding_fn fn, void *user);
void vntp_pacer_destroy(vntp_pacer_s *p);
void vntp_pacer_set_rates(vntp_pacer_s *p, int64_t pacing_bps, int64_t padding_bps, int64_t now_us);
void vntp_pacer_enqueue(vntp_pacer_s *p, int32_t type, uint32_t ssrc, int32_t key_frame,
                        int32_t first_of_frame, uint16_t tag1, uint16_t tag2, const uint8_t *data,
                        int32_t len, int32_t payload_size, int64_t now_us);
int64_t vntp_pacer_next_send_time(vntp_pacer_s *p, int64_t now_us);
void vntp_pacer_process(vntp_pacer_s *p, int64_t now_us);
void vntp_pacer_create_probe_cluster(vntp_pacer_s *p, int32_t id, int64_t bitrate_bps, int64_t duration_us,
                                     int64_t min_probe_delta_us, int32_t min_probes, int64_t now_us);
int32_t vntp_pacer_queue_packets(const vntp_pacer_s *p);
int64_t vntp_pacer_purged_packets(const vntp_pacer_s *p);
int64_t vntp_pacer_purged_events(const vntp_pacer_s *p);
int64_t vntp_pacer_padding_packets(const vntp_pacer_s *p);
int64_t vntp_pacer_padding_bytes(const vntp_pacer_s *p);
int64_t vntp_pacer_avg_queue_time_us(const vntp_pacer_s *p);
int vntp_pacer_is_probing(const vntp_pacer_s *p);

#ifdef __cplusplus
}
#endif

#endif
