/* Audio side of the multi-camera group: per-lane rings with a tag clock, the silence hold,
 * the aligned readout with its common deepen, and the acoustic alignment of the lanes.
 * The group record embeds one vntp_mcam_agroup_s and each lane one vntp_mcam_alane_s;
 * the lane's audio comes through an injected source (a session in the program). */
#ifndef VNTP_MCAM_AUDIO_H
#define VNTP_MCAM_AUDIO_H

#include <stdint.h>

#include "mix/vntp_mcal.h"
#include "util/vntp_xcorr.h"
#include "vntp/vntp.h"
#include "vntp/vntp_mix.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_MCAM_AMAX 16
#define VNTP_MCAM_ARING 96000
#define VNTP_MCAM_AHIST 256
#define VNTP_MCAM_ALEVELS 512
#define VNTP_MCAM_AWIN 8192

/* Where a lane's decoded audio comes from. pull: one block into buf (0, else failure) and,
 * when *snap_ok is set, the session's sync snapshot after it. buffered: jitter-buffer level. */
typedef struct vntp_mcam_asrc_s {
    void *ctx;
    int32_t (*pull)(void *ctx, int16_t *buf, uint32_t capacity, vntp_audio_block_s *blk,
                    vntp_sync_snapshot_s *snap, int32_t *snap_ok);
    int32_t (*buffered)(void *ctx, int32_t *ms, int32_t *packets);
    int32_t (*set_fall_slew)(void *ctx, int32_t slew);
    int32_t (*set_min_playout_ms)(void *ctx, int32_t ms);
} vntp_mcam_asrc_s;

/* A lane's capture times held to its own RTP timeline and arrival clock (zeroed: no anchor). */
typedef struct vntp_mcam_tl_s {
    int32_t valid, cand_valid;
    uint32_t rtp, cand_rtp;
    int64_t cap, cand_cap;     /* group clock */
    int64_t local, cand_local; /* monotonic arrival or pull time */
    int64_t cand_first;        /* when the candidates began to agree */
    /* The last new anchor's step off the old timeline and when it was taken (atomic: the other
     * stream of the lane reads them). */
    int64_t step_us, step_at;
    uint64_t refused;   /* capture times replaced */
    uint64_t reanchors; /* new anchors taken on two capture times that agreed */
} vntp_mcam_tl_s;

/* The capture time to use for one frame or block: cap itself when it keeps to the anchor's RTP
 * timeline (within 50 ms) and both keep to the arrival clock (within local_tol_us) or both fell
 * behind it by up to 1 s (the playout delay grew), else the
 * anchor's time advanced by the RTP timeline (when that keeps to the arrival clock) or by the
 * arrival clock. Refused times that agree with each other become the anchor: at once when
 * they keep to the arrival clock (the RTP timeline restarted) or step as the lane's other
 * stream (peer, may be NULL) stepped within the last 3 s (the camera's clock stepped), else
 * after 10 s. cap 0 (none) gives 0 and changes nothing. */
int64_t vntp_mcam_tl_take(vntp_mcam_tl_s *tl, const vntp_mcam_tl_s *peer, uint32_t rtp, int32_t rate_hz,
                          int64_t cap, int64_t local, int64_t local_tol_us);

typedef struct vntp_mcam_ahist_s {
    int64_t raw_start; /* raw tag at the block's first sample */
    int64_t corr;      /* correction accumulator */
    uint64_t pos;      /* ring position of the block start */
    int32_t jump_us;   /* 0 when |jump| >= 1 s */
    uint16_t disturb;  /* concealed + stretched, saturated */
    uint8_t absorbed;
} vntp_mcam_ahist_s;

