/* Session lifecycle: create, start, I/O loops, link watchdog, destroy; host frame and audio API. */
#include "core/vntp_session.h"

#include "rtp/vntp_rtcp.h"

#define VNTP_LOG_SRC "src/core/vntp_session"
#include "core/vntp_log.h"

#include <stdlib.h>
#include <string.h>

_Static_assert(sizeof(vntp_reconnect_cfg_s) == 24, "reconnect config is 24 bytes");
_Static_assert(sizeof(vntp_link_event_s) == 24, "link event is 24 bytes");
_Static_assert(sizeof(vntp_stream_info_s) == 32, "stream info is 32 bytes");
_Static_assert(sizeof(vntp_audio_block_s) == 20, "audio block is 20 bytes");
_Static_assert(sizeof(vntp_frame_s) == 48, "frame is 48 bytes");
_Static_assert(sizeof(vntp_audio_decoder_s) == 80, "audio decoder is 80 bytes");

/* enabled and max_attempts stay 0: the watchdog is off until the host configures it, and 0
   attempts means no limit. */
static void reconnect_defaults(vntp_reconnect_cfg_s *rc)
{
    memset(rc, 0, sizeof *rc);
    rc->struct_size = sizeof *rc;
    rc->stall_ms = 3000;
    rc->backoff_ms = 500;
    rc->backoff_max_ms = 8000;
}

static uint32_t clamp_u32(uint32_t v, uint32_t lo, uint32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

/* ---- create ---------------------------------------------------------------- */

static vntp_session_s *create_fail(vntp_session_s *s, int32_t status, const char *why)
{
    /* vntp_session_destroy copes with a half-built session, since calloc left the unset members
       NULL. The error is set after it, so the caller reads the cause given here. */
    if (s) vntp_session_destroy(s);
    vntp_err_setf(status, "vntp_session_create: %s", why);
    return NULL;
}

/* Fills the session in the order the parts need each other: configuration, locks, environment,
   normalisation, socket, then the pipeline for the role. A missing lock, send queue or audio
   history costs a feature and a warning, whereas a failed socket, bind or receive pipeline ends
   the create. cfg must be readable for cfg_size bytes, up to 312. */
vntp_session_s *vntp_session_create_sized(const vntp_config_s *cfg, size_t cfg_size)
{
    if (!cfg) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_session_create: cfg 为 NULL");
        return NULL;
    }
    vntp_session_s *s = calloc(1, sizeof *s);
    if (!s) {
        vntp_err_setf(VNTP_ERR_NOMEM, "vntp_session_create: 会话分配失败");
        return NULL;
    }
    /* 0 is a valid descriptor, so calloc's zero cannot stand for no socket; vntp_session_destroy
       closes a value from 0 up. */
    s->sock = -1;
    if (vntp_config_copy(&s->cfg, cfg, cfg_size) != VNTP_OK) {
        free(s);
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_session_create: struct_size=%zu 不可用", cfg_size);
        return NULL;
    }
    s->clk_lock = vntp_mutex_create();
    if (!s->clk_lock) VNTP_LOGW("时钟同步锁创建失败 ⇒ VNTP 时钟关闭，capture_us 退化为系统墙钟");
    s->wd_lock = vntp_mutex_create();
    if (!s->wd_lock) VNTP_LOGW("断流看门狗锁创建失败 ⇒ 重连配置不可用（拉流本身不受影响）");
    reconnect_defaults(&s->rc);

    vntp_env_read(&s->env, NULL);
    vntp_config_normalize(&s->cfg, &s->env, &s->der);
    s->drop_pct = (uint32_t)s->env.drop_pct;
    s->drop_x = (uint32_t)vntp_plat_now_us() | 1u;

    s->sock = vntp_udp_open();
    if (s->sock < 0) {
        VNTP_LOGE("udp open failed");
        return create_fail(s, VNTP_ERR_SOCKET, "udp open failed");
    }
    if (s->cfg.role == 1) {
        const char *ip = s->cfg.local_ip[0] ? s->cfg.local_ip : "0.0.0.0";
        if (vntp_udp_bind(s->sock, ip, s->cfg.local_port) != 0) {
            VNTP_LOGE("bind failed → session create 中止（上一行含 ip/port/原因）");
            return create_fail(s, VNTP_ERR_SOCKET, "bind failed");
        }
        uint16_t port = 0;
        /* With a configured port of 0 the system picks one; reading it back lets
           vntp_session_local_port report the real number. */
        if (vntp_udp_local_port(s->sock, &port) == 0) s->cfg.local_port = port;
        if (vntp_recv_build(s) != 0) return create_fail(s, VNTP_ERR_NOMEM, "接收管线分配失败");
    } else {
        /* A sender given a local address sends from it. */
        if (s->cfg.local_ip[0] && strcmp(s->cfg.local_ip, "0.0.0.0") != 0 &&
            vntp_udp_bind(s->sock, s->cfg.local_ip, s->cfg.local_port) != 0) {
            VNTP_LOGE("bind failed → session create 中止（上一行含 ip/port/原因）");
            return create_fail(s, VNTP_ERR_SOCKET, "bind failed");
        }
        s->hist_v = vntp_send_history_create(2048);
        if (s->cfg.audio_nack) {
            s->hist_a = vntp_send_history_create(1024);
            if (!s->hist_a) VNTP_LOGW("音频重传历史分配失败 ⇒ 本会话音频 NACK 只收不重传");
        }
        vntp_send_cc_build(s);
        vntp_send_protection_build(s);
        s->tq = vntp_tq_create("vntp-send");
        s->flag = vntp_flag_create();
        if (!s->tq || !s->flag) VNTP_LOGW("send_tq/pacer 部分创建失败 → 发送降级为直发（无 pacing/CC）");
        vntp_send_pacer_build(s);
    }
    /* Clears what an earlier call or a tolerated failure above left, so a session returned here
       comes with no error pending. */
    vntp_err_clear();
    return s;
}

