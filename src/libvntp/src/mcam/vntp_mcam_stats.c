/* Multi-camera group statistics: one flat snapshot of the group's counters and lanes. */
#define VNTP_LOG_SRC "src/core/vntp_multicam"
#include <stddef.h>
#include <string.h>

#include "mcam/vntp_mcam_internal.h"

_Static_assert(sizeof(vntp_mcam_stats_s) == 4608, "statistics layout");
_Static_assert(sizeof(vntp_mcam_lane_stats_s) == 128 &&
                   offsetof(vntp_mcam_lane_stats_s, frames_received) == 40 &&
                   offsetof(vntp_mcam_lane_stats_s, flags) == 112 &&
                   offsetof(vntp_mcam_lane_stats_s, bwa_input) == 120,
               "lane statistics layout");
_Static_assert(offsetof(vntp_mcam_stats_s, lane) == 120, "statistics layout: lane");
_Static_assert(offsetof(vntp_mcam_stats_s, audio_spread_max_us) == 2168,
               "statistics layout: audio_spread_max_us");
_Static_assert(offsetof(vntp_mcam_stats_s, audio_spread_p95_us) == 2172,
               "statistics layout: audio_spread_p95_us");
_Static_assert(offsetof(vntp_mcam_stats_s, beat_spread_entries) == 2176,
               "statistics layout: beat_spread_entries");
_Static_assert(offsetof(vntp_mcam_stats_s, audio_spread_entries) == 2180,
               "statistics layout: audio_spread_entries");
_Static_assert(offsetof(vntp_mcam_stats_s, loss_permille) == 2184, "statistics layout: loss_permille");
_Static_assert(offsetof(vntp_mcam_stats_s, fill_pulls) == 2248, "statistics layout: fill_pulls");
_Static_assert(offsetof(vntp_mcam_stats_s, refine_median_lane1_us) == 2272,
               "statistics layout: refine_median_lane1_us");
_Static_assert(offsetof(vntp_mcam_stats_s, refine_skipped) == 2280, "statistics layout: refine_skipped");
_Static_assert(offsetof(vntp_mcam_stats_s, cursor_tag_misalign_us) == 2296,
               "statistics layout: cursor_tag_misalign_us");
_Static_assert(offsetof(vntp_mcam_stats_s, deepen_ms) == 2300, "statistics layout: deepen_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, too_late) == 2312, "statistics layout: too_late");
_Static_assert(offsetof(vntp_mcam_stats_s, beats_deepen_capped) == 2344,
               "statistics layout: beats_deepen_capped");
_Static_assert(offsetof(vntp_mcam_stats_s, refine_bins) == 2352, "statistics layout: refine_bins");
_Static_assert(offsetof(vntp_mcam_stats_s, refine_history_ms) == 2384,
               "statistics layout: refine_history_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, refine_conf_mean) == 2448, "statistics layout: refine_conf_mean");
_Static_assert(offsetof(vntp_mcam_stats_s, jump_needs_delay) == 2456, "statistics layout: jump_needs_delay");
_Static_assert(offsetof(vntp_mcam_stats_s, acoustic_offset_us) == 2464,
               "statistics layout: acoustic_offset_us");
_Static_assert(offsetof(vntp_mcam_stats_s, dry_events) == 2544, "statistics layout: dry_events");
_Static_assert(offsetof(vntp_mcam_stats_s, acoustic_lag_us) == 2552, "statistics layout: acoustic_lag_us");
_Static_assert(offsetof(vntp_mcam_stats_s, acoustic_ratio_q8) == 2616,
               "statistics layout: acoustic_ratio_q8");
_Static_assert(offsetof(vntp_mcam_stats_s, acoustic_results) == 2680, "statistics layout: acoustic_results");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_residual_us) == 2704, "statistics layout: tag_residual_us");
_Static_assert(offsetof(vntp_mcam_stats_s, splice_small) == 2768, "statistics layout: splice_small");
_Static_assert(offsetof(vntp_mcam_stats_s, stretched_samples) == 2824,
               "statistics layout: stretched_samples");
