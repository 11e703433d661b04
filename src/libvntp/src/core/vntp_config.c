#include "core/vntp_config.h"
#include "fec/vntp_fec_config.h"

#define VNTP_LOG_SRC "src/core/vntp_config"
#include "core/vntp_log.h"

#include <stdlib.h>
#include <string.h>

/* Records are copied by byte count, so a field that moved would silently receive its neighbour's
   bytes. These checks stop the build when a size or offset changes. */
_Static_assert(sizeof(vntp_config_s) == 312, "config is 312 bytes");
_Static_assert(offsetof(vntp_config_s, local_ip) == 8, "local_ip");
_Static_assert(offsetof(vntp_config_s, local_port) == 72, "local_port");
_Static_assert(offsetof(vntp_config_s, remote_ip) == 74, "remote_ip");
_Static_assert(offsetof(vntp_config_s, remote_port) == 138, "remote_port");
_Static_assert(offsetof(vntp_config_s, video_ssrc) == 140, "video_ssrc");
_Static_assert(offsetof(vntp_config_s, mtu) == 156, "mtu");
_Static_assert(offsetof(vntp_config_s, jitter_target_ms) == 160, "jitter_target_ms");
_Static_assert(offsetof(vntp_config_s, flexfec_pt) == 172, "flexfec_pt");
_Static_assert(offsetof(vntp_config_s, on_target_bitrate) == 200, "on_target_bitrate");
_Static_assert(offsetof(vntp_config_s, on_target_bitrate_user) == 208, "on_target_bitrate_user");
_Static_assert(offsetof(vntp_config_s, audio_red_pt) == 216, "audio_red_pt");
_Static_assert(offsetof(vntp_config_s, max_playout_delay_ms) == 248, "max_playout_delay_ms");
_Static_assert(offsetof(vntp_config_s, latency_mode) == 280, "latency_mode");
_Static_assert(offsetof(vntp_config_s, rtx_ssrc) == 288, "rtx_ssrc");
_Static_assert(offsetof(vntp_config_s, aimd_gain_pct) == 304, "aimd_gain_pct");
_Static_assert(sizeof(vntp_url_s) == 116, "url is 116 bytes");
_Static_assert(offsetof(vntp_url_s, port) == 64, "url port");
_Static_assert(offsetof(vntp_url_s, has_bwegain) == 112, "url has_bwegain");

/* Clears the whole record first, so a field not listed here defaults to 0 and padding holds no
   stack bytes. */
static void fill_defaults(vntp_config_s *c)
{
    memset(c, 0, sizeof *c);
    c->struct_size = VNTP_CONFIG_SIZE;
    c->role = 0;
    strcpy(c->local_ip, "0.0.0.0");
    c->video_ssrc = VNTP_DEFAULT_VIDEO_SSRC;
    c->audio_ssrc = VNTP_DEFAULT_AUDIO_SSRC;
    c->video_pt = VNTP_PT_H264;
    c->audio_clock_hz = 48000;
    c->mtu = 1200;
    c->jitter_target_ms = 20;
    c->flexfec_pt = 110;
    c->flexfec_ssrc = VNTP_DEFAULT_FLEXFEC_SSRC;
    /* -1 marks a payload type as unset, since the checks in vntp_config_normalize take a value
       from 0 up as configured. */
    c->red_pt = -1;
    c->ulpfec_pt = -1;
    c->nack_rtp_history_ms = 1000;
    c->audio_red_pt = -1;
    c->audio_red_redundancy = 1;
    c->badj_min_pct = 50;
    c->badj_max_pct = 100;
    c->audio_nack = 1;
    c->latency_mode = 1;
    c->rtx_pt = -1;
    c->aimd_beta_pct = 85;
    c->aimd_gain_pct = 100;
}

void vntp_config_default(vntp_config_s *cfg)
{
    if (!cfg) return;
    fill_defaults(cfg);
}

/* Builds the full record locally and copies out just the part that fits, so a caller with a
   shorter struct is not overrun. With len 200, 200 bytes are written and struct_size is 200; with
   len 400, 312 bytes are written, struct_size is 400 and the last 88 bytes stay as they were. */
void vntp_config_default_sized(vntp_config_s *cfg, size_t len)
{
    if (!cfg || len < 4) return;
    vntp_config_s d;
    fill_defaults(&d);
    d.struct_size = len > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)len;
    memcpy(cfg, &d, len < sizeof d ? len : sizeof d);
}

/* A span of 0 is taken as the full 312 bytes, 1 to 3 is refused before dst is touched, and 400 is
   cut to 312. src must be readable for the resulting length. */
