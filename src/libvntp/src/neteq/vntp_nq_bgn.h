/* Background-noise estimate (energy and LPC(8) model per channel, updated from
 * flat low-energy stretches) and the pseudo-random excitation vector. */
#ifndef VNTP_NETEQ_BGN_H
#define VNTP_NETEQ_BGN_H

#include <stdint.h>

#include "neteq/vntp_nq_vector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes both the per-channel filter memory and the model, and fixes the eight leading samples that
   vntp_bgn_generate places in out; changing it changes the buffer size callers must provide. */
#define VNTP_BGN_ORDER 8

typedef struct vntp_bgn_channel_s {
    int32_t energy;
    int32_t max_energy;
    int32_t energy_update_threshold;
    int32_t low_energy_update_threshold;
    /* Past samples the order-8 synthesis recursion starts from, one per filter tap. */
    int16_t filter_state[VNTP_BGN_ORDER];
    /* One entry longer than the order, since an order-8 LPC polynomial has nine coefficients
       counting the leading one. */
    int16_t filter[VNTP_BGN_ORDER + 1];
    int16_t mute_factor;
    int16_t scale;
    int16_t scale_shift;
} vntp_bgn_channel_s;

typedef struct vntp_bgn_s {
    /* Storage is fixed at two channels, so a channel index passed to the functions below has to be
       0 or 1 and a wider stream does not fit. */
    vntp_bgn_channel_s channel[2];
    int32_t channels;
    int32_t initialized;
} vntp_bgn_s;

typedef struct vntp_randvec_s {
    /* The generator state lives in this struct rather than in a global, so separate instances keep
       separate positions and step sizes. */
    int32_t seed;
    int32_t seed_increment;
} vntp_randvec_s;

extern const int16_t vntp_randvec_table_data[256];

int32_t vntp_bgn_init(vntp_bgn_s *b, int32_t channels);
void vntp_bgn_reset(vntp_bgn_s *b);
int32_t vntp_bgn_update(vntp_bgn_s *b, const vntp_amv_s *audio);
/* out holds 8 + n samples: the filter state, then n generated samples. */
void vntp_bgn_generate(vntp_bgn_s *b, const int16_t *random, int32_t channel, int32_t n, int16_t *out);
int32_t vntp_bgn_energy(const vntp_bgn_s *b, int32_t channel);
int16_t vntp_bgn_scale(const vntp_bgn_s *b, int32_t channel);
int16_t vntp_bgn_scale_shift(const vntp_bgn_s *b, int32_t channel);
int16_t vntp_bgn_mute_factor(const vntp_bgn_s *b, int32_t channel);
const int16_t *vntp_bgn_filter(const vntp_bgn_s *b, int32_t channel);
const int16_t *vntp_bgn_filter_state(const vntp_bgn_s *b, int32_t channel);
void vntp_bgn_set_mute_factor(vntp_bgn_s *b, int32_t channel, int16_t value);
void vntp_bgn_set_filter_state(vntp_bgn_s *b, int32_t channel, const int16_t *samples, int32_t count);
int32_t vntp_bgn_initialized(const vntp_bgn_s *b);

void vntp_randvec_init(vntp_randvec_s *r);
/* out needs room for n samples; unlike vntp_bgn_generate, nothing is placed ahead of them. */
void vntp_randvec_generate(vntp_randvec_s *r, int32_t n, int16_t *out);
void vntp_randvec_increase_seed_increment(vntp_randvec_s *r, int32_t by);
void vntp_randvec_set_seed_increment(vntp_randvec_s *r, int32_t value);
int32_t vntp_randvec_seed_increment(const vntp_randvec_s *r);
const int16_t *vntp_randvec_table(void);

#ifdef __cplusplus
}
#endif

#endif
