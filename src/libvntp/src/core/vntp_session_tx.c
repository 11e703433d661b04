/* Send role: frames to RTP toward the configured remote, sender reports, send history, and the
 * receiver's feedback (key-frame requests, NACK resends) on the "vntp-send" queue. */
#include "core/vntp_session.h"

#define VNTP_LOG_SRC "src/core/vntp_session"
#include "core/vntp_log.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "cc/vntp_acked_bitrate.h"
#include "cc/vntp_alr_detector.h"
#include "cc/vntp_bitrate_adjuster.h"
#include "cc/vntp_delay_bwe.h"
#include "cc/vntp_loss_bwe.h"
#include "cc/vntp_pacer.h"
#include "cc/vntp_probe_bitrate_estimator.h"
#include "cc/vntp_probe_controller.h"
#include "cc/vntp_twcc_adapter.h"
#include "fec/vntp_fec_config.h"
#include "recv/vntp_h26x_ps.h"
#include "rtp/vntp_rtcp.h"
#include "rtp/vntp_rtp.h"
#include "send/vntp_packetizer.h"

/* Spacing is kept per stream: send_sr_if_due holds one last-sent time for video and one for audio,
   so each stream reports on its own second. */
#define SR_INTERVAL_US 1000000
#define KF_CB_GUARD_US 300000
/* The transport sequence element takes 3 bytes, padded to 4. Adding the 9 bytes of the
   capture-time element gives 12, which needs no padding. The header therefore grows from 12 + 4 +
   4 = 20 to 12 + 4 + 12 = 28 bytes. */
#define CAPTURE_EXT_EXTRA 8 /* header bytes the capture-time extension adds to the first packet */

/* Caps the statuses taken from one feedback message and sizes both scratch arrays in vntp_cc_s. */
#define CC_MAX_RESULTS 1024
#define CC_FLOOR_BPS 5000         /* a stale back-off never goes below this */
#define STALE_FEEDBACK_US 3000000 /* feedback about packets older than this is stale */
#define STALE_BACKOFF_US 1000000  /* at most one stale back-off per second */
#define LOSS_GRACE_US 2000000     /* before the loss estimate, the delay estimate cannot lower */
#define FLOOR_MSG_MS 10000
#define FEC_MAX_OUT 48
#define FEC_MIN_MTU 100

/* Report-block loss aggregation over the streams of one kind. */
typedef struct rb_loss_s {
    /* Last cumulative figures per SSRC. Report blocks carry running totals, so a loss rate needs
       the difference from the previous report, and the first report of an SSRC only fills its
       slot. */
    struct {
        uint32_t ssrc, ext_max;
        int32_t cum_lost;
        int valid;
    } slot[4];
    /* Carry-over from reports too small to judge by themselves; it is cleared once at least 20
       packets have come together. */
    int64_t acc_packets, acc_lost;
    uint8_t fraction_lost; /* 1/256 */
    int known;
} rb_loss_s;

/* Congestion and protection state of one sending session. Once the session runs, cc_lock guards
   it, because the send queue handles feedback while the sending thread records frames and, in the
   direct mode, packets. */
typedef struct vntp_cc_s {
    vntp_twcc_adapter_s adapter;
    vntp_acked_bitrate_s acked;
    vntp_delay_bwe_s delay;
    vntp_loss_bwe_s loss;
    vntp_alr_s alr;     /* application-limited periods: bytes sent against the target */
    vntp_probe_s probe; /* probe clusters for the pacer */
    vntp_pbe_s pbe;     /* what the clusters measured */
    int fb_seen;
    /* Scratch space for one feedback message, filled and read under one hold of cc_lock. Nothing
       in the two arrays carries over to the next message. */
    vntp_twcc_status_s status[CC_MAX_RESULTS];
    vntp_pkt_result_s results[CC_MAX_RESULTS];
    /* protection control: the sending thread feeds the rates, the feedback task reads them */
    vntp_fec_ctrl_s fec;
    vntp_rate_stats_s r_media, r_nack, r_fec, r_frames;
    vntp_rate_stats_s r_audio, r_overhead; /* audio sent; packetization bytes beyond the frames */
    int64_t audio_warn_ms;                 /* last audio-share warning, 0 none */
    int rates_ok;
    /* FEC parameters wait here between the feedback step that computes them and protect, which
       hands them to the FlexFEC sender before the next video packet. A newer pair overwrites one
       not yet picked up. */
    vntp_fec_params_s pend_delta, pend_key;
    int has_pend;
    rb_loss_s rb_video;
    /* The latest raw sample. NACK handling and protection use it directly, while the delay
       estimator gets the smoothed value from rttf. */
    int64_t rtt_us;   /* from report blocks, 0 until measured */
    int64_t remb_cap; /* 0: none */
    vntp_rtt_filter_s rttf; /* report-block round trips, smoothed for the delay estimator */
    int64_t cc_rtt_us;      /* the congestion step's round trip, 0 none */
    int64_t lo_bps;         /* lower bound: the configured one, raised by the encoder floor */
    /* Set by the first feedback that could be matched to sent packets, and starts the
       LOSS_GRACE_US period. fb_seen is different: it is set by the first feedback that parses,
       matched or not. */
    int64_t first_fb_us;    /* 0: none yet */
    int64_t last_stale_us;  /* last stale-feedback back-off, 0 none */
    int32_t loss_state;     /* the loss-based state as last used */
    int32_t delay_state;
    int32_t loss_ready;
    int64_t loss_bps;
    int lw_known; /* transport-wide loss window over the feedback */
    /* Unwrapped transport sequence numbers: lw_base is the base of the last feedback, lw_next the
       first number not counted yet. */
    int64_t lw_base, lw_next;
    vntp_loss_window_s lw;
    int floor_unreachable;
    int64_t floor_msg_ms; /* last reachability message, 0 none */
    vntp_badj_s badj;     /* with badj_enable */
    /* Set once badj has been initialised; its use and its destruction both depend on it. */
    int badj_on;
} vntp_cc_s;

static void pace_run(vntp_session_s *s);

static uint32_t clamp_u32(int64_t v) { return v <= 0 ? 0 : v > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)v; }

/* Call this without cc_lock held: the application may call vntp_suggest_max_frame_bytes from the
   callback, and that takes cc_lock itself. */
static void report_target(vntp_session_s *s, int64_t bps, uint32_t spare)
{
    if (!s->cfg.on_target_bitrate) return;
    uint32_t v = bps <= 0 ? 0 : bps > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)bps;
    s->cfg.on_target_bitrate(s->cfg.on_target_bitrate_user, v, spare);
}

#define PROBE_MAX 8

/* Probe clusters the controller asked for, handed to the pacer (send queue, outside cc_lock). */
static void create_clusters(vntp_session_s *s, const vntp_probe_cluster_cfg_s *c, int32_t n, const char *why,
                            int64_t now)
{
    /* The configurations are copies filled in under cc_lock by the probe controller. The pacer
       gets them after the lock is released, since its send path through egress takes cc_lock
       again. */
    for (int32_t i = 0; i < n; i++) {
        vntp_pacer_create_probe_cluster(s->pacer, c[i].id, c[i].target_bps, c[i].target_duration_us,
                                        c[i].min_probe_delta_us, c[i].target_probe_count, now);
        VNTP_LOGI("probe[%s]: cluster id=%d target=%lld bps count=%d dur=%lldus delta=%lldus -> pacer", why,
                  c[i].id, (long long)c[i].target_bps, c[i].target_probe_count,
                  (long long)c[i].target_duration_us, (long long)c[i].min_probe_delta_us);
    }
}

/* The network is there: the controller's initial probes for the bounds. Under cc_lock. */
static int32_t initial_probes(vntp_session_s *s, int64_t now, vntp_probe_cluster_cfg_s *c, int32_t cap)
{
    vntp_cc_s *cc = s->cc;
    /* The probing ceiling is the configured maximum, cut by the receiver's cap and then raised to
       the lower bound. With a maximum of 8 Mbit/s, a cap of 3 Mbit/s and a lower bound of 300
       kbit/s, it is 3 Mbit/s. */
    int64_t hi = s->der.cc_max_bps;
    if (cc->remb_cap > 0 && cc->remb_cap < hi) hi = cc->remb_cap;
    if (hi < cc->lo_bps) hi = cc->lo_bps;
    /* Both calls may yield clusters. The second appends behind the first and gets just the
       remaining room, so together they stay within cap. */
    int32_t n = vntp_probe_on_network_availability(&cc->probe, 1, now, c, cap);
    n += vntp_probe_set_bitrates(&cc->probe, cc->lo_bps, s->der.cc_start_bps, hi, now, c + n, cap - n);
    return n;
}

/* Builds the congestion state before the pacer. On failure cc and cc_lock are both NULL;
   vntp_send_pacer_build then leaves pacing off, and packets go straight from emit to egress. */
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
    /* The start rate becomes the first target: it is read back below into cc_target_bps, so it
       also sets the first rate reported to the encoder and the pacer's first rate. */
    vntp_delay_bwe_set_start_bitrate(&cc->delay, s->der.cc_start_bps);
    vntp_loss_bwe_init(&cc->loss);
    vntp_loss_bwe_set_min_max(&cc->loss, s->der.cc_min_bps, s->der.cc_max_bps);
    cc->lo_bps = s->der.cc_min_bps;
    cc->loss_state = VNTP_LOSS_DELAY_BASED;
    /* -1 stands for no loss-based estimate; feedback that matches no sent packet puts it back to
       -1. */
    cc->loss_bps = -1;
    vntp_rtt_filter_init(&cc->rttf);
    vntp_alr_init(&cc->alr);
    vntp_probe_init(&cc->probe);
    vntp_pbe_init(&cc->pbe);
    if (s->cfg.alr_probing) {
        vntp_probe_set_alr_probing(&cc->probe, 1);
        VNTP_LOGI(
            "cc: 周期 ALR 探测已开（padding=%d rtx=%s）—— 拥塞控制现在能在稳态往 acked 之上探；三者缺一即近乎无效",
            s->cfg.pacer_padding, s->der.rtx_enabled ? "就绪" : "**未就绪**");
    }
    if (s->cfg.badj_enable) {
        /* Percent to factor: 80 becomes 0.80. */
        int32_t lo = s->der.badj_min_pct, hi = s->der.badj_max_pct;
        if (vntp_badj_init(&cc->badj, (float)lo / 100.0f, (float)hi / 100.0f) == 0) {
            cc->badj_on = 1;
            VNTP_LOGI("badj: 编码器超调补偿已开 min=%d%% max=%d%%%s", lo, hi,
                      hi >= 100 ? "（只治超调，不惩罚欠调）" : "");
        } else {
            VNTP_LOGW("badj: 初始化失败 → 保持关闭（码率原样下发）");
        }
    }
    /* A starting resolution, replaced by key_frame_prep as soon as a key frame's SPS gives the
       real one. */
    vntp_fec_ctrl_init(&cc->fec, 704, 576);
    /* Windows of 1000 ms. The scale 8000 turns bytes per millisecond into bits per second, and
       1000 turns frames per millisecond into frames per second. The chain stops at the first
       failure, leaving later entries zeroed by calloc, so users of the rates must check rates_ok
       first. */
    cc->rates_ok = vntp_rate_stats_init(&cc->r_media, 1000, 8000.0f) == 0 &&
                   vntp_rate_stats_init(&cc->r_nack, 1000, 8000.0f) == 0 &&
                   vntp_rate_stats_init(&cc->r_fec, 1000, 8000.0f) == 0 &&
                   vntp_rate_stats_init(&cc->r_frames, 1000, 1000.0f) == 0 &&
                   vntp_rate_stats_init(&cc->r_audio, 1000, 8000.0f) == 0 &&
                   vntp_rate_stats_init(&cc->r_overhead, 1000, 8000.0f) == 0;
    if (!cc->rates_ok) VNTP_LOGW("发送码率三档桶创建失败 → FEC 保护率实测输入降级为 0");
    s->cc_target_bps = vntp_delay_bwe_target_bps(&cc->delay);
    vntp_alr_set_estimated_bitrate(&cc->alr, s->cc_target_bps);
    VNTP_LOGI(
        "cc: 起流首次下发编码器目标 %lld kbps（= BWE 起始值）—— 集成层应据此设编码器**初值**，别用自己的配置值",
        (long long)(s->cc_target_bps / 1000));
    /* Remembered as already reported, so the first feedback step compares against it and calls the
       application again just when something changed. */
    s->enc_reported_bps = s->cc_target_bps;
    report_target(s, s->cc_target_bps, 0);
    if (s->cfg.rtx_rate_limit) {
        s->rtx_rl = vntp_rate_limiter_create(500);
        if (s->rtx_rl) vntp_rate_limiter_set_max_rate(s->rtx_rl, clamp_u32(s->cc_target_bps));
    }
    return 0;
}

