#include "neteq/vntp_nq_expand.h"

#include <stdlib.h>
#include <string.h>

#include "neteq/vntp_nq_dsp.h"
#include "util/vntp_spl.h"

#define EXPAND_OUT_CAP 3600

int32_t vntp_expand_init(vntp_expand_s *e, vntp_bgn_s *bgn, vntp_syncbuf_s *sync, vntp_randvec_s *rv,
                         const vntp_expand_cb_s *cb, int32_t fs_hz, int32_t channels)
{
    if (!e) return -1;
    memset(e, 0, sizeof(*e));
    if (!bgn || !sync || !rv || !vntp_nq_format_ok(fs_hz, channels)) return -1;
    e->background_noise = bgn;
    e->sync_buffer = sync;
    e->random_vector = rv;
    e->callbacks = cb;
    e->fs_hz = fs_hz;
    e->fs_mult = fs_hz / 8000;
    e->channels = channels;
    e->overlap_length = 5 * e->fs_mult;
    int32_t m = e->fs_mult;
    e->random = (int16_t *)calloc((size_t)(120 * m + 30), 2);
    e->scaled = (int16_t *)calloc((size_t)(125 * m), 2);
    e->out = (int16_t *)calloc(EXPAND_OUT_CAP, 2);
    /* The AR state precedes both the 128-sample gain analysis and one period of output. */
    e->unvoiced = (int16_t *)calloc((size_t)(8 + 125 * m + 128), 2);
    e->history = (int16_t *)calloc((size_t)(256 * m), 2);
    e->vec0 = (int16_t *)calloc((size_t)(125 * m), 2);
    e->vec1 = (int16_t *)calloc((size_t)(125 * m), 2);
    e->lpc_work = (int16_t *)calloc((size_t)(160 * m + 6), 2);
    e->corr2 = (int32_t *)calloc((size_t)(120 * m), 4);
    int ok = e->random && e->scaled && e->out && e->unvoiced && e->history && e->vec0 && e->vec1 &&
             e->lpc_work && e->corr2;
    for (int c = 0; ok && c < 2; c++) {
        if (vntp_av_init_empty(&e->channel[c].expand_vector0) != 0) ok = 0;
        if (ok && vntp_av_init_empty(&e->channel[c].expand_vector1) != 0) ok = 0;
        e->channel[c].ar_filter[0] = 4096;
    }
    if (!ok) {
        vntp_expand_destroy(e);
        return -1;
    }
    vntp_expand_reset(e);
    return 0;
}

void vntp_expand_destroy(vntp_expand_s *e)
{
    if (!e) return;
    free(e->random);
    free(e->scaled);
    free(e->out);
    free(e->unvoiced);
    free(e->history);
    free(e->vec0);
    free(e->vec1);
    free(e->lpc_work);
    free(e->corr2);
    for (int c = 0; c < 2; c++) {
        vntp_av_destroy(&e->channel[c].expand_vector0);
        vntp_av_destroy(&e->channel[c].expand_vector1);
    }
    memset(e, 0, sizeof(*e));
}

void vntp_expand_reset(vntp_expand_s *e)
{
    if (!e || !e->fs_hz) return;
    e->first_expand = 1;
    e->consecutive_expands = 0;
    e->max_lag = 0;
    for (int c = 0; c < e->channels; c++) {
        vntp_av_clear(&e->channel[c].expand_vector0);
        vntp_av_clear(&e->channel[c].expand_vector1);
    }
}

