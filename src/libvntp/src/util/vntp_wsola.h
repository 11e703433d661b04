/* WSOLA time stretch of mono s16 PCM at 48 kHz: one output block from a longer
 * or shorter source span. Results are source samples consumed (0 = refused). */
#ifndef VNTP_UTIL_WSOLA_H
#define VNTP_UTIL_WSOLA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t vntp_wsola_block(const int16_t *src, uint32_t src_len, int32_t excess, int16_t *dst, uint32_t dst_len,
                          int32_t last_dir);
uint32_t vntp_wsola_jump(const int16_t *src, uint32_t src_len, int32_t excess, int16_t *dst, uint32_t dst_len);
/* hist_len samples of history lie before src. */
uint32_t vntp_wsola_jump_hist(const int16_t *src, uint32_t hist_len, uint32_t src_len, int32_t excess, int16_t *dst,
                              uint32_t dst_len);

/* Catmull-Rom resampling of n_in samples onto n_out (reads src[n_in]). */
void wsola_resample(const int16_t *src, uint32_t n_in, int16_t *dst, uint32_t n_out);
uint32_t wsola_find(const int16_t *src, int32_t first, int32_t last, int32_t offset);

#ifdef __cplusplus
}
#endif

#endif
