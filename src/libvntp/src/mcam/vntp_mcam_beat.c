/* Multi-camera group: the beat (per-lane frame pick, lane states, present delay, bandwidth
 * share) and the three pulls that run it. */
#define VNTP_LOG_SRC "src/core/vntp_multicam"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_internal.h"

/* Works out, for one moment on the receiver's monotonic clock, which stored frame of each lane
   belongs to it. A pull takes the group's pull lock and calls vntp_mcam_beat_run, which subtracts
   the present delay from the time, picks the nearest frame per lane under that lane's mutex, and
   steps the lane's state. The lateness gathered on the way then moves the present delay, which
   takes effect from the next beat. Frames handed out stay in the lane's slots, marked held, until
   the following beat releases them. */
_Static_assert(sizeof(vntp_mcam_beat_s) == 40 && offsetof(vntp_mcam_beat_s, items) == 32, "beat layout");
_Static_assert(sizeof(vntp_mcam_beat_lane_s) == 104 &&
                   offsetof(vntp_mcam_beat_lane_s, clock_offset_us) == 48 &&
                   offsetof(vntp_mcam_beat_lane_s, skipped) == 64 &&
                   offsetof(vntp_mcam_beat_lane_s, skipped_count) == 96,
               "beat lane layout");
_Static_assert(sizeof(vntp_mcam_frame_s) == 56 && offsetof(vntp_mcam_frame_s, skipped) == 40,
               "frame record layout");
_Static_assert(sizeof(vntp_mcam_frames_info_s) == 40 &&
                   offsetof(vntp_mcam_frames_info_s, undecodable_mask) == 32,
               "frames info layout");
_Static_assert(sizeof(vntp_picture_s) == 40 && sizeof(vntp_pictures_info_s) == 56, "picture layouts");

#define TIME_WINDOW_US 30000000
/* Compared with >=, so a distance of exactly 2 s between beats is not yet counted as a gap. */
#define GAP_US 2000001
#define LIPSYNC_REPORT_US 5000000
#define AUDIO_STALL_US 500000
#define PD_PERIOD_US 500000

/* Ring of the last VNTP_MCAM_SPREAD_HIST values: w is the next write position and n the number
   filled, which stops growing once the ring is full. Values beyond 32 bits are clamped rather than
   wrapped. */
void vntp_mcam_hist_push(int32_t *hist, int32_t *w, int32_t *n, int64_t value)
{
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    hist[*w] = (int32_t)value;
    *w = (*w + 1) % VNTP_MCAM_SPREAD_HIST;
    if (*n < VNTP_MCAM_SPREAD_HIST) (*n)++;
}

/* Steps back from the embedded frame to the slot around it. Valid only for pointers into a lane's
   slot, as pick_frame hands out; a copied vntp_frame_s would give a wild address. */
static vntp_mcam_slot *slot_of(const vntp_frame_s *f)
{
    return (vntp_mcam_slot *)(void *)((char *)(uintptr_t)f - offsetof(vntp_mcam_slot, frame));
}

/* Feeds lane measurements to the allocator once per bwa_interval_us and sends the resulting rates
   as REMB. A last time of 0 means it has not run yet, so the first call goes straight through. */
