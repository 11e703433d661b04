/* Packet-loss concealment: pitch analysis of the recent history, then one
 * pitch period per call of voiced repetition mixed with AR-filtered noise,
 * progressively muted, plus background noise. */
#ifndef VNTP_NETEQ_EXPAND_H
#define VNTP_NETEQ_EXPAND_H

#include <stdint.h>

#include "neteq/vntp_nq_bgn.h"
#include "neteq/vntp_nq_stats.h"
#include "neteq/vntp_nq_vector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An AR filter of order p has p + 1 coefficients, counting the leading one, but p samples of
   state; this sizes the two arrays in the channel struct. */
#define VNTP_EXPAND_AR_ORDER 6

typedef struct vntp_expand_channel_s {
    int16_t mute_factor;
    int16_t ar_filter[VNTP_EXPAND_AR_ORDER + 1];
    int16_t ar_filter_state[VNTP_EXPAND_AR_ORDER];
    int16_t ar_gain;
    int16_t ar_gain_scale;
    int16_t voice_mix_factor;
    int16_t current_voice_mix_factor;
    vntp_av_s expand_vector0;
    vntp_av_s expand_vector1;
    int32_t onset;
    int32_t mute_slope;
} vntp_expand_channel_s;

typedef struct vntp_expand_s {
    vntp_bgn_s *background_noise;
    vntp_syncbuf_s *sync_buffer;
    vntp_randvec_s *random_vector;
    const vntp_expand_cb_s *callbacks;
    int32_t fs_hz, fs_mult, channels;
    int32_t first_expand;
    int32_t consecutive_expands;
    int32_t overlap_length;
    int32_t max_lag;
    int32_t expand_lags[3];
    int32_t lag_index_direction;
    int32_t current_lag_index;
    int32_t stop_muting;
    int32_t expand_duration_samples;
    /* Room for two channels, so a channel index passed to the accessors must be 0 or 1. */
    vntp_expand_channel_s channel[2];
    int16_t *random;      /* 120 * fs_mult + 30 */
    int16_t *scaled;      /* 125 * fs_mult */
    int16_t *out;         /* 3600 */
    int16_t *unvoiced;    /* 8 + 125 * fs_mult + 128 */
    int16_t *history;     /* 256 * fs_mult */
    int16_t *vec0, *vec1; /* 125 * fs_mult each */
    int16_t *lpc_work;    /* 160 * fs_mult + 6 */
    int32_t *corr2;       /* 120 * fs_mult */
} vntp_expand_s;

int32_t vntp_expand_init(vntp_expand_s *e, vntp_bgn_s *bgn, vntp_syncbuf_s *sync, vntp_randvec_s *rv,
                         const vntp_expand_cb_s *cb, int32_t fs_hz, int32_t channels);
void vntp_expand_destroy(vntp_expand_s *e);
void vntp_expand_reset(vntp_expand_s *e);
int32_t vntp_expand_process(vntp_expand_s *e, vntp_amv_s *output);
/* Call before vntp_expand_process when the extra period will be cross-faded into plainly decoded
   audio; vntp_normal_process does so and resets the state right after. */
void vntp_expand_set_parameters_for_normal_after_expand(vntp_expand_s *e);
/* Counterpart used by vntp_merge_process, which likewise calls it before producing its period. */
void vntp_expand_set_parameters_for_merge_after_expand(vntp_expand_s *e);
/* The merge uses this minus one as the zero padding on both sides of its correlation. */
int32_t vntp_expand_overlap_length(const vntp_expand_s *e);
/* In samples at fs_hz; the merge divides it by 2 * fs_mult to get 4 kHz lags, so 120 at 16 kHz
   becomes 30. */
int32_t vntp_expand_max_lag(const vntp_expand_s *e);
/* Q14 gain, 16384 being unity. Normal and merge start their fade-in from the larger of this and
   their own energy-based gain. */
int16_t vntp_expand_mute_factor(const vntp_expand_s *e, int32_t channel);
int32_t vntp_expand_muted(const vntp_expand_s *e);

#ifdef __cplusplus
}
#endif

#endif
