/* Multi-camera group: configuration, creation, lanes and their frame intake, removal,
 * lane information and the tuning setters. */
#define VNTP_LOG_SRC "src/core/vntp_multicam"
#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "core/vntp_session.h"
#include "mcam/vntp_mcam_internal.h"

/* Builds a group from a configuration laid over defaults, and copies the frames its sessions
   deliver into small per-lane rings for the beat to pick from. Adding a lane sets up its slots,
   mutex and audio state before hooking it to the session, since frames may then arrive on the
   delivery thread. Removing one unhooks it first and frees it afterwards. The lane mutex guards
   the slots between intake and beat, and the held mark keeps a frame in use from being
   overwritten. */
_Static_assert(sizeof(vntp_mcam_config_s) == 68, "group configuration layout");
_Static_assert(sizeof(vntp_mcam_lane_info_s) == 56 && offsetof(vntp_mcam_lane_info_s, state) == 40 &&
                   offsetof(vntp_mcam_lane_info_s, video_ssrc) == 48,
               "lane information layout");

/* Slot buffers grow in multiples of this, so slightly larger frames do not force a new allocation. */
#define SLOT_MIN_ALLOC 4096u

static const vntp_mcam_config_s k_defaults = {
    .struct_size = VNTP_MCAM_CFG_SIZE,
    .present_min_ms = 200,
    .present_max_ms = 1000,
    .lock_tol_us = 40000,
    .present_slew_ms_per_s = 10,
    .frame_slots = 4,
    .stall_us = 500000,
    .frame_slot_bytes = 524288,
    .bwa_enable = 0,
    .bwa_start_bps = 3000000,
    .bwa_max_bps = 0,
    .bwa_reserve_bps = 0,
    .bwa_lane_min_bps = 200000,
    .bwa_interval_us = 1000000,
    .equalise_playout = 0,
    .align_enable = 0,
    .independent = 0,
};

void vntp_mcam_config_default(vntp_mcam_config_s *cfg)
{
    if (cfg) *cfg = k_defaults;
}

/* Writes no more than len bytes, so a caller with a shorter struct is not overrun. Under 4 bytes
   not even struct_size fits, and nothing is written. */
void vntp_mcam_config_default_sized(vntp_mcam_config_s *cfg, size_t len)
{
    if (!cfg || len < 4) return;
    vntp_mcam_config_s d = k_defaults;
    /* The caller's own length, which vntp_mcam_create_sized later requires to match its cfg_size. */
    d.struct_size = len > UINT32_MAX ? UINT32_MAX : (uint32_t)len;
    memcpy(cfg, &d, len < sizeof d ? len : sizeof d);
}

/* Zero stands for "not given", so a field merged this way cannot be set to 0. */
static uint32_t keep_default(uint32_t given, uint32_t dflt) { return given ? given : dflt; }

/* The caller's fields over the defaults: zero keeps the default except for the switches. */
static void overlay(vntp_mcam_config_s *dst, const vntp_mcam_config_s *c)
{
    *dst = k_defaults;
    dst->present_min_ms = keep_default(c->present_min_ms, dst->present_min_ms);
    dst->present_max_ms = keep_default(c->present_max_ms, dst->present_max_ms);
    dst->lock_tol_us = keep_default(c->lock_tol_us, dst->lock_tol_us);
    dst->present_slew_ms_per_s = keep_default(c->present_slew_ms_per_s, dst->present_slew_ms_per_s);
    /* A zero here becomes the default of 4, which keeps the slot count usable as the modulus of
       the lane ring. */
    dst->frame_slots = keep_default(c->frame_slots, dst->frame_slots);
    dst->stall_us = keep_default(c->stall_us, dst->stall_us);
    dst->frame_slot_bytes = keep_default(c->frame_slot_bytes, dst->frame_slot_bytes);
    /* Copied as given, since 0 means off for the switches. The two bit rates copied directly below
       have a default of 0 anyway. */
    dst->bwa_enable = c->bwa_enable;
    dst->bwa_start_bps = keep_default(c->bwa_start_bps, dst->bwa_start_bps);
    dst->bwa_max_bps = c->bwa_max_bps;
    dst->bwa_reserve_bps = c->bwa_reserve_bps;
    dst->bwa_lane_min_bps = keep_default(c->bwa_lane_min_bps, dst->bwa_lane_min_bps);
    dst->bwa_interval_us = keep_default(c->bwa_interval_us, dst->bwa_interval_us);
    dst->equalise_playout = c->equalise_playout;
    dst->align_enable = c->align_enable;
    dst->independent = c->independent;
    /* Larger requests are cut down silently, not refused. */
    if (dst->frame_slots > VNTP_MCAM_MAX_SLOTS) dst->frame_slots = VNTP_MCAM_MAX_SLOTS;
}

