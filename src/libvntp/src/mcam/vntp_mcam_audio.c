/* Audio pull of the multi-camera group: lane intake, ring, tag clock, silence hold and
 * playout equalisation. The aligned readout lives in vntp_mcam_audio_read.c. */
#define VNTP_LOG_SRC "src/mcam/vntp_mcam_audio"
#include "mcam/vntp_mcam_audio.h"

#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "mcam/vntp_mcam_audio_int.h"
#include "platform/platform_posix.h"
#include "util/vntp_clock_sync.h"

/* Run lengths stop at the maximum, because wrapping to 0 would make a long steady run look like a
   new one. */
static uint32_t inc_sat32(uint32_t v) { return v < UINT32_MAX ? v + 1 : v; }

/* Buffers start as NULL and are allocated by ensure_buffers when the first timed audio arrives.
   Calling this on a group that already has buffers would lose them, so vntp_mcam_agroup_free comes
   first. */
void vntp_mcam_agroup_init(vntp_mcam_agroup_s *g)
{
    if (!g) return;
    memset(g, 0, sizeof *g);
    g->hold_on = 1;
    /* Counted in pulls, 100 to the second by the log line in silence_hold, so 1000 is a ten-second
       wait. */
    g->hold_len = 1000;
    g->base_absorb = 1;
    g->fall_slew = 10;
    g->ceiling = 14400;
    g->soft_max = 14400;
    g->hard_max = 72000;
    g->full_lock_ms = -1;
    for (int i = 0; i < 32; i++) g->refine_hist[i] = -32768;
}

void vntp_mcam_agroup_free(vntp_mcam_agroup_s *g)
{
    if (!g) return;
    free(g->work);
    free(g->win);
    free(g->spectra);
    g->work = NULL;
    g->win = NULL;
    g->spectra = NULL;
}

/* The source table is copied but its ctx is only borrowed, so the session behind it must outlive
   the lane. Without a source, pull stays NULL and the lane simply produces nothing. */
void vntp_mcam_alane_init(vntp_mcam_alane_s *l, const vntp_mcam_asrc_s *src)
{
    if (!l) return;
    memset(l, 0, sizeof *l);
    if (src) l->src = *src;
    l->log_budget = 30;
}

void vntp_mcam_alane_free(vntp_mcam_alane_s *l)
{
    if (!l) return;
    free(l->out);
    free(l->ring);
    free(l->acc);
    l->out = NULL;
    l->ring = NULL;
    l->acc = NULL;
    /* The capacity must fall with the buffer. lane_intake reallocates only when out_cap is too
       small, so a stale value would send the next pull into a NULL buffer. */
    l->out_cap = 0;
}

/* Forgets what was measured acoustically: estimate, offset, lock, votes and release. The ring, the
   tag clock and the placement stay, and the accumulator is emptied rather than freed. */
void mcam_audio_clear_acoustic(vntp_mcam_alane_s *l)
{
    l->has_est = 0;
    l->resid = 0;
    l->resid_count = 0;
    l->resid_idx = 0;
    l->inlock_run = 0;
    l->acou_off = 0;
    l->locked = 0;
    l->lock_done = 0;
    l->cand_count = 0;
    l->confirms = 0;
    l->votes = 0;
    l->fast = 0;
    l->follow_started = 0;
    l->hold_count = 0;
    l->released = 0;
    l->refine_valid = 0;
    memset(&l->far, 0, sizeof l->far);
    l->acc_pulls = 0;
    if (l->acc) vntp_xacc_reset(l->acc);
}

/* lanes and count describe the group after the removal. When another lane left, the base index
   only has to follow its lane: base 2 with lane 0 removed becomes 1. When the base itself left,
   lane 0 takes over and the offsets are restated against it. */
void vntp_mcam_agroup_lane_removed(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count,
                                   int32_t removed)
{
    if (!g) return;
    if (removed != g->base) {
        if (removed < g->base) g->base--;
        if (g->base < 0 || g->base >= count) g->base = 0;
        return;
    }
    if (count <= 0) {
        g->base = 0;
        return;
    }
    g->base = 0;
    g->distrust = 0;
    /* Read before the loop, because the first pass sets this very offset to 0. Offsets 480, 720
       and 240 become 0, 240 and -240, so the distances between the lanes survive. */
    const int64_t rebase = lanes[0]->acou_off;
    for (int32_t i = 0; i < count; i++) {
        vntp_mcam_alane_s *l = lanes[i];
        l->acou_off -= rebase;
        /* Estimates and votes were measured against the old base and must be gathered again. The
           locked state is not touched here. */
        l->has_est = 0;
        l->resid = 0;
        l->resid_count = 0;
        l->resid_idx = 0;
        l->inlock_run = 0;
        l->acc_pulls = 0;
        if (l->acc) vntp_xacc_reset(l->acc);
        l->cand_count = 0;
        l->votes = 0;
        l->hold_count = 0;
        l->follow_started = 0;
        l->settle = 0;
        l->comp_base_idx = 0;
        l->comp_own_idx = 0;
    }
    lanes[0]->absorb_off = 0;
    lanes[0]->absorb_scan = 0;
    g->base_switches++;
}

/* Saves what a returning camera needs. Returns 0 and leaves k unwritten when the lane was neither
   settled nor opened. A lock counts as settled only after two confirmations. */