/* The pacer goes first, since its callback leads into egress, which uses cc and cc_lock. The lock
   goes last, after the state it guards. */
void vntp_send_cc_destroy(vntp_session_s *s)
{
    /* The send queue is gone by now: nothing runs the pacer any more. */
    VNTP_SESSION_DROP(s->pacer, vntp_pacer_destroy);
    s->pacing = 0;
    VNTP_SESSION_DROP(s->rtx_rl, vntp_rate_limiter_destroy);
    if (s->cc) {
        vntp_rate_stats_destroy(&s->cc->r_media);
        vntp_rate_stats_destroy(&s->cc->r_nack);
        vntp_rate_stats_destroy(&s->cc->r_fec);
        vntp_rate_stats_destroy(&s->cc->r_frames);
        vntp_rate_stats_destroy(&s->cc->r_audio);
        vntp_rate_stats_destroy(&s->cc->r_overhead);
        if (s->cc->badj_on) vntp_badj_destroy(&s->cc->badj);
    }
    VNTP_SESSION_DROP(s->cc, free);
    VNTP_SESSION_DROP(s->cc_lock, vntp_mutex_destroy);
}

/* Measured rate clamped to 32 bits, and 0 when the counters could not be created. Callers then see
   no audio, NACK or FEC traffic rather than an error. */
static uint32_t rate_bps(vntp_cc_s *cc, vntp_rate_stats_s *r, int64_t now_ms)
{
    if (!cc->rates_ok) return 0;
    int64_t v = vntp_rate_stats_rate_or_zero(r, now_ms);
    return v <= 0 ? 0 : v > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)v;
}

/* Protection rates for the next packets from the new target, the measured send rates, the
 * reported loss and the round-trip time; the encoder's share of the target and what remains.
 * Under cc_lock. */
static void update_protection(vntp_session_s *s, int64_t target, int64_t now_us)
{
    /* Works down from the target: audio is taken off first, then the packet headers. The FEC
       controller divides what is left, and the final split yields the encoder's rate and the
       protection rate. on_twcc_feedback reads enc_target_bps and spare_bps right afterwards under
       the same lock. */
    vntp_cc_s *cc = s->cc;
    int64_t now_ms = now_us / 1000;
    uint32_t v = rate_bps(cc, &cc->r_media, now_ms), n = rate_bps(cc, &cc->r_nack, now_ms),
             f = rate_bps(cc, &cc->r_fec, now_ms), a = rate_bps(cc, &cc->r_audio, now_ms),
             post = rate_bps(cc, &cc->r_overhead, now_ms);
    float fps = (float)rate_bps(cc, &cc->r_frames, now_ms);
    uint32_t est = target <= 0 ? 0 : target > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)target;
    /* With a target of 2,000,000 and 128,000 of audio, video keeps 1,872,000. With a target of
       150,000, audio plus 64,000 is 192,000, which does not fit, so video gets the 64,000 floor.
       The sum is formed in 64 bits so that it cannot wrap. */
    if (est && a) {
        /* Audio goes first; video keeps a floor of 64 kbit/s. */
        if ((uint64_t)a + 64000u < est) {
            est -= a;
        } else {
            /* This branch can be taken at every feedback, so the warning is limited to one per 10
               seconds. */
            if (!cc->audio_warn_ms || now_ms - cc->audio_warn_ms >= 10000) {
                cc->audio_warn_ms = now_ms;
                VNTP_LOGW(
                    "音频占用 %u kbps 已接近/超过 BWE 目标 %u kbps ⇒ 视频只能拿地板 %u kbps。修法: 降 AAC "
                    "码率或降 audio_red_redundancy（RED 每加一级就多占一倍音频带宽）—— 光让视频让路解决不了",
                    a / 1000, est / 1000, 64u);
            }
            est = 64000;
        }
    }
    /* The 20 bytes are the RTP header with the transport sequence extension. Their share of the
       rate depends on the MTU, because smaller packets need more headers for the same payload. */
    uint32_t ovh = vntp_overhead_rate_bps(est, s->cfg.mtu, 20);
    uint32_t payload = est > ovh ? est - ovh : 0;
    /* Rounds to the nearest millisecond: 1,499 us gives 1 and 1,500 us gives 2. */
    int64_t rtt_ms = (cc->rtt_us + 500) / 1000;
    vntp_fec_params_s d, k;
    uint32_t enc = vntp_fec_ctrl_update(&cc->fec, payload, fps, cc->rb_video.fraction_lost, rtt_ms, now_ms, v,
                                        n, f, &d, &k);
    /* Not applied here: the FlexFEC sender is driven from the egress side, so protect fetches the
       values there. */
    cc->pend_delta = d;
    cc->pend_key = k;
    cc->has_pend = 1;
    vntp_rate_split_in_s in = {est, enc, post, s->cfg.mtu, 20, 20};
    vntp_rate_split_out_s out;
    vntp_media_rate_split(&in, &out);
    if (out.clamped)
        VNTP_LOGW("fec: media_rate=%u > est=%u（RoundUpTo 取整边界）→ prot 钳 0", out.media_rate, est);
    s->enc_target_bps = out.encoder_target;
    s->spare_bps = out.protection_rate;
    VNTP_LOGI(
        "fec: est=%u ovh=%u payload=%u encPre=%u postEnc=%u/%u encOvh=%u media=%u encTgt=%u prot=%u fps=%d "
        "fl=%u rtt=%lldms v/n/f=%u/%u/%u factorD=%d factorK=%d mff=%d",
        est, ovh, payload, enc, post, out.post_encode_overhead, out.encoder_overhead, out.media_rate,
        out.encoder_target, out.protection_rate, (int)fps, cc->rb_video.fraction_lost, (long long)rtt_ms, v,
        n, f, (int)d.fec_rate, (int)k.fec_rate, d.max_fec_frames);
}

/* Audio RED encoder and FlexFEC sender, as the configuration decided. */
void vntp_send_protection_build(vntp_session_s *s)
{
    if (s->cfg.audio_red_pt >= 0) {
        /* Leaves room for the 20-byte RTP header. An MTU of 20 or less would wrap the unsigned
           subtraction, hence the fallback to 1. send_audio_red sets the limit again for each
           frame, because the capture-time extension changes the header size. */
        uint32_t max_pl = s->cfg.mtu > 20 ? s->cfg.mtu - 20u : 1u;
        uint32_t red = vntp_ared_redundancy_from_cfg((uint32_t)s->cfg.audio_red_redundancy);
        s->ared = calloc(1, sizeof *s->ared);
        if (s->ared && vntp_ared_enc_init(s->ared, (uint32_t)s->cfg.audio_red_pt, red, max_pl) == 0) {
            VNTP_LOGI("audio-red: 发送已启用 pt=%d redundancy=%d max_pl=%u", s->cfg.audio_red_pt, (int)red,
                      max_pl);
        } else {
            /* With ared NULL, vntp_send_encoded_frame takes the plain audio path. */
            VNTP_LOGW("audio-red: 发送侧创建失败 → 退回裸 AAC（无冗余）");
            free(s->ared);
            s->ared = NULL;
        }
    }
    if (s->der.fec_kind == VNTP_FEC_DECISION_FLEXFEC03) {
        vntp_flexfec_cfg_s fc;
        memset(&fc, 0, sizeof fc);
        fc.payload_type = (int8_t)s->cfg.flexfec_pt;
        fc.ssrc = s->cfg.flexfec_ssrc;
        fc.protected_ssrc = s->cfg.video_ssrc;
        s->ffs = calloc(1, sizeof *s->ffs);
        /* One output array for the session's lifetime, reused by protect for each finished group
           instead of a large buffer on its stack. */
        s->ffs_out = calloc(FEC_MAX_OUT, sizeof *s->ffs_out);
        if (s->ffs && s->ffs_out && vntp_flexfec_sender_init(s->ffs, &fc) == 0) {
            VNTP_LOGI("fec: FlexFEC-03 发送已启用 pt=%d ssrc=0x%08x 保护 ssrc=0x%08x overhead=%u",
                      s->cfg.flexfec_pt, s->cfg.flexfec_ssrc, s->cfg.video_ssrc,
                      vntp_flexfec_sender_max_overhead(s->ffs));
        } else {
            VNTP_LOGE("flexfec sender 创建失败 → FEC 发送降级关闭");
            vntp_send_protection_destroy(s);
        }
    }
}

void vntp_send_protection_destroy(vntp_session_s *s)
{
    /* First what the sender holds inside, then the memory of the sender itself. */
    if (s->ffs) vntp_flexfec_sender_destroy(s->ffs);
    VNTP_SESSION_DROP(s->ffs, free);
    VNTP_SESSION_DROP(s->ffs_out, free);
    VNTP_SESSION_DROP(s->ared, free);
}

/* Receiver reports: the video loss fraction for protection, and the round-trip time. */
static void rb_loss_aggregate(rb_loss_s *a, const vntp_rtcp_rb_s *b, int nb, const uint32_t *ssrcs, int ns)
{
    /* Sums the growth of packets and losses over our own streams and turns it into a fraction of
       256. From sequence 1000 with 10 lost to 1030 with 13 lost is 3 of 30, so 3 * 256 / 30 = 25.
       The previous fraction stands until enough packets have been reported. */
    int64_t pkt_delta = 0, lost_delta = 0;
    for (int i = 0; i < nb; i++) {
        int mine = 0;
        for (int j = 0; j < ns; j++) mine |= b[i].ssrc == ssrcs[j];
        if (!mine) continue;
        int k = -1, free_slot = -1;
        for (int j = 0; j < 4; j++) {
            if (a->slot[j].valid && a->slot[j].ssrc == b[i].ssrc) k = j;
            if (!a->slot[j].valid && free_slot < 0) free_slot = j;
        }
        if (k >= 0) {
            /* Subtracted as 64-bit values, so a receiver that restarts its numbering gives a
               negative difference instead of a huge one, and the check after the loop discards it. */
            pkt_delta += (int64_t)b[i].ext_highest_seq - (int64_t)a->slot[k].ext_max;
            lost_delta += (int64_t)b[i].cumulative_lost - (int64_t)a->slot[k].cum_lost;
        } else if (free_slot >= 0) {
            k = free_slot;
            a->slot[k].valid = 1;
            a->slot[k].ssrc = b[i].ssrc;
        } else {
            /* With the four slots taken by other SSRCs, a new stream is left out. */
            continue;
        }
        a->slot[k].ext_max = b[i].ext_highest_seq;
        a->slot[k].cum_lost = b[i].cumulative_lost;
    }
    /* No progress, or at least as many losses as packets, gives no usable ratio. The slots already
       hold the new totals, so the next report is measured from here and this interval is left out
       of the fraction. */
    if (pkt_delta <= 0 || lost_delta >= pkt_delta) return;
    a->acc_packets += pkt_delta;
    /* Small reports are pooled: 12 packets with 1 lost are only stored, and 10 more with 2 lost
       then give 3 of 22, so 3 * 256 / 22 = 34. */
    if (a->acc_packets < 20) {
        a->acc_lost += lost_delta;
        return;
    }
    int64_t lost = a->acc_lost + lost_delta;
    /* Cumulative loss can fall when duplicates or late packets arrive, so the sum may be negative. */
    if (lost < 0) lost = 0;
    int64_t fl = lost * 256 / a->acc_packets;
    a->fraction_lost = (uint8_t)(fl > 255 ? 255 : fl);
    a->known = 1;
    a->acc_packets = 0;
    a->acc_lost = 0;
}

