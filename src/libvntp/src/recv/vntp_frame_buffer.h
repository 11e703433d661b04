/* Frames whose references are known, held in picture-id order until their
 * temporal unit can be decoded. Single-threaded, no locks. */
#ifndef VNTP_RECV_FRAME_BUFFER_H
#define VNTP_RECV_FRAME_BUFFER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_FB_MAX_REFS = 5
};

typedef struct vntp_fb_frame_s {
    int64_t id;
    uint32_t ts;
    int32_t num_refs;
    int64_t refs[VNTP_FB_MAX_REFS];
    uint32_t last_in_unit;
    uint32_t keyframe; /* set by insert */
    uint8_t *data;     /* owned, freed with the frame */
    uint32_t size;
    uint64_t capture_us;
    uint8_t payload_type;
    int32_t nacked;
} vntp_fb_frame_s;

typedef struct vntp_fb_s vntp_fb_s;

/* Frees a frame built with malloc (record and bytes). */
void vntp_fb_frame_free(vntp_fb_frame_s *f);

/* Where the buffer's frames go when it drops them (refused, passed over, cleared);
 * vntp_fb_frame_free unless set. */
typedef void (*vntp_fb_release_fn)(void *user, vntp_fb_frame_s *f);

vntp_fb_s *vntp_fb_create(uint32_t capacity, uint32_t history_size);
void vntp_fb_destroy(vntp_fb_s *fb);
void vntp_fb_set_release(vntp_fb_s *fb, vntp_fb_release_fn release, void *user);
void vntp_fb_clear(vntp_fb_s *fb);
/* 1 when taken (the buffer owns the frame), 0 when refused (the frame is freed). */
int vntp_fb_insert(vntp_fb_s *fb, vntp_fb_frame_s *frame);
int vntp_fb_peek_next_ts(const vntp_fb_s *fb, uint32_t *ts);
/* 1 and up to max_out frames of the next unit (the caller owns them); 0 when none. */
int vntp_fb_extract_next(vntp_fb_s *fb, vntp_fb_frame_s **out, int32_t max_out, int32_t *n);
/* 1 and the timestamp of the newest continuous key frame behind the next unit; 0 when none. */
int vntp_fb_newer_continuous_key_ts(const vntp_fb_s *fb, uint32_t *ts);
int64_t vntp_fb_last_continuous_frame_id(const vntp_fb_s *fb, int *has);
uint64_t vntp_fb_num_continuous_tu(const vntp_fb_s *fb);
uint64_t vntp_fb_dropped(const vntp_fb_s *fb);
int32_t vntp_fb_size(const vntp_fb_s *fb);

#ifdef __cplusplus
}
#endif

#endif