/* cfg taken as its first span bytes (the rest zero); NULL cfg means all defaults. */
static vntp_mcam_group *create_from(const vntp_mcam_config_s *cfg, size_t span)
{
    /* Zeroed memory matters: counters and last-run times start at 0, which the beat code reads as
       "not yet run". */
    vntp_mcam_group *g = calloc(1, sizeof *g);
    if (!g) {
        vntp_err_setf(VNTP_ERR_NOMEM, "vntp_mcam_create: calloc 失败");
        return NULL;
    }
    vntp_mcam_config_s given;
    if (cfg) {
        /* Fields beyond a shorter caller struct read as 0 here, and overlay turns those into
           defaults. */
        memset(&given, 0, sizeof given);
        memcpy(&given, cfg, span < sizeof given ? span : sizeof given);
        overlay(&g->cfg, &given);
    } else {
        g->cfg = k_defaults;
    }
    g->cfg.struct_size = VNTP_MCAM_CFG_SIZE;

    int64_t now = vntp_plat_now_us();
    vntp_mbwa_init(&g->bwa, (int64_t)g->cfg.bwa_start_bps, now);
    g->pull_lock = vntp_mutex_create();
    if (!g->pull_lock) {
        free(g);
        return NULL;
    }
    /* Offset between the monotonic and the steady wall clock. Lanes copy it when added, so their
       capture times land on one common time axis. */
    g->clock_base_us = vntp_plat_now_us() - vntp_plat_steady_wall_us();
    g->present_ms = (int32_t)g->cfg.present_min_ms;
    g->pd_lateness_us = VNTP_MCAM_NONE;
    /* The deepen values count 48 kHz samples: 14400 is 300 ms and 72000 is 1500 ms. */
    g->deepen = 0;
    g->deepen_ceiling = 14400;
    g->deepen_soft_max = 14400;
    g->deepen_hard_max = 72000;
    g->base_absorb = 1;
    g->fall_slew = 10;
    g->elastic_pull = 0;
    g->align_hold = 1;
    /* Counted in pulls of 10 ms, as vntp_mcam_set_align_hold converts them: 1000 pulls are 10 s. */
    g->hold_pulls = 1000;
    g->base = 0;
    /* A failure here does not fail the group. The ring stays NULL, vntp_mcam_recv_pictures then
       returns -2, and beats and frames still work. */
    g->ring = vntp_pic_ring_create(1, 6);
    g->pick_lag = 1;
    if (vntp_mcam_audio_group_init(g) != 0) {
        vntp_pic_ring_destroy(g->ring);
        vntp_mutex_destroy(g->pull_lock);
        free(g);
        vntp_err_setf(VNTP_ERR_NOMEM, "vntp_mcam_create: calloc 失败");
        return NULL;
    }
    return g;
}

/* Strict variant: the size passed must equal the struct_size inside, and a NULL cfg goes only with
   size 0. A mismatch means caller and struct disagree about the layout, so it is refused rather
   than guessed at. */