static void on_rr(vntp_session_s *s, const uint8_t *pkt, size_t len)
{
    uint32_t sender = 0;
    /* 31 is the most an RTCP report can hold, as its count field has five bits. */
    vntp_rtcp_rb_s rb[31];
    int n = vntp_rtcp_parse_rr(pkt, len, &sender, rb, 31);
    if (n < 0) return;
    __atomic_add_fetch(&s->c.rr_received, 1, __ATOMIC_RELAXED);
    if (!s->cc) return;
    uint32_t ssrcs[2] = {s->cfg.video_ssrc, s->cfg.flexfec_ssrc};
    /* With FlexFEC the FEC stream has an SSRC of its own, and its losses count together with those
       of the video. */
    int ns = s->der.fec_kind == VNTP_FEC_DECISION_FLEXFEC03 && s->cfg.flexfec_ssrc ? 2 : 1;
    uint64_t now_ntp = vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us());
    vntp_mutex_lock(s->cc_lock);
    rb_loss_aggregate(&s->cc->rb_video, rb, n, ssrcs, ns);
    int64_t now = vntp_plat_now_us();
    for (int i = 0; i < n; i++) {
        /* The round trip is taken from the video stream's block alone. An lsr of 0 means the
           receiver has not had a sender report yet, so there is nothing to measure from. */
        if (rb[i].ssrc != s->cfg.video_ssrc || rb[i].lsr == 0) continue;
        int64_t rtt = vntp_rtcp_rtt_us(rb[i].lsr, rb[i].dlsr, now_ntp);
        if (rtt <= 0) continue;
        s->cc->rtt_us = rtt;
        vntp_rtt_filter_add(&s->cc->rttf, now, rtt);
    }
    vntp_mutex_unlock(s->cc_lock);
}

/* The smallest age of the packets a feedback acknowledges: how long ago each was sent, less how
 * long before the feedback's latest arrival it arrived. -1 without received packets. */
static int64_t feedback_age(const vntp_pkt_result_s *r, size_t n, int64_t now)
{
    /* Receive times come from the receiver's clock, so they are only compared with each other and
       the offset between the clocks cancels out. At 1000 ms, a packet sent at 900 and received at
       950 has age 100 - 10 = 90 if the latest arrival is 960; one sent at 920 and received at 960
       has age 80, and 80 is returned. */
    int64_t latest = INT64_MIN, age = -1;
    for (size_t i = 0; i < n; i++)
        if (r[i].received && r[i].recv_us > latest) latest = r[i].recv_us;
    if (latest == INT64_MIN) return -1;
    for (size_t i = 0; i < n; i++) {
        if (!r[i].received) continue;
        int64_t a = (now - r[i].send_us) - (latest - r[i].recv_us);
        if (age < 0 || a < age) age = a;
    }
    return age < 0 ? 0 : age;
}

/* Transport-wide loss over the statuses no earlier feedback covered. Under cc_lock. */
static void loss_window_feed(vntp_cc_s *cc, uint16_t base, const vntp_twcc_status_s *st, size_t u,
                             int64_t now)
{
    /* Unwraps the 16-bit base around the previous one. After 65530, a base of 4 differs by +10 and
       becomes 65540; a slightly older base gives a negative step instead of a jump forward. */
    int64_t b =
        cc->lw_known ? cc->lw_base + (int16_t)(uint16_t)(base - (uint16_t)cc->lw_base) : (int64_t)base;
    cc->lw_base = b;
    /* Feedback messages may overlap. If numbers up to 109 are counted and a message covers 100 to
       119, counting starts at 110. The first verdict on a packet stands, even if a later message
       reports it as received. */
    int64_t from = cc->lw_known && cc->lw_next > b ? cc->lw_next : b;
    cc->lw_known = 1;
    if (from >= b + (int64_t)u) return;
    uint32_t lost = 0, total = 0;
    for (size_t i = (size_t)(from - b); i < u; i++) {
        total++;
        lost += st[i].received ? 0u : 1u;
    }
    vntp_loss_window_add(&cc->lw, lost, total, now / 1000);
    cc->lw_next = b + (int64_t)u;
}

/* The encoder's minimum after overhead: the lower bound of both estimators rises so that the
 * target minus what packetization and protection take still leaves the floor. Under cc_lock. */
static void apply_encoder_floor(vntp_session_s *s, int64_t target, int64_t encoder, int64_t now)
{
    vntp_cc_s *cc = s->cc;
    /* The difference between target and encoder share is what packetization, protection and audio
       take. With a target of 1,000,000, a share of 800,000 and a floor of 500,000, the lower bound
       must be 200,000 + 500,000 = 700,000, kept between the configured minimum and maximum. */
    int64_t floor = s->cfg.encoder_floor_bps, hi = s->der.cc_max_bps;
    int64_t o = target - encoder > 0 ? target - encoder : 0;
    int64_t need = o + floor;
    int64_t b = need < hi ? need : hi;
    if (b < s->der.cc_min_bps) b = s->der.cc_min_bps;
    int unreachable = need > hi;
    /* Moves within 5 percent of the bound, or 50 kbit/s if that is more, are ignored, so that
       small swings in overhead do not shift the estimators' limits at each feedback. At a bound of
       300,000 the tolerance is 50,000, at 2,000,000 it is 100,000. */
    int64_t tol = cc->lo_bps / 20 > 50000 ? cc->lo_bps / 20 : 50000;
    if (llabs(cc->lo_bps - b) > tol) {
        cc->lo_bps = b;
        /* Both estimators must get the same lower bound, and lo_bps must match it, since the
           target is clamped to lo_bps. The target of the current step is already chosen, so the
           new bound works from the next feedback on. */
        vntp_delay_bwe_set_min_bitrate(&cc->delay, b);
        vntp_loss_bwe_set_min_max(&cc->loss, b, hi);
    }
    if (unreachable == cc->floor_unreachable) return;
    /* The state is updated before the time limit is checked, so a change within 10 seconds of the
       last message goes unlogged but is still tracked. */
    cc->floor_unreachable = unreachable;
    int64_t now_ms = now / 1000;
    if (cc->floor_msg_ms && now_ms - cc->floor_msg_ms < FLOOR_MSG_MS) return;
    cc->floor_msg_ms = now_ms;
    if (unreachable)
        VNTP_LOGW(
            "cc: 编码器实得下限 %d bps 在当前开销 %lld bps 下需要 BWE >= %lld bps，超过上限 %lld bps ⇒ "
            "**达不成**，编码器实际只能拿到约 %lld bps。修法: 降下限、抬 bwe_max、或降音频开销（AAC 码率 / "
            "RED 级数）",
            s->cfg.encoder_floor_bps, (long long)o, (long long)need, (long long)hi, (long long)(hi - o));
    else
        VNTP_LOGI("cc: 编码器实得下限 %d bps 已可达成（当前开销 %lld bps，BWE 下界 %lld bps）",
                  s->cfg.encoder_floor_bps, (long long)o, (long long)cc->lo_bps);
}

