/* Acoustic alignment of the group's lanes: tag residuals with cursor jumps and far marking,
 * the accumulated cross-spectrum measurement with lock, unlock and confirmation, and the
 * periodic time-domain refine. */
#define VNTP_LOG_SRC "src/mcam/vntp_mcam_audio_acou"
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "mcam/vntp_mcam_audio_int.h"

#define RING VNTP_MCAM_ARING
#define WIN VNTP_MCAM_AWIN

static uint32_t inc_sat32(uint32_t v) { return v < UINT32_MAX ? v + 1 : v; }
static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

static int cmp64(const void *a, const void *b)
{
    int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
    return x < y ? -1 : x > y;
}

/* The WIN samples that end at the cursor must exist and must not be overwritten yet. The cursor
   test comes before the subtraction, since cursor - WIN is unsigned and would wrap for a lane
   placed near the start of its stream. */
static int32_t window_ok(const vntp_mcam_alane_s *l)
{
    return l->ring && l->placed && l->cursor > WIN - 1 && l->wpos - (l->cursor - WIN) <= RING;
}

/* Runs after both lanes' readout, since it compares the tags stored for their new cursors. A
   positive residual means the lane plays later material than the base and its cursor has to go
   back; a negative one sends it forward. The stretch request of the next pull uses the value left
   in resid. */
void mcam_acou_residual(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count, int32_t idx,
                        uint32_t want)
{
    vntp_mcam_alane_s *l = lanes[idx];
    vntp_mcam_alane_s *b = lanes[g->base];
    const vntp_pcm_lane_s *it = &g->items[idx], *bt = &g->items[g->base];
    /* A base that plays a fill has no tag of its own to follow. */
    if (count < 2 || !mcam_audio_clock_usable(l) || !mcam_audio_clock_usable(b) || !b->placed ||
        !it->tag_us || !bt->tag_us || it->concealed || bt->concealed)
        return;
    /* follow the lanes' clock corrections while locked */
    if (l->locked) {
        /* While locked, the offset moves with the difference of the two clock corrections, so a
           correction of the tags alone does not show up as a residual. The first locked call just
           notes the difference. When a step would leave +-80000 us, follow_d is kept as well, so
           the change stays pending and is tried again. */
        int64_t D = l->corr_at_cursor - b->corr_at_cursor;
        if (!l->follow_started) {
            l->follow_started = 1;
            l->follow_d = D;
        } else if (D != l->follow_d) {
            int64_t n = l->acou_off + (D - l->follow_d);
            if (n >= -80000 && n <= 80000) {
                l->acou_off = n;
                l->follow_d = D;
            }
        }
    } else {
        l->follow_started = 0;
    }
    int64_t r = it->tag_us - bt->tag_us - l->acou_off;
    l->resid_ring[l->resid_idx] = r;
    l->resid_idx = (l->resid_idx + 1) % 16;
    if (l->resid_count < 16) l->resid_count++;
    int have_v = 0;
    int64_t v = 0;
    /* Residuals up to 100 ms have to fill the 16 entry ring first and are then judged by its
       median, so one odd tag cannot move the cursor. A larger one is acted on at once with its own
       value. */
    if (abs64(r) <= 100000) {
        if (l->resid_count == 16) {
            int64_t s[16];
            memcpy(s, l->resid_ring, sizeof s);
            qsort(s, 16, sizeof s[0], cmp64);
            v = s[8];
            have_v = 1;
        }
        l->resid = r;
        l->has_est = 1;
        if (abs64(r) <= 499) l->inlock_run = inc_sat32(l->inlock_run);
        else l->inlock_run = 0;
    } else {
        l->resid = r;
        l->has_est = 1;
        l->inlock_run = 0;
        v = r;
        have_v = 1;
    }
    vntp_mcal_far_update(&l->far, r, 1);
    if (l->dry) {
        l->dry_run = inc_sat32(l->dry_run);
        /* Equality makes the far mark fire once in a dry run, on its 200th pull; a readout that is
           not dry starts the run again. */
        if (l->dry_run == 200 && !l->far.far) {
            l->far.far = 1;
            l->far.entries++;
        }
    } else {
        l->dry_run = 0;
    }
    /* The count goes down before the test, so a value of 500 blocks the next 499 calls that get
       this far. Calls that return early do not shorten it. */
    if (l->jump_cool) l->jump_cool--;
    if (!have_v || abs64(v) <= 50000 || l->jump_cool) return;
    /* From microseconds to samples at 48 kHz: a residual of 60000 us gives 2880 samples, and the
       cursor goes back by that much before the snap looks for a matching waveform nearby. */
    const int64_t jump_samples = v * 48000 / 1000000;
    int64_t target = (int64_t)l->cursor - jump_samples;
    if (target >= 0) target = (int64_t)vntp_mcam_align_snap(l, (uint64_t)target, want);
    int32_t verdict = vntp_mcal_jump_verdict((uint64_t)target, l->wpos, RING, want);
    if (verdict == 0) {
        l->cursor = (uint64_t)target;
        l->refine_valid = 0;
        l->fade_pending = 1;
        l->jumps++;
        /* The stored residuals were measured at the old cursor. Shifting them by the jump keeps
           the median from asking for the same jump again: entries near 60000 us end up near zero. */
        const int64_t ju = jump_samples * 1000000 / 48000;
        for (int k = 0; k < 16; k++) l->resid_ring[k] -= ju;
        l->resid -= ju;
    } else if (verdict == 1 && (uint64_t)target + want > l->wpos + RING) {
        l->placed = 0;
        l->fade_pending = 1;
        g->relocations++;
        /* The target lies more than a whole ring past the written end, so waiting for data is no
           use. The lane is placed again, and the cool-down keeps the next tags from repeating this
           at once. */
        l->jump_cool = 500;
    } else if (verdict == 1) {
        l->dry = 1;
        /* hist_count + 1 keeps zero free to mean no mark; vntp_mcam_refine_gated then rejects the
           lane until 20 more history entries have arrived. */
        l->reloc_mark = l->hist_count + 1;
        g->shrink = 0;
        g->request = 1;
        /* The number of samples the target block lacks. If it ends 3000 past the written end and
           the group is already deepened by 1000, the deepen target becomes 4000, provided the
           ceiling and soft maximum allow it. deepen_control picks the request up later in the same
           pull. */
        int64_t t = target + (int64_t)want - (int64_t)l->wpos;
        if (t > g->ceiling) t = g->ceiling;
        t += g->deepen;
        if (t > g->soft_max) t = g->soft_max;
        if (t > g->deepen_target) g->deepen_target = t;
    } else {
        l->placed = 0;
        l->fade_pending = 1;
        g->relocations++;
    }
}

