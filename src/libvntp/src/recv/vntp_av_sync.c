/*
 * Maps RTP time stamps to the sender's wall clock from the latest sender report of each stream,
 * and gates the lip-sync step. Reports come in through vntp_av_sync_on_sr, map turns later time
 * stamps into capture times, note stores them and offset_ms subtracts video from audio. The guard
 * and the refill wait are separate states that judge the audio buffer's delay against the last
 * command and against its target.
 */
#include "recv/vntp_av_sync.h"

#include <stdlib.h>
#include <string.h>

#define GUARD_EXCESS_MS 320
#define GUARD_TOLERATED 3
#define REFILL_SLACK_MS 30
#define REFILL_WAIT_US 10000000

vntp_av_sync_s *vntp_av_sync_create(uint32_t video_ssrc, uint32_t audio_ssrc)
{
    vntp_av_sync_s *m = calloc(1, sizeof(*m));
    if (!m) return NULL;
    m->video.ssrc = video_ssrc;
    m->audio.ssrc = audio_ssrc;
    return m;
}

void vntp_av_sync_destroy(vntp_av_sync_s *m) { free(m); }

static vntp_av_sync_stream_s *stream_of(vntp_av_sync_s *m, uint32_t ssrc)
{
    if (!m) return NULL;
    if (ssrc == m->video.ssrc) return &m->video;
    if (ssrc == m->audio.ssrc) return &m->audio;
    return NULL;
}

void vntp_av_sync_on_sr(vntp_av_sync_s *m, const vntp_sr_info_s *sr)
{
    if (!sr || sr->clock_rate == 0) return;
    vntp_av_sync_stream_s *s = stream_of(m, sr->ssrc);
    if (!s) return;
    s->ntp_us = sr->ntp_us;
    s->rtp_ts = sr->rtp_ts;
    s->clock_rate = sr->clock_rate;
    s->known = 1;
}

int64_t vntp_av_sync_map(const vntp_av_sync_s *m, uint32_t ssrc, uint32_t rtp_ts)
{
    const vntp_av_sync_stream_s *s = stream_of((vntp_av_sync_s *)m, ssrc);
    if (!s || !s->known || s->clock_rate == 0) return 0;
    /* The signed 32-bit difference also holds for stamps before the report and across the wrap: at
       90000 Hz, 45000 ticks past the report add 500000 µs and 9000 before it subtract 100000. */
    int64_t ticks = (int64_t)(int32_t)(rtp_ts - s->rtp_ts);
    return s->ntp_us + ticks * 1000000 / (int64_t)s->clock_rate;
}

void vntp_av_sync_note(vntp_av_sync_s *m, uint32_t ssrc, int64_t capture_us)
{
    vntp_av_sync_stream_s *s = stream_of(m, ssrc);
    if (s && capture_us != 0) s->last_capture_us = capture_us;
}

double vntp_av_sync_offset_ms(const vntp_av_sync_s *m)
{
    if (!m || m->audio.last_capture_us == 0 || m->video.last_capture_us == 0) return 0.0;
    return (double)(m->audio.last_capture_us - m->video.last_capture_us) / 1000.0;
}

void vntp_av_sync_reset_ssrc(vntp_av_sync_s *m, uint32_t ssrc)
{
    vntp_av_sync_stream_s *s = stream_of(m, ssrc);
    if (!s) return;
    uint32_t keep = s->ssrc;
    memset(s, 0, sizeof(*s));
    s->ssrc = keep;
}

void vntp_avsync_guard_init(vntp_avsync_guard_s *g)
{
    if (!g) return;
    memset(g, 0, sizeof(*g));
    g->cmd_since_block = 1;
}

/* With a command of 500 ms and a measured 100 ms the excess of 400 is over 320: three such calls
   in a row still pass, the fourth returns 0 and counts one episode. A call back within the limit
   clears the count. */
int vntp_avsync_guard_allow(vntp_avsync_guard_s *g, int32_t current_audio_delay_ms)
{
    if (!g || !g->cmd_known) return 1;
    if ((int64_t)g->last_cmd_ms - current_audio_delay_ms <= GUARD_EXCESS_MS) {
        g->excess_count = 0;
        return 1;
    }
    if (g->excess_count < GUARD_TOLERATED) {
        g->excess_count++;
        return 1;
    }
    if (g->excess_count == GUARD_TOLERATED) {
        g->excess_count = GUARD_TOLERATED + 1;
        g->block_episodes++;
    }
    /* The first block after a command is not counted, since the flag is still set; blocks that
       follow without a new command are. */
    if (!g->cmd_since_block) g->blocked_without_cmd++;
    g->cmd_since_block = 0;
    return 0;
}

void vntp_avsync_guard_note_cmd(vntp_avsync_guard_s *g, int32_t delay_ms)
{
    if (!g) return;
    g->last_cmd_ms = delay_ms;
    g->cmd_known = 1;
    g->cmd_since_block = 1;
}

int32_t vntp_avsync_guard_last_cmd_ms(const vntp_avsync_guard_s *g)
{
    return g && g->cmd_known ? g->last_cmd_ms : 0;
}

void vntp_avsync_refill_init(vntp_avsync_refill_s *r)
{
    if (r) memset(r, 0, sizeof(*r));
}

int vntp_avsync_refill_wait(vntp_avsync_refill_s *r, int32_t current_audio_delay_ms, int32_t target_ms,
                            int64_t now_us)
{
    if (!r) return 0;
    if ((int64_t)current_audio_delay_ms + REFILL_SLACK_MS >= target_ms) {
        r->low_since_us = 0;
        r->gave_up = 0;
        return 0;
    }
    if (r->gave_up) return 0;
    /* 0 means not low, so a clock reading of 0 is stored as 1. */
    if (!r->low_since_us) r->low_since_us = now_us ? now_us : 1;
    if (now_us - r->low_since_us < REFILL_WAIT_US) return 1;
    r->gave_up = 1;
    return 0;
}
