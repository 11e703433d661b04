/*
 * Shortens or lengthens a block of audio by pitch periods while keeping its pitch. Both process
 * functions check the call against the state set up by vntp_ts_init, have channel 0 analysed for a
 * period, a speech flag and a correlation, and then make the same cut or repeat in every channel
 * so that the channels stay aligned. The join is a cross-fade around the 15 ms point or, when
 * expanding, at the end of longer old data. Once the checks have passed, declining to stretch
 * appends the input unchanged.
 */
#include "neteq/vntp_nq_timestretch.h"

#include <stdlib.h>
#include <string.h>

#include "neteq/vntp_nq_dsp.h"
#include "util/vntp_spl.h"

int32_t vntp_ts_init(vntp_ts_s *ts, int32_t kind, vntp_bgn_s *bgn, int32_t fs_hz, int32_t channels,
                     int32_t max_input, int32_t overlap_samples)
{
    if (!ts) return -1;
    /* Zeroing comes before the argument checks so that a rejected state has fs_hz 0, which admit
       refuses. It also drops an earlier signal buffer, so a used state must be destroyed first. */
    memset(ts, 0, sizeof(*ts));
    if (overlap_samples < 0 || max_input <= 0 || !bgn || !vntp_nq_format_ok(fs_hz, channels)) return -1;
    if (kind != VNTP_TS_KIND_ACCELERATE && kind != VNTP_TS_KIND_PREEMPTIVE) return -1;
    ts->kind = kind;
    ts->fs_hz = fs_hz;
    ts->fs_mult = fs_hz / 8000;
    ts->channels = channels;
    ts->background_noise = bgn;
    ts->overlap_samples = overlap_samples;
    ts->max_input = max_input;
    ts->signal = (int16_t *)calloc((size_t)max_input, sizeof(int16_t));
    if (!ts->signal || vntp_amv_init(&ts->temp, channels) != 0) {
        vntp_ts_destroy(ts);
        return -1;
    }
    return 0;
}

void vntp_ts_destroy(vntp_ts_s *ts)
{
    if (!ts) return;
    free(ts->signal);
    vntp_amv_destroy(&ts->temp);
    memset(ts, 0, sizeof(*ts));
}

static int32_t copy_all(vntp_amv_s *out, const int16_t *in, int32_t length, int32_t result)
{
    vntp_amv_push_back_interleaved(out, in, length);
    return result;
}