vntp_status_e vntp_config_copy(vntp_config_s *dst, const vntp_config_s *src, size_t span)
{
    if (!dst || !src) return VNTP_ERR_INVALID;
    size_t n = vntp_cfg_span(span, VNTP_CONFIG_SIZE, VNTP_CONFIG_SIZE);
    if (n == 0) return VNTP_ERR_INVALID;
    /* Fields past the copied span keep their defaults: with a span of 200, aimd_gain_pct at offset
       304 stays 100 instead of becoming 0. */
    fill_defaults(dst);
    memcpy(dst, src, n);
    dst->struct_size = (uint32_t)n;
    return VNTP_OK;
}

/* ---- environment ---------------------------------------------------------- */

static const char *sys_getenv(const char *name) { return getenv(name); }

/* strtol yields 0 for text without a leading number, so "1" and "-1" switch on while "0", "true"
   and an empty value leave the switch off. */
static int env_on(const char *v)
{
    if (!v) return 0;
    return strtol(v, NULL, 10) != 0;
}

void vntp_env_read(vntp_env_s *env, vntp_getenv_fn getter)
{
    if (!env) return;
    if (!getter) getter = sys_getenv;
    memset(env, 0, sizeof *env);
    env->h264_ps_gate = env_on(getter("VNTP_H264_PS_GATE"));
    const char *drop = getter("VNTP_DROP_PCT");
    if (drop) {
        long v = strtol(drop, NULL, 10);
        /* Clamped while still a long, so a huge value is limited before it is narrowed to int: 250
           gives 100 and -5 gives 0. */
        env->drop_pct = v < 0 ? 0 : v > 100 ? 100 : (int)v;
    }
    env->drop_audio = env_on(getter("VNTP_DROP_AUDIO"));
    env->kfr_use_fir = env_on(getter("VNTP_KFR_USE_FIR"));
    env->h264_out_sps_rewrite = env_on(getter("VNTP_H264_OUT_SPS_REWRITE"));
    /* Presence alone counts here, unlike the other switches: VNTP_NACK_OFF=0 turns NACK off as
       well. */
    env->nack_off = getter("VNTP_NACK_OFF") != NULL;
}

/* ---- normalisation -------------------------------------------------------- */

static int pt_clashes(int32_t pt, int32_t a, int32_t b, int32_t c)
{
    /* An RTP payload type has 7 bits, so 127 is the highest. A negative a, b or c is unset and
       cannot clash; callers pass a pt of 0 or more. */
    if (pt > 127 || pt == VNTP_PT_H264 || pt == VNTP_PT_H265 || pt == VNTP_PT_AAC) return 1;
    return (a >= 0 && pt == a) || (b >= 0 && pt == b) || (c >= 0 && pt == c);
}

/* Order matters: the FEC decision gets the corrected basics, audio RED must be settled before RTX
   compares with it, and the playout bounds use the jitter target after its zero has been replaced.
   A NULL env counts as no switches, and a NULL c yields an all-zero out. */
