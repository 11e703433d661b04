/* Aligned readout of the group's lane rings: base trust, alignment lock, cursor placement,
 * stretch requests and splices, fills, mute and fade-in, and the common deepen. */
#define VNTP_LOG_SRC "src/mcam/vntp_mcam_audio_read"
#include <math.h>
#include <string.h>

#include "core/vntp_log.h"
#include "mcam/vntp_mcam_audio_int.h"
#include "util/vntp_wsola.h"

#define RING VNTP_MCAM_ARING
#define SRC_MAX 2400
#define PRE 480

static uint32_t inc_sat32(uint32_t v) { return v < UINT32_MAX ? v + 1 : v; }
static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

/* pos is an absolute sample count and is folded into the ring for each sample, so a copy may cross
   its end. Nothing is checked here: callers must make sure the range is written and not yet
   overwritten. */
void mcam_ring_copy(const vntp_mcam_alane_s *l, uint64_t pos, uint32_t n, int16_t *dst)
{
    for (uint32_t i = 0; i < n; i++) dst[i] = l->ring[(pos + i) % RING];
}

/* Zero also covers a cursor past the written end, which a fill can cause; the unsigned difference
   would wrap there. */
static int64_t backlog_of(const vntp_mcam_alane_s *l)
{
    return l->placed && l->wpos > l->cursor ? (int64_t)(l->wpos - l->cursor) : 0;
}

/* A partly concealed block still counts: of 480 samples 479 may be concealed, but not all of them. */
static int32_t lane_trusted(const vntp_mcam_alane_s *l, const vntp_pcm_lane_s *it)
{
    return mcam_audio_clock_usable(l) && it->pcm && it->tag_us && it->concealed < (uint32_t)it->samples;
}

/* Has to run before the readouts, which replace the pcm and tag of the items it judges. The base
   is given up after 500 untrusted pulls in a row, and one good pull clears the count. */
static void base_trust(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count)
{
    if (g->base >= count) g->base = 0;
    if (lane_trusted(lanes[g->base], &g->items[g->base])) {
        g->distrust = 0;
        return;
    }
    g->distrust = inc_sat32(g->distrust);
    if (g->distrust < 500) return;
    int32_t nb = -1;
    for (int32_t i = 0; i < count; i++)
        if (i != g->base && lane_trusted(lanes[i], &g->items[i])) {
            nb = i;
            break;
        }
    if (nb < 0) {
        /* With no lane to switch to, the count is held at the limit, so the change happens on the
           first pull in which another lane is trusted. */
        g->distrust = 500;
        return;
    }
    VNTP_LOGW("mcam: 基准路 %d 不可信/无音频已 %u 拍 ⇒ 换路 %d 当基准，全部重定位", g->base, g->distrust, nb);
    g->base = nb;
    g->base_switches++;
    g->distrust = 0;
    mcam_audio_unlock(g, lanes, count);
    for (int32_t i = 0; i < count; i++) {
        vntp_mcam_alane_s *l = lanes[i];
        mcam_audio_clear_acoustic(l);
        /* Debt, settling and dry runs belong to the old alignment. Left in place, they would move
           the cursors again after the new placement. */
        l->debt = 0;
        l->settle = 0;
        l->dry_run = 0;
    }
    g->full_lock_ms = -1;
    g->counter_at_base = g->counter;
}

/* Looks up to 480 samples either way, in steps of 4, for the spot whose waveform best matches the
   second half of the lane's tail, which makes the following crossfade less audible. Candidates
   without enough data after them or already overwritten are skipped. */
uint64_t vntp_mcam_align_snap(const vntp_mcam_alane_s *l, uint64_t pos, uint32_t want)
{
    if (!l || !l->ring || l->wpos == 0) return pos;
    double best = -2.0;
    int32_t best_off = 0, any = 0;
    int16_t seg[240];
    for (int32_t off = -480; off <= 476; off += 4) {
        int64_t p = (int64_t)pos + off;
        if (p < 480) continue; /* the window starts 480 before */
        if ((uint64_t)p + want > l->wpos) continue;
        if (l->wpos - (uint64_t)(p - 480) >= RING) continue;
        mcam_ring_copy(l, (uint64_t)(p - 480), 240, seg);
        double r = 0, ea = 0, eb = 0;
        for (int k = 0; k < 240; k++) {
            double a = l->tail[240 + k], b = seg[k];
            r += a * b;
            ea += a * a;
            eb += b * b;
        }
        /* Silence has no usable correlation. After a fill the tail is all zero, so every candidate
           is skipped and the position is returned unchanged. */
        if (ea <= 1.0 || eb <= 1.0) continue;
        double c = r / sqrt(ea * eb);
        if (!any || c > best) {
            best = c;
            best_off = off;
            any = 1;
        }
    }
    return any ? (uint64_t)((int64_t)pos + best_off) : pos;
}