/* One transport-wide feedback message: one step of the congestion controller. */
static void on_twcc_feedback(vntp_session_s *s, const uint8_t *pkt, size_t len, int64_t now)
{
    /* Under cc_lock it parses, matches the statuses to sent packets, runs the estimators and picks
       the target and the encoder's share. What touches the pacer, the rate limiter or the
       application waits until the lock is released and works on local copies. */
    if (!s->cc) return;
    vntp_cc_s *cc = s->cc;
    uint32_t sender = 0, media = 0;
    uint16_t base = 0;
    uint8_t fbc = 0;
    int64_t ref = 0;
    vntp_mutex_lock(s->cc_lock);
    int n = vntp_rtcp_parse_twcc(pkt, len, &sender, &media, &base, &fbc, &ref, cc->status, CC_MAX_RESULTS);
    if (n < 1) {
        vntp_mutex_unlock(s->cc_lock);
        return;
    }
    size_t u = (size_t)n < CC_MAX_RESULTS ? (size_t)n : CC_MAX_RESULTS;
    int recv = 0;
    for (size_t i = 0; i < u; i++) recv += cc->status[i].received != 0;
    s->c.twcc_fb_received++;
    /* Clusters from four sources, in the order of the names in why below: first feedback, new
       estimate, recovery after a drop, and the periodic step. They are gathered under the lock and
       created after it. */
    vntp_probe_cluster_cfg_s pc[4][PROBE_MAX];
    int32_t nc[4] = {0, 0, 0, 0};
    /* The first feedback proves the path: the probes at stream start likely went nowhere. */
    if (!cc->fb_seen && s->pacing) {
        vntp_probe_reset(&cc->probe, now);
        nc[0] = initial_probes(s, now, pc[0], PROBE_MAX);
    }
    cc->fb_seen = 1;
    loss_window_feed(cc, base, cc->status, u, now);

    size_t count = 0;
    int64_t in_flight = vntp_twcc_bytes_in_flight(&cc->adapter), acked = -1;
    int64_t target = s->cc_target_bps, before = s->cc_target_bps;
    int64_t pad_bps = s->pad_bps;
    /* Matches the reported numbers with the packets egress and resend registered. A feedback that
       matches nothing changes neither the target nor the reported rates, but the pacer still gets
       its run at the end. */
    int paired = vntp_twcc_on_feedback(&cc->adapter, now, ref, cc->status, u, cc->results, CC_MAX_RESULTS,
                                       &count, &in_flight) > 0 &&
                 count > 0;
    int changed = 0;
    int64_t enc = s->enc_reported_bps;
    uint32_t spare = s->spare_reported_bps;
    if (!paired) {
        cc->loss_bps = -1;
        cc->loss_ready = 0;
        count = 0;
    } else {
        for (size_t i = 0; i < count; i++)
            if (cc->results[i].received)
                vntp_acked_bitrate_incoming(&cc->acked, cc->results[i].recv_us, cc->results[i].send_us,
                                            cc->results[i].size);
        acked = vntp_acked_bitrate_bps(&cc->acked);
        /* The round trip goes in before the delay estimator processes this batch, so that the step
           already works with the new value. */
        int64_t rtt = vntp_rtt_filter_get(&cc->rttf, now);
        if (rtt > 0) {
            vntp_delay_bwe_on_rtt(&cc->delay, rtt);
            cc->cc_rtt_us = rtt;
        }
        /* What the probe clusters measured. */
        for (size_t i = 0; i < count; i++)
            if (cc->results[i].received && cc->results[i].cluster_id != -1)
                vntp_pbe_handle(&cc->pbe, &cc->results[i]);
        int64_t probe = vntp_pbe_fetch_reset(&cc->pbe);
        /* A probe that measured too little must not pull the estimate down: its result is raised
           to 85 percent of the acknowledged rate, but not above the current delay estimate. With
           2,000,000 acknowledged and a delay estimate of 1,500,000, a probe of 1,200,000 counts as
           1,500,000. */
        if (probe >= 0 && acked >= 0) {
            int64_t floor = llround((double)acked * 0.85), d = vntp_delay_bwe_target_bps(&cc->delay);
            if (d < floor) floor = d;
            if (floor > probe) probe = floor;
        }
        vntp_delay_bwe_result_s r;
        /* INT64_MIN is the detector's mark for not being in an application-limited period. */
        int in_alr = vntp_alr_start_time(&cc->alr) != INT64_MIN;
        vntp_delay_bwe_process(&cc->delay, cc->results, count, now, acked, probe, in_alr, &r);
        int64_t d = r.target_bps;
        cc->delay_state = r.state;
        int64_t age = feedback_age(cc->results, count, now);
        int stale = age > STALE_FEEDBACK_US;
        /* The delay estimate comes first because the loss estimator takes it, together with the
           acknowledged rate, as input for the same batch. */
        vntp_loss_bwe_set_acked(&cc->loss, acked);
        vntp_loss_bwe_update(&cc->loss, cc->results, count, d, in_alr);
        int32_t lstate = VNTP_LOSS_DELAY_BASED;
        cc->loss_bps = vntp_loss_bwe_result(&cc->loss, &lstate);
        cc->loss_ready = vntp_loss_bwe_is_ready(&cc->loss);
        if (!cc->first_fb_us) cc->first_fb_us = now;
        /* e is the wanted rate before the limits. Four cases follow: stale feedback, the grace
           period, a ready loss estimate, or the delay estimate alone. */
        int64_t hi = s->der.cc_max_bps, e;
        int grace = 0; /* the delay estimate alone cannot lower the target yet */
        if (stale) {
            /* Feedback about long-gone packets: back off a fifth, once a second. */
            e = target;
            /* 1,000,000 falls to 800,000, and further stale messages within the same second leave
               it there. The lower bound applied further down still holds, so the result can stay
               above CC_FLOOR_BPS. */
            if (e > CC_FLOOR_BPS && (!cc->last_stale_us || now - cc->last_stale_us >= STALE_BACKOFF_US)) {
                e = (int64_t)((double)e * 0.8);
                if (e < CC_FLOOR_BPS) e = CC_FLOOR_BPS;
                cc->last_stale_us = now;
            }
        } else if (!cc->loss_ready && now - cc->first_fb_us < LOSS_GRACE_US) {
            /* In the grace period the target can rise with the delay estimate but is not lowered
               by it. With a target of 1,000,000 and an estimate of 800,000 it stays at 1,000,000;
               once the period has ended, the cap below brings it to 800,000. INT64_MAX means no
               delay estimate. */
            e = d == INT64_MAX ? target : (d > target ? d : target);
            cc->loss_state = VNTP_LOSS_DELAY_BASED;
            grace = 1;
        } else if (cc->loss_ready) {
            e = cc->loss_bps;
            cc->loss_state = lstate;
        } else {
            e = d == INT64_MAX ? hi : d;
            cc->loss_state = VNTP_LOSS_DELAY_BASED;
        }
        /* Outside the grace period the delay estimate caps the result in all cases, so a loss
           estimate cannot lift the target above what the delay allows. */
        int64_t cap = !grace && d < hi ? d : hi;
        target = e < cap ? e : cap;
        if (target < cc->lo_bps) target = cc->lo_bps;
        /* The receiver's cap sits between two clamps to the lower bound. The second one is needed
           because lo_bps may have risen since on_remb stored the cap; the lower bound wins. */
        if (cc->remb_cap > 0 && target > cc->remb_cap) target = cc->remb_cap;
        if (target < cc->lo_bps) target = cc->lo_bps;
        s->cc_target_bps = target;
        if (target > 0) vntp_alr_set_estimated_bitrate(&cc->alr, target);
        int32_t cause = vntp_get_bandwidth_limited_cause(r.state, stale, cc->loss_state);
        /* The probe controller needs the new target and the reason it is limited before it decides
           on further probes. The application-limited start time follows, and the periodic step
           comes last so that it sees both. */
        nc[1] = vntp_probe_set_estimated_bitrate(&cc->probe, target, cause, now, pc[1], PROBE_MAX);
        vntp_probe_set_alr_start_time(&cc->probe, vntp_alr_start_time(&cc->alr));
        if (r.back_to_normal) nc[2] = vntp_probe_request_probe(&cc->probe, now, pc[2], PROBE_MAX);
        nc[3] = vntp_probe_process(&cc->probe, now, pc[3], PROBE_MAX);
        /* Padding runs at the target rate only while the loss estimator is in its increasing
           state, so that the link carries the rate being tested even if the encoder sends less. It
           needs the callback that vntp_send_pacer_build installs with pacer_padding. */
        pad_bps = cc->loss_state == VNTP_LOSS_INCREASING && target > 0 ? target : 0;
        /* The encoder's share: with FlexFEC the split of the target, else the target itself; then
         * the overshoot compensation and the encoder floor. */
        if (s->ffs) update_protection(s, target, now);
        /* Without FlexFEC, or when the split left the encoder nothing, the whole target is the
           encoder's share and no spare rate is reported. */
        int split = s->ffs && s->enc_target_bps > 0;
        int64_t share = split ? (int64_t)s->enc_target_bps : target;
        spare = split ? s->spare_bps : 0;
        enc = share;
        if (cc->badj_on) {
            vntp_badj_set_target_bps(&cc->badj, clamp_u32(share));
            enc = vntp_badj_adjusted_bps(&cc->badj);
        }
        /* The floor works with the share before the overshoot compensation. Otherwise the
           compensation would look like overhead and push the lower bound up. */
        if (s->cfg.encoder_floor_bps > 0) apply_encoder_floor(s, target, share, now);
        changed = enc != s->enc_reported_bps || spare != s->spare_reported_bps;
        s->enc_reported_bps = enc;
        s->spare_reported_bps = spare;
    }
    int64_t rtt_ms = (cc->cc_rtt_us + 500) / 1000;
    VNTP_LOGI("ccfb: fb#%u base=%u status=%d recv=%d paired=%d acked=%lld target=%lld state=%d lready=%d "
              "lbw=%lld lstate=%d inflight=%lld",
              (unsigned)fbc, (unsigned)base, (int)u, recv, (int)count, (long long)acked, (long long)target,
              (int)cc->delay_state, cc->loss_ready,
              (long long)(cc->loss_bps == INT64_MAX ? -1 : cc->loss_bps), (int)cc->loss_state,
              (long long)in_flight);
    vntp_mutex_unlock(s->cc_lock);
    /* Resends follow the target too. Feedback that matched nothing leaves the limit as it is. */
    if (s->rtx_rl && paired) vntp_rate_limiter_set_max_rate(s->rtx_rl, clamp_u32(target));
    if (s->pacing) {
        static const char *const why[4] = {"refb", "further", "bwedrop", "process"};
        for (int k = 0; k < 4; k++) {
            create_clusters(s, pc[k], nc[k], why[k], now);
            /* Clusters from a new estimate are left out of this counter. */
            if (k != 1) s->c.tx_probe_clusters += (uint64_t)nc[k];
        }
        if (nc[2])
            VNTP_LOGI(
                "cc: 码率骤降后已回正常态 ⇒ 发 %d 簇恢复探测（目标 %lld kbps = 骤降前 × 0.85）—— 不再靠 AIMD 加性慢爬（RTT %lld ms 下要几分钟）",
                nc[2], (long long)(pc[2][0].target_bps / 1000), (long long)rtt_ms);
        if (nc[0])
            VNTP_LOGI(
                "cc: 首个反馈到达 ⇒ 重发一轮初始探测（%d 簇）—— 起流时那一轮很可能打进了空气（接收端未连上 / 网卡未就绪时 sendto 直接失败）",
                nc[0]);
    }
    int rates = target != before || pad_bps != s->pad_bps;
    /* The pacer runs at 2.5 times the target, so that a large frame leaves quickly: a target of
       1,000,000 gives 2,500,000. Rates are set before pace_run so that this run already uses them. */
    if (s->pacing && rates) vntp_pacer_set_rates(s->pacer, target * 5 / 2, pad_bps, now);
    s->pad_bps = pad_bps;
    if (s->pacing) pace_run(s);
    /* Reported last and without the lock. A changed target is reported even if the encoder's share
       stayed the same. */
    if (paired && (target != before || changed)) report_target(s, enc, spare);
}

/* Returns the packet length, or -1 if the packet does not fit. The transport sequence element must
   stay first: it then sits at byte 16, after 12 header and 4 extension bytes, where egress and
   resend look for it to write the final number. */
