/*
 * Joins a decoded block to concealment audio that is still waiting to be played. The unplayed part
 * of the sync buffer is extended with copies of one new concealment period to a fixed-length
 * reference, and the first channel's input is correlated with it at 4 kHz to find the splice
 * point. Each channel is then faded in and cross-faded at that same point in temp_data. The part
 * covering already queued samples goes back into the sync buffer, and the rest is left in output.
 * The expand object and the sync buffer are shared state, so a call changes both.
 */
#include "neteq/vntp_nq_merge.h"

#include <stdlib.h>
#include <string.h>

#include "neteq/vntp_nq_dsp.h"
#include "util/vntp_spl.h"

#define MERGE_MAX_OLD 1260

int32_t vntp_merge_init(vntp_merge_s *m, vntp_expand_s *expand, vntp_syncbuf_s *sync, int32_t fs_hz,
                        int32_t channels, int32_t max_input)
{
    if (!m) return -1;
    /* Zeroed before the arguments are checked, so vntp_merge_destroy can run on an object whose
       init failed at any step. */
    memset(m, 0, sizeof(*m));
    if (!expand || !sync || max_input <= 0 || !vntp_nq_format_ok(fs_hz, channels)) return -1;
    m->fs_hz = fs_hz;
    m->fs_mult = fs_hz / 8000;
    m->channels = channels;
    m->timestamps_per_call = fs_hz / 100;
    m->max_input = max_input;
    m->expand = expand;
    m->sync_buffer = sync;
    /* Holds the longest input placed after a splice point of up to 202 * fs_mult + MERGE_MAX_OLD;
       vntp_merge_process checks the sum again before writing. */
    m->temp_capacity = max_input + 202 * m->fs_mult + MERGE_MAX_OLD;
    m->temp_data = (int16_t *)calloc((size_t)m->temp_capacity, 2);
    m->input_channel = (int16_t *)calloc((size_t)max_input, 2);
    m->expanded_channel = (int16_t *)calloc((size_t)(202 * m->fs_mult + MERGE_MAX_OLD), 2);
    /* correlate() clears 2 * (overlap - 1) + 62 entries here, which fits as long as the overlap
       length is at most 5 * fs_mult. */
    m->correlation16 = (int16_t *)calloc((size_t)(10 * m->fs_mult + 59 + 2), 2);
    if (!m->temp_data || !m->input_channel || !m->expanded_channel || !m->correlation16 ||
        vntp_amv_init(&m->expanded, channels) != 0 || vntp_amv_init(&m->expanded_temp, channels) != 0 ||
        vntp_amv_init(&m->input_vector, channels) != 0) {
        vntp_merge_destroy(m);
        return -1;
    }
    return 0;
}

void vntp_merge_destroy(vntp_merge_s *m)
{
    if (!m) return;
    free(m->temp_data);
    free(m->input_channel);
    free(m->expanded_channel);
    free(m->correlation16);
    vntp_amv_destroy(&m->expanded);
    vntp_amv_destroy(&m->expanded_temp);
    vntp_amv_destroy(&m->input_vector);
    memset(m, 0, sizeof(*m));
}

int32_t vntp_merge_required_future_samples(const vntp_merge_s *m)
{
    /* Ten milliseconds summed over the channels: 2 channels at 16000 Hz give 320. */
    return m ? m->channels * m->fs_hz / 100 : 0;
}

/* Energy of the first n samples with the shift that keeps the sum in 32 bits. */
static int32_t signal_energy(const int16_t *v, int32_t n, int32_t *shift_out)
{
    int32_t peak = vntp_spl_max_abs_value_w16(v, n);
    /* n * peak^2 bounds the sum, and the bit length of its excess over INT32_MAX becomes the
       shift. With peak 10000 and n 64 the factor is 100000000 / 33554431 = 2, so the shift is 2
       and the sum stays below 1.6e9. n must be positive. */
    int32_t factor = (peak * peak) / (INT32_MAX / n);
    int32_t shift = factor == 0 ? 0 : 31 - vntp_spl_norm_w32(factor);
    *shift_out = shift;
    return vntp_spl_dot_product_with_scale(v, v, n, shift);
}

/* Returns in Q14 the gain sqrt(expanded energy / input energy) that brings the input down to the
   concealment's level, or unity when the input is not the louder one. */
static int32_t new_mute_factor(const int16_t *input, const int16_t *expanded, int32_t n)
{
    int32_t si, se;
    int32_t ei = signal_energy(input, n, &si);
    int32_t ee = signal_energy(expanded, n, &se);
    /* The two energies may carry different shifts; the one shifted less is lowered to the scale of
       the other so they can be compared. */
    if (si > se) ee >>= si - se;
    else ei >>= se - si;
    int32_t mute = 16384;
    if (ee < ei) {
        /* Scales ei to 14 bits and ee by 14 bits more, so er / ii is the ratio in Q14. Another 14
           bits before the root give a Q14 result: a ratio of 1/4 is 4096, and the root of 4096 <<
           14 is 8192, half gain. */
        int32_t s = vntp_spl_norm_w32(ei) - 17;
        int32_t ii = vntp_spl_shift_w32(ei, s);
        int32_t er = vntp_spl_shift_w32(ee, s + 14);
        if (ii != 0) mute = vntp_spl_sqrt_floor((er / ii) << 14);
    }
    return mute > 16384 ? 16384 : mute;
}