vntp_session_s *vntp_session_create(const vntp_config_s *cfg)
{
    return vntp_session_create_sized(cfg, cfg ? cfg->struct_size : 0);
}

/* ---- I/O loops --------------------------------------------------------------- */

#define RX_BURST 64 /* datagrams read per call at most */
/* The worker is woken for queued datagrams this long after the first of them, or at once when a
 * read fills a burst: one wake-up for a run of datagrams. */
#define RX_WAKE_DELAY_US 500

/* Both bits set in the second byte means payload types 96 to 127, with or without the marker bit:
   0x60 and 0xE0 match. An RTCP sender report, 200 or 0xC8, gives 0x40 and does not. */
static int is_media(const uint8_t *d, int n) { return n > 1 && (d[1] & 0x60) == 0x60; }

/* Reads datagram batches on the receiver's I/O thread, stamps them, and passes each to the session
   queue as a task for vntp_on_rx_packet. It also drives the watchdog, on traffic and on read
   timeouts alike. Entries 0 to nheld - 1 of held are unused records owned by this thread at the
   start of each pass. */
static void *recv_io_loop(void *arg)
{
    vntp_session_s *s = arg;
    /* Datagrams are read straight into queue records, a batch per call; records not filled
     * stay here for the next call. */
    vntp_rx_task_s *held[RX_BURST];
    vntp_udp_dgram_s d[RX_BURST];
    vntp_task_s batch[RX_BURST];
    int nheld = 0;
    uint32_t last_ip4 = 0;
    char last_ip[64] = "0.0.0.0";
    int pooled = s->tq && s->flag;
    uint8_t scratch[VNTP_DGRAM_MAX];
    int64_t wake_due = 0; /* datagrams queued without a wake-up: when it is due at the latest */
    int64_t last_arrival = 0; /* datagrams are queued in order: none arrived before the one read before it */
    /* Bounds how long a quiet socket can hold up a stop or a watchdog tick. */
    vntp_udp_set_recv_timeout(s->sock, 100);
    while (vntp_atomic_load_int(&s->running) == 1) {
        if (wake_due) {
            int64_t left = wake_due - vntp_plat_now_us();
            /* Wakes the queue once the deadline passes or nothing more arrives before it; a
               readable socket goes on to the next read, which may add to the same wake-up. */
            if (left <= 0 || vntp_udp_poll_readable_us(s->sock, left) <= 0) {
                vntp_tq_wake(s->tq);
                wake_due = 0;
                continue;
            }
        }
        while (pooled && nheld < RX_BURST) {
            vntp_rx_task_s *t = vntp_rx_task_get(s);
            if (!t) break;
            held[nheld++] = t;
        }
        int want = pooled ? nheld : 1;
        if (want == 0) {
            /* No record to read into: the datagrams wait at the socket. */
            vntp_udp_poll_readable(s->sock, 10);
            vntp_link_tick(s, vntp_plat_now_us());
            continue;
        }
        for (int i = 0; i < want; i++) {
            d[i].buf = pooled ? held[i]->data : scratch;
            d[i].cap = VNTP_DGRAM_MAX;
        }
        int got = vntp_udp_recv_batch(s->sock, d, want);
        if (got <= 0) {
            vntp_link_tick(s, vntp_plat_now_us());
            continue;
        }
        int64_t now = vntp_plat_now_us();
        int used = 0;
        for (int k = 0; k < got; k++) {
            const uint8_t *buf = d[k].buf;
            int n = d[k].len;
            if (n <= 0) continue;
            if (d[k].truncated) {
                /* Cut by the buffer: what is left is not the packet that was sent. */
                __atomic_add_fetch(&s->c.rx_truncated, 1, __ATOMIC_RELAXED);
                continue;
            }
            /* Stamped before the tick, so the tick already counts this packet as a sign of life. */
            if (is_media(buf, n)) s->wd.last_media_us = now;
            vntp_link_tick(s, now);
            if (!pooled) continue;
            /* Counts first and takes it back when over the limit, so the check and the reservation
               are one atomic step. The record stays in held and is reused. */
            if (vntp_atomic_inc(&s->rx_pending) > VNTP_RX_MAX_PENDING) {
                vntp_atomic_dec(&s->rx_pending);
                __atomic_add_fetch(&s->c.rx_queue_drops, 1, __ATOMIC_RELAXED);
                continue;
            }
            vntp_rx_task_s *t = held[k];
            /* The record now belongs to the batch; the gap left here is closed after the batch is
               posted. */
            held[k] = NULL;
            used++;
            if (d[k].ip4 != last_ip4) {
                last_ip4 = d[k].ip4;
                vntp_udp_ip4_str(last_ip4, last_ip, sizeof last_ip);
            }
            t->s = s;
            t->len = n;
            t->port = d[k].port;
            int64_t arrival = d[k].arrival_us ? d[k].arrival_us : now;
            /* Keeps arrival times in order and not ahead of now. With last_arrival 1000 and now
               1010, a stamp of 990 becomes 1000 and one of 1020 becomes 1010; a missing stamp
               takes now. */
            if (arrival < last_arrival) arrival = last_arrival;
            if (arrival > now) arrival = now;
            last_arrival = arrival;
            t->recv_us = arrival;
            memcpy(t->ip, last_ip, sizeof t->ip);
            batch[used - 1] = (vntp_task_s){vntp_on_rx_packet, vntp_rx_packet_cancel, t};
        }
        if (used) {
            /* The batch's datagrams, each its own task, in order, with one wake-up at most. */
            int full = used == RX_BURST;
            size_t queued = vntp_tq_post_many(s->tq, batch, (size_t)used, full);
            /* A full burst has just woken the queue. Otherwise the first waiting datagram sets the
               deadline and later ones do not move it, so the wait stays near 500 microseconds
               under steady traffic. */
            if (full) wake_due = 0;
            else if (!wake_due) wake_due = now + RX_WAKE_DELAY_US;
            if (queued < (size_t)used)
                __atomic_add_fetch(&s->c.rx_queue_drops, (uint64_t)used - queued, __ATOMIC_RELAXED);
            /* Closes the gaps left by records handed over: A, B, C with B gone becomes A, C and
               nheld 2. */
            int w = 0;
            for (int i = 0; i < nheld; i++)
                if (held[i]) held[w++] = held[i];
            nheld = w;
        }
    }
    if (wake_due) vntp_tq_wake(s->tq);
    for (int i = 0; i < nheld; i++) vntp_rx_task_put(s, held[i]);
    return NULL;
}

