/* The group's audio entry points and the hooks the group core calls: they carry the group's
 * settings into the audio state, run the pull over the lanes and hand the results back. */
#define VNTP_LOG_SRC "src/mcam/vntp_mcam_audio_pull"
#include <stdint.h>
#include <string.h>

#include "core/vntp_log.h"
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_audio.h"
#include "mcam/vntp_mcam_internal.h"
#include "vntp/vntp_mcam.h"
#include "vntp/vntp_mix.h"

/* Matches the callback's signature; ctx has to be a vntp_session_s, as the cast cannot check it. */
static int32_t fall_slew_session(void *ctx, int32_t slew)
{
    return vntp_session_audio_set_target_fall_slew((vntp_session_s *)ctx, slew);
}

int32_t vntp_mcam_audio_group_init(struct vntp_mcam_group *g)
{
    if (!g) return -1;
    vntp_mcam_agroup_init(&g->audio);
    g->audio.clock_base = g->clock_base_us;
    return 0;
}

void vntp_mcam_audio_group_free(struct vntp_mcam_group *g)
{
    if (g) vntp_mcam_agroup_free(&g->audio);
}

/* Finds the valid record stored under this key, or NULL. The comparison is bounded by the record's
   key size, so it does not run past the stored array. */
static vntp_mcam_akept_s *kept_of(vntp_mcam_agroup_s *a, const char *key)
{
    for (int32_t i = 0; i < VNTP_MCAM_AMAX; i++)
        if (a->kept[i].valid && strncmp(a->kept[i].key, key, sizeof a->kept[i].key) == 0) return &a->kept[i];
    return NULL;
}

/* The lane is set up fresh in any case; a record kept under its key is then laid over that state.
   Clearing valid makes a record serve one return only. A lane with an empty key is not looked up,
   and a missing group just means there is nothing to take back. */
int32_t vntp_mcam_audio_lane_init(struct vntp_mcam_group *g, struct vntp_mcam_lane *l)
{
    if (!l) return -1;
    vntp_mcam_asrc_s src;
    vntp_mcam_asrc_session(&src, l->session);
    src.set_fall_slew = fall_slew_session;
    vntp_mcam_alane_init(&l->audio, &src);
    vntp_mcam_akept_s *k = g && l->key[0] ? kept_of(&g->audio, l->key) : NULL;
    if (!k) return 0;
    vntp_mcam_alane_take_back(&l->audio, k);
    k->valid = 0;
    g->audio.returns++;
    return 0;
}

/* Must run before the lane's audio state is freed, as it reads from it. The record goes to the
   slot that already has this key, else to a free one, else to the one with the lowest stamp, which
   is the oldest. */
void vntp_mcam_audio_lane_leaving(struct vntp_mcam_group *g, struct vntp_mcam_lane *l)
{
    if (!g || !l || !l->key[0]) return;
    vntp_mcam_agroup_s *a = &g->audio;
    vntp_mcam_akept_s *k = kept_of(a, l->key);
    for (int32_t i = 0; !k && i < VNTP_MCAM_AMAX; i++)
        if (!a->kept[i].valid) k = &a->kept[i];
    if (!k) {
        k = &a->kept[0];
        for (int32_t i = 1; i < VNTP_MCAM_AMAX; i++)
            if (a->kept[i].stamp < k->stamp) k = &a->kept[i];
    }
    /* Filled in a local first: if there is nothing to keep, a slot picked for eviction still holds
       the other lane's record. Only an older record under this same key is dropped then, so that
       outdated state does not come back with the lane. */
    vntp_mcam_akept_s kept;
    memset(&kept, 0, sizeof kept);
    if (!vntp_mcam_alane_keep(&l->audio, &kept)) {
        if (k->valid && strncmp(k->key, l->key, sizeof k->key) == 0) k->valid = 0;
        return;
    }
    *k = kept;
    /* The key, the valid flag and the stamp are set after the struct copy, which overwrites the
       whole slot. l->key has to be at least as large as the record's key, because the copy takes
       the full array size. */
    memcpy(k->key, l->key, sizeof k->key);
    k->key[sizeof k->key - 1] = 0;
    k->valid = 1;
    k->stamp = ++a->kept_stamp;
}