int32_t vntp_mcam_alane_keep(const vntp_mcam_alane_s *l, vntp_mcam_akept_s *k)
{
    const int32_t settled = l->released || (l->locked && l->confirms >= 2);
    if (!settled && !l->opened) return 0;
    k->settled = settled;
    k->opened = l->opened;
    k->acou_off = l->acou_off;
    k->tl = l->tl;
    return 1;
}

/* Counterpart of vntp_mcam_alane_keep, for a lane that has been initialised again. A settled lane
   comes back as released, which spares it the silence hold. */
void vntp_mcam_alane_take_back(vntp_mcam_alane_s *l, const vntp_mcam_akept_s *k)
{
    /* The camera comes back: its sound plays as soon as it is placed, at the offset it had. */
    l->released = k->settled;
    if (k->opened) {
        l->opened = 1;
        l->readouts = 400;
        l->fade_in = 20;
    }
    l->acou_off = k->acou_off;
    if (k->tl.valid) {
        /* Its camera's RTP timeline goes on: it tags the new session's sound until that has
         * capture times of its own. */
        l->tl.valid = 1;
        /* Just the anchor is carried over; a half-tested candidate or an old step of the previous
           session is not. */
        l->tl.rtp = k->tl.rtp;
        l->tl.cap = k->tl.cap;
        l->tl.local = k->tl.local;
        l->carry_tl = 1;
    }
    /* Makes lane_intake mark the lane as held in an aligned group, unless it is the base. */
    l->returning = 1;
}

static int32_t src_pull_session(void *ctx, int16_t *buf, uint32_t capacity, vntp_audio_block_s *blk,
                                vntp_sync_snapshot_s *snap, int32_t *snap_ok)
{
    vntp_session_s *s = (vntp_session_s *)ctx;
    *snap_ok = 0;
    /* A missing snapshot does not fail the pull: the block still comes back with *snap_ok at 0,
       and lane_intake then passes its sound on without putting it in the ring. */
    if (vntp_recv_audio_pcm(s, buf, capacity, blk) != 1) return -1;
    *snap_ok = vntp_get_sync_snapshot(s, snap, sizeof *snap) == 0;
    return 0;
}

static int32_t src_buffered_session(void *ctx, int32_t *ms, int32_t *packets)
{
    vntp_sync_snapshot_s snap;
    /* -2 tells that the level is unknown, which differs from a known level of 0. */
    if (vntp_get_sync_snapshot((vntp_session_s *)ctx, &snap, sizeof snap) != 0 || !snap.audio_valid)
        return -2;
    /* The snapshot carries the level in ms; a non-zero level means packets are waiting. */
    *ms = snap.audio_buffered_ms;
    *packets = snap.audio_buffered_ms > 0 ? 1 : 0;
    return 0;
}

static int32_t src_min_playout_session(void *ctx, int32_t ms)
{
    return vntp_set_audio_min_playout_delay_ms((vntp_session_s *)ctx, ms);
}

/* Zeroing leaves set_fall_slew NULL, so plan_blocks skips the slew hand-over for lanes fed by a
   session. */
void vntp_mcam_asrc_session(vntp_mcam_asrc_s *src, vntp_session_s *s)
{
    if (!src) return;
    memset(src, 0, sizeof *src);
    src->ctx = s;
    src->pull = src_pull_session;
    src->buffered = src_buffered_session;
    src->set_min_playout_ms = src_min_playout_session;
}

/* ---- capture times against the lane's own timeline ---- */

/* A capture time keeps to the RTP timeline within this (us); capture times off the arrival
 * clock become the anchor only after agreeing with each other this long. */
#define TL_RTP_US 50000
#define TL_HOLD_US 10000000
/* Capture times on the RTP timeline are taken when the local clock ran ahead of both by up to
 * this (us): the playout delay grew (a pull that stalled, a hole concealed, a backlog let in). */
#define TL_PLAYOUT_US 1000000
/* A step of the other stream vouches for one here only while it is at most 3 s old. */
#define TL_PEER_US 3000000

/* Moving the anchor also ends any doubt under test, so the candidate goes. The caller is the one
   to set valid. */
static void tl_anchor(vntp_mcam_tl_s *tl, uint32_t rtp, int64_t cap, int64_t local)
{
    tl->cand_valid = 0;
    tl->rtp = rtp;
    tl->cap = cap;
    tl->local = local;
}

/* Checks a capture time by comparing how far the RTP, capture and local clocks have each moved
   since the anchor. Returns cap and moves the anchor when they agree, otherwise a time predicted
   from the old anchor. A zero cap or a rate that is not positive passes straight through. */