static int build_rtp(uint8_t *buf, size_t cap, uint8_t pt, uint16_t seq, uint32_t ts, uint32_t ssrc,
                     uint16_t twseq, int64_t capture_us, int marker, const uint8_t *payload, size_t len)
{
    vntp_rtp_header_s h;
    vntp_rtp_header_start(&h, pt, seq, ts, ssrc);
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

/* The pacer carries these values through to egress, which picks numbering, history and counters by
   them. EG_AUDIO also covers the opaque data of send_plain, so egress tells the two apart by SSRC. */
enum {
    EG_AUDIO = 0,
    EG_VIDEO = 1,
    EG_FEC = 3,
    EG_PADDING = 4
};

#define PACED_MAX 1600 /* largest packet the pacer takes */
/* Lower limit for the wake-up delay, so that a pacer that is due almost at once does not flood the
   queue with timers. */
#define PACE_MIN_DELAY_US 500

static void egress(vntp_session_s *s, const uint8_t *pkt, size_t len, uint16_t seq, int type, int key,
                   int32_t cluster, int32_t min_probes, int32_t min_bytes);
static void pace_run(vntp_session_s *s);

/* Offers a sent video packet to FlexFEC and sends the FEC packets a finished group yields. */
static void protect(vntp_session_s *s, const uint8_t *pkt, size_t len, int key)
{
    /* Takes over new protection rates, if there are some, before the packet is added. cc_lock must
       be free on entry, which is why egress calls this after its own locked block. */
    if (s->cc) {
        vntp_mutex_lock(s->cc_lock);
        if (s->cc->has_pend) {
            vntp_flexfec_sender_set_params(s->ffs, &s->cc->pend_delta, &s->cc->pend_key);
            s->cc->has_pend = 0;
        }
        vntp_mutex_unlock(s->cc_lock);
    }
    /* The extensions that change on the way are zeroed in a copy, so that the protected bytes do
       not depend on them; the sent packet stays as it is. */
    uint8_t copy[VNTP_DGRAM_MAX];
    memcpy(copy, pkt, len);
    vntp_rtp_zero_mutable_exts(copy, len);
    int marker = len > 1 && (copy[1] & 0x80) != 0;
    /* Up to here the packet was only collected; FEC is fetched once the group is complete. The
       marker bit tells the sender that the frame ends with this packet. */
    if (vntp_flexfec_sender_add(s->ffs, copy, len, key, marker) <= 0) return;
    vntp_fec_rtp_out_s *out = s->ffs_out;
    int64_t now = vntp_plat_now_us();
    int n = vntp_flexfec_sender_get_fec(s->ffs, now / 1000, out, FEC_MAX_OUT);
    if (n < 0) {
        VNTP_LOGW("flexfec: 本组放弃保护（get_fec=-1）");
        return;
    }
    for (int i = 0; i < n; i++) {
        /* 20 bytes or less is no more than an RTP header, so there is no FEC payload to send. */
        if (out[i].len <= 20) continue;
        /* While pacing, this runs inside the pacer's own send callback, so the pacer must accept a
           new packet in the middle of vntp_pacer_process. In the direct mode egress is entered
           again, but type EG_FEC keeps it from coming back here. */
        if (s->pacing)
            vntp_pacer_enqueue(s->pacer, EG_FEC, s->cfg.flexfec_ssrc, 0, 0, 0, 0, out[i].data,
                               (int32_t)out[i].len, (int32_t)out[i].len, now);
        else egress(s, out[i].data, out[i].len, 0, EG_FEC, 0, -1, -1, -1);
    }
}

static int is_ssrc(const uint8_t *pkt, size_t len, uint32_t ssrc)
{
    return len >= 12 &&
           ((uint32_t)pkt[8] << 24 | (uint32_t)pkt[9] << 16 | (uint32_t)pkt[10] << 8 | pkt[11]) == ssrc;
}

/* One packet onto the wire: the numbers on the wire are given here, so packets the pacer purged
 * leave no gaps. Runs on the send queue when pacing, else on the sending thread. */
static void egress(vntp_session_s *s, const uint8_t *in, size_t len, uint16_t seq, int type, int key,
                   int32_t cluster, int32_t min_probes, int32_t min_bytes)
{
    /* Matches the size of the local copy below; emit already turns away larger packets while
       pacing. */
    if (len < 1 || len > PACED_MAX) return;
    /* Without RTX, padding travels on the video stream and needs its payload type, which is -1
       until the first video packet has gone out. */
    if (type == EG_PADDING && !s->der.rtx_enabled && s->last_v_pt < 0) {
        __atomic_add_fetch(&s->c.tx_padding_preempted, 1, __ATOMIC_RELAXED);
        return;
    }
    uint8_t pkt[PACED_MAX];
    memcpy(pkt, in, len);
    /* Looks for the element build_rtp and gen_padding write first: extension bit set, and the byte
       0x31 (id 3, two data bytes) at offset 16. The number follows in big-endian order, so 0x1234
       is written as 0x12, 0x34. */
    int has_tw = len >= 19 && (pkt[0] & 0x10) && pkt[16] == 0x31;
    uint16_t twseq = 0;
    if (has_tw) {
        /* Given in the order of sending. The pacer may reorder streams, so the number assigned
           when the packet was built would not rise steadily on the wire. */
        twseq = s->eg_twseq++;
        pkt[17] = (uint8_t)(twseq >> 8);
        pkt[18] = (uint8_t)twseq;
    }
    int video = type == EG_VIDEO;
    if (type == EG_PADDING && s->der.rtx_enabled) {
        seq = s->eg_seq_rtx++;
        pkt[2] = (uint8_t)(seq >> 8);
        /* Audio under its own SSRC is not renumbered and keeps the number from its builder; FEC
           packets keep what the FlexFEC sender wrote. */
        pkt[3] = (uint8_t)seq;
    } else if (video || type == EG_PADDING || (type == EG_AUDIO && is_ssrc(pkt, len, s->cfg.video_ssrc))) {
        /* Opaque data and padding without RTX share the video stream's numbers. */
        seq = s->eg_seq_v++;
        pkt[2] = (uint8_t)(seq >> 8);
        pkt[3] = (uint8_t)seq;
    }
    /* gen_padding needs these: padding on the video stream repeats the payload type and timestamp
       of the last packet and may follow only a packet with the marker set. */
    if (video && len >= 12) {
        s->last_v_pt = pkt[1] & 0x7F;
        s->last_v_marker = (pkt[1] & 0x80) != 0;
        s->last_v_ts = (uint32_t)pkt[4] << 24 | (uint32_t)pkt[5] << 16 | (uint32_t)pkt[6] << 8 | pkt[7];
    }
    int r = vntp_sendto_counted(s, s->cfg.remote_ip, s->cfg.remote_port, pkt, len);
    int64_t now = vntp_plat_now_us();
    /* Stored under the number that went on the wire, as that is what a NACK names. This happens
       before the send result is checked, so a packet the socket refused can still be resent. */
    if (video && s->hist_v) vntp_send_history_put(s->hist_v, seq, pkt, (uint32_t)len, (uint64_t)now);
    if (type == EG_AUDIO && s->hist_a && is_ssrc(pkt, len, s->cfg.audio_ssrc))
        vntp_send_history_put(s->hist_a, seq, pkt, (uint32_t)len, (uint64_t)now);
    /* A failed send has used its numbers, but it enters neither the feedback adapter nor the rates
       and counters. */
    if (r < 0) return;
    if (s->cc) {
        int64_t in_flight = 0;
        vntp_mutex_lock(s->cc_lock);
        /* Registering number, time and size here is what lets vntp_twcc_on_feedback match the
           receiver's report later. The cluster fields tie the packet to a bandwidth probe, with -1
           for none. */
        if (has_tw)
            vntp_twcc_add_sent(&s->cc->adapter, twseq, now, (int64_t)len, type == EG_AUDIO, cluster,
                               min_probes, min_bytes, &in_flight);
        vntp_alr_on_bytes_sent(&s->cc->alr, (int64_t)len, now);
        if (s->cc->rates_ok && (video || type == EG_FEC))
            vntp_rate_stats_update(video ? &s->cc->r_media : &s->cc->r_fec, (int64_t)len, now / 1000);
        if (s->cc->rates_ok && type == EG_AUDIO)
            vntp_rate_stats_update(&s->cc->r_audio, (int64_t)len, now / 1000);
        vntp_mutex_unlock(s->cc_lock);
    }
    __atomic_add_fetch(&s->c.tx_packets, 1, __ATOMIC_RELAXED);
    __atomic_add_fetch(&s->c.tx_bytes, len, __ATOMIC_RELAXED);
    if (type == EG_FEC) __atomic_add_fetch(&s->c.tx_fec_packets, 1, __ATOMIC_RELAXED);
    if (type == EG_PADDING) {
        __atomic_add_fetch(&s->c.tx_padding_sent, 1, __ATOMIC_RELAXED);
        __atomic_add_fetch(&s->c.tx_padding_bytes, len, __ATOMIC_RELAXED);
        if (s->der.rtx_enabled) __atomic_add_fetch(&s->c.tx_rtx_padding, 1, __ATOMIC_RELAXED);
    }
    /* Called after the send, so that FEC covers the final sequence number, and after the unlock,
       because protect takes cc_lock itself. */
    if (video && s->ffs) protect(s, pkt, len, key);
}

/* Padding for the pacer: on the RTX stream, or on the video stream right after a frame's last
 * packet so it never splits a frame. Both numbers are given at egress. */
static int32_t gen_padding(void *user, int64_t want, vntp_padding_entry_s *e, int32_t n)
{
    vntp_session_s *s = user;
    int rtx = s->der.rtx_enabled;
    if (want <= 0 || n < 1 || s->cfg.mtu <= 20) return 0;
    if (!rtx && (s->last_v_pt < 0 || !s->last_v_marker)) return 0;
    /* 275 is 20 header bytes plus 255, the most padding the one-byte RTP padding count can state.
       If the pacer wants 600 bytes and n allows it, three packets with 255 each go out. */
    uint32_t size = s->cfg.mtu < 275 ? s->cfg.mtu : 275;
    int64_t covered = 0;
    int32_t k = 0;
    while (k < n && covered < want) {
        vntp_rtp_header_s h;
        memset(&h, 0, sizeof h);
        h.payload_type = (uint8_t)(rtx ? s->cfg.rtx_pt : s->last_v_pt);
        h.timestamp = s->last_v_ts;
        h.ssrc = rtx ? s->cfg.rtx_ssrc : s->cfg.video_ssrc;
        vntp_rtp_ext_elem_s x;
        /* The number is a placeholder that puts the element in place, so that egress finds and
           fills it. */
        vntp_rtp_ext_set_twseq(&x, 0);
        int hl = vntp_rtp_write_header_exts(e[k].data, sizeof e[k].data, &h, &x, 1);
        if (hl < 0 || (uint32_t)hl >= size) break;
        if (vntp_rtp_set_padding(e[k].data, (size_t)hl, size - (uint32_t)hl, sizeof e[k].data) != (int)size)
            break;
        e[k].size = (int32_t)size;
        e[k].padding_size = (int32_t)(size - (uint32_t)hl);
        e[k].ssrc = s->cfg.video_ssrc;
        e[k].tag = 0;
        covered += e[k].padding_size;
        k++;
    }
    return k;
}

/* tag1 is the sequence number from the builder. tag2, the transport number from the builder, is
   dropped because egress gives its own. */
static void pace_egress(void *user, const uint8_t *data, uint32_t len, int32_t type, int32_t key,
                        uint16_t tag1, uint16_t tag2, int32_t cluster, int32_t min_probes, int32_t min_bytes)
{
    (void)tag2;
    egress(user, data, len, tag1, type, key, cluster, min_probes, min_bytes);
}

/* A packet for the pacer, copied on the sending thread and queued on the send queue. */
typedef struct enq_task_s {
    vntp_session_s *s;
    int32_t type;
    uint32_t ssrc;
    int32_t key, first;
    uint16_t seq, twseq;
    int64_t enqueue_us;
    uint32_t len;
    uint8_t data[PACED_MAX];
} enq_task_s;

static void enq_run(void *u)
{
    enq_task_s *t = u;
    vntp_session_s *s = t->s;
    /* The task is freed right after this call, so the pacer must have its own copy of the bytes by
       then. */
    vntp_pacer_enqueue(s->pacer, t->type, t->ssrc, t->key, t->first, t->seq, t->twseq, t->data,
                       (int32_t)t->len, (int32_t)t->len, t->enqueue_us);
    free(t);
    pace_run(s);
}

static void pace_timer_run(void *u)
{
    vntp_session_s *s = u;
    /* Cleared before pace_run, which would otherwise take this timer as still pending and not set
       the next one. */
    s->pace_timer_us = 0;
    pace_run(s);
}

/* Sends what is due and wakes the queue again while packets wait. Send queue only. */
static void pace_run(vntp_session_s *s)
{
    int64_t now = vntp_plat_now_us();
    vntp_pacer_process(s->pacer, now);
    if (vntp_pacer_queue_packets(s->pacer) <= 0) return;
    int64_t next = vntp_pacer_next_send_time(s->pacer, now);
    if (next < now + PACE_MIN_DELAY_US) next = now + PACE_MIN_DELAY_US;
    /* An earlier timer will run this function again anyway. If the new time is earlier than the
       pending one, a second timer is posted, and the later one merely causes one more run. */
    if (s->pace_timer_us && s->pace_timer_us <= next) return;
    /* The time is recorded only if the post worked; otherwise the next run would wait for a timer
       that does not exist. */
    if (vntp_tq_post_delayed_safe(s->tq, s->flag, pace_timer_run, NULL, s, (uint64_t)(next - now)) == VNTP_OK)
        s->pace_timer_us = next;
}

/* A built packet to the pacer (or straight out in the direct mode). */
static void emit(vntp_session_s *s, const uint8_t *pkt, size_t len, int type, uint32_t ssrc, int key,
                 int first, uint16_t seq, uint16_t twseq)
{
    /* In the direct mode the packet is sent, counted and protected on the calling thread before
       this returns. */
    if (!s->pacing) {
        egress(s, pkt, len, seq, type, key, -1, -1, -1);
        return;
    }
    /* The caller's buffer is reused for its next packet, so the bytes must be copied before the
       task is queued. Packets over PACED_MAX and failed allocations count as drops ahead of the
       pacer. */
    enq_task_s *t = len <= PACED_MAX ? malloc(sizeof *t) : NULL;
    if (!t) {
        __atomic_add_fetch(&s->c.tx_prepacer_drops, 1, __ATOMIC_RELAXED);
        return;
    }
    t->s = s;
    t->type = type;
    t->ssrc = ssrc;
    t->key = key;
    t->first = first;
    t->seq = seq;
    t->twseq = twseq;
    /* Taken on the sending thread, so the time the packet waits in the task queue is included. */
    t->enqueue_us = vntp_plat_now_us();
    t->len = (uint32_t)len;
    memcpy(t->data, pkt, len);
    if (vntp_tq_post_safe(s->tq, s->flag, enq_run, free, t) != VNTP_OK)
        __atomic_add_fetch(&s->c.tx_prepacer_drops, 1, __ATOMIC_RELAXED);
}

/* The pacer between the packets and the socket; without queue or congestion control the send
 * role stays in the direct mode. */
void vntp_send_pacer_build(vntp_session_s *s)
{
    /* Needed in the direct mode as well, since egress gives the final numbers there too; that is
       why it comes before the early return. Both counters start where the builders start. */
    s->eg_seq_v = s->seq_v;
    s->eg_twseq = s->twseq;
    s->last_v_pt = -1;
    if (!s->tq || !s->flag || !s->cc) return;
    s->pacer = vntp_pacer_create(pace_egress, s);
    if (!s->pacer) {
        VNTP_LOGW("send_tq/pacer 部分创建失败 → 发送降级为直发（无 pacing/CC）");
        return;
    }
    vntp_mutex_lock(s->cc_lock);
    int64_t target = s->cc_target_bps;
    vntp_mutex_unlock(s->cc_lock);
    if (s->cfg.pacer_padding) vntp_pacer_set_padding_cb(s->pacer, gen_padding, s);
    int64_t now = vntp_plat_now_us();
    vntp_pacer_set_rates(s->pacer, target * 5 / 2, 0, now);
    /* From here on emit queues packets instead of sending them. The pacer already has its padding
       callback and rates at this point. */
    s->pacing = 1;
    vntp_probe_cluster_cfg_s c[PROBE_MAX];
    vntp_mutex_lock(s->cc_lock);
    int32_t n = initial_probes(s, now, c, PROBE_MAX);
    vntp_mutex_unlock(s->cc_lock);
    create_clusters(s, c, n, "init", now);
}

static void send_sr_if_due(vntp_session_s *s, int audio, uint32_t rtp_ts, int64_t capture_us)
{
    int64_t now = vntp_plat_now_us();
    if (s->last_sr_us[audio] && now - s->last_sr_us[audio] < SR_INTERVAL_US) return;
    /* Set before the report is written, so a failed one is not retried until the next interval. */
    s->last_sr_us[audio] = now;
    int64_t wall = vntp_tx_clock_now_us(s);
    /* The report must pair one instant of wall time with the RTP time of that same instant. The
       frame's timestamp is therefore moved on by the time since capture: a video frame captured 40
       ms ago adds 40 * 90 = 3600 ticks. Without a capture time nothing is added. */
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
    /* If the SDES part does not fit, the sender report goes out alone. */
    if (k > 0) n += k;
    if (vntp_sendto_counted(s, s->cfg.remote_ip, s->cfg.remote_port, buf, (size_t)n) >= 0)
        __atomic_add_fetch(&s->c.tx_sr, 1, __ATOMIC_RELAXED);
}

/* A key frame's resolution for the FEC controller; with h264_out_sps_rewrite the frame's SPS
 * rewritten into out (64 bytes larger than the frame). Returns the rewritten length, else 0. */
static uint32_t key_frame_prep(vntp_session_s *s, const uint8_t *data, uint32_t size, uint8_t *out)
{
    uint32_t w = 0, h = 0;
    int h265 = s->cfg.video_pt == VNTP_PT_H265;
    int found = h265 ? vntp_hevc_sps_frame_resolution(data, size, &w, &h)
                     : vntp_sps_frame_resolution(data, size, &w, &h);
    /* Passed on only when it differs from the last known size, so an ordinary key frame takes no
       lock and writes no log line here. */
    if (found == 1 && s->cc && (w != s->res_w || h != s->res_h)) {
        s->res_w = w;
        s->res_h = h;
        vntp_mutex_lock(s->cc_lock);
        vntp_fec_ctrl_set_resolution(&s->cc->fec, (int32_t)w, (int32_t)h);
        vntp_mutex_unlock(s->cc_lock);
        VNTP_LOGI("fec: 视频分辨率 %ux%u（关键帧 SPS）→ 更新 FecController", w, h);
    }
    /* The rewrite is for H.264 alone. A result of 0 tells send_video to go on with the original
       frame, and so does a failed allocation, where out is NULL. */
    if (!s->cfg.h264_out_sps_rewrite || h265 || !out) return 0;
    int n = vntp_sps_vui_rewrite_outgoing(data, size, out, (size_t)size + 64);
    return n > 0 ? (uint32_t)n : 0;
}

/* Splits one frame into RTP packets and hands them to emit. Returns 0, or -2 when the MTU leaves
   no room or a packet cannot be built; packets emitted before such a failure still go out. */
static int32_t send_video(vntp_session_s *s, const uint8_t *data, uint32_t size, uint32_t ts,
                          int64_t capture_us, int key)
{
    uint32_t header = 20 + (capture_us > 0 ? CAPTURE_EXT_EXTRA : 0);
    if (s->cfg.mtu <= header + 2) return -2;
    uint32_t budget = s->cfg.mtu - 20;
    if (s->ffs) {
        if (s->cfg.mtu >= FEC_MIN_MTU) {
            /* FEC packets are larger than the media they protect, so media packets are made
               smaller by that overhead and the FEC packets still fit into the MTU. */
            budget -= vntp_flexfec_sender_max_overhead(s->ffs);
        } else if (!s->ffs_small_mtu_logged) {
            s->ffs_small_mtu_logged = 1;
            VNTP_LOGW("fec: mtu=%u < %u → 载荷预算不为 FlexFEC 预留开销（FEC 包可能超 MTU）", s->cfg.mtu,
                      FEC_MIN_MTU);
        }
    }
    uint8_t *rewritten = NULL;
    if (key) {
        rewritten = s->cfg.h264_out_sps_rewrite ? malloc((size_t)size + 64) : NULL;
        uint32_t n = key_frame_prep(s, data, size, rewritten);
        if (n) {
            /* data now points into rewritten, so that buffer must live until the packetizer is
               done; it is freed after the loop. */
            data = rewritten;
            size = n;
        }
    }
    vntp_pktz_s pz;
    /* The first packet also carries the capture time. At an MTU of 1200 without FEC the budget is
       1180, and the first payload is limited to 1172, since 28 + 1172 = 1200. */
    uint32_t first_red = capture_us > 0 ? CAPTURE_EXT_EXTRA : 0;
    if (vntp_pktz_init(&pz, (uint8_t)s->cfg.video_pt, data, size, budget, first_red, 0, first_red) < 0) {
        /* A frame the packetizer refuses is dropped, with 0 as the result. */
        VNTP_LOGW("packetizer: 丢弃畸形帧 (size=%u)", size);
        vntp_pktz_free(&pz);
        free(rewritten);
        return 0;
    }
    uint8_t payload[VNTP_DGRAM_MAX], pkt[VNTP_DGRAM_MAX];
    size_t plen = 0;
    int first = 0, last = 0, idx = 0;
    int32_t rc = 0;
    uint64_t produced = 0;
    while (vntp_pktz_next(&pz, payload, sizeof payload, &plen, &first, &last) == 1) {
        produced += plen;
        int n = build_rtp(pkt, sizeof pkt, (uint8_t)s->cfg.video_pt, s->seq_v, ts, s->cfg.video_ssrc,
                          s->twseq, idx == 0 ? capture_us : 0, last, payload, plen);
        if (n < 0) {
            rc = -2;
            break;
        }
        /* The numbers are those of the builder; egress writes the final ones. */
        emit(s, pkt, (size_t)n, EG_VIDEO, s->cfg.video_ssrc, key, idx == 0, s->seq_v, s->twseq);
        s->seq_v++;
        s->twseq++;
        idx++;
    }
    vntp_pktz_free(&pz);
    free(rewritten);
    /* The frame as a whole feeds the controllers: the frame rate, the packets per key or delta
       frame, and the encoder's real output against its target. */
    if (s->cc && idx > 0) {
        int64_t now_ms = vntp_plat_now_us() / 1000;
        vntp_mutex_lock(s->cc_lock);
        if (s->cc->rates_ok) vntp_rate_stats_update(&s->cc->r_frames, 1, now_ms);
        /* Bytes the packetizer added, such as fragment headers. A frame of 10,000 bytes sent as
           10,040 adds 40; when the payloads come to no more than the frame, nothing is recorded. */
        if (s->cc->rates_ok && produced > size)
            vntp_rate_stats_update(&s->cc->r_overhead, (int64_t)(produced - size), now_ms);
        vntp_fec_ctrl_update_packet_count(&s->cc->fec, key, now_ms, (uint32_t)idx);
        if (s->cc->badj_on) vntp_badj_update(&s->cc->badj, (int64_t)size, now_ms);
        vntp_mutex_unlock(s->cc_lock);
    }
    return rc;
}

/* Cuts the data into chunks, with the marker on the last one. seq points to the counter of the
   stream that is used: seq_a for audio, seq_v for opaque data, which shares the video SSRC. */
static int32_t send_plain(vntp_session_s *s, uint8_t pt, uint32_t ssrc, uint16_t *seq, const uint8_t *data,
                          uint32_t size, uint32_t ts, int64_t capture_us)
{
    uint32_t header = 20 + (capture_us > 0 ? CAPTURE_EXT_EXTRA : 0);
    if (s->cfg.mtu <= header) return -2;
    /* Chunks are sized for the first packet's larger header. At an MTU of 1200 with a capture time
       the chunk is 1172 bytes, so 3000 bytes go out as 1172, 1172 and 656. */
    uint32_t chunk = s->cfg.mtu - header;
    uint8_t pkt[VNTP_DGRAM_MAX];
    uint32_t off = 0;
    /* Tested at the end, so empty input still produces one packet with no payload. */
    do {
        uint32_t n = size - off < chunk ? size - off : chunk;
        int last = off + n >= size;
        int len = build_rtp(pkt, sizeof pkt, pt, *seq, ts, ssrc, s->twseq, off == 0 ? capture_us : 0, last,
                            data + off, n);
        if (len < 0) return -2;
        emit(s, pkt, (size_t)len, EG_AUDIO, ssrc, 0, off == 0, *seq, s->twseq);
        (*seq)++;
        s->twseq++;
        off += n;
    } while (off < size);
    return 0;
}

/* One audio frame as RED with the earlier frames that fit; 1 sent, 0 fall back to plain. */
static int send_audio_red(vntp_session_s *s, const uint8_t *data, uint32_t size, uint32_t ts,
                          int64_t capture_us)
{
    uint32_t header = 20 + (capture_us > 0 ? CAPTURE_EXT_EXTRA : 0);
    /* The room depends on whether this frame carries a capture time, so the encoder's limit is set
       anew each time. */
    if (header < s->cfg.mtu) vntp_ared_enc_set_max_packet_length(s->ared, s->cfg.mtu - header);
    if (!s->ared_logged) {
        s->ared_logged = 1;
        uint32_t room = s->cfg.mtu > header ? s->cfg.mtu - header : 0;
        /* Counts for the log how many earlier frames of this size would fit: RED needs 1 header
           byte for the main block and 4 for each earlier one. With 300-byte frames and 1172 bytes
           of room, two take 909 bytes and a third would need 1213. */
        int fit = 0;
        while (fit < VNTP_ARED_LEVELS && size + 1 + (uint32_t)(fit + 1) * (size + 4) <= room) fit++;
        int eff = fit < (int)s->ared->redundancy ? fit : (int)s->ared->redundancy;
        uint32_t hz = s->cfg.audio_clock_hz ? s->cfg.audio_clock_hz : 48000;
        VNTP_LOGI(
            "audio RED: 帧长 %u B（≈%u kbps @%u Hz/1024样本）、MTU 可用 %u B ⇒ **最多装得下 %d 级**；当前配置 %d ⇒ "
            "**实际生效 %d 级**（能恢复连续 ≤%d 个丢包 = %u ms）",
            size, (uint32_t)((uint64_t)size * 8 * hz / 1024 / 1000), hz, room, fit, (int)s->ared->redundancy,
            eff, eff, (uint32_t)((uint64_t)eff * 1024 * 1000 / hz));
    }
    uint8_t red[VNTP_DGRAM_MAX];
    size_t rlen = 0;
    int passthrough = 0;
    /* Nothing has been sent or numbered at this point, so the caller can send the same frame plain
       under the same sequence number. */
    if (vntp_ared_encode(s->ared, VNTP_PT_AAC, ts, data, size, 1, red, sizeof red, &rlen, &passthrough) < 0 ||
        passthrough || rlen == 0)
        return 0;
    uint8_t pkt[VNTP_DGRAM_MAX];
    int len = build_rtp(pkt, sizeof pkt, (uint8_t)s->cfg.audio_red_pt, s->seq_a, ts, s->cfg.audio_ssrc,
                        s->twseq, capture_us, 1, red, rlen);
    if (len < 0) return 0;
    emit(s, pkt, (size_t)len, EG_AUDIO, s->cfg.audio_ssrc, 0, 1, s->seq_a, s->twseq);
    s->seq_a++;
    s->twseq++;
    __atomic_add_fetch(&s->c.tx_red, 1, __ATOMIC_RELAXED);
    return 1;
}

/* 0 means there is no congestion control; callers then skip their checks. Takes cc_lock, so it
   must not be called with the lock held. */
static int64_t current_target(vntp_session_s *s)
{
    if (!s->cc_lock) return 0;
    vntp_mutex_lock(s->cc_lock);
    int64_t t = s->cc_target_bps;
    vntp_mutex_unlock(s->cc_lock);
    return t;
}

/* What the pacer sends in 120 ms at 2.5 times the target. */
uint32_t vntp_suggest_max_frame_bytes(vntp_session_s *s)
{
    if (!s || s->cfg.role != 0) return 0;
    int64_t t = current_target(s);
    if (t <= 0) return 0;
    /* Bytes = t * 2.5 * 0.12 / 8 = t * 3 / 80. A target of 2,000,000 gives 75,000 bytes. A result
       of 0 means there is no suggestion. */
    int64_t v = t * 3 / 80;
    return v > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)v;
}

