/* The multi-camera group: up to 16 receive sessions joined into one output. Pictures are
 * paired per beat, audio is aligned and mixed per pull; one pump thread does all pulls. */
#ifndef VNTP_MCAM_H
#define VNTP_MCAM_H

#include <stddef.h>
#include <stdint.h>

#include "vntp/vntp.h"
#include "vntp/vntp_mix.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_MCAM_MAX_LANES 16
#define VNTP_MCAM_MAX_SLOTS 64

enum {
    VNTP_MCAM_JOINING = 0,
    VNTP_MCAM_LIVE = 1,
    VNTP_MCAM_LAGGING = 2,
    VNTP_MCAM_STALLED = 3
};

/* Group configuration (68 bytes); see vntp_mcam_config_default for the defaults. */
typedef struct vntp_mcam_config_s {
    uint32_t struct_size;
    uint32_t present_min_ms;
    uint32_t present_max_ms;
    uint32_t lock_tol_us;
    uint32_t present_slew_ms_per_s;
    uint32_t frame_slots;
    uint32_t stall_us;
    uint32_t frame_slot_bytes;
    uint32_t bwa_enable;
    uint32_t bwa_start_bps;
    uint32_t bwa_max_bps;
    uint32_t bwa_reserve_bps;
    uint32_t bwa_lane_min_bps;
    uint32_t bwa_interval_us;
    uint32_t equalise_playout;
    uint32_t align_enable;
    uint32_t independent;
} vntp_mcam_config_s;

/* One lane as the host sees it (56 bytes). */
typedef struct vntp_mcam_lane_info_s {
    uint32_t struct_size;
    int32_t lane;
    char key[32];
    int32_t state;
    uint16_t local_port;
    uint16_t reserved0;
    uint32_t video_ssrc;
    uint32_t audio_ssrc;
} vntp_mcam_lane_info_s;

/* One lane of a beat (104 bytes). */
typedef struct vntp_mcam_beat_lane_s {
    int32_t lane;
    int32_t state;
    const vntp_frame_s *frame;
    int64_t capture_us;
    int64_t offset_us;
    int32_t repeat;
    int32_t age_us;
    int32_t decodable;
    int32_t reserved0;
    int64_t clock_offset_us;
    int32_t clock_ready;
    int32_t reserved1;
    const vntp_frame_s *skipped[4];
    int32_t skipped_count;
    int32_t dropped;
} vntp_mcam_beat_lane_s;

/* One beat (40 bytes); items stay valid until the next beat. */
typedef struct vntp_mcam_beat_s {
    int64_t t_us;
    int64_t beat;
    int32_t lanes;
    int32_t live;
    int64_t spread_us;
    vntp_mcam_beat_lane_s *items;
} vntp_mcam_beat_s;

/* One frame handed to a frames callback (56 bytes). */
typedef struct vntp_mcam_frame_s {
    int32_t lane;
    int32_t lane_id;
    const vntp_frame_s *frame;
    int64_t beat;
    int64_t capture_us;
    int64_t offset_us;
    int32_t skipped;
    int32_t key;
    int32_t dropped;
    int32_t reserved0;
} vntp_mcam_frame_s;

/* Summary of a frames pull (40 bytes). */
typedef struct vntp_mcam_frames_info_s {
    uint32_t struct_size;
    uint32_t reserved0;
    int64_t beat;
    int32_t lanes;
    int32_t live;
    int64_t spread_us;
    uint32_t undecodable_mask;
    uint32_t dropped_mask;
} vntp_mcam_frames_info_s;

/* Per-lane block of the group statistics (128 bytes). */
typedef struct vntp_mcam_lane_stats_s {
    int32_t lane;
    int32_t state;
    int32_t transitions;
    int32_t reserved0;
    int64_t clock_offset_us;
    int32_t clock_ready;
    int32_t clock_samples;
    int32_t clock_ref_ms;
    int32_t reserved1;
    uint64_t frames_received;
    uint64_t frames_new;
    uint64_t frames_overwritten;
    uint64_t frames_too_large;
    uint64_t frames_repeated;
    uint64_t audio_blocks;
    uint64_t concealed_samples;
    uint64_t foreign_ssrc_pkts;
    uint64_t sender_changes;
    uint32_t flags;
    int32_t bwa_rate;
    int32_t bwa_input;
    int32_t reserved2;
} vntp_mcam_lane_stats_s;

