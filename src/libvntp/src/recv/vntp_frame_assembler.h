/* Frame assembler: depacketized video packets in a 2048-slot ring indexed by
 * sequence number; finds complete frames (first packet to marker with nothing
 * missing), decides key frames by H.264/H.265 rules and joins their bytes.
 * Single-threaded; callbacks run inside insert and must not re-enter it. */
#ifndef VNTP_RECV_FRAME_ASSEMBLER_H
#define VNTP_RECV_FRAME_ASSEMBLER_H

#include <stddef.h>
#include <stdint.h>

#include "recv/vntp_depacketizer.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_WPB_SLOTS = 2048,
    VNTP_WPB_ASSEMBLY_BYTES = 2097152,
    VNTP_WPB_H265_TRACKS = 5,
    VNTP_WPB_RECENT_ENDS = 8
};

/* user, payload type, key frame, RTP timestamp, capture time of the first
 * packet, largest arrival, largest retransmission count, first and last
 * sequence number, bytes (valid during the call), length. */
typedef void (*vntp_wpb_frame_cb)(void *user, uint8_t pt, int keyframe, uint32_t ts, uint64_t capture_us,
                                  uint64_t arrival_us, int32_t nacked, uint16_t first_seq, uint16_t last_seq,
                                  const uint8_t *data, size_t len);
typedef void (*vntp_wpb_kfr_cb)(void *user);

typedef struct vntp_wpb_s vntp_wpb_s;

vntp_wpb_s *vntp_wpb_create(vntp_wpb_frame_cb frame_cb, void *user);
void vntp_wpb_set_kfr_cb(vntp_wpb_s *w, vntp_wpb_kfr_cb cb, void *user);
void vntp_wpb_insert(vntp_wpb_s *w, uint16_t seq, int marker, uint32_t ts, uint8_t pt, uint64_t capture_us,
                     uint64_t arrival_us, int32_t nacked, const vntp_payload_desc_s *desc,
                     const uint8_t *data, size_t len);
void vntp_wpb_insert_padding(vntp_wpb_s *w, uint16_t seq, uint8_t pt);
void vntp_wpb_clear_to(vntp_wpb_s *w, uint16_t seq);
void vntp_wpb_reset(vntp_wpb_s *w);
void vntp_wpb_destroy(vntp_wpb_s *w);
void vntp_wpb_force_sps_pps_idr(vntp_wpb_s *w, int on);
uint32_t vntp_wpb_idr_no_ps_frames(const vntp_wpb_s *w);
/* Numbers currently missing (tests and statistics). */
uint32_t vntp_wpb_missing_count(const vntp_wpb_s *w);

#ifdef __cplusplus
}
#endif

#endif