void vntp_mcam_bwa_tick(vntp_mcam_group *g, int64_t t)
{
    if (!g->cfg.bwa_enable || g->count == 0) return;
    if (g->bwa_last_us != 0 && t - g->bwa_last_us < (int64_t)g->cfg.bwa_interval_us) return;
    g->bwa_last_us = t;
    vntp_mbwa_lane_in_s in[VNTP_MCAM_MAX_LANES];
    memset(in, 0, sizeof in);
    for (int32_t i = 0; i < g->count; i++) {
        vntp_mcam_lane *l = g->lanes[i];
        vntp_sync_snapshot_s snap;
        if (vntp_get_sync_snapshot(l->session, &snap, sizeof snap) != 0) {
            /* The entry stays zeroed and so not valid, which also keeps the second loop from
               sending this lane a rate. */
            l->bwa_input = -1;
            continue;
        }
        in[i].valid = 1;
        /* The ratio counts only if the video update counter moved since the last tick; otherwise
           -1 goes in, so that one old measurement is not used twice. */
        in[i].loss_permille = snap.video_updates != l->bwa_video_updates ? snap.rx_ratio_permille : -1;
        l->bwa_video_updates = snap.video_updates;
        in[i].rate_bps = snap.rx_bps;
        in[i].rtt_ms = snap.rtt_ms;
        in[i].min_bps = (int32_t)g->cfg.bwa_lane_min_bps;
        l->bwa_input = in[i].loss_permille;
    }
    uint32_t rates[VNTP_MCAM_MAX_LANES] = {0};
    /* Without a configured reserve, 64 kbit/s is set aside per lane: three lanes give 192000. */
    int64_t reserve = g->cfg.bwa_reserve_bps ? (int64_t)g->cfg.bwa_reserve_bps : (int64_t)64000 * g->count;
    vntp_mbwa_step(&g->bwa, in, g->count, reserve, (int64_t)g->cfg.bwa_max_bps, t, rates);
    g->bwa_ticks++;
    for (int32_t i = 0; i < g->count; i++) {
        /* The allocator shares among up to eight lanes; a lane it gave nothing gets no REMB. */
        if (!in[i].valid || rates[i] == 0) continue;
        /* The stored copy is signed and is clamped; the REMB itself carries the full unsigned
           rate. */
        g->lanes[i]->bwa_rate = (int32_t)(rates[i] > INT32_MAX ? INT32_MAX : rates[i]);
        if (vntp_send_remb(g->lanes[i]->session, rates[i]) == 0) g->bwa_remb_sent++;
    }
}

/* Slots the previous beat handed out are free again. Under the lane mutex. */
static void release_held(vntp_mcam_lane *l)
{
    /* Retired slots are no longer in this array, so they are handled separately below. */
    for (uint32_t k = 0; k < l->nslots; k++) l->slots[k]->held = 0;
    for (int32_t k = 0; k < l->nretired; k++) {
        vntp_mcam_slot *sl = l->retired[k];
        sl->held = 0;
        sl->valid = 0;
        /* Spare slots keep their buffers for reuse by take_unheld; beyond the limit they are
           freed, which bounds the memory a lane can pile up. */
        if (l->nspare < VNTP_MCAM_HANDOUT_MAX) {
            l->spare[l->nspare++] = sl;
        } else {
            free(sl->buf);
            free(sl);
        }
    }
    l->nretired = 0;
}