/* A lane other than the base stays silent for its first 400 readouts, then fades in over 20. */
static void gate_readout(vntp_mcam_alane_s *l, int32_t is_base, uint32_t want)
{
    /* Fills count as readouts too, so a lane with gaps is not kept silent for longer. */
    if (is_base || l->opened) return;
    l->readouts++;
    if (l->readouts >= 400) {
        l->opened = 1;
        l->fade_in = 20;
    } else {
        memset(l->out, 0, want * sizeof(int16_t));
    }
}

static void fill(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, int32_t is_base, vntp_pcm_lane_s *it,
                 uint32_t want)
{
    /* Restarts the quiet period, so the common delay does not shrink while lanes run out of audio. */
    g->since_request = 0;
    l->fills = inc_sat32(l->fills);
    memset(l->out, 0, want * sizeof(int16_t));
    if (l->fills <= 100) {
        g->fills++;
        /* The first fill fades the last output down to zero, reaching half level at sample 240.
           The tail is cleared afterwards, so the next fills are plain silence and the returning
           audio fades in from silence. Past 100 fills in a row the group's counter no longer
           rises. */
        if (!l->fade_pending && l->tail_valid)
            for (uint32_t i = 0; i < 480 && i < want; i++)
                l->out[i] = (int16_t)(l->tail[i] * (480 - (int32_t)i) / 480);
    }
    memset(l->tail, 0, sizeof l->tail);
    l->tail_valid = 0;
    /* The cursor keeps to the group clock over any gap its audio may be padded across; past
     * that it waits, and the lane is placed again once its audio is back (the overrun rule). */
    if (l->placed && l->cursor + want <= l->wpos + (uint64_t)VNTP_MCAM_PAD_MAX_US * 48000 / 1000000)
        l->cursor += want;
    gate_readout(l, is_base, want);
    it->pcm = l->out;
    it->samples = (int32_t)want;
    it->concealed = want;
    it->tag_us = g->clock_us;
    l->out_clock += want;
    l->fade_pending = 1;
}

/* True if the entry has been written and is still in the history ring, which holds the last
   VNTP_MCAM_AHIST of them. */
static int32_t hist_at(const vntp_mcam_alane_s *l, uint64_t idx)
{
    return idx < l->hist_count && l->hist_count - idx <= VNTP_MCAM_AHIST;
}

/* Jumps the base absorbs into its own delay; returns the sum in µs and whether any. */
static int32_t base_absorb_scan(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, uint32_t want, int64_t *sum)
{
    /* Looks at no more than the entries around the cursor, and absorb_scan keeps an entry from
       being handled twice. */
    const uint64_t cidx = l->cursor / want;
    uint64_t from = l->absorb_scan + 1;
    if (cidx >= 1 && from < cidx - 1) from = cidx - 1;
    const int64_t bl = backlog_of(l);
    /* The room for shifting the base, in samples, grows with its backlog: 9600 gives 4800,
       anything above 19200 gives 14400, and a short backlog gives 2400. */
    const int64_t A = bl >= 7201 && bl <= 19200 ? bl - 4800 : (bl > 19200 ? 14400 : 2400);
    int32_t any = 0;
    *sum = 0;
    for (uint64_t i = from; i <= cidx + 1; i++) {
        if (!hist_at(l, i)) continue;
        vntp_mcam_ahist_s *h = (vntp_mcam_ahist_s *)&l->hist[i % VNTP_MCAM_AHIST];
        l->absorb_scan = i;
        if (h->absorbed || abs64(h->jump_us) < 1000) continue;
        /* A jump with the sign of the present shift moves the base back towards zero and is
           accepted whatever its size; one that adds to the shift is accepted while the shift is
           within the allowance. */
        int same = (h->jump_us > 0 && l->absorb_off > 0) || (h->jump_us < 0 && l->absorb_off < 0);
        if (same || abs64(l->absorb_off) <= A) {
            /* The mark also tells the other lanes, read out after the base, not to compensate this
               jump in stretch_request. */
            h->absorbed = 1;
            *sum += h->jump_us;
            any = 1;
        }
    }
    (void)g;
    return any;
}

