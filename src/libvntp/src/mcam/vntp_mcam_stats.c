/* Multi-camera group statistics: one flat snapshot of the group's counters and lanes. */
#define VNTP_LOG_SRC "src/core/vntp_multicam"
#include <stddef.h>
#include <string.h>

#include "mcam/vntp_mcam_internal.h"

/* Builds a flat snapshot of a group's counters and hands the caller as many bytes as it has room
   for. The compile-time checks pin the size and field offsets, since a caller that passes a
   smaller size receives a bare prefix and must find each field where it expects it.
   vntp_mcam_get_stats_sized has fill assemble the full snapshot on the stack, then copies it out.
   fill takes the group's figures first, then each lane's, holding that lane's mutex for the values
   intake writes, and finally calls the audio side. */
_Static_assert(sizeof(vntp_mcam_stats_s) == 4608, "statistics layout");
/* Lane records are embedded as an array, so a change in their size would shift every snapshot
   field behind them. */
_Static_assert(sizeof(vntp_mcam_lane_stats_s) == 128 &&
                   offsetof(vntp_mcam_lane_stats_s, frames_received) == 40 &&
                   offsetof(vntp_mcam_lane_stats_s, flags) == 112 &&
                   offsetof(vntp_mcam_lane_stats_s, bwa_input) == 120,
               "lane statistics layout");
/* One field of the snapshot at its fixed offset. */
#define STATS_AT(field, off) \
    _Static_assert(offsetof(vntp_mcam_stats_s, field) == (off), "statistics layout: " #field)
/* From 120 to the next checked offset, 2168, there are 2048 bytes: room for sixteen lane records
   of 128 bytes. */
STATS_AT(lane, 120);
STATS_AT(audio_spread_max_us, 2168);
STATS_AT(audio_spread_p95_us, 2172);
STATS_AT(beat_spread_entries, 2176);
STATS_AT(audio_spread_entries, 2180);
STATS_AT(loss_permille, 2184);
STATS_AT(fill_pulls, 2248);
STATS_AT(refine_median_lane1_us, 2272);
STATS_AT(refine_skipped, 2280);
STATS_AT(cursor_tag_misalign_us, 2296);
STATS_AT(deepen_ms, 2300);
STATS_AT(too_late, 2312);
STATS_AT(beats_deepen_capped, 2344);
STATS_AT(refine_bins, 2352);
STATS_AT(refine_history_ms, 2384);
STATS_AT(refine_conf_mean, 2448);
STATS_AT(jump_needs_delay, 2456);
STATS_AT(acoustic_offset_us, 2464);
STATS_AT(dry_events, 2544);
STATS_AT(acoustic_lag_us, 2552);
STATS_AT(acoustic_ratio_q8, 2616);
STATS_AT(acoustic_results, 2680);
STATS_AT(tag_residual_us, 2704);
STATS_AT(splice_small, 2768);
STATS_AT(stretched_samples, 2824);
STATS_AT(jump_refused, 2952);
STATS_AT(tag_clock_offset_us, 2960);
STATS_AT(tag_clock_integral, 3024);
STATS_AT(backlog_ms, 3088);
STATS_AT(jump_compensations, 3152);
STATS_AT(rtt_ms, 3160);
STATS_AT(tag_jump_max_us, 3224);
STATS_AT(tag_jump_mean_us, 3288);
STATS_AT(clock_offset_diff_us, 3352);
STATS_AT(tag_jumps, 3416);
STATS_AT(tag_jumps_concealed, 3480);
STATS_AT(tag_jumps_stretched, 3544);
STATS_AT(tag_jumps_clean, 3608);
STATS_AT(clock_corrections, 3672);
STATS_AT(clock_correction_ms, 3736);
STATS_AT(clock_unusable, 3800);
STATS_AT(playout_equalisations, 3808);
STATS_AT(level_envelope_updates, 3816);
STATS_AT(level_envelope_lane1_us, 3824);
STATS_AT(level_envelope_lane2_us, 3828);
STATS_AT(cursor_jumps, 3832);
STATS_AT(ring_reanchors, 3840);
STATS_AT(base_discontinuities, 3848);
STATS_AT(lane1_discontinuities, 3976);
STATS_AT(base_output_clock, 4104);
STATS_AT(far, 4112);
STATS_AT(far_entries, 4176);
STATS_AT(base_lane, 4192);
STATS_AT(base_switches, 4200);
STATS_AT(ring_reanchors_rtp, 4208);
STATS_AT(tag_jumps_ignored, 4216);
STATS_AT(clock_folds, 4224);
STATS_AT(far_by_dry, 4232);
STATS_AT(nq_target_ms, 4240);
STATS_AT(nq_buffered_ms, 4304);
STATS_AT(device_clock_steps, 4368);
STATS_AT(reloc_jump_far, 4376);
STATS_AT(absorbed_jumps, 4384);
STATS_AT(absorb_refused, 4392);
STATS_AT(base_absorb_ms, 4400);
STATS_AT(lipsync_ms, 4404);
STATS_AT(audio_late_events, 4408);
STATS_AT(deepen_ceiling_ms, 4416);
STATS_AT(ceiling_raises, 4424);
STATS_AT(full_lock_ms, 4432);
STATS_AT(acoustic_locked, 4440);
STATS_AT(held, 4504);
STATS_AT(held_pulls, 4568);
STATS_AT(hold_releases, 4576);
STATS_AT(acoustic_locks, 4584);
STATS_AT(acoustic_unlocks, 4592);
STATS_AT(correction_follows, 4600);
/* These four lie ahead of the lane array, at offsets below 120. */
STATS_AT(present_ms, 56);
STATS_AT(bwa_ticks, 80);
STATS_AT(bwa_events, 100);
STATS_AT(lane_count, 112);
#undef STATS_AT

/* Saturates instead of wrapping, so an oversized 64-bit figure keeps its sign and reads as the
   nearest 32-bit limit. */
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
    /* An empty history reports 0 for both figures; going on would read v[-1]. */
    if (n <= 0) return;
    int32_t v[VNTP_MCAM_SPREAD_HIST];
    /* Sorting a copy leaves the live ring in its write order. The write position is not needed,
       because order does not matter here, but n must not exceed the 128 entries of v. */
    memcpy(v, hist, (size_t)n * sizeof v[0]);
    for (int32_t a = 1; a < n; a++) {
        int32_t x = v[a], b = a;
        for (; b > 0 && v[b - 1] > x; b--) v[b] = v[b - 1];
        v[b] = x;
    }
    /* With a full history of 128 entries k is 121, so six larger or equal values lie above it. Up
       to 20 entries k is n - 1, and the 95 percent figure equals the maximum. */
    int32_t k = n * 95 / 100;
    if (k >= n) k = n - 1;
    *max = v[n - 1];
    *p95 = v[k];
}