/* Picks the lane's frame for the target. Under the lane mutex. */
static void pick_frame(vntp_mcam_lane *l, int64_t target, int64_t t, vntp_mcam_beat_lane_s *it)
{
    int32_t best = -1;
    int64_t best_d = 0;
    for (uint32_t k = 0; k < l->nslots; k++) {
        /* The scan starts at the write position, where the oldest frame sits once the ring is
           full. With the strict comparison below, two frames equally far from the target resolve
           to the one met first. */
        uint32_t idx = (l->write + k) % l->nslots;
        vntp_mcam_slot *sl = l->slots[idx];
        if (!sl->valid) continue;
        int64_t d = sl->capture_us - target;
        if (d < 0) d = -d;
        if (best < 0 || d < best_d) {
            best = (int32_t)idx;
            best_d = d;
        }
    }
    /* Without a valid slot the pinned one is the fallback; if that is -1 too, the item keeps its
       NULL frame and the lane counts as having none. */
    if (best < 0) best = l->pinned;
    if (best < 0) return;
    vntp_mcam_slot *sl = l->slots[best];
    it->frame = &sl->frame;
    it->capture_us = sl->capture_us;
    /* Negative when the frame was captured before the target, positive when after it. */
    it->offset_us = sl->capture_us - target;
    /* From here the intake may not write into this slot: take_unheld swaps in another record if
       the ring comes round to it. */
    sl->held = 1;
    /* Comparing positions is enough, because lane_intake resets pinned to -1 when it overwrites
       that position. A new frame in the same place is therefore not mistaken for a repeat. */
    if (best == l->pinned) {
        l->repeat++;
        l->frames_repeated++;
        it->repeat = l->repeat;
    } else {
        /* Frames lying strictly between the last handed one and this one were passed over. With
           100 ms handed before, 133 and 167 stored and 200 picked, the first two go out as
           skipped, so a decoder can still be fed without a hole. A pick older than the last one
           yields no skipped frames. */
        if (l->handed_any && l->handed_capture_us < sl->capture_us) {
            int32_t passed = 0;
            vntp_mcam_slot *list[4];
            for (uint32_t k = 0; k < l->nslots; k++) {
                vntp_mcam_slot *o = l->slots[(l->write + k) % l->nslots];
                if (!o->valid || o == sl) continue;
                if (o->capture_us > l->handed_capture_us && o->capture_us < sl->capture_us) {
                    if (passed < 4) list[passed] = o;
                    passed++;
                }
            }
            /* More than four do not fit the item, and a partial run would still leave a hole, so
               the whole run is reported as dropped. */
            if (passed > 4) {
                it->dropped += passed;
            } else {
                /* Sort the few found by capture time. */
                for (int32_t a = 1; a < passed; a++)
                    for (int32_t b = a; b > 0 && list[b]->capture_us < list[b - 1]->capture_us; b--) {
                        vntp_mcam_slot *x = list[b];
                        list[b] = list[b - 1];
                        list[b - 1] = x;
                    }
                for (int32_t a = 0; a < passed; a++) {
                    it->skipped[a] = &list[a]->frame;
                    /* Skipped frames are handed out by pointer as well, so they need the same hold
                       as the picked one. */
                    list[a]->held = 1;
                }
                it->skipped_count = passed;
            }
        }
        l->repeat = 0;
        l->frames_new++;
        /* lane_intake reads this too: an overwritten frame newer than it was lost before delivery. */
        l->handed_capture_us = sl->capture_us;
        l->handed_any = 1;
    }
    if (l->last_arrival_us != 0 && l->last_arrival_us < t) {
        int64_t age = t - l->last_arrival_us;
        it->age_us = (int32_t)(age > INT32_MAX ? INT32_MAX : age);
    }
    l->pinned = best;
}

/* Moves the present delay at most once per PD_PERIOD_US, from the worst lateness seen since the
   last move. It rises as soon as something is late but falls only after a sustained margin, so the
   delay does not swing. The very first call just starts the period. */
static void present_controller(vntp_mcam_group *g, int64_t t)
{
    if (g->pd_last_us == 0) {
        g->pd_last_us = t;
        return;
    }
    int64_t e = t - g->pd_last_us;
    if (e < PD_PERIOD_US) return;
    g->pd_last_us = t;
    const int64_t tol = (int64_t)g->cfg.lock_tol_us;
    /* Slew scaled by the time really elapsed: 500000 us at 10 ms/s gives a step of 5 ms. */
    int64_t step = e * (int64_t)g->cfg.present_slew_ms_per_s / 1000000;
    if (g->lipsync_valid) {
        /* Sound lagging the picture by more than the tolerance counts as lateness, just like a
           late frame. */
        int64_t cand = g->lipsync_us - tol;
        if (cand > g->pd_lateness_us) {
            g->pd_lateness_us = cand;
            if (cand > 0) g->audio_late_events++;
        }
        /* Beyond twice the tolerance in either direction the step grows to at least a tenth of the
           elapsed time, 50 ms for a 500 ms period. */
        if (g->lipsync_us > 2 * tol || g->lipsync_us < -2 * tol) {
            if (e / 10000 > step) step = e / 10000;
        }
    }
    int64_t present = g->present_ms;
    int64_t threshold = (int64_t)g->cfg.present_min_ms + g->deepen / 48;
    int32_t needed;
    /* The delay is far above what is needed and nothing was late: the step becomes at least 60
       ms/s, 30 ms per period, and one period suffices instead of four. With a minimum of 200 and
       no deepening this starts at 351 ms. */
    if (present - threshold >= 151 && g->pd_lateness_us < 0) {
        g->pd_lowering = 1;
        if (e * 60 / 1000000 > step) step = e * 60 / 1000000;
        needed = 1;
    } else {
        g->pd_lowering = 0;
        if (step < 1) step = 1;
        /* Raising is limited to the step: 12 ms late with a step of 5 adds 5 now, and the rest
           follows if the lateness persists. Under 1 ms of lateness rounds to no change. The jump
           skips the lowering test. */
        if (g->pd_lateness_us > 0) {
            int64_t up = g->pd_lateness_us / 1000;
            present += up < step ? up : step;
            g->pd_low_count = 0;
            goto clamp;
        }
        needed = 4;
    }
    /* Lowering needs a margin of more than half the tolerance, 20 ms by default, in consecutive
       periods; one period without it restarts the count. */
    if (g->pd_lateness_us < -tol / 2) {
        if (++g->pd_low_count >= needed) {
            present -= step;
            g->pd_low_count = 0;
        }
    } else {
        g->pd_low_count = 0;
    }
/* A configured maximum below the minimum is treated as equal to the minimum. Clearing the lateness
   lets the next period collect its own worst value. */
clamp : {
    int64_t lo = g->cfg.present_min_ms;
    int64_t hi =
        g->cfg.present_max_ms > g->cfg.present_min_ms ? g->cfg.present_max_ms : g->cfg.present_min_ms;
    if (present < lo) present = lo;
    if (present > hi) present = hi;
    g->present_ms = (int32_t)present;
    g->pd_lateness_us = VNTP_MCAM_NONE;
}
}

