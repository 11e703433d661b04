#include "neteq/vntp_nq_dsp.h"

#include <stdlib.h>

#include "util/vntp_spl.h"

const int16_t vntp_dsp_downsample_8khz_tbl[3] = {1229, 1638, 1229};
const int16_t vntp_dsp_downsample_16khz_tbl[5] = {614, 819, 1229, 819, 614};
const int16_t vntp_dsp_downsample_32khz_tbl[7] = {584, 512, 625, 667, 625, 512, 584};
const int16_t vntp_dsp_downsample_48khz_tbl[7] = {1019, 390, 427, 440, 427, 390, 1019};

static const int16_t k_parabola[17][3] = {
    {120, 32, 64},   {140, 44, 75},   {150, 50, 80},   {160, 57, 85},   {180, 72, 96},   {200, 89, 107},
    {210, 98, 112},  {220, 108, 117}, {240, 128, 128}, {260, 150, 139}, {270, 162, 144}, {280, 174, 149},
    {300, 200, 160}, {320, 228, 171}, {330, 242, 176}, {340, 257, 181}, {360, 288, 192}};

int32_t vntp_cross_corr_auto_shift(const int16_t *seq1, const int16_t *seq2, int32_t len, int32_t lags,
                                   int32_t step, int32_t *out)
{
    if (!seq1 || !seq2 || !out || len <= 0 || lags <= 0 || (step != 1 && step != -1)) return 0;
    int32_t m1 = vntp_spl_max_abs_element_w16(seq1, len);
    int32_t s2 = step * (lags - 1);
    const int16_t *start2 = s2 >= 0 ? seq2 : seq2 + s2;
    int32_t m2 = vntp_spl_max_abs_element_w16(start2, len + abs(s2));
    int64_t p = llabs((int64_t)m1 * m2) * len;
    int32_t scaling = 0;
    if (p >= ((int64_t)1 << 31)) scaling = 31 - vntp_spl_norm_w32((int32_t)(p >> 31));
    vntp_spl_cross_correlation(out, seq1, seq2, len, lags, scaling, step);
    return scaling;
}

int32_t vntp_dsp_ramp_signal(const int16_t *in, int32_t n, int32_t factor, int32_t increment, int16_t *out)
{
    if (!in || !out || n <= 0) return factor;
    int32_t fq = (factor << 6) + 32;
    for (int32_t i = 0; i < n; i++) {
        out[i] = (int16_t)((factor * in[i] + 8192) >> 14);
        fq += increment;
        if (fq < 0) fq = 0;
        factor = fq >> 6;
        if (factor > 16384) factor = 16384;
    }
    return factor;
}

int32_t vntp_dsp_ramp_signal_inplace(int16_t *signal, int32_t n, int32_t factor, int32_t increment)
{
    return vntp_dsp_ramp_signal(signal, n, factor, increment, signal);
}

void vntp_dsp_mute_signal(int16_t *signal, int32_t slope, int32_t n)
{
    if (!signal || n <= 0) return;
    int32_t fq = 1048608;
    for (int32_t i = 0; i < n; i++) {
        signal[i] = (int16_t)(((fq >> 6) * signal[i] + 8192) >> 14);
        fq -= slope;
    }
}

void vntp_dsp_unmute_signal(const int16_t *in, int32_t n, int16_t *factor, int32_t increment, int16_t *out)
{
    if (!factor) return;
    *factor = (int16_t)vntp_dsp_ramp_signal(in, n, *factor, increment, out);
}

void vntp_dsp_cross_fade(const int16_t *in1, const int16_t *in2, int32_t n, int16_t *mix_factor,
                         int16_t decrement, int16_t *out)
{
    if (!in1 || !in2 || !out || !mix_factor || n <= 0) return;
    int32_t f = *mix_factor, g = 16384 - f;
    for (int32_t i = 0; i < n; i++) {
        out[i] = (int16_t)((f * in1[i] + g * in2[i] + 8192) >> 14);
        f -= decrement;
        g += decrement;
    }
    *mix_factor = (int16_t)f;
}

int32_t vntp_dsp_downsample_to_4khz(const int16_t *in, int32_t in_len, int32_t out_len, int32_t fs_hz,
                                    int32_t compensate_delay, int16_t *out)
{
    const int16_t *coef;
    int32_t taps, factor, delay;
    switch (fs_hz) {
    case 8000: coef = vntp_dsp_downsample_8khz_tbl, taps = 3, factor = 2, delay = 2; break;
    case 16000: coef = vntp_dsp_downsample_16khz_tbl, taps = 5, factor = 4, delay = 3; break;
    case 32000: coef = vntp_dsp_downsample_32khz_tbl, taps = 7, factor = 8, delay = 4; break;
    case 48000: coef = vntp_dsp_downsample_48khz_tbl, taps = 7, factor = 12, delay = 4; break;
    default: return -1;
    }
    if (!in || !out || in_len < taps) return -1;
    if (!compensate_delay) delay = 0;
    return vntp_spl_downsample_fast(in + taps - 1, in_len - taps + 1, out, out_len, coef, taps, factor,
                                    delay) == 0
               ? 0
               : -1;
}

