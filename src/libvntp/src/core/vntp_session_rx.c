/* Receive role: pipeline build, datagram dispatch, frame delivery and the periodic tasks.
 * Everything here runs on the session's "vntp-recv" queue unless a comment says otherwise. */
#include "core/vntp_session.h"

#define VNTP_LOG_SRC "src/core/vntp_session"
#include "core/vntp_log.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fec/vntp_fec_config.h"
#include "recv/vntp_depacketizer.h"
#include "rtp/vntp_rtcp.h"
#include "rtp/vntp_rtp.h"

#define NACK_PERIOD_US 20000
#define TWCC_PERIOD_US 100000
#define RR_PERIOD_US 200000
#define RR_INTERVAL_US 1000000
#define RR_AUDIO_INTERVAL_US 5000000
#define KFR_GUARD_US 200000
#define CS_SPACING_US 2000000 /* clock corrections at most this often */
#define CS_STEP_US 100000     /* a larger correction makes the device step */
#define CS_QUIET_US 2000000
#define CS_STEP_SUPPORT 3 /* samples that must agree on a step */
#define STALL_KF_US 200000
#define STALL_US 3000000
#define VIDEO_WATCHDOG_US 2000000
#define VIDEO_WATCHDOG_RECENT_US 200000
#define RESTART_SPACING_US 1000000 /* a stream's restarts are acted on at most this often */

/* An assembled frame on its way through the reference finder: the frame buffer's record comes
 * first, so the buffer takes the one allocation over and frees it with the frame. */
typedef struct vpayload_s {
    vntp_fb_frame_s ff;
    int64_t arrival_us;
    uint32_t cap; /* of ff.data */
    struct vpayload_s *next_spare;
} vpayload_s;

/* Records and their bytes are reused: a few kept, their bytes grown in powers of two to the
 * largest frame each held. */
#define FRAME_SPARE_MAX 4
#define FRAME_MIN_CAP 16384u

static vpayload_s *frame_get(vntp_session_s *s, size_t len)
{
    vpayload_s *pl = s->frame_spare;
    if (pl) {
        s->frame_spare = pl->next_spare;
        s->frame_spare_count--;
    } else if (!(pl = calloc(1, sizeof *pl))) {
        return NULL;
    }
    uint8_t *data = pl->ff.data;
    uint32_t cap = pl->cap;
    if (!data || cap < len) {
        free(data);
        cap = FRAME_MIN_CAP;
        while (cap < len) cap *= 2;
        if (!(data = malloc(cap))) {
            free(pl);
            return NULL;
        }
    }
    memset(pl, 0, sizeof *pl);
    pl->ff.data = data;
    pl->cap = cap;
    return pl;
}

static void frame_put(vntp_session_s *s, vpayload_s *pl)
{
    if (s->frame_spare_count >= FRAME_SPARE_MAX) {
        vntp_fb_frame_free(&pl->ff);
        return;
    }
    pl->next_spare = s->frame_spare;
    s->frame_spare = pl;
    s->frame_spare_count++;
}

static void frame_spare_free(vntp_session_s *s)
{
    while (s->frame_spare) {
        vpayload_s *next = s->frame_spare->next_spare;
        vntp_fb_frame_free(&s->frame_spare->ff);
        s->frame_spare = next;
    }
    s->frame_spare_count = 0;
}

static void on_fb_release(void *user, vntp_fb_frame_s *f) { frame_put(user, (vpayload_s *)f); }

/* ---- sending RTCP ------------------------------------------------------------------ */

int vntp_sendto_counted(vntp_session_s *s, const char *ip, uint16_t port, const void *data, size_t len)
{
    int r = vntp_udp_sendto(s->sock, ip, port, data, len);
    if (r < 0) {
        uint64_t n = __atomic_add_fetch(&s->c.send_failures, 1, __ATOMIC_RELAXED);
        __atomic_add_fetch(&s->c.send_fail_bytes, len, __ATOMIC_RELAXED);
        __atomic_store_n(&s->c.send_errno, (uint64_t)vntp_plat_last_error(), __ATOMIC_RELAXED);
        if (n == 1)
            VNTP_LOGW("sendto 失败: 累计 %llu 次 (errno=%d, 本次 %zu B → %s:%u)", (unsigned long long)n,
                      vntp_plat_last_error(), len, ip, port);
    }
    return r;
}

static void send_to_peer(vntp_session_s *s, const uint8_t *d, size_t n)
{
    if (!s->peer_known || n == 0) return;
    vntp_sendto_counted(s, s->peer_ip, s->peer_port, d, n);
}

static void nack_frag_send(void *ctx, const uint8_t *data, size_t len) { send_to_peer(ctx, data, len); }

static void on_nack_send(void *user, const uint16_t *seqs, int32_t count)
{
    vntp_session_s *s = user;
    if (!s->peer_known || count <= 0) return;
    s->c.nack_requested += (uint64_t)count;
    vntp_rtcp_write_nack_fragmented(0, s->cfg.video_ssrc, seqs, (size_t)count, s->cfg.mtu, nack_frag_send, s);
}

static void on_nack_kfr(void *user) { vntp_recv_send_kfr(user, vntp_plat_now_us()); }

static void on_nack_recovered(void *user, uint16_t seq, int32_t requests, uint64_t delay_us, uint64_t now_us)
{
    if (requests > 0)
        vntp_trace_push(user, 1, (int64_t)now_us, seq, requests, 0, delay_us); /* late, not requested */
}

void vntp_recv_send_kfr(vntp_session_s *s, int64_t now)
{
    if (!s->peer_known) return;
    if (s->last_kfr_us && now - s->last_kfr_us < KFR_GUARD_US) return;
    s->last_kfr_us = now;
    if (s->snap_lock) {
        vntp_mutex_lock(s->snap_lock);
        s->snap.seq++;
        s->snap.kf_pending = 1;
        vntp_mutex_unlock(s->snap_lock);
    }
    uint8_t buf[64];
    int n;
    if (s->env.kfr_use_fir) {
        n = vntp_rtcp_write_fir(buf, sizeof buf, 0, s->cfg.video_ssrc, ++s->fir_seq);
        if (n > 0) s->c.fir_sent++;
    } else {
        n = vntp_rtcp_write_pli(buf, sizeof buf, 0, s->cfg.video_ssrc);
        if (n > 0) s->c.pli_sent++;
    }
    if (n > 0) send_to_peer(s, buf, (size_t)n);
}

static void kfr_task(void *u)
{
    vntp_session_s *s = u;
    vntp_recv_send_kfr(s, vntp_plat_now_us());
}

int32_t vntp_request_keyframe(vntp_session_s *s)
{
    if (!s) return -1;
    if (s->cfg.role != 1 || !s->tq || !s->flag) return -2;
    return vntp_tq_post_safe(s->tq, s->flag, kfr_task, NULL, s) == VNTP_OK ? 0 : -3;
}

static void remb_run(void *u)
{
    vntp_session_value_task_s *t = u;
    vntp_session_s *s = t->s;
    if (s->peer_known) {
        uint32_t ssrcs[2] = {s->cfg.video_ssrc, s->cfg.audio_ssrc};
        uint8_t buf[64];
        int n = vntp_rtcp_write_remb(buf, sizeof buf, 0, ssrcs, s->cfg.audio_ssrc ? 2 : 1, t->value);
        if (n > 0) {
            send_to_peer(s, buf, (size_t)n);
            s->c.remb_sent++;
        }
    }
    free(t);
}

int32_t vntp_send_remb(vntp_session_s *s, uint64_t bps)
{
    if (!s) return -1;
    if (s->cfg.role != 1 || !s->tq || !s->flag) return -2;
    return vntp_session_post_value(s, remb_run, bps);
}

/* ---- delivery ------------------------------------------------------------------------ */

static void deliver_to_user(vntp_session_s *s, const vntp_frame_s *f)
{
    if (f->kind == 1 && f->sync_us != 0 && s->avs && !s->nq) {
        vntp_av_sync_note(s->avs, s->cfg.audio_ssrc, f->sync_us);
        s->av_offset_ms = vntp_av_sync_offset_ms(s->avs);
    }
    if (s->frame_cb) {
        s->frame_cb(s->frame_cb_user, f);
        return;
    }
    vntp_session_test_push_pull_frame(s, f);
}

/* The delivered frame and the receive figures, for hosts that align sessions. Audio frames with a
 * capture time refresh it too: an audio-only stream needs its clock offset published as well. */
static void snapshot_update(vntp_session_s *s, const vntp_frame_s *f, int64_t now)
{
    if (!s->snap_lock) return;
    vntp_mutex_lock(s->snap_lock);
    vntp_sync_snapshot_s *n = &s->snap;
    n->seq++;
    if (f->capture_us > 0) {
        if (f->kind == 0) {
            n->video_capture_us = f->capture_us;
            n->video_local_us = now;
        }
        n->video_updates++;
    }
    if (f->kind == 0 && f->keyframe) n->kf_pending = 0;
    if (s->vpipe) n->video_target_ms = (int32_t)(vntp_timing_target_delay(&s->timing) / 1000);
    if (!s->nq && s->ajit) n->audio_target_ms = s->a_target_ms;
    n->foreign_ssrc_pkts = s->c.rx_foreign_ssrc;
    n->sender_changes = s->c.sender_changes;
    n->fec_recovered = s->c.fec_recovered;
    n->nack_recovered = s->c.nack_recovered;
    n->rtt_ms = (int32_t)((s->rtt_us + 500) / 1000);
    n->rx_ratio_permille = s->tw_ratio_permille;
    n->cs_ready = (uint32_t)vntp_mcal_off_ready(&s->mcal);
    n->cs_offset_us = n->cs_ready ? vntp_mcal_off_us(&s->mcal) : 0;
    n->cs_samples = (int32_t)s->mcal.updates;
    n->cs2_ready = (uint32_t)vntp_mcal_off_ready(&s->mcal_sr);
    n->cs2_offset_us = n->cs2_ready ? vntp_mcal_off_us(&s->mcal_sr) : 0;
    vntp_mutex_unlock(s->snap_lock);
}

static void playout_tick_run(void *u);

static void po_deliver(void *user, const vntp_frame_s *f) { deliver_to_user(user, f); }

