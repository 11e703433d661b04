/* Power-of-two FFT, one-shot GCC-PHAT and the accumulating band-limited correlator.
 * A positive lag means the second signal lags the first. */
#ifndef VNTP_UTIL_XCORR_H
#define VNTP_UTIL_XCORR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_XCORR_N 16384
#define VNTP_XCORR_BLOCK 8192
#define VNTP_XSPEC_BINS 8193

typedef struct vntp_xcorr_work_s {
    float re_a[VNTP_XCORR_N];
    float im_a[VNTP_XCORR_N];
    float re_b[VNTP_XCORR_N];
    float im_b[VNTP_XCORR_N];
} vntp_xcorr_work_s;

typedef struct vntp_xspec_s {
    float re[VNTP_XSPEC_BINS];
    float im[VNTP_XSPEC_BINS];
    double energy;
    int32_t lo, hi; /* bins outside [lo, hi] are zero */
} vntp_xspec_s;

typedef struct vntp_xacc_s {
    float re[VNTP_XSPEC_BINS];
    float im[VNTP_XSPEC_BINS];
    double energy_a;
    double energy_b;
    uint32_t count;
} vntp_xacc_s;

typedef struct vntp_xacc_peak_s {
    double lag;
    double peak;
    double psr;
    int32_t lag_int;
} vntp_xacc_peak_s;

/* In-place complex FFT; n a power of two. inverse scales by 1/n. */
void vntp_xcorr_fft(float *re, float *im, uint32_t n, int inverse);
/* Real-input transform of n points (a power of two, at least 4): bins 0 .. n/2 of
 * X[k] = sum x[t] e^(-2 pi i k t / n) into re and im, which hold n/2 + 1 values each. */
void vntp_xcorr_rfft(const float *x, float *re, float *im, uint32_t n);
/* Four butterflies at a time (1, the default where SSE2 is there) or one (0); both give
 * the same results within float rounding. Returns the choice in force. */
int vntp_xcorr_fft_set_vector(int on);
int vntp_xcorr_phat(vntp_xcorr_work_s *work, const int16_t *x, const int16_t *y, int32_t max_lag, int32_t *lag,
                    int32_t *confidence);

void vntp_xacc_reset(vntp_xacc_s *acc);
void vntp_xacc_spec(vntp_xcorr_work_s *work, const int16_t *pcm, uint32_t rate_hz, vntp_xspec_s *out);
void vntp_xacc_push(vntp_xacc_s *acc, const vntp_xspec_s *a, const vntp_xspec_s *b);
int vntp_xacc_result(const vntp_xacc_s *acc, vntp_xcorr_work_s *work, int32_t max_lag, uint32_t rate_hz,
                     vntp_xacc_peak_s *peak);

#ifdef __cplusplus
}
#endif

#endif