_Static_assert(offsetof(vntp_mcam_stats_s, jump_refused) == 2952, "statistics layout: jump_refused");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_clock_offset_us) == 2960,
               "statistics layout: tag_clock_offset_us");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_clock_integral) == 3024,
               "statistics layout: tag_clock_integral");
_Static_assert(offsetof(vntp_mcam_stats_s, backlog_ms) == 3088, "statistics layout: backlog_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, jump_compensations) == 3152,
               "statistics layout: jump_compensations");
_Static_assert(offsetof(vntp_mcam_stats_s, rtt_ms) == 3160, "statistics layout: rtt_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_jump_max_us) == 3224, "statistics layout: tag_jump_max_us");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_jump_mean_us) == 3288, "statistics layout: tag_jump_mean_us");
_Static_assert(offsetof(vntp_mcam_stats_s, clock_offset_diff_us) == 3352,
               "statistics layout: clock_offset_diff_us");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_jumps) == 3416, "statistics layout: tag_jumps");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_jumps_concealed) == 3480,
               "statistics layout: tag_jumps_concealed");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_jumps_stretched) == 3544,
               "statistics layout: tag_jumps_stretched");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_jumps_clean) == 3608, "statistics layout: tag_jumps_clean");
_Static_assert(offsetof(vntp_mcam_stats_s, clock_corrections) == 3672,
               "statistics layout: clock_corrections");
_Static_assert(offsetof(vntp_mcam_stats_s, clock_correction_ms) == 3736,
               "statistics layout: clock_correction_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, clock_unusable) == 3800, "statistics layout: clock_unusable");
_Static_assert(offsetof(vntp_mcam_stats_s, playout_equalisations) == 3808,
               "statistics layout: playout_equalisations");
_Static_assert(offsetof(vntp_mcam_stats_s, level_envelope_updates) == 3816,
               "statistics layout: level_envelope_updates");
_Static_assert(offsetof(vntp_mcam_stats_s, level_envelope_lane1_us) == 3824,
               "statistics layout: level_envelope_lane1_us");
_Static_assert(offsetof(vntp_mcam_stats_s, level_envelope_lane2_us) == 3828,
               "statistics layout: level_envelope_lane2_us");
_Static_assert(offsetof(vntp_mcam_stats_s, cursor_jumps) == 3832, "statistics layout: cursor_jumps");
_Static_assert(offsetof(vntp_mcam_stats_s, ring_reanchors) == 3840, "statistics layout: ring_reanchors");
_Static_assert(offsetof(vntp_mcam_stats_s, base_discontinuities) == 3848,
               "statistics layout: base_discontinuities");
_Static_assert(offsetof(vntp_mcam_stats_s, lane1_discontinuities) == 3976,
               "statistics layout: lane1_discontinuities");
_Static_assert(offsetof(vntp_mcam_stats_s, base_output_clock) == 4104,
               "statistics layout: base_output_clock");
_Static_assert(offsetof(vntp_mcam_stats_s, far) == 4112, "statistics layout: far");
_Static_assert(offsetof(vntp_mcam_stats_s, far_entries) == 4176, "statistics layout: far_entries");
_Static_assert(offsetof(vntp_mcam_stats_s, base_lane) == 4192, "statistics layout: base_lane");
_Static_assert(offsetof(vntp_mcam_stats_s, base_switches) == 4200, "statistics layout: base_switches");
_Static_assert(offsetof(vntp_mcam_stats_s, ring_reanchors_rtp) == 4208,
               "statistics layout: ring_reanchors_rtp");
_Static_assert(offsetof(vntp_mcam_stats_s, tag_jumps_ignored) == 4216,
               "statistics layout: tag_jumps_ignored");
_Static_assert(offsetof(vntp_mcam_stats_s, clock_folds) == 4224, "statistics layout: clock_folds");
_Static_assert(offsetof(vntp_mcam_stats_s, far_by_dry) == 4232, "statistics layout: far_by_dry");
_Static_assert(offsetof(vntp_mcam_stats_s, nq_target_ms) == 4240, "statistics layout: nq_target_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, nq_buffered_ms) == 4304, "statistics layout: nq_buffered_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, device_clock_steps) == 4368,
               "statistics layout: device_clock_steps");