static void analyze(vntp_expand_s *e)
{
    const int32_t m = e->fs_mult, signal_length = 256 * m;
    int16_t *hist = e->history;
    int32_t sync_size = vntp_syncbuf_size(e->sync_buffer);
    int32_t hist_pos = sync_size - signal_length;

    e->lag_index_direction = 1;
    e->current_lag_index = -1;
    e->stop_muting = 0;
    vntp_randvec_set_seed_increment(e->random_vector, 1);
    e->consecutive_expands = 0;
    for (int c = 0; c < e->channels; c++) {
        e->channel[c].current_voice_mix_factor = 16384;
        e->channel[c].mute_factor = 16384;
        vntp_bgn_set_mute_factor(e->background_noise, c, 0);
    }
    memset(hist, 0, sizeof(int16_t) * (size_t)signal_length);
    vntp_syncbuf_copy_to(e->sync_buffer, 0, hist_pos, signal_length, hist);

    /* Coarse pitch search at 4 kHz. */
    const int32_t d = e->fs_hz / 4000;
    int16_t down[124];
    vntp_dsp_downsample_to_4khz(hist + signal_length - 124 * d, 124 * d, 124, e->fs_hz, 0, down);
    int16_t mx = vntp_spl_max_abs_value_w16(down, 124);
    vntp_spl_vector_bit_shift_w16(down, 124, down, (int16_t)(16 - vntp_spl_norm_w32(mx)));
    int32_t corr[54];
    vntp_cross_corr_auto_shift(down + 124 - 60, down + 124 - 60 - 10, 60, 54, -1, corr);
    int32_t mc = vntp_spl_max_abs_value_w32(corr, 54);
    int32_t sh = 18 - vntp_spl_norm_w32(mc);
    int16_t corr16[55];
    vntp_spl_vector_bit_shift_w32_to_w16(corr16, 54, corr, sh > 0 ? sh : 0);
    corr16[54] = 0;

    int32_t peak_idx[3];
    int16_t peak_val[3];
    vntp_dsp_peak_detection(corr16, 51, 3, m, peak_idx, peak_val);
    int32_t dist_idx[3], dist[3], maxd = 0;
    for (int i = 0; i < 3; i++) {
        peak_idx[i] += 20 * m;
        int32_t lo = peak_idx[i] - 4 * m, hi = peak_idx[i] + 4 * m;
        if (lo < 20 * m) lo = 20 * m;
        if (hi > 120 * m - 1) hi = 120 * m - 1;
        dist_idx[i] = vntp_dsp_min_distortion(hist + signal_length - 20 * m, lo, hi, 20 * m, &dist[i]);
        if (dist[i] > maxd) maxd = dist[i];
    }
    int32_t dshift = 16 - vntp_spl_norm_w32(maxd);
    if (dshift < 0) dshift = 0;
    int32_t best = 0;
    int64_t best_ratio = INT64_MIN;
    for (int i = 0; i < 3; i++) {
        int32_t dd = dist[i] >> dshift;
        int32_t ratio;
        if (dd > 0) ratio = (int32_t)(((int64_t)peak_val[i] * 65536) / dd);
        else ratio = peak_val[i] != 0 ? INT32_MAX : 0;
        if (ratio > best_ratio) best_ratio = ratio, best = i;
    }
    const int32_t distortion_lag = dist_idx[best], correlation_lag = peak_idx[best];
    e->max_lag = distortion_lag > correlation_lag ? distortion_lag : correlation_lag;

    int32_t corr_len = distortion_lag + 10 < 120 * m ? distortion_lag + 10 : 120 * m;
    if (corr_len < 60 * m) corr_len = 60 * m;
    const int32_t start_index = distortion_lag < correlation_lag ? distortion_lag : correlation_lag;
    const int32_t corr_lags = abs(distortion_lag - correlation_lag) + 1;

    for (int ch = 0; ch < e->channels; ch++) {
        vntp_expand_channel_s *p = &e->channel[ch];
        if (ch > 0) vntp_syncbuf_copy_to(e->sync_buffer, ch, hist_pos, signal_length, hist);
        int32_t mpos = signal_length - corr_len - start_index - corr_lags;
        int16_t smax = vntp_spl_max_abs_value_w16(hist + mpos, corr_len + start_index + corr_lags - 1);
        int32_t cscale = 31 - vntp_spl_norm_w32(smax * smax) - vntp_spl_norm_w32(corr_len);
        if (cscale < 0) cscale = 0;
        vntp_spl_cross_correlation(e->corr2, hist + signal_length - corr_len,
                                   hist + signal_length - corr_len - start_index, corr_len, corr_lags, cscale,
                                   -1);
        int32_t bi = vntp_spl_max_index_w32(e->corr2, corr_lags);
        int32_t max_corr = e->corr2[bi];
        bi += start_index;
        const int16_t *last = hist + signal_length - corr_len;
        int32_t en1 = vntp_spl_dot_product_with_scale(last, last, corr_len, cscale);
        int32_t en2 = vntp_spl_dot_product_with_scale(last - bi, last - bi, corr_len, cscale);
        int32_t coef = 0;
        if (en1 > 0 && en2 > 0) {
            int32_t s1 = 16 - vntp_spl_norm_w32(en1), s2 = 16 - vntp_spl_norm_w32(en2);
            if (s1 < 0) s1 = 0;
            if (s2 < 0) s2 = 0;
            if ((s1 + s2) & 1) s1 += 1;
            int16_t sq = (int16_t)vntp_spl_sqrt_floor((en1 >> s1) * (en2 >> s2));
            max_corr = vntp_spl_shift_w32(max_corr, 14 - (s1 + s2) / 2);
            coef = vntp_spl_div_w32_w16(max_corr, sq);
            if (coef > 16384) coef = 16384;
        }

        const int32_t exp_len = e->max_lag + e->overlap_length;
        const int16_t *v1 = hist + signal_length - exp_len, *v2 = v1 - distortion_lag;
        en1 = vntp_spl_dot_product_with_scale(v1, v1, exp_len, cscale);
        en2 = vntp_spl_dot_product_with_scale(v2, v2, exp_len, cscale);
        int16_t amp;
        vntp_av_clear(&p->expand_vector0);
        vntp_av_push_back(&p->expand_vector0, v1, exp_len);
        if (en1 / 4 < en2 && en2 / 4 < en1) {
            int32_t s = 16 - vntp_spl_norm_w32(en2);
            if (s < 0) s = 0;
            int32_t r = vntp_spl_div_w32_w16(vntp_spl_shift_w32(en1, 13 - s), (int16_t)(en2 >> s));
            amp = (int16_t)vntp_spl_sqrt_floor(r << 13);
            int16_t *tmp = e->vec1;
            vntp_spl_affine_transform_vector(tmp, v2, amp, 4096, 13, exp_len);
            vntp_av_clear(&p->expand_vector1);
            vntp_av_push_back(&p->expand_vector1, tmp, exp_len);
        } else {
            vntp_av_copy_to(&p->expand_vector0, &p->expand_vector1);
            amp = (en1 / 4 < en2 || en2 == 0) ? 4096 : 16384;
        }

        if (distortion_lag == correlation_lag) {
            e->expand_lags[0] = e->expand_lags[1] = e->expand_lags[2] = distortion_lag;
        } else {
            e->expand_lags[0] = distortion_lag;
            e->expand_lags[1] = (distortion_lag + correlation_lag) / 2;
            e->expand_lags[2] = distortion_lag > correlation_lag ? (distortion_lag + correlation_lag - 1) / 2
                                                                 : (distortion_lag + correlation_lag + 1) / 2;
        }

        /* AR model of the unvoiced part. */
        const int32_t lpc_len = 160 * m;
        int16_t *tsig = e->lpc_work;
        memset(tsig, 0, sizeof(int16_t) * VNTP_EXPAND_AR_ORDER);
        memcpy(tsig + VNTP_EXPAND_AR_ORDER, hist + signal_length - lpc_len,
               sizeof(int16_t) * (size_t)lpc_len);
        int32_t acf[VNTP_EXPAND_AR_ORDER + 1];
        vntp_cross_corr_auto_shift(tsig + VNTP_EXPAND_AR_ORDER, tsig + VNTP_EXPAND_AR_ORDER, lpc_len,
                                   VNTP_EXPAND_AR_ORDER + 1, -1, acf);
        if (acf[0] > 0) {
            int16_t refl[VNTP_EXPAND_AR_ORDER];
            if (vntp_spl_levinson_durbin(acf, p->ar_filter, refl, VNTP_EXPAND_AR_ORDER) != 1) {
                p->ar_filter[0] = 4096;
                memset(p->ar_filter + 1, 0, sizeof(int16_t) * VNTP_EXPAND_AR_ORDER);
            }
        }

        if (ch == 0) {
            int32_t noise_len = distortion_lag < 40 ? 2 * distortion_lag + 30 : distortion_lag + 30;
            const int16_t *tbl = vntp_randvec_table();
            if (noise_len <= 256) {
                memcpy(e->random, tbl, sizeof(int16_t) * (size_t)noise_len);
            } else {
                memcpy(e->random, tbl, sizeof(int16_t) * 256);
                vntp_randvec_increase_seed_increment(e->random_vector, 2);
                vntp_randvec_generate(e->random_vector, noise_len - 256, e->random + 256);
            }
        }

        memcpy(p->ar_filter_state, hist + signal_length - VNTP_EXPAND_AR_ORDER, sizeof(p->ar_filter_state));
        int16_t *uv = e->unvoiced + VNTP_EXPAND_AR_ORDER;
        vntp_spl_filter_ma_fast_q12(hist + signal_length - 128, uv, p->ar_filter, VNTP_EXPAND_AR_ORDER + 1,
                                    128);
        int32_t uv_max = vntp_spl_max_abs_value_w16(uv, 128);
        if (uv_max >= 0x7fff) uv_max = 0x8000;
        int32_t prescale = 2 * vntp_spl_get_size_in_bits((uint32_t)uv_max) - 24;
        if (prescale < 0) prescale = 0;
        int32_t uv_energy = vntp_spl_dot_product_with_scale(uv, uv, 128, prescale);
        int32_t us = vntp_spl_norm_w32(uv_energy) - 3;
        us += (us & 1) ^ 1;
        uv_energy = vntp_spl_shift_w32(uv_energy, us);
        p->ar_gain = (int16_t)vntp_spl_sqrt_floor(uv_energy);
        p->ar_gain_scale = (int16_t)(13 + (us + 7 - prescale) / 2);

        if (coef > 7875) {
            int32_t x1 = coef, x2 = (x1 * x1) >> 14, x3 = (x1 * x2) >> 14;
            int32_t sum = -5179 * 16384 + 19931 * x1 - 16422 * x2 + 5776 * x3;
            int32_t v = sum / 4096;
            p->voice_mix_factor = (int16_t)(v < 0 ? 0 : (v > 16384 ? 16384 : v));
        } else {
            p->voice_mix_factor = 0;
        }

        int32_t slope = amp;
        if (slope > 12288) {
            int32_t den = (distortion_lag * slope) >> 8;
            int16_t den16 = (int16_t)(den > 32767 ? 32767 : (den < -32768 ? -32768 : den));
            int32_t r = vntp_spl_div_w32_w16((slope - 8192) << 12, den16);
            p->mute_slope = slope > 14746 ? (r + 1) / 2 : (r + 4) / 8;
            p->onset = 1;
        } else {
            p->mute_slope = vntp_spl_div_w32_w16((8192 - slope) * 128, (int16_t)distortion_lag);
            if (p->voice_mix_factor <= 13107) {
                if (p->mute_slope < 5243 / m) p->mute_slope = 5243 / m;
            } else if (slope > 8028) {
                p->mute_slope = 0;
            }
            p->onset = 0;
        }
    }
}