vntp_mcam_group *vntp_mcam_create_sized(const vntp_mcam_config_s *cfg, size_t cfg_size)
{
    /* Only for the messages, which print 32 bits. */
    unsigned shown = cfg_size > UINT32_MAX ? UINT32_MAX : (unsigned)cfg_size;
    if (cfg) {
        if (cfg_size <= 3) {
            vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_create_sized: cfg_size=%u 太小", shown);
            return NULL;
        }
        if (cfg_size != cfg->struct_size) {
            vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_create_sized: cfg_size=%u != cfg->struct_size=%u",
                          shown, cfg->struct_size);
            return NULL;
        }
        return create_from(cfg, cfg_size);
    }
    if (cfg_size != 0) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_create_sized: cfg 为 NULL 但 cfg_size=%u", shown);
        return NULL;
    }
    return create_from(NULL, 0);
}

vntp_mcam_group *vntp_mcam_create(const vntp_mcam_config_s *cfg)
{
    if (!cfg) return vntp_mcam_create_sized(NULL, 0);
    /* Here the struct's own size field alone decides how many bytes are read; a span of 0 means it
       was refused. */
    size_t span = vntp_cfg_span(cfg->struct_size, 0, VNTP_MCAM_CFG_SIZE);
    if (span == 0) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_create: cfg->struct_size=%u 非法（0 或 < 4）",
                      cfg->struct_size);
        return NULL;
    }
    return create_from(cfg, span);
}

/* ---- lanes ---------------------------------------------------------------------------------- */

static void slot_free(vntp_mcam_slot *sl)
{
    if (!sl) return;
    free(sl->buf);
    free(sl);
}

/* Also takes half-built lanes from vntp_mcam_add, hence the tests for missing slots and mutex. The
   audio part is freed there too, even if its setup was not reached. The lane must already be
   detached from its session. */
static void lane_free(vntp_mcam_group *g, vntp_mcam_lane *l)
{
    if (!l) return;
    vntp_mcam_audio_lane_free(g, l);
    if (l->slots) {
        for (uint32_t i = 0; i < l->nslots; i++) slot_free(l->slots[i]);
        free(l->slots);
    }
    /* A slot is in the ring, retired or spare, but not in two of these at once, so nothing is
       freed twice. */
    for (int32_t i = 0; i < l->nretired; i++) slot_free(l->retired[i]);
    for (int32_t i = 0; i < l->nspare; i++) slot_free(l->spare[i]);
    if (l->mutex) vntp_mutex_destroy(l->mutex);
    free(l);
}

/* A slot record for the write position when the one there is held by the current beat: the
 * held one is kept alive until the next beat. NULL when out of memory. */
static vntp_mcam_slot *take_unheld(vntp_mcam_lane *l, uint32_t w)
{
    /* The caller holds the lane mutex and has already marked the old frame invalid. */
    vntp_mcam_slot *cur = l->slots[w];
    if (!cur->held) return cur;
    if (l->nretired >= VNTP_MCAM_HANDOUT_MAX) return NULL; /* cannot happen: at most five held */
    /* A spare brings its buffer along, so the replacement often needs no allocation at all. */
    vntp_mcam_slot *fresh = l->nspare > 0 ? l->spare[--l->nspare] : calloc(1, sizeof *fresh);
    if (!fresh) return NULL;
    fresh->valid = 0;
    fresh->held = 0;
    /* Parked until release_held runs in the next beat; the host may still be reading its buffer. */
    l->retired[l->nretired++] = cur;
    l->slots[w] = fresh;
    return fresh;
}

/* Grows the buffer to the next multiple of 4096, but not past limit: 5000 bytes get 8192. Size
   must not exceed limit, which lane_intake checks beforehand. If realloc fails, the old buffer and
   its capacity remain valid. */