void vntp_mcam_audio_lane_free(struct vntp_mcam_group *g, struct vntp_mcam_lane *l)
{
    (void)g;
    if (l) vntp_mcam_alane_free(&l->audio);
}

/* Collects borrowed pointers to the lanes' audio state. The count is limited to VNTP_MCAM_AMAX
   because the callers' arrays have that size; pass NULL for states when they are not needed. */
static int32_t audio_lanes(struct vntp_mcam_group *g, vntp_mcam_alane_s **out, int32_t *states)
{
    int32_t n = g->count;
    if (n > VNTP_MCAM_AMAX) n = VNTP_MCAM_AMAX;
    for (int32_t i = 0; i < n; i++) {
        out[i] = &g->lanes[i]->audio;
        if (states) states[i] = g->lanes[i]->sm.state;
    }
    return n;
}

void vntp_mcam_audio_base_switched(struct vntp_mcam_group *g)
{
    if (!g || g->count <= 0) return;
    vntp_mcam_alane_s *lanes[VNTP_MCAM_AMAX];
    int32_t n = audio_lanes(g, lanes, NULL);
    /* The core already chose lane 0 and counted the switch; only the audio state follows. */
    g->audio.base = 0;
    vntp_mcam_agroup_lane_removed(&g->audio, lanes, n, 0);
}

/* The stored flag is first set to the opposite of the configured one, so the call that follows is
   given a value that differs from it. */
void vntp_mcam_audio_restart(struct vntp_mcam_group *g)
{
    if (!g) return;
    vntp_mcam_alane_s *lanes[VNTP_MCAM_AMAX];
    int32_t n = audio_lanes(g, lanes, NULL);
    g->audio.independent = !g->cfg.independent;
    vntp_mcam_audio_set_independent(&g->audio, lanes, n, (int32_t)g->cfg.independent);
}

static int32_t clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : (int32_t)v);
}

/* Reads the audio state without changing it. Per-lane fields are written just for the lanes
   present, so the caller has to preset the rest of st. */
void vntp_mcam_audio_fill_stats(const struct vntp_mcam_group *g, struct vntp_mcam_stats_s *st)
{
    if (!g || !st) return;
    const vntp_mcam_agroup_s *a = &g->audio;
    st->fill_pulls = a->fills;
    st->relocations = a->relocations;
    st->too_late = a->too_late;
    st->dry_events = a->dry_events;
    st->jump_needs_delay = a->join_deepens;
    st->held_pulls = a->held_pulls;
    st->hold_releases = a->releases;
    st->acoustic_locks = a->locks;
    st->clock_folds = a->clock_folds;
    st->device_clock_steps = a->clock_steps;
    st->ring_reanchors = a->reanchors;
    st->tag_jumps_ignored = a->ignored_jumps;
    st->playout_equalisations = a->eq_sets;
    st->full_lock_ms = a->full_lock_ms;
    for (int k = 0; k < 4; k++) st->refine_bins[k] = a->refine_bins[k];
    st->refine_skipped = a->refine_skipped;
    st->refine_weak = a->refine_weak;
    /* -1 stands for no measurement yet, which also avoids a division by zero; INT32_MIN plays that
       part for the lane 1 median. */
    st->refine_conf_mean = a->conf_count ? clamp32(a->conf_sum / (int64_t)a->conf_count) : -1;
    st->refine_conf_max = a->conf_max;
    /* Oldest first. */
    for (uint32_t k = 0; k < 32; k++)
        st->refine_history_ms[k] = a->refine_hist[(a->refine_hist_pos + k) % 32];
    st->refine_median_lane1_us = g->count >= 2 && g->lanes[1]->audio.refine_valid
                                     ? clamp32(g->lanes[1]->audio.refine_median)
                                     : INT32_MIN;
    uint64_t results = 0, failures = 0, gated = 0, far_entries = 0;
    for (int32_t i = 0; i < g->count && i < VNTP_MCAM_AMAX; i++) {
        const vntp_mcam_alane_s *l = &g->lanes[i]->audio;
        st->acoustic_offset_us[i] = clamp32(l->acou_off);
        st->tag_residual_us[i] = clamp32(l->resid);
        st->acoustic_locked[i] = l->locked;
        st->held[i] = g->audio_items[i].held;
        st->far[i] = i != g->base && l->far.far;
        st->tag_clock_offset_us[i] = clamp32(l->offset_us);
        /* The integral carries 32 fraction bits, and the shift reports its whole part. */
        st->tag_clock_integral[i] = clamp32(l->integ >> 32);
        st->backlog_ms[i] =
            l->placed && l->wpos > l->cursor ? clamp32((int64_t)(l->wpos - l->cursor) / 48) : 0;
        st->stretched_samples[i] = l->stretched_total;
        st->tag_jumps[i] = clamp32(l->jumps);
        results += l->results;
        failures += l->failures;
        gated += l->gate_wave + l->gate_tag;
        far_entries += l->far.entries;
    }
    st->acoustic_results = results;
    st->acoustic_failures = failures;
    st->acoustic_gated = gated;
    st->far_entries = far_entries;
}

