/* Picture ring: decoded pictures per lane, sorted by beat; a pick hands out
 * one picture per lane for a target beat. Every accepted picture is released
 * exactly once through the release function that came with it. Push runs on
 * decoder threads, everything else on the pull thread; the ring has its own
 * lock. A picture handed out by a pick stays pinned until the next pick, so a
 * push into a full lane never releases it while the host may still use it. */
#ifndef VNTP_RECV_PIC_RING_H
#define VNTP_RECV_PIC_RING_H

#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_PIC_RING_MAX_LANES = 16
};

typedef void (*vntp_pic_release_fn)(void *ctx, void *picture);

typedef struct vntp_pic_ring_s vntp_pic_ring_s;

vntp_pic_ring_s *vntp_pic_ring_create(int32_t lanes, uint32_t depth);
void vntp_pic_ring_destroy(vntp_pic_ring_s *r);
/* 0, -1 (absent ring or more than 16 lanes), -3 (out of memory, nothing changed). */
int vntp_pic_ring_set_lanes(vntp_pic_ring_s *r, int32_t lanes);
/* 0, -1 (absent ring or depth 0), -3 (out of memory, depth unchanged). */
int vntp_pic_ring_set_depth(vntp_pic_ring_s *r, uint32_t depth);
void vntp_pic_ring_push(vntp_pic_ring_s *r, const vntp_picture_s *pic, void *ctx,
                        vntp_pic_release_fn release);
/* 1 when a set was picked into out[0..lanes-1] and info, else 0. */
int vntp_pic_ring_pick(vntp_pic_ring_s *r, int64_t lag, int64_t beat, vntp_picture_s *out, int32_t out_cap,
                       vntp_pictures_info_s *info, int64_t beat_spread_us);
/* The host is done with the last pick: its pictures may be evicted again. Without it they
 * stay pinned until the next pick. */
void vntp_pic_ring_unpin(vntp_pic_ring_s *r);
void vntp_pic_ring_reset(vntp_pic_ring_s *r);
uint64_t vntp_pic_ring_late_dropped(const vntp_pic_ring_s *r);
uint64_t vntp_pic_ring_ring_dropped(const vntp_pic_ring_s *r);
uint64_t vntp_pic_ring_picks(const vntp_pic_ring_s *r);

#ifdef __cplusplus
}
#endif

#endif