static int slot_reserve(vntp_mcam_slot *sl, uint32_t size, uint32_t limit)
{
    if (sl->cap >= size) return 0;
    /* Computed in 64 bits so that rounding up cannot wrap. */
    uint64_t want = (uint64_t)size + SLOT_MIN_ALLOC - 1;
    want -= want % SLOT_MIN_ALLOC;
    if (want > limit) want = limit;
    uint8_t *b = realloc(sl->buf, (size_t)want);
    if (!b) return -1;
    sl->buf = b;
    sl->cap = (uint32_t)want;
    return 0;
}

/* The lane's frame callback, on the session's delivery thread. */
static void lane_intake(void *user, const vntp_frame_s *f)
{
    vntp_mcam_lane *l = user;
    /* Pairs with the release store in lane_detach: once the flag is seen, the lane is left
       untouched. */
    if (!l || !f || __atomic_load_n(&l->closing, __ATOMIC_ACQUIRE)) return;
    if (f->kind != 0 || !f->data || f->size == 0) return;
    vntp_mcam_group *g = l->group;

    vntp_sync_snapshot_s snap;
    /* Taken before the lane mutex, so the lock is not held across a call into the session. */
    int have_snap = vntp_get_sync_snapshot(l->session, &snap, sizeof snap) == 0;
    /* Turns the sender's capture time into group time using the session's clock offset; without a
       snapshot it is 0. */
    int64_t cap = have_snap ? vntp_mcal_to_group_mono(f->capture_us, snap.cs_offset_us, l->clock_base_us) : 0;
    const int64_t now = vntp_plat_now_us();

    vntp_mutex_lock(l->mutex);
    l->frames_received++;
    /* Refused before the ring is touched, so an oversized frame does not push out a stored one. */
    if (f->size > g->cfg.frame_slot_bytes) {
        l->frames_too_large++;
        vntp_mutex_unlock(l->mutex);
        return;
    }
    if (have_snap) {
        l->snap = snap;
        l->snap_valid = 1;
    }
    uint32_t w = l->write;
    vntp_mcam_slot *old = l->slots[w];
    /* The ring is full at this position: its frame makes way, whether or not it was shown. */
    if (old->valid) {
        l->frames_overwritten++;
        if (l->fill > 0) l->fill--;
        /* The position is about to hold another frame, and pick_frame would otherwise take it for
           a repeat. */
        if (l->pinned == (int32_t)w) l->pinned = -1;
        /* Older frames were already handed out or passed by a pick; only a newer one is a loss the
           host has not heard of. */
        if (old->capture_us > l->handed_capture_us) l->lost_before_delivery++;
        old->valid = 0;
    }
    /* If this or the buffer fails, write does not advance and the position stays invalid, so the
       next frame tries the same place. */
    vntp_mcam_slot *sl = take_unheld(l, w);
    if (!sl || slot_reserve(sl, f->size, g->cfg.frame_slot_bytes) != 0) {
        /* Out of memory: the frame is lost, the ring stays consistent. */
        l->lost_before_delivery++;
        vntp_mutex_unlock(l->mutex);
        return;
    }
    memcpy(sl->buf, f->data, f->size);
    sl->len = f->size;
    /* The copied header still points at the session's data, so the pointer is turned to the slot's
       own copy, which outlives this callback. */
    sl->frame = *f;
    sl->frame.data = sl->buf;
    /* Held to the lane's own timeline: a damaged capture time moves neither this lane nor the
     * beat the others are picked for. */
    sl->capture_us = have_snap && f->capture_us > 0
                         ? vntp_mcam_tl_take(&l->vtl, &l->audio.tl, f->rtp_ts, 90000, cap, now, 1000000)
                         : cap;
    /* Set last, when data and capture time are complete. */
    sl->valid = 1;
    l->write = (w + 1) % l->nslots;
    l->fill++;
    /* Local arrival time, from which the beat derives the frame's age and the lane's silence. */
    l->last_arrival_us = now;
    vntp_mutex_unlock(l->mutex);
}

