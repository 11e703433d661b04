/* Multi-camera group internals: the group, lane and frame-slot records shared by the group
 * core (lanes, beat, pictures, statistics) and the audio side. */
#ifndef VNTP_MCAM_INTERNAL_H
#define VNTP_MCAM_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "cc/vntp_mbwa.h"
#include "core/vntp_log.h"
#include "mix/vntp_mcal.h"
#include "platform/platform_posix.h"
#include "recv/vntp_pic_ring.h"
#include "vntp/vntp.h"
#include "vntp/vntp_mcam.h"
#include "vntp/vntp_mix.h"

#include "mcam/vntp_mcam_audio.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_MCAM_CFG_SIZE 68u
#define VNTP_MCAM_SPREAD_HIST 128
/* "No lateness yet" of the present-delay controller. */
#define VNTP_MCAM_NONE (-(INT64_C(1) << 61))
/* Slots handed out by one beat at most: the picked frame and four passed-over ones. */
#define VNTP_MCAM_HANDOUT_MAX 5

/* One received frame. The buffer grows to the frames it takes, never beyond the configured
 * slot capacity. While a beat has handed the slot out (held), intake never writes into it. */
typedef struct vntp_mcam_slot {
    uint8_t *buf;
    uint32_t cap;       /* bytes allocated */
    uint32_t len;       /* frame length */
    vntp_frame_s frame; /* copy of the frame record, data = buf */
    int64_t capture_us; /* on the group clock; 0 without a sync snapshot */
    int32_t valid;
    int32_t held; /* handed out by the current beat */
} vntp_mcam_slot;

typedef struct vntp_mcam_lane {
    struct vntp_mcam_group *group;
    vntp_session_s *session; /* not owned */
    int32_t index;           /* equal to the lane's position */
    char key[32];
    int32_t closing; /* atomic */

    /* Frame ring, under mutex. slots[i] may be swapped for a spare while the beat holds it. */
    vntp_mutex_t *mutex;
    vntp_mcam_slot **slots;
    uint32_t nslots;
    uint32_t write;
    uint32_t fill;
    int32_t pinned; /* slot last handed out, -1 none */
    int32_t repeat;
    int64_t handed_capture_us; /* capture time of the last frame handed out; 0 none */
    int32_t handed_any;
    /* Held slots displaced by intake, kept alive until the next beat, and unused slot records. */
    vntp_mcam_slot *retired[VNTP_MCAM_HANDOUT_MAX];
    int32_t nretired;
    vntp_mcam_slot *spare[VNTP_MCAM_HANDOUT_MAX];
    int32_t nspare;
    int64_t last_arrival_us; /* monotonic; 0 none */
    vntp_sync_snapshot_s snap;
    int32_t snap_valid;
    int64_t clock_base_us;
    vntp_mcam_tl_s vtl; /* the frames' capture times against their RTP timeline, under mutex */

    vntp_mcal_sm_s sm;

    /* Counters (under mutex where intake writes them). */
    uint64_t frames_received;
    uint64_t frames_too_large;
    uint64_t frames_overwritten;
    uint32_t lost_before_delivery; /* reset at each beat */
    uint64_t frames_repeated;
    uint64_t frames_new;

    /* Bandwidth tick. */
    uint64_t bwa_video_updates;
    int32_t bwa_input;
    int32_t bwa_rate;

    int32_t fall_slew_handed;

    /* The sink through which this lane's decoded pictures reach the group's picture ring. */
    vntp_pic_sink_s sink;

    struct vntp_mcam_alane_s audio;
} vntp_mcam_lane;

