/*
 * Models the background noise of each channel and synthesises more of it. The update step watches
 * the newest decoded audio and, when a block is quiet and noise-like enough, stores an LPC filter,
 * its state and a gain. The generate step scales random samples by that gain and runs them through
 * the filter, carrying the filter state on so that successive blocks join up. An adaptive energy
 * threshold decides which blocks count as quiet, and a small table-driven generator supplies
 * random samples.
 */
#include "neteq/vntp_nq_bgn.h"

#include <string.h>

#include "neteq/vntp_nq_dsp.h"
#include "util/vntp_spl.h"

/* Q13 noise, RMS 8192. */
const int16_t vntp_randvec_table_data[256] = {
    2680,   5532,   441,    5520,   16170,  -5146,  -1024,  -8733,  3115,   9598,   -10380, -4959,  -1280,
    -21716, 7133,   -1522,  -14493, -9378,  -2993,  -10190, -12771, -3789,  3670,   -4261,  -9615,  889,
    -11134, -4771,  15058,  12415,  5673,   14067,  -1998,  8494,   -1193,  -21295, -3234,  2634,   -14887,
    679,    6080,   -7175,  -5934,  -15875, 3756,   -8137,  11470,  -5142,  2338,   7297,   -1983,  2501,
    9456,   5151,   -4920,  9187,   4810,   -10447, -12090, 13306,  9663,   -2,     14180,  6910,   5660,
    -10544, -2313,  -3155,  4628,   1269,   -8885,  899,    -3821,  2585,   -1659,  5982,   -5910,  -9445,
    -13892, -15591, -11657, 6660,   13854,  3433,   -14928, 14641,  -6193,  -1167,  -4034,  3256,   -7033,
    -9588,  -9038,  -8236,  759,    945,    6978,   8848,   -8129,  -9095,  -2925,  -2396,  -13545, -8506,
    7562,   3404,   7086,   -7422,  12460,  -2011,  -1957,  -5936,  -7909,  11564,  16810,  -4395,  -7654,
    10757,  -2645,  -5675,  -7779,  -2759,  5167,   -15055, 6702,   3111,   -5885,  357,    -8165,  -9444,
    3050,   10618,  -10877, -4917,  4898,   7872,   225,    6543,   -14640, -3808,  -3429,  -2759,  -5404,
    -7933,  10491,  653,    -10231, -5380,  10207,  -2680,  -9754,  -614,   1726,   2570,   19315,  -16191,
    8826,   -4877,  -5055,  1481,   3737,   -7147,  -7329,  -2047,  968,    10685,  902,    1307,   -6,
    12289,  -7039,  -13495, -4212,  -7052,  -3708,  -12270, 1730,   -94,    1115,   -4868,  5280,   -3119,
    -810,   6730,   -19613, 6696,   -11824, -9556,  -2420,  9930,   -8515,  4060,   4842,   20710,  5277,
    -3487,  3324,   2654,   -15037, -4716,  4207,   -1896,  6006,   -18693, -3545,  -6594,  -4322,  4675,
    -2661,  2011,   -175,   -8613,  5114,   5245,   -11229, -267,   4689,   -6192,  5094,   -4661,  16970,
    -4024,  -5042,  -5407,  3001,   -96,    6714,   -3899,  18373,  6983,   6144,   3034,   8799,   2792,
    799,    3567,   -9246,  4029,   -298,   6598,   -4177,  -5341,  3126,   -5687,  -692,   -6304,  16038,
    21652,  7280,   -5848,  -8952,  4038,   13511,  513,    -6326,  23};

#define BGN_VEC_LEN 256
/* Both lengths are powers of two that the arithmetic below builds in: 256 as the shift by 8 in the
   sample energy, 64 as the 6 in scale_shift and in the 5 to 16 residual test. Change them
   together. */
#define BGN_RESIDUAL_LEN 64

/* The filter becomes a plain pass-through, 4096 being 1.0 in Q12. The mute factor becomes 0, so
   generated noise is silent until a caller raises it. */
static void channel_reset(vntp_bgn_channel_s *c)
{
    memset(c, 0, sizeof(*c));
    c->energy = 2500;
    c->energy_update_threshold = 500000;
    c->filter[0] = 4096;
    c->scale = 20000;
    c->scale_shift = 24;
}

/* A bad channel count leaves channels at 0, which makes update, generate and the accessors do
   nothing. */
int32_t vntp_bgn_init(vntp_bgn_s *b, int32_t channels)
{
    if (!b) return -1;
    memset(b, 0, sizeof(*b));
    if (channels < 1 || channels > 2) return -1;
    b->channels = channels;
    vntp_bgn_reset(b);
    return 0;
}

void vntp_bgn_reset(vntp_bgn_s *b)
{
    if (!b) return;
    for (int c = 0; c < 2; c++) channel_reset(&b->channel[c]);
    b->initialized = 0;
}

/* Raises the threshold by 229/65536, about 0.35 percent, per call. The low field carries the 16
   fractional bits, without which a small threshold would never grow. From 500000 with a low part
   of 0, the whole part gains 1603 and the carry 144, giving 501747. */