/* Reads what comes back to a sender's socket and passes it to vntp_on_feedback on the queue, one
   allocated record per datagram. The 100 ms poll limits how long a stop has to wait for this
   thread. */
static void *send_io_loop(void *arg)
{
    vntp_session_s *s = arg;
    uint8_t buf[VNTP_DGRAM_MAX];
    char ip[64];
    while (vntp_atomic_load_int(&s->running) == 1) {
        if (vntp_udp_poll_readable(s->sock, 100) <= 0) continue;
        uint16_t port = 0;
        ip[0] = '\0';
        int n = vntp_udp_recvfrom(s->sock, buf, sizeof buf, ip, sizeof ip, &port);
        if (n < 1 || n > 1600) continue;
        /* Read and dropped without a queue, so the socket does not stay readable and spin the
           loop. */
        if (!s->tq || !s->flag) continue;
        vntp_rx_task_s *t = malloc(sizeof *t);
        if (!t) continue;
        t->s = s;
        t->len = n;
        t->port = port;
        t->recv_us = vntp_plat_now_us();
        memcpy(t->ip, ip, sizeof t->ip);
        memcpy(t->data, buf, (size_t)n);
        vntp_tq_post_safe(s->tq, s->flag, vntp_on_feedback, free, t);
    }
    return NULL;
}

/* ---- start / destroy --------------------------------------------------------- */

int32_t vntp_session_start(vntp_session_s *s)
{
    if (!s) return -1;
    /* One start per session: a second I/O thread on the same socket would never be joined. */
    if (__atomic_exchange_n(&s->started, 1, __ATOMIC_ACQ_REL)) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_session_start: 会话已 start");
        return -2;
    }
    /* The decoder is final by now, because registration is refused once started is set, so the
       sample-domain buffer can be set up from its rate and channel count. */
    if (s->cfg.role == 1 && s->adec_registered && !s->nq) {
        int32_t rate = s->adec.sample_rate_hz(s->adec.ctx);
        int32_t ch = s->adec.channels(s->adec.ctx);
        s->nq = calloc(1, sizeof *s->nq);
        s->nq_lock = s->nq ? vntp_mutex_create() : NULL;
        if (!s->nq || !s->nq_lock || vntp_neteq_init(s->nq, &s->adec, rate, ch) != 0) {
            VNTP_LOGW("采样域抖动缓冲初始化失败（%dHz %d 声道，声道上限 %d）→ 音频退回编码帧交付", rate, ch,
                      2);
            /* Both pointers go back to NULL and the decoder counts as unregistered, so
               vntp_recv_audio_pcm returns 0 and vntp_session_destroy does not reset the decoder. */
            if (s->nq_lock) vntp_mutex_destroy(s->nq_lock);
            free(s->nq);
            s->nq = NULL;
            s->nq_lock = NULL;
            s->adec_registered = 0;
        } else {
            /* The frame-level delays move into NetEq's delay control. */
            if (s->ajit) {
                vntp_dc_s *dc = &s->nq->decision.constraints;
                vntp_dc_set_base_minimum_delay(dc, s->ajit->dc.base_minimum_delay_ms);
                if (s->ajit->dc.maximum_delay_ms > 0)
                    vntp_dc_set_maximum_delay(dc, s->ajit->dc.maximum_delay_ms);
                if (s->ajit->dc.minimum_delay_ms > 0)
                    vntp_dc_set_minimum_delay(dc, s->ajit->dc.minimum_delay_ms);
                free(s->ajit);
                s->ajit = NULL;
            }
            if (s->apb) vntp_pb_set_audio_mode(s->apb, 1);
            VNTP_LOGI(
                "采样域抖动缓冲就绪(NetEq): %dHz %d 声道，每块 %d 样本/声道，起始目标深度 %dms；音频组帧改为不按序交付",
                rate, ch, vntp_neteq_output_size(s->nq), vntp_neteq_target_level_ms(s->nq));
        }
    }
    int64_t now = vntp_plat_now_us();
    /* Reset before the thread starts, because the I/O thread then works on this state without a
       lock. */
    memset(&s->wd, 0, sizeof s->wd);
    /* Until the first media packet this start time is the reference, so a stream that does not
       begin at all is also reported as stalled. */
    s->wd.state_since_us = now;
    s->wd.next_tick_us = now;
    vntp_atomic_store_int(&s->reconnect_request, 0);
    /* Set before the thread exists, as both loops leave at once when they read anything but 1. */
    vntp_atomic_store_int(&s->running, 1);
    s->io = vntp_thread_start(s->cfg.role == 1 ? recv_io_loop : send_io_loop, s);
    if (!s->io) {
        vntp_atomic_store_int(&s->running, 0);
        return -2;
    }
    if (s->cfg.role == 1 && s->tq && s->flag) vntp_rx_start_periodic(s);
    return 0;
}