int64_t vntp_mcam_tl_take(vntp_mcam_tl_s *tl, const vntp_mcam_tl_s *peer, uint32_t rtp, int32_t rate_hz,
                          int64_t cap, int64_t local, int64_t local_tol_us)
{
    if (!tl || cap == 0 || rate_hz <= 0) return cap;
    if (!tl->valid) {
        tl->valid = 1;
        tl_anchor(tl, rtp, cap, local);
        return cap;
    }
    /* The signed 32-bit difference survives the RTP wrap: from 0xFFFFFF00 to 0x00000100 is +512
       ticks, or 10666 us at 48 kHz. */
    const int64_t dr = (int64_t)(int32_t)(rtp - tl->rtp) * 1000000 / rate_hz;
    const int64_t dl = local - tl->local, dc = cap - tl->cap;
    const int rtp_ok = llabs(dr - dl) <= local_tol_us, cap_on_clock = llabs(dc - dl) <= local_tol_us;
    /* The stream fell behind the local clock with its capture times: the playout delay grew. */
    const int64_t lag = dl - dr;
    /* If the local clock moved 300 ms while RTP and capture both moved 20 ms, the lag is 280 ms
       and the capture time is still accepted. */
    const int fell_behind = lag > 0 && lag <= TL_PLAYOUT_US && llabs(dc - dl) <= TL_PLAYOUT_US;
    if (llabs(dc - dr) <= TL_RTP_US && ((rtp_ok && cap_on_clock) || fell_behind)) {
        tl_anchor(tl, rtp, cap, local);
        return cap;
    }
    int agrees = 0;
    if (tl->cand_valid) {
        const int64_t cr = (int64_t)(int32_t)(rtp - tl->cand_rtp) * 1000000 / rate_hz;
        const int64_t cl = local - tl->cand_local, cc = cap - tl->cand_cap;
        /* A refused time becomes the candidate. The next one agrees when it continues from that
           candidate on all three clocks. */
        agrees =
            llabs(cr - cl) <= local_tol_us && llabs(cc - cl) <= local_tol_us && llabs(cc - cr) <= TL_RTP_US;
    }
    /* The RTP distance is preferred for the prediction, but if it disagrees with the local clock
       the latter is used. */
    const int64_t predicted = tl->cap + (rtp_ok ? dr : dl);
    int with_peer = 0;
    if (agrees && peer) {
        const int64_t at = __atomic_load_n(&peer->step_at, __ATOMIC_RELAXED);
        const int64_t step = __atomic_load_n(&peer->step_us, __ATOMIC_RELAXED);
        /* A zero step_at means the peer has not stepped. If it stepped by 2000 ms and this stream
           by 2030 ms, the 30 ms difference is within the limit and the jump is taken at once. */
        with_peer = at && local - at <= TL_PEER_US && llabs(cap - predicted - step) <= TL_RTP_US;
    }
    if (agrees && (cap_on_clock || with_peer || local - tl->cand_first >= TL_HOLD_US)) {
        /* A new RTP timeline under capture times that go on (a restart), capture times that
         * stepped as the other stream's did, or that stayed off the old ones for long (the
         * camera's clock moved). */
        tl->reanchors++;
        /* Published for the other stream, whose own call reads them through its peer pointer. The
           step is the new time less the predicted one, so it must be stored before the anchor
           moves. */
        __atomic_store_n(&tl->step_us, cap - predicted, __ATOMIC_RELAXED);
        __atomic_store_n(&tl->step_at, local, __ATOMIC_RELAXED);
        tl_anchor(tl, rtp, cap, local);
        return cap;
    }
    /* The start time moves only when the run of agreeing candidates breaks, so the ten seconds are
       counted from the first of the run, while the candidate itself advances at each refusal. */
    if (!agrees) tl->cand_first = local;
    tl->cand_valid = 1;
    tl->cand_rtp = rtp;
    tl->cand_cap = cap;
    tl->cand_local = local;
    tl->refused++;
    return predicted;
}

/* Gives a time to a block whose session has no capture times yet, by extending the kept anchor
   along RTP: 480 ticks at 48 kHz add 10000 us. Returns 0 when there is no timeline to extend. */
int64_t vntp_mcam_tl_carry(vntp_mcam_tl_s *tl, uint32_t rtp, int32_t rate_hz, int64_t local)
{
    if (!tl || !tl->valid || rate_hz <= 0) return 0;
    const int64_t dr = (int64_t)(int32_t)(rtp - tl->rtp) * 1000000 / rate_hz;
    /* The new session's playout delay is its own: the local clock only tells the timeline goes on. */
    if (llabs(dr - (local - tl->local)) > TL_PLAYOUT_US) {
        tl->valid = 0; /* another timeline: the session's capture times make the next anchor */
        return 0;
    }
    /* The anchor follows each block, so the one-second check covers the time since the last block
       and not since the camera left. */
    tl_anchor(tl, rtp, tl->cap + dr, local);
    return tl->cap;
}

/* ---- tag clock ---- */

static int64_t floor_div64(int64_t a, int64_t b)
{
    /* C division cuts toward zero. Rounding down instead keeps the remainder between 0 and b - 1,
       so the tag clock can store it in an unsigned fraction: -1 divided by 2^32 gives -1, not 0. */
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}

/* Follows the lane's capture timeline and records where this block lies on it. t is the time of
   the block's first sample. The raw tag advances by samples and counted RTP jumps, and is then
   steered slowly toward the measured tags, so jitter in them does not reach the history. */