/* Copies the group's settings in, runs the pull, copies the results out. Lock held. */
static int32_t run_pull(struct vntp_mcam_group *g, uint32_t want, vntp_pcm_info_s *info)
{
    /* Settings are copied in on each pull, so a change to the group takes effect with the next
       one. base, distrust, base_switches, deepen and ceiling are also changed by the pull and are
       copied back below; the soft and hard maximum go in only. */
    vntp_mcam_agroup_s *a = &g->audio;
    a->align_enable = g->cfg.align_enable != 0;
    a->equalise = g->cfg.equalise_playout != 0;
    a->independent = g->cfg.independent != 0;
    a->elastic = g->elastic_pull;
    a->hold_on = g->align_hold;
    /* Without a positive setting the hold lasts 1000 pulls. */
    a->hold_len = g->hold_pulls > 0 ? (uint32_t)g->hold_pulls : 1000;
    a->base_absorb = g->base_absorb;
    a->fall_slew = g->fall_slew;
    a->clock_base = g->clock_base_us;
    a->base = g->base;
    a->distrust = g->base_distrust;
    a->base_switches = g->base_switches;
    a->deepen = g->deepen;
    a->ceiling = g->deepen_ceiling;
    a->soft_max = g->deepen_soft_max;
    a->hard_max = g->deepen_hard_max;
    vntp_mcam_alane_s *lanes[VNTP_MCAM_AMAX];
    int32_t states[VNTP_MCAM_AMAX];
    int32_t n = audio_lanes(g, lanes, states);
    for (int32_t i = 0; i < n; i++) lanes[i]->fall_handed = g->lanes[i]->fall_slew_handed;
    const int64_t now = vntp_clock_now_us();
    g->audio_pulls++;
    g->last_audio_pull_us = now;
    if (!g->cfg.independent) vntp_mcam_bwa_tick(g, now);
    int32_t r = vntp_mcam_audio_pull(a, lanes, states, n, want, now, info);
    /* This and the copies below come before the result is checked. The pull may already have moved
       the base or the depth when it fails, and the next call would otherwise overwrite that with
       the old values. */
    for (int32_t i = 0; i < n; i++) g->lanes[i]->fall_slew_handed = lanes[i]->fall_handed;
    g->deepen = (int32_t)a->deepen;
    g->deepen_ceiling = (int32_t)a->ceiling;
    g->base = a->base;
    g->base_distrust = a->distrust;
    g->base_switches = a->base_switches;
    memcpy(g->audio_items, a->items, sizeof g->audio_items);
    if (r != 0) return r;
    /* The caller gets a pointer to the group's own array, not a copy. Its contents are replaced by
       the next pull, so they have to be used before that. */
    info->items = g->audio_items;
    /* A spread needs two live lanes; with fewer, the history is left as it is. */
    if (info->live >= 2)
        vntp_mcam_hist_push(g->audio_spread_hist, &g->audio_spread_w, &g->audio_spread_n, info->spread_us);
    return 0;
}

/* A successful enter leaves pull_lock held, and it is released here whatever the pull returns. The
   result goes through a local, so out stays untouched when the pull fails. A want of zero is
   reported as -1 without running the pull. */