static void grow_threshold(vntp_bgn_channel_s *p, int32_t sample_energy)
{
    p->low_energy_update_threshold += (229 * p->low_energy_update_threshold) >> 16;
    p->low_energy_update_threshold += 229 * (p->energy_update_threshold & 0xFFFF);
    p->energy_update_threshold += 229 * (p->energy_update_threshold >> 16);
    p->energy_update_threshold += p->low_energy_update_threshold >> 16;
    p->low_energy_update_threshold &= 0xFFFF;
    /* The peak decays by 1/1024 per call, and the threshold is held at no less than the peak
       divided by 2^20, about 60 dB below it. */
    p->max_energy -= p->max_energy >> 10;
    if (sample_energy > p->max_energy) p->max_energy = sample_energy;
    int32_t floor = (p->max_energy + 524288) >> 20;
    if (floor > p->energy_update_threshold) p->energy_update_threshold = floor;
}

/* Returns 1 if at least one channel stored a new estimate. Needs 256 samples per channel and looks
   only at the last 256. */
int32_t vntp_bgn_update(vntp_bgn_s *b, const vntp_amv_s *audio)
{
    if (!b || !audio || b->channels <= 0) return 0;
    if (vntp_amv_size(audio) < BGN_VEC_LEN || vntp_amv_channels(audio) < b->channels) return 0;
    int32_t saved = 0;
    for (int32_t ch = 0; ch < b->channels; ch++) {
        vntp_bgn_channel_s *p = &b->channel[ch];
        /* The zeros in front of sig give lagged reads before the first sample defined values. */
        int16_t buf[VNTP_BGN_ORDER + BGN_VEC_LEN] = {0};
        int16_t *sig = buf + VNTP_BGN_ORDER;
        const vntp_av_s *v = vntp_amv_channel_const(audio, ch);
        vntp_av_copy_to_array(v, BGN_VEC_LEN, vntp_av_size(v) - BGN_VEC_LEN, sig);
        int32_t acf[VNTP_BGN_ORDER + 1];
        int32_t s = vntp_cross_corr_auto_shift(sig, sig, BGN_VEC_LEN, VNTP_BGN_ORDER + 1, -1, acf);
        /* Undoes the correlation's scaling by s bits and divides by 256, giving the mean energy
           per sample. With s = 3 and acf[0] = 80000, the shift by 5 gives 2500. */
        int32_t sample_energy = s < 9 ? acf[0] >> (8 - s) : acf[0] << (s - 8);
        if (sample_energy < p->energy_update_threshold) {
            /* An all-zero block says nothing about the noise, so the threshold is left alone. This
               return, like the one after the LPC step, also skips the remaining channels. */
            if (acf[0] <= 0) return saved;
            /* The threshold drops to this level even if the block is rejected further down. */
            p->energy_update_threshold = sample_energy > 1 ? sample_energy : 1;
            p->low_energy_update_threshold = 0;
            int16_t lpc[VNTP_BGN_ORDER + 1], refl[VNTP_BGN_ORDER];
            if (vntp_spl_levinson_durbin(acf, lpc, refl, VNTP_BGN_ORDER) != 1) return saved;
            int16_t res[BGN_RESIDUAL_LEN];
            vntp_spl_filter_ma_fast_q12(sig + BGN_VEC_LEN - BGN_RESIDUAL_LEN, res, lpc, VNTP_BGN_ORDER + 1,
                                        BGN_RESIDUAL_LEN);
            int32_t res_energy = vntp_spl_dot_product_with_scale(res, res, BGN_RESIDUAL_LEN, 0);
            /* Accepts the block only if the mean residual energy is at least 1/20 of the signal's,
               so strongly tonal sound, which the filter predicts well, is refused. For a sample
               energy of 1000 the residual sum must reach 3200, or 50 per sample. The products are
               64-bit to avoid overflow. */
            if (sample_energy > 0 && (int64_t)5 * res_energy >= (int64_t)16 * sample_energy) {
                memcpy(p->filter, lpc, sizeof(lpc));
                memcpy(p->filter_state, sig + BGN_VEC_LEN - VNTP_BGN_ORDER, sizeof(p->filter_state));
                p->energy = sample_energy > 1 ? sample_energy : 1;
                p->energy_update_threshold = p->energy;
                p->low_energy_update_threshold = 0;
                /* The shift must be even because the square root halves it, and the spare bit
                   keeps the root within 16 bits. A residual sum of 6400 (RMS 10) gives n = 16,
                   scale 20480 and scale_shift 24; noise of RMS 8192 then comes out at 8192 * 20480
                   / 2^24 = 10. */
                int32_t n = vntp_spl_norm_w32(res_energy) - 1;
                if (n & 1) n -= 1;
                p->scale = (int16_t)vntp_spl_sqrt_floor(vntp_spl_shift_w32(res_energy, n));
                p->scale_shift = (int16_t)(13 + (6 + n) / 2);
                /* One flag serves both channels; a channel without an estimate of its own
                   generates from its reset values. */
                b->initialized = 1;
                saved = 1;
            }
        } else {
            grow_threshold(p, sample_energy);
        }
    }
    return saved;
}