/* Tag at a ring position from the pull history; notes the correction accumulator there. */
static int64_t tag_at(vntp_mcam_alane_s *l, uint64_t pos)
{
    /* Goes from the newest entry back to the first that starts at or before pos and adds the
       distance: 240 samples into an entry adds 5000 us. If none matches, the tag is worked out
       backwards from the newest one. */
    uint64_t n = l->hist_count < VNTP_MCAM_AHIST ? l->hist_count : VNTP_MCAM_AHIST - 1;
    for (uint64_t k = 1; k <= n; k++) {
        const vntp_mcam_ahist_s *h = &l->hist[(l->hist_count - k) % VNTP_MCAM_AHIST];
        if (h->pos <= pos) {
            l->corr_at_cursor = h->corr;
            return h->raw_start + (int64_t)(pos - h->pos) * 1000000 / 48000;
        }
    }
    l->corr_at_cursor = l->corr;
    return l->raw - backlog_of(l) * 1000000 / 48000;
}

/* Sets the cursor of a lane that has none. If a condition fails the lane stays unplaced, the
   readout plays a fill, and the next pull tries again. */
static void place(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count, int32_t idx,
                  uint32_t want)
{
    vntp_mcam_alane_s *l = lanes[idx];
    vntp_mcam_alane_s *b = lanes[g->base];
    const int is_base = idx == g->base;
    int64_t dist;
    if (is_base || count == 1) {
        dist = g->deepen + 8640;
    } else {
        if (!b->placed) return;
        /* The distance behind the lane's written end at which it meets the base's cursor in time.
           If the lane's newest tag is 20 ms later than the base's and the base has a backlog of
           9600, that is 960 + 9600 = 10560. */
        dist = (l->raw - b->raw) * 48000 / 1000000 + backlog_of(b);
        if (dist < (int64_t)want) {
            if (g->deepen < g->ceiling) {
                if (!g->dhold && g->counter >= 500) {
                    /* The lane has not yet received what the base is playing, so the base is
                       slowed to give it time. The step is limited to 480 samples, and dhold keeps
                       a second step out of the same pull. Debt and deepen must change together, or
                       the base would not really move by the recorded amount. */
                    int64_t target = g->deepen + want + 4800 - dist;
                    if (target > g->ceiling) target = g->ceiling;
                    int64_t step = target - g->deepen;
                    if (step > 480) step = 480;
                    if (step > 0 && (int64_t)b->cursor >= step && backlog_of(b) + step < RING) {
                        b->debt -= step;
                        g->deepen += step;
                        g->dhold = 1;
                        g->join_deepens++;
                    }
                }
            } else {
                /* The delay cannot grow any more. The lane is placed without regard to the base,
                   and the flag makes it count once until a refine finds it close again. */
                if (!l->too_late) g->too_late++;
                l->too_late = 1;
                dist = 8640;
            }
        }
    }
    /* A lane starts at least 50 ms behind its written end, which leaves some reserve for late
       data. */
    const int64_t back = dist > 2400 ? dist : 2400;
    if (is_base && g->elastic_active && !l->jb_settled) return;
    if (back < (int64_t)want || (int64_t)l->wpos < back || RING < back) return;
    if ((int64_t)(l->wpos - l->stale_wpos) < back) return; /* not on what it played before its gap */
    l->cursor = l->wpos - (uint64_t)back;
    l->cursor = vntp_mcam_align_snap(l, l->cursor, want);
    /* Has to be set before the refine below, which refuses a lane that is not placed. */
    l->placed = 1;
    if (l->returning) {
        /* Its offset to the base is the one it had settled to. */
        l->returning = 0;
    } else if (!is_base) {
        int32_t lag = 0, st = 0, conf = 0;
        if (mcam_align_refine(g, idx, l, g->base, b, &lag, &st, &conf, 1)) {
            int64_t c = (int64_t)l->cursor + lag;
            if (c >= 0) l->cursor = (uint64_t)c;
        }
    }
}

/* Returns how many samples more than want this block should consume; negative values let the
   backlog grow. For the other lanes it comes from the residual of the previous pull: -1000 us, a
   lane that lags, gives 48. */
