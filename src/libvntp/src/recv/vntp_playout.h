/* Paced delivery: holds delivered frames until their release time (sender
 * time plus a per-kind target delay) and hands them to a callback in release
 * order. Runs on the steady wall clock, so a step of the system clock neither
 * stalls nor bursts delivery; the clock can be replaced for tests. */
#ifndef VNTP_RECV_PLAYOUT_H
#define VNTP_RECV_PLAYOUT_H

#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_PLAYOUT_MAX_ENTRIES = 1024,
    VNTP_PLAYOUT_AUDIO_SPACING_US = 21333
};

typedef void (*vntp_playout_deliver_cb)(void *user, const vntp_frame_s *frame);
typedef int64_t (*vntp_playout_clock_fn)(void *ctx);

typedef struct vntp_playout_s vntp_playout_s;

vntp_playout_s *vntp_playout_create(int32_t target_ms, vntp_playout_deliver_cb cb, void *user);
/* Replaces the steady wall clock (NULL restores it). */
void vntp_playout_set_clock(vntp_playout_s *q, vntp_playout_clock_fn fn, void *ctx);
/* 0, or -1 for a NULL argument, no memory, a full queue or an audio block too far ahead. */
int vntp_playout_submit(vntp_playout_s *q, const vntp_frame_s *frame);
void vntp_playout_drain(vntp_playout_s *q, int64_t now_us);
int64_t vntp_playout_next_release_us(const vntp_playout_s *q);
void vntp_playout_set_audio_target_ms(vntp_playout_s *q, int32_t ms);
void vntp_playout_reset_media(vntp_playout_s *q, uint32_t kind);
int32_t vntp_playout_count(const vntp_playout_s *q);
void vntp_playout_destroy(vntp_playout_s *q);

#ifdef __cplusplus
}
#endif

#endif