void vntp_config_normalize(vntp_config_s *c, const vntp_env_s *env, vntp_config_derived_s *out)
{
    vntp_config_derived_s d;
    memset(&d, 0, sizeof d);
    vntp_env_s no_env;
    if (!env) {
        memset(&no_env, 0, sizeof no_env);
        env = &no_env;
    }
    if (!c) {
        if (out) *out = d;
        return;
    }
    /* 1 */
    if (c->mtu == 0) c->mtu = 1200;
    else if (c->mtu < 64) c->mtu = 64;
    else if (c->mtu > 1500) c->mtu = 1500;
    /* 2 */
    if (c->audio_clock_hz == 0) c->audio_clock_hz = 48000;
    if (c->jitter_target_ms == 0) c->jitter_target_ms = 20;
    if (c->video_ssrc == 0) c->video_ssrc = VNTP_DEFAULT_VIDEO_SSRC;
    if (c->audio_ssrc == 0) c->audio_ssrc = VNTP_DEFAULT_AUDIO_SSRC;
    if (c->video_pt != VNTP_PT_H264 && c->video_pt != VNTP_PT_H265) c->video_pt = VNTP_PT_H264;
    if (c->local_ip[0] == '\0') strcpy(c->local_ip, "0.0.0.0");
    c->local_ip[sizeof c->local_ip - 1] = '\0';
    c->remote_ip[sizeof c->remote_ip - 1] = '\0';
    /* 3 */
    if (env->h264_out_sps_rewrite) c->h264_out_sps_rewrite = 1;
    /* 4 FEC decision */
    vntp_fec_decision_s fec;
    vntp_fec_decide(c, &fec);
    d.fec_kind = fec.kind;
    d.fec_red_pt = fec.red_pt;
    d.fec_overhead = fec.overhead;
    /* 5 audio RED payload type */
    if (c->audio_red_pt >= 0 && pt_clashes(c->audio_red_pt, c->flexfec_pt, c->red_pt, c->ulpfec_pt)) {
        VNTP_LOGW("audio-red: pt=%d 非法或与其它 PT 冲突（H264=%d/H265=%d/AAC=%d/flexfec=%d/red=%d/ulpfec=%d）→ 音频 RED 关闭",
                  c->audio_red_pt, VNTP_PT_H264, VNTP_PT_H265, VNTP_PT_AAC, c->flexfec_pt, c->red_pt, c->ulpfec_pt);
        /* Cleared before step 6, so a refused payload type is not counted as occupied when the RTX
           one is checked. */
        c->audio_red_pt = -1;
    }
    /* 6 RTX */
    int has_ssrc = c->rtx_ssrc != 0, has_pt = c->rtx_pt >= 0;
    if (has_ssrc != has_pt) {
        VNTP_LOGW("rtx: ssrc=%u 与 pt=%d **只配了一个**（两者必须同时配齐）→ RTX 关闭。半配会让接收端看到一条不认识的流并计进 foreign_ssrc_pkts",
                  c->rtx_ssrc, c->rtx_pt);
    } else if (has_ssrc && has_pt) {
        if (pt_clashes(c->rtx_pt, c->flexfec_pt, c->red_pt, c->ulpfec_pt) ||
            (c->audio_red_pt >= 0 && c->rtx_pt == c->audio_red_pt)) {
            VNTP_LOGW("rtx: pt=%d 非法或与其它 PT 冲突（H264=%d/H265=%d/AAC=%d/flexfec=%d/red=%d/ulpfec=%d/audio-red=%d）→ RTX 关闭",
                      c->rtx_pt, VNTP_PT_H264, VNTP_PT_H265, VNTP_PT_AAC, c->flexfec_pt, c->red_pt, c->ulpfec_pt,
                      c->audio_red_pt);
        } else if (c->rtx_ssrc == c->video_ssrc || c->rtx_ssrc == c->audio_ssrc || c->rtx_ssrc == c->flexfec_ssrc) {
            VNTP_LOGW("rtx: ssrc=%u 与既有流冲突（video=%u/audio=%u/flexfec=%u）→ RTX 关闭", c->rtx_ssrc,
                      c->video_ssrc, c->audio_ssrc, c->flexfec_ssrc);
        } else {
            /* The refusing branches leave rtx_ssrc and rtx_pt as configured, so rtx_enabled is
               what tells whether RTX may be used. */
            d.rtx_enabled = 1;
            VNTP_LOGI("rtx: 已启用 ssrc=%u pt=%d（Phase 1：只承载 padding，重传仍走媒体 SSRC）⇒ pacer padding 现在可安全开启",
                      c->rtx_ssrc, c->rtx_pt);
        }
    }
    /* 7 audio RED redundancy */
    if (c->audio_red_redundancy == -1) {
        c->audio_red_redundancy = 9;
        VNTP_LOGI("audio-red: redundancy=-1（自适应）⇒ 上限设为 %u，实际级数由帧长与 MTU 在每个包上自动决定", 9u);
    } else if (c->audio_red_redundancy < 0 || c->audio_red_redundancy > 9) {
        VNTP_LOGW("audio-red: redundancy=%d 越界（合法 0..%u）→ 回退默认 %d", c->audio_red_redundancy, 9u, 1);
        c->audio_red_redundancy = 1;
    }
    if (c->audio_red_redundancy == 0 && c->audio_red_pt >= 0)
        VNTP_LOGW("audio-red: redundancy=0 → 只发 RED 容器、**无任何冗余**（= field trial Enabled-0）。想要保护请设 1..%u，或先调 vntp_config_default()",
                  9u);
    /* 8 congestion-control bounds (send role) */
    if (c->role != 1) {
        int64_t lo = c->encoder_min_bps > 5000 ? c->encoder_min_bps : 5000;
        int64_t hi = c->bwe_max > 0 ? c->bwe_max : 30000000;
        /* The lower bound wins a conflict. With encoder_min_bps 800000 and bwe_max 500000, lo is
           800000, hi is raised to 800000, and the default start of 300000 is raised to 800000 too. */
        if (hi < lo) hi = lo;
        int64_t start = c->bwe_start_bps > 0 ? c->bwe_start_bps : 300000;
        if (start < lo) start = lo;
        if (start > hi) start = hi;
        d.cc_min_bps = lo;
        d.cc_max_bps = hi;
        d.cc_start_bps = start;
        if (c->encoder_min_bps > 5000)
            VNTP_LOGI("cc: 编码器最低码率 %lld bps → BWE 下界 min=%lld start=%lld max=%lld",
                      (long long)c->encoder_min_bps, (long long)lo, (long long)start, (long long)hi);
        if (c->bwe_max > 0)
            VNTP_LOGI("cc: 配置 BWE 上限 %d bps → min=%lld start=%lld max=%lld", c->bwe_max, (long long)lo,
                      (long long)start, (long long)hi);
        if (c->aimd_beta_pct != 85 || c->aimd_gain_pct != 100) {
            d.aimd_custom = 1;
            double beta = c->aimd_beta_pct;
            /* Used in the log line alone. beta 90 with gain 100 gives 9 / 5.67, about 1.59 times
               the default; beta 100 would divide by zero and reports 0. */
            double factor = (100.0 - beta) != 0.0 ? (beta / (100.0 - beta)) / (85.0 / 15.0) * (c->aimd_gain_pct / 100.0) : 0.0;
            VNTP_LOGI("cc: AIMD 稳定性挡位 beta=%d%%（上游 85）增益=%d%%（上游 100）⇒ 均衡点约为默认的 %.2f 倍。注意：这是有意偏离上游，前提是链路已验证有余量（零丢包 + RTT 不随负载升）",
                      c->aimd_beta_pct, c->aimd_gain_pct, factor);
        }
    }
    /* 9 compensation bounds (send role) */
    d.badj_min_pct = c->badj_min_pct;
    d.badj_max_pct = c->badj_max_pct;
    if (c->role != 1 && c->badj_enable &&
        (c->badj_min_pct < 1 || c->badj_max_pct < 1 || c->badj_max_pct < c->badj_min_pct)) {
        VNTP_LOGW("badj: pct 非法(min=%d max=%d) → 退回默认 50/100", c->badj_min_pct, c->badj_max_pct);
        /* Both limits are reset together, because a kept one could contradict the default of the
           other: min 0 with max 40 would turn into 50 and 40. */
        c->badj_min_pct = 50;
        c->badj_max_pct = 100;
        d.badj_min_pct = 50;
        d.badj_max_pct = 100;
    }
    /* 10 receive role */
    d.playout_min_ms = c->jitter_target_ms;
    d.playout_max_ms = c->max_playout_delay_ms ? c->max_playout_delay_ms : VNTP_TIMING_DEFAULT_MAX_PLAYOUT_MS;
    if (c->role == 1) {
        if (d.playout_max_ms < c->jitter_target_ms) {
            VNTP_LOGW("cfg: max_playout_delay_ms(%u) < jitter_target_ms(%u) ⇒ 上界按下界处理", d.playout_max_ms,
                      c->jitter_target_ms);
            d.playout_max_ms = c->jitter_target_ms;
        }
        if (c->nack_rtp_history_ms < 1 || env->nack_off) {
            d.rx_nack_off = 1;
            VNTP_LOGI("nack(rx): 已关闭（nack_rtp_history_ms=%d, VNTP_NACK_OFF=%s）", c->nack_rtp_history_ms,
                      env->nack_off ? "set" : "unset");
        }
    }
    if (out) *out = d;
}