/* Decoded pictures of a lane: the sink's context is the lane record itself. */
static void lane_on_picture(vntp_session_s *ctx, const vntp_picture_s *pic)
{
    /* Undoes the cast made in vntp_mcam_add; the pointer must not be used as a session. The real
       one is in l->session. */
    vntp_mcam_lane *l = (vntp_mcam_lane *)(void *)ctx;
    vntp_session_s *s = l->session;
    vntp_mcam_pic_post(l->group, pic, s->vdec.ctx, s->vdec.release);
}

/* Passes a decoded picture to the ring along with the means to release it. Without a ring the
   picture is released at once, since nobody else would do it. */
void vntp_mcam_pic_post(vntp_mcam_group *g, const vntp_picture_s *picture, void *ctx,
                        vntp_pic_release_fn release)
{
    if (!g || !picture) return;
    if (!g->ring) {
        if (release && picture->picture) release(ctx, picture->picture);
        return;
    }
    vntp_pic_ring_push(g->ring, picture, ctx, release);
}

static int stream_info(vntp_session_s *s, vntp_stream_info_s *info)
{
    memset(info, 0, sizeof *info);
    info->struct_size = sizeof *info;
    return vntp_session_get_stream_info(s, info);
}

/* Returns the new lane's index, or -1 for bad or duplicate input, -2 for a session in the wrong
   state, -3 when the group is full or memory runs out. On failure the group's lane list is
   unchanged. */
int32_t vntp_mcam_add(vntp_mcam_group *g, vntp_session_s *s, const char *key)
{
    if (!g || !s) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_add: g/session 为 NULL");
        return -1;
    }
    if (g->count >= VNTP_MCAM_MAX_LANES) {
        vntp_err_setf(VNTP_ERR_NOMEM, "vntp_mcam_add: 已满 %d 路", VNTP_MCAM_MAX_LANES);
        return -3;
    }
    if (vntp_session_role(s) != 1) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_mcam_add: 不是接收端会话");
        return -2;
    }
    vntp_stream_info_s mine;
    stream_info(s, &mine);
    for (int32_t i = 0; i < g->count; i++) {
        vntp_mcam_lane *o = g->lanes[i];
        if (o->session == s) {
            vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_add: 会话已是第 %d 路", i);
            return -1;
        }
        vntp_stream_info_s theirs;
        stream_info(o->session, &theirs);
        /* Port 0 means no known port and is not compared. */
        if (mine.local_port != 0 && mine.local_port == theirs.local_port) {
            VNTP_LOGW(
                "mcam: 拒绝加入 —— 本地端口 %u 与已有成员重复。一个接收端口只能有一个发送端，否则两条流的 seq "
                "空间会交错进同一个组帧器/NACK/统计，表现是双方持续花屏、丢包率飙高（看起来像 Wi-Fi 烂透了）",
                (unsigned)mine.local_port);
            vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_add: 本地端口 %u 重复", (unsigned)mine.local_port);
            return -1;
        }
        /* One matching SSRC, video or audio, is enough to refuse. */
        if (mine.video_ssrc == theirs.video_ssrc || mine.audio_ssrc == theirs.audio_ssrc) {
            VNTP_LOGW("mcam: 拒绝加入 —— SSRC 与已有成员重复（v=0x%08X a=0x%08X）。vntp_config_default "
                      "给所有会话同一组 SSRC，多机位**必须**逐路配不同的",
                      mine.video_ssrc, mine.audio_ssrc);
            vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_add: SSRC 重复");
            return -1;
        }
    }

    vntp_mcam_lane *l = calloc(1, sizeof *l);
    if (!l) goto nomem;
    l->group = g;
    l->session = s;
    l->index = g->count;
    /* 0 is a real slot position, so "nothing handed out yet" has to be -1. */
    l->pinned = -1;
    l->clock_base_us = g->clock_base_us;
    l->bwa_input = -1;
    if (key) {
        strncpy(l->key, key, sizeof l->key - 1);
        l->key[sizeof l->key - 1] = 0;
    }
    vntp_mcal_sm_init(&l->sm);
    l->nslots = g->cfg.frame_slots;
    l->slots = calloc(l->nslots, sizeof *l->slots);
    if (!l->slots) goto nomem_lane;
    for (uint32_t i = 0; i < l->nslots; i++) {
        /* Buffers come with the frames (a slot grows to the frames it holds). */
        l->slots[i] = calloc(1, sizeof(vntp_mcam_slot));
        if (!l->slots[i]) goto nomem_lane;
    }
    l->mutex = vntp_mutex_create();
    if (!l->mutex) goto nomem_lane;
    if (vntp_mcam_audio_lane_init(g, l) != 0) goto nomem_lane;
    /* Links the sound's timeline to the picture's. Both sit in the lane record, so the pointer
       lives as long as its owner. */
    l->audio.peer_tl = &l->vtl;
    /* Installed only once slots, mutex and audio state exist, because lane_intake can run on the
       delivery thread from this moment on. */
    if (vntp_set_frame_cb(s, lane_intake, l) != 0) {
        lane_free(g, l);
        vntp_err_setf(VNTP_ERR_STATE, "vntp_mcam_add: 帧回调安装失败");
        return -2;
    }
    g->lanes[g->count++] = l;
    /* The sink's context is typed as a session but carries the lane; lane_on_picture casts it
       back. */
    l->sink.session = (vntp_session_s *)(void *)l;
    l->sink.on_picture = lane_on_picture;
    vntp_session_video_bind(s, &l->sink, l->index);
    if (g->ring) vntp_pic_ring_set_lanes(g->ring, g->count);
    return l->index;