/* Releases what the playout queue has due and wakes the queue for the next one. */
static void playout_maybe(vntp_session_s *s, int64_t now)
{
    if (!s->po) return;
    int64_t wall = vntp_plat_steady_wall_us();
    vntp_playout_drain(s->po, wall);
    int64_t next = vntp_playout_next_release_us(s->po);
    if (!next) return;
    int64_t delay = next > wall ? next - wall : 0;
    if (s->po_due_us && s->po_due_us <= now + delay) return;
    if (vntp_tq_post_delayed_safe(s->tq, s->flag, playout_tick_run, NULL, s, (uint64_t)delay) == VNTP_OK)
        s->po_due_us = now + delay;
}

static void playout_tick_run(void *u)
{
    vntp_session_s *s = u;
    s->po_due_us = 0;
    playout_maybe(s, vntp_plat_now_us());
}

/* Into the playout queue. A frame it refuses (full, or too far ahead of its schedule, as when a
 * sender bursts) first releases what the queue holds, in order, and the schedule starts over from
 * it: nothing is lost and nothing overtakes. */
static void playout_submit(vntp_session_s *s, const vntp_frame_s *f, int64_t now)
{
    if (vntp_playout_submit(s->po, f) != 0) {
        vntp_playout_drain(s->po, INT64_MAX);
        vntp_playout_reset_media(s->po, (uint32_t)f->kind);
        s->c.playout_restarts++;
        if (vntp_playout_submit(s->po, f) != 0) {
            deliver_to_user(s, f);
            return;
        }
    }
    playout_maybe(s, now);
}

/* A new clamped audio target from the frame-level delay state goes to the playout queue. */
static void audio_target_refresh(vntp_session_s *s)
{
    int32_t t = vntp_dc_clamp(&s->ajit->dc, vntp_delay_mgr_target_ms(&s->ajit->dm));
    if (t == s->a_target_ms) return;
    s->a_target_ms = t;
    vntp_playout_set_audio_target_ms(s->po, t);
}

int32_t vntp_recv_audio_delay_set(vntp_session_s *s, int32_t ms, int32_t base)
{
    if (!s->ajit) return 0;
    vntp_dc_s *dc = &s->ajit->dc;
    int32_t r = base ? vntp_dc_set_base_minimum_delay(dc, ms) : vntp_dc_set_minimum_delay(dc, ms);
    if (r) audio_target_refresh(s);
    return r;
}

/* Audio arrivals without NetEq: the relative delay retargets the playout queue. */
static void audio_delay_on_packet(vntp_session_s *s, uint32_t ts, int64_t now)
{
    if (!s->ajit || !s->po) return;
    vntp_ajit_s *a = s->ajit;
    if (!vntp_arr_hist_insert(&a->hist, ts, 1024, now) || vntp_arr_hist_size(&a->hist) <= 1) return;
    int32_t d = vntp_arr_hist_delay_ms(&a->hist, ts, now);
    vntp_delay_mgr_update(&a->dm, d, !vntp_arr_hist_is_newest(&a->hist, ts), now);
    audio_target_refresh(s);
}

static void finalize_deliver(vntp_session_s *s, vntp_frame_s *f, int64_t now, int via_queue)
{
    if (s->avs) {
        f->sync_us =
            vntp_av_sync_map(s->avs, f->kind == 1 ? s->cfg.audio_ssrc : s->cfg.video_ssrc, f->rtp_ts);
        if (f->kind == 0 && f->sync_us) vntp_av_sync_note(s->avs, s->cfg.video_ssrc, f->sync_us);
        s->av_offset_ms = vntp_av_sync_offset_ms(s->avs);
    }
    s->c.delivered_frames++;
    if (f->kind == 0) {
        s->c.delivered_video++;
        if (f->keyframe) {
            s->kf_seen = 1;
            s->waiting_kf = 0;
        }
        snapshot_update(s, f, now);
    } else {
        s->c.delivered_audio++;
        if (f->capture_us > 0) snapshot_update(s, f, now);
    }
    if (f->kind == 1 && s->nq && s->nq_lock) {
        vntp_mutex_lock(s->nq_lock);
        int r =
            vntp_neteq_insert_packet(s->nq, f->rtp_ts, (uint16_t)f->reserved, f->data, (int32_t)f->size, now);
        if (r == 0) s->nq_has_audio = 1;
        vntp_mutex_unlock(s->nq_lock);
        if (r != 0) VNTP_LOGW("audio 帧进采样域失败（size=%u > 上限 %d?）⇒ 本帧丢弃", f->size, 2048);
        return;
    }
    int want_kfr = f->kind == 0 && !s->kf_seen && !f->keyframe;
    if (via_queue && s->po) playout_submit(s, f, now);
    else deliver_to_user(s, f);
    if (want_kfr) vntp_recv_send_kfr(s, now);
}

static void render_tick_run(void *u);

static void arm_render(vntp_session_s *s, int64_t now, int64_t due)
{
    if (due < now) due = now;
    if (s->render_due_us && s->render_due_us <= due) return;
    s->render_due_us = due;
    vntp_tq_post_delayed_safe(s->tq, s->flag, render_tick_run, NULL, s, (uint64_t)(due - now));
}

/* The video timing starts over at now, its bounds and floor kept. */
static void video_timing_restart(vntp_session_s *s, int64_t now)
{
    vntp_timing_init(&s->timing, now);
    vntp_timing_set_playout_delay(&s->timing, (int64_t)s->der.playout_min_ms * 1000,
                                  (int64_t)s->der.playout_max_ms * 1000);
    vntp_ifdv_init(&s->ifdv);
    vntp_recv_apply_video_floor(s);
}

static void render_maybe(vntp_session_s *s, int64_t now)
{
    if (!s->vpipe) return;
    int64_t next_due = 0;
    uint32_t ts;
    while (vntp_fb_peek_next_ts(s->fb, &ts)) {
        int64_t rt = vntp_timing_render_time(&s->timing, ts, now);
        int released = 0;
        if (rt > now && rt - now > s->timing.max_playout_us) {
            /* Beyond any playout delay: the timestamps left the time line the timing learnt. */
            s->c.render_discontinuities++;
            VNTP_LOGW(
                "render: 渲染时刻在 %lld ms 之后，超过最大播放延迟 %lld ms ⇒ 视为时间轴断裂，复位计时并立即渲染",
                (long long)((rt - now) / 1000), (long long)(s->timing.max_playout_us / 1000));
            video_timing_restart(s, now);
            rt = now;
            released = 1;
        } else if (rt > now) {
            /* A newer key frame due sooner than the waiting unit lets the unit go now. */
            uint32_t kts;
            if (!vntp_fb_newer_continuous_key_ts(s->fb, &kts) ||
                vntp_timing_render_time(&s->timing, kts, now) >= rt) {
                next_due = rt;
                break;
            }
            s->c.units_released_by_key++;
            released = 1;
        }
        vntp_fb_frame_s *out[8];
        int32_t n = 0;
        if (!vntp_fb_extract_next(s->fb, out, 8, &n)) break;
        int retrans = 0;
        for (int32_t i = 0; i < n; i++) retrans |= out[i]->nacked > 0;
        if (!released && (n == 0 || !retrans)) vntp_timing_update_current_delay(&s->timing, rt, now);
        for (int32_t i = 0; i < n; i++) {
            vntp_fb_frame_s *ff = out[i];
            vntp_frame_s f;
            memset(&f, 0, sizeof f);
            f.kind = 0;
            f.pt = s->cfg.video_pt;
            f.data = ff->data;
            f.size = ff->size;
            f.rtp_ts = ff->ts;
            f.capture_us = (int64_t)ff->capture_us;
            f.keyframe = ff->num_refs == 0;
            finalize_deliver(s, &f, now, 0);
            uint16_t last = (uint16_t)ff->id;
            s->has_last_delivered = 1;
            s->last_delivered_seq = last;
            if (ff->payload_type != VNTP_PT_H265) vntp_wpb_clear_to(s->wpb, last);
            vntp_ref_finder_clear_to(s->rf, last, 1, ff->ts);
            frame_put(s, (vpayload_s *)ff);
        }
        s->stall_clock_us = now;
    }
    int64_t thr = s->kf_seen ? STALL_US : STALL_KF_US;
    if (now - s->stall_clock_us > thr) {
        if (s->last_video_us && now - s->last_video_us < 5000000) vntp_recv_send_kfr(s, now);
        s->stall_clock_us = now;
    }
    arm_render(s, now, next_due ? next_due : now + 100000);
}

static void render_tick_run(void *u)
{
    vntp_session_s *s = u;
    s->render_due_us = 0;
    render_maybe(s, vntp_plat_now_us());
}

static void on_audio_frame(void *user, uint8_t pt, int key, uint32_t ts, uint64_t capture_us, uint32_t extra,
                           const uint8_t *data, size_t len)
{
    vntp_session_s *s = user;
    vntp_frame_s f;
    memset(&f, 0, sizeof f);
    f.kind = pt == VNTP_PT_AAC ? 1 : 0;
    f.pt = pt;
    f.data = data;
    f.size = (uint32_t)len;
    f.rtp_ts = ts;
    f.capture_us = (int64_t)capture_us;
    f.reserved = extra;
    f.keyframe = key != 0;
    finalize_deliver(s, &f, s->rx_arrival_us ? s->rx_arrival_us : vntp_plat_now_us(), 1);
}

static void on_wpb_frame(void *user, uint8_t pt, int keyframe, uint32_t ts, uint64_t capture_us,
                         uint64_t arrival_us, int32_t nacked, uint16_t first_seq, uint16_t last_seq,
                         const uint8_t *data, size_t len)
{
    vntp_session_s *s = user;
    vpayload_s *pl = frame_get(s, len);
    if (!pl) {
        s->c.rx_drops[VNTP_RX_DROP_NO_SLOT]++;
        return;
    }
    memcpy(pl->ff.data, data, len);
    pl->ff.size = (uint32_t)len;
    pl->ff.payload_type = pt;
    pl->ff.capture_us = capture_us;
    pl->ff.nacked = nacked;
    pl->arrival_us = (int64_t)arrival_us;
    vntp_rf_frame_s f;
    memset(&f, 0, sizeof f);
    f.first_seq = first_seq;
    f.last_seq = last_seq;
    f.ts = ts;
    f.keyframe = keyframe != 0;
    f.payload = pl;
    vntp_ref_finder_manage(s->rf, &f);
}

static void on_rf_release(void *user, void *payload) { frame_put(user, payload); }

