/* Fixed-point signal-processing kernels on s16 samples and s32 accumulators. */
#ifndef VNTP_UTIL_SPL_H
#define VNTP_UTIL_SPL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t vntp_spl_clz32(uint32_t x);
int16_t vntp_spl_norm_w32(int32_t a);
/* Gives 0 for 0 and 8 for 255. */
int32_t vntp_spl_get_size_in_bits(uint32_t a);
int16_t vntp_spl_sat_w32_to_w16(int32_t a);
/* Positive s shifts left, dropping high bits; negative s shifts right with the sign. */
int32_t vntp_spl_shift_w32(int32_t a, int32_t s);
/* Truncates toward zero; a zero divisor gives 0x7FFFFFFF. */
int32_t vntp_spl_div_w32_w16(int32_t num, int16_t den);
int32_t vntp_spl_div_w32_hi_low(int32_t num, int16_t den_hi, int16_t den_low);
int32_t vntp_spl_sqrt_floor(int32_t x);
void vntp_spl_mem_set_w16(int16_t *p, int16_t value, int32_t n);
/* Either output may be null; for an empty vector neither is written. */
void vntp_spl_min_max_w16(const int16_t *v, int32_t n, int16_t *min, int16_t *max);
int16_t vntp_spl_max_abs_element_w16(const int16_t *v, int32_t n);
int16_t vntp_spl_max_abs_value_w16(const int16_t *v, int32_t n);
int32_t vntp_spl_max_abs_value_w32(const int32_t *v, int32_t n);
int32_t vntp_spl_max_index_w16(const int16_t *v, int32_t n);
int32_t vntp_spl_max_index_w32(const int32_t *v, int32_t n);
/* out may be the same array as in. */
void vntp_spl_affine_transform_vector(int16_t *out, const int16_t *in, int16_t gain, int32_t add, int16_t shift,
                                      int32_t n);
/* Returns 0, or VNTP_ERR_INVALID for bad arguments, including n of 0. */
int vntp_spl_scale_and_add_vectors_with_round(const int16_t *in1, int16_t gain1, const int16_t *in2, int16_t gain2,
                                              int32_t shift, int16_t *out, int32_t n);
/* Positive shift goes right, negative goes left without saturation, unlike the 32-bit variant
   below. */
void vntp_spl_vector_bit_shift_w16(int16_t *out, int32_t n, const int16_t *in, int16_t shift);
void vntp_spl_vector_bit_shift_w32_to_w16(int16_t *out, int32_t n, const int32_t *in, int32_t shift);
int32_t vntp_spl_dot_product_with_scale(const int16_t *x, const int16_t *y, int32_t n, int32_t shift);
/* step is how far seq2 moves per output; a negative one walks backwards, so that memory must be
   readable. */
void vntp_spl_cross_correlation(int32_t *out, const int16_t *seq1, const int16_t *seq2, int32_t dim_seq,
                                int32_t dim_cross, int32_t shift, int32_t step);
/* Reads back to in[delay - coef_len + 1], so a short delay needs history before in. */
int vntp_spl_downsample_fast(const int16_t *in, int32_t in_len, int16_t *out, int32_t out_len, const int16_t *coef,
                             int32_t coef_len, int32_t factor, int32_t delay);
/* The b_len - 1 samples before in must be valid history. */
void vntp_spl_filter_ma_fast_q12(const int16_t *in, int16_t *out, const int16_t *b, int32_t b_len, int32_t n);
/* Needs a_len - 1 earlier outputs stored just before out. */
void vntp_spl_filter_ar_fast_q12(const int16_t *in, int16_t *out, const int16_t *a, int32_t a_len, int32_t n);
/* r and a hold order + 1 values, k holds order; order is 1 to 20. Returns 1 on success. */
int vntp_spl_levinson_durbin(const int32_t *r, int16_t *a, int16_t *k, int32_t order);

#ifdef __cplusplus
}
#endif

#endif