static int64_t stretch_request(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count,
                               int32_t idx, uint32_t want, int32_t *absorbing)
{
    vntp_mcam_alane_s *l = lanes[idx];
    vntp_mcam_alane_s *b = lanes[g->base];
    *absorbing = 0;
    if (idx != g->base) {
        if (!l->has_est) return 0;
        int64_t k = -l->resid * 48000 / 1000000;
        if (g->base_absorb) {
            /* Right after the base absorbed a jump the residuals do not reflect it yet, so they
               are ignored for two pulls. Otherwise the lanes copy the base's small steering. */
            if (g->absorb_pull && g->pull - g->absorb_pull <= 2) k = 0;
            else k += b->steer;
        }
        int64_t comp = 0;
        const uint64_t bi = b->cursor / want;
        if (hist_at(b, bi)) {
            vntp_mcam_ahist_s *h = &b->hist[bi % VNTP_MCAM_AHIST];
            /* A jump in the base's tags is followed and one in the lane's own is countered, each
               once; the stored index + 1 prevents repeats. A base jump of 2000 us gives 96
               samples. */
            if (abs64(h->jump_us) >= 1000 && !h->absorbed && bi + 1 > l->comp_base_idx) {
                l->comp_base_idx = bi + 1;
                comp += (int64_t)h->jump_us * 48000 / 1000000;
            }
        }
        const uint64_t oi = l->cursor / want + 1;
        if (hist_at(l, oi)) {
            vntp_mcam_ahist_s *h = &l->hist[oi % VNTP_MCAM_AHIST];
            if (abs64(h->jump_us) >= 1000 && oi + 1 > l->comp_own_idx) {
                l->comp_own_idx = oi + 1;
                comp -= (int64_t)h->jump_us * 48000 / 1000000;
            }
        }
        if (comp) l->settle = 30;
        return k + comp;
    }
    int64_t debt = l->debt;
    /* A rest of one sample is dropped, so that rounding does not keep the stretcher busy. */
    if (debt >= -1 && debt <= 1) debt = 0;
    if (!g->base_absorb || count == 1) return debt;
    int64_t sum = 0;
    if (base_absorb_scan(g, l, want, &sum)) {
        l->settle = 30;
        g->absorb_pull = g->pull;
        *absorbing = 1;
        return -sum * 48000 / 1000000;
    }
    l->steer = 0;
    if (debt == 0) {
        int64_t a = l->absorb_off;
        /* With no debt left, the base creeps back from its absorbed shift by at most 8 samples a
           pull. */
        l->steer = -(a > 8 ? 8 : (a < -8 ? -8 : a));
        return l->steer;
    }
    return debt;
}