static void on_rf_found(void *user, vntp_rf_frame_s *f)
{
    vntp_session_s *s = user;
    vpayload_s *pl = f->payload;
    int64_t now = vntp_plat_now_us();
    /* Retransmitted frames tell the jitter estimate nothing about the network's variation. */
    vntp_jitter_note_frame(&s->jit, now);
    if (pl->ff.nacked > 0) {
        vntp_jitter_frame_nacked(&s->jit, now);
    } else {
        int64_t d = 0;
        if (vntp_ifdv_calc(&s->ifdv, f->ts, pl->arrival_us, &d)) {
            vntp_jitter_update(&s->jit, d, pl->ff.size);
            vntp_timing_set_jitter_delay(&s->timing, vntp_jitter_get_estimate(&s->jit, now));
        }
    }
    vntp_fb_frame_s *ff = &pl->ff;
    ff->id = f->id;
    ff->ts = f->ts;
    ff->num_refs = (int32_t)(f->num_refs > VNTP_FB_MAX_REFS ? VNTP_FB_MAX_REFS : f->num_refs);
    for (int32_t i = 0; i < ff->num_refs; i++) ff->refs[i] = f->refs[i];
    ff->last_in_unit = 1;
    int64_t arrival = pl->arrival_us;
    int retrans = ff->nacked > 0;
    uint32_t ts = ff->ts;
    if (vntp_fb_insert(s->fb, ff)) {
        vntp_timing_on_complete_frame(&s->timing, ts, arrival, 1, retrans);
        s->last_assembled_us = now;
    } else {
        s->c.rx_drops[VNTP_RX_DROP_FRAME]++;
    }
}

static void on_wpb_kfr(void *user) { vntp_recv_send_kfr(user, vntp_plat_now_us()); }

/* ---- build and teardown ---------------------------------------------------------------- */

static int ip_given(const char *ip) { return ip[0] && strcmp(ip, "0.0.0.0") != 0; }

int vntp_recv_build(vntp_session_s *s)
{
    int64_t now = vntp_plat_now_us();
    s->fq_lock = vntp_mutex_create();
    if (!s->fq_lock) return -1;
    s->apb = vntp_pb_create(on_audio_frame, s);
    if (!s->apb) return -1;
    s->wpb = vntp_wpb_create(on_wpb_frame, s);
    s->rf = vntp_ref_finder_create(on_rf_found, s);
    uint32_t fbn = s->cfg.frame_buffer_frames > 0 ? (uint32_t)s->cfg.frame_buffer_frames : 800;
    s->fb = vntp_fb_create(fbn, 8192);
    vntp_fb_set_release(s->fb, on_fb_release, s);
    if (s->wpb && s->rf && s->fb) {
        vntp_wpb_set_kfr_cb(s->wpb, on_wpb_kfr, s);
        vntp_ref_finder_set_release_cb(s->rf, on_rf_release, s);
        vntp_timing_init(&s->timing, now);
        vntp_timing_set_playout_delay(&s->timing, (int64_t)s->der.playout_min_ms * 1000,
                                      (int64_t)s->der.playout_max_ms * 1000);
        vntp_jitter_init(&s->jit);
        vntp_ifdv_init(&s->ifdv);
        s->vpipe = 1;
        vntp_apply_latency_mode(s);
        VNTP_LOGI("vpipe: enabled");
    } else {
        VNTP_LOGE("vpipe 创建失败 → 视频接收降级不可用");
    }
    if (s->der.rx_nack_off) {
        VNTP_LOGI("nack(rx): 已关闭（nack_rtp_history_ms=%d, VNTP_NACK_OFF=%s）", s->cfg.nack_rtp_history_ms,
                  s->env.nack_off ? "1" : "0");
    } else {
        s->nack = vntp_nack_create(on_nack_send, s, on_nack_kfr, s);
        if (s->nack) vntp_nack_set_recov_cb(s->nack, on_nack_recovered, s);
        s->fec_allowance_us = 40000; /* the tracker's initial allowance */
    }
    s->twcc = vntp_twcc_create();
    vntp_recv_stats_init(&s->vrs, s->cfg.video_ssrc, 90000);
    vntp_srd_init(&s->srd[0], 90000);
    vntp_srd_init(&s->srd[1], (int32_t)(s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000));
    if (s->cfg.audio_nack) {
        s->anack = calloc(1, sizeof *s->anack);
        uint32_t hist = s->cfg.audio_nack_history_ms ? s->cfg.audio_nack_history_ms : 5000;
        if (s->anack) vntp_anack_init(s->anack, (int32_t)(hist / 20));
    }
    vntp_recv_stats_init(&s->ars, s->cfg.audio_ssrc, s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000);
    vntp_recv_stats_init(&s->frs, s->cfg.flexfec_ssrc, 90000);
    int64_t created = vntp_plat_now_us();
    for (int k = 0; k < 3; k++) {
        s->rr_next_us[k] = created + (k == 1 ? 2500000 : 500000);
        s->rr_rng[k] = ((uint64_t)s->cfg.video_ssrc << 32 | (uint32_t)created) ^
                       (0x9E3779B97F4A7C15ull * (uint64_t)(k + 1));
        if (!s->rr_rng[k]) s->rr_rng[k] = 1;
    }
    s->rr_fraction_lost = -1;
    s->tw_ratio_permille = -1;
    vntp_seq_unwrap_init(&s->tw_unwrap);
    vntp_loss_window_reset(&s->lw);
    if (s->der.fec_kind == VNTP_FEC_DECISION_FLEXFEC03) {
        s->ffec = calloc(1, sizeof *s->ffec);
        if (!s->ffec || vntp_flexfec_recv_init(s->ffec, s->cfg.flexfec_ssrc, s->cfg.video_ssrc,
                                               vntp_fec_on_recovered, s) != 0) {
            VNTP_LOGE("flexfec receiver 创建失败 → FEC 接收降级关闭");
            free(s->ffec);
            s->ffec = NULL;
        }
    }
    s->ared_rx = s->cfg.audio_red_pt >= 0;
    vntp_rtt_filter_init(&s->rttf);
    s->snap_lock = vntp_mutex_create();
    s->snap.rx_ratio_permille = -1;
    if (!s->cfg.av_sync_off) {
        s->avs = vntp_av_sync_create(s->cfg.video_ssrc, s->cfg.audio_ssrc);
        vntp_r2n_init(&s->r2n[0]);
        vntp_r2n_init(&s->r2n[1]);
        vntp_r2n_guard_init(&s->r2n_guard);
        vntp_r2n_init(&s->r2n_audio_pub);
        vntp_ssync_init(&s->ssync);
        vntp_avsync_guard_init(&s->guard);
        vntp_avsync_refill_init(&s->av_refill);
    }
    s->av_status = 2;
    s->ajit = calloc(1, sizeof *s->ajit);
    if (s->ajit) {
        uint32_t hz = s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000;
        uint32_t target = s->cfg.audio_target_ms ? s->cfg.audio_target_ms : s->cfg.jitter_target_ms;
        vntp_arr_hist_init(&s->ajit->hist, 2000);
        vntp_arr_hist_set_sample_rate(&s->ajit->hist, (int32_t)hz);
        vntp_delay_mgr_init(&s->ajit->dm);
        vntp_dc_init(&s->ajit->dc, 200, (int32_t)target);
        vntp_dc_set_packet_audio_length(&s->ajit->dc, (int32_t)(1024000u / hz));
        if (s->cfg.max_playout_delay_ms)
            vntp_dc_set_maximum_delay(&s->ajit->dc, (int32_t)s->cfg.max_playout_delay_ms);
        s->a_target_ms = vntp_dc_clamp(&s->ajit->dc, vntp_delay_mgr_target_ms(&s->ajit->dm));
    } else {
        VNTP_LOGW("音频抖动自适应状态分配失败 → 音频缓冲退化为固定 target");
    }
    if (s->cfg.jitter_target_ms) {
        s->po = vntp_playout_create((int32_t)s->cfg.jitter_target_ms, po_deliver, s);
        if (s->po && s->ajit) vntp_playout_set_audio_target_ms(s->po, s->a_target_ms);
    }
    s->fq = calloc(VNTP_FQ_SLOTS, sizeof *s->fq);
    if (!s->fq) return -1;
    s->waiting_kf = 1;
    s->stall_clock_us = now;
    s->last_assembled_us = now;
    /* The peer is the configured remote, or the first source that sends a session SSRC. */
    if (ip_given(s->cfg.remote_ip)) {
        memcpy(s->peer_ip, s->cfg.remote_ip, sizeof s->peer_ip);
        s->peer_ip[sizeof s->peer_ip - 1] = '\0';
        s->peer_port = s->cfg.remote_port;
        s->peer_locked_port = s->cfg.remote_port != 0;
        s->peer_known = s->peer_locked_port;
    }
    s->tq = vntp_tq_create_bounded("vntp-recv", 2 * VNTP_RX_MAX_PENDING);
    s->flag = vntp_flag_create();
    if (!s->tq || !s->flag) VNTP_LOGW("recv_tq 创建失败 → 接收降级");
    return 0;
}

static void rx_spare_free(vntp_session_s *s);

void vntp_recv_teardown(vntp_session_s *s)
{
    rx_spare_free(s);
    VNTP_SESSION_DROP(s->apb, vntp_pb_destroy);
    VNTP_SESSION_DROP(s->wpb, vntp_wpb_destroy);
    VNTP_SESSION_DROP(s->rf, vntp_ref_finder_destroy);
    VNTP_SESSION_DROP(s->fb, vntp_fb_destroy);
    frame_spare_free(s);
    VNTP_SESSION_DROP(s->nack, vntp_nack_destroy);
    if (s->ffec) vntp_flexfec_recv_reset(s->ffec);
    VNTP_SESSION_DROP(s->ffec, free);
    VNTP_SESSION_DROP(s->twcc, vntp_twcc_destroy);
    VNTP_SESSION_DROP(s->anack, free);
    VNTP_SESSION_DROP(s->avs, vntp_av_sync_destroy);
    VNTP_SESSION_DROP(s->po, vntp_playout_destroy);
    VNTP_SESSION_DROP(s->ajit, free);
    VNTP_SESSION_DROP(s->snap_lock, vntp_mutex_destroy);
}

/* ---- periodic tasks ----------------------------------------------------------------------- */

/* Once a second while a warning is still unsent: audio that never plays normally, and a sync
 * buffer that had to discard samples. */
