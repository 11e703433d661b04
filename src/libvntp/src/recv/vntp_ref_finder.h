/* Reference finder: gives each assembled frame a 64-bit picture id (its last
 * sequence number, unwrapped) and its reference (the previous frame of its
 * group of pictures), stashing frames whose predecessors are not complete.
 * Payloads it gives up go back through the release callback. */
#ifndef VNTP_RECV_REF_FINDER_H
#define VNTP_RECV_REF_FINDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_RF_GOPS = 256,
    VNTP_RF_STASH = 128,
    VNTP_RF_STASH_LIMIT = 101,
    VNTP_RF_PADDING = 1024
};

typedef struct vntp_rf_frame_s {
    uint16_t first_seq;
    uint16_t last_seq;
    uint32_t ts;
    uint32_t keyframe;
    void *payload; /* owned by the finder from manage on */
    int64_t id;
    uint32_t num_refs;
    int64_t refs[5];
} vntp_rf_frame_s;

typedef void (*vntp_rf_found_cb)(void *user, vntp_rf_frame_s *frame);
typedef void (*vntp_rf_release_cb)(void *user, void *payload);
typedef void (*vntp_rf_drop_cb)(void *user, uint16_t last_seq, uint16_t distance, uint32_t keyframe,
                                uint32_t ts);

typedef struct vntp_ref_finder_s vntp_ref_finder_s;

vntp_ref_finder_s *vntp_ref_finder_create(vntp_rf_found_cb found_cb, void *user);
void vntp_ref_finder_set_drop_cb(vntp_ref_finder_s *rf, vntp_rf_drop_cb cb, void *user);
void vntp_ref_finder_set_release_cb(vntp_ref_finder_s *rf, vntp_rf_release_cb cb, void *user);
void vntp_ref_finder_manage(vntp_ref_finder_s *rf, const vntp_rf_frame_s *frame);
void vntp_ref_finder_padding_received(vntp_ref_finder_s *rf, uint16_t seq);
void vntp_ref_finder_clear_to(vntp_ref_finder_s *rf, uint16_t seq, int by_ts, uint32_t ts);
void vntp_ref_finder_reset(vntp_ref_finder_s *rf);
void vntp_ref_finder_destroy(vntp_ref_finder_s *rf);
void vntp_ref_finder_dropped(const vntp_ref_finder_s *rf, uint64_t *out_released, uint64_t *out_no_gop);
uint32_t vntp_ref_finder_stash_count(const vntp_ref_finder_s *rf);

#ifdef __cplusplus
}
#endif

#endif
