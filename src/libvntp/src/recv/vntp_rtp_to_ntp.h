/* RTP-to-NTP estimator (least-squares line through the last 20 sender
 * reports of a stream) and the audio/video sync delay step controller.
 * No locks: callers serialise every use, estimate included. */
#ifndef VNTP_RECV_RTP_TO_NTP_H
#define VNTP_RECV_RTP_TO_NTP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_R2N_MEASUREMENTS = 20
};

typedef struct vntp_r2n_meas_s {
    uint64_t ntp;
    int64_t rtp; /* unwrapped */
} vntp_r2n_meas_s;

typedef struct vntp_r2n_s {
    vntp_r2n_meas_s meas[VNTP_R2N_MEASUREMENTS]; /* entry 0 is the newest */
    int32_t count;
    double slope;
    double offset;
    int32_t valid;
    int32_t invalid_run;
    int64_t unwrapped;
    uint32_t last_rtp;
    int32_t unwrap_started;
} vntp_r2n_s;

void vntp_r2n_init(vntp_r2n_s *e);
/* 0 rejected or ignored, 1 duplicate, 2 stored (also on a restart). */
int vntp_r2n_update(vntp_r2n_s *e, uint64_t ntp, uint32_t rtp);
int vntp_r2n_estimate(vntp_r2n_s *e, uint32_t rtp, uint64_t *ntp_out);
/* As vntp_r2n_estimate, and from a single report at the nominal rate (Hz) until a second one
 * makes a line. */
int vntp_r2n_estimate_from_one(vntp_r2n_s *e, uint32_t rtp, uint32_t rate_hz, uint64_t *ntp_out);
double vntp_r2n_freq_khz(const vntp_r2n_s *e);

/* What the guarded update keeps about the reports of a session's two streams that it held off
 * their lines (zeroed by init). */
typedef struct vntp_r2n_guard_s {
    int32_t run[2];        /* consecutive off-line reports of a stream that agree with each other */
    double run_off[2];     /* their distance from the stream's line, NTP units */
    uint64_t run_first[2]; /* NTP time of the first of them */
    int32_t stepped;       /* both lines were moved by step and can be moved back */
    double step;
} vntp_r2n_guard_s;

void vntp_r2n_guard_init(vntp_r2n_guard_s *g);
/* Feeds a sender report of stream slot (0 video, 1 audio; rate_hz its clock) into e[slot] only
 * where it agrees with that stream's line. A clock step is followed on both lines at once when
 * both streams' reports agree on it, and undone at once when a report agrees with the lines
 * before it; one stream's lasting disagreement moves its line by a bounded step per report.
 * Returns as vntp_r2n_update. */
int vntp_r2n_guarded_update(vntp_r2n_s e[2], vntp_r2n_guard_s *g, int slot, uint64_t ntp, uint32_t rtp,
                            uint32_t rate_hz);

typedef struct vntp_ssync_s {
    int32_t audio_extra;
    int32_t audio_last;
    int32_t video_extra;
    int32_t video_last;
    int32_t base_target;
    int32_t filtered_diff;
} vntp_ssync_s;

void vntp_ssync_init(vntp_ssync_s *s);
/* Starts the filter over and keeps the delays handed out: the jitter buffer and the video
 * playout still hold them. */
void vntp_ssync_restart(vntp_ssync_s *s);
int vntp_ssync_relative_delay_ms(int64_t audio_capture_ms, int64_t audio_receive_ms, int64_t video_capture_ms,
                                 int64_t video_receive_ms, int32_t *out);
int vntp_ssync_compute_delays(vntp_ssync_s *s, int32_t relative_ms, int32_t current_audio_ms,
                              int32_t *audio_out, int32_t *video_inout);
void vntp_ssync_set_target_buffering_delay(vntp_ssync_s *s, int32_t ms);
void vntp_ssync_reduce_audio_delay(vntp_ssync_s *s);
void vntp_ssync_reduce_video_delay(vntp_ssync_s *s);

#ifdef __cplusplus
}
#endif

#endif