/* Stops the users of the session before what they use: the I/O thread is joined first, since it
   posts to the queue and reads the socket, then the queue goes, then the buffers, histories and
   locks. Members may be missing, so it also serves a failed create. */
void vntp_session_destroy(vntp_session_s *s)
{
    if (!s) return;
    vntp_atomic_store_int(&s->running, 0);
    VNTP_SESSION_DROP(s->io, vntp_thread_join);
    /* Marked before the queue is torn down and released after it, since tasks were posted to the
       queue with this flag. */
    if (s->flag) vntp_flag_set_not_alive(s->flag);
    VNTP_SESSION_DROP(s->tq, vntp_tq_destroy);
    VNTP_SESSION_DROP(s->flag, vntp_flag_unref);
    if (s->nq) {
        vntp_neteq_destroy(s->nq);
        free(s->nq);
        if (s->adec_registered && s->adec.reset) s->adec.reset(s->adec.ctx);
    }
    if (s->nq_lock) vntp_mutex_destroy(s->nq_lock);
    vntp_session_video_stop(s);
    if (s->sock >= 0) vntp_udp_close(s->sock);
    vntp_recv_teardown(s);
    vntp_trace_destroy(s);
    if (s->hist_v) vntp_send_history_destroy(s->hist_v);
    if (s->hist_a) vntp_send_history_destroy(s->hist_a);
    vntp_send_cc_destroy(s);
    vntp_send_protection_destroy(s);
    if (s->fq) {
        for (uint32_t i = 0; i < VNTP_FQ_SLOTS; i++) free(s->fq[i].data);
        free(s->fq);
    }
    if (s->fq_lock) vntp_mutex_destroy(s->fq_lock);
    if (s->clk_lock) vntp_mutex_destroy(s->clk_lock);
    if (s->wd_lock) vntp_mutex_destroy(s->wd_lock);
    free(s);
}

static void noop_task(void *u) { (void)u; }

int32_t vntp_session_fence(vntp_session_s *s)
{
    if (!s) return -1;
    if (!s->tq) return 0;
    /* The empty task has its turn after the tasks queued before it, so when the call returns those
       have run. */
    vntp_tq_invoke(s->tq, noop_task, NULL);
    return 0;
}

int32_t vntp_session_local_port(vntp_session_s *s, uint16_t *out)
{
    if (out) *out = 0;
    if (!s || !out) return -1;
    if (s->cfg.role != 1) return -2;
    if (s->sock < 0 || s->cfg.local_port == 0) return -4;
    *out = s->cfg.local_port;
    return 0;
}

int32_t vntp_session_role(const vntp_session_s *s) { return s ? (int32_t)s->cfg.role : 0; }

int32_t vntp_session_get_stream_info(vntp_session_s *s, vntp_stream_info_s *out)
{
    if (!s || !out) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_session_get_stream_info: session/out 为 NULL");
        return -1;
    }
    if (out->struct_size < sizeof(vntp_stream_info_s)) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_session_get_stream_info: struct_size=%u 小于 1.0 尺寸 %u",
                      out->struct_size, (unsigned)sizeof(vntp_stream_info_s));
        return -1;
    }
    vntp_stream_info_s i;
    memset(&i, 0, sizeof i);
    i.struct_size = out->struct_size;
    i.role = (int32_t)s->cfg.role;
    i.local_port = s->cfg.role == 1 ? s->cfg.local_port : 0;
    i.video_ssrc = s->cfg.video_ssrc;
    i.audio_ssrc = s->cfg.audio_ssrc;
    i.video_pt = s->cfg.video_pt;
    i.audio_clock_hz = s->cfg.audio_clock_hz;
    i.running = vntp_atomic_load_int(&s->running) == 1;
    memcpy(out, &i, sizeof i);
    return 0;
}

/* ---- link watchdog --------------------------------------------------------------- */

int32_t vntp_session_set_reconnect_config(vntp_session_s *s, const vntp_reconnect_cfg_s *cfg)
{
    if (!s) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_session_set_reconnect_config: session 为 NULL");
        return -1;
    }
    vntp_reconnect_cfg_s rc;
    reconnect_defaults(&rc);
    if (cfg) {
        uint32_t size = cfg->struct_size ? cfg->struct_size : 24;
        if (size < 24) {
            vntp_err_setf(VNTP_ERR_INVALID,
                          "vntp_session_set_reconnect_config: struct_size=%u 小于 1.0 尺寸 %u", size, 24u);
            return -1;
        }
        rc.enabled = cfg->enabled;
        rc.max_attempts = cfg->max_attempts;
        rc.stall_ms = cfg->stall_ms ? clamp_u32(cfg->stall_ms, 100, 600000) : 3000;
        rc.backoff_ms = cfg->backoff_ms ? clamp_u32(cfg->backoff_ms, 50, 600000) : 500;
        rc.backoff_max_ms = cfg->backoff_max_ms ? clamp_u32(cfg->backoff_max_ms, 50, 600000) : 8000;
        /* The cap may not lie below the first wait: backoff 2000 with a cap of 1000 gives a cap of
           2000. */
        if (rc.backoff_max_ms < rc.backoff_ms) rc.backoff_max_ms = rc.backoff_ms;
    }
    if (!s->wd_lock) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_session_set_reconnect_config: 看门狗锁不可用（创建时分配失败）");
        return -2;
    }
    vntp_mutex_lock(s->wd_lock);
    s->rc = rc;
    vntp_mutex_unlock(s->wd_lock);
    return 0;
}