int32_t vntp_mcam_recv_pcm_sized(vntp_mcam_group *g, uint32_t want, vntp_pcm_info_s *out, size_t out_size)
{
    int32_t e =
        vntp_mcam_pull_enter(g, out, out_size, sizeof *out, "vntp_mcam_recv_pcm", "vntp_mcam_recv_pcm_sized");
    if (e != 0) return e;
    vntp_pcm_info_s info;
    int32_t r = want ? run_pull(g, want, &info) : -1;
    vntp_mutex_unlock(g->pull_lock);
    if (r != 0) return -1;
    *out = info;
    return 0;
}

int32_t vntp_mcam_recv_pcm(vntp_mcam_group *g, uint32_t want, vntp_pcm_info_s *out)
{
    return vntp_mcam_recv_pcm_sized(g, want, out, sizeof(vntp_pcm_info_s));
}

/* out_pcm must have room for want times the mixer's channel count. The arguments are checked
   before the lock is tried; past the lock, every way out has to release it. Returns -7 when the
   lock is not obtained and -2 without a mixer. out_count and info are optional and written on
   success only. */
int32_t vntp_mcam_recv_pcm_mixed_sized(vntp_mcam_group *g, uint32_t want, int16_t *out_pcm,
                                       uint32_t *out_count, vntp_pcm_info_s *info, size_t info_size)
{
    if (!g || !out_pcm || want == 0) {
        vntp_err_setf(VNTP_ERR_INVALID,
                      "vntp_mcam_recv_pcm_mixed: g/out_pcm 为 NULL 或 want_samples_per_ch=0");
        return -1;
    }
    if (info && !vntp_mcam_size_ok(info_size, sizeof *info, "vntp_mcam_recv_pcm_mixed", "info_size"))
        return -1;
    if (vntp_mcam_pull_trylock(g, "vntp_mcam_recv_pcm_mixed", "beat 与 pcm") != 0) return -7;
    if (!g->mixer) {
        vntp_mutex_unlock(g->pull_lock);
        vntp_err_setf(VNTP_ERR_STATE, "vntp_mcam_recv_pcm_mixed: 组没有挂混音器（先 vntp_mcam_set_mixer）");
        return -2;
    }
    const int32_t ch = vntp_mcam_mixer_channels(g->mixer);
    /* The product is formed in 64 bits because it is passed on as uint32_t: 480 samples on 2
       channels give 960, while a huge want would wrap to a small buffer size. */
    if (ch <= 0 || (uint64_t)want * (uint64_t)ch > UINT32_MAX) {
        vntp_mutex_unlock(g->pull_lock);
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_recv_pcm_mixed: 混音器声道数非法或 want 溢出");
        return -1;
    }
    vntp_pcm_info_s pi;
    /* The pull advances the lanes, so if the mixer fails afterwards this block is not delivered
       again. */
    if (run_pull(g, want, &pi) != 0) {
        vntp_mutex_unlock(g->pull_lock);
        return -1;
    }
    int32_t count = 0;
    /* The mixer reports the lane it selected through its last argument. */
    int32_t r = vntp_mcam_mix_block(g->mixer, &pi, out_pcm, want * (uint32_t)ch, &count);
    /* The lock is held until the mix is done, since pi.items points into the group's array, which
       another pull would rewrite. */
    vntp_mutex_unlock(g->pull_lock);
    if (r != 0) return r;
    if (out_count) *out_count = (uint32_t)count;
    if (info) *info = pi;
    return 0;
}

/* info may be NULL; the size given here is then not looked at. */
int32_t vntp_mcam_recv_pcm_mixed_ex(vntp_mcam_group *g, uint32_t want, int16_t *out_pcm, uint32_t *out_count,
                                    vntp_pcm_info_s *info)
{
    return vntp_mcam_recv_pcm_mixed_sized(g, want, out_pcm, out_count, info, sizeof(vntp_pcm_info_s));
}

int32_t vntp_mcam_recv_pcm_mixed(vntp_mcam_group *g, uint32_t want, int16_t *out_pcm, uint32_t *out_count)
{
    return vntp_mcam_recv_pcm_mixed_ex(g, want, out_pcm, out_count, NULL);
}