/* Pitch period, speech flag and correlation of channel 0; -1 when no period fits. */
static int32_t analyse(vntp_ts_s *ts, const int16_t *input, int32_t L, int32_t *peak_index, int32_t *active,
                       int32_t *best)
{
    const int32_t m = ts->fs_mult, n15 = 120 * m;
    int16_t *sig = ts->signal;
    if (ts->channels == 1) {
        memcpy(sig, input, sizeof(int16_t) * (size_t)L);
    } else {
        for (int32_t i = 0; i < L; i++) sig[i] = input[i * ts->channels];
    }
    ts->max_input_value = vntp_spl_max_abs_value_w16(sig, L);
    if (vntp_dsp_downsample_to_4khz(sig, L, 110, ts->fs_hz, 1, ts->downsampled_input) != 0) return -1;
    int32_t corr[50];
    /* Correlates the last 50 of the 110 samples with those 10 to 59 samples earlier, which covers
       periods of 2.5 to 14.75 ms at 4 kHz. The oldest sample needed is index 1. */
    vntp_cross_corr_auto_shift(ts->downsampled_input + 60, ts->downsampled_input + 60 - 10, 50, 50, -1, corr);
    int32_t mc = vntp_spl_max_abs_value_w32(corr, 50);
    int32_t sh = 17 - vntp_spl_norm_w32(mc);
    vntp_spl_vector_bit_shift_w32_to_w16(ts->auto_correlation, 50, corr, sh > 0 ? sh : 0);
    ts->auto_correlation[50] = 0;
    int32_t pi = 0;
    int16_t pv = 0;
    vntp_dsp_peak_detection(ts->auto_correlation, 50, 1, m, &pi, &pv);
    /* Entry 0 stands for a lag of 2.5 ms, 20 * m samples at the full rate, which is added back
       here. */
    pi += 20 * m;
    /* Bits of the squared peak plus bits of the period, less the 31 available. Peak 32767 with
       period 80 gives 31 - 1 - 24 = 6, enough to sum 80 products in 32 bits. */
    int32_t scaling =
        31 - vntp_spl_norm_w32(ts->max_input_value * ts->max_input_value) - vntp_spl_norm_w32(pi);
    if (scaling < 0) scaling = 0;
    /* Must come before the pointers below are formed: v1 starts pi samples before the 15 ms point
       and v2 ends pi samples after it. */
    if (pi <= 0 || pi > n15 || L < pi + n15) return -1;
    const int16_t *v1 = sig + n15 - pi, *v2 = sig + n15;
    int32_t e1 = vntp_spl_dot_product_with_scale(v1, v1, pi, scaling);
    int32_t e2 = vntp_spl_dot_product_with_scale(v2, v2, pi, scaling);
    int32_t cross = vntp_spl_dot_product_with_scale(v1, v2, pi, scaling);

    /* Without a noise estimate 75000 is used. With scaling 0 the comparison below asks whether the
       mean energy over both periods exceeds eight times this value. */
    int32_t right =
        vntp_bgn_initialized(ts->background_noise) ? vntp_bgn_energy(ts->background_noise, 0) : 75000;
    int32_t rs = 16 - vntp_spl_norm_w32(right);
    if (rs < 0) rs = 0;
    int32_t left = (int32_t)((((int64_t)e1 + e2) / 16) >> rs);
    right = pi * (right >> rs);
    int32_t nl = vntp_spl_norm_w32(left);
    if (nl < 2 * scaling) {
        left = vntp_spl_shift_w32(left, nl);
        right = vntp_spl_shift_w32(right, -(2 * scaling - nl));
    } else {
        left = vntp_spl_shift_w32(left, 2 * scaling);
    }
    *active = left > right;
    *best = 0;
    if (*active) {
        int32_t s1 = 16 - vntp_spl_norm_w32(e1), s2 = 16 - vntp_spl_norm_w32(e2);
        if (s1 < 0) s1 = 0;
        if (s2 < 0) s2 = 0;
        /* The square root halves the combined shift, so s1 + s2 must be even. With e1 = e2 =
           1000000 both shifts are 5 and prod is 31250; a cross of 900000 then gives 14745, where
           16384 means 1. */
        if ((s1 + s2) & 1) s1 += 1;
        int16_t a = (int16_t)(e1 >> s1), b = (int16_t)(e2 >> s2);
        int16_t prod = (int16_t)vntp_spl_sqrt_floor(a * b);
        int32_t cc = vntp_spl_shift_w32(cross, 14 - (s1 + s2) / 2);
        if (cc < 0) cc = 0;
        if (prod != 0) {
            int32_t v = cc / prod;
            *best = v < 16384 ? v : 16384;
        }
    }
    *peak_index = pi;
    return 0;
}

static int32_t admit(vntp_ts_s *ts, int32_t kind, const int16_t *input, int32_t length, vntp_amv_s *output)
{
    if (!ts || !ts->fs_hz || !ts->background_noise || !input || !output || length <= 0 || ts->kind != kind)
        return -1;
    if (vntp_amv_channels(output) != ts->channels || length % ts->channels != 0) return -1;
    if (length / ts->channels > ts->max_input) return -1;
    return 0;
}