static void audio_health(vntp_session_s *s, int64_t now)
{
    if (!s->nq || !s->nq_lock || (s->ah_warned_never_normal && s->ah_warned_overrun)) return;
    if (now < s->ah_next_us) return;
    s->ah_next_us = now + 1000000;
    vntp_mutex_lock(s->nq_lock);
    uint64_t overrun = vntp_neteq_sync_buffer_overrun_samples(s->nq);
    int32_t depth_ms = vntp_neteq_sync_buffer_ms(s->nq);
    vntp_nestat_lifetime_s lt;
    vntp_nestat_get_lifetime(&s->nq->stats, &lt);
    int32_t per_ms = s->nq->fs_hz < 1000 ? 48 : s->nq->fs_hz / 1000;
    int normal = s->nq_played_normal;
    vntp_mutex_unlock(s->nq_lock);
    uint64_t packets = s->c.rx_audio_packets;
    if (!normal && packets > 0) {
        if (s->ah_silent_checks >= 9 && !s->ah_warned_never_normal) {
            s->ah_warned_never_normal = 1;
            VNTP_LOGW(
                "audio: 已收 %llu 个音频包、%d 秒里 NetEq 从未正常播放（解码失败 %llu 次、解出 0 样本 %llu 次、"
                "时间戳重同步 %llu 次）⇒ 多半是解码器或发送端的音频时钟有问题",
                (unsigned long long)packets, s->ah_silent_checks + 1, (unsigned long long)lt.decode_failures,
                (unsigned long long)lt.decode_zero_samples, (unsigned long long)lt.resync_flushes);
        }
        s->ah_silent_checks++;
    } else {
        s->ah_silent_checks = 0;
    }
    if (overrun > 0 && !s->ah_warned_overrun) {
        s->ah_warned_overrun = 1;
        VNTP_LOGW(
            "audio: 同步缓冲丢弃了 %llu 个样本（%llu ms），当前深度 %d ms / 容量 %d ms ⇒ 音频深度统计不再可靠",
            (unsigned long long)overrun, (unsigned long long)(overrun / (uint64_t)per_ms), depth_ms, 1080);
    }
}

static void stream_reset(vntp_session_s *s, int audio, int64_t now);

/* Video packets keep coming and no frame reaches the frame buffer: the receive state is stuck
 * on something the packets no longer match, so it starts over as on a restart. */
static void video_watchdog(vntp_session_s *s, int64_t now)
{
    if (!s->vpipe || !s->last_video_us || now - s->last_video_us > VIDEO_WATCHDOG_RECENT_US) return;
    if (now - s->last_assembled_us < VIDEO_WATCHDOG_US) return;
    s->c.rx_video_resets++;
    VNTP_LOGW("recv: 视频包持续到达但 %lld ms 内没有帧进入帧缓冲 ⇒ 复位视频接收状态（第 %llu 次）",
              (long long)((now - s->last_assembled_us) / 1000), (unsigned long long)s->c.rx_video_resets);
    stream_reset(s, 0, now);
}

static void nack_tick(void *u)
{
    vntp_session_s *s = u;
    uint64_t now = (uint64_t)vntp_plat_now_us();
    if (s->nack) {
        /* FEC's head start before NACKs. With FlexFEC on, the tracker's initial allowance holds until
         * FEC has recovered a packet; from then on only a recovery in the last 500 ms keeps it. */
        if (!s->ffec || s->last_fec_us) {
            uint64_t a = vntp_nack_apply_fec_activity(s->nack, now, (uint64_t)s->last_fec_us);
            s->fec_allowance_us = a;
            vntp_jitter_set_recovery_extra_us(&s->jit, a ? (int64_t)a + 20000 : 0);
        }
        vntp_nack_process(s->nack, now);
    }
    video_watchdog(s, (int64_t)now);
    audio_health(s, (int64_t)now);
    vntp_tq_post_delayed_safe(s->tq, s->flag, nack_tick, NULL, s, NACK_PERIOD_US);
}

/* The loss ratio of the last second over the transport-wide sequence numbers. */
static void tw_loss_ratio(vntp_session_s *s, int64_t now)
{
    if (!s->tw_seen) return;
    int64_t expected = s->tw_highest - s->tw_first + 1;
    if (!s->tw_mark_set) {
        s->tw_mark_set = 1;
        s->tw_mark_lost = s->tw_lost;
        s->tw_mark_expected = expected;
        s->tw_next_mark_us = now + 1000000;
        return;
    }
    if (now < s->tw_next_mark_us) return;
    int64_t exp_d = expected - s->tw_mark_expected;
    if (exp_d > 0) {
        int64_t lost_d = (int64_t)(s->tw_lost - s->tw_mark_lost);
        if (lost_d > exp_d) lost_d = exp_d;
        s->tw_ratio_permille = (int32_t)(lost_d * 1000 / exp_d);
    } else {
        s->tw_ratio_permille = -1;
    }
    s->tw_mark_lost = s->tw_lost;
    s->tw_mark_expected = expected;
    s->tw_next_mark_us = now + 1000000;
}

/* Transport-wide feedback for every packet seen since the last one, to the peer. */
static void twcc_tick(void *u)
{
    vntp_session_s *s = u;
    int64_t now = vntp_plat_now_us();
    tw_loss_ratio(s, now);
    if (s->twcc && s->peer_known) {
        uint8_t buf[1200];
        for (int k = 0; k < 8; k++) {
            int n = vntp_twcc_maybe_build(s->twcc, now, VNTP_RTCP_RECEIVER_SSRC, buf, sizeof buf);
            if (n <= 0) break;
            send_to_peer(s, buf, (size_t)n);
            s->c.twcc_sent++;
        }
        uint32_t covered = 0, received = 0;
        if (vntp_twcc_take_loss(s->twcc, &covered, &received) == 1 && covered >= received)
            vntp_loss_window_add(&s->lw, covered - received, covered, now / 1000);
    }
    vntp_tq_post_delayed_safe(s->tq, s->flag, twcc_tick, NULL, s, TWCC_PERIOD_US);
}

static void fill_block(vntp_rtcp_rb_s *b, const vntp_report_block_s *r, uint32_t lsr, uint32_t lsr_arrival,
                       int lsr_valid, uint32_t now_compact)
{
    memset(b, 0, sizeof *b);
    b->ssrc = r->ssrc;
    b->fraction_lost = r->fraction_lost;
    b->cumulative_lost = r->cum_lost;
    b->ext_highest_seq = r->ext_highest;
    b->jitter = r->jitter;
    if (lsr_valid) {
        b->lsr = lsr;
        b->dlsr = now_compact - lsr_arrival;
    }
}

/* A correction the estimate can stand behind: a step needs several agreeing samples. */
static int cs_estimate_usable(const vntp_session_s *s)
{
    if (!vntp_mcal_off_ready(&s->mcal)) return 0;
    int64_t corr = vntp_mcal_off_us(&s->mcal);
    return (corr <= CS_STEP_US && corr >= -CS_STEP_US) || vntp_mcal_off_support(&s->mcal) >= CS_STEP_SUPPORT;
}

/* Appends the camera's clock correction when one is due; its length, or 0. */
static int clock_correction(vntp_session_s *s, uint8_t *buf, size_t cap, int64_t now)
{
    if (s->cs_quiet_end_us && s->cs_quiet_end_us <= now) {
        s->cs_quiet_end_us = 0;
        vntp_mcal_off_init(&s->mcal);
        VNTP_LOGI("时钟同步：静默期结束，估计器按设备的新时间轴重新开始");
    }
    if (!vntp_mcal_off_ready(&s->mcal) || s->cs_quiet_end_us) return 0;
    if (s->cs_last_sent_us && now - s->cs_last_sent_us < CS_SPACING_US) return 0;
    if (!cs_estimate_usable(s)) {
        /* A step moves the camera's clock: one odd capture time is not enough for it. */
        s->c.cs_steps_held++;
        return 0;
    }
    int64_t corr = vntp_mcal_off_us(&s->mcal);
    if (s->cs_estimates < 5) s->cs_estimates++;
    if (s->cs_estimates >= 3 && s->cs_sent > 0 && corr > -500 && corr < 500) corr = 0;
    int64_t delay_ms = s->mcal.half_rtt_us > 0 ? s->mcal.half_rtt_us / 1000 : 0;
    int n = vntp_rtcp_write_app_clk(buf, cap, VNTP_RTCP_RECEIVER_SSRC, corr, delay_ms, s->mcal.updates);
    if (n <= 0) return 0;
    s->cs_last_sent_us = now;
    s->cs_last_us = corr;
    if (++s->cs_sent == 1)
        VNTP_LOGI("时钟同步：首个修正已下发 %lld ms（估计样本 %u 个；设备将一次 step 到位）",
                  (long long)(corr / 1000), s->mcal.updates);
    if (corr > CS_STEP_US || corr < -CS_STEP_US) {
        /* The device steps its clock: estimates of the old time line are worthless. */
        vntp_mcal_off_init(&s->mcal);
        s->cs_estimates = 0;
        s->cs_quiet_end_us = now + CS_QUIET_US;
        VNTP_LOGI("时钟同步：下发 %lld ms 的 step ⇒ 清空估计器并静默 2s（等设备切轴、旧轴的包流干净）",
                  (long long)(corr / 1000));
    }
    if (s->snap_lock) {
        vntp_mutex_lock(s->snap_lock);
        s->snap.seq++;
        s->snap.cs_sent = s->cs_sent;
        s->snap.cs_last_us = corr;
        vntp_mutex_unlock(s->snap_lock);
    }
    return n;
}

/* One receiver report for a stream (0 video, 1 audio, 2 FlexFEC); XR and the clock correction
 * ride on the media streams' reports. */
static void send_stream_report(vntp_session_s *s, int k, int64_t now)
{
    vntp_recv_stats_s *rs = k == 0 ? &s->vrs : k == 1 ? &s->ars : &s->frs;
    uint64_t ntp = vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us());
    uint32_t now_c = vntp_rtcp_compact_ntp(ntp);
    vntp_rtcp_rb_s rb;
    vntp_report_block_s r;
    size_t n = 0;
    if (vntp_recv_stats_build_rb(rs, (uint64_t)now, &r) == 0) {
        if (k < 2) fill_block(&rb, &r, s->lsr[k], s->lsr_arrival[k], s->lsr_valid[k], now_c);
        else fill_block(&rb, &r, 0, 0, 0, now_c);
        if (k == 0) s->rr_fraction_lost = r.fraction_lost;
        n = 1;
    }
    uint8_t buf[256];
    int len = vntp_rtcp_write_rr(buf, 96, VNTP_RTCP_RECEIVER_SSRC, &rb, n);
    if (len <= 0) return;
    if (k < 2) {
        int x = vntp_rtcp_write_xr_rrtr(buf + len, sizeof buf - (size_t)len, VNTP_RTCP_RECEIVER_SSRC, ntp);
        if (x > 0) len += x;
    }
    len += clock_correction(s, buf + len, sizeof buf - (size_t)len, now);
    send_to_peer(s, buf, (size_t)len);
    s->c.rr_sent++;
}

