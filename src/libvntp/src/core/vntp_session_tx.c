/* Send role: frames to RTP toward the configured remote, sender reports, send history, and the
 * receiver's feedback (key-frame requests, NACK resends) on the "vntp-send" queue. */
#include "core/vntp_session.h"

#define VNTP_LOG_SRC "src/core/vntp_session"
#include "core/vntp_log.h"

#include <stdlib.h>
#include <string.h>

#include "cc/vntp_acked_bitrate.h"
#include "cc/vntp_delay_bwe.h"
#include "cc/vntp_loss_bwe.h"
#include "cc/vntp_twcc_adapter.h"
#include "rtp/vntp_rtcp.h"
#include "rtp/vntp_rtp.h"
#include "send/vntp_packetizer.h"

#define SR_INTERVAL_US 1000000
#define KF_CB_GUARD_US 300000
#define CAPTURE_EXT_EXTRA 8 /* header bytes the capture-time extension adds to the first packet */

#define CC_MAX_RESULTS 1024

typedef struct vntp_cc_s {
    vntp_twcc_adapter_s adapter;
    vntp_acked_bitrate_s acked;
    vntp_delay_bwe_s delay;
    vntp_loss_bwe_s loss;
    vntp_twcc_status_s status[CC_MAX_RESULTS];
    vntp_pkt_result_s results[CC_MAX_RESULTS];
} vntp_cc_s;

static void report_target(vntp_session_s *s, int64_t bps)
{
    if (!s->cfg.on_target_bitrate) return;
    uint32_t v = bps <= 0 ? 0 : bps > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)bps;
    s->cfg.on_target_bitrate(s->cfg.on_target_bitrate_user, v, 0);
}

int vntp_send_cc_build(vntp_session_s *s)
{
    s->cc = calloc(1, sizeof *s->cc);
    s->cc_lock = s->cc ? vntp_mutex_create() : NULL;
    if (!s->cc || !s->cc_lock) {
        free(s->cc);
        s->cc = NULL;
        VNTP_LOGW("send_tq/pacer 部分创建失败 → 发送降级为直发（无 pacing/CC）");
        return -1;
    }
    vntp_cc_s *cc = s->cc;
    vntp_twcc_adapter_init(&cc->adapter);
    vntp_acked_bitrate_init(&cc->acked);
    vntp_delay_bwe_init(&cc->delay);
    vntp_delay_bwe_set_beta(&cc->delay, s->cfg.aimd_beta_pct);
    vntp_delay_bwe_set_increase_gain(&cc->delay, s->cfg.aimd_gain_pct);
    vntp_delay_bwe_set_min_bitrate(&cc->delay, s->der.cc_min_bps);
    vntp_delay_bwe_set_start_bitrate(&cc->delay, s->der.cc_start_bps);
    vntp_loss_bwe_init(&cc->loss);
    vntp_loss_bwe_set_min_max(&cc->loss, s->der.cc_min_bps, s->der.cc_max_bps);
    s->cc_target_bps = vntp_delay_bwe_target_bps(&cc->delay);
    VNTP_LOGI(
        "cc: 起流首次下发编码器目标 %lld kbps（= BWE 起始值）—— 集成层应据此设编码器**初值**，别用自己的配置值",
        (long long)(s->cc_target_bps / 1000));
    report_target(s, s->cc_target_bps);
    return 0;
}

void vntp_send_cc_destroy(vntp_session_s *s)
{
    free(s->cc);
    s->cc = NULL;
    if (s->cc_lock) vntp_mutex_destroy(s->cc_lock);
    s->cc_lock = NULL;
}