/* Returns the offset in the reference, at full rate, where the input should begin. The search
   starts late enough for offset plus L to cover the queued samples. */
static int32_t correlate(vntp_merge_s *m, const int16_t *input, int32_t L, int32_t required,
                         int32_t old_length)
{
    static const int32_t taps_tbl[4] = {3, 5, 7, 7};
    int32_t ti = m->fs_hz == 8000 ? 0 : m->fs_hz == 16000 ? 1 : m->fs_hz == 32000 ? 2 : 3;
    int32_t t = taps_tbl[ti], dec = m->fs_hz / 4000;
    vntp_dsp_downsample_to_4khz(m->expanded_channel, required, 100, m->fs_hz, 0, m->expanded_downsampled);
    if (L > m->fs_hz / 100) {
        vntp_dsp_downsample_to_4khz(input, L, 40, m->fs_hz, 0, m->input_downsampled);
    } else {
        /* With 10 ms or less there may not be enough input for 40 outputs, so only what the filter
           can cover is computed and the rest stays zero. At 8000 Hz with L 40: n = 38, k = 19. */
        int32_t n = L < t ? 0 : L - t + 1;
        int32_t k = n / dec < 40 ? n / dec : 40;
        memset(m->input_downsampled, 0, sizeof(m->input_downsampled));
        if (k > 0) vntp_dsp_downsample_to_4khz(input, L, k, m->fs_hz, 0, m->input_downsampled);
    }
    /* Lags are counted at 4 kHz. The cap of 60 matches corr and keeps the 40-sample window inside
       the 100 reference samples. */
    int32_t stop = vntp_expand_max_lag(m->expand) / (2 * m->fs_mult) + 1;
    if (stop > 60) stop = 60;
    int32_t corr[60];
    vntp_cross_corr_auto_shift(m->input_downsampled, m->expanded_downsampled, 40, stop, 1, corr);
    /* Zeros on both sides let the peak search look past the first and last lag without reading
       stale values. */
    const int32_t pad = vntp_expand_overlap_length(m->expand) - 1;
    memset(m->correlation16, 0, sizeof(int16_t) * (size_t)(2 * pad + 61 + 1));
    int32_t mc = vntp_spl_max_abs_value_w32(corr, stop);
    /* Brings the largest correlation down to 14 bits; smaller ones are not shifted up. */
    int32_t sh = 17 - vntp_spl_norm_w32(mc);
    vntp_spl_vector_bit_shift_w32_to_w16(m->correlation16 + pad, stop, corr, sh > 0 ? sh : 0);
    /* The merged signal must span at least 10 ms plus the overlap, and all queued samples;
       whatever L does not cover becomes the smallest allowed offset. */
    int32_t start = m->fs_hz / 100 + vntp_expand_overlap_length(m->expand);
    if (old_length > start) start = old_length;
    start = L > start ? 0 : start - L;
    int32_t start_down = start / (2 * m->fs_mult);
    int32_t len = 60 + pad - start_down;
    if (stop < len) len = stop;
    int32_t idx = 0;
    int16_t val = 0;
    vntp_dsp_peak_detection(m->correlation16 + pad + start_down, len, 1, m->fs_mult, &idx, &val);
    return idx + start;
}