/* The out buffer needs room for VNTP_BGN_ORDER + n samples: the filter history goes in front and
   the noise starts after it. The limit of 750 is the size of exc. */
void vntp_bgn_generate(vntp_bgn_s *b, const int16_t *random, int32_t channel, int32_t n, int16_t *out)
{
    if (!b || !random || !out || channel < 0 || channel >= b->channels || n < 1 || n > 750) return;
    vntp_bgn_channel_s *p = &b->channel[channel];
    int16_t *o = out + VNTP_BGN_ORDER;
    if (!b->initialized) {
        memset(o, 0, sizeof(int16_t) * (size_t)n);
        return;
    }
    int16_t exc[750];
    memcpy(out, p->filter_state, sizeof(p->filter_state));
    /* Half of the divisor, so that the shift rounds to nearest. */
    int32_t dc = p->scale_shift > 1 ? 1 << (p->scale_shift - 1) : 0;
    vntp_spl_affine_transform_vector(exc, random, p->scale, dc, p->scale_shift, n);
    vntp_spl_filter_ar_fast_q12(exc, o, p->filter, VNTP_BGN_ORDER + 1, n);
    /* Saved before muting, so the fade does not feed back into the filter. For n below the order,
       the copy starts inside the history in front, which keeps the state complete. */
    memcpy(p->filter_state, o + n - VNTP_BGN_ORDER, sizeof(p->filter_state));
    /* The mute factor is Q14: 16384 is full level and 8192 halves the noise. */
    if (p->mute_factor < 16384) vntp_spl_affine_transform_vector(o, o, p->mute_factor, 8192, 14, n);
}

static const vntp_bgn_channel_s *chan(const vntp_bgn_s *b, int32_t c)
{
    return b && c >= 0 && c < b->channels ? &b->channel[c] : NULL;
}

int32_t vntp_bgn_energy(const vntp_bgn_s *b, int32_t c) { return chan(b, c) ? chan(b, c)->energy : 0; }
int16_t vntp_bgn_scale(const vntp_bgn_s *b, int32_t c) { return chan(b, c) ? chan(b, c)->scale : 0; }
int16_t vntp_bgn_scale_shift(const vntp_bgn_s *b, int32_t c)
{
    return chan(b, c) ? chan(b, c)->scale_shift : 0;
}
int16_t vntp_bgn_mute_factor(const vntp_bgn_s *b, int32_t c)
{
    return chan(b, c) ? chan(b, c)->mute_factor : 0;
}
const int16_t *vntp_bgn_filter(const vntp_bgn_s *b, int32_t c)
{
    return chan(b, c) ? chan(b, c)->filter : NULL;
}

const int16_t *vntp_bgn_filter_state(const vntp_bgn_s *b, int32_t c)
{
    return chan(b, c) ? chan(b, c)->filter_state : NULL;
}

/* The const lookup serves only as the range check here; the write goes through b. */
void vntp_bgn_set_mute_factor(vntp_bgn_s *b, int32_t c, int16_t value)
{
    if (chan(b, c)) b->channel[c].mute_factor = value;
}

/* Takes the first samples given, up to the filter order; a shorter count leaves the rest of the
   state as it was. */
void vntp_bgn_set_filter_state(vntp_bgn_s *b, int32_t c, const int16_t *samples, int32_t count)
{
    if (!chan(b, c) || !samples || count <= 0) return;
    if (count > VNTP_BGN_ORDER) count = VNTP_BGN_ORDER;
    memcpy(b->channel[c].filter_state, samples, sizeof(int16_t) * (size_t)count);
}

int32_t vntp_bgn_initialized(const vntp_bgn_s *b) { return b ? b->initialized : 0; }

void vntp_randvec_init(vntp_randvec_s *r)
{
    if (!r) return;
    r->seed = 777;
    r->seed_increment = 1;
}

/* Steps before reading, so after init the first index is 778 & 255 = 10. The seed carries over
   between calls, and an increment of 1 visits the whole table before repeating. */
void vntp_randvec_generate(vntp_randvec_s *r, int32_t n, int16_t *out)
{
    if (!r || !out) return;
    for (int32_t i = 0; i < n; i++) {
        r->seed += r->seed_increment;
        out[i] = vntp_randvec_table_data[r->seed & 255];
    }
}

void vntp_randvec_increase_seed_increment(vntp_randvec_s *r, int32_t by)
{
    if (r) r->seed_increment = (r->seed_increment + by) & 255;
}

/* Stored unmasked, unlike the increase above; an increment of 0 would repeat a single table entry. */
void vntp_randvec_set_seed_increment(vntp_randvec_s *r, int32_t value)
{
    if (r) r->seed_increment = value;
}

int32_t vntp_randvec_seed_increment(const vntp_randvec_s *r) { return r ? r->seed_increment : 0; }
const int16_t *vntp_randvec_table(void) { return vntp_randvec_table_data; }