/* One beat; the pulls call it with the pull lock held. Returns -1 without picking anything if the
   time is more than 30 s off the library clock, which points to a value from a different clock. */
int32_t vntp_mcam_beat_run(vntp_mcam_group *g, int64_t t, vntp_mcam_beat_s *out)
{
    int64_t now = vntp_plat_now_us();
    if (t - now > TIME_WINDOW_US || now - t > TIME_WINDOW_US) {
        g->beat_time_refused++;
        if (!g->warned_time) {
            g->warned_time = 1;
            VNTP_LOGW("mcam: 传入时刻 %lld 与库的单调钟 %lld 相差过大 —— 本参数必须与 vntp_clock_now_us() "
                      "同源（接收端单调钟）。传错轴时所有对齐偏差都不可信",
                      (long long)t, (long long)now);
        }
        return -1;
    }
    if (g->beats > 0) {
        if (t < g->last_beat_us) {
            /* Beat time does not run backwards: an earlier t is replaced by the previous one, so
               the target does not step back on its account. */
            t = g->last_beat_us;
            g->beat_time_backwards++;
        } else if (t - g->last_beat_us >= GAP_US) {
            g->beat_time_gaps++;
        }
    }
    g->last_beat_us = t;

    const int independent = g->cfg.independent != 0;
    int64_t target = t - (int64_t)g->present_ms * 1000;
    if (!independent) {
        /* deepen counts 48 kHz samples, so 4800 is 100 ms. It is capped by how long the slots last
           at 60 frames per second: four slots hold about 66.7 ms, and a deeper target would ask
           for frames already overwritten. */
        int64_t d = (int64_t)g->deepen * 1000 / 48;
        int64_t cap = (int64_t)g->cfg.frame_slots * 1000000 / 60;
        if (d > cap) {
            d = cap;
            g->beats_deepen_capped++;
        }
        target -= d;
    }

    g->lipsync_valid = 0;
    /* A base lane playing a fill carries the group clock, not its own sound's time. */
    const vntp_pcm_lane_s *bi = g->base >= 0 && g->base < g->count ? &g->audio_items[g->base] : NULL;
    if (!independent && bi && bi->tag_us != 0 &&
        !(bi->samples > 0 && bi->concealed >= (uint32_t)bi->samples)) {
        /* Positive when the base lane's sound is older than the picture target, that is, when
           audio lags. */
        g->lipsync_us = target - g->audio_items[g->base].tag_us;
        g->lipsync_valid = 1;
    }

    if (t - g->lipsync_report_us > LIPSYNC_REPORT_US) {
        int64_t lo = 0, hi = 0;
        int have = 0;
        for (int32_t i = 0; i < g->count; i++) {
            int64_t tag = g->audio_items[i].tag_us;
            if (tag == 0) continue;
            /* A tag of 0 means no audio time. The earliest tag is the lane furthest behind, and
               the logged lag is measured against it. */
            if (!have || tag < lo) lo = tag;
            if (!have || tag > hi) hi = tag;
            have = 1;
        }
        g->lipsync_report_us = t;
        if (have)
            fprintf(
                stderr,
                "[vntp/I] lipsync: 视频目标 vs 音频内容 = %lld ms (正=音频落后画面) | 音频路间跨度 %lld ms | "
                "present=%d ms deepen=%d ms\n",
                (long long)((target - lo) / 1000), (long long)((hi - lo) / 1000), g->present_ms,
                g->deepen / 48);
    }

    g->beats++;
    /* The first 100 pulls are a warm-up, so a host that takes no audio is not reported as stalled.
       The flag makes one long stall count once. */
    if (g->audio_pulls >= 100) {
        if (t - g->last_audio_pull_us > AUDIO_STALL_US) {
            if (!g->audio_stalled) g->audio_pull_stalls++;
            g->audio_stalled = 1;
        } else {
            g->audio_stalled = 0;
        }
    }

    if (!independent) vntp_mcam_bwa_tick(g, t);

    vntp_mcal_cfg_s smcfg = {g->cfg.lock_tol_us, 30, 10, g->cfg.stall_us};
    int32_t live = 0, seeded = 0, without_frame = 0;
    int64_t span_lo = 0, span_hi = 0;
    for (int32_t i = 0; i < g->count; i++) {
        vntp_mcam_lane *l = g->lanes[i];
        vntp_mcam_beat_lane_s *it = &g->beat_items[i];
        /* The items live in the group and are rewritten here, so pointers from an earlier beat end
           with this one. */
        memset(it, 0, sizeof *it);
        it->lane = l->index;
        vntp_sync_snapshot_s fresh;
        /* If the snapshot fails the lane is taken as decodable, so its frames still go out. */
        it->decodable = vntp_get_sync_snapshot(l->session, &fresh, sizeof fresh) == 0 ? !fresh.kf_pending : 1;

        /* The delivery thread writes the slots under this same mutex, so releasing, picking and
           marking as held must happen within one locked stretch. */
        vntp_mutex_lock(l->mutex);
        if (l->snap_valid) {
            it->clock_offset_us = l->snap.cs_offset_us;
            it->clock_ready = (int32_t)l->snap.cs_ready;
        }
        release_held(l);
        /* Assigned before pick_frame, which adds its own losses on top. Clearing the counter
           reports a loss in one beat only. */
        it->dropped = (int32_t)l->lost_before_delivery;
        l->lost_before_delivery = 0;
        pick_frame(l, target, t, it);
        int64_t arrival = l->last_arrival_us;
        vntp_mutex_unlock(l->mutex);

        const int has = it->frame != NULL;
        if (!has) without_frame = 1;
        /* Arrival times come from the library clock, so the silence is measured against a fresh
           reading of it and not against the caller's t. */
        int64_t now2 = vntp_plat_now_us();
        int64_t since = arrival != 0 && now2 > arrival ? now2 - arrival : 0;
        it->state = vntp_mcal_sm_step(&l->sm, &smcfg, it->clock_ready != 0, has, it->offset_us, since);
        if (has) {
            /* A frame 55 ms older than the target with a 40 ms tolerance is 15 ms late. The
               largest value over the lanes is kept, whatever their state. */
            int64_t late = -it->offset_us - (int64_t)g->cfg.lock_tol_us;
            if (late > g->pd_lateness_us) g->pd_lateness_us = late;
            if (it->state == VNTP_MCAM_LIVE) {
                live++;
                vntp_mcal_span_add(it->offset_us, &span_lo, &span_hi, &seeded);
            }
        }
    }
    if (without_frame) g->beats_lane_without_frame++;
    int64_t spread = seeded ? span_hi - span_lo : 0;
    g->last_live = live;
    g->last_spread_us = spread;
    if (out) {
        out->t_us = t;
        out->beat = g->beats;
        out->lanes = g->count;
        out->live = live;
        out->spread_us = spread;
        out->items = g->beat_items;
    }
    /* Runs after the loop because it needs the lateness of the whole group; the new delay applies
       from the next beat. */
    present_controller(g, t);
    /* With fewer than two live lanes there is no spread between lanes to record. */
    if (live >= 2) vntp_mcam_hist_push(g->beat_spread_hist, &g->beat_spread_w, &g->beat_spread_n, spread);
    return 0;
}