void vntp_mcam_audio_tag_clock(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, const vntp_sync_snapshot_s *snap,
                               uint32_t n, int64_t t, uint32_t concealed, uint32_t stretched)
{
    const int64_t d = (int64_t)n * 1000000 / 48000;
    const int64_t e = t + d;
    /* The block's samples must already be in the ring, since its start is found by going back n
       from the write position. */
    const uint64_t block_pos = l->wpos - n;
    /* 1. RTP jump */
    int64_t rtp_jump = 0;
    int rtp_counted = 0;
    if (snap->audio_valid && snap->audio_rate_hz && !snap->audio_refill) {
        if (l->last_rtp_valid) {
            int64_t dts = (int64_t)(int32_t)(snap->audio_rtp_ts - l->last_rtp);
            /* The jump is what RTP advanced beyond the block's own length: 960 ticks at 48 kHz
               against 480 samples gives 10000 us. Jumps of half a second or more are not counted. */
            int64_t j = dts * 1000000 / (int64_t)snap->audio_rate_hz - d;
            if (j >= -499999 && j <= 499999) {
                rtp_jump = j;
                rtp_counted = 1;
            }
        }
        l->last_rtp = snap->audio_rtp_ts;
        l->last_rtp_valid = 1;
    } else {
        /* Forgetting the last RTP time keeps the next block from measuring a jump across the
           refill. */
        l->last_rtp_valid = 0;
    }
    /* 2-4. ring clock and jump of this block */
    int32_t hist_jump = 0;
    if (!l->rc_started) {
        l->rc_started = 1;
        l->rc_origin_tag = e;
        l->rc_count = n;
        l->rc_origin_pos = l->rc_count;
        l->rc_last_end = e;
    } else {
        /* RTP is the first choice because it is free of arrival jitter; without it the distance
           from the last block's end serves. */
        int64_t jump = rtp_counted ? rtp_jump : t - l->rc_last_end;
        int64_t aj = jump < 0 ? -jump : jump;
        hist_jump = aj >= 1000000 ? 0 : (int32_t)jump;
        if (aj < 1000000) {
            if (aj >= 20001) l->jumps++;
        }
        l->rc_last_end = e;
        l->rc_count += n;
        int64_t drift = e - (int64_t)(l->rc_count - l->rc_origin_pos) * 1000000 / 48000 - l->rc_origin_tag;
        if (drift >= -500000 && drift <= 500000) {
            /* A small drift is removed by a 64th per block, so 6400 us moves the origin by 100 us.
               Beyond half a second the origin is set anew. */
            l->rc_origin_tag += drift / 64;
        } else {
            l->rc_origin_tag = e;
            l->rc_origin_pos = l->rc_count;
            g->reanchors++;
        }
    }
    /* 5. raw tag */
    int64_t raw = l->raw;
    if (!l->tag_started) {
        l->tag_started = 1;
        raw = e;
        l->from_frames = snap->audio_from_frames;
    } else {
        raw += d;
        if (rtp_counted) {
            raw += rtp_jump;
        } else {
            int64_t diff = e - d - l->last_meas;
            /* Without a counted RTP jump the measured tag has to show it. Differences under 1 ms
               are left to the steering further down. */
            if (diff >= 1000 || diff <= -1000) raw += diff;
        }
    }
    /* 6. the session switched between frame and sample timing */
    if (snap->audio_from_frames != l->from_frames) {
        l->from_frames = snap->audio_from_frames;
        l->bias = 0;
        /* corr sums the changes made to raw that are not passage of audio, so it must take the
           difference before raw is overwritten. */
        l->corr += e - raw;
        raw = e;
        l->frac = 0;
        g->clock_folds++;
    }
    /* 7 */
    int64_t offset = e + l->bias - raw;
    l->offset_us = offset;
    if (snap->cs_sent != l->cs_sent) {
        l->cs_sent = snap->cs_sent;
        /* The pull number dates the session's clock correction, so that a tag jump soon after it
           can be recognised as its effect. */
        l->cs_sent_pull = g->pull;
        l->cs_last_us = snap->cs_last_us;
    }
    int64_t aoff = offset < 0 ? -offset : offset;
    if (aoff <= 30000) {
        if (l->bias != 0) l->bias_age++;
        /* A bias that lasts 500 blocks without the tags jumping back is accepted as a real step,
           and raw moves to the measured time in one go. */
        if (l->bias != 0 && l->bias_age >= 500) {
            VNTP_LOGI(
                "mcam: 某路标签偏置 %lld ms 持续 %u 拍未回跳 ⇒ 判为设备钟 step，环钟折到 raw（Δ标签=%lld us；%s）",
                (long long)(l->bias / 1000), l->bias_age, (long long)(e - raw),
                l->locked ? "该路声程已锁，下一拍折进目标不重定位" : "该路未锁，将按标签重定位");
            l->corr += e - raw;
            raw = e;
            l->bias = 0;
            l->bias_age = 0;
            l->frac = 0;
            g->clock_folds++;
            g->clock_steps++;
        } else {
            const int64_t two32 = (int64_t)1 << 32;
            int64_t p, ig;
            if (l->steer_blocks < 60000) {
                /* Proportional and integral steering in units of 2^-32 us. An offset of 6000 us
                   gives a proportional step of 1 us per block. After 60000 blocks the gains fall
                   to a tenth and a hundredth, for a steadier clock once it has settled. */
                p = offset * two32 / 6000;
                ig = offset * two32 / 144000000;
            } else {
                p = offset * two32 / 60000;
                ig = offset * two32 / 14400000000LL;
            }
            if (l->steer_blocks < UINT32_MAX) l->steer_blocks++;
            l->integ += ig;
            /* The integral part is held to 5 us per block either way, so a long one-sided error
               cannot build up a large overshoot. */
            if (l->integ > 5 * two32) l->integ = 5 * two32;
            if (l->integ < -5 * two32) l->integ = -5 * two32;
            int64_t sum = p + l->integ + (int64_t)l->frac;
            int64_t step = floor_div64(sum, two32);
            /* The part below 1 us is carried to the next block. A sum of 1.5 us steps by 1 and
               keeps 0.5; a sum of -0.25 steps by -1 and keeps 0.75. */
            l->frac = (uint32_t)(sum - step * two32);
            raw += step;
            l->corr += step;
        }
    } else {
        int64_t since = g->pull - l->cs_sent_pull;
        int64_t folded = offset + l->cs_last_us;
        /* A jump equal and opposite to a correction sent within the last 498 pulls cancels in
           folded: -200 ms against +200 ms leaves 0. */
        if (l->cs_sent != 0 && l->cs_last_us != 0 && since < 499 && folded >= -99999 && folded <= 99999) {
            VNTP_LOGD(
                "mcam: 某路标签跳 %lld ms = 本端 %llu 拍前下发的时钟校正（值 %lld ms）⇒ 当拍折到 raw，不当异常",
                (long long)(offset / 1000), (unsigned long long)since, (long long)(l->cs_last_us / 1000));
            uint64_t first = l->hist_count > VNTP_MCAM_AHIST ? l->hist_count - VNTP_MCAM_AHIST : 0;
            /* The recorded starts move by the same amount, so old ring positions stay on one
               timeline with the blocks that follow. */
            for (uint64_t i = first; i < l->hist_count; i++) l->hist[i % VNTP_MCAM_AHIST].raw_start += offset;
            l->raw += offset;
            raw = e;
            l->bias = 0;
            l->bias_age = 0;
            l->frac = 0;
            /* Each correction may explain one jump only; clearing it keeps a later jump from being
               matched to it again. */
            l->cs_last_us = 0;
            g->clock_folds++;
        } else if (!rtp_counted) {
            raw = e + l->bias;
            l->frac = 0;
            g->clock_folds++;
        } else {
            /* RTP ran on while the tag jumped, so the jump is cancelled instead of followed. An
               offset of 200000 us puts -200000 into the bias, and the next block's offset is back
               near 0. */
            l->bias -= offset;
            l->bias_age = 0;
            g->ignored_jumps++;
        }
    }
    /* 10 */
    l->last_meas = e;
    l->raw = raw;
    vntp_mcam_ahist_s *h = &l->hist[l->hist_count % VNTP_MCAM_AHIST];
    memset(h, 0, sizeof *h);
    h->raw_start = raw - d;
    h->corr = l->corr;
    h->pos = block_pos;
    h->jump_us = hist_jump;
    uint64_t dist = (uint64_t)concealed + stretched;
    /* Saturates at the 16-bit limit, so a heavily disturbed block cannot wrap round and look
       undisturbed. */
    h->disturb = (uint16_t)(dist > 65535 ? 65535 : dist);
    l->hist_count++;
    l->has_data = 1;
}