/* Returns 1 when either lane had a recent relocation, disturbance or concealment, because a lag
   measured across such audio would mislead. A history entry stands for 480 samples: with 100
   entries and a backlog of 4800 the cursor lies in entry 89, and entries 79 to 89 are checked.
   last_conceal also holds index + 1, with zero for none. */
int32_t vntp_mcam_refine_gated(const vntp_mcam_alane_s *base, const vntp_mcam_alane_s *lane)
{
    const vntp_mcam_alane_s *two[2] = {base, lane};
    for (int i = 0; i < 2; i++) {
        const vntp_mcam_alane_s *l = two[i];
        if (!l) return 1;
        if (l->reloc_mark && l->hist_count + 1 - l->reloc_mark < 20) return 1;
        int64_t at = (int64_t)l->hist_count - 1 - (int64_t)((l->wpos - l->cursor) / 480);
        for (int64_t j = at - 10; j <= at; j++) {
            if (j < 0 || (uint64_t)j >= l->hist_count || l->hist_count - (uint64_t)j > VNTP_MCAM_AHIST)
                continue;
            if (l->hist[j % VNTP_MCAM_AHIST].disturb) return 1;
        }
        if (l->last_conceal) {
            int64_t c = (int64_t)l->last_conceal - 1;
            if (at - c >= 0 && at - c <= 11) return 1;
        }
    }
    return 0;
}

/* Finds the lag at which base[i] resembles lane[i + lag], so adding a positive lag to the lane's
   cursor brings the two together. Expects the base window in the first half of g->win and the lane
   window in the second. The lag is written only on success. */
