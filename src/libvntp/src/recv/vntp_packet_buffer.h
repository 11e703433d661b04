/* Packet buffer: reorders one stream's RTP packets by sequence number and joins packets of
 * equal timestamp into frames. In audio mode single-packet frames go out on arrival.
 * Receive queue only; all storage allocated at create. */
#ifndef VNTP_RECV_PACKET_BUFFER_H
#define VNTP_RECV_PACKET_BUFFER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_PB_SLOTS 2048u
#define VNTP_PB_SLOT_BYTES 2048u
#define VNTP_PB_ASSEMBLY_BYTES 2097152u
#define VNTP_PB_GIVE_UP_US 200001

/* (user, payload type, key picture, RTP timestamp, capture µs, extra, bytes, length) */
typedef void (*vntp_pb_frame_cb)(void *user, uint8_t pt, int key, uint32_t ts, uint64_t capture_us,
                                 uint32_t extra, const uint8_t *data, size_t len);
/* (user, reason): 1 after the timeout, 0 otherwise. */
typedef void (*vntp_pb_loss_cb)(void *user, int reason);
/* Microsecond clock; NULL uses the library clock. */
typedef int64_t (*vntp_pb_clock_fn)(void *user);

typedef struct vntp_pb_stats_s {
    uint64_t packets;
    uint64_t skipped;
    uint64_t late;
    uint64_t frames;
    uint64_t dropped;
} vntp_pb_stats_s;

typedef struct vntp_pb_slot_s {
    uint32_t used;
    uint32_t delivered;
    uint32_t marker;
    uint16_t seq;
    uint8_t pt;
    uint32_t ts;
    uint64_t capture_us;
    uint32_t extra;
    uint32_t len;
    uint8_t data[VNTP_PB_SLOT_BYTES];
} vntp_pb_slot_s;

typedef struct vntp_pb_s {
    vntp_pb_frame_cb frame_cb;
    void *frame_user;
    vntp_pb_loss_cb loss_cb;
    void *loss_user;
    vntp_pb_clock_fn clock;
    void *clock_user;
    vntp_pb_slot_s *slots;
    uint8_t *assembly;
    uint32_t started;
    uint16_t next_seq;
    uint16_t highest_seq;
    int64_t progress_us;
    uint32_t has_last_ts, last_ts;
    uint32_t audio_mode;
    uint32_t multi_packet_seen;
    uint32_t synced;
    vntp_pb_stats_s stats;
} vntp_pb_s;

vntp_pb_s *vntp_pb_create(vntp_pb_frame_cb frame_cb, void *user);
void vntp_pb_destroy(vntp_pb_s *pb);
/* Tests and hosts with their own time base. */
void vntp_pb_set_clock(vntp_pb_s *pb, vntp_pb_clock_fn clock, void *user);
void vntp_pb_set_audio_mode(vntp_pb_s *pb, int on);
void vntp_pb_set_kfr_cb(vntp_pb_s *pb, vntp_pb_loss_cb cb, void *user);
int vntp_pb_insert(vntp_pb_s *pb, uint16_t seq, int marker, uint32_t ts, uint8_t pt, uint64_t capture_us,
                   uint32_t extra, const uint8_t *data, size_t len);
int vntp_pb_can_fill(const vntp_pb_s *pb, uint16_t seq);
uint16_t vntp_pb_next_seq(const vntp_pb_s *pb);
void vntp_pb_reset(vntp_pb_s *pb);
void vntp_pb_get_stats(const vntp_pb_s *pb, vntp_pb_stats_s *out);
int vntp_pb_scan_keyframe(uint8_t pt, const uint8_t *data, size_t len);

#ifdef __cplusplus
}
#endif

#endif