static void rr_tick(void *u)
{
    vntp_session_s *s = u;
    int64_t now = vntp_plat_now_us();
    /* No reports before media: the peer is unknown until its first packet. */
    if (!s->peer_known) {
        vntp_tq_post_delayed_safe(s->tq, s->flag, rr_tick, NULL, s, RR_PERIOD_US);
        return;
    }
    /* The first clock correction goes out at once, with the audio report. */
    if (!s->cs_sent && cs_estimate_usable(s)) s->rr_next_us[1] = now;
    static const int64_t base_us[3] = {RR_INTERVAL_US, RR_AUDIO_INTERVAL_US, RR_INTERVAL_US};
    int streams = s->ffec ? 3 : 2;
    int64_t earliest = INT64_MAX;
    for (int k = 0; k < streams; k++) {
        if (now >= s->rr_next_us[k]) {
            send_stream_report(s, k, now);
            s->rr_next_us[k] = now + vntp_rtcp_next_report_delay_us(&s->rr_rng[k], base_us[k]);
        }
        if (s->rr_next_us[k] < earliest) earliest = s->rr_next_us[k];
    }
    int64_t wait = earliest - now;
    if (wait < 1000) wait = 1000;
    vntp_tq_post_delayed_safe(s->tq, s->flag, rr_tick, NULL, s, wait);
}

static void av_sync_tick(void *u);

void vntp_rx_start_periodic(vntp_session_s *s)
{
    vntp_tq_post_delayed_safe(s->tq, s->flag, nack_tick, NULL, s, NACK_PERIOD_US);
    vntp_tq_post_delayed_safe(s->tq, s->flag, twcc_tick, NULL, s, TWCC_PERIOD_US);
    vntp_tq_post_delayed_safe(s->tq, s->flag, rr_tick, NULL, s, RR_PERIOD_US);
    vntp_tq_post_delayed_safe(s->tq, s->flag, av_sync_tick, NULL, s, 1000000);
    if (s->vpipe) vntp_tq_post_delayed_safe(s->tq, s->flag, render_tick_run, NULL, s, 30000);
}

/* ---- dispatch ------------------------------------------------------------------------------- */

/* Transport-wide sequence numbers: first, highest and the numbers skipped as the highest advanced
 * (late arrivals do not reduce them), then the feedback builder. */
static void tw_on_seq(vntp_session_s *s, uint16_t twseq, uint32_t ssrc, int64_t now)
{
    int64_t u = vntp_twcc_seq_unwrap(&s->tw_unwrap, twseq);
    if (!s->tw_seen) {
        s->tw_seen = 1;
        s->tw_first = s->tw_highest = u;
    } else if (u > s->tw_highest) {
        s->tw_lost += (uint64_t)(u - s->tw_highest - 1);
        s->tw_highest = u;
    }
    if (s->twcc) vntp_twcc_on_received(s->twcc, twseq, ssrc, now);
}

/* A sender restarted a stream: everything indexed by its old sequence numbers and timestamps
 * starts over, at most once a second per stream. */
static void recv_restart_if_due(vntp_session_s *s, int audio, int64_t now);
/* Everything of one stream indexed by its sequence numbers and timestamps starts over. */
static void stream_reset(vntp_session_s *s, int audio, int64_t now);

static void restart_deferred_run(void *u, int audio)
{
    vntp_session_s *s = u;
    if (!s->restart_pending[audio]) return;
    s->restart_pending[audio] = 0;
    recv_restart_if_due(s, audio, vntp_plat_now_us());
}
static void restart_deferred_video(void *u) { restart_deferred_run(u, 0); }
static void restart_deferred_audio(void *u) { restart_deferred_run(u, 1); }

static void recv_restart_if_due(vntp_session_s *s, int audio, int64_t now)
{
    if (s->last_restart_us[audio] && now - s->last_restart_us[audio] < RESTART_SPACING_US) {
        /* Kept, and applied once the limit allows: the stream may have restarted once more. */
        if (!s->restart_pending[audio]) {
            s->restart_pending[audio] = 1;
            s->c.restarts_deferred++;
            int64_t wait = s->last_restart_us[audio] + RESTART_SPACING_US - now;
            vntp_tq_post_delayed_safe(s->tq, s->flag, audio ? restart_deferred_audio : restart_deferred_video,
                                      NULL, s, (uint64_t)(wait > 0 ? wait : 0));
        }
        return;
    }
    s->restart_pending[audio] = 0;
    s->last_restart_us[audio] = now ? now : 1;
    uint64_t n = ++s->c.restarts[audio];
    s->c.rx_restarts++;
    VNTP_LOGW("检出发送端流重启（%s，该流第 %llu 次）：复位该流按 seq/ts/NTP 索引的状态",
              audio ? "音频" : "视频", (unsigned long long)n);
    stream_reset(s, audio, now);
}

static void stream_reset(vntp_session_s *s, int audio, int64_t now)
{
    if (s->po) {
        vntp_playout_reset_media(s->po, audio ? 1u : 0u);
        s->po_due_us = 0;
    }
    const int ahead = s->restart_ahead[audio];
    if (audio && s->ajit) {
        vntp_arr_hist_reset(&s->ajit->hist);
        vntp_delay_mgr_reset(&s->ajit->dm);
        s->a_target_ms = -1;
        audio_target_refresh(s);
    }
    if (audio) {
        if (s->apb) vntp_pb_reset(s->apb);
        if (s->anack) vntp_anack_reset(s->anack);
        if (s->nq && s->nq_lock) {
            vntp_mutex_lock(s->nq_lock);
            vntp_neteq_flush(s->nq);
            vntp_dl_soft_reset(&s->nq->decision);
            vntp_mutex_unlock(s->nq_lock);
        }
    } else {
        if (s->wpb) vntp_wpb_reset(s->wpb);
        if (s->rf) vntp_ref_finder_reset(s->rf);
        if (s->fb) vntp_fb_clear(s->fb);
        if (s->vpipe) {
            vntp_timing_init(&s->timing, now);
            vntp_timing_set_playout_delay(&s->timing, (int64_t)s->der.playout_min_ms * 1000,
                                          (int64_t)s->der.playout_max_ms * 1000);
        }
        if (s->nack) vntp_nack_reset(s->nack);
        if (s->ffec) vntp_flexfec_recv_reset_state(s->ffec);
        s->has_last_delivered = 0;
        s->waiting_kf = 1;
        s->kf_seen = 0;
        s->stall_clock_us = now;
        s->last_video_us = now;
        s->last_assembled_us = now;
        s->last_kfr_us = 0;
    }
    /* Mappings of the old time line say nothing about the new one, unless the stream only jumped
     * ahead on the sender's clock: then both streams' reports move the lines together. */
    if (s->avs) vntp_av_sync_reset_ssrc(s->avs, audio ? s->cfg.audio_ssrc : s->cfg.video_ssrc);
    if (!s->cfg.av_sync_off && !ahead) {
        vntp_r2n_init(&s->r2n[0]);
        vntp_r2n_init(&s->r2n[1]);
        vntp_r2n_guard_init(&s->r2n_guard);
        /* The delays it handed out are still in force; a filter started from none would hand
         * out a small audio delay at its first correction. */
        vntp_ssync_restart(&s->ssync);
        vntp_avsync_guard_init(&s->guard);
        s->av_valid[0] = s->av_valid[1] = 0;
        s->av_prev_valid[0] = s->av_prev_valid[1] = 0;
        if (s->snap_lock) {
            vntp_mutex_lock(s->snap_lock);
            vntp_r2n_init(&s->r2n_audio_pub);
            /* The restarted sound gets capture times from the new line's first report. */
            s->r2n_audio_restarted = 1;
            vntp_mutex_unlock(s->snap_lock);
        }
    }
    if (s->twcc) vntp_twcc_reset(s->twcc);
    if (!audio) vntp_recv_send_kfr(s, now);
    s->restart_ahead[audio] = 0;
}

static void audio_nack_send(vntp_session_s *s, const uint16_t *seqs, int count)
{
    int sent = vntp_rtcp_write_nack_fragmented(0, s->cfg.audio_ssrc, seqs, (size_t)count, s->cfg.mtu,
                                               nack_frag_send, s);
    if (sent > 0) s->c.anack_requested += (uint64_t)count;
}

/* Audio losses are requested on audio arrivals, each again at its interval, until they come,
 * age out or reach the retry limit. */
static void audio_nack_on_packet(vntp_session_s *s, uint16_t seq, uint32_t ts, int64_t now)
{
    if (!s->anack) return;
    vntp_anack_update_sample_rate(s->anack, (int32_t)(s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000));
    if (vntp_anack_is_pending(s->anack, seq)) s->c.anack_late++;
    vntp_anack_on_received(s->anack, seq, ts, (uint64_t)now);
    uint16_t list[VNTP_ANACK_MAX];
    int n =
        vntp_anack_get_list(s->anack, s->rtt_us > 0 ? s->rtt_us : -1, (uint64_t)now, list, VNTP_ANACK_MAX);
    if (n > 0 && s->peer_known) audio_nack_send(s, list, n);
}

/* With audio NACK the audio buffer keeps room for one resend: the median of the last five
 * round trips plus 22 ms, on a 20 ms grid, lowered only when well above what is needed. */
static void audio_floor_on_rtt(vntp_session_s *s, int64_t rtt_us)
{
    int32_t ms = (int32_t)(rtt_us / 1000);
    s->af_rtt_ms[s->af_next] = ms;
    s->af_next = (s->af_next + 1) % 5;
    if (s->af_count < 5) s->af_count++;
    int32_t v[5];
    memcpy(v, s->af_rtt_ms, sizeof v);
    for (int i = 1; i < s->af_count; i++)
        for (int j = i; j > 0 && v[j - 1] > v[j]; j--) {
            int32_t t = v[j];
            v[j] = v[j - 1];
            v[j - 1] = t;
        }
    int64_t m = v[s->af_count / 2];
    int64_t cand = (m + 41) / 20 * 20;
    int64_t floor = s->af_floor_ms;
    if (cand > floor || floor >= m + 47) floor = cand;
    uint32_t cap = s->cfg.audio_nack_floor_max_ms ? s->cfg.audio_nack_floor_max_ms : 300;
    if (floor > cap) floor = cap;
    if (s->cfg.audio_target_ms && floor < s->cfg.audio_target_ms) floor = s->cfg.audio_target_ms;
    if (floor < 0) floor = 0;
    if ((uint32_t)floor == s->af_floor_ms) return;
    s->af_floor_ms = (uint32_t)floor;
    if (s->nq && s->nq_lock) {
        vntp_mutex_lock(s->nq_lock);
        vntp_dc_set_base_minimum_delay(&s->nq->decision.constraints, (int32_t)floor);
        vntp_mutex_unlock(s->nq_lock);
    } else {
        vntp_recv_audio_delay_set(s, (int32_t)floor, 1);
    }
    VNTP_LOGI(
        "音频 NACK: 缓冲下限 -> %u ms（22ms 检出 + RTT 5 点中值（瞬时 %llu ms），20ms 格带滞回，上限 %u）",
        s->af_floor_ms, (unsigned long long)ms, cap);
}