/* The encoder's frames checked against the target, the clock and the key-frame requests. */
static void self_check_video(vntp_session_s *s, uint32_t size, uint32_t ts, int key)
{
    /* Three independent checks that set bits in warn_flags: 1 for frames too large to pace out in
       time, 4 for timestamps that drift from real time, 16 for an unanswered key-frame request.
       They only observe; the frame is sent in any case. */
    int64_t now = vntp_plat_now_us();
    int64_t target = current_target(s);
    if (target > 0) {
        int64_t pacing = target * 5 / 2;
        /* Time the pacer needs for the frame: 100,000 bytes at a target of 2,000,000, paced at
           5,000,000, take 160 ms, which passes the limit of 150. */
        int64_t send_ms = (int64_t)size * 8000 / pacing;
        if (send_ms > s->sc_longest_ms) s->sc_longest_ms = send_ms;
        if (send_ms >= 150) {
            s->sc_overshoots++;
            __atomic_or_fetch(&s->warn_flags, 1, __ATOMIC_RELAXED);
            if (!s->sc_overshoot_warn_us || now - s->sc_overshoot_warn_us >= 10000000) {
                s->sc_overshoot_warn_us = now;
                uint32_t budget = s->cfg.mtu > 20 ? s->cfg.mtu - 20 : 1;
                VNTP_LOGW("集成自检: 帧 %u B（key=%d）按 pacing %lld bps 要发 %lld ms ≥ %d ms（约 %u 包）⇒ "
                          "编码器超调；建议单帧上限 %u B（vntp_suggest_max_frame_bytes）",
                          size, key, (long long)pacing, (long long)send_ms, 150, (size + budget - 1) / budget,
                          vntp_suggest_max_frame_bytes(s));
            }
        }
    }
    /* Starts a measuring window. The frame that opens it counts as 1, so the check runs once 300
       frame intervals have passed, and the next frame opens a new window. */
    if (s->sc_ts_frames <= 0) {
        s->sc_ts_first = ts;
        s->sc_ts_start_us = now;
        s->sc_ts_frames = 1;
    } else if (++s->sc_ts_frames > 300) {
        int64_t real_us = now - s->sc_ts_start_us;
        /* The unsigned 32-bit difference survives a wrap of the timestamp. 900,000 ticks are 10 s;
           if 10.3 s really passed, the drift is -300,000 * 1,000,000 / 10,300,000 = -29,126 ppm,
           beyond the limit of 20,000. */
        int64_t rtp_us = (int64_t)(uint32_t)(ts - s->sc_ts_first) * 1000 / 90;
        int64_t ppm = real_us > 0 ? (rtp_us - real_us) * 1000000 / real_us : 10000000;
        if (ppm > 10000000) ppm = 10000000;
        if (ppm < -10000000) ppm = -10000000;
        s->sc_ts_ppm = (int32_t)ppm;
        if (ppm > 20000 || ppm < -20000) {
            __atomic_or_fetch(&s->warn_flags, 4, __ATOMIC_RELAXED);
            if (!s->sc_ts_warned) {
                s->sc_ts_warned = 1;
                VNTP_LOGW("集成自检: 300 帧的 RTP 时间戳与真实时间相差 %lld ppm（超过 ±2%%）⇒ "
                          "像是按固定帧间隔递增的时间戳，而不是采集时刻",
                          (long long)ppm);
            }
        }
        s->sc_ts_frames = 0;
    }
    int64_t pending = __atomic_load_n(&s->kfr_pending_us, __ATOMIC_ACQUIRE);
    if (key) {
        /* A key frame answers the pending request, and the next request can start a new wait. */
        __atomic_store_n(&s->kfr_pending_us, 0, __ATOMIC_RELEASE);
    } else if (pending && now - pending > 2000000) {
        __atomic_or_fetch(&s->warn_flags, 16, __ATOMIC_RELAXED);
        __atomic_store_n(&s->kfr_pending_us, 0, __ATOMIC_RELEASE);
        if (!s->sc_kf_warned) {
            s->sc_kf_warned = 1;
            VNTP_LOGW("集成自检: 收到关键帧请求 %d ms 后仍未送来关键帧 ⇒ 编码器的关键帧请求似乎不起作用",
                      2000);
        }
    }
}