static int32_t refine_meas(vntp_mcam_agroup_s *g, int32_t lane_idx, int32_t base_idx, int32_t *lag,
                           int32_t *status, int32_t *confidence, int32_t phat)
{
    const int16_t *bw = g->win, *lw = g->win + WIN;
    double eb = 0, el = 0;
    for (int i = 0; i < WIN; i++) {
        eb += (double)bw[i] * bw[i];
        el += (double)lw[i] * lw[i];
    }
    if (lane_idx >= 0 && lane_idx < VNTP_MCAM_AMAX && base_idx >= 0 && base_idx < VNTP_MCAM_AMAX) {
        double xb = sqrt(eb / 2048.0), xl = sqrt(el / 2048.0);
        /* The noise floors learn from the window before it is tested against them, so quiet
           windows that are refused still update them. A refusal here leaves the status at 1. */
        g->nf[base_idx] = vntp_mcal_nf_track(g->nf[base_idx], xb);
        g->nf[lane_idx] = vntp_mcal_nf_track(g->nf[lane_idx], xl);
        if (!vntp_mcal_snr_ok(g->nf[base_idx], xb) || !vntp_mcal_snr_ok(g->nf[lane_idx], xl)) return 0;
    }
    int32_t lg = 0, conf = 0;
    if (phat) {
        if (!vntp_xcorr_phat(g->work, bw, lw, 2048, &lg, &conf)) return 0;
    } else {
        double best = -2.0;
        int32_t best_o = 0;
        /* Normalised correlation over +-720 samples, or 15 ms, in steps of 3 and on every second
           sample to save time. The means are taken out, and windows without variance are skipped
           because the division below needs both variances positive. A best offset of -480 becomes
           a lag of 480, or 10 ms. */
        for (int32_t o = -720; o <= 720; o += 3) {
            int32_t lo = o > 0 ? o : 0, hi = o < 0 ? WIN + o : WIN;
            if (hi - lo <= 255) continue;
            double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
            int32_t n = 0;
            for (int32_t i = lo; i < hi; i += 2) {
                double x = bw[i], y = lw[i - o];
                sx += x;
                sy += y;
                sxx += x * x;
                syy += y * y;
                sxy += x * y;
                n++;
            }
            if (n < 128) continue;
            double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
            if (vx <= 0 || vy <= 0) continue;
            double c = (sxy - sx * sy / n) / sqrt(vx * vy);
            if (c > best) {
                best = c;
                best_o = o;
            }
        }
        if (best < 0.3) {
            *status = 2;
            return 0;
        }
        lg = -best_o;
        conf = (int32_t)(best * 2048.0);
    }
    if (confidence) *confidence = conf;
    *status = 2;
    if (phat && conf < 2048) return 0;
    *lag = lg;
    return 1;
}

/* The status tells the caller how far it got: untouched without usable windows, 1 when no
   correlation result came out, 2 when one did, even if it was too weak, and 3 when gated. Callers
   start it at zero for that reason. */
int32_t mcam_align_refine(vntp_mcam_agroup_s *g, int32_t lane_idx, vntp_mcam_alane_s *lane, int32_t base_idx,
                          vntp_mcam_alane_s *base, int32_t *lag, int32_t *status, int32_t *confidence,
                          int32_t phat)
{
    if (!g->work || !g->win || !window_ok(lane) || !window_ok(base)) return 0;
    *status = 1;
    mcam_ring_copy(base, base->cursor - WIN, WIN, g->win);
    mcam_ring_copy(lane, lane->cursor - WIN, WIN, g->win + WIN);
    if (vntp_mcam_refine_gated(base, lane)) {
        *status = 3;
        return 0;
    }
    return refine_meas(g, lane_idx, base_idx, lag, status, confidence, phat);
}

/* lock_done stays set when the votes later unlock the lane, so a second search does not go through
   the hold branch of acoustic_result. */
static void lock_now(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l)
{
    l->locked = 1;
    l->lock_done = 1;
    l->cand_count = 0;
    l->fast = 0;
    l->votes = 0;
    l->lock_pull = g->counter;
    l->confirms = 1;
    g->locks++;
}

