/* Session configuration: environment switches and normalisation at create. */
#ifndef VNTP_CORE_CONFIG_H
#define VNTP_CORE_CONFIG_H

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_CONFIG_SIZE 312u
#define VNTP_DEFAULT_VIDEO_SSRC 0x11110000u
#define VNTP_DEFAULT_AUDIO_SSRC 0x22220000u
#define VNTP_DEFAULT_FLEXFEC_SSRC 0x33330000u
#define VNTP_PT_H264 96
#define VNTP_PT_H265 97
#define VNTP_PT_AAC 98
/* Upper playout-delay bound of the timing module when the configuration leaves it 0. */
#define VNTP_TIMING_DEFAULT_MAX_PLAYOUT_MS 10000u

/* Environment switches, read once per session create. */
typedef struct vntp_env_s {
    int h264_ps_gate;          /* VNTP_H264_PS_GATE on */
    int drop_pct;              /* VNTP_DROP_PCT, 0..100 */
    int drop_audio;            /* VNTP_DROP_AUDIO on */
    int kfr_use_fir;           /* VNTP_KFR_USE_FIR on */
    int h264_out_sps_rewrite;  /* VNTP_H264_OUT_SPS_REWRITE on */
    int nack_off;              /* VNTP_NACK_OFF set */
} vntp_env_s;

/* Reads the switches through getter (NULL: the process environment). */
typedef const char *(*vntp_getenv_fn)(const char *name);
void vntp_env_read(vntp_env_s *env, vntp_getenv_fn getter);

/* What normalisation decided beyond the fields it rewrites. */
typedef struct vntp_config_derived_s {
    int rtx_enabled;
    int64_t cc_min_bps;
    int64_t cc_start_bps;
    int64_t cc_max_bps;
    int aimd_custom;           /* beta/gain differ from 85/100 */
    int32_t badj_min_pct;
    int32_t badj_max_pct;
    uint32_t playout_min_ms;
    uint32_t playout_max_ms;
    int rx_nack_off;
    /* step 4: the FEC decision (vntp_fec_decide) */
    int32_t fec_kind;
    int32_t fec_red_pt;
    int64_t fec_overhead;
} vntp_config_derived_s;

/* Copies min(span, 312) bytes of src over the defaults into dst; VNTP_OK, or VNTP_ERR_INVALID for a
 * refused span. */
vntp_status_e vntp_config_copy(vntp_config_s *dst, const vntp_config_s *src, size_t span);

/* Normalises a session's private copy in place (steps 1-10; step 4, the FEC decision, only logs
 * and decides, into out). Logs every correction. */
void vntp_config_normalize(vntp_config_s *cfg, const vntp_env_s *env, vntp_config_derived_s *out);

#ifdef __cplusplus
}
#endif

#endif
