/*
 * Appends decoded audio to the output unchanged, unless the previous mode was a concealment. In
 * that case one more concealment period is generated and the concealment state is reset. Each
 * channel's new block is then raised from a reduced gain to unity, and its start is cross-faded
 * with that period. The expand object is shared with the other operations, while the background
 * noise energy is just read to choose the starting gain.
 */
#include "neteq/vntp_nq_normal.h"

#include <stdlib.h>
#include <string.h>

#include "neteq/vntp_nq_decision.h"
#include "neteq/vntp_nq_dsp.h"
#include "util/vntp_spl.h"

int32_t vntp_normal_init(vntp_normal_s *n, vntp_expand_s *expand, vntp_bgn_s *bgn, int32_t fs_hz,
                         int32_t channels, int32_t max_input)
{
    if (!n) return -1;
    memset(n, 0, sizeof(*n));
    if (!expand || !bgn || max_input <= 0 || !vntp_nq_format_ok(fs_hz, channels)) return -1;
    n->fs_hz = fs_hz;
    n->fs_mult = fs_hz / 8000;
    /* Floor of log2(fs_mult): 1, 2, 4 and 6 give 0, 1, 2 and 2. */
    n->fs_shift = 30 - vntp_spl_norm_w32(n->fs_mult);
    n->samples_per_ms = fs_hz / 1000;
    n->channels = channels;
    n->expand = expand;
    n->background_noise = bgn;
    n->max_input = max_input;
    n->signal = (int16_t *)calloc((size_t)max_input, sizeof(int16_t));
    if (!n->signal || vntp_amv_init(&n->expanded, channels) != 0) {
        vntp_normal_destroy(n);
        return -1;
    }
    return 0;
}

void vntp_normal_destroy(vntp_normal_s *n)
{
    if (!n) return;
    free(n->signal);
    vntp_amv_destroy(&n->expanded);
    memset(n, 0, sizeof(*n));
}

/* Returns the interleaved sample count, not the count per channel. An empty or uneven block clears
   output and returns 0, whereas an accepted block is appended to what output holds. */
int32_t vntp_normal_process(vntp_normal_s *n, const int16_t *input, int32_t length, int32_t last_mode,
                            vntp_amv_s *output)
{
    if (!n || !n->fs_hz || !output || vntp_amv_channels(output) != n->channels) return -1;
    if (length <= 0 || length % n->channels != 0) {
        vntp_amv_clear(output);
        return 0;
    }
    if (!input) return -1;
    const int32_t L = length / n->channels;
    if (L > n->max_input) return -1;
    if (vntp_amv_push_back_interleaved(output, input, length) != 0) return -1;
    if (last_mode != VNTP_NQ_MODE_EXPAND) return length;

    vntp_expand_set_parameters_for_normal_after_expand(n->expand);
    vntp_amv_clear(&n->expanded);
    vntp_expand_process(n->expand, &n->expanded);
    /* The period is already saved in n->expanded, so the state can restart; the mute factor is
       still read after this, so the reset has to leave it in place. */
    vntp_expand_reset(n->expand);

    const int32_t out_size = vntp_amv_size(output);
    for (int32_t ch = 0; ch < n->channels; ch++) {
        vntp_av_s *o = vntp_amv_channel(output, ch);
        /* Output may hold earlier samples, so the fade starts at the new block. */
        int16_t *s = vntp_av_samples(o) + (out_size - L);
        int32_t mute = vntp_expand_mute_factor(n->expand, ch);
        int16_t peak = vntp_spl_max_abs_value_w16(s, L);
        int32_t cnt = 64 * n->fs_mult < L ? 64 * n->fs_mult : L;
        /* Headroom for summing 64 * fs_mult squares. At 8 kHz with peak 20000 the norm of 4e8 is
           2, so the shift is 4. */
        int32_t scaling = n->fs_shift + 6 - vntp_spl_norm_w32(peak * peak);
        if (scaling < 0) scaling = 0;
        int32_t energy = vntp_spl_dot_product_with_scale(s, s, cnt, scaling);
        int32_t local = 16384;
        /* A short block with a large shift leaves nothing to divide by (40 >> 6 is 0); the gain
           then stays at unity. */
        if ((cnt >> scaling) > 0) {
            energy = energy / (cnt >> scaling);
            int32_t bg = vntp_bgn_energy(n->background_noise, ch);
            if (energy != 0 && energy > bg) {
                int32_t sh = vntp_spl_norm_w32(energy);
                /* Scaled so that the quotient is background over block energy in Q14; its root is
                   the gain that lowers the block to the noise level. A ratio of 1/4 gives 8192. */
                int16_t div = (int16_t)vntp_spl_shift_w32(energy, sh - 16);
                if (div != 0) {
                    int32_t r = vntp_spl_div_w32_w16(vntp_spl_shift_w32(bg, sh - 2), div);
                    int32_t g = vntp_spl_sqrt_floor(r << 14);
                    local = g < 16384 ? g : 16384;
                }
            }
        }
        if (local > mute) mute = local;
        if (mute < 0) mute = 0;
        if (mute > 16384) mute = 16384;
        int32_t inc = (16384 - mute) / L;
        /* The floor bounds the fade-in to 256 samples, 32 ms, at 8 kHz. With mute 8192 and L 80
           the step is 102. */
        if (inc < 64 / n->fs_mult) inc = 64 / n->fs_mult;
        for (int32_t i = 0; i < L; i++) {
            s[i] = (int16_t)((s[i] * mute + 8192) >> 14);
            mute += inc;
            if (mute > 16384) mute = 16384;
        }
        const vntp_av_s *ex = vntp_amv_channel_const(&n->expanded, ch);
        int32_t k = n->samples_per_ms;
        if (vntp_av_size(ex) < k) k = vntp_av_size(ex);
        if (out_size < k) k = out_size;
        if (k > 0) {
            /* The new audio's weight grows from one step to unity: at 8 kHz k is 8 and slope 2048,
               so the first sample is 1/8 new and the eighth fully new. */
            int32_t slope = 16384 / k, w = 0;
            const int16_t *e = vntp_av_samples(ex);
            for (int32_t i = 0; i < k; i++) {
                w += slope;
                s[i] = (int16_t)((w * s[i] + (16384 - w) * e[i] + 8192) >> 14);
            }
        }
    }
    return length;
}