/* One transport-wide feedback message: acknowledged rate, delay- and loss-based estimates. */
static void on_twcc_feedback(vntp_session_s *s, const uint8_t *pkt, size_t len, int64_t now)
{
    if (!s->cc) return;
    vntp_cc_s *cc = s->cc;
    uint32_t sender = 0, media = 0;
    uint16_t base = 0;
    uint8_t fbc = 0;
    int64_t ref = 0;
    vntp_mutex_lock(s->cc_lock);
    int n = vntp_rtcp_parse_twcc(pkt, len, &sender, &media, &base, &fbc, &ref, cc->status, CC_MAX_RESULTS);
    size_t count = 0;
    int64_t in_flight = 0, target = s->cc_target_bps, before = s->cc_target_bps;
    if (n > 0 &&
        vntp_twcc_on_feedback(&cc->adapter, now, ref, cc->status, (size_t)n, cc->results, CC_MAX_RESULTS,
                              &count, &in_flight) >= 0 &&
        count > 0) {
        s->c.twcc_fb_received++;
        for (size_t i = 0; i < count; i++)
            if (cc->results[i].received)
                vntp_acked_bitrate_incoming(&cc->acked, cc->results[i].recv_us, cc->results[i].send_us,
                                            cc->results[i].size);
        int64_t acked = vntp_acked_bitrate_bps(&cc->acked);
        vntp_delay_bwe_result_s r;
        vntp_delay_bwe_process(&cc->delay, cc->results, count, now, acked, -1, 0, &r);
        if (acked >= 0) vntp_loss_bwe_set_acked(&cc->loss, acked);
        vntp_loss_bwe_update(&cc->loss, cc->results, count, vntp_delay_bwe_target_bps(&cc->delay), 0);
        int32_t state = 3;
        target = vntp_loss_bwe_result(&cc->loss, &state);
        if (target > s->der.cc_max_bps) target = s->der.cc_max_bps;
        if (target < s->der.cc_min_bps) target = s->der.cc_min_bps;
        s->cc_target_bps = target;
    }
    vntp_mutex_unlock(s->cc_lock);
    if (target != before) report_target(s, target);
}

static int build_rtp(uint8_t *buf, size_t cap, uint8_t pt, uint16_t seq, uint32_t ts, uint32_t ssrc,
                     uint16_t twseq, int64_t capture_us, int marker, const uint8_t *payload, size_t len)
{
    vntp_rtp_header_s h;
    memset(&h, 0, sizeof h);
    h.payload_type = pt;
    h.sequence = seq;
    h.timestamp = ts;
    h.ssrc = ssrc;
    h.marker = (uint32_t)(marker != 0);
    vntp_rtp_ext_elem_s e[2];
    size_t ne = 0;
    vntp_rtp_ext_set_twseq(&e[ne++], twseq);
    if (capture_us > 0)
        vntp_rtp_ext_set_abs_capture_time(&e[ne++], vntp_rtcp_ntp_from_wallclock_us(capture_us), NULL);
    int hl = vntp_rtp_write_header_exts(buf, cap, &h, e, ne);
    if (hl < 0 || (size_t)hl + len > cap || (size_t)hl + len > VNTP_DGRAM_MAX) return -1;
    memcpy(buf + hl, payload, len);
    return hl + (int)len;
}

static void egress(vntp_session_s *s, const uint8_t *pkt, size_t len, uint16_t seq, int video, uint16_t twseq)
{
    if (len < 1 || len > 1600) return;
    int r = vntp_sendto_counted(s, s->cfg.remote_ip, s->cfg.remote_port, pkt, len);
    int64_t now = vntp_plat_now_us();
    if (video && s->hist_v) vntp_send_history_put(s->hist_v, seq, pkt, (uint32_t)len, (uint64_t)now);
    if (r < 0) return;
    if (s->cc) {
        int64_t in_flight = 0;
        vntp_mutex_lock(s->cc_lock);
        vntp_twcc_add_sent(&s->cc->adapter, twseq, now, (int64_t)len, !video, -1, 0, 0, &in_flight);
        vntp_mutex_unlock(s->cc_lock);
    }
    __atomic_add_fetch(&s->c.tx_packets, 1, __ATOMIC_RELAXED);
    __atomic_add_fetch(&s->c.tx_bytes, len, __ATOMIC_RELAXED);
}

static void send_sr_if_due(vntp_session_s *s, int audio, uint32_t rtp_ts, int64_t capture_us)
{
    int64_t now = vntp_plat_now_us();
    if (s->last_sr_us[audio] && now - s->last_sr_us[audio] < SR_INTERVAL_US) return;
    s->last_sr_us[audio] = now;
    int64_t wall = vntp_plat_wallclock_us();
    int64_t cap_ms = capture_us > 0 ? capture_us / 1000 : wall / 1000;
    int64_t rate = audio ? (int64_t)s->cfg.audio_clock_hz / 1000 : 90;
    vntp_rtcp_sr_s sr;
    memset(&sr, 0, sizeof sr);
    sr.ssrc = audio ? s->cfg.audio_ssrc : s->cfg.video_ssrc;
    sr.ntp = vntp_rtcp_ntp_from_wallclock_us(wall);
    sr.rtp_ts = rtp_ts + (uint32_t)(rate * (wall / 1000 - cap_ms));
    uint8_t buf[128];
    int n = vntp_rtcp_write_sr(buf, sizeof buf, &sr, NULL, 0);
    if (n <= 0) return;
    int k = vntp_rtcp_write_sdes(buf + n, sizeof buf - (size_t)n, sr.ssrc, "vntp", 4);
    if (k > 0) n += k;
    if (vntp_sendto_counted(s, s->cfg.remote_ip, s->cfg.remote_port, buf, (size_t)n) >= 0)
        __atomic_add_fetch(&s->c.tx_sr, 1, __ATOMIC_RELAXED);
}