nomem_lane:
    /* lane_free copes with whatever has been built so far. The lane is not in the group's list
       yet, so there is nothing to undo there. */
    lane_free(g, l);
nomem:
    vntp_err_setf(VNTP_ERR_NOMEM, "vntp_mcam_add: 分配失败");
    return -3;
}

/* Stops the session from reaching the lane: no intake runs and no picture is posted after it. */
static void lane_detach(vntp_mcam_lane *l)
{
    /* The order matters: the flag turns away new calls, the callback is removed, and the fence
       lets a running one finish. Freeing the lane before that would pull the slots from under the
       delivery thread. */
    __atomic_store_n(&l->closing, 1, __ATOMIC_RELEASE);
    vntp_set_frame_cb(l->session, NULL, NULL);
    vntp_session_fence(l->session);
    vntp_session_video_unbind(l->session);
}

/* Removes lane i and closes the gap, so the lanes behind it get an index one lower. Indexes a
   caller has stored are then out of date. */
int32_t vntp_mcam_remove(vntp_mcam_group *g, int32_t i)
{
    if (!g || i < 0 || i >= g->count) return -1;
    vntp_mcam_lane *l = g->lanes[i];
    /* Called while the lane is still intact and in the list. */
    vntp_mcam_audio_lane_leaving(g, l);
    lane_detach(l);
    lane_free(g, l);
    for (int32_t k = i; k + 1 < g->count; k++) {
        vntp_mcam_lane *m = g->lanes[k + 1];
        g->lanes[k] = m;
        m->index = k;
        /* The decoder side was bound with the old index and must learn the new one, or its
           pictures would go to the wrong lane. */
        vntp_session_video_bind(m->session, &m->sink, k);
    }
    g->lanes[--g->count] = NULL;
    if (g->ring) {
        /* Reset because lane numbers have shifted, and what the ring held was filed under the old
           ones. */
        vntp_pic_ring_reset(g->ring);
        vntp_pic_ring_set_lanes(g->ring, g->count > 0 ? g->count : 1);
    }
    /* Lane 0 takes over as base when the base itself leaves. A switch is counted and announced
       only if a lane remains. */
    if (i == g->base) {
        g->base = 0;
        if (g->count > 0) {
            g->base_distrust = 0;
            g->base_switches++;
            vntp_mcam_audio_base_switched(g);
        }
    } else if (i < g->base) {
        /* The base lane moved down by one: with base 3, removing lane 1 makes it 2. */
        g->base--;
    }
    if (g->base < 0 || g->base >= g->count) g->base = 0;
    return 0;
}