/* ---- pulls ----------------------------------------------------------------------------------- */

int32_t vntp_mcam_recv_beat_sized(vntp_mcam_group *g, int64_t t_us, vntp_mcam_beat_s *out, size_t out_size)
{
    int32_t e = vntp_mcam_pull_enter(g, out, out_size, sizeof *out, "vntp_mcam_recv_beat",
                                     "vntp_mcam_recv_beat_sized");
    if (e != 0) return e;
    /* The beat is built in a local, so the caller's struct is left alone on failure. Its items
       still point into the group and hold until the next beat. */
    vntp_mcam_beat_s b;
    int32_t r = vntp_mcam_beat_run(g, t_us, &b);
    vntp_mutex_unlock(g->pull_lock);
    if (r != 0) return -1;
    *out = b;
    return 0;
}

int32_t vntp_mcam_recv_beat(vntp_mcam_group *g, int64_t t_us, vntp_mcam_beat_s *out)
{
    return vntp_mcam_recv_beat_sized(g, t_us, out, sizeof *out);
}

int32_t vntp_mcam_recv_beat_now(vntp_mcam_group *g, vntp_mcam_beat_s *out)
{
    return vntp_mcam_recv_beat_sized(g, vntp_plat_now_us(), out, sizeof *out);
}

/* Hands over frames that are new in this beat through cb, which runs with the pull lock held.
   Returns -7 if another pull is in progress, -1 for bad arguments or a refused beat. */