/* The wall clock and the steady wall clock at `at`, a moment on the monotonic clock. */
static int64_t wallclock_at(int64_t at) { return vntp_plat_wallclock_us() - (vntp_plat_now_us() - at); }
static int64_t steady_wall_at(int64_t at) { return vntp_plat_steady_wall_us() - (vntp_plat_now_us() - at); }

/* The sender's answer to our reference time gives the round trip. */
static void on_dlrr(vntp_session_s *s, const uint8_t *pkt, size_t len, int64_t now)
{
    uint32_t sender = 0;
    vntp_xr_dlrr_item_s items[2];
    int n = vntp_rtcp_parse_dlrr(pkt, len, &sender, items, 2);
    uint64_t now_ntp = vntp_rtcp_ntp_from_wallclock_us(wallclock_at(now));
    for (int i = 0; i < n; i++) {
        if (items[i].ssrc != VNTP_RTCP_RECEIVER_SSRC || items[i].lrr == 0) continue;
        int64_t rtt = vntp_rtcp_rtt_us(items[i].lrr, items[i].dlrr, now_ntp);
        if (rtt == 0) continue;
        if (s->nack) {
            vntp_rtt_filter_add(&s->rttf, now, rtt);
            int64_t m = vntp_rtt_filter_get_max(&s->rttf, now);
            if (m > 0) vntp_nack_update_rtt(s->nack, (uint64_t)m, (uint64_t)now);
        }
        s->rtt_us = rtt;
        if (s->vpipe) vntp_jitter_update_rtt(&s->jit, rtt);
        if (s->anack) audio_floor_on_rtt(s, rtt);
    }
}

/* Once a second: how far audio and video are apart, and the delays that bring them together. */
static void av_sync_tick(void *u)
{
    vntp_session_s *s = u;
    int32_t status = 0;
    if (!s->sr_seen[0] || !s->sr_seen[1] ||
        (s->sr_arrival_ms[0] == s->sr_arrival_used_ms[0] &&
         s->sr_arrival_ms[1] == s->sr_arrival_used_ms[1])) {
        status = 2;
    } else if (!s->avs) {
        status = 3;
    } else {
        s->sr_arrival_used_ms[0] = s->sr_arrival_ms[0];
        s->sr_arrival_used_ms[1] = s->sr_arrival_ms[1];
        uint64_t vntp_ = 0, antp = 0;
        int32_t rel = 0;
        if (!s->av_valid[0] || !s->av_valid[1] || !vntp_r2n_estimate(&s->r2n[0], s->av_last_ts[0], &vntp_) ||
            !vntp_r2n_estimate(&s->r2n[1], s->av_last_ts[1], &antp)) {
            status = 4;
        } else if (!vntp_ssync_relative_delay_ms(vntp_rtcp_ntp_to_wallclock_us(antp) / 1000, s->av_last_ms[1],
                                                 vntp_rtcp_ntp_to_wallclock_us(vntp_) / 1000,
                                                 s->av_last_ms[0], &rel)) {
            status = 5;
        } else {
            s->av_rel_ms = rel;
            int32_t cur_audio = 0, max_audio = INT32_MAX, refill_to = 0;
            int played = 1;
            if (s->nq && s->nq_lock) {
                vntp_mutex_lock(s->nq_lock);
                cur_audio = vntp_neteq_filtered_current_delay_ms(s->nq);
                max_audio = vntp_neteq_max_delay_ms(s->nq);
                played = vntp_neteq_has_played(s->nq);
                refill_to = vntp_neteq_target_level_ms(s->nq);
                vntp_mutex_unlock(s->nq_lock);
            } else if (s->ajit) {
                cur_audio = s->a_target_ms;
            }
            s->av_cur_audio_ms = cur_audio;
            if (!played) {
                status = 7;
            } else if (s->nq &&
                       vntp_avsync_refill_wait(&s->av_refill, cur_audio, refill_to, vntp_plat_now_us())) {
                /* A restart's flush or damage drained the audio buffer: until it has refilled it
                 * reads low, and a delay set from that would stay. */
                status = 10;
            } else if (cur_audio < 0 || cur_audio > max_audio) {
                /* More audio than the buffers can hold: the figure is damaged, and so is what the
                 * filter learnt from it. */
                status = 9;
                s->av_skipped++;
                s->c.av_implausible++;
                vntp_ssync_init(&s->ssync);
                vntp_avsync_guard_init(&s->guard);
                VNTP_LOGW("avsync: curA=%dms 超过音频缓冲最大 %dms ⇒ 本次不调整，滤波复位", cur_audio,
                          max_audio);
            } else {
                int32_t video = s->vpipe ? (int32_t)(vntp_timing_target_delay(&s->timing) / 1000) : 0;
                int32_t audio = vntp_avsync_guard_last_cmd_ms(&s->guard);
                int allowed = vntp_avsync_guard_allow(&s->guard, cur_audio);
                if (allowed) {
                    if (vntp_ssync_compute_delays(&s->ssync, rel, cur_audio, &audio, &video)) {
                        if (video > (int32_t)s->der.playout_max_ms) video = (int32_t)s->der.playout_max_ms;
                        s->av_applied++;
                        if (s->nq && s->nq_lock) {
                            vntp_mutex_lock(s->nq_lock);
                            vntp_dc_set_minimum_delay(&s->nq->decision.constraints, audio);
                            vntp_mutex_unlock(s->nq_lock);
                        } else {
                            vntp_recv_audio_delay_set(s, audio, 0);
                        }
                        if (s->vpipe && video >= 0) {
                            s->av_video_floor_ms = video;
                            vntp_recv_apply_video_floor(s);
                        }
                        s->av_video_target_ms = video;
                        s->av_audio_cmd_ms = audio;
                        vntp_avsync_guard_note_cmd(&s->guard, audio);
                        VNTP_LOGI("avsync: rel=%dms curA=%dms → A=%dms V=%dms%s", rel, cur_audio, audio,
                                  video, "");
                    } else {
                        status = 6;
                    }
                } else {
                    status = 8;
                    s->av_skipped++;
                    VNTP_LOGI("avsync: rel=%dms curA=%dms → A=%dms V=%dms%s", rel, cur_audio, audio, video,
                              " [闸冻结:命令保持,视频不动]");
                }
            }
        }
    }
    s->av_status = status;
    vntp_tq_post_delayed_safe(s->tq, s->flag, av_sync_tick, NULL, s, 1000000);
}

static void on_rtcp_packet(void *ctx, const uint8_t *pkt, size_t len, const vntp_rtcp_common_s *hdr)
{
    vntp_rtcp_visit_s *c = ctx;
    vntp_session_s *s = c->s;
    if (hdr->pt == VNTP_RTCP_XR) {
        on_dlrr(s, pkt, len, c->now);
        return;
    }
    if (hdr->pt != VNTP_RTCP_SR) return;
    vntp_rtcp_sr_s sr;
    if (vntp_rtcp_parse_sr(pkt, len, &sr, NULL, 0) < 0) return;
    int slot;
    if (sr.ssrc == s->cfg.video_ssrc) slot = 0;
    else if (sr.ssrc == s->cfg.audio_ssrc) slot = 1;
    else return; /* reports of other streams say nothing about ours */
    s->c.rx_sr[slot]++;
    int64_t wall = vntp_rtcp_ntp_to_wallclock_us(sr.ntp);
    int r = vntp_srd_on_sr(&s->srd[slot], (uint64_t)wall, sr.rtp_ts);
    if (r == 1) {
        s->restart_ahead[slot] = 0;
        recv_restart_if_due(s, slot, c->now);
    }
    if (r != -1) {
        uint32_t rate = slot ? (s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000) : 90000;
        if (s->avs) {
            vntp_sr_info_s info = {sr.ssrc, wall, sr.rtp_ts, rate};
            vntp_av_sync_on_sr(s->avs, &info);
        }
        if (!s->cfg.av_sync_off) {
            vntp_r2n_guarded_update(s->r2n, &s->r2n_guard, slot, sr.ntp, sr.rtp_ts, rate);
            if (s->snap_lock) {
                vntp_mutex_lock(s->snap_lock);
                s->r2n_audio_pub = s->r2n[1];
                vntp_mutex_unlock(s->snap_lock);
            }
        }
        s->sr_seen[slot] = 1;
        s->sr_arrival_ms[slot] = c->now / 1000;
        if (wall != 0) vntp_mcal_off_update(&s->mcal_sr, wall, steady_wall_at(c->now), c->now, s->rtt_us);
    }
    s->lsr[slot] = vntp_rtcp_compact_ntp(sr.ntp);
    s->lsr_arrival[slot] = vntp_rtcp_compact_ntp(vntp_rtcp_ntp_from_wallclock_us(wallclock_at(c->now)));
    s->lsr_valid[slot] = 1;
}

static int session_ssrc(const vntp_session_s *s, uint32_t ssrc)
{
    return ssrc == s->cfg.video_ssrc || ssrc == s->cfg.audio_ssrc ||
           (s->cfg.flexfec_ssrc && ssrc == s->cfg.flexfec_ssrc) ||
           (s->der.rtx_enabled && ssrc == s->cfg.rtx_ssrc);
}

enum {
    RX_NONE,
    RX_VIDEO,
    RX_AUDIO,
    RX_AUDIO_RED,
    RX_FEC,
    RX_RTX
};