static void random_noise(vntp_expand_s *e, int32_t n)
{
    int32_t done = 0;
    while (done < n) {
        int32_t k = n - done < 256 ? n - done : 256;
        vntp_randvec_increase_seed_increment(e->random_vector, 2);
        vntp_randvec_generate(e->random_vector, k, e->random + done);
        done += k;
    }
}

int32_t vntp_expand_process(vntp_expand_s *e, vntp_amv_s *output)
{
    if (!e || !e->fs_hz || !output || vntp_amv_channels(output) != e->channels) return -1;
    const int32_t m = e->fs_mult;
    if (e->first_expand) {
        analyze(e);
        e->first_expand = 0;
        e->expand_duration_samples = 0;
    } else {
        random_noise(e, e->max_lag);
    }
    e->current_lag_index += e->lag_index_direction;
    if (e->current_lag_index <= 0) e->lag_index_direction = 1;
    if (e->current_lag_index >= 2) e->lag_index_direction = -1;
    int32_t li = e->current_lag_index < 0 ? 0 : (e->current_lag_index > 2 ? 2 : e->current_lag_index);
    const int32_t lag = e->expand_lags[li];
    const int32_t exp_len = e->max_lag + e->overlap_length;
    const int32_t pos = exp_len - lag - e->overlap_length, tlen = lag + e->overlap_length;
    if (lag <= 0 || tlen > EXPAND_OUT_CAP || lag > 125 * m) return -1;

    int16_t voiced_store[EXPAND_OUT_CAP];
    for (int ch = 0; ch < e->channels; ch++) {
        vntp_expand_channel_s *p = &e->channel[ch];
        if (li == 0) {
            vntp_av_copy_to_array(&p->expand_vector0, tlen, pos, voiced_store);
        } else {
            vntp_av_copy_to_array(&p->expand_vector0, tlen, pos, e->vec0);
            vntp_av_copy_to_array(&p->expand_vector1, tlen, pos, e->vec1);
            if (li == 1)
                vntp_spl_scale_and_add_vectors_with_round(e->vec0, 3, e->vec1, 1, 2, voiced_store, tlen);
            else vntp_spl_scale_and_add_vectors_with_round(e->vec0, 1, e->vec1, 1, 1, voiced_store, tlen);
        }
        int32_t mw, mwi, uw, uwi;
        switch (e->fs_hz) {
        case 8000: mw = 27307, mwi = -5461, uw = 5461, uwi = 5461; break;
        case 16000: mw = 29789, mwi = -2979, uw = 2979, uwi = 2979; break;
        case 32000: mw = 31208, mwi = -1560, uw = 1560, uwi = 1560; break;
        default: mw = 31711, mwi = -1057, uw = 1057, uwi = 1057; break;
        }
        if (p->mute_factor > 819 && p->current_voice_mix_factor > 8192) {
            int32_t start = vntp_syncbuf_size(e->sync_buffer) - e->overlap_length;
            for (int32_t i = 0; i < e->overlap_length; i++) {
                int32_t s = vntp_syncbuf_at(e->sync_buffer, ch, start + i);
                int32_t v = (s * mw + ((p->mute_factor * voiced_store[i]) >> 14) * uw + 16384) >> 15;
                vntp_syncbuf_set_sample(e->sync_buffer, ch, start + i, (int16_t)v);
                mw += mwi;
                uw += uwi;
            }
        }
        const int16_t *voiced = voiced_store + e->overlap_length;

        int16_t *uv = e->unvoiced + VNTP_EXPAND_AR_ORDER;
        memcpy(e->unvoiced, p->ar_filter_state, sizeof(p->ar_filter_state));
        int32_t add = p->ar_gain_scale > 0 ? 1 << (p->ar_gain_scale - 1) : 0;
        vntp_spl_affine_transform_vector(e->scaled, e->random, p->ar_gain, add, p->ar_gain_scale, lag);
        vntp_spl_filter_ar_fast_q12(e->scaled, uv, p->ar_filter, VNTP_EXPAND_AR_ORDER + 1, lag);
        memcpy(p->ar_filter_state, uv + lag - VNTP_EXPAND_AR_ORDER, sizeof(p->ar_filter_state));

        int32_t shift = 26 - vntp_spl_norm_w32(e->max_lag);
        if (shift < 0) shift = 0;
        int16_t inc = (int16_t)(e->stop_muting ? 0 : 256 >> shift);
        int16_t *out = e->out;
        int32_t n;
        if (p->current_voice_mix_factor < p->voice_mix_factor) n = lag;
        else n = (p->current_voice_mix_factor - p->voice_mix_factor) >> (8 - shift);
        if (n > lag) n = lag;
        vntp_dsp_cross_fade(voiced, uv, n, &p->current_voice_mix_factor, inc, out);
        if (n < lag) {
            if (inc != 0) p->current_voice_mix_factor = p->voice_mix_factor;
            int16_t f = p->current_voice_mix_factor;
            vntp_spl_scale_and_add_vectors_with_round(voiced + n, f, uv + n, (int16_t)(16384 - f), 14,
                                                      out + n, lag - n);
        }

        if (e->consecutive_expands == 3 && p->mute_slope < 1049 / m) p->mute_slope = 1049 / m;
        if (e->consecutive_expands == 7 && p->mute_slope < 2097 / m) p->mute_slope = 2097 / m;
        if (e->consecutive_expands != 0 || !p->onset) {
            vntp_spl_affine_transform_vector(out, out, p->mute_factor, 8192, 14, lag);
            if (!e->stop_muting) {
                vntp_dsp_mute_signal(out, p->mute_slope, lag);
                int16_t gain = (int16_t)(16256 - (int32_t)(((int64_t)p->mute_slope * lag) >> 6));
                gain = (int16_t)((gain * p->mute_factor + 8192) >> 14);
                if (e->consecutive_expands > 3 && gain >= p->mute_factor) p->mute_factor = 0;
                else p->mute_factor = gain;
            }
        }

        int16_t noise[VNTP_BGN_ORDER + 750];
        vntp_bgn_generate(e->background_noise, e->random, ch, lag, noise);
        for (int32_t i = 0; i < lag; i++) out[i] = (int16_t)(out[i] + noise[VNTP_BGN_ORDER + i]);
        if (ch == 0) vntp_amv_assert_size(output, lag);
        vntp_av_overwrite_at(vntp_amv_channel(output, ch), out, lag, 0);
    }
    e->consecutive_expands = e->consecutive_expands >= 200 ? 200 : e->consecutive_expands + 1;
    e->expand_duration_samples += vntp_amv_size(output);
    if (e->expand_duration_samples > 2 * e->fs_hz) e->expand_duration_samples = 2 * e->fs_hz;
    return 0;
}