static void acoustic_result(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, int32_t idx)
{
    vntp_mcam_agroup_s *gg = g;
    vntp_xacc_peak_s pk;
    int ok = vntp_xacc_result(l->acc, g->work, 3840, 48000, &pk);
    if (!l->lock_done && !l->released && l->log_budget) {
        l->log_budget--;
        VNTP_LOGD("mcam: [声程dbg] 路%d ok=%d r=%d%% dom=%d%% 量=%dus td有效=%d td=%dus 目标=%dus 快轮=%d",
                  idx, ok, (int)(pk.peak * 100), (int)(pk.psr * 100), (int)(pk.lag * 1000000 / 48000),
                  l->has_est, (int)l->resid, (int)l->acou_off, (int)l->fast);
    }
    if (!ok) {
        l->failures++;
        return;
    }
    l->results++;
    double lu = pk.lag * 1000000.0 / 48000.0;
    int64_t L = (lu > 2147483647.0 || lu < -2147483648.0) ? INT32_MIN : (int64_t)llround(lu);
    l->meas_pull = gg->counter;
    /* The lag is added to acou_off as if the cursor sat exactly on that offset, so the result is
       unusable while the residual is 1 ms or more. */
    if (!l->has_est || abs64(l->resid) > 999) return;
    const int strong = pk.peak >= 0.8 && pk.psr >= 2.0;
    if (l->locked) {
        l->acou_off = vntp_mcal_acou_step(l->acou_off, L, 80000);
        if (abs64(L) <= 999 && l->confirms < UINT32_MAX) l->confirms++;
        /* One strong outlier is not enough to lose the lock: two results in a row must differ by
           more than 5 ms, and any other result clears the votes. The unlock then enters the new
           offset as first candidate for the search that follows. */
        if (abs64(L) > 5000 && strong) {
            l->votes++;
            if (l->votes >= 2) {
                l->locked = 0;
                l->confirms = 0;
                l->cand_count = 0;
                int32_t c = (int32_t)(L + l->acou_off);
                vntp_mcal_acou_confirm(l->cands, &l->cand_count, c, 1000);
                l->fast = 1;
                l->votes = 0;
            }
        } else {
            l->votes = 0;
        }
        return;
    }
    /* K is the total offset, taken before acou_off is stepped. Results stay comparable through it
       although the offset moves between them, whereas L shrinks as the lane follows. */
    const int64_t K = l->acou_off + L;
    if (g->hold_on && !l->lock_done && !l->released) {
        /* Before the first lock a large lag is taken over whole but not locked. With an offset of
           3000 and a lag of 6000 the offset becomes 9000, the lane moves there, and a later result
           has to show a small lag. */
        if (abs64(L) > 2000 && abs64(K) <= 80000) {
            l->acou_off = K;
            l->cand_count = 0;
            vntp_mcal_acou_confirm(l->cands, &l->cand_count, (int32_t)K, 1000);
            if (l->fast < 7) l->fast++;
            return;
        }
        if (pk.peak >= 0.5 && pk.psr >= 1.2) {
            l->acou_off = vntp_mcal_acou_step(l->acou_off, L, 80000);
            lock_now(g, l);
            return;
        }
    } else {
        l->acou_off = vntp_mcal_acou_step(l->acou_off, L, 80000);
        if (strong && abs64(L) >= 1001) {
            if (l->fast < 7 && abs64(K) <= 80000) {
                l->fast++;
                if (vntp_mcal_acou_confirm(l->cands, &l->cand_count, (int32_t)K, 1000)) {
                    l->acou_off = K;
                    lock_now(g, l);
                }
            }
            return;
        }
    }
    if (abs64(L) < 1001) lock_now(g, l);
}