/* The stream a packet belongs to by its SSRC, when its payload type is one that stream carries. */
static int rx_stream_of(const vntp_session_s *s, uint32_t ssrc, uint8_t pt)
{
    if (s->der.rtx_enabled && ssrc == s->cfg.rtx_ssrc) return pt == (uint8_t)s->cfg.rtx_pt ? RX_RTX : RX_NONE;
    if (s->cfg.flexfec_ssrc && ssrc == s->cfg.flexfec_ssrc && ssrc != s->cfg.video_ssrc) {
        if (s->der.fec_kind != VNTP_FEC_DECISION_FLEXFEC03) return RX_NONE;
        return s->cfg.flexfec_pt < 0 || pt == (uint8_t)s->cfg.flexfec_pt ? RX_FEC : RX_NONE;
    }
    if (ssrc == s->cfg.audio_ssrc) {
        if (pt == VNTP_PT_AAC) return RX_AUDIO;
        if (s->ared_rx && pt == (uint8_t)s->cfg.audio_red_pt) return RX_AUDIO_RED;
    }
    if (ssrc == s->cfg.video_ssrc) {
        if (pt == VNTP_PT_H264 || pt == VNTP_PT_H265) return RX_VIDEO;
        if (s->cfg.red_pt >= 0 && pt == (uint8_t)s->cfg.red_pt) return RX_VIDEO;
        if (s->cfg.ulpfec_pt >= 0 && pt == (uint8_t)s->cfg.ulpfec_pt) return RX_VIDEO;
    }
    return RX_NONE;
}

static int from_peer_host(const vntp_session_s *s, const vntp_rx_task_s *t)
{
    return strcmp(s->peer_ip, t->ip) == 0;
}

/* RTCP comes from the peer's RTP source, and only once that is known: its address and port. */
static int from_peer_source(const vntp_session_s *s, const vntp_rx_task_s *t)
{
    return s->peer_known && from_peer_host(s, t) && s->peer_port == t->port;
}

#define PEER_TAKEOVER_US 1000000

/* 1 when a datagram from this source may yet move the peer: another port of the peer's address
 * while the peer is silent. Its restart detectors start as copies of the session's. */
static int peer_cand_open(vntp_session_s *s, const vntp_rx_task_s *t, int64_t now)
{
    if (!s->peer_known || s->peer_locked_port || !from_peer_host(s, t) || s->peer_port == t->port ||
        now - s->peer_rtp_us < PEER_TAKEOVER_US)
        return 0;
    if (!s->peer_cand_valid || s->peer_cand_port != t->port) {
        s->peer_cand_valid = 1;
        s->peer_cand_port = t->port;
        memcpy(s->peer_cand_srd, s->srd, sizeof s->peer_cand_srd);
    }
    return 1;
}

/* A candidate's sender report only feeds its restart detectors: a restarted sender reports
 * before its media. */
static void on_cand_rtcp_packet(void *ctx, const uint8_t *pkt, size_t len, const vntp_rtcp_common_s *hdr)
{
    vntp_session_s *s = ctx;
    vntp_rtcp_sr_s sr;
    if (hdr->pt != VNTP_RTCP_SR || vntp_rtcp_parse_sr(pkt, len, &sr, NULL, 0) < 0) return;
    const int slot = sr.ssrc == s->cfg.video_ssrc ? 0 : sr.ssrc == s->cfg.audio_ssrc ? 1 : -1;
    if (slot >= 0)
        vntp_srd_on_sr(&s->peer_cand_srd[slot], (uint64_t)vntp_rtcp_ntp_to_wallclock_us(sr.ntp), sr.rtp_ts);
}

/* RTP must come from the peer's address and port, which the first packet fixes. Another port of
 * that address takes over only as a restarted sender: after the peer fell silent, with packets
 * that the stream's restart detector takes as a restart. Until then they run on copies of the
 * detectors and change nothing. A configured remote port never moves. stream: 0 video, 1 audio,
 * -1 neither (such packets never move the peer). */
static int accept_rtp_source(vntp_session_s *s, const vntp_rx_task_s *t, int stream, uint16_t seq,
                             uint32_t ts, int64_t now)
{
    if (!s->peer_ip[0]) memcpy(s->peer_ip, t->ip, sizeof s->peer_ip);
    if (!from_peer_host(s, t)) return 0;
    if (!s->peer_known) {
        s->peer_port = t->port;
        s->peer_known = 1;
        s->peer_rtp_us = now;
        return 1;
    }
    if (s->peer_port == t->port) {
        s->peer_cand_valid = 0;
        s->peer_rtp_us = now;
        return 1;
    }
    if (stream < 0 || !peer_cand_open(s, t, now)) return 0;
    vntp_srd_s trial = s->peer_cand_srd[stream];
    if (!vntp_srd_on_packet_at(&trial, seq, ts, now)) {
        s->peer_cand_srd[stream] = trial;
        return 0;
    }
    /* The detector sees this packet restart the stream once more, now on its own. */
    s->srd[stream] = s->peer_cand_srd[stream];
    s->peer_cand_valid = 0;
    s->c.sender_changes++;
    s->peer_port = t->port;
    s->peer_rtp_us = now;
    return 1;
}

/* Opens an audio RED payload: redundant blocks fill holes the buffer still waits for, oldest
 * first, then the primary goes in. */
static void ared_rx_deliver(vntp_session_s *s, const vntp_rtp_header_s *h, uint64_t capture,
                            const uint8_t *payload, size_t len)
{
    s->c.ared_rx_pkts++;
    vntp_red_block_s items[VNTP_ARED_MAX_BLOCKS];
    int truncated = 0;
    int k = vntp_ared_split(payload, len, h->timestamp, items, VNTP_ARED_MAX_BLOCKS, &truncated);
    if (k <= 0 || truncated) {
        s->c.ared_rx_bad++;
        return;
    }
    k = vntp_ared_check_payloads(items, k, s->cfg.audio_red_pt);
    if (k <= 0) return;
    for (int i = 0; i < k; i++) {
        if (items[i].pt != VNTP_PT_AAC && items[i].pt != (uint8_t)s->cfg.audio_red_pt) {
            s->c.ared_rx_bad++;
            return;
        }
    }
    /* Items come primary first; deliver from the oldest. */
    for (int i = k - 1; i >= 0; i--) {
        const vntp_red_block_s *b = &items[i];
        if (b->level == 0) {
            vntp_pb_insert(s->apb, (uint16_t)h->sequence, (int)h->marker, h->timestamp, b->pt, capture,
                           h->sequence, b->data, b->len);
            continue;
        }
        uint16_t seq = (uint16_t)(h->sequence - b->level);
        if (!vntp_pb_can_fill(s->apb, seq)) continue;
        vntp_pb_insert(s->apb, seq, 1, b->timestamp, b->pt, 0, seq, b->data, b->len);
        if (s->anack) vntp_anack_on_received(s->anack, seq, b->timestamp, (uint64_t)vntp_plat_now_us());
        s->c.ared_rx_recovered++;
        s->c.ared_filled++;
    }
}

/* A video packet the FlexFEC receiver rebuilt re-enters the video pipeline. */
void vntp_fec_on_recovered(void *user, const uint8_t *pkt, size_t len, uint32_t a, uint32_t b)
{
    (void)a;
    (void)b;
    vntp_session_s *s = user;
    s->c.fec_recovered++;
    s->last_fec_us = vntp_plat_now_us();
    if (!s->vpipe) return;
    vntp_rtp_header_s h;
    size_t off = 0, plen = 0;
    if (vntp_rtp_parse(pkt, len, &h, &off, &plen) < 0) return;
    if (h.ssrc != s->cfg.video_ssrc || plen == 0) return;
    uint8_t buf[VNTP_DGRAM_MAX];
    int k = vntp_depacketize(h.payload_type, pkt + off, plen, buf, sizeof buf);
    if (k < 0) return;
    int64_t now = vntp_plat_now_us();
    int32_t nacked = 0;
    if (s->nack) {
        nacked = vntp_nack_on_received(s->nack, h.sequence, 1, (uint64_t)now);
        if (nacked < 0) nacked = 0;
    }
    vntp_payload_desc_s d;
    vntp_depacketize_info(h.payload_type, pkt + off, plen, &d);
    uint64_t capture =
        h.has_abs_capture_time ? (uint64_t)vntp_rtcp_ntp_to_wallclock_us(h.abs_capture_ntp) : 0;
    vntp_wpb_insert(s->wpb, h.sequence, (int)h.marker, h.timestamp, h.payload_type, capture,
                    (uint64_t)(s->rx_arrival_us ? s->rx_arrival_us : now), nacked, &d, buf, (size_t)k);
    render_maybe(s, now);
    if (s->nack && s->has_last_delivered)
        vntp_nack_clear_up_to(s->nack, (uint16_t)(s->last_delivered_seq + 1));
}

/* A packet is the stream's A/V sync sample only when its timestamp advanced by as much as the
 * clock advanced since the packet before it (within AV_SAMPLE_AGREE_MS): one damaged timestamp
 * agrees with neither neighbour. */
#define AV_SAMPLE_AGREE_MS 50
static void av_sample(vntp_session_s *s, int audio, uint32_t ts, int64_t now)
{
    if (s->cfg.av_sync_off) return;
    const int64_t ms = now / 1000;
    int agrees = 0;
    if (s->av_prev_valid[audio]) {
        const int64_t khz = audio ? (s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000) / 1000 : 90;
        const int64_t ts_ms = (int64_t)(int32_t)(ts - s->av_prev_ts[audio]) / khz;
        const int64_t d = ts_ms - (ms - s->av_prev_ms[audio]);
        agrees = d >= -AV_SAMPLE_AGREE_MS && d <= AV_SAMPLE_AGREE_MS;
    }
    s->av_prev_ts[audio] = ts;
    s->av_prev_ms[audio] = ms;
    s->av_prev_valid[audio] = 1;
    if (!agrees) return;
    s->av_last_ts[audio] = ts;
    s->av_last_ms[audio] = ms;
    s->av_valid[audio] = 1;
}

/* Datagram records are reused: pushed by whoever ran or cancelled one, popped by the I/O thread
 * alone, so a pop never sees its node taken and put back (no ABA). */
#define RX_SPARE_MAX 512

vntp_rx_task_s *vntp_rx_task_get(vntp_session_s *s)
{
    vntp_rx_task_s *t = __atomic_load_n(&s->rx_spare, __ATOMIC_ACQUIRE);
    while (t && !__atomic_compare_exchange_n(&s->rx_spare, &t, t->next_spare, 1, __ATOMIC_ACQUIRE,
                                             __ATOMIC_ACQUIRE)) {
    }
    if (t) {
        __atomic_sub_fetch(&s->rx_spare_count, 1, __ATOMIC_RELAXED);
        return t;
    }
    return malloc(sizeof *t);
}