int32_t vntp_merge_process(vntp_merge_s *m, const int16_t *input, int32_t length, vntp_amv_s *output)
{
    if (!m || !m->fs_hz || !input || !output || vntp_amv_channels(output) != m->channels) return -1;
    if (length < 1) return 0;
    if (length % m->channels != 0) return -1;
    const int32_t L = length / m->channels, fsm = m->fs_mult, required = 202 * fsm;
    if (L > m->max_input) return -1;

    int32_t old_length = vntp_syncbuf_future_length(m->sync_buffer);
    /* Must precede vntp_expand_process, which produces the extra period under these settings. */
    vntp_expand_set_parameters_for_merge_after_expand(m->expand);
    /* From here on at most MERGE_MAX_OLD queued samples are counted, the amount the work buffers
       reserve room for. */
    if (old_length >= MERGE_MAX_OLD) {
        vntp_syncbuf_insert_zeros_at_index(m->sync_buffer, old_length - MERGE_MAX_OLD,
                                           vntp_syncbuf_next_index(m->sync_buffer));
        old_length = MERGE_MAX_OLD;
    }
    vntp_amv_clear(&m->expanded_temp);
    vntp_expand_process(m->expand, &m->expanded_temp);
    const int32_t expand_period = vntp_amv_size(&m->expanded_temp);

    vntp_amv_clear(&m->expanded);
    if (vntp_amv_push_back_from_index(&m->expanded, vntp_syncbuf_data(m->sync_buffer),
                                      vntp_syncbuf_next_index(m->sync_buffer)) != 0 &&
        old_length > 0)
        return -1;
    if (old_length == 0) vntp_amv_clear(&m->expanded);
    /* Repeats the same period until the reference is long enough; an empty period would loop
       forever, hence the break. The pop below trims the excess. */
    while (vntp_amv_size(&m->expanded) < required) {
        if (expand_period <= 0 || vntp_amv_push_back(&m->expanded, &m->expanded_temp) != 0) break;
    }
    if (vntp_amv_size(&m->expanded) < required) vntp_amv_assert_size(&m->expanded, required);
    vntp_amv_pop_back(&m->expanded, vntp_amv_size(&m->expanded) - required);

    vntp_amv_clear(&m->input_vector);
    if (vntp_amv_push_back_interleaved(&m->input_vector, input, length) != 0) return -1;

    int32_t best_index = 0, output_length = 0;
    for (int32_t ch = 0; ch < m->channels; ch++) {
        vntp_av_copy_to_array(vntp_amv_channel_const(&m->input_vector, ch), L, 0, m->input_channel);
        vntp_av_copy_to_array(vntp_amv_channel_const(&m->expanded, ch), required, 0, m->expanded_channel);
        /* A guard-shifted alignment may reach past the reference: that part is silence. */
        memset(m->expanded_channel + required, 0, sizeof(int16_t) * MERGE_MAX_OLD);
        int32_t cnt = 64 * fsm < L ? 64 * fsm : L;
        int32_t new_mute = new_mute_factor(m->input_channel, m->expanded_channel, cnt);
        /* The offset is found on the first channel and reused for the second, so both stay aligned
           in time and have equal length. */
        if (ch == 0) {
            best_index = correlate(m, m->input_channel, L, required, old_length);
            /* Stepping by whole periods keeps the pitch phase of the match; a period of 0 would
               not advance. */
            if (expand_period >= 1)
                while (best_index + L < m->fs_hz / 100 + vntp_expand_overlap_length(m->expand) ||
                       best_index + L < old_length)
                    best_index += expand_period;
        }
        /* The cross-fade lasts 7.5 ms at most, and less when the reference or the input ends
           earlier. */
        int32_t interp = 60 * fsm;
        if (required - best_index < interp) interp = required - best_index;
        if (L < interp) interp = L;
        if (interp < 0) interp = 0;
        if (best_index + L > m->temp_capacity) return -1;

        int32_t mute = vntp_expand_mute_factor(m->expand, ch);
        if (new_mute > mute) mute = new_mute;
        int16_t *decoded = m->temp_data + best_index;
        if (mute >= 16384) {
            /* The first interp samples are skipped because the cross-fade below writes them. */
            memcpy(decoded + interp, m->input_channel + interp, sizeof(int16_t) * (size_t)(L - interp));
        } else {
            /* Gain step in Q20, chosen to reach unity at the block's end, with a floor so long
               blocks recover sooner. At 8 kHz with mute 8192 and L 160, 524288 / 160 = 3276 is
               raised to 4194, reaching unity after about 125 samples. */
            int32_t inc = ((16384 - mute) << 6) / L;
            if (inc < 4194 / fsm) inc = 4194 / fsm;
            /* The overlap is ramped in place because the cross-fade reads it from input_channel;
               the remainder continues from the returned gain straight into temp_data. */
            int32_t f = vntp_dsp_ramp_signal_inplace(m->input_channel, interp, mute, inc);
            int16_t f16 = (int16_t)f;
            vntp_dsp_unmute_signal(m->input_channel + interp, L - interp, &f16, inc, decoded + interp);
        }
        memcpy(m->temp_data, m->expanded_channel, sizeof(int16_t) * (size_t)best_index);
        /* Dividing by interp + 1 copes with an empty overlap and gives the new audio some weight
           from the first sample: interp 60 gives step 268 and an initial concealment weight of
           16116. */
        int16_t step = (int16_t)(16384 / (interp + 1));
        int16_t mix = (int16_t)(16384 - step);
        vntp_dsp_cross_fade(m->expanded_channel + best_index, m->input_channel, interp, &mix, step, decoded);

        output_length = best_index + L;
        if (ch == 0) {
            vntp_amv_clear(output);
            vntp_amv_assert_size(output, output_length);
        }
        vntp_av_overwrite_at(vntp_amv_channel(output, ch), m->temp_data, output_length, 0);
    }
    /* The first old_length samples replace their queued versions, then leave output, so the caller
       does not get them twice. */
    vntp_syncbuf_replace_at_index(m->sync_buffer, output, old_length,
                                  vntp_syncbuf_next_index(m->sync_buffer));
    vntp_amv_pop_front(output, old_length);
    int32_t r = output_length - old_length;
    return r > 0 ? r : 0;
}