/* Expects non-NULL arguments, which the caller has checked. Whatever is not set after the memset
   reads as 0, so figures for which 0 would mislead get -1 explicitly. */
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
    /* The total stays 0 while bandwidth sharing is disabled; the event counts below are copied
       either way. */
    if (g->cfg.bwa_enable) st->bwa_total_bps = clamp32(g->bwa.total_bps);
    st->bwa_events[0] = g->bwa.group_decreases;
    st->bwa_events[1] = g->bwa.lane_decreases;
    st->bwa_events[2] = g->bwa.group_decreases_again;
    /* The deepen values are samples at 48 kHz, 48 to the millisecond: 480 samples give 10 ms, and
       a partial millisecond is dropped. */
    st->deepen_ms = g->deepen / 48;
    st->deepen_ceiling_ms = g->deepen_ceiling / 48;
    st->beats_deepen_capped = g->beats_deepen_capped;
    st->base_lane = g->base;
    st->base_switches = g->base_switches;
    /* 0 stands both for no valid measurement and for an offset under one millisecond. */
    st->lipsync_ms = g->lipsync_valid ? clamp32(g->lipsync_us / 1000) : 0;
    st->audio_late_events = g->audio_late_events;
    /* Covers all slots, including those beyond the lane count, since 0 would read as no loss. */
    for (int32_t i = 0; i < VNTP_MCAM_MAX_LANES; i++) st->loss_permille[i] = -1;

    for (int32_t i = 0; i < g->count && i < VNTP_MCAM_MAX_LANES; i++) {
        vntp_mcam_lane *l = g->lanes[i];
        vntp_mcam_lane_stats_s *b = &st->lane[i];
        vntp_sync_snapshot_s snap;
        /* The snapshot and its valid flag are copied under the same lock as the counters, so they
           belong together. The slower conversions then work on the local copy without holding up
           intake. */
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
        /* A lane without a sync snapshot still reports its state and frame counters and counts as
           live; its clock fields stay 0 and its loss stays -1. */
        if (!have) continue;
        b->clock_offset_us = snap.cs_offset_us;
        b->clock_ready = (int32_t)snap.cs_ready;
        b->clock_samples = snap.cs_samples;
        b->clock_ref_ms = snap.clk_ref_ms;
        b->foreign_ssrc_pkts = snap.foreign_ssrc_pkts;
        b->sender_changes = snap.sender_changes;
        b->flags = snap.flags;
        st->loss_permille[i] = snap.rx_ratio_permille;
        /* A round-trip time of 0 counts as not measured and leaves the -1 in place. */
        if (snap.video_updates != 0 && snap.rtt_ms != 0) st->rtt_ms[i] = snap.rtt_ms;
        /* The difference means something only when both clock estimates are ready. */
        if (snap.cs_ready && snap.cs2_ready)
            st->clock_offset_diff_us[i] = clamp32(snap.cs_offset_us - snap.cs2_offset_us);
        st->clock_corrections[i] = snap.cs_sent > UINT32_MAX ? UINT32_MAX : (uint32_t)snap.cs_sent;
        st->clock_correction_ms[i] = clamp32(snap.cs_last_us / 1000);
        st->nq_target_ms[i] = snap.audio_target_ms;
    }
    /* Must come after the memset, which would wipe the audio figures. */
    vntp_mcam_audio_fill_stats(g, st);
}

/* Returns -1 for a NULL pointer or zero size, otherwise 0. A smaller size gets the leading bytes
   only; with 4700, 4608 bytes are copied and the last 92 zeroed, so no stale caller memory passes
   for data. */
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