int32_t vntp_mcam_recv_frames(vntp_mcam_group *g, vntp_mcam_frames_cb cb, void *user,
                              vntp_mcam_frames_info_s *info)
{
    if (!g || !cb) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_recv_frames: g/cb 为 NULL");
        return -1;
    }
    if (info && info->struct_size < sizeof *info) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_recv_frames: out_info->struct_size=%u 小于 1.0 尺寸 %u",
                      info->struct_size, (unsigned)sizeof *info);
        return -1;
    }
    if (vntp_mcam_pull_trylock(g, "vntp_mcam_recv_frames", "beat 与 pcm") != 0) return -7;
    vntp_mcam_beat_s b;
    if (vntp_mcam_beat_run(g, vntp_plat_now_us(), &b) != 0) {
        vntp_mutex_unlock(g->pull_lock);
        return -1;
    }
    vntp_mcam_frames_info_s fi;
    memset(&fi, 0, sizeof fi);
    fi.struct_size = sizeof fi;
    fi.beat = b.beat;
    fi.lanes = b.lanes;
    fi.live = b.live;
    fi.spread_us = b.spread_us;
    for (int32_t i = 0; i < g->count && i < VNTP_MCAM_MAX_LANES; i++) {
        const vntp_mcam_beat_lane_s *it = &g->beat_items[i];
        /* Mask bits follow the lane's position in the group: lane 2 sets bit 2, value 4. They are
           set even when the lane delivers no frame below. */
        if (!it->decodable) fi.undecodable_mask |= 1u << i;
        if (it->dropped) fi.dropped_mask |= 1u << i;
        if (!it->decodable || !it->frame || it->repeat != 0) continue;
        vntp_mcam_frame_s rec;
        memset(&rec, 0, sizeof rec);
        rec.lane = i;
        rec.lane_id = it->lane;
        rec.beat = b.beat;
        rec.capture_us = it->capture_us;
        rec.offset_us = it->offset_us;
        /* Skipped frames go first, oldest to newest, so that a decoder receives them in order
           before the picked one. */
        for (int32_t k = 0; k < it->skipped_count; k++) {
            rec.frame = it->skipped[k];
            rec.skipped = 1;
            rec.key = (int32_t)it->skipped[k]->keyframe;
            cb(user, &rec);
        }
        rec.frame = it->frame;
        rec.skipped = 0;
        rec.key = (int32_t)it->frame->keyframe;
        /* Set on the lane's last record only; the skipped ones before it carry 0. */
        rec.dropped = it->dropped;
        cb(user, &rec);
    }
    vntp_mutex_unlock(g->pull_lock);
    if (info) {
        /* The caller's size may be larger than this struct and is restored after the copy. */
        uint32_t keep = info->struct_size;
        memcpy(info, &fi, sizeof fi);
        info->struct_size = keep;
    }
    return 0;
}