typedef struct vntp_mcam_alane_s {
    vntp_mcam_asrc_s src;
    /* output block */
    int16_t *out;
    uint32_t out_cap;
    /* ring and tag clock */
    int16_t *ring;
    uint64_t wpos;
    int32_t has_data;
    int64_t raw;
    int64_t last_meas;
    int64_t corr;
    int64_t integ; /* integral term, 2^-32 samples... in µs units << 32 */
    uint32_t frac;
    int64_t bias;
    uint32_t bias_age;
    uint32_t from_frames;
    uint32_t steer_blocks;
    uint64_t cs_sent;
    int64_t cs_sent_pull;
    int64_t cs_last_us;
    int32_t tag_started;
    int64_t offset_us; /* e + bias - raw, for statistics */
    int64_t rc_origin_tag;
    uint64_t rc_origin_pos;
    uint64_t rc_count;
    int32_t rc_started;
    int64_t rc_last_end;
    vntp_mcam_ahist_s hist[VNTP_MCAM_AHIST];
    uint64_t hist_count;
    uint32_t last_rtp;
    int32_t last_rtp_valid;
    vntp_mcam_tl_s tl;             /* the tags' timeline */
    const vntp_mcam_tl_s *peer_tl; /* the lane's pictures' timeline, NULL none */
    /* snapshot kept from the last block */
    vntp_sync_snapshot_s snap;
    int32_t snap_valid;
    int32_t clock_unusable;
    int64_t prev_cs_off;
    uint32_t stable_run;
    uint32_t overrun_run;
    uint64_t stale_wpos; /* ring end when it ran dry and was relocated: placed only on audio after it */
    uint32_t catchup_run;
    int32_t jb_settled;
    int32_t fall_handed;
    int32_t eq_delay_ms;
    int64_t resume_pull; /* pull of the last gap padded in the ring, 0 none */
    int64_t starve_pull; /* last pull whose planned blocks all failed, 0 none */
    int32_t returning;   /* added again under a kept key: placed by its tags alone at first */
    int32_t carry_tl;    /* added again: tags from its kept anchor until the session has capture times */
    int32_t last_buffered_ms;
    int32_t last_packets;
    /* silence hold */
    uint32_t hold_count;
    int32_t released;
    /* readout */
    uint64_t cursor;
    int32_t placed;
    int64_t debt;
    int64_t absorb_off;
    int64_t steer;
    uint32_t settle;
    int32_t hint;
    int16_t tail[480];
    int32_t tail_valid;
    int32_t fade_pending;
    int32_t opened;
    uint32_t readouts;
    uint32_t fade_in;
    uint32_t fills;
    uint64_t out_clock;
    uint64_t absorb_scan;
    uint64_t comp_base_idx; /* history index + 1 of the last jump compensated */
    uint64_t comp_own_idx;
    int32_t dry;
    uint64_t reloc_mark; /* history count at the last relocation or dry event + 1 */
    int32_t too_late;
    int64_t corr_at_cursor;
    int64_t tag_at_cursor;
    /* tag residual */
    int64_t resid;
    int32_t has_est;
    int64_t resid_ring[16];
    uint32_t resid_count;
    uint32_t resid_idx;
    uint32_t inlock_run;
    uint32_t jump_cool;
    /* acoustic state */
    int64_t acou_off;
    int32_t locked;
    int32_t lock_done;
    int32_t cands[3];
    int32_t cand_count;
    uint32_t confirms;
    uint32_t votes;
    uint32_t fast;
    int64_t lock_pull;
    int64_t meas_pull;
    int32_t follow_started;
    int64_t follow_d;
    vntp_xacc_s *acc;
    uint32_t acc_pulls;
    uint32_t gate_nodata, gate_wave, gate_tag;
    uint32_t log_budget;
    vntp_mcal_far_s far;
    uint32_t dry_run;
    int32_t refine_valid;
    int64_t refine_ring[3];
    uint32_t refine_n;
    uint32_t refine_w;
    int64_t refine_median;
    int32_t refine_conf;
    int32_t refine_had_lag;
    uint32_t refines; /* periodic refines of this lane */
    /* counters */
    uint64_t pulls;
    uint64_t concealed_total;
    uint64_t stretched_total;
    uint64_t last_conceal; /* history index + 1 */
    uint32_t jumps;
    uint32_t results;
    uint32_t failures;
} vntp_mcam_alane_s;