void vntp_mcam_destroy(vntp_mcam_group *g)
{
    if (!g) return;
    /* All lanes are detached before the ring goes, because a decoder still bound could post a
       picture into it. The lanes themselves are freed after that. */
    for (int32_t i = 0; i < g->count; i++) lane_detach(g->lanes[i]);
    vntp_pic_ring_destroy(g->ring);
    g->ring = NULL;
    for (int32_t i = 0; i < g->count; i++) lane_free(g, g->lanes[i]);
    g->count = 0;
    vntp_mutex_destroy(g->pull_lock);
    vntp_mcam_audio_group_free(g);
    free(g);
}

int32_t vntp_mcam_count(const vntp_mcam_group *g) { return g ? g->count : 0; }

const char *vntp_mcam_state_name(int32_t state) { return vntp_mcal_state_name(state); }

/* Fills a copy for the caller, who must set struct_size first. A larger size is accepted and kept,
   but only the bytes of this struct are written. */
int32_t vntp_mcam_get_lane_info(vntp_mcam_group *g, int32_t i, vntp_mcam_lane_info_s *out)
{
    if (!g || !out) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_get_lane_info: g/out 为 NULL");
        return -1;
    }
    if (out->struct_size < sizeof *out) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_get_lane_info: struct_size=%u 小于 1.0 尺寸 %u",
                      out->struct_size, (unsigned)sizeof *out);
        return -1;
    }
    if (i < 0 || i >= g->count) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_get_lane_info: index=%d 越界（共 %d 路）", i, g->count);
        return -1;
    }
    vntp_mcam_lane *l = g->lanes[i];
    if (!l) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_mcam_get_lane_info: 第 %d 路槽为空", i);
        return -2;
    }
    vntp_mcam_lane_info_s r;
    memset(&r, 0, sizeof r);
    r.struct_size = out->struct_size;
    r.lane = l->index;
    memcpy(r.key, l->key, sizeof r.key);
    r.key[sizeof r.key - 1] = 0;
    /* The state as of the last beat; asking does not step it. */
    r.state = l->sm.state;
    vntp_stream_info_s si;
    /* If the session gives no information, port and SSRCs stay 0 and the call still succeeds. */
    if (stream_info(l->session, &si) == 0) {
        r.local_port = si.local_port;
        r.video_ssrc = si.video_ssrc;
        r.audio_ssrc = si.audio_ssrc;
    }
    memcpy(out, &r, sizeof r);
    return 0;
}

/* ---- tuning -------------------------------------------------------------------------------- */

int32_t vntp_mcam_set_mixer(vntp_mcam_group *g, vntp_mcam_mixer_t *mixer)
{
    if (!g) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_set_mixer: g 为 NULL");
        return -1;
    }
    /* Taken so that the mixer is not exchanged in the middle of a pull. */
    vntp_mutex_lock(g->pull_lock);
    g->mixer = mixer;
    vntp_mutex_unlock(g->pull_lock);
    return 0;
}

int32_t vntp_mcam_set_base_absorb(vntp_mcam_group *g, int32_t on)
{
    if (!g) return -1;
    g->base_absorb = on != 0;
    return 0;
}

/* Takes 30 to 2000 ms, stored as 48 kHz samples. Ceiling and hard maximum are lifted along where
   needed, so that soft <= ceiling <= hard still holds: 2000 ms sets 96000, above the initial hard
   maximum of 72000, and raises all three. */