int32_t vntp_session_set_link_event_cb(vntp_session_s *s, vntp_link_event_cb cb, void *user)
{
    if (!s) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_session_set_link_event_cb: session 为 NULL");
        return -1;
    }
    if (!s->wd_lock) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_session_set_link_event_cb: 看门狗锁不可用（创建时分配失败）");
        return -2;
    }
    /* vntp_link_tick copies the pair under this lock and calls it after unlocking, so the old
       callback may still run shortly after this returns. */
    vntp_mutex_lock(s->wd_lock);
    s->link_cb = cb;
    s->link_user = cb ? user : NULL;
    vntp_mutex_unlock(s->wd_lock);
    return 0;
}

int32_t vntp_session_reconnect_now(vntp_session_s *s)
{
    if (!s) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_session_reconnect_now: session 为 NULL");
        return -1;
    }
    if (s->cfg.role != 1) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_session_reconnect_now: 只有接收端有重连语义");
        return -2;
    }
    if (vntp_atomic_load_int(&s->running) != 1 || !s->tq) {
        vntp_err_setf(VNTP_ERR_STATE, "vntp_session_reconnect_now: 会话还没 start");
        return -2;
    }
    /* Leaves a mark for the I/O thread's next vntp_link_tick, so the watchdog state is not touched
       from the host's thread. Requests made before that tick merge into one. */
    vntp_atomic_store_int(&s->reconnect_request, 1);
    return 0;
}

/* Doubles the wait per attempt up to the cap. With 500 and 8000 ms: attempt 1 waits 500, attempt 2
   waits 1000, attempt 5 waits 8000, and attempt 6 would be 16000 but stays at 8000. */
static int64_t backoff_us(const vntp_reconnect_cfg_s *c, uint32_t attempts)
{
    uint32_t sh = attempts > 0 ? attempts - 1 : 0;
    if (sh > 16) sh = 16;
    uint64_t ms = (uint64_t)c->backoff_ms << sh;
    if (ms > c->backoff_max_ms) ms = c->backoff_max_ms;
    return (int64_t)ms * 1000;
}

/* Makes at most one transition per call and leaves the acting to the caller. States are 0 link up,
   1 stalled, 2 retrying and 3 given up; the result is 1 for recovered, 2 for stalled, 4 for an
   attempt due, 8 for giving up and 0 for nothing to do. */
int32_t vntp_reconnect_step(vntp_wd_state_s *wd, int64_t now, const vntp_reconnect_cfg_s *c)
{
    if (!wd || !c || !c->enabled) return 0;
    int64_t ref = wd->last_media_us ? wd->last_media_us : wd->state_since_us;
    int alive = now - ref < (int64_t)c->stall_ms * 1000;
    if (wd->state == 0 && !alive) {
        /* state_since_us is about to move to now, and with no media yet it is the reference.
           Freezing the old reference here keeps the next step from seeing a fresh link and
           reporting a recovery. */
        if (wd->last_media_us == 0) wd->last_media_us = ref;
        wd->state = 1;
        wd->state_since_us = now;
        wd->attempts = 0;
        wd->next_attempt_us = now;
        return 2;
    }
    /* Also leaves state 3, so media that returns after giving up still brings the link back. */
    if (wd->state != 0 && alive) {
        wd->state = 0;
        wd->state_since_us = now;
        wd->attempts = 0;
        wd->next_attempt_us = 0;
        return 1;
    }
    if ((wd->state == 1 || wd->state == 2) && !alive && now >= wd->next_attempt_us) {
        /* With max_attempts 3, three attempts are made and the link is given up when a fourth
           falls due. 0 sets no limit. */
        if (c->max_attempts && wd->attempts >= c->max_attempts) {
            wd->state = 3;
            wd->state_since_us = now;
            wd->next_attempt_us = 0;
            return 8;
        }
        wd->attempts++;
        if (wd->state == 1) {
            wd->state = 2;
            wd->state_since_us = now;
        }
        wd->next_attempt_us = now + backoff_us(c, wd->attempts);
        return 4;
    }
    return 0;
}

static void link_retry_run(void *u)
{
    vntp_session_s *s = u;
    s->last_kfr_us = 0; /* a reconnect asks for a key frame regardless of the request guard */
    vntp_recv_send_kfr(s, vntp_plat_now_us());
}

/* The event lives on this stack frame, so the host must copy what it wants to keep. */
static void emit_link(vntp_link_event_cb cb, void *user, uint32_t state, uint32_t event, uint32_t attempt,
                      int64_t t)
{
    if (!cb) return;
    vntp_link_event_s ev = {sizeof ev, state, event, attempt, t};
    cb(user, &ev);
}

/* Called per datagram from the receive loop, yet does its work about every 100 ms unless a
   reconnect was requested. Without wd_lock there is no watchdog at all. */
