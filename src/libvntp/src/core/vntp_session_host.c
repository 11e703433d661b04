/* Receive-role host controls: the video decoder and its group lane, playout delays and the
 * latency mode. */
#define VNTP_LOG_SRC "src/core/vntp_session_host"
#include <stddef.h>
#include <string.h>

#include "core/vntp_log.h"
#include "core/vntp_session.h"

_Static_assert(sizeof(vntp_video_decoder_s) == 48, "video decoder record is 48 bytes");

/* ---- video decoder ------------------------------------------------------------------------ */

int32_t vntp_set_video_decoder(vntp_session_s *s, const vntp_video_decoder_s *dec)
{
    if (!s || !dec) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_video_decoder: session/dec 为 NULL");
        return -1;
    }
    if (vntp_session_decoder_open(s, "vntp_set_video_decoder") != 0) return -2;
    if (!dec->start || !dec->push || !dec->reset || !dec->stop) {
        VNTP_LOGW("video decoder: 必填项缺失（start/push/reset/stop）");
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_video_decoder: 必填四项 start/push/reset/stop 缺失");
        return -1;
    }
    if (!s->vdec_lock) {
        s->vdec_lock = vntp_mutex_create();
        if (!s->vdec_lock) {
            vntp_err_setf(VNTP_ERR_NOMEM, "vntp_set_video_decoder: 分配失败");
            return -1;
        }
    }
    s->vdec = *dec;
    s->vdec_registered = 1;
    __atomic_store_n(&s->vdec_started, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&s->vdec_wait_key, 1, __ATOMIC_RELEASE);
    s->vdec_sink.session = s;
    s->vdec_sink.on_picture = vntp_session_video_on_pic;
    s->vdec_lane = -1;
    VNTP_LOGI("video decoder 已注册: release=%s", dec->release ? "有" : "无（实现方自己管帧池）");
    return 0;
}

int32_t vntp_session_video_ready(vntp_session_s *s) { return s && s->vdec_registered ? 1 : 0; }

int32_t vntp_session_video_feed(vntp_session_s *s, const vntp_frame_s *frame, int64_t a, int64_t b,
                                int32_t decode_only)
{
    if (!s || !frame) return -1;
    if (!s->vdec_registered) return -2;
    if (!__atomic_load_n(&s->vdec_started, __ATOMIC_ACQUIRE)) {
        __atomic_store_n(&s->vdec_wait_key, 1, __ATOMIC_RELEASE);
        if (s->vdec.start(s->vdec.ctx, (int32_t)frame->pt, 0, 0, &s->vdec_sink, s) != 0) return -2;
        __atomic_store_n(&s->vdec_started, 1, __ATOMIC_RELEASE);
    }
    if (__atomic_load_n(&s->vdec_wait_key, __ATOMIC_ACQUIRE)) {
        if (!frame->keyframe) return 0;
        __atomic_store_n(&s->vdec_wait_key, 0, __ATOMIC_RELEASE);
    }
    int32_t r = s->vdec.push(s->vdec.ctx, frame->data, frame->size, frame->rtp_ts, a, b,
                             frame->keyframe ? 1 : 0, decode_only);
    return r == 0 ? 0 : -2;
}

void vntp_session_video_break(vntp_session_s *s)
{
    if (!s || !s->vdec_registered || __atomic_load_n(&s->vdec_wait_key, __ATOMIC_ACQUIRE)) return;
    if (__atomic_load_n(&s->vdec_started, __ATOMIC_ACQUIRE)) s->vdec.reset(s->vdec.ctx);
    __atomic_store_n(&s->vdec_wait_key, 1, __ATOMIC_RELEASE);
}

void vntp_session_video_bind(vntp_session_s *s, const vntp_pic_sink_s *sink, int32_t lane)
{
    if (!s || !s->vdec_lock) return;
    vntp_mutex_lock(s->vdec_lock);
    s->vdec_lane_sink = sink;
    s->vdec_lane = sink ? lane : -1;
    vntp_mutex_unlock(s->vdec_lock);
}

void vntp_session_video_unbind(vntp_session_s *s) { vntp_session_video_bind(s, NULL, -1); }

void vntp_session_video_on_pic(vntp_session_s *s, const vntp_picture_s *pic)
{
    if (!s || !pic || !s->vdec_lock) return;
    vntp_mutex_lock(s->vdec_lock);
    const vntp_pic_sink_s *sink = s->vdec_lane_sink;
    int32_t lane = s->vdec_lane;
    if (sink && sink->on_picture && lane >= 0 && !pic->skip) {
        vntp_picture_s copy = *pic;
        copy.lane = lane;
        sink->on_picture(sink->session, &copy);
        vntp_mutex_unlock(s->vdec_lock);
        return;
    }
    vntp_mutex_unlock(s->vdec_lock);
    /* Nobody takes it: straight back to the decoder's pool. */
    if (__atomic_load_n(&s->vdec_started, __ATOMIC_ACQUIRE) && s->vdec.release)
        s->vdec.release(s->vdec.ctx, pic->picture);
}