void vntp_rx_task_put(vntp_session_s *s, vntp_rx_task_s *t)
{
    if (__atomic_add_fetch(&s->rx_spare_count, 1, __ATOMIC_RELAXED) > RX_SPARE_MAX) {
        __atomic_sub_fetch(&s->rx_spare_count, 1, __ATOMIC_RELAXED);
        free(t);
        return;
    }
    t->next_spare = __atomic_load_n(&s->rx_spare, __ATOMIC_RELAXED);
    while (!__atomic_compare_exchange_n(&s->rx_spare, &t->next_spare, t, 1, __ATOMIC_RELEASE,
                                        __ATOMIC_RELAXED)) {
    }
}

static void rx_spare_free(vntp_session_s *s)
{
    vntp_rx_task_s *t = __atomic_exchange_n(&s->rx_spare, NULL, __ATOMIC_ACQUIRE);
    while (t) {
        vntp_rx_task_s *next = t->next_spare;
        free(t);
        t = next;
    }
    __atomic_store_n(&s->rx_spare_count, 0, __ATOMIC_RELAXED);
}

void vntp_rx_packet_cancel(void *task)
{
    vntp_rx_task_s *t = task;
    vntp_session_s *s = t->s;
    vntp_atomic_dec(&s->rx_pending);
    vntp_rx_task_put(s, t);
}

static void dispatch(vntp_session_s *s, vntp_rx_task_s *t)
{
    const uint8_t *p = t->data;
    size_t n = (size_t)t->len;
    int64_t now = vntp_plat_now_us();
    /* Arrival-time measures (jitter, delay, round trip, feedback) take when the datagram came. */
    const int64_t arr = s->rx_arrival_us;
    if (vntp_rtcp_is_rtcp(p, n)) {
        s->c.rx_rtcp++;
        if (!from_peer_source(s, t)) {
            s->c.rx_foreign_peer++;
            if (!s->peer_known && (!s->peer_ip[0] || from_peer_host(s, t)) &&
                n <= sizeof s->early_rtcp[0].data) {
                if (s->early_rtcp_count == 2) {
                    s->early_rtcp[0] = s->early_rtcp[1];
                    s->early_rtcp_count = 1;
                }
                struct vntp_early_rtcp_s *e = &s->early_rtcp[s->early_rtcp_count++];
                memcpy(e->data, p, n);
                e->len = n;
                snprintf(e->ip, sizeof e->ip, "%s", t->ip);
                e->port = t->port;
                e->us = arr;
            }
            if (peer_cand_open(s, t, now)) vntp_rtcp_walk_compound(p, n, on_cand_rtcp_packet, s);
            return;
        }
        vntp_rtcp_visit_s c = {s, arr};
        vntp_rtcp_walk_compound(p, n, on_rtcp_packet, &c);
        return;
    }
    vntp_rtp_header_s h;
    size_t off = 0, plen = 0;
    if (vntp_rtp_parse(p, n, &h, &off, &plen) < 0) {
        s->c.rx_drops[VNTP_RX_DROP_PARSE]++;
        return;
    }
    if (!session_ssrc(s, h.ssrc)) {
        s->c.rx_foreign_ssrc++;
        if (!s->foreign_logged) {
            s->foreign_logged = 1;
            VNTP_LOGW(
                "recv: 端口上收到不属于本会话的 SSRC=0x%08X（本会话 v=0x%08X a=0x%08X）—— 多半是两台设备被指到了同一个接收端口",
                h.ssrc, s->cfg.video_ssrc, s->cfg.audio_ssrc);
        }
        return;
    }
    int kind = rx_stream_of(s, h.ssrc, h.payload_type);
    /* Lock to the first source that uses a session SSRC; other sources are refused. */
    const int stream = kind == RX_VIDEO ? 0 : kind == RX_AUDIO || kind == RX_AUDIO_RED ? 1 : -1;
    if (!accept_rtp_source(s, t, stream, h.sequence, h.timestamp, now)) {
        s->c.rx_foreign_peer++;
        return;
    }
    /* The first RTP packet fixed the peer: reports held from its address and port count, as they
     * came. */
    for (int i = 0; i < s->early_rtcp_count; i++) {
        if (s->early_rtcp[i].port != s->peer_port || strcmp(s->early_rtcp[i].ip, s->peer_ip) != 0) continue;
        vntp_rtcp_visit_s c = {s, s->early_rtcp[i].us};
        vntp_rtcp_walk_compound(s->early_rtcp[i].data, s->early_rtcp[i].len, on_rtcp_packet, &c);
    }
    s->early_rtcp_count = 0;
    if (kind == RX_NONE) {
        s->c.rx_drops[VNTP_RX_DROP_PT]++;
        return;
    }
    if (kind == RX_RTX) {
        s->c.rx_rtx++; /* padding for congestion control only */
        if (h.has_twseq) tw_on_seq(s, h.twseq, h.ssrc, arr);
        return;
    }
    if (h.has_twseq) tw_on_seq(s, h.twseq, h.ssrc, arr);
    int is_fec = kind == RX_FEC;
    int is_red = kind == RX_AUDIO_RED;
    int is_audio = kind == RX_AUDIO || is_red;
    if (!is_audio && !s->vpipe) return;
    if (s->drop_pct > 0 && (!is_audio || s->env.drop_audio)) {
        uint32_t x = s->drop_x;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s->drop_x = x;
        if (x % 100 < s->drop_pct) {
            s->c.rx_test_drops++;
            return;
        }
    }
    int off_time_line = 0;
    if (!is_fec) {
        int r = vntp_srd_on_packet_at(&s->srd[is_audio], h.sequence, h.timestamp, now);
        if (r) {
            /* A jump ahead keeps the sender's clock: the sync's lines follow it by the reports. */
            s->restart_ahead[is_audio] = r == 2;
            recv_restart_if_due(s, is_audio, now);
        } else if (is_audio) {
            off_time_line = vntp_srd_off_time_line(&s->srd[1], h.timestamp, now);
        }
    }
    if (is_fec) {
        s->c.fec_rx_packets++;
        vntp_recv_stats_on_rtp(&s->frs, h.sequence, h.timestamp, (uint64_t)arr);
        if (s->ffec) vntp_flexfec_recv_on_rtp(s->ffec, p, n, 0);
        return;
    }
    s->c.rx_packets++;
    s->c.rx_bytes += n;
    uint64_t capture =
        h.has_abs_capture_time ? (uint64_t)vntp_rtcp_ntp_to_wallclock_us(h.abs_capture_ntp) : 0;
    if (is_audio) {
        s->c.rx_audio_packets++;
        if (off_time_line) {
            /* In the audio buffer it would be played in its time line's place or hold up the
             * real packets; a restart starts from the next packet that agrees with it. */
            s->c.rx_drops[VNTP_RX_DROP_OFF_TIMELINE]++;
            return;
        }
        if (capture && !s->cs_quiet_end_us &&
            vntp_capgate_take(&s->cs_gate, h.timestamp,
                              (int32_t)(s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000),
                              (int64_t)capture))
            vntp_mcal_off_update(&s->mcal, (int64_t)capture, steady_wall_at(arr), arr, s->rtt_us);
        if (is_red) ared_rx_deliver(s, &h, capture, p + off, plen);
        else
            vntp_pb_insert(s->apb, h.sequence, (int)h.marker, h.timestamp, h.payload_type, capture,
                           h.sequence, p + off, plen);
        audio_delay_on_packet(s, h.timestamp, arr);
        audio_nack_on_packet(s, h.sequence, h.timestamp, now);
        av_sample(s, 1, h.timestamp, arr);
        vntp_recv_stats_on_rtp(&s->ars, h.sequence, h.timestamp, (uint64_t)arr);
        return;
    }
    s->c.rx_video_packets++;
    s->last_video_us = now;
    int32_t nacked = 0;
    if (s->nack) {
        nacked = vntp_nack_on_received(s->nack, h.sequence, 0, (uint64_t)now);
        if (nacked > 0) s->c.nack_recovered++;
        if (nacked < 0) nacked = 0;
    }
    if (plen == 0) {
        vntp_ref_finder_padding_received(s->rf, h.sequence);
        vntp_wpb_insert_padding(s->wpb, h.sequence, h.payload_type);
    } else {
        uint8_t buf[VNTP_DGRAM_MAX];
        int k = vntp_depacketize(h.payload_type, p + off, plen, buf, sizeof buf);
        if (k < 0) {
            s->c.rx_drops[VNTP_RX_DROP_DEPACKETIZE]++;
            return;
        }
        vntp_payload_desc_s d;
        vntp_depacketize_info(h.payload_type, p + off, plen, &d);
        vntp_wpb_insert(s->wpb, h.sequence, (int)h.marker, h.timestamp, h.payload_type, capture,
                        (uint64_t)arr, nacked, &d, buf, (size_t)k);
        av_sample(s, 0, h.timestamp, arr);
    }
    render_maybe(s, now);
    if (s->nack && s->has_last_delivered)
        vntp_nack_clear_up_to(s->nack, (uint16_t)(s->last_delivered_seq + 1));
    vntp_recv_stats_on_rtp(&s->vrs, h.sequence, h.timestamp, (uint64_t)arr);
    /* The FEC receiver needs the protected packets to rebuild the missing ones. */
    if (s->ffec) vntp_flexfec_recv_on_rtp(s->ffec, p, n, 0);
}

void vntp_on_rx_packet(void *task)
{
    vntp_rx_task_s *t = task;
    vntp_session_s *s = t->s;
    vntp_atomic_dec(&s->rx_pending);
    /* Posted without a guard record (one allocation less per datagram): the liveness check here. */
    if (t->len > 0 && t->len <= VNTP_DGRAM_MAX && vntp_flag_is_alive(s->flag)) {
        s->rx_arrival_us = t->recv_us; /* never after now: the I/O thread bounds it */
        dispatch(s, t);
        s->rx_arrival_us = 0;
    }
    vntp_rx_task_put(s, t);
}

/* ---- test drop ------------------------------------------------------------------------------ */

static void drop_run(void *u)
{
    vntp_session_value_task_s *t = u;
    t->s->drop_pct = (uint32_t)t->value;
    if (!t->s->drop_x) t->s->drop_x = (uint32_t)vntp_plat_now_us() | 1u;
    free(t);
}

void vntp_test_set_drop_pct(vntp_session_s *s, int32_t pct)
{
    if (!s) return;
    vntp_session_post_value(s, drop_run, pct < 1 ? 0 : pct > 100 ? 100 : (uint32_t)pct);
}