static void readout(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count, int32_t idx,
                    uint32_t want)
{
    vntp_mcam_alane_s *l = lanes[idx];
    vntp_pcm_lane_s *it = &g->items[idx];
    const int is_base = idx == g->base;
    if (!l->has_data || !l->ring || l->out_cap < want) return;
    it->pcm = l->out;
    it->samples = (int32_t)want;
    l->dry = 0;
    if (!l->placed) place(g, lanes, count, idx, want);
    if (!l->placed || l->wpos < l->cursor + want) {
        fill(g, l, is_base, it, want);
        return;
    }
    int64_t backlog = (int64_t)(l->wpos - l->cursor);
    /* The writer has overtaken the cursor and its samples are gone, so the lane fills this block
       and is placed anew. */
    if (backlog > RING) {
        l->placed = 0;
        g->relocations++;
        fill(g, l, is_base, it, want);
        return;
    }
    l->fills = 0;
    int32_t absorbing = 0;
    int64_t k = stretch_request(g, lanes, count, idx, want, &absorbing);
    /* source: up to 480 samples before the cursor, then up to 2400 from it */
    int16_t buf[PRE + SRC_MAX];
    uint32_t pre = PRE;
    if (l->cursor < pre) pre = (uint32_t)l->cursor;
    while (pre > 0 && l->wpos - (l->cursor - pre) > RING) pre--;
    uint32_t slen = backlog < SRC_MAX ? (uint32_t)backlog : SRC_MAX;
    mcam_ring_copy(l, l->cursor - pre, pre + slen, buf + PRE - pre);
    const int16_t *src = buf + PRE;
    uint32_t f;
    /* Limited before the narrowing to 32 bits, so that a very large request keeps its sign. */
    int32_t kk = (int32_t)(k > 100000 ? 100000 : (k < -100000 ? -100000 : k));
    int64_t ak = abs64(k);
    /* Chooses between a gentle stretch and a splice. At want 480 with nothing to settle, a request
       of 200 is stretched and one of 240 is spliced; while a jump settles, 48 is enough for a
       splice. The base is spliced only when it absorbs a jump. */
    if ((k >= -47 && k <= 47) || (is_base && !absorbing) || (ak < (int64_t)want - 240 && l->settle == 0)) {
        f = vntp_wsola_block(src, slen, kk, l->out, want, l->settle ? 0 : l->hint);
        if (l->settle) l->settle--;
    } else {
        f = vntp_wsola_jump(src, slen, kk, l->out, want);
        if (l->settle) l->settle--;
        if (f != want) {
            l->hint = 0;
        } else if (k > 0) {
            l->dry = 1;
            f = vntp_wsola_block(src, slen, kk, l->out, want, 0);
        }
    }
    /* The lane had to skip ahead but lacked the source for it, so the group is asked for more
       delay. With want 480, a backlog of 700 and a request of 200 the extra is 460 on top of the
       present depth. */
    if (k >= 96 && f == want && backlog < (int64_t)want + 480 && !vntp_mcam_lane_resuming(g, l)) {
        g->dry_events++;
        l->dry = 1;
        l->reloc_mark = l->hist_count + 1;
        g->since_request = 0;
        g->shrink = 0;
        g->request = 1;
        int64_t t = want + 480 - backlog + k;
        if (t > g->ceiling) t = g->ceiling;
        t += g->deepen;
        if (t > g->ceiling) t = g->ceiling;
        if (t > g->deepen_target) g->deepen_target = t;
    }
    if (f != want && f != 0) {
        /* What was really consumed is booked, not what was asked: with a debt of -48 and 432
           samples used, the debt returns to zero. The rest is worked off in later pulls. */
        int64_t d = (int64_t)want - f;
        if (is_base && g->base_absorb && count > 1) {
            if (absorbing || l->debt == 0) l->absorb_off += -d;
            else l->debt += d;
        } else if (is_base) {
            l->debt += d;
        }
        if (f > want + 24) l->hint = 1;
        else if (f + 24 < want) l->hint = -1;
    }
    /* The stretcher gave no output, so the source is copied as it is. */
    if (f == 0) {
        for (uint32_t i = 0; i < want; i++) l->out[i] = i < slen ? src[i] : 0;
        f = want;
    }
    /* Moves by the samples consumed, which may differ from want; that difference is what shifts
       the lane against the others. */
    l->cursor += f;
    if (l->fade_pending) {
        for (int32_t i = 0; i < 480 && i < (int32_t)want; i++)
            l->out[i] = (int16_t)(((int32_t)l->out[i] * i + (int32_t)l->tail[i] * (480 - i)) / 480);
        l->fade_pending = 0;
    }
    gate_readout(l, is_base, want);
    if (!is_base && l->fade_in > 0) {
        /* The gain rises across 20 blocks without steps: the first goes from 0 to 1/20, the last
           from 19/20 to full. */
        const int64_t r = l->fade_in;
        for (uint32_t m = 0; m < want; m++)
            l->out[m] = (int16_t)((int64_t)l->out[m] * ((int64_t)want * (20 - r) + m) / ((int64_t)want * 20));
        l->fade_in--;
    }
    /* Stored after muting and fades, so the tail holds what was really played and the next
       crossfade joins on to it. */
    memset(l->tail, 0, sizeof l->tail);
    memcpy(l->tail, l->out, (want < 480 ? want : 480) * sizeof(int16_t));
    l->tail_valid = 1;
    it->concealed = 0;
    /* Taken after the cursor has moved, so it names the next sample; this is done alike for base
       and lanes, and their difference stays meaningful. */
    it->tag_us = tag_at(l, l->cursor);
    l->tag_at_cursor = it->tag_us;
    l->out_clock += want;
}

/* Runs last in the pull: it consumes the requests raised by readouts and residuals, then advances
   the counter that times the other steps. */