/* ---- URL ------------------------------------------------------------------ */

static uint32_t sat_add_digit(uint32_t v, unsigned base, unsigned digit)
{
    /* Saturates instead of wrapping, so 4294967376 as a port stays far above 65535 and is refused,
       where a 32-bit wrap would read it as 80. */
    uint64_t r = (uint64_t)v * base + digit;
    return r > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)r;
}

static int is_digit(char ch) { return ch >= '0' && ch <= '9'; }

static int hex_val(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

/* Decimal run at v (length n); returns 0 when the value does not start with a digit. */
static int parse_dec(const char *v, size_t n, uint32_t *out)
{
    if (n == 0 || !is_digit(v[0])) return 0;
    uint32_t x = 0;
    for (size_t i = 0; i < n && is_digit(v[i]); i++) x = sat_add_digit(x, 10, (unsigned)(v[i] - '0'));
    *out = x;
    return 1;
}

static int key_is(const char *k, size_t kn, const char *name)
{
    size_t n = strlen(name);
    return kn == n && memcmp(k, name, n) == 0;
}

/* A decimal query option: clamped to hi, or dropped outside lo..hi. */
typedef struct url_opt_s {
    const char *key;
    size_t value, has;
    uint32_t lo, hi;
    /* Nonzero: a value above hi becomes hi and lo is not consulted. Zero: a value outside the
       range is ignored. */
    int clamp;
} url_opt_s;

/* An option's key and the offsets of its value and its has_ flag. */
#define URL_OPT_AT(name) #name, offsetof(vntp_url_s, name), offsetof(vntp_url_s, has_##name)
static const url_opt_s k_url_opts[] = {
    {URL_OPT_AT(minkbps), 0u, 4000000u, 1}, {URL_OPT_AT(maxkbps), 0u, 4000000u, 1},
    {URL_OPT_AT(minpct), 0u, 100u, 1},      {URL_OPT_AT(bwebeta), 1u, 1000u, 0},
    {URL_OPT_AT(bwegain), 1u, 10000u, 0},
};
#undef URL_OPT_AT

static uint32_t *url_field(vntp_url_s *u, size_t off) { return (uint32_t *)((char *)u + off); }

/* An item without '=' has an empty value, which both number forms refuse, so it has no effect;
   unknown keys are skipped as well. When a key is repeated, the last acceptable value stays. */
static void parse_item(const char *item, size_t len, vntp_url_s *out)
{
    const char *eq = memchr(item, '=', len);
    size_t kn = eq ? (size_t)(eq - item) : len;
    const char *v = eq ? eq + 1 : item + len;
    size_t vn = eq ? len - kn - 1 : 0;
    uint32_t x;
    if (key_is(item, kn, "ssrc")) {
        /* The hex form needs a digit after the prefix: 0x1F gives 31, while a bare 0x falls to the
           decimal branch, which reads its leading 0. */
        if (vn >= 3 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X') && hex_val(v[2]) >= 0) {
            x = 0;
            for (size_t i = 2; i < vn && hex_val(v[i]) >= 0; i++) x = sat_add_digit(x, 16, (unsigned)hex_val(v[i]));
            out->ssrc = x;
            out->has_ssrc = 1;
        } else if (parse_dec(v, vn, &x)) {
            out->ssrc = x;
            out->has_ssrc = 1;
        }
    } else {
        for (size_t i = 0; i < sizeof k_url_opts / sizeof k_url_opts[0]; i++) {
            const url_opt_s *o = &k_url_opts[i];
            if (!key_is(item, kn, o->key)) continue;
            if (parse_dec(v, vn, &x) && (o->clamp || (x >= o->lo && x <= o->hi))) {
                *url_field(out, o->value) = x > o->hi ? o->hi : x;
                *url_field(out, o->has) = 1;
            }
            break;
        }
    }
}

/* Accepts a host and a port with an optional query. out is cleared first and filled on the way, so
   after an error it may already hold a host and must not be used. */
int32_t vntp_url_parse(const char *text, vntp_url_s *out)
{
    if (!text || !out) return VNTP_ERR_INVALID;
    memset(out, 0, sizeof *out);
    size_t len = strnlen(text, 513);
    if (len < 1 || len > 512) return VNTP_ERR_INVALID;
    if (len < 7 || memcmp(text, "vntp://", 7) != 0) return VNTP_ERR_INVALID;
    const char *rest = text + 7;
    const char *end = text + len;
    const char *colon = memchr(rest, ':', (size_t)(end - rest));
    if (!colon) return VNTP_ERR_INVALID;
    size_t hn = (size_t)(colon - rest);
    if (hn == 0 || hn >= 64) return VNTP_ERR_INVALID;
    memcpy(out->host, rest, hn);
    out->host[hn] = '\0';
    const char *p = colon + 1;
    if (p >= end || !is_digit(*p)) return VNTP_ERR_INVALID;
    uint32_t port = 0;
    while (p < end && is_digit(*p)) port = sat_add_digit(port, 10, (unsigned)(*p++ - '0'));
    if (port < 1 || port > 65535) return VNTP_ERR_INVALID;
    out->port = port;
    /* Anything between the port digits and '?' is skipped, so h:5000/live?ssrc=7 still gives port
       5000 and ssrc 7. */
    const char *q = memchr(colon, '?', (size_t)(end - colon));
    if (!q) return 0;
    q++;
    /* q equals end after a trailing '?' or '&'; the empty item then matches no key, and the loop
       ends because no further '&' is found. */
    while (q <= end) {
        const char *amp = memchr(q, '&', (size_t)(end - q));
        const char *item_end = amp ? amp : end;
        parse_item(q, (size_t)(item_end - q), out);
        if (!amp) break;
        q = amp + 1;
    }
    return VNTP_OK;
}