/* ---- lane intake ---- */

int32_t mcam_audio_clock_usable(const vntp_mcam_alane_s *l) { return !l->clock_unusable; }

static int32_t clock_established(const vntp_mcam_alane_s *l) { return l->snap_valid && l->snap.cs_ready; }

/* Only the ring is required. A failure of the others still returns 0 and is tried again at the
   next block, so their users have to allow for NULL. */
static int32_t ensure_buffers(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l)
{
    if (!l->ring) {
        l->ring = (int16_t *)calloc(VNTP_MCAM_ARING, sizeof(int16_t));
        if (!l->ring) return -1;
    }
    if (!l->acc) {
        l->acc = (vntp_xacc_s *)malloc(sizeof(vntp_xacc_s));
        if (l->acc) vntp_xacc_reset(l->acc);
    }
    if (!g->work) g->work = (vntp_xcorr_work_s *)malloc(sizeof(vntp_xcorr_work_s));
    if (!g->win) g->win = (int16_t *)calloc(2 * VNTP_MCAM_AWIN, sizeof(int16_t));
    if (!g->spectra) g->spectra = (vntp_xspec_s *)calloc(2, sizeof(vntp_xspec_s));
    return 0;
}

static void ring_append(vntp_mcam_alane_s *l, const int16_t *pcm, uint32_t per_ch, uint32_t ch)
{
    for (uint32_t i = 0; i < per_ch; i++) {
        int32_t v;
        if (ch <= 1) {
            v = pcm[i];
        } else {
            /* Channels are averaged to mono, 1000 and 3000 giving 2000. The write position is
               absolute and wraps only when used as an index, which lets it be compared directly
               with the read cursor. */
            int32_t s = 0;
            for (uint32_t c = 0; c < ch; c++) s += pcm[i * ch + c];
            v = s / (int32_t)ch;
        }
        l->ring[(l->wpos + i) % VNTP_MCAM_ARING] = (int16_t)v;
    }
    l->wpos += per_ch;
}

/* The last known level is kept when the source cannot tell, and the source's code is passed on. */
static int32_t lane_buffered(vntp_mcam_alane_s *l, int32_t *ms, int32_t *packets)
{
    if (!l->src.buffered) return -2;
    int32_t r = l->src.buffered(l->src.ctx, ms, packets);
    if (r == 0) {
        l->last_buffered_ms = *ms;
        l->last_packets = *packets;
    }
    return r;
}

/* Decides how many blocks to pull from the source now. More than one drains a session buffer that
   stands above its target into the ring; none lets the ring run down while the session's buffer
   refills. */