int32_t vntp_accelerate_process(vntp_ts_s *ts, const int16_t *input, int32_t length, int32_t fast,
                                vntp_amv_s *output, int32_t *length_change)
{
    if (length_change) *length_change = 0;
    if (admit(ts, VNTP_TS_KIND_ACCELERATE, input, length, output) != 0) return VNTP_TS_ERROR;
    const int32_t ch = ts->channels, L = length / ch, m = ts->fs_mult, n15 = 120 * m;
    if (L < 239 * m) return copy_all(output, input, length, VNTP_TS_ERROR);
    int32_t pi, active, best;
    if (analyse(ts, input, L, &pi, &active, &best) != 0)
        return copy_all(output, input, length, VNTP_TS_ERROR);
    /* Speech needs a correlation above about 0.9, or 0.5 when fast. Low-energy audio skips the
       test, since a join there is hardly heard. */
    if (active && best <= (fast ? 8192 : 14746)) return copy_all(output, input, length, VNTP_TS_NO_STRETCH);
    int32_t M = pi;
    /* Largest whole number of periods within 15 ms: with n15 = 240 and a period of 70, M is 210.
       The length is checked again below because analyse allowed for one period. */
    if (fast) M = n15 - (n15 % M);
    if (M <= 0 || M > n15 || n15 + M > L) return copy_all(output, input, length, VNTP_TS_NO_STRETCH);
    vntp_amv_push_back_interleaved(output, input, n15 * ch);
    vntp_amv_clear(&ts->temp);
    vntp_amv_push_back_interleaved(&ts->temp, input + (size_t)n15 * ch, M * ch);
    /* With 480 samples at 16 kHz and M = 80, samples 160 to 239 fade into 240 to 319, then 320 to
       479 follow: 400 in total. */
    vntp_amv_cross_fade(output, &ts->temp, M);
    vntp_amv_push_back_interleaved(output, input + (size_t)(n15 + M) * ch, (L - n15 - M) * ch);
    if (length_change) *length_change = M;
    return active ? VNTP_TS_SUCCESS : VNTP_TS_SUCCESS_LOW_ENERGY;
}

int32_t vntp_preemptive_expand_process(vntp_ts_s *ts, const int16_t *input, int32_t length,
                                       int32_t old_data_length, vntp_amv_s *output, int32_t *length_change)
{
    if (length_change) *length_change = 0;
    if (admit(ts, VNTP_TS_KIND_PREEMPTIVE, input, length, output) != 0 || old_data_length < 0)
        return VNTP_TS_ERROR;
    const int32_t ch = ts->channels, L = length / ch, m = ts->fs_mult, n15 = 120 * m;
    ts->old_data_length = old_data_length;
    if (!(L >= 239 * m && old_data_length < L - ts->overlap_samples))
        return copy_all(output, input, length, VNTP_TS_ERROR);
    int32_t pi, active, best;
    if (analyse(ts, input, L, &pi, &active, &best) != 0)
        return copy_all(output, input, length, VNTP_TS_ERROR);
    /* Low-energy audio has no period that must be kept, so the repeated piece may shrink to the
       length of the new data. */
    if (!active) {
        int32_t lim = L - old_data_length;
        if (pi > lim) pi = lim;
        if (pi < 0) pi = 0;
    }
    /* Speech is joined at the 15 ms point, where the correlation was measured, so old data
       reaching past it rules speech out. Low-energy audio can be joined later. */
    if (!((best > 14746 && old_data_length <= n15) || !active))
        return copy_all(output, input, length, VNTP_TS_NO_STRETCH);
    int32_t keep = old_data_length > n15 ? old_data_length : n15, M = pi;
    if (M <= 0 || M > keep || (keep + M) * ch > length)
        return copy_all(output, input, length, VNTP_TS_NO_STRETCH);
    vntp_amv_push_back_interleaved(output, input, (keep + M) * ch);
    vntp_amv_clear(&ts->temp);
    vntp_amv_push_back_interleaved(&ts->temp, input + (size_t)(keep - M) * ch, M * ch);
    /* The first keep samples stay unaltered. With 480 samples, keep = 240 and M = 80, output 240
       to 319 fades from input 240 to 319 into input 160 to 239; input from 240 on follows, 560
       samples in total. */
    vntp_amv_cross_fade(output, &ts->temp, M);
    vntp_amv_push_back_interleaved(output, input + (size_t)keep * ch, (L - keep) * ch);
    if (length_change) *length_change = M;
    return active ? VNTP_TS_SUCCESS : VNTP_TS_SUCCESS_LOW_ENERGY;
}
