/* Two-lane coherence canceller: lines up a second lane with the reference lane by
 * their envelopes and removes from it what a frequency-domain adaptive filter predicts
 * from the reference. Mono, 48 kHz, 480-sample blocks. */
#ifndef VNTP_MIX_MCOH_H
#define VNTP_MIX_MCOH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_mcoh_s vntp_mcoh_s;

typedef struct vntp_mcoh_stats_s {
    uint64_t blocks;
    uint64_t promotions;
    uint64_t resets;
    int32_t cancel_db_q8;
    int32_t coef_db_q8;
} vntp_mcoh_stats_s;

vntp_mcoh_s *vntp_mcoh_create(int32_t rate);
void vntp_mcoh_destroy(vntp_mcoh_s *c);
void vntp_mcoh_reset(vntp_mcoh_s *c);
int32_t vntp_mcoh_process(vntp_mcoh_s *c, const int16_t *reference, const int16_t *second,
                          int16_t *out_reference, int16_t *out_second, uint32_t count);
void vntp_mcoh_get_stats(const vntp_mcoh_s *c, vntp_mcoh_stats_s *out);
/* Applied delay of the second lane in samples (tests and statistics). */
int32_t vntp_mcoh_applied_delay(const vntp_mcoh_s *c);

/* In-place 1024-point complex FFT on separate real and imaginary arrays. */
void vntp_mcoh_fft(float *re, float *im, int inverse);

#ifdef __cplusplus
}
#endif

#endif