static int32_t plan_blocks(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, uint32_t want)
{
    const int aligned = g->align_enable && !g->independent;
    int32_t blocks = 1;
    int64_t backlog = l->placed && l->wpos > l->cursor ? (int64_t)(l->wpos - l->cursor) : 0;
    const int32_t T = l->snap_valid ? l->snap.audio_target_ms : 0;
    int checked = 0;
    if (g->elastic && aligned && l->has_data) {
        int32_t B = 0, pk = 0;
        checked = 1;
        if (lane_buffered(l, &B, &pk) == 0) {
            g->elastic_active = 1;
            int64_t backlog_ms = backlog / 48;
            if (B <= T + 100) {
                l->jb_settled = 1;
                if (l->placed && B < T + 20 && backlog_ms > 300) blocks = 0;
            } else if (!l->placed) {
                /* With a target of 100 ms and 250 ms buffered, the excess is 50 ms, which asks for
                   5 extra blocks and is capped at 3. */
                int32_t extra = (B - T - 100) / 10;
                blocks = 1 + (extra > 3 ? 3 : extra);
            } else {
                blocks = backlog_ms <= 1199 ? 2 : 1;
            }
        }
    }
    if (!l->fall_handed && aligned && l->src.set_fall_slew) {
        /* Tried again at each pull until the source accepts the value. */
        if (l->src.set_fall_slew(l->src.ctx, g->fall_slew) == 0) l->fall_handed = 1;
    }
    if (blocks == 1 && !g->elastic && l->placed && aligned) {
        int32_t B = 0, pk = 0;
        checked = 1;
        if (lane_buffered(l, &B, &pk) == 0 && pk > 0 && B > T + 60) {
            l->catchup_run = inc_sat32(l->catchup_run);
            /* The extra blocks go into the lane's own ring, whose positions keep to its capture
             * times: the base plays on at its place as any lane does, and no other lane waits. */
            if (backlog + 5 * (int64_t)want >= VNTP_MCAM_ARING * 3 / 4) {
                /* Catching up stops while unread audio nears three quarters of the ring, before
                   new samples could overwrite what has not been read. */
                blocks = 1;
            } else {
                /* 61 ms above target gives 2 blocks, 100 ms gives 3 and 140 ms or more gives 4. */
                int32_t nb = (B - T - 60) / 40;
                if (nb > 2) nb = 2;
                blocks = nb + 2;
            }
        } else {
            l->catchup_run = 0;
        }
    }
    (void)checked;
    return blocks;
}

/* Keeps a lane silent until its clock is stable and its acoustic lock is confirmed, so that it is
   not heard out of place. The wait is bounded: when the clocks are fine but no measurement comes,
   the lane is released and plays as it is. */
static void silence_hold(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, vntp_pcm_lane_s *item)
{
    const int est = clock_established(l);
    const int usable = mcam_audio_clock_usable(l);
    const int stable = l->stable_run >= 100;
    if (l->locked && est && usable && stable && l->inlock_run >= 50 && l->confirms >= 2) {
        item->held = 0;
        l->hold_count = 0;
        return;
    }
    item->held = 1;
    g->held_pulls++;
    if (l->hold_count == 0 && l->log_budget == 0) l->log_budget = 30;
    if (!usable || !est || !stable) {
        /* A lock found under a doubtful clock is dropped, and the lane has to earn it again. */
        l->locked = 0;
        l->lock_done = 0;
    }
    /* Counts only when nothing but the measurement is missing; once any other condition fails, the
       wait starts from zero. */
    if (est && usable && stable && l->placed && g->counter - l->meas_pull > 300) {
        l->hold_count++;
        if (l->hold_count >= g->hold_len) {
            l->hold_count = 0;
            l->released = 1;
            g->releases++;
            VNTP_LOGW(
                "mcam: 路 %d 静音已 %u s 仍没对齐好（时间已同步、已定位，是声程环量不到：房间安静或各路拾的不是同一声源）⇒ "
                "放开先播",
                item->lane, g->hold_len / 100);
        }
    } else {
        l->hold_count = 0;
    }
}

/* A lane whose audio resumes after a gap (its session restarted or refilled) gets the gap as
 * silence in its ring, so that ring positions keep to its capture times: its cursor stays where
 * its own lip sync put it, and nothing else follows a jump. */
#define PAD_MIN_US 40000
#define PAD_MAX_US VNTP_MCAM_PAD_MAX_US

#define RESUME_PULLS 300
#define STARVE_PULLS 50

/* Tells whether the lane recently had a gap filled or brought no timed audio. A zero mark means it
   has not happened, which works because vntp_mcam_audio_pull raises the pull number to 1 before
   the first intake. */
int32_t vntp_mcam_lane_resuming(const vntp_mcam_agroup_s *g, const vntp_mcam_alane_s *l)
{
    return (l->resume_pull != 0 && g->pull - l->resume_pull < RESUME_PULLS) ||
           (l->starve_pull != 0 && g->pull - l->starve_pull < STARVE_PULLS);
}

/* A gap of 40000 us becomes 1920 zero samples. The tag clock is run over them after the write
   position has moved, starting where the last block ended, so its end meets the next block's tag.
   All of them count as concealed, which marks the stretch as disturbed in the history. */
static void pad_gap(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, const vntp_sync_snapshot_s *snap,
                    int64_t gap)
{
    l->resume_pull = g->pull;
    const uint32_t n = (uint32_t)(gap * 48000 / 1000000);
    for (uint32_t i = 0; i < n; i++) l->ring[(l->wpos + i) % VNTP_MCAM_ARING] = 0;
    l->wpos += n;
    vntp_sync_snapshot_s quiet = *snap;
    quiet.audio_valid = 0; /* no RTP jump across the gap */
    vntp_mcam_audio_tag_clock(g, l, &quiet, n, l->last_meas, n, 0);
}