void vntp_link_tick(vntp_session_s *s, int64_t now)
{
    if (!s->wd_lock) return;
    int req = vntp_atomic_load_int(&s->reconnect_request);
    if (!req && now < s->wd.next_tick_us) return;
    s->wd.next_tick_us = now + 100000;
    vntp_mutex_lock(s->wd_lock);
    vntp_reconnect_cfg_s c = s->rc;
    vntp_link_event_cb cb = s->link_cb;
    void *user = s->link_user;
    /* Unlocked before the callback runs, so the host may change the callback or the configuration
       from inside it without a deadlock. */
    vntp_mutex_unlock(s->wd_lock);
    if (req) {
        vntp_atomic_store_int(&s->reconnect_request, 0);
        /* A requested reconnect counts as attempt 1 at once, whatever the stall timer says; the
           next attempt follows after one backoff. */
        s->wd.state = 2;
        s->wd.state_since_us = now;
        s->wd.attempts = 1;
        uint32_t ms = c.backoff_ms < c.backoff_max_ms ? c.backoff_ms : c.backoff_max_ms;
        s->wd.next_attempt_us = now + (int64_t)ms * 1000;
        emit_link(cb, user, 2, 5, 1, now);
        if (s->tq && s->flag) vntp_tq_post_safe(s->tq, s->flag, link_retry_run, NULL, s);
    }
    int32_t r = vntp_reconnect_step(&s->wd, now, &c);
    if (r == 2) emit_link(cb, user, s->wd.state, 1, 0, now);
    else if (r == 1) emit_link(cb, user, s->wd.state, 2, 0, now);
    else if (r == 8) emit_link(cb, user, s->wd.state, 4, s->wd.attempts, now);
    else if (r == 4) {
        emit_link(cb, user, s->wd.state, 3, s->wd.attempts, s->wd.state_since_us);
        if (s->tq && s->flag) vntp_tq_post_safe(s->tq, s->flag, link_retry_run, NULL, s);
    }
}

/* ---- host frame queue ---------------------------------------------------------------- */

int32_t vntp_session_test_push_pull_frame(vntp_session_s *s, const vntp_frame_s *f)
{
    if (!s || !f || !s->fq || !s->fq_lock) return -1;
    /* At least 1 byte, so NULL means a failed allocation and not an empty frame. */
    uint8_t *copy = malloc(f->size ? f->size : 1);
    vntp_mutex_lock(s->fq_lock);
    if (!copy) {
        s->c.fq_drops++;
        vntp_mutex_unlock(s->fq_lock);
        return 0;
    }
    if (f->size) memcpy(copy, f->data, f->size);
    if (s->fq_count == VNTP_FQ_SLOTS) {
        free(s->fq[s->fq_read].data);
        s->fq[s->fq_read].data = NULL;
        s->fq_read = (s->fq_read + 1) % VNTP_FQ_SLOTS;
        s->fq_count--;
        s->c.fq_drops++;
    }
    /* First free slot behind the queued ones: in a ring of 8 with fq_read 6 and 3 queued, 9 % 8
       gives slot 1. */
    uint32_t w = (s->fq_read + s->fq_count) % VNTP_FQ_SLOTS;
    s->fq[w].frame = *f;
    s->fq[w].frame.data = copy;
    s->fq[w].data = copy;
    s->fq_count++;
    vntp_mutex_unlock(s->fq_lock);
    return 0;
}

/* The oldest queued frame's slot with the queue locked, or NULL (not locked) when there is none. */
static vntp_fq_slot_s *fq_lock_oldest(vntp_session_s *s)
{
    if (!s->fq || !s->fq_lock) return NULL;
    vntp_mutex_lock(s->fq_lock);
    if (s->fq_count == 0) {
        vntp_mutex_unlock(s->fq_lock);
        return NULL;
    }
    return &s->fq[s->fq_read];
}

/* Takes the oldest slot (its data now owned elsewhere) off the queue and unlocks it. */
static void fq_pop_unlock(vntp_session_s *s, vntp_fq_slot_s *sl)
{
    /* Cleared so that vntp_session_destroy, which frees the data of every slot, does not free it
       again. */
    sl->data = NULL;
    s->fq_read = (s->fq_read + 1) % VNTP_FQ_SLOTS;
    s->fq_count--;
    vntp_mutex_unlock(s->fq_lock);
}

/* Copies the oldest frame into dst and returns 1, or 0 when the queue is empty. A buffer that is
   too small gives -5 and leaves the frame queued, with out->size telling how much is needed. */
int32_t vntp_recv_frame(vntp_session_s *s, uint8_t *dst, uint32_t dst_len, vntp_frame_s *out)
{
    if (!s || !out) return -1;
    vntp_fq_slot_s *sl = fq_lock_oldest(s);
    if (!sl) return 0;
    *out = sl->frame;
    if (!dst || dst_len < sl->frame.size) {
        out->data = NULL;
        vntp_mutex_unlock(s->fq_lock);
        return -5;
    }
    if (sl->frame.size) memcpy(dst, sl->data, sl->frame.size);
    out->data = dst;
    free(sl->data);
    fq_pop_unlock(s, sl);
    return 1;
}

/* Hands over the queue's own buffer without a copy; the host releases it with vntp_frame_free.
   Returns 1 with a frame, 0 without. */
int32_t vntp_recv_frame_alloc_sized(vntp_session_s *s, vntp_frame_s *out, size_t out_size)
{
    if (!s || !out) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_recv_frame_alloc: session/out 为 NULL");
        return -1;
    }
    if (out_size < sizeof(vntp_frame_s)) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_recv_frame_alloc_sized: out_size=%u 小于 1.0 尺寸 %u",
                      (unsigned)out_size, (unsigned)sizeof(vntp_frame_s));
        return -1;
    }
    vntp_fq_slot_s *sl = fq_lock_oldest(s);
    if (!sl) return 0;
    *out = sl->frame;
    out->data = sl->data; /* ownership moves to the host */
    fq_pop_unlock(s, sl);
    return 1;
}

int32_t vntp_recv_frame_alloc(vntp_session_s *s, vntp_frame_s *out)
{
    return vntp_recv_frame_alloc_sized(s, out, sizeof(vntp_frame_s));
}