/* What a removed lane had settled to, kept under its key for when it is added again. */
typedef struct vntp_mcam_akept_s {
    char key[32];
    int32_t valid;
    int32_t settled;  /* released from the silence hold, or acoustically locked */
    int32_t opened;   /* past its first readouts' silence */
    int64_t acou_off; /* its acoustic offset against the base */
    vntp_mcam_tl_s tl; /* its sound's anchor on the camera's RTP timeline */
    uint64_t stamp;   /* removal order: the oldest goes first */
} vntp_mcam_akept_s;

typedef struct vntp_mcam_agroup_s {
    /* configuration copied from the group */
    int32_t align_enable;
    int32_t equalise;
    int32_t independent;
    int32_t elastic;
    int32_t elastic_active;
    int32_t hold_on;
    uint32_t hold_len;
    int32_t base_absorb;
    int32_t fall_slew;
    int64_t clock_base; /* monotonic minus steady wall at the group's creation */
    /* pull state */
    int64_t pull;
    int32_t base;
    uint32_t distrust;
    int32_t locked;
    int64_t clock_us;
    int64_t deepen;
    int64_t deepen_target;
    int64_t ceiling;
    int64_t soft_max;
    int64_t hard_max;
    int32_t dhold;
    int32_t request;
    uint32_t request_run;
    uint32_t quiet_run;
    uint32_t since_request;
    uint32_t pressure;
    int32_t shrink;
    int64_t counter;
    int64_t counter_at_base;
    int64_t full_lock_ms;
    int64_t absorb_pull;
    vntp_pcm_lane_s items[VNTP_MCAM_AMAX];
    int64_t spread_hist[128];
    uint32_t spread_count;
    /* work buffers, allocated on first need */
    vntp_xcorr_work_s *work;
    int16_t *win;       /* base window, then lane window */
    vntp_xspec_s *spectra; /* [0] base, [1] lane */
    int64_t spec_pull;
    double nf[VNTP_MCAM_AMAX];
    uint32_t refine_idx;
    uint32_t refine_count;
    int16_t refine_hist[32]; /* ms, -32768 for no result */
    uint32_t refine_hist_pos;
    uint64_t refine_bins[4];
    uint64_t refine_skipped;
    uint64_t refine_weak;
    int64_t conf_sum;
    uint64_t conf_count;
    int32_t conf_max;
    /* counters */
    uint64_t base_switches;
    uint64_t held_pulls;
    uint64_t releases;
    uint64_t relocations;
    uint64_t fills;
    uint64_t deepen_steps;
    uint64_t join_deepens;
    uint64_t too_late;
    uint64_t clock_folds;
    uint64_t clock_steps;
    uint64_t reanchors;
    uint64_t ignored_jumps;
    uint64_t locks;
    uint64_t dry_events;
    uint64_t eq_sets;
    vntp_mcam_akept_s kept[VNTP_MCAM_AMAX];
    uint64_t kept_stamp;
    uint64_t returns; /* lanes added again under a kept key */
} vntp_mcam_agroup_s;

/* What a lane leaving the group keeps for its return under its key: 1 and k's settled, opened,
 * acou_off and tl when it had settled or opened, else 0. */
int32_t vntp_mcam_alane_keep(const vntp_mcam_alane_s *l, vntp_mcam_akept_s *k);
/* A lane added again takes back what it kept: held until it is placed, by its tags alone. */
void vntp_mcam_alane_take_back(vntp_mcam_alane_s *l, const vntp_mcam_akept_s *k);
void vntp_mcam_agroup_init(vntp_mcam_agroup_s *g);
void vntp_mcam_agroup_free(vntp_mcam_agroup_s *g);
void vntp_mcam_alane_init(vntp_mcam_alane_s *l, const vntp_mcam_asrc_s *src);
void vntp_mcam_alane_free(vntp_mcam_alane_s *l);
/* After lanes[removed] left (lanes now holds the remaining count). */
void vntp_mcam_agroup_lane_removed(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count,
                                   int32_t removed);