int32_t vntp_mcam_set_deepen_max_ms(vntp_mcam_group *g, int32_t ms)
{
    if (!g || ms < 30 || ms > 2000) return -1;
    g->deepen_soft_max = ms * 48;
    if (g->deepen_ceiling < g->deepen_soft_max) g->deepen_ceiling = g->deepen_soft_max;
    if (g->deepen_hard_max < g->deepen_soft_max) g->deepen_hard_max = g->deepen_soft_max;
    return 0;
}

/* A value below the soft maximum is raised to it: 100 ms with the initial 300 ms soft maximum
   leaves 14400. The ceiling is then pulled down if it lies above. */
int32_t vntp_mcam_set_deepen_hard_max_ms(vntp_mcam_group *g, int32_t ms)
{
    if (!g || ms < 30 || ms > 5000) return -1;
    int32_t hard = ms * 48;
    g->deepen_hard_max = hard > g->deepen_soft_max ? hard : g->deepen_soft_max;
    if (g->deepen_ceiling > g->deepen_hard_max) g->deepen_ceiling = g->deepen_hard_max;
    return 0;
}

/* An ms of 0 restores the default of 1000 pulls, a negative one means no hold. The rest is capped
   at ten minutes and divided into 10 ms pulls, so 25 ms becomes 2. */
int32_t vntp_mcam_set_align_hold(vntp_mcam_group *g, int32_t on, int32_t ms)
{
    if (!g) return -1;
    g->align_hold = on != 0;
    if (ms == 0) {
        g->hold_pulls = 1000;
    } else {
        int64_t m = ms < 0 ? 0 : ms;
        if (m > 600000) m = 600000;
        g->hold_pulls = (int32_t)(m / 10);
    }
    return 0;
}

int32_t vntp_mcam_set_nq_fall_slew(vntp_mcam_group *g, int32_t v)
{
    if (!g) return -1;
    /* Negative values count as 0. */
    g->fall_slew = v > 0 ? v : 0;
    for (int32_t i = 0; i < g->count; i++) {
        vntp_mcam_lane *l = g->lanes[i];
        vntp_session_audio_set_target_fall_slew(l->session, g->fall_slew);
        /* Marks that this lane's session already has the current value. */
        l->fall_slew_handed = 1;
    }
    return 0;
}

int32_t vntp_mcam_set_elastic_pull(vntp_mcam_group *g, int32_t on)
{
    if (!g) return -1;
    g->elastic_pull = on != 0;
    return 0;
}

void vntp_mcam_set_independent(vntp_mcam_group *g, int32_t on)
{
    if (!g) return;
    uint32_t v = on != 0;
    /* Setting the same mode again must not restart the audio, so it ends here. */
    if (v == g->cfg.independent) return;
    g->cfg.independent = v;
    /* The deepening built up so far belongs to the old mode; independent beats do not use it for
       their target. */
    g->deepen = 0;
    vntp_mcam_audio_restart(g);
}

/* Accepts 2 to 32; a new group starts with 6. */
int32_t vntp_mcam_set_picture_ring_depth(vntp_mcam_group *g, uint32_t depth)
{
    if (!g) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_set_picture_ring_depth: g 为 NULL");
        return -1;
    }
    if (depth < 2 || depth > 32) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_set_picture_ring_depth: depth=%u 越界（2~32）", depth);
        return -1;
    }
    if (!g->ring) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_mcam_set_picture_ring_depth: 本组的配组环不可用");
        return -2;
    }
    return vntp_pic_ring_set_depth(g->ring, depth);
}

/* Holds the pull lock across calls until vntp_mcam_test_unlock; a pull tried meanwhile finds the
   group busy. */
int32_t vntp_mcam_test_lock(vntp_mcam_group *g)
{
    if (!g || !g->pull_lock) return -1;
    vntp_mutex_lock(g->pull_lock);
    return 0;
}

int32_t vntp_mcam_test_unlock(vntp_mcam_group *g)
{
    if (!g || !g->pull_lock) return -1;
    vntp_mutex_unlock(g->pull_lock);
    return 0;
}