static int32_t send_video(vntp_session_s *s, const uint8_t *data, uint32_t size, uint32_t ts,
                          int64_t capture_us)
{
    uint32_t header = 20 + (capture_us > 0 ? CAPTURE_EXT_EXTRA : 0);
    if (s->cfg.mtu <= header + 2) return -2;
    uint32_t budget = s->cfg.mtu - 20;
    vntp_pktz_s pz;
    uint32_t first_red = capture_us > 0 ? CAPTURE_EXT_EXTRA : 0;
    if (vntp_pktz_init(&pz, (uint8_t)s->cfg.video_pt, data, size, budget, first_red, 0, first_red) < 0) {
        VNTP_LOGW("packetizer: 丢弃畸形帧 (size=%u)", size);
        vntp_pktz_free(&pz);
        return 0;
    }
    uint8_t payload[VNTP_DGRAM_MAX], pkt[VNTP_DGRAM_MAX];
    size_t plen = 0;
    int first = 0, last = 0, idx = 0;
    int32_t rc = 0;
    while (vntp_pktz_next(&pz, payload, sizeof payload, &plen, &first, &last) == 1) {
        int n = build_rtp(pkt, sizeof pkt, (uint8_t)s->cfg.video_pt, s->seq_v, ts, s->cfg.video_ssrc,
                          s->twseq, idx == 0 ? capture_us : 0, last, payload, plen);
        if (n < 0) {
            rc = -2;
            break;
        }
        egress(s, pkt, (size_t)n, s->seq_v, 1, s->twseq);
        s->seq_v++;
        s->twseq++;
        idx++;
    }
    vntp_pktz_free(&pz);
    return rc;
}

static int32_t send_plain(vntp_session_s *s, uint8_t pt, uint32_t ssrc, uint16_t *seq, const uint8_t *data,
                          uint32_t size, uint32_t ts, int64_t capture_us)
{
    uint32_t header = 20 + (capture_us > 0 ? CAPTURE_EXT_EXTRA : 0);
    if (s->cfg.mtu <= header) return -2;
    uint32_t chunk = s->cfg.mtu - header;
    uint8_t pkt[VNTP_DGRAM_MAX];
    uint32_t off = 0;
    do {
        uint32_t n = size - off < chunk ? size - off : chunk;
        int last = off + n >= size;
        int len = build_rtp(pkt, sizeof pkt, pt, *seq, ts, ssrc, s->twseq, off == 0 ? capture_us : 0, last,
                            data + off, n);
        if (len < 0) return -2;
        egress(s, pkt, (size_t)len, *seq, 0, s->twseq);
        (*seq)++;
        s->twseq++;
        off += n;
    } while (off < size);
    return 0;
}

int32_t vntp_send_encoded_frame(vntp_session_s *s, int32_t kind, const uint8_t *data, uint32_t size,
                                uint32_t rtp_ts, int64_t capture_us, int64_t ignored, int32_t keyframe)
{
    (void)ignored;
    (void)keyframe;
    if (!s || !data) return -1;
    if (s->cfg.role != 0) return -2;
    int32_t r;
    if (kind == 0) {
        send_sr_if_due(s, 0, rtp_ts, capture_us);
        r = send_video(s, data, size, rtp_ts, capture_us);
    } else if (kind == 1) {
        send_sr_if_due(s, 1, rtp_ts, capture_us);
        r = send_plain(s, VNTP_PT_AAC, s->cfg.audio_ssrc, &s->seq_a, data, size, rtp_ts, capture_us);
    } else {
        r = send_plain(s, (uint8_t)s->cfg.video_pt, s->cfg.video_ssrc, &s->seq_v, data, size, rtp_ts,
                       capture_us);
    }
    if (r == 0) __atomic_add_fetch(&s->c.tx_frames, 1, __ATOMIC_RELAXED);
    return r;
}