/* kind 0 is video, 1 is audio, and other values are opaque data on the video stream. Returns 0, -1
   for missing arguments, or -2 for the wrong role or an unusable MTU. The sequence counters are
   advanced here without a lock, so calls for one session must not overlap. */
int32_t vntp_send_encoded_frame(vntp_session_s *s, int32_t kind, const uint8_t *data, uint32_t size,
                                uint32_t rtp_ts, int64_t capture_us, int64_t ignored, int32_t keyframe)
{
    (void)ignored;
    if (!s || !data) return -1;
    if (s->cfg.role != 0) return -2;
    int32_t r;
    if (kind == 0) {
        self_check_video(s, size, rtp_ts, keyframe != 0);
        send_sr_if_due(s, 0, rtp_ts, capture_us);
        r = send_video(s, data, size, rtp_ts, capture_us, keyframe != 0);
    } else if (kind == 1) {
        send_sr_if_due(s, 1, rtp_ts, capture_us);
        if (s->ared && send_audio_red(s, data, size, rtp_ts, capture_us)) {
            r = 0;
        } else {
            if (s->ared) {
                __atomic_add_fetch(&s->c.tx_red_fallback, 1, __ATOMIC_RELAXED);
                /* The frame went out plain, so the RED encoder is reset before the next frame
                   tries RED again. */
                vntp_ared_enc_reset(s->ared);
            }
            r = send_plain(s, VNTP_PT_AAC, s->cfg.audio_ssrc, &s->seq_a, data, size, rtp_ts, capture_us);
        }
    } else {
        r = send_plain(s, (uint8_t)s->cfg.video_pt, s->cfg.video_ssrc, &s->seq_v, data, size, rtp_ts,
                       capture_us);
    }
    if (r == 0) __atomic_add_fetch(&s->c.tx_frames, 1, __ATOMIC_RELAXED);
    return r;
}

static void kf_cb_store(const vntp_session_cb_s *c)
{
    /* The callback travels through the generic vntp_any_cb type and must be cast back to its real
       type before it can be called. */
    c->s->kf_cb = (vntp_keyframe_cb)c->cb;
    c->s->kf_user = c->user;
}

int32_t vntp_set_keyframe_cb(vntp_session_s *s, vntp_keyframe_cb cb, void *user)
{
    return vntp_session_set_cb(s, kf_cb_store, (vntp_any_cb)cb, user);
}

/* ---- feedback ------------------------------------------------------------------------------ */