/* Group statistics (4608 bytes). */
typedef struct vntp_mcam_stats_s {
    uint64_t beats;
    uint64_t beats_lane_without_frame;
    uint64_t beat_time_backwards;
    uint64_t beat_time_gaps;
    uint64_t beat_time_refused;
    uint64_t audio_pulls;
    uint64_t audio_pull_stalls;
    int32_t present_ms;
    int32_t beat_spread_max_us;
    int32_t beat_spread_p95_us;
    int32_t live_lanes;
    int32_t lanes;
    int32_t reserved0;
    uint64_t bwa_ticks;
    uint64_t bwa_remb_sent;
    int32_t bwa_total_bps;
    int32_t bwa_events[3];
    int32_t lane_count;
    int32_t reserved1;
    vntp_mcam_lane_stats_s lane[16];
    int32_t audio_spread_max_us;
    int32_t audio_spread_p95_us;
    int32_t beat_spread_entries;
    int32_t audio_spread_entries;
    int32_t loss_permille[16];
    uint64_t fill_pulls;
    uint64_t relocations;
    uint64_t rate_splices;
    int32_t refine_median_lane1_us;
    int32_t reserved2;
    uint64_t refine_skipped;
    uint64_t refine_weak;
    int32_t cursor_tag_misalign_us;
    int32_t deepen_ms;
    uint64_t reserved3;
    uint64_t too_late;
    uint64_t reloc_overrun;
    uint64_t reloc_jump_outside;
    uint64_t reloc_runaway;
    uint64_t beats_deepen_capped;
    uint64_t refine_bins[4];
    int16_t refine_history_ms[32];
    int32_t refine_conf_mean;
    int32_t refine_conf_max;
    uint64_t jump_needs_delay;
    int32_t acoustic_offset_us[16];
    uint64_t reserved4[2];
    uint64_t dry_events;
    int32_t acoustic_lag_us[16];
    int32_t acoustic_ratio_q8[16];
    uint64_t acoustic_results;
    uint64_t acoustic_failures;
    uint64_t acoustic_gated;
    int32_t tag_residual_us[16];
    uint64_t splice_small;
    uint64_t splice_medium;
    uint64_t splice_large;
    uint64_t skipped_pulls;
    uint64_t extra_pulls;
    uint64_t settle_triggers;
    uint64_t settle_splices;
    uint64_t stretched_samples[16];
    uint64_t jump_refused;
    int32_t tag_clock_offset_us[16];
    int32_t tag_clock_integral[16];
    int32_t backlog_ms[16];
    uint64_t jump_compensations;
    int32_t rtt_ms[16];
    int32_t tag_jump_max_us[16];
    int32_t tag_jump_mean_us[16];
    int32_t clock_offset_diff_us[16];
    int32_t tag_jumps[16];
    int32_t tag_jumps_concealed[16];
    int32_t tag_jumps_stretched[16];
    int32_t tag_jumps_clean[16];
    uint32_t clock_corrections[16];
    int32_t clock_correction_ms[16];
    uint64_t clock_unusable;
    uint64_t playout_equalisations;
    uint64_t level_envelope_updates;
    int32_t level_envelope_lane1_us;
    int32_t level_envelope_lane2_us;
    uint64_t cursor_jumps;
    uint64_t ring_reanchors;
    int64_t base_discontinuities[16];
    int64_t lane1_discontinuities[16];
    int64_t base_output_clock;
    int32_t far[16];
    uint64_t far_entries;
    uint64_t reserved5;
    int32_t base_lane;
    int32_t reserved6;
    uint64_t base_switches;
    uint64_t ring_reanchors_rtp;
    uint64_t tag_jumps_ignored;
    uint64_t clock_folds;
    uint64_t far_by_dry;
    int32_t nq_target_ms[16];
    int32_t nq_buffered_ms[16];
    uint64_t device_clock_steps;
    uint64_t reloc_jump_far;
    uint64_t absorbed_jumps;
    uint64_t absorb_refused;
    int32_t base_absorb_ms;
    int32_t lipsync_ms;
    uint64_t audio_late_events;
    int32_t deepen_ceiling_ms;
    int32_t reserved7;
    uint64_t ceiling_raises;
    int64_t full_lock_ms;
    int32_t acoustic_locked[16];
    int32_t held[16];
    uint64_t held_pulls;
    uint64_t hold_releases;
    uint64_t acoustic_locks;
    uint64_t acoustic_unlocks;
    uint64_t correction_follows;
} vntp_mcam_stats_s;

typedef struct vntp_mcam_group vntp_mcam_group;

typedef void (*vntp_mcam_frames_cb)(void *user, const vntp_mcam_frame_s *frame);
typedef void (*vntp_mcam_pictures_cb)(void *user, const vntp_picture_s *pictures, int32_t n,
                                      const vntp_pictures_info_s *info);