void vntp_frame_free(vntp_frame_s *frame)
{
    if (!frame) return;
    free((void *)frame->data);
    frame->data = NULL;
    frame->size = 0;
}

/* run must release t itself, because the direct call below does nothing after it. Without a queue,
   run works on the caller's thread. */
int32_t vntp_session_post_or_run(vntp_session_s *s, vntp_task_fn run, void *t)
{
    if (s->tq && s->flag) return vntp_tq_post_safe(s->tq, s->flag, run, free, t) == VNTP_OK ? 0 : -3;
    run(t);
    return 0;
}

int32_t vntp_session_post_value(vntp_session_s *s, vntp_task_fn run, uint64_t value)
{
    vntp_session_value_task_s *t = malloc(sizeof *t);
    if (!t) return -3;
    t->s = s;
    t->value = value;
    return vntp_session_post_or_run(s, run, t);
}

static void cb_task_run(void *u)
{
    const vntp_session_cb_s *c = u;
    c->store(c);
    free(u);
}

/* Changes the callback on the session queue, so tasks there see cb and user switch together. The
   change may come after this returns; vntp_session_fence waits for it. */
int32_t vntp_session_set_cb(vntp_session_s *s, vntp_session_cb_store_fn store, vntp_any_cb cb, void *user)
{
    if (!s) return -1;
    vntp_session_cb_s *c = malloc(sizeof *c);
    if (!c) return -3;
    *c = (vntp_session_cb_s){store, s, cb, user};
    return vntp_session_post_or_run(s, cb_task_run, c);
}

/* Gives decoders a single gate: the session must be a receiver and not yet started. s must not be
   NULL; fn is the name shown in the error. */
int32_t vntp_session_decoder_open(vntp_session_s *s, const char *fn)
{
    if (s->cfg.role != 1) {
        vntp_err_setf(VNTP_ERR_STATE, "%s: 只有接收端会话接受解码器", fn);
        return -2;
    }
    if (__atomic_load_n(&s->started, __ATOMIC_ACQUIRE)) {
        vntp_err_setf(VNTP_ERR_STATE, "%s: 会话已 start，需在 start 前注册", fn);
        return -2;
    }
    return 0;
}

static void frame_cb_store(const vntp_session_cb_s *c)
{
    c->s->frame_cb = (vntp_frame_cb)c->cb;
    c->s->frame_cb_user = c->cb ? c->user : NULL;
}

int32_t vntp_set_frame_cb(vntp_session_s *s, vntp_frame_cb cb, void *user)
{
    return vntp_session_set_cb(s, frame_cb_store, (vntp_any_cb)cb, user);
}

/* ---- audio decoder and PCM pull ---------------------------------------------------------- */

int32_t vntp_set_audio_decoder_sized(vntp_session_s *s, const vntp_audio_decoder_s *dec, size_t dec_size)
{
    if (!s || !dec) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_audio_decoder: session/dec 为 NULL");
        return -1;
    }
    if (dec_size == 0) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_audio_decoder: dec_size 为 0");
        return -1;
    }
    if (vntp_session_decoder_open(s, "vntp_set_audio_decoder") != 0) return -2;
    vntp_audio_decoder_s d;
    memset(&d, 0, sizeof d);
    memcpy(&d, dec, dec_size < sizeof d ? dec_size : sizeof d);
    if (!d.decode || !d.reset || !d.sample_rate_hz || !d.channels) {
        VNTP_LOGW("audio decoder: 必填项缺失（decode/reset/sample_rate_hz/channels）");
        vntp_err_setf(VNTP_ERR_INVALID,
                      "vntp_set_audio_decoder: 必填四项 decode/reset/sample_rate_hz/channels 缺失");
        return -1;
    }
    int32_t rate = d.sample_rate_hz(d.ctx), ch = d.channels(d.ctx);
    if (ch < 1 || ch > 16 || rate <= 0) {
        VNTP_LOGW("audio decoder: sample_rate_hz=%d channels=%d 非法（声道上限 %d）", rate, ch, 16);
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_set_audio_decoder: sample_rate_hz=%d channels=%d 非法", rate,
                      ch);
        return -1;
    }
    if ((uint32_t)rate != s->cfg.audio_clock_hz) {
        VNTP_LOGW("audio decoder: 采样率 %d 与 cfg.audio_clock_hz=%u 不一致，拒绝注册（本库不做重采样）",
                  rate, s->cfg.audio_clock_hz);
        vntp_err_setf(VNTP_ERR_INVALID,
                      "vntp_set_audio_decoder: 采样率 %d != cfg.audio_clock_hz=%u（库不做重采样）", rate,
                      s->cfg.audio_clock_hz);
        return -1;
    }
    /* The record is copied, but ctx and the functions are used until vntp_session_destroy, so they
       must live that long. */
    s->adec = d;
    s->adec_registered = 1;
    VNTP_LOGI("audio decoder 已注册: %dHz %d 声道 packet_duration=%s plc=%s/%s fec=%s", rate, ch,
              d.packet_duration ? "有" : "无", d.plc[0] ? "有" : "无", d.plc[1] ? "有" : "无",
              d.fec ? "有" : "无");
    return 0;
}

int32_t vntp_set_audio_decoder(vntp_session_s *s, const vntp_audio_decoder_s *dec)
{
    return vntp_set_audio_decoder_sized(s, dec, sizeof(vntp_audio_decoder_s));
}

/* Pulls one block of samples: 1 for a block, 0 while there is no sample-domain buffer, -1 for bad
   arguments, -2 for an unusable block size and -5 for too little room. When NetEq fails to
   deliver, the block is filled with silence, marked concealed, and the result is still 1. */