void vntp_expand_set_parameters_for_normal_after_expand(vntp_expand_s *e)
{
    if (!e || !e->fs_hz) return;
    e->current_lag_index = 0;
    e->lag_index_direction = 0;
    e->stop_muting = 1;
    if (e->callbacks && e->callbacks->outage)
        e->callbacks->outage(e->callbacks->user, e->expand_duration_samples, e->fs_hz);
    if (e->callbacks && e->callbacks->end_expand) e->callbacks->end_expand(e->callbacks->user, e->fs_hz);
}

void vntp_expand_set_parameters_for_merge_after_expand(vntp_expand_s *e)
{
    if (!e || !e->fs_hz) return;
    e->current_lag_index = -1;
    e->lag_index_direction = 1;
    e->stop_muting = 1;
    if (e->callbacks && e->callbacks->end_expand) e->callbacks->end_expand(e->callbacks->user, e->fs_hz);
}

int32_t vntp_expand_overlap_length(const vntp_expand_s *e) { return e ? e->overlap_length : 0; }
int32_t vntp_expand_max_lag(const vntp_expand_s *e) { return e ? e->max_lag : 0; }

int16_t vntp_expand_mute_factor(const vntp_expand_s *e, int32_t channel)
{
    if (!e || channel < 0 || channel >= e->channels) return 0;
    return e->channel[channel].mute_factor;
}

int32_t vntp_expand_muted(const vntp_expand_s *e)
{
    if (!e || !e->fs_hz || e->first_expand || e->stop_muting) return 0;
    for (int c = 0; c < e->channels; c++)
        if (e->channel[c].mute_factor != 0) return 0;
    return 1;
}