void mcam_acou_measure(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count)
{
    vntp_mcam_alane_s *b = lanes[g->base];
    int base_spec = 0;
    for (int32_t i = 0; i < count; i++) {
        if (i == g->base) continue;
        vntp_mcam_alane_s *l = lanes[i];
        /* Every second pull per lane; the lanes take turns so that a pull computes half of them. */
        if (!l->acc || (g->counter + i) % 2 != 0) continue;
        l->acc_pulls++;
        if (window_ok(b) && window_ok(l) && g->spectra && g->win) {
            if (vntp_mcam_refine_gated(b, l)) {
                l->gate_wave++;
            } else if (l->has_est && abs64(l->resid) <= 104) {
                /* The base spectrum is computed when the first lane needs it and shared by the
                   others in this pull; spectra[1] is overwritten for each lane. */
                if (!base_spec) {
                    mcam_ring_copy(b, b->cursor - WIN, WIN, g->win);
                    vntp_xacc_spec(g->work, g->win, 48000, &g->spectra[0]);
                    base_spec = 1;
                }
                mcam_ring_copy(l, l->cursor - WIN, WIN, g->win + WIN);
                vntp_xacc_spec(g->work, g->win + WIN, 48000, &g->spectra[1]);
                vntp_xacc_push(l->acc, &g->spectra[0], &g->spectra[1]);
            } else {
                l->gate_tag++;
            }
        } else {
            l->gate_nodata++;
        }
        if (!l->lock_done && !l->released && l->log_budget &&
            l->gate_nodata + l->gate_wave + l->gate_tag + l->acc->count >= 100) {
            VNTP_LOGD("mcam: [声程门] 路%d 无数据=%u 波形门=%u td门=%u 已累计帧=%u/%u td有效=%d td=%dus", i,
                      l->gate_nodata, l->gate_wave, l->gate_tag, l->acc->count, 50u, l->has_est,
                      (int)l->resid);
            l->gate_nodata = l->gate_wave = l->gate_tag = 0;
        }
        if (l->acc->count < 50) {
            /* If 300 turns did not yield 50 frames, the sum is dropped, so that a result does not
               mix frames from far apart. */
            if (l->acc_pulls >= 300) {
                vntp_xacc_reset(l->acc);
                l->acc_pulls = 0;
            }
            continue;
        }
        acoustic_result(g, l, i);
        vntp_xacc_reset(l->acc);
        l->acc_pulls = 0;
    }
}

/* Needs count of at least 2, since the turn is taken modulo count - 1. On every tenth call one
   lane has its turn; the turn is left unused when it falls on the base. */
void mcam_acou_refine_tick(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count)
{
    if (++g->refine_count < 10) return;
    g->refine_count = 0;
    g->refine_idx = (g->refine_idx + 1) % (uint32_t)(count - 1);
    const int32_t idx = (int32_t)g->refine_idx + 1;
    if (idx == g->base || idx >= count) return;
    vntp_mcam_alane_s *l = lanes[idx];
    const int owner = idx == (g->base == 0 ? 1 : 0);
    l->refines++;
    l->refine_valid = 0;
    /* -32768 marks a turn without a measurement. Real values are limited to +-32000 ms below and
       cannot be mistaken for it. */
    if (owner) g->refine_hist[g->refine_hist_pos % 32] = -32768;
    int32_t lag = 0, st = 0, conf = 0;
    l->refine_had_lag = mcam_align_refine(g, idx, l, g->base, lanes[g->base], &lag, &st, &conf, 0);
    if (l->refine_had_lag) {
        int32_t ms = lag / 48;
        if (ms > 32000) ms = 32000;
        if (ms < -32000) ms = -32000;
        if (owner) g->refine_hist[g->refine_hist_pos % 32] = (int16_t)ms;
        l->refine_ring[l->refine_w] = (int64_t)lag * 1000000 / 48000;
        l->refine_w = (l->refine_w + 1) % 3;
        if (l->refine_n < 3) l->refine_n++;
        int64_t v[3];
        memcpy(v, l->refine_ring, sizeof v);
        qsort(v, l->refine_n, sizeof v[0], cmp64);
        /* With two entries this picks the larger one, with three the middle one. A single entry
           does not count as valid yet. */
        l->refine_median = v[l->refine_n / 2];
        l->refine_valid = l->refine_n >= 2;
        const int64_t am = abs64(l->refine_median);
        if (am <= 14999) l->too_late = 0;
        if (!l->opened && conf > 4095 && am <= 3999) {
            l->opened = 1;
            l->fade_in = 20;
        }
        g->refine_bins[am < 1000 ? 0 : (am < 4000 ? 1 : (am < 15000 ? 2 : 3))]++;
    } else if (st == 1 || st == 3) {
        g->refine_skipped++;
    } else if (st == 2) {
        g->refine_weak++;
    }
    l->refine_conf = conf;
    if (conf > 0) {
        g->conf_sum += conf;
        g->conf_count++;
        if (conf > g->conf_max) g->conf_max = conf;
    }
    if (owner) g->refine_hist_pos++;
}