int32_t vntp_recv_audio_pcm(vntp_session_s *s, int16_t *buf, uint32_t capacity, vntp_audio_block_s *out)
{
    if (!s || !buf || !out) return -1;
    if (!s->nq || !s->nq_lock) return 0;
    int32_t per_ch = vntp_neteq_output_size(s->nq);
    if (per_ch <= 0) return -2;
    /* Filled before the room check, so after -5 the host can compute what it needs: 480 samples on
       2 channels take 960 values of buf. */
    out->samples = (uint32_t)per_ch;
    out->channels = (uint32_t)s->nq->channels;
    out->rate_hz = (uint32_t)s->nq->fs_hz;
    out->rtp_ts = 0;
    out->concealed = 0;
    uint32_t need = out->samples * out->channels;
    if (capacity < need) return -5;
    vntp_mutex_lock(s->nq_lock);
    uint32_t mode = 0;
    if (vntp_neteq_get_audio(s->nq, buf, (int32_t)capacity, &mode, vntp_plat_now_us()) != 0) {
        memset(buf, 0, need * sizeof *buf);
        out->rtp_ts = s->nq_last_ts;
        out->concealed = 1;
        __atomic_add_fetch(&s->c.rx_concealed_blocks, 1, __ATOMIC_RELAXED);
    } else {
        if (mode == VNTP_NQ_MODE_NORMAL) s->nq_played_normal = 1;
        s->nq_last_ts = vntp_neteq_frame_timestamp(s->nq);
        out->rtp_ts = s->nq_last_ts;
        /* Audio counts as concealed as well until nq_has_audio is set and while the output is
           muted. */
        if (!s->nq_has_audio || vntp_neteq_output_muted(s->nq)) {
            out->concealed = 1;
            __atomic_add_fetch(&s->c.rx_concealed_blocks, 1, __ATOMIC_RELAXED);
        }
    }
    /* Read under the same lock as the block, so the numbers published below belong together. */
    uint32_t true_ts = vntp_neteq_frame_timestamp_true(s->nq);
    int32_t target = vntp_neteq_target_level_ms(s->nq);
    const int32_t refill = vntp_neteq_refilling(s->nq);
    int32_t buffered = vntp_neteq_packet_buffer_ms(s->nq) + vntp_neteq_sync_buffer_ms(s->nq);
    vntp_mutex_unlock(s->nq_lock);
    if (s->snap_lock) {
        vntp_mutex_lock(s->snap_lock);
        /* The estimator is updated on the receive queue; map through the copy published with it. */
        vntp_r2n_s r2n = s->r2n_audio_pub;
        uint64_t ntp = 0;
        int64_t capture = 0;
        const uint32_t rate = s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000;
        const int mapped = s->r2n_audio_restarted ? vntp_r2n_estimate_from_one(&r2n, true_ts, rate, &ntp)
                                                  : vntp_r2n_estimate(&r2n, true_ts, &ntp);
        /* A concealed block has no capture moment of its own, so its time stays 0. */
        if (!out->concealed && mapped) capture = vntp_rtcp_ntp_to_wallclock_us(ntp);
        vntp_sync_snapshot_s *n = &s->snap;
        n->seq++;
        n->audio_capture_us = capture;
        n->audio_rtp_ts = out->rtp_ts;
        n->audio_rate_hz = out->rate_hz ? out->rate_hz : 48000;
        n->audio_valid = 1;
        n->audio_from_frames = 0;
        /* The added 0.5 rounds to the nearest Hz: 47.9996 kHz gives 48000. */
        n->r2n_rate_hz = (int32_t)(vntp_r2n_freq_khz(&r2n) * 1000.0 + 0.5);
        n->audio_target_ms = target;
        n->audio_buffered_ms = buffered;
        n->audio_refill = refill ? 1u : 0u;
        vntp_mutex_unlock(s->snap_lock);
    }
    return 1;
}

/* Copies as many bytes as both sides know: a shorter dst gets the start, a longer one is padded
   with zeros. -6 means the session has no snapshot lock. */
int32_t vntp_get_sync_snapshot(vntp_session_s *s, vntp_sync_snapshot_s *dst, size_t len)
{
    if (!s || !dst || len == 0) return -1;
    if (!s->snap_lock) return -6;
    vntp_sync_snapshot_s copy;
    vntp_mutex_lock(s->snap_lock);
    copy = s->snap;
    vntp_mutex_unlock(s->snap_lock);
    size_t n = len < sizeof copy ? len : sizeof copy;
    memcpy(dst, &copy, n);
    if (len > sizeof copy) memset((uint8_t *)dst + sizeof copy, 0, len - sizeof copy);
    return 0;
}

typedef struct counters_task_s {
    const vntp_session_s *s;
    vntp_session_counters_s *out;
} counters_task_s;

/* On the session's queue: its own counters are stable there, the others are read atomically. */
static void copy_counters(void *u)
{
    counters_task_s *t = u;
    _Static_assert(sizeof(vntp_session_counters_s) % 8 == 0, "counters are 64-bit words");
    const uint64_t *src = (const uint64_t *)&t->s->c;
    uint64_t *dst = (uint64_t *)t->out;
    for (size_t i = 0; i < sizeof(vntp_session_counters_s) / 8; i++)
        dst[i] = __atomic_load_n(&src[i], __ATOMIC_RELAXED);
}

void vntp_session_get_counters(vntp_session_s *s, vntp_session_counters_s *out)
{
    if (!s || !out) return;
    counters_task_s t = {s, out};
    /* Without a queue, or when the queue refuses the task, the copy runs on the caller's thread. */
    if (!s->tq || vntp_tq_invoke(s->tq, copy_counters, &t) != VNTP_OK) copy_counters(&t);
}