/* Returns 1 when the lane counts toward live. */
static int32_t lane_intake(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *l, int32_t idx, int32_t state,
                           int32_t count, uint32_t want, vntp_pcm_lane_s *item)
{
    memset(item, 0, sizeof *item);
    item->lane = idx;
    item->state = state;
    if (idx != g->base && l->far.far) item->far = 1;
    /* overrun */
    if (l->has_data && l->placed && l->cursor > l->wpos) {
        l->overrun_run++;
        /* Half a second behind may still be caught up; after 200 pulls in a row the lane's time is
           taken to have restarted, and it loses its place, offset and lock. */
        if (l->overrun_run >= 200) {
            VNTP_LOGW(
                "mcam: 路 %d 读游标越过写游标 %lld ms 且 2s 没追上（设备重启/内容时间轴重来）⇒ 重定位、回到静音等锁",
                idx, (long long)((l->cursor - l->wpos) / 48));
            l->placed = 0;
            l->fade_pending = 1;
            l->has_est = 0;
            l->resid_count = 0;
            l->acou_off = 0;
            l->locked = 0;
            l->lock_done = 0;
            l->cand_count = 0;
            l->confirms = 0;
            l->hold_count = 0;
            l->released = 0;
            l->log_budget = 30;
            l->overrun_run = 0;
            l->stale_wpos = l->wpos;
            g->relocations++;
        }
    } else {
        l->overrun_run = 0;
    }
    /* stable clock offset */
    if (clock_established(l)) {
        int64_t dlt = l->snap.cs_offset_us - l->prev_cs_off;
        /* The clock counts as steady while its offset moves by less than 1 ms per pull; one larger
           move restarts the run that silence_hold waits for. */
        if (dlt >= -999 && dlt <= 999) l->stable_run = inc_sat32(l->stable_run);
        else l->stable_run = 0;
        l->prev_cs_off = l->snap.cs_offset_us;
    } else {
        l->stable_run = 0;
        l->prev_cs_off = 0;
    }
    if (g->align_enable && g->hold_on && count >= 2 && !g->independent && idx != g->base && !l->released) {
        silence_hold(g, l, item);
    } else {
        l->hold_count = 0;
        /* Added again: its session's own sound is not in its place until the lane is placed. */
        if (l->returning && g->align_enable && count >= 2 && !g->independent && idx != g->base)
            item->held = 1;
    }
    /* Two samples per wanted frame leave room for stereo. If growing fails, the old buffer stays
       owned by the lane and the lane sits out this pull. */
    if (l->out_cap < 2 * want) {
        int16_t *nb = (int16_t *)realloc(l->out, (size_t)2 * want * sizeof(int16_t));
        if (!nb) return 0;
        l->out = nb;
        l->out_cap = 2 * want;
    }
    int32_t blocks = plan_blocks(g, l, want);
    /* Skipping the pull is a choice made by plan_blocks, so the lane still counts as live although
       its item carries no sound. */
    if (blocks == 0) return state == VNTP_MCAL_LIVE;
    int32_t produced = 0, written = 0;
    for (int32_t b = 0; b < blocks; b++) {
        vntp_audio_block_s blk;
        vntp_sync_snapshot_s snap;
        int32_t snap_ok = 0;
        memset(&blk, 0, sizeof blk);
        if (!l->src.pull || l->src.pull(l->src.ctx, l->out, l->out_cap, &blk, &snap, &snap_ok) != 0) continue;
        if (blk.channels == 0) blk.channels = 1;
        produced++;
        l->pulls++;
        /* Each block overwrites the same buffer, so the item ends up with the last one. Earlier
           blocks of a catch-up survive in the ring only. */
        item->pcm = l->out;
        item->samples = (int32_t)(blk.samples * blk.channels);
        item->muted = 0;
        uint32_t conc = 0, str = 0;
        if (snap_ok) {
            if (l->snap_valid) {
                /* The session's counters only grow, so the block's share is the difference from
                   the previous snapshot. Unsigned arithmetic keeps it right across a wrap, and
                   l->snap must not be replaced before this. */
                conc = (uint32_t)(snap.neteq_pair[1] - l->snap.neteq_pair[1]);
                str = (uint32_t)(snap.neteq_sum - l->snap.neteq_sum);
                item->concealed += conc;
                item->stretched += str;
                l->concealed_total += conc;
                l->stretched_total += str;
                if (conc) l->last_conceal = l->hist_count + 1;
            }
            /* The offset the lane's pictures are mapped with, so its sound and pictures stay on one
             * time line while the clock estimate settles. */
            item->tag_us = vntp_mcal_to_group_mono(snap.audio_capture_us, snap.cs_offset_us, g->clock_base);
            const int32_t rate = (int32_t)(blk.rate_hz ? blk.rate_hz : 48000);
            if (!snap.audio_capture_us && l->carry_tl) {
                /* Concealment before the session's first packet has no place on the timeline. */
                item->tag_us =
                    blk.concealed ? 0 : vntp_mcam_tl_carry(&l->tl, blk.rtp_ts, rate, vntp_plat_now_us());
                if (!blk.concealed && !item->tag_us) l->carry_tl = 0;
            } else if (snap.audio_capture_us) {
                l->carry_tl = 0;
                item->tag_us = vntp_mcam_tl_take(&l->tl, l->peer_tl, blk.rtp_ts, rate, item->tag_us,
                                                 vntp_plat_now_us(), 100000);
            }
            l->snap = snap;
            l->snap_valid = 1;
            if (g->align_enable && blk.samples && item->tag_us) {
                if (ensure_buffers(g, l) == 0) {
                    const int64_t gap = item->tag_us - l->last_meas;
                    /* The order matters: silence for the gap, then the block, then its tag, so
                       that ring position and capture time advance together. */
                    if (l->has_data && gap >= PAD_MIN_US && gap <= PAD_MAX_US) pad_gap(g, l, &snap, gap);
                    ring_append(l, l->out, blk.samples, blk.channels);
                    vntp_mcam_audio_tag_clock(g, l, &snap, blk.samples, item->tag_us, conc, str);
                    written++;
                }
            }
        }
    }
    /* Planned blocks that brought nothing to the ring: the session gives no timed audio. */
    if (written == 0 && l->has_data && g->align_enable) l->starve_pull = g->pull;
    if (produced == 0) return 0;
    return state == VNTP_MCAL_LIVE;
}

