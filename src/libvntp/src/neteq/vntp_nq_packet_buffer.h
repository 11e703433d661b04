/* Coded audio packets in RTP-timestamp order, in preallocated slots whose
 * payload buffers move with the slots and are never reallocated. */
#ifndef VNTP_NETEQ_PACKET_BUFFER_H
#define VNTP_NETEQ_PACKET_BUFFER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_NPB_OK = 0,
    VNTP_NPB_FLUSHED = 1,
    VNTP_NPB_EMPTY = -1,
    VNTP_NPB_INVALID = -2,
    VNTP_NPB_NO_ROOM = -3
};

typedef struct vntp_npb_packet_s {
    uint32_t timestamp;
    uint16_t sequence;
    uint8_t *payload;
    int32_t payload_capacity;
    int32_t payload_length;
    int32_t duration;
    int32_t waiting_ms;
    int32_t in_use;
} vntp_npb_packet_s;

typedef struct vntp_npb_s {
    vntp_npb_packet_s *slots;
    int32_t capacity;
    int32_t count;
    int32_t max_payload;
} vntp_npb_s;

/* a is newer than b (a difference of exactly 2^31 counts for the larger value). */
int32_t vntp_ts_newer(uint32_t a, uint32_t b);

int32_t vntp_npb_init(vntp_npb_s *b, int32_t capacity, int32_t max_payload);
void vntp_npb_destroy(vntp_npb_s *b);
void vntp_npb_flush(vntp_npb_s *b);
int32_t vntp_npb_empty(const vntp_npb_s *b);
int32_t vntp_npb_num_packets(const vntp_npb_s *b);
int32_t vntp_npb_insert(vntp_npb_s *b, uint32_t timestamp, uint16_t sequence, const uint8_t *payload,
                        int32_t length, int32_t duration);
const vntp_npb_packet_s *vntp_npb_peek(const vntp_npb_s *b);
int32_t vntp_npb_pop(vntp_npb_s *b, vntp_npb_packet_s *header, uint8_t *dst, int32_t dst_capacity,
                     int32_t *length);
int32_t vntp_npb_discard_next(vntp_npb_s *b);
int32_t vntp_npb_next_timestamp(const vntp_npb_s *b, uint32_t *out);
int32_t vntp_npb_next_higher_timestamp(const vntp_npb_s *b, uint32_t timestamp, uint32_t *out);
int32_t vntp_npb_discard_old(vntp_npb_s *b, uint32_t limit, uint32_t horizon);
/* Packets stamped more than horizon after ref while packets near ref wait: off the time line. */
int32_t vntp_npb_discard_far(vntp_npb_s *b, uint32_t ref, uint32_t horizon);
int32_t vntp_npb_discard_all_old(vntp_npb_s *b, uint32_t limit);
int32_t vntp_npb_span_samples(const vntp_npb_s *b, int32_t default_duration, int32_t fs_hz,
                              int32_t count_waiting);
int32_t vntp_npb_num_samples(const vntp_npb_s *b, int32_t last_decoded_length);
void vntp_npb_partial_flush(vntp_npb_s *b, int32_t target_ms, int32_t fs_hz, int32_t last_decoded_length);
void vntp_npb_advance_time(vntp_npb_s *b, int32_t ms);
int32_t vntp_npb_is_obsolete_timestamp(uint32_t timestamp, uint32_t limit, uint32_t horizon);

#ifdef __cplusplus
}
#endif

#endif