typedef struct kf_cb_task_s {
    vntp_session_s *s;
    vntp_keyframe_cb cb;
    void *user;
} kf_cb_task_s;

static void kf_cb_run(void *u)
{
    kf_cb_task_s *t = u;
    t->s->kf_cb = t->cb;
    t->s->kf_user = t->user;
    free(t);
}

int32_t vntp_set_keyframe_cb(vntp_session_s *s, vntp_keyframe_cb cb, void *user)
{
    if (!s) return -1;
    kf_cb_task_s *t = malloc(sizeof *t);
    if (!t) return -3;
    t->s = s;
    t->cb = cb;
    t->user = user;
    if (s->tq && s->flag) {
        if (vntp_tq_post_safe(s->tq, s->flag, kf_cb_run, free, t) != VNTP_OK) return -3;
    } else {
        kf_cb_run(t);
    }
    return 0;
}

/* ---- feedback ------------------------------------------------------------------------------ */

static void on_kfr(vntp_session_s *s, int64_t now)
{
    if (s->last_kf_cb_us && now - s->last_kf_cb_us < KF_CB_GUARD_US) {
        s->c.fb_kfr_suppressed++;
        return;
    }
    s->last_kf_cb_us = now;
    s->c.fb_kfr_delivered++;
    if (s->kf_cb) s->kf_cb(s->kf_user, 0, 1, now);
}

static void resend(vntp_session_s *s, uint16_t seq, int64_t now)
{
    if (!s->hist_v) return;
    uint8_t pkt[VNTP_DGRAM_MAX];
    uint32_t n = vntp_send_history_get_for_resend(s->hist_v, seq, pkt, sizeof pkt, (uint64_t)now);
    if (n == 0) {
        uint32_t why = vntp_send_history_last_reject(s->hist_v);
        s->c.tx_resend_rejected[why < 5 ? why : 0]++;
        return;
    }
    if (vntp_sendto_counted(s, s->cfg.remote_ip, s->cfg.remote_port, pkt, n) < 0) {
        /* A failed send must not leave the packet marked pending: later requests would be refused. */
        vntp_send_history_cancel_pending(s->hist_v, seq);
        return;
    }
    vntp_send_history_mark_sent(s->hist_v, seq, (uint64_t)now);
    s->c.tx_resent++;
}

typedef struct fb_ctx_s {
    vntp_session_s *s;
    int64_t now;
} fb_ctx_s;

static void on_fb_packet(void *ctx, const uint8_t *pkt, size_t len, const vntp_rtcp_common_s *hdr)
{
    fb_ctx_s *c = ctx;
    vntp_session_s *s = c->s;
    uint32_t sender = 0, media = 0;
    if (hdr->pt == VNTP_RTCP_PSFB && hdr->count == 1) {
        if (vntp_rtcp_parse_pli(pkt, len, &sender, &media) == VNTP_OK && media == s->cfg.video_ssrc)
            on_kfr(s, c->now);
    } else if (hdr->pt == VNTP_RTCP_PSFB && hdr->count == 4) {
        uint8_t seq = 0;
        if (vntp_rtcp_parse_fir(pkt, len, &sender, &media, &seq) == VNTP_OK && media == s->cfg.video_ssrc)
            on_kfr(s, c->now);
    } else if (hdr->pt == VNTP_RTCP_RTPFB && hdr->count == 15) {
        on_twcc_feedback(s, pkt, len, c->now);
    } else if (hdr->pt == VNTP_RTCP_RTPFB && hdr->count == 1) {
        uint16_t seqs[512];
        int k = vntp_rtcp_parse_nack(pkt, len, &sender, &media, seqs, 512);
        if (k > 0 && media == s->cfg.video_ssrc)
            for (int i = 0; i < k; i++) resend(s, seqs[i], c->now);
    }
}

void vntp_on_feedback(void *task)
{
    vntp_rx_task_s *t = task;
    vntp_session_s *s = t->s;
    /* Feedback counts only from the receiver this session sends to. */
    if (strcmp(t->ip, s->cfg.remote_ip) != 0 || t->port != s->cfg.remote_port) {
        s->c.fb_foreign_peer++;
    } else if (vntp_rtcp_is_rtcp(t->data, (size_t)t->len)) {
        fb_ctx_s c = {s, t->recv_us};
        vntp_rtcp_walk_compound(t->data, (size_t)t->len, on_fb_packet, &c);
    }
    free(t);
}