/* Evens out the lanes through their sessions' playout delay. Each lane's lead over the earliest
   tag is the goal, approached by halves and by at most 5 ms a time: a 60 ms lead from 0 aims at 30
   and sets 5. Changes of 1 ms are not sent. */
static void equalise(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count)
{
    int64_t earliest = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; i++) {
        const vntp_pcm_lane_s *it = &g->items[i];
        if (!it->pcm || !it->tag_us) continue;
        if (n == 0 || it->tag_us < earliest) earliest = it->tag_us;
        n++;
    }
    if (n < 2) return;
    for (int32_t i = 0; i < count; i++) {
        const vntp_pcm_lane_s *it = &g->items[i];
        vntp_mcam_alane_s *l = lanes[i];
        if (!it->pcm || !it->tag_us) continue;
        int64_t lead = (it->tag_us - earliest) / 1000;
        if (lead > 400) lead = 400;
        int64_t cur = l->eq_delay_ms;
        int64_t nd = (lead + cur) / 2;
        if (nd > cur + 5) nd = cur + 5;
        if (nd < cur - 5) nd = cur - 5;
        if (nd - cur > 1 || cur - nd > 1) {
            /* The stored delay follows only when the source accepted it, so the next round starts
               from what is really in force. */
            if (l->src.set_min_playout_ms && l->src.set_min_playout_ms(l->src.ctx, (int32_t)nd) == 0) {
                l->eq_delay_ms = (int32_t)nd;
                g->eq_sets++;
            }
        }
    }
}

/* One tick for the whole group. Every lane takes in its audio before mcam_audio_align runs, since
   alignment works across the lanes. Without states all lanes count as live, and now_us serves only
   to stamp info. */
int32_t vntp_mcam_audio_pull(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, const int32_t *states,
                             int32_t count, uint32_t want, int64_t now_us, vntp_pcm_info_s *info)
{
    if (!g || want == 0 || count < 0 || count > VNTP_MCAM_AMAX) return -1;
    g->pull++;
    int32_t live = 0;
    int64_t lo = 0, hi = 0;
    int32_t seeded = 0;
    for (int32_t i = 0; i < count; i++) {
        int32_t st = states ? states[i] : VNTP_MCAL_LIVE;
        if (lane_intake(g, lanes[i], i, st, count, want, &g->items[i])) {
            live++;
            vntp_mcal_span_add(g->items[i].tag_us, &lo, &hi, &seeded);
        }
    }
    if (g->align_enable && !g->independent && count > 0) {
        for (int32_t i = 0; i < count; i++) {
            vntp_mcam_alane_s *l = lanes[i];
            /* Set after the intake, so silence_hold works with the verdict of the previous pull. */
            l->clock_unusable = !vntp_cs_synced_ok(l->snap_valid && l->snap.cs_ready, l->snap.cs_offset_us);
        }
        mcam_audio_align(g, lanes, count, want);
    }
    if (info) {
        memset(info, 0, sizeof *info);
        info->t_us = now_us;
        info->pull = g->pull;
        info->lanes = count;
        info->live = live;
        /* Points into the group, and the items' pcm into the lanes' buffers, so the contents last
           until the next pull. */
        info->items = g->items;
        info->spread_us = seeded ? hi - lo : 0;
        if (live >= 2) g->spread_hist[g->spread_count++ % 128] = info->spread_us;
    }
    if (g->equalise && g->pull % 40 == 0 && count > 0) equalise(g, lanes, count);
    return 0;
}

/* Makes every lane find its place again. Acoustic offsets and the lanes' own locks are kept. */
void mcam_audio_unlock(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count)
{
    g->locked = 0;
    g->deepen = 0;
    g->deepen_target = 0;
    for (int32_t i = 0; i < count; i++) lanes[i]->placed = 0;
}

void vntp_mcam_audio_set_independent(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count,
                                     int32_t on)
{
    if (!g) return;
    on = on != 0;
    /* Repeating the current mode changes nothing; without this check each call would unplace all
       lanes and break up the sound. */
    if (g->independent == on) return;
    g->independent = on;
    mcam_audio_unlock(g, lanes, count);
    g->dhold = 0;
    g->counter = 0;
    for (int32_t i = 0; i < count; i++) {
        vntp_mcam_alane_s *l = lanes[i];
        l->opened = 0;
        l->readouts = 0;
        l->fade_in = 0;
        l->refine_valid = 0;
        l->fade_pending = 1;
    }
}