/* A source that pulls from a session. */
void vntp_mcam_asrc_session(vntp_mcam_asrc_s *src, vntp_session_s *s);

/* One audio pull over the lanes (the caller holds the pull lock and ran its bandwidth tick).
 * states: each lane's state as of the last beat. Returns 0 and fills info; -1 for want 0. */
int32_t vntp_mcam_audio_pull(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, const int32_t *states,
                             int32_t count, uint32_t want, int64_t now_us, vntp_pcm_info_s *info);

/* Flips independence as the group's setter does. */
void vntp_mcam_audio_set_independent(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count,
                                     int32_t on);

/* Hooks of the group core (vntp_mcam_audio_pull.c). */
struct vntp_mcam_group;
struct vntp_mcam_lane;
struct vntp_mcam_stats_s;
/* At create (0, or -3 out of memory) and destroy. */
int32_t vntp_mcam_audio_group_init(struct vntp_mcam_group *g);
void vntp_mcam_audio_group_free(struct vntp_mcam_group *g);
/* When a lane is added (0, or -3: the lane is not added) and freed. A lane added under the key
 * of one removed before starts from what that one had settled to. */
int32_t vntp_mcam_audio_lane_init(struct vntp_mcam_group *g, struct vntp_mcam_lane *l);
/* Before a lane is removed (its session still bound): keeps what it settled to under its key. */
void vntp_mcam_audio_lane_leaving(struct vntp_mcam_group *g, struct vntp_mcam_lane *l);
void vntp_mcam_audio_lane_free(struct vntp_mcam_group *g, struct vntp_mcam_lane *l);
/* After a removal made the lane now at position 0 the base: rebase the acoustic offsets onto
 * it and clear every lane's alignment bookkeeping (cursors stay). */
void vntp_mcam_audio_base_switched(struct vntp_mcam_group *g);
/* The independent setting changed: alignment starts over on every lane. */
void vntp_mcam_audio_restart(struct vntp_mcam_group *g);
/* Fills the audio figures of the statistics (the record is already zeroed). */
void vntp_mcam_audio_fill_stats(const struct vntp_mcam_group *g, struct vntp_mcam_stats_s *st);

/* Internal steps, reachable for tests. */
void vntp_mcam_audio_tag_clock(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, const vntp_sync_snapshot_s *snap,
                               uint32_t n, int64_t t, uint32_t concealed, uint32_t stretched);
/* The longest gap in a lane's audio that is padded with silence when it resumes; a placed lane's
 * cursor runs on this far past its audio. */
#define VNTP_MCAM_PAD_MAX_US 1500000
uint64_t vntp_mcam_align_snap(const vntp_mcam_alane_s *l, uint64_t pos, uint32_t want);
int32_t vntp_mcam_refine_gated(const vntp_mcam_alane_s *base, const vntp_mcam_alane_s *lane);
/* The tag of a block of a lane added again while its new session has no capture times yet: the
 * kept anchor advanced by the RTP timeline, when that kept to the local clock within 1 s since
 * (the block then becomes the anchor); else 0, and the anchor is dropped. */
int64_t vntp_mcam_tl_carry(vntp_mcam_tl_s *tl, uint32_t rtp, int32_t rate_hz, int64_t local);
/* 1 while the lane's session gives no audio or refills after such a gap: it catches up on its
 * own, and moves neither the common deepen nor the other lanes. */
int32_t vntp_mcam_lane_resuming(const vntp_mcam_agroup_s *g, const vntp_mcam_alane_s *l);

#ifdef __cplusplus
}
#endif

#endif
