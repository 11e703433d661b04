/* Lip sync helpers: sender-report map (RTP time stamp to the sender's wall
 * clock per stream) and the guard that freezes the A/V sync step when the
 * audio buffer does not follow its commands. */
#ifndef VNTP_RECV_AV_SYNC_H
#define VNTP_RECV_AV_SYNC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_sr_info_s {
    uint32_t ssrc;
    int64_t ntp_us; /* sender wall clock, µs */
    uint32_t rtp_ts;
    uint32_t clock_rate;
} vntp_sr_info_s;

typedef struct vntp_av_sync_stream_s {
    uint32_t ssrc;
    int32_t known;
    int64_t ntp_us;
    uint32_t rtp_ts;
    uint32_t clock_rate;
    int64_t last_capture_us; /* 0 = none */
} vntp_av_sync_stream_s;

typedef struct vntp_av_sync_s {
    vntp_av_sync_stream_s video;
    vntp_av_sync_stream_s audio;
} vntp_av_sync_s;

vntp_av_sync_s *vntp_av_sync_create(uint32_t video_ssrc, uint32_t audio_ssrc);
void vntp_av_sync_destroy(vntp_av_sync_s *m);
void vntp_av_sync_on_sr(vntp_av_sync_s *m, const vntp_sr_info_s *sr);
/* Sender capture time of rtp_ts; 0 when unknown. */
int64_t vntp_av_sync_map(const vntp_av_sync_s *m, uint32_t ssrc, uint32_t rtp_ts);
void vntp_av_sync_note(vntp_av_sync_s *m, uint32_t ssrc, int64_t capture_us);
double vntp_av_sync_offset_ms(const vntp_av_sync_s *m);
void vntp_av_sync_reset_ssrc(vntp_av_sync_s *m, uint32_t ssrc);

typedef struct vntp_avsync_guard_s {
    int32_t excess_count;
    int32_t last_cmd_ms;
    int32_t cmd_known;
    int32_t cmd_since_block;
    int32_t block_episodes;
    int32_t blocked_without_cmd;
} vntp_avsync_guard_s;

void vntp_avsync_guard_init(vntp_avsync_guard_s *g);
/* 1 when the sync step may compute a new command, 0 when it is frozen. */
int vntp_avsync_guard_allow(vntp_avsync_guard_s *g, int32_t current_audio_delay_ms);
void vntp_avsync_guard_note_cmd(vntp_avsync_guard_s *g, int32_t delay_ms);
int32_t vntp_avsync_guard_last_cmd_ms(const vntp_avsync_guard_s *g);

/* The audio buffer refilling to its target after it ran low (a restart's flush, or damage that
 * drained it): its current delay reads low until then, and a delay the sync learnt from that
 * would stay once the buffer is full again. */
typedef struct vntp_avsync_refill_s {
    int64_t low_since_us; /* 0: not low */
    int32_t gave_up;      /* low for longer than the wait: the sync goes on until it recovers */
} vntp_avsync_refill_s;

void vntp_avsync_refill_init(vntp_avsync_refill_s *r);
/* 1 while the sync waits: the current audio delay is more than 30 ms below the buffer's target,
 * for up to 10 s after it first fell so low; else 0. */
int vntp_avsync_refill_wait(vntp_avsync_refill_s *r, int32_t current_audio_delay_ms, int32_t target_ms,
                            int64_t now_us);

#ifdef __cplusplus
}
#endif

#endif