/* Runs a beat, feeds its new frames to the lanes' decoders, then shows the host a set of decoded
   pictures from the ring. Decoding and picking are separate steps, so the pictures shown need not
   stem from the frames just fed. */
int32_t vntp_mcam_recv_pictures(vntp_mcam_group *g, vntp_mcam_pictures_cb cb, void *user)
{
    if (!g || !cb) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_recv_pictures: g/cb 为 NULL");
        return -1;
    }
    if (!g->ring) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_mcam_recv_pictures: 本组的配组环不可用（建组时分配失败）");
        return -2;
    }
    if (vntp_mcam_pull_trylock(g, "vntp_mcam_recv_pictures", "beat 与 pcm") != 0) return -7;
    /* Done before the beat, so that a failure here does not use up frames. The ring is given at
       least one lane, even for an empty group. */
    if (vntp_pic_ring_set_lanes(g->ring, g->count > 0 ? g->count : 1) != 0) {
        vntp_mutex_unlock(g->pull_lock);
        vntp_err_setf(VNTP_ERR_NOMEM, "vntp_mcam_recv_pictures: 配组环扩路失败");
        return -3;
    }
    vntp_mcam_beat_s b;
    if (vntp_mcam_beat_run(g, vntp_plat_now_us(), &b) != 0) {
        vntp_mutex_unlock(g->pull_lock);
        return -1;
    }
    for (int32_t i = 0; i < g->count && i < VNTP_MCAM_MAX_LANES; i++) {
        vntp_session_s *s = g->lanes[i]->session;
        if (!vntp_session_video_ready(s)) continue;
        const vntp_mcam_beat_lane_s *it = &g->beat_items[i];
        /* The decoder hears of the loss before it gets the frames that follow it. */
        if (it->dropped) vntp_session_video_break(s);
        if (!it->decodable || !it->frame || it->repeat != 0) continue;
        /* The capture time comes from the slot, which holds it on the group's clock; the frame's
           own field is still the sender's value. */
        for (int32_t k = 0; k < it->skipped_count; k++)
            vntp_session_video_feed(s, it->skipped[k], b.beat, slot_of(it->skipped[k])->capture_us, 1);
        vntp_session_video_feed(s, it->frame, b.beat, it->capture_us, 0);
    }
    int32_t lanes = g->count;
    /* Released before the pick, so the host's picture callback does not hold up other pulls. */
    vntp_mutex_unlock(g->pull_lock);
    if (lanes == 0) return 0;
    vntp_picture_s pics[VNTP_MCAM_MAX_LANES];
    vntp_pictures_info_s pinfo;
    if (vntp_pic_ring_pick(g->ring, g->pick_lag, b.beat, pics, VNTP_MCAM_MAX_LANES, &pinfo, b.spread_us)) {
        /* The picked pictures cannot be evicted while the host looks at them; afterwards a
         * full lane may drop them again rather than its newer pictures. */
        cb(user, pics, pinfo.lanes, &pinfo);
        vntp_pic_ring_unpin(g->ring);
    }
    return 0;
}