void vntp_dsp_parabolic_fit(const int16_t *p, int32_t m, int32_t *peak_index, int16_t *peak_value)
{
    static const int fit1[3] = {0, 8, 16};
    static const int fit2[5] = {0, 4, 8, 12, 16};
    static const int fit4[9] = {0, 2, 4, 6, 8, 10, 12, 14, 16};
    static const int fit6[13] = {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16};
    const int *fit;
    switch (m) {
    case 1: fit = fit1; break;
    case 2: fit = fit2; break;
    case 4: fit = fit4; break;
    case 6: fit = fit6; break;
    default: return;
    }
    if (!p || !peak_index || !peak_value) return;
    int32_t num = 4 * p[1] - 3 * p[0] - p[2];
    int32_t den = p[0] - 2 * p[1] + p[2];
    int32_t t = 120 * num;
    int16_t stp = (int16_t)(k_parabola[fit[m]][0] - k_parabola[fit[m - 1]][0]);
    int16_t strt = (int16_t)((k_parabola[fit[m]][0] + k_parabola[fit[m - 1]][0]) / 2);
    if (t < -den * strt) {
        int32_t lmt = strt - stp, k = 1;
        while (k != m && t <= -den * lmt) {
            k++;
            lmt -= stp;
        }
        *peak_value =
            (int16_t)((den * k_parabola[fit[m - k]][1] + num * k_parabola[fit[m - k]][2] + 256 * p[0]) / 256);
        *peak_index = *peak_index * 2 * m - k;
    } else if (t > -den * (strt + stp)) {
        int32_t lmt = strt + 2 * stp, k = 1;
        while (k != m && t >= -den * lmt) {
            k++;
            lmt += stp;
        }
        *peak_value =
            (int16_t)((den * k_parabola[fit[m + k]][1] + num * k_parabola[fit[m + k]][2] + 256 * p[0]) / 256);
        *peak_index = *peak_index * 2 * m + k;
    } else {
        *peak_value = p[1];
        *peak_index = *peak_index * 2 * m;
    }
}

void vntp_dsp_peak_detection(int16_t *data, int32_t data_len, int32_t num_peaks, int32_t fs_mult,
                             int32_t *peak_index, int16_t *peak_value)
{
    if (!peak_index || !peak_value || num_peaks <= 0) return;
    int32_t len = num_peaks == 1 ? data_len + 1 : data_len;
    if (!data || (fs_mult != 1 && fs_mult != 2 && fs_mult != 4 && fs_mult != 6) || len <= 2) {
        for (int32_t p = 0; p < num_peaks; p++) peak_index[p] = 0, peak_value[p] = 0;
        return;
    }
    for (int32_t p = 0; p < num_peaks; p++) {
        int32_t i = vntp_spl_max_index_w16(data, len - 1);
        int32_t lo = i > 2 ? i - 2 : 0, hi = i + 2 < len - 1 ? i + 2 : len - 1;
        peak_index[p] = i;
        if (i != 0 && i != len - 2) {
            vntp_dsp_parabolic_fit(&data[i - 1], fs_mult, &peak_index[p], &peak_value[p]);
        } else if (i == len - 2) {
            if (data[i] > data[i + 1]) {
                vntp_dsp_parabolic_fit(&data[i - 1], fs_mult, &peak_index[p], &peak_value[p]);
            } else {
                peak_value[p] = (int16_t)((data[i] + data[i + 1]) >> 1);
                peak_index[p] = (i * 2 + 1) * fs_mult;
            }
        } else {
            peak_value[p] = data[0];
            peak_index[p] = 0;
        }
        if (p != num_peaks - 1) vntp_spl_mem_set_w16(data + lo, 0, hi - lo + 1);
    }
}

int32_t vntp_dsp_min_distortion(const int16_t *signal, int32_t min_lag, int32_t max_lag, int32_t len,
                                int32_t *distortion)
{
    if (!signal || min_lag < 0 || max_lag < min_lag || len <= 0) {
        if (distortion) *distortion = 0;
        return 0;
    }
    int32_t best = 0, best_d = INT32_MAX;
    for (int32_t lag = min_lag; lag <= max_lag; lag++) {
        int32_t sum = 0;
        for (int32_t j = 0; j < len; j++) sum += abs(signal[j] - signal[j - lag]);
        if (sum < best_d) best_d = sum, best = lag;
    }
    if (distortion) *distortion = best_d;
    return best;
}