static void deepen_control(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count,
                           uint32_t want)
{
    vntp_mcam_alane_s *b = lanes[g->base];
    int hold = 0;
    /* After a deepening the next pull pauses, so the depth grows on every second pull at most. */
    if (g->dhold) {
        g->dhold--;
        hold = 1;
    }
    if (g->full_lock_ms == -1 && count >= 2) {
        int all = 1;
        for (int32_t i = 0; i < count; i++)
            if (i != g->base && !lanes[i]->locked) all = 0;
        /* Pulls since the base was chosen, in milliseconds: 500 pulls of 480 samples give 5000. */
        if (all) g->full_lock_ms = (g->counter - g->counter_at_base) * want / 48;
    }
    if (g->request) {
        if (g->deepen + 240 >= g->ceiling) g->pressure = inc_sat32(g->pressure);
        g->request_run = inc_sat32(g->request_run);
        g->quiet_run = 0;
    } else {
        if (g->pressure) g->pressure--;
        g->request_run = 0;
        g->quiet_run = inc_sat32(g->quiet_run);
        if (g->quiet_run >= 50 && g->deepen_target > g->deepen) g->deepen_target = g->deepen;
    }
    g->request = 0;
    /* Long demand close to the ceiling raises it by 1 ms a pull up to the hard maximum. The next
       block lowers it again once the depth stays well below, but not under the soft maximum. */
    if (g->pressure >= 1000 && g->ceiling < g->hard_max && g->counter >= 3000) {
        g->ceiling += 48;
        if (g->ceiling > g->hard_max) g->ceiling = g->hard_max;
    }
    if (g->ceiling > g->soft_max && g->deepen + 4800 < g->ceiling) {
        int64_t c = g->deepen + 4800;
        g->ceiling = c > g->soft_max ? c : g->soft_max;
    }
    if (g->deepen_target > g->deepen && !hold && g->counter >= 500 && count > 0) {
        int64_t step = 0;
        /* Before all lanes are locked the delay may grow by 5 ms at a time; afterwards it takes
           200 requests in a row and moves by half a millisecond. */
        if (g->full_lock_ms == -1) step = 240;
        else if (g->request_run >= 200) step = 24;
        if (step > g->deepen_target - g->deepen) step = g->deepen_target - g->deepen;
        if (step > 0 && b->placed && (int64_t)b->cursor >= step && backlog_of(b) + step < RING) {
            b->debt -= step;
            g->deepen += step;
            g->dhold = 1;
            g->deepen_steps++;
        }
    }
    g->counter++;
    g->since_request = inc_sat32(g->since_request);
    /* After 3000 quiet pulls the delay shrinks by 1 ms every 20 pulls until a request clears the
       flag. Above the soft maximum it shrinks without waiting. */
    if (g->since_request >= 3000 || (g->shrink && g->since_request >= 20) || g->deepen > g->soft_max) {
        g->since_request = 0;
        g->shrink = 1;
        if (g->deepen >= 48 && b->placed && backlog_of(b) >= 960) {
            g->deepen -= 48;
            b->debt += 48;
            if (g->deepen_target > g->deepen) g->deepen_target = g->deepen;
        }
    }
}

void mcam_audio_align(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count, uint32_t want)
{
    base_trust(g, lanes, count);
    if (!g->locked) {
        int32_t n = 0;
        int64_t lo = 0;
        for (int32_t i = 0; i < count; i++) {
            const vntp_mcam_alane_s *l = lanes[i];
            if (!l->has_data || !mcam_audio_clock_usable(l)) continue;
            if (n == 0 || l->raw < lo) lo = l->raw;
            n++;
        }
        /* Nothing is read out until two lanes have data and a usable clock. */
        if (n < 2) return;
        g->locked = 1;
        g->clock_us = lo - 150000;
    }
    g->clock_us += (int64_t)want * 1000000 / 48000;
    /* The base goes first because the other lanes depend on its new cursor, its steering and its
       absorbed marks. */
    readout(g, lanes, count, g->base, want);
    for (int32_t i = 0; i < count; i++) {
        if (i == g->base) continue;
        readout(g, lanes, count, i, want);
        if (lanes[i]->has_data && lanes[i]->ring) mcam_acou_residual(g, lanes, count, i, want);
    }
    if (count >= 2 && g->work) mcam_acou_measure(g, lanes, count);
    if (count >= 2) mcam_acou_refine_tick(g, lanes, count);
    deepen_control(g, lanes, count, want);
}