_Static_assert(offsetof(vntp_mcam_stats_s, reloc_jump_far) == 4376, "statistics layout: reloc_jump_far");
_Static_assert(offsetof(vntp_mcam_stats_s, absorbed_jumps) == 4384, "statistics layout: absorbed_jumps");
_Static_assert(offsetof(vntp_mcam_stats_s, absorb_refused) == 4392, "statistics layout: absorb_refused");
_Static_assert(offsetof(vntp_mcam_stats_s, base_absorb_ms) == 4400, "statistics layout: base_absorb_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, lipsync_ms) == 4404, "statistics layout: lipsync_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, audio_late_events) == 4408,
               "statistics layout: audio_late_events");
_Static_assert(offsetof(vntp_mcam_stats_s, deepen_ceiling_ms) == 4416,
               "statistics layout: deepen_ceiling_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, ceiling_raises) == 4424, "statistics layout: ceiling_raises");
_Static_assert(offsetof(vntp_mcam_stats_s, full_lock_ms) == 4432, "statistics layout: full_lock_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, acoustic_locked) == 4440, "statistics layout: acoustic_locked");
_Static_assert(offsetof(vntp_mcam_stats_s, held) == 4504, "statistics layout: held");
_Static_assert(offsetof(vntp_mcam_stats_s, held_pulls) == 4568, "statistics layout: held_pulls");
_Static_assert(offsetof(vntp_mcam_stats_s, hold_releases) == 4576, "statistics layout: hold_releases");
_Static_assert(offsetof(vntp_mcam_stats_s, acoustic_locks) == 4584, "statistics layout: acoustic_locks");
_Static_assert(offsetof(vntp_mcam_stats_s, acoustic_unlocks) == 4592, "statistics layout: acoustic_unlocks");
_Static_assert(offsetof(vntp_mcam_stats_s, correction_follows) == 4600,
               "statistics layout: correction_follows");
_Static_assert(offsetof(vntp_mcam_stats_s, present_ms) == 56, "statistics layout: present_ms");
_Static_assert(offsetof(vntp_mcam_stats_s, bwa_ticks) == 80, "statistics layout: bwa_ticks");
_Static_assert(offsetof(vntp_mcam_stats_s, bwa_events) == 100, "statistics layout: bwa_events");
_Static_assert(offsetof(vntp_mcam_stats_s, lane_count) == 112, "statistics layout: lane_count");

static int32_t clamp32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

/* Largest entry and entry floor(n * 95 / 100) of a history, sorted ascending. */
static void hist_figures(const int32_t *hist, int32_t n, int32_t *max, int32_t *p95)
{
    *max = 0;
    *p95 = 0;
    if (n <= 0) return;
    int32_t v[VNTP_MCAM_SPREAD_HIST];
    memcpy(v, hist, (size_t)n * sizeof v[0]);
    for (int32_t a = 1; a < n; a++) {
        int32_t x = v[a], b = a;
        for (; b > 0 && v[b - 1] > x; b--) v[b] = v[b - 1];
        v[b] = x;
    }
    int32_t k = n * 95 / 100;
    if (k >= n) k = n - 1;
    *max = v[n - 1];
    *p95 = v[k];
}

static void fill(vntp_mcam_group *g, vntp_mcam_stats_s *st)
{
    memset(st, 0, sizeof *st);
    st->beats = (uint64_t)g->beats;
    st->beats_lane_without_frame = g->beats_lane_without_frame;
    st->beat_time_backwards = g->beat_time_backwards;
    st->beat_time_gaps = g->beat_time_gaps;
    st->beat_time_refused = g->beat_time_refused;
    st->audio_pulls = g->audio_pulls;
    st->audio_pull_stalls = g->audio_pull_stalls;
    st->present_ms = g->present_ms;
    hist_figures(g->beat_spread_hist, g->beat_spread_n, &st->beat_spread_max_us, &st->beat_spread_p95_us);
    hist_figures(g->audio_spread_hist, g->audio_spread_n, &st->audio_spread_max_us, &st->audio_spread_p95_us);
    st->beat_spread_entries = g->beat_spread_n;
    st->audio_spread_entries = g->audio_spread_n;
    st->lanes = g->count;
    st->lane_count = g->count;
    st->bwa_ticks = g->bwa_ticks;
    st->bwa_remb_sent = g->bwa_remb_sent;
    if (g->cfg.bwa_enable) st->bwa_total_bps = clamp32(g->bwa.total_bps);
    st->bwa_events[0] = g->bwa.group_decreases;
    st->bwa_events[1] = g->bwa.lane_decreases;
    st->bwa_events[2] = g->bwa.group_decreases_again;
    st->deepen_ms = g->deepen / 48;
    st->deepen_ceiling_ms = g->deepen_ceiling / 48;
    st->beats_deepen_capped = g->beats_deepen_capped;
    st->base_lane = g->base;
    st->base_switches = g->base_switches;
    st->lipsync_ms = g->lipsync_valid ? clamp32(g->lipsync_us / 1000) : 0;
    st->audio_late_events = g->audio_late_events;
    for (int32_t i = 0; i < VNTP_MCAM_MAX_LANES; i++) st->loss_permille[i] = -1;

    for (int32_t i = 0; i < g->count && i < VNTP_MCAM_MAX_LANES; i++) {
        vntp_mcam_lane *l = g->lanes[i];
        vntp_mcam_lane_stats_s *b = &st->lane[i];
        vntp_sync_snapshot_s snap;
        vntp_mutex_lock(l->mutex);
        int have = l->snap_valid;
        snap = l->snap;
        b->frames_received = l->frames_received;
        b->frames_new = l->frames_new;
        b->frames_overwritten = l->frames_overwritten;
        b->frames_too_large = l->frames_too_large;
        b->frames_repeated = l->frames_repeated;
        vntp_mutex_unlock(l->mutex);
        b->lane = l->index;
        b->state = l->sm.state;
        b->transitions = (int32_t)l->sm.transitions;
        b->bwa_rate = l->bwa_rate;
        b->bwa_input = g->cfg.bwa_enable ? l->bwa_input : -1;
        if (l->sm.state == VNTP_MCAM_LIVE) st->live_lanes++;
        st->rtt_ms[i] = -1;
        st->clock_offset_diff_us[i] = -1;
        if (!have) continue;
        b->clock_offset_us = snap.cs_offset_us;
        b->clock_ready = (int32_t)snap.cs_ready;
        b->clock_samples = snap.cs_samples;
        b->clock_ref_ms = snap.clk_ref_ms;
        b->foreign_ssrc_pkts = snap.foreign_ssrc_pkts;
        b->sender_changes = snap.sender_changes;
        b->flags = snap.flags;
        st->loss_permille[i] = snap.rx_ratio_permille;
        if (snap.video_updates != 0 && snap.rtt_ms != 0) st->rtt_ms[i] = snap.rtt_ms;
        if (snap.cs_ready && snap.cs2_ready)
            st->clock_offset_diff_us[i] = clamp32(snap.cs_offset_us - snap.cs2_offset_us);
        st->clock_corrections[i] = snap.cs_sent > UINT32_MAX ? UINT32_MAX : (uint32_t)snap.cs_sent;
        st->clock_correction_ms[i] = clamp32(snap.cs_last_us / 1000);
        st->nq_target_ms[i] = snap.audio_target_ms;
    }
    vntp_mcam_audio_fill_stats(g, st);
}

int32_t vntp_mcam_get_stats_sized(vntp_mcam_group *g, vntp_mcam_stats_s *out, size_t size)
{
    if (!g || !out || size == 0) return -1;
    vntp_mcam_stats_s st;
    fill(g, &st);
    size_t n = size < sizeof st ? size : sizeof st;
    memcpy(out, &st, n);
    if (size > sizeof st) memset((char *)out + sizeof st, 0, size - sizeof st);
    return 0;
}
