/* Fixed-point helpers of the concealment and time-stretch operations:
 * auto-scaled correlation, gain ramps, cross-fades, 4 kHz downsampling,
 * peak picking with parabolic refinement and a distortion search. */
#ifndef VNTP_NETEQ_DSP_H
#define VNTP_NETEQ_DSP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One of the rates the operations run at: 8, 16, 32 or 48 kHz. */
static inline int vntp_nq_rate_ok(int32_t fs_hz)
{
    return fs_hz == 8000 || fs_hz == 16000 || fs_hz == 32000 || fs_hz == 48000;
}

/* The audio the operations take: one of those rates, mono or stereo. */
static inline int vntp_nq_format_ok(int32_t fs_hz, int32_t channels)
{
    return channels >= 1 && channels <= 2 && vntp_nq_rate_ok(fs_hz);
}

extern const int16_t vntp_dsp_downsample_8khz_tbl[3];
extern const int16_t vntp_dsp_downsample_16khz_tbl[5];
extern const int16_t vntp_dsp_downsample_32khz_tbl[7];
extern const int16_t vntp_dsp_downsample_48khz_tbl[7];

/* Returns the right shift applied to every product. step is +1 or -1. */
int32_t vntp_cross_corr_auto_shift(const int16_t *seq1, const int16_t *seq2, int32_t len, int32_t lags,
                                   int32_t step, int32_t *out);
int32_t vntp_dsp_ramp_signal(const int16_t *in, int32_t n, int32_t factor, int32_t increment, int16_t *out);
int32_t vntp_dsp_ramp_signal_inplace(int16_t *signal, int32_t n, int32_t factor, int32_t increment);
void vntp_dsp_mute_signal(int16_t *signal, int32_t slope, int32_t n);
void vntp_dsp_unmute_signal(const int16_t *in, int32_t n, int16_t *factor, int32_t increment, int16_t *out);
void vntp_dsp_cross_fade(const int16_t *in1, const int16_t *in2, int32_t n, int16_t *mix_factor,
                         int16_t decrement, int16_t *out);
int32_t vntp_dsp_downsample_to_4khz(const int16_t *in, int32_t in_len, int32_t out_len, int32_t fs_hz,
                                    int32_t compensate_delay, int16_t *out);
void vntp_dsp_parabolic_fit(const int16_t *points, int32_t fs_mult, int32_t *peak_index, int16_t *peak_value);
/* For one peak, data[data_len] is read (callers provide a zero there). */
void vntp_dsp_peak_detection(int16_t *data, int32_t data_len, int32_t num_peaks, int32_t fs_mult,
                             int32_t *peak_index, int16_t *peak_value);
int32_t vntp_dsp_min_distortion(const int16_t *signal, int32_t min_lag, int32_t max_lag, int32_t len,
                                int32_t *distortion);

#ifdef __cplusplus
}
#endif

#endif