void vntp_session_video_release_picture(vntp_session_s *s, void *handle)
{
    if (s && s->vdec_registered && s->vdec.release) s->vdec.release(s->vdec.ctx, handle);
}

/* At destroy: a started decoder is stopped once. */
void vntp_session_video_stop(vntp_session_s *s)
{
    if (!s) return;
    if (s->vdec_registered && __atomic_exchange_n(&s->vdec_started, 0, __ATOMIC_ACQ_REL))
        s->vdec.stop(s->vdec.ctx);
    VNTP_SESSION_DROP(s->vdec_lock, vntp_mutex_destroy);
}

int32_t vntp_session_audio_set_target_fall_slew(vntp_session_s *s, int32_t slew)
{
    if (!s) return -1;
    if (!s->nq || !s->nq_lock) return -2;
    vntp_mutex_lock(s->nq_lock);
    vntp_delay_mgr_set_fall_slew(&s->nq->decision.delay_manager, slew);
    vntp_mutex_unlock(s->nq_lock);
    return 0;
}

/* ---- playout delays and latency mode ---------------------------------------------------- */

void vntp_recv_apply_video_floor(vntp_session_s *s)
{
    if (!s->vpipe) return;
    int32_t floor_ms = vntp_timing_pick_floor_ms((int32_t)s->cfg.jitter_target_ms, s->av_video_floor_ms,
                                                 s->video_base_min_ms);
    if (floor_ms > (int32_t)s->der.playout_max_ms) floor_ms = (int32_t)s->der.playout_max_ms;
    vntp_timing_set_min_playout_delay(&s->timing, (int64_t)floor_ms * 1000);
}

void vntp_apply_latency_mode(vntp_session_s *s)
{
    if (!s->vpipe) return;
    static const struct {
        int64_t cap_us;
        double factor;
    } modes[3] = {{600000, 0.9}, {600000, 2.6}, {900000, 2.6}};
    uint32_t m = s->cfg.latency_mode <= 2 ? s->cfg.latency_mode : 1;
    vntp_jitter_set_rtt_add_params(&s->jit, modes[m].cap_us, modes[m].factor);
}

typedef struct host_task_s {
    vntp_session_s *s;
    int32_t value;
    int32_t base;
    int32_t result;
} host_task_s;

/* On the receive queue and waits for it; directly only when there is no queue. A failed invoke
 * runs nothing (the state belongs to the queue's thread). */
static int run_sync(vntp_session_s *s, vntp_task_fn fn, host_task_s *t)
{
    if (!s->tq) {
        fn(t);
        return 0;
    }
    return vntp_tq_invoke(s->tq, fn, t) == VNTP_OK ? 0 : -1;
}

static void a_delay_set_run(void *u)
{
    host_task_s *t = u;
    vntp_session_s *s = t->s;
    t->result = 0;
    if (!s->nq || !s->nq_lock) {
        t->result = vntp_recv_audio_delay_set(s, t->value, t->base);
        return;
    }
    vntp_mutex_lock(s->nq_lock);
    vntp_dc_s *dc = &s->nq->decision.constraints;
    t->result =
        t->base ? vntp_dc_set_base_minimum_delay(dc, t->value) : vntp_dc_set_minimum_delay(dc, t->value);
    vntp_mutex_unlock(s->nq_lock);
}

static int32_t set_audio_delay(vntp_session_s *s, int32_t ms, int32_t base)
{
    if (!s) return -1;
    host_task_s t = {s, ms, base, 0};
    if (run_sync(s, a_delay_set_run, &t) != 0) return -1;
    return t.result ? 0 : -1;
}

int32_t vntp_set_audio_min_playout_delay_ms(vntp_session_s *s, int32_t ms)
{
    return set_audio_delay(s, ms, 0);
}

int32_t vntp_set_audio_base_min_playout_delay_ms(vntp_session_s *s, int32_t ms)
{
    return set_audio_delay(s, ms, 1);
}

static void v_base_set_run(void *u)
{
    host_task_s *t = u;
    t->s->video_base_min_ms = t->value;
    vntp_recv_apply_video_floor(t->s);
}

int32_t vntp_set_video_base_min_playout_delay_ms(vntp_session_s *s, int32_t ms)
{
    if (!s || ms > 10000) return -1;
    host_task_s t = {s, ms < 0 ? 0 : ms, 0, 0};
    return run_sync(s, v_base_set_run, &t);
}

static void latency_set_run(void *u)
{
    host_task_s *t = u;
    t->s->cfg.latency_mode = (uint32_t)t->value;
    vntp_apply_latency_mode(t->s);
}

int32_t vntp_set_latency_mode(vntp_session_s *s, int32_t mode)
{
    if (!s || mode < 0 || mode > 2) return -1;
    host_task_s t = {s, mode, 0, 0};
    return run_sync(s, latency_set_run, &t);
}

static void latency_get_run(void *u)
{
    host_task_s *t = u;
    t->result = (int32_t)t->s->cfg.latency_mode;
}

int32_t vntp_get_latency_mode(vntp_session_s *s)
{
    if (!s) return 1;
    host_task_s t = {s, 0, 0, 1};
    run_sync(s, latency_get_run, &t);
    return t.result;
}