static void on_kfr(vntp_session_s *s, int64_t now)
{
    /* Requests less than 300 ms after the last delivered one are swallowed. Suppressed requests do
       not extend the guard, so a receiver that keeps asking still gets through about every 300 ms. */
    if (s->last_kf_cb_us && now - s->last_kf_cb_us < KF_CB_GUARD_US) {
        s->c.fb_kfr_suppressed++;
        return;
    }
    s->last_kf_cb_us = now;
    s->c.fb_kfr_delivered++;
    int64_t none = 0;
    /* Stores the time only if no request is pending. The wait checked in self_check_video thus
       counts from the oldest unanswered request. */
    __atomic_compare_exchange_n(&s->kfr_pending_us, &none, now, 0, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
    if (s->kf_cb) s->kf_cb(s->kf_user, 0, 1, now);
}

/* Answers one NACKed number from the history. Every exit after a successful fetch must either mark
   the packet as sent or cancel its pending state. */
static void resend(vntp_session_s *s, vntp_send_history_s *hist, uint16_t seq, int64_t now)
{
    uint8_t pkt[VNTP_DGRAM_MAX];
    uint32_t n = vntp_send_history_get_for_resend(hist, seq, pkt, sizeof pkt, (uint64_t)now);
    if (n == 0) {
        /* The reason is used as an index; values outside the table are counted in entry 0. */
        uint32_t why = vntp_send_history_last_reject(hist);
        s->c.tx_resend_rejected[why < 5 ? why : 0]++;
        return;
    }
    /* Charged with the full packet size, so resends share one budget that follows the congestion
       target. */
    if (!vntp_rate_limiter_try_use(s->rtx_rl, n, now)) {
        s->c.tx_resend_limited++;
        vntp_send_history_cancel_pending(hist, seq);
        return;
    }
    /* A resend gets its own transport-wide number, so feedback reports it on its own. The counter
     * belongs to the send queue only while pacing. */
    int has_tw = s->pacing && n >= 19 && (pkt[0] & 0x10) && pkt[16] == 0x31;
    uint16_t tw = 0;
    if (has_tw) {
        tw = s->eg_twseq++;
        pkt[17] = (uint8_t)(tw >> 8);
        pkt[18] = (uint8_t)tw;
    }
    if (vntp_sendto_counted(s, s->cfg.remote_ip, s->cfg.remote_port, pkt, n) < 0) {
        /* A failed send must not leave the packet marked pending: later requests would be refused. */
        vntp_send_history_cancel_pending(hist, seq);
        return;
    }
    vntp_send_history_mark_sent(hist, seq, (uint64_t)now);
    s->c.tx_resent++;
    if (hist == s->hist_a) s->c.tx_audio_resent++;
    if (s->cc) {
        vntp_mutex_lock(s->cc_lock);
        /* Resent bytes are measured apart from first-time video; update_protection gives both
           rates to the FEC controller. */
        if (s->cc->rates_ok) vntp_rate_stats_update(&s->cc->r_nack, (int64_t)n, now / 1000);
        int64_t in_flight = 0;
        if (has_tw)
            vntp_twcc_add_sent(&s->cc->adapter, tw, now, (int64_t)n, hist == s->hist_a, -1, 0, 0, &in_flight);
        vntp_alr_on_bytes_sent(&s->cc->alr, (int64_t)n, now);
        vntp_mutex_unlock(s->cc_lock);
    }
}

/* The congestion figures of the statistics record. */
void vntp_send_cc_stats(vntp_session_s *s, vntp_stats_s *st)
{
    if (!s || !s->cc) return;
    vntp_cc_s *cc = s->cc;
    vntp_mutex_lock(s->cc_lock);
    uint32_t pm = 0;
    /* The per-mille loss is copied only when the window has a valid result; otherwise the field
       keeps what the caller put there. */
    if (vntp_loss_window_get(&cc->lw, vntp_plat_now_us() / 1000, &pm, &st->loss_window[1],
                             &st->loss_window[2]) == 1)
        st->loss_window[0] = (int32_t)pm;
    if (cc->loss.observations_made > 0) {
        /* A fraction turned into per mille and cut to 0..1000: 0.0234 gives 23. */
        double l = vntp_loss_bwe_avg_loss(&cc->loss) * 1000.0;
        st->bwe_loss_permille = l <= 0 ? 0 : l >= 1000 ? 1000 : (int32_t)l;
    }
    st->rr_rtt_ms = (uint32_t)((cc->rtt_us + 500) / 1000);
    vntp_mutex_unlock(s->cc_lock);
}

int vntp_send_in_alr(vntp_session_s *s)
{
    if (!s || !s->cc) return 0;
    vntp_mutex_lock(s->cc_lock);
    int r = vntp_alr_start_time(&s->cc->alr) != INT64_MIN;
    vntp_mutex_unlock(s->cc_lock);
    return r;
}

/* Wall time for capture stamps and sender reports, with the receiver's correction applied. Without
   a session or a clock lock it falls back to the uncorrected time. */
int64_t vntp_tx_clock_now_us(vntp_session_s *s)
{
    int64_t steady = vntp_plat_steady_wall_us();
    if (!s || !s->clk_lock) return steady;
    vntp_mutex_lock(s->clk_lock);
    int64_t t = vntp_tx_clock_read(&s->clk, steady, vntp_plat_now_us());
    vntp_mutex_unlock(s->clk_lock);
    return t;
}

/* Returns the synced flag, -1 if the session has no correction clock, and 0 for a null session. */
int vntp_clock_is_synced(vntp_session_s *s)
{
    if (!s) return 0;
    if (!s->clk_lock) return -1;
    vntp_mutex_lock(s->clk_lock);
    int r = s->clk.synced;
    vntp_mutex_unlock(s->clk_lock);
    return r;
}

/* The receiver's clock correction for our capture clock. */
static void on_app(vntp_session_s *s, const uint8_t *pkt, size_t len, int64_t now)
{
    int64_t k = 0;
    uint16_t one_way = 0, samples = 0;
    if (vntp_rtcp_parse_app_clk(pkt, len, &k, &one_way, &samples) != 1 || !s->clk_lock) return;
    vntp_mutex_lock(s->clk_lock);
    /* Read before the correction is applied, because the log below must tell a first
       synchronisation from a later step. The results are copied out so that logging happens
       without the lock. */
    int first = !s->clk.synced;
    int r = vntp_tx_clock_on_correction(&s->clk, k, now);
    int64_t target = s->clk.target_us;
    vntp_mutex_unlock(s->clk_lock);
    if (r == VNTP_TX_CLOCK_REFUSED)
        VNTP_LOGW("时钟同步：修正 %lld ms 超出上限 %lld s ⇒ 不执行（多半不是本会话的接收端）",
                  (long long)(k / 1000), (long long)(VNTP_TX_CLOCK_MAX_STEP_US / 1000000));
    else if (r == VNTP_TX_CLOCK_STEPPED)
        VNTP_LOGI("时钟同步：%s step 到 %lld ms（单程 %u ms，样本 %u）", first ? "首次" : "残差过大",
                  (long long)(target / 1000), one_way, samples);
}

/* The receiver's bitrate cap; it limits the target from the next transport feedback on. */
static void on_remb(vntp_session_s *s, const uint8_t *pkt, size_t len)
{
    uint32_t sender = 0, ssrcs[8], count = 0;
    uint64_t bps = 0;
    if (vntp_rtcp_parse_remb(pkt, len, &sender, &bps, ssrcs, &count, 8) != VNTP_OK) return;
    /* A message that lists SSRCs must name one of ours; one with an empty list is accepted. The
       log line appears once per session, while the counter goes on. */
    if (count > 0 && !vntp_rtcp_remb_claims(ssrcs, count, s->cfg.video_ssrc, s->cfg.audio_ssrc)) {
        s->c.tx_remb_foreign++;
        if (!s->remb_foreign_logged) {
            s->remb_foreign_logged = 1;
            VNTP_LOGW(
                "remb: 收到不点名本会话的 REMB（首个 ssrc=%08x，本会话 v=%08x a=%08x）—— 多半是两台设备指到了同一端口",
                ssrcs[0], s->cfg.video_ssrc, s->cfg.audio_ssrc);
        }
        return;
    }
    if (!s->cc) return;
    vntp_cc_s *cc = s->cc;
    int64_t cap = bps > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)bps;
    int64_t hi = s->der.cc_max_bps;
    vntp_mutex_lock(s->cc_lock);
    /* Stored already limited to the configured maximum and the lower bound, so a very small
       request cannot starve the encoder. */
    if (cap > hi) cap = hi;
    if (cap < cc->lo_bps) cap = cc->lo_bps;
    int changed = cap != cc->remb_cap;
    /* Compares effective ceilings, where no earlier cap counts as the maximum. With a maximum of 8
       Mbit/s, a first cap of 10 Mbit/s is stored as 8: the cap has changed from 0, but the ceiling
       has not, and the probe controller is left alone. */
    int64_t was = cc->remb_cap > 0 && cc->remb_cap < hi ? cc->remb_cap : hi;
    if (was < cc->lo_bps) was = cc->lo_bps;
    int64_t eff = cap < hi ? cap : hi;
    if (eff < cc->lo_bps) eff = cc->lo_bps;
    cc->remb_cap = cap;
    vntp_probe_cluster_cfg_s pc[PROBE_MAX];
    int32_t nc = 0;
    int64_t now = vntp_plat_now_us();
    /* A new ceiling: the probe controller may probe up to it. */
    if (changed && s->pacing && eff != was)
        nc = vntp_probe_set_bitrates(&cc->probe, cc->lo_bps, -1, eff, now, pc, PROBE_MAX);
    vntp_mutex_unlock(s->cc_lock);
    if (!changed) return;
    s->c.tx_remb_changes++;
    VNTP_LOGI("remb: 配额 %lld bps（cc_max=%lld）", (long long)cap, (long long)hi);
    if (nc > 0) {
        create_clusters(s, pc, nc, "remb", now);
        s->c.tx_probe_clusters += (uint64_t)nc;
        /* Starts the new clusters at once instead of waiting for the next packet or timer. */
        pace_run(s);
    }
}

/* A receiver's reference time is answered at once, so it can measure the round trip. */
static void on_rrtr(vntp_session_s *s, const uint8_t *pkt, size_t len)
{
    uint32_t sender = 0;
    uint64_t ntp = 0;
    if (vntp_rtcp_parse_rrtr(pkt, len, &sender, &ntp) != VNTP_OK) return;
    /* t1 - t0 is how long the request was held here; the receiver subtracts it from its measured
       round trip. The reply echoes the receiver's own timestamp in compact form, so the two clocks
       need not agree. */
    uint32_t t0 = vntp_rtcp_compact_ntp(vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us()));
    uint8_t buf[64];
    uint32_t t1 = vntp_rtcp_compact_ntp(vntp_rtcp_ntp_from_wallclock_us(vntp_plat_wallclock_us()));
    int n = vntp_rtcp_write_xr_dlrr(buf, sizeof buf, s->cfg.video_ssrc, sender, vntp_rtcp_compact_ntp(ntp),
                                    t1 - t0);
    if (n > 0) vntp_sendto_counted(s, s->cfg.remote_ip, s->cfg.remote_port, buf, (size_t)n);
}

/* Called for each packet inside a compound RTCP message. For the feedback types, hdr->count holds
   the message format: 1 is PLI, 4 is FIR and 15 is REMB under PSFB, while 1 is NACK and 15 is
   transport-wide feedback under RTPFB. */
static void on_fb_packet(void *ctx, const uint8_t *pkt, size_t len, const vntp_rtcp_common_s *hdr)
{
    vntp_rtcp_visit_s *c = ctx;
    vntp_session_s *s = c->s;
    uint32_t sender = 0, media = 0;
    if (hdr->pt == VNTP_RTCP_PSFB && hdr->count == 1) {
        if (vntp_rtcp_parse_pli(pkt, len, &sender, &media) == VNTP_OK && media == s->cfg.video_ssrc)
            on_kfr(s, c->now);
    } else if (hdr->pt == VNTP_RTCP_PSFB && hdr->count == 4) {
        uint8_t seq = 0;
        if (vntp_rtcp_parse_fir(pkt, len, &sender, &media, &seq) == VNTP_OK && media == s->cfg.video_ssrc)
            on_kfr(s, c->now);
    } else if (hdr->pt == VNTP_RTCP_PSFB && hdr->count == 15) {
        on_remb(s, pkt, len);
    } else if (hdr->pt == VNTP_RTCP_RTPFB && hdr->count == 15) {
        on_twcc_feedback(s, pkt, len, c->now);
    } else if (hdr->pt == VNTP_RTCP_RTPFB && hdr->count == 1) {
        uint16_t seqs[512];
        int k = vntp_rtcp_parse_nack(pkt, len, &sender, &media, seqs, 512);
        /* The SSRC selects the history; a NACK for another stream finds none and is ignored. */
        vntp_send_history_s *hist = media == s->cfg.video_ssrc   ? s->hist_v
                                    : media == s->cfg.audio_ssrc ? s->hist_a
                                                                 : NULL;
        if (k > 0 && hist) {
            int64_t rtt = 0;
            if (s->cc) {
                vntp_mutex_lock(s->cc_lock);
                rtt = s->cc->rtt_us;
                vntp_mutex_unlock(s->cc_lock);
            }
            /* The history gets the round trip plus 5 ms before the resends, so that they are
               judged by the current value: 40 ms gives 45,000 us. Until a round trip is measured,
               105 ms is used. */
            vntp_send_history_set_rtt(hist, (uint64_t)(rtt > 0 ? rtt + 5000 : 105000), (uint64_t)c->now);
            s->c.tx_nack_requested += (uint64_t)k;
            if (hist == s->hist_a) s->c.tx_anack_requested += (uint64_t)k;
            for (int i = 0; i < k; i++) resend(s, hist, seqs[i], c->now);
        }
    } else if (hdr->pt == VNTP_RTCP_RR) {
        on_rr(s, pkt, len);
    } else if (hdr->pt == VNTP_RTCP_XR) {
        on_rrtr(s, pkt, len);
    } else if (hdr->pt == VNTP_RTCP_APP) {
        on_app(s, pkt, len, c->now);
    }
}

/* Queue entry point for a received datagram. It owns the task and frees it at the end on every
   path. All packets of a compound message share the datagram's arrival time, and data that is not
   RTCP is dropped without a count. */
void vntp_on_feedback(void *task)
{
    vntp_rx_task_s *t = task;
    vntp_session_s *s = t->s;
    /* Feedback counts only from the receiver this session sends to. */
    if (strcmp(t->ip, s->cfg.remote_ip) != 0 || t->port != s->cfg.remote_port) {
        s->c.fb_foreign_peer++;
    } else if (vntp_rtcp_is_rtcp(t->data, (size_t)t->len)) {
        vntp_rtcp_visit_s c = {s, t->recv_us};
        vntp_rtcp_walk_compound(t->data, (size_t)t->len, on_fb_packet, &c);
    }
    free(t);
}