VNTP_API void vntp_mcam_config_default(vntp_mcam_config_s *cfg);
VNTP_API void vntp_mcam_config_default_sized(vntp_mcam_config_s *cfg, size_t len);
VNTP_API vntp_mcam_group *vntp_mcam_create(const vntp_mcam_config_s *cfg);
VNTP_API vntp_mcam_group *vntp_mcam_create_sized(const vntp_mcam_config_s *cfg, size_t cfg_size);
VNTP_API void vntp_mcam_destroy(vntp_mcam_group *g);
VNTP_API int32_t vntp_mcam_add(vntp_mcam_group *g, vntp_session_s *s, const char *key);
VNTP_API int32_t vntp_mcam_remove(vntp_mcam_group *g, int32_t index);
VNTP_API int32_t vntp_mcam_count(const vntp_mcam_group *g);
VNTP_API int32_t vntp_mcam_get_lane_info(vntp_mcam_group *g, int32_t index, vntp_mcam_lane_info_s *out);
VNTP_API const char *vntp_mcam_state_name(int32_t state);
VNTP_API int32_t vntp_mcam_set_mixer(vntp_mcam_group *g, vntp_mcam_mixer_t *mixer);
VNTP_API int32_t vntp_mcam_set_base_absorb(vntp_mcam_group *g, int32_t on);
VNTP_API int32_t vntp_mcam_set_deepen_max_ms(vntp_mcam_group *g, int32_t ms);
VNTP_API int32_t vntp_mcam_set_deepen_hard_max_ms(vntp_mcam_group *g, int32_t ms);
VNTP_API int32_t vntp_mcam_set_align_hold(vntp_mcam_group *g, int32_t on, int32_t ms);
VNTP_API int32_t vntp_mcam_set_nq_fall_slew(vntp_mcam_group *g, int32_t value);
VNTP_API int32_t vntp_mcam_set_elastic_pull(vntp_mcam_group *g, int32_t on);
VNTP_API void vntp_mcam_set_independent(vntp_mcam_group *g, int32_t on);
VNTP_API int32_t vntp_mcam_set_picture_ring_depth(vntp_mcam_group *g, uint32_t depth);

VNTP_API int32_t vntp_mcam_recv_beat(vntp_mcam_group *g, int64_t t_us, vntp_mcam_beat_s *out);
VNTP_API int32_t vntp_mcam_recv_beat_sized(vntp_mcam_group *g, int64_t t_us, vntp_mcam_beat_s *out,
                                           size_t out_size);
VNTP_API int32_t vntp_mcam_recv_beat_now(vntp_mcam_group *g, vntp_mcam_beat_s *out);
VNTP_API int32_t vntp_mcam_recv_frames(vntp_mcam_group *g, vntp_mcam_frames_cb cb, void *user,
                                       vntp_mcam_frames_info_s *info);
VNTP_API int32_t vntp_mcam_recv_pictures(vntp_mcam_group *g, vntp_mcam_pictures_cb cb, void *user);

VNTP_API int32_t vntp_mcam_get_stats_sized(vntp_mcam_group *g, vntp_mcam_stats_s *out, size_t size);

/* Audio pulls: want is samples per lane (per channel for the mixed pulls). */
VNTP_API int32_t vntp_mcam_recv_pcm(vntp_mcam_group *g, uint32_t want, vntp_pcm_info_s *out);
VNTP_API int32_t vntp_mcam_recv_pcm_sized(vntp_mcam_group *g, uint32_t want, vntp_pcm_info_s *out,
                                          size_t out_size);
VNTP_API int32_t vntp_mcam_recv_pcm_mixed(vntp_mcam_group *g, uint32_t want, int16_t *out_pcm,
                                          uint32_t *out_count);
VNTP_API int32_t vntp_mcam_recv_pcm_mixed_ex(vntp_mcam_group *g, uint32_t want, int16_t *out_pcm,
                                             uint32_t *out_count, vntp_pcm_info_s *info);
/* As _ex with the size of info checked (at least 40 bytes, else -1). */
VNTP_API int32_t vntp_mcam_recv_pcm_mixed_sized(vntp_mcam_group *g, uint32_t want, int16_t *out_pcm,
                                                uint32_t *out_count, vntp_pcm_info_s *info, size_t info_size);

/* Take and release the pull lock from outside a pull (tests). */
VNTP_API int32_t vntp_mcam_test_lock(vntp_mcam_group *g);
VNTP_API int32_t vntp_mcam_test_unlock(vntp_mcam_group *g);

#ifdef __cplusplus
}
#endif

#endif