typedef struct vntp_mcam_group {
    vntp_mcam_config_s cfg; /* after defaults and clamping */

    vntp_mcam_lane *lanes[VNTP_MCAM_MAX_LANES];
    int32_t count;

    vntp_mutex_t *pull_lock;
    vntp_mcam_mixer_t *mixer; /* not owned */

    int64_t clock_base_us; /* vntp_plat_now_us - vntp_plat_steady_wall_us at creation */

    /* Present delay and its controller. */
    int32_t present_ms;
    int64_t pd_last_us; /* 0 = not stamped */
    int64_t pd_lateness_us;
    int32_t pd_low_count;
    int32_t pd_lowering;

    /* Audio timeline deepen, in samples at 48 kHz. */
    int32_t deepen;
    int32_t deepen_ceiling;
    int32_t deepen_soft_max;
    int32_t deepen_hard_max;

    /* Tuning. */
    int32_t base_absorb;
    int32_t fall_slew;
    int32_t elastic_pull;
    int32_t align_hold;
    int32_t hold_pulls; /* hold length in 10 ms pulls */

    int32_t base;
    uint32_t base_distrust;
    uint64_t base_switches;

    vntp_mcam_beat_lane_s beat_items[VNTP_MCAM_MAX_LANES];
    vntp_pcm_lane_s audio_items[VNTP_MCAM_MAX_LANES];

    vntp_pic_ring_s *ring; /* NULL when its creation failed */
    int64_t pick_lag;

    vntp_mbwa_s bwa;
    int64_t bwa_last_us; /* 0 = never ticked */
    uint64_t bwa_ticks;
    uint64_t bwa_remb_sent;

    /* Beat. */
    int64_t last_beat_us; /* 0 = none yet */
    int64_t beats;
    uint64_t beats_lane_without_frame;
    uint64_t beat_time_backwards;
    uint64_t beat_time_gaps;
    uint64_t beat_time_refused;
    uint64_t beats_deepen_capped;
    int32_t warned_time;
    int64_t lipsync_us;
    int32_t lipsync_valid;
    int64_t lipsync_report_us;
    uint64_t audio_late_events;
    int32_t last_live;
    int64_t last_spread_us;

    /* Audio puller watchdog: the audio side counts pulls and stamps the last one. */
    uint64_t audio_pulls;
    int64_t last_audio_pull_us;
    int32_t audio_stalled;
    uint64_t audio_pull_stalls;

    /* Spread histories (ring of 128; entries = how many are filled). */
    int32_t beat_spread_hist[VNTP_MCAM_SPREAD_HIST];
    int32_t beat_spread_w;
    int32_t beat_spread_n;
    int32_t audio_spread_hist[VNTP_MCAM_SPREAD_HIST];
    int32_t audio_spread_w;
    int32_t audio_spread_n;

    struct vntp_mcam_agroup_s audio;
} vntp_mcam_group;

/* Appends a value to a 128-entry spread history. */
void vntp_mcam_hist_push(int32_t *hist, int32_t *w, int32_t *n, int64_t value);
/* The bandwidth share among the lanes, run by beats and audio pulls alike (at most once per
 * interval). Under the pull lock. */
void vntp_mcam_bwa_tick(vntp_mcam_group *g, int64_t t);

/* Runs one beat at t under the pull lock (held by the caller); 0, or -1 when t is refused. */
int32_t vntp_mcam_beat_run(vntp_mcam_group *g, int64_t t_us, vntp_mcam_beat_s *out);
/* A decoded picture of a lane reaches the ring. */
void vntp_mcam_pic_post(vntp_mcam_group *g, const vntp_picture_s *picture, void *ctx,
                        vntp_pic_release_fn release);

/* 1 when a caller's size (named what) holds need bytes; otherwise 0 with the error set for fn. */
static inline int vntp_mcam_size_ok(size_t size, size_t need, const char *fn, const char *what)
{
    if (size >= need) return 1;
    vntp_err_setf(VNTP_ERR_INVALID, "%s: %s=%u 小于 1.0 尺寸 %u", fn, what,
                  (unsigned)(size > UINT32_MAX ? UINT32_MAX : size), (unsigned)need);
    return 0;
}

/* Takes the pull lock for the pull fn: 0; or -7 with the error set while another thread pulls
 * (one pump thread makes the pulls named by pair, one after the other). */
static inline int32_t vntp_mcam_pull_trylock(vntp_mcam_group *g, const char *fn, const char *pair)
{
    if (vntp_mutex_trylock(g->pull_lock) == 0) return 0;
    vntp_err_setf(VNTP_ERR_BUSY, "%s: 同一个组正被另一个线程拉取（返回 BUSY）。约定：一个泵线程串行完成 %s",
                  fn, pair);
    return -7;
}

/* The checks of a sized recv_beat / recv_pcm pull into out: 0 with the pull lock held; -1 for a NULL
 * g or out or a short out_size (named for sized), -7 while another thread pulls. */
static inline int32_t vntp_mcam_pull_enter(vntp_mcam_group *g, const void *out, size_t out_size, size_t need,
                                           const char *fn, const char *sized)
{
    if (!g || !out) {
        vntp_err_setf(VNTP_ERR_INVALID, "%s: g/out 为 NULL", fn);
        return -1;
    }
    if (!vntp_mcam_size_ok(out_size, need, sized, "out_size")) return -1;
    return vntp_mcam_pull_trylock(g, fn, "recv_beat 与 recv_pcm");
}

#ifdef __cplusplus
}
#endif

#endif
