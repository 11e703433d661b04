/* Mixes up to 16 lanes of 16-bit PCM into one output block. vntp_mcam_mix_block carries a block
   from start to end: it picks the usable lanes, may run the two-lane canceller, derives one weight
   per lane from the mode, multiplies in the far, hold and lane gains, and hands the weights to the
   limiter. Ramps, weights and counters carry over between blocks, so blocks of one mixer must be
   mixed in order and one at a time. Gains are Q15, where 32768 is unity. */
#define VNTP_LOG_SRC "src/mix/vntp_mcam_mixer"
#include "vntp/vntp_mix.h"

#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "mix/vntp_mcoh.h"
#include "mix/vntp_mmix.h"
#include "util/vntp_mduck.h"

/* These structs are exchanged with callers by byte size, so a changed layout has to stop the
   build; the literal 44 in the configuration code relies on the first check. */
_Static_assert(sizeof(vntp_mcam_mix_cfg_s) == 44, "mixer configuration layout");
_Static_assert(sizeof(vntp_mcam_mix_stats_s) == 528, "mixer statistics layout");
_Static_assert(offsetof(vntp_mcam_mix_stats_s, bus_gain_q15) == 460, "mixer statistics layout");
_Static_assert(sizeof(vntp_pcm_lane_s) == 64 && offsetof(vntp_pcm_lane_s, far) == 56, "pull lane layout");
_Static_assert(sizeof(vntp_pcm_info_s) == 40 && offsetof(vntp_pcm_info_s, items) == 24, "pull layout");

#define LANES 16
#define Q15 32768

/* Setters may run on another thread than the mixing one: what they write is atomic,
 * and the resets they ask for run at the start of the next block. */
struct vntp_mcam_mixer_s {
    vntp_mmix_state_s weighting;
    int32_t params[VNTP_MMIX_PARAMS];
    int32_t channels;
    int32_t rate;
    /* Slots follow the order of the pulled items, not the lane number. NULL keeps a slot out of
       the mix; other pointers are borrowed from the caller for the block or point into coh_out. */
    const int16_t *slot_pcm[LANES];
    double slot_power[LANES];
    int32_t slot_active[LANES];
    int32_t weights[LANES];
    _Atomic int32_t lane_gain[LANES];
    _Atomic uint32_t mode;
    _Atomic uint32_t coh_ref;
    uint32_t coh_ref_used;
    vntp_mcoh_s *canceller;
    int16_t coh_out[2][480];
    vntp_mduck_s *ducker;
    _Atomic int32_t duck_enabled;
    _Atomic int32_t duck_reset;
    vntp_mmix_lim_s limiter;
    _Atomic int32_t far_target;
    /* Ramp positions belong to slots, while lane_gain is indexed by lane number. A ramp follows
       its lane only while the caller keeps that lane at the same position in the items. */
    int32_t far_gain[LANES];
    _Atomic int32_t trim_gain;
    _Atomic int32_t auto_trim;
    int32_t hold_gain[LANES];
    int32_t auto_gain;
    uint64_t blocks;
    uint64_t short_blocks;
    uint64_t limited_frames;
    int32_t last_selected;
    int32_t last_lanes;
};

/* 32768 * 10^(-n/20), n = 0..60 whole dB, and 32768 * 10^(-m/200), m = 0..9 tenths. */
static const int32_t kDbQ15[61] = {
    32768, 29205, 26029, 23198, 20675, 18427, 16423, 14637, 13045, 11627, 10362, 9235, 8231, 7336, 6538, 5827,
    5193,  4629,  4125,  3677,  3277,  2920,  2603,  2320,  2068,  1843,  1642,  1464, 1305, 1163, 1036, 924,
    823,   734,   654,   583,   519,   463,   413,   368,   328,   292,   260,   232,  207,  184,  164,  146,
    130,   116,   104,   92,    82,    73,    65,    58,    52,    46,    41,    37,   33};
static const int32_t kTenthQ15[10] = {32768, 32393, 32022, 31656, 31293, 30935, 30581, 30231, 29885, 29543};

static uint32_t clamp_mode(uint32_t mode) { return mode <= VNTP_MIX_SHARE ? mode : VNTP_MIX_SELECT; }

void vntp_mcam_mix_cfg_default(vntp_mcam_mix_cfg_s *cfg)
{
    if (!cfg) return;
    const vntp_mcam_mix_cfg_s d = {44, 2, 3, 50, 15, 600, 5, 150, VNTP_MIX_SELECT, 0, 0};
    *cfg = d;
}

/* Writes no more than size bytes and records the caller's own size in struct_size, so a caller
   with a shorter struct is not overrun. */
void vntp_mcam_mix_cfg_default_sized(vntp_mcam_mix_cfg_s *cfg, size_t size)
{
    if (!cfg || size < 4) return;
    vntp_mcam_mix_cfg_s d;
    vntp_mcam_mix_cfg_default(&d);
    d.struct_size = size > 4294967295u ? 4294967295u : (uint32_t)size;
    memcpy(cfg, &d, size < sizeof(d) ? size : sizeof(d));
}

/* Expects a configuration already merged with the defaults. The ducker and the canceller are mono
   features and exclude each other: the ducker wins when both are requested, and the canceller is
   tried if the ducker was not requested or could not be created. */
static vntp_mcam_mixer_t *create(int32_t channels, int32_t rate, const vntp_mcam_mix_cfg_s *cfg)
{
    if ((channels != 1 && channels != 2) || rate <= 0) {
        vntp_err_setf(VNTP_ERR_INVALID,
                      "vntp_mcam_mixer_create: channels=%d rate=%d 非法（声道 1..2，采样率 >0）", channels,
                      rate);
        return NULL;
    }
    vntp_mcam_mixer_t *m = calloc(1, sizeof(*m));
    if (!m) {
        vntp_err_setf(VNTP_ERR_NOMEM, "vntp_mcam_mixer_create: calloc 失败");
        return NULL;
    }
    m->channels = channels;
    m->rate = rate;
    vntp_mmix_init(&m->weighting);
    vntp_mmix_lim_init(&m->limiter, rate, channels);
    for (int i = 0; i < LANES; ++i) {
        atomic_init(&m->lane_gain[i], Q15);
        m->far_gain[i] = Q15;
        m->hold_gain[i] = Q15;
    }
    /* Matches the 20 dB entry of kDbQ15. */
    atomic_init(&m->far_target, 3277);
    atomic_init(&m->trim_gain, Q15);
    atomic_init(&m->auto_trim, 0);
    m->auto_gain = Q15;
    m->last_selected = -1;
    const int32_t p[VNTP_MMIX_PARAMS] = {cfg->share_exp, cfg->dominance_db, cfg->hold_in_ms, cfg->duck_db,
                                         cfg->hold_ms,   cfg->attack_ms,    cfg->release_ms, 0};
    memcpy(m->params, p, sizeof(p));
    atomic_init(&m->mode, clamp_mode(cfg->mode));
    atomic_init(&m->coh_ref, 0u);
    atomic_init(&m->duck_reset, 0);
    atomic_init(&m->duck_enabled, 0);
    if (channels == 1 && cfg->duck) {
        m->ducker = vntp_mduck_create((uint32_t)rate);
        atomic_store(&m->duck_enabled, m->ducker != NULL);
    }
    if (channels == 1 && cfg->coherence && !m->ducker) m->canceller = vntp_mcoh_create(rate);
    return m;
}

/* The caller's bytes are laid over the defaults, so fields beyond its struct_size keep their
   default: a size of 20 replaces the first 20 bytes of 44. A struct_size of 0 is read as 44. */
vntp_mcam_mixer_t *vntp_mcam_mixer_create(int32_t channels, int32_t rate_hz, const vntp_mcam_mix_cfg_s *cfg)
{
    vntp_mcam_mix_cfg_s c;
    vntp_mcam_mix_cfg_default(&c);
    if (cfg) {
        uint32_t size = cfg->struct_size == 0 ? 44u : cfg->struct_size;
        if (size < 4) {
            vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_mixer_create: cfg->struct_size=%u 太小",
                          cfg->struct_size);
            return NULL;
        }
        memcpy(&c, cfg, size < sizeof(c) ? size : sizeof(c));
    }
    return create(channels, rate_hz, &c);
}

vntp_mcam_mixer_t *vntp_mcam_mixer_create_sized(int32_t channels, int32_t rate_hz,
                                                const vntp_mcam_mix_cfg_s *cfg, size_t cfg_size)
{
    vntp_mcam_mix_cfg_s c;
    vntp_mcam_mix_cfg_default(&c);
    if (!cfg) {
        if (cfg_size != 0) {
            vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_mixer_create_sized: cfg 为 NULL 但 cfg_size=%u",
                          (unsigned)cfg_size);
            return NULL;
        }
        return create(channels, rate_hz, &c);
    }
    if (cfg_size < 4) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_mixer_create_sized: cfg_size=%u 太小", (unsigned)cfg_size);
        return NULL;
    }
    /* Stricter than vntp_mcam_mixer_create: the size passed in and the one stored in the struct
       must agree, so a struct_size of 0 is refused here. */
    if (cfg_size != cfg->struct_size) {
        vntp_err_setf(VNTP_ERR_INVALID, "vntp_mcam_mixer_create_sized: cfg_size=%u != cfg->struct_size=%u",
                      (unsigned)cfg_size, cfg->struct_size);
        return NULL;
    }
    memcpy(&c, cfg, cfg_size < sizeof(c) ? cfg_size : sizeof(c));
    return create(channels, rate_hz, &c);
}

int32_t vntp_mcam_mixer_channels(const vntp_mcam_mixer_t *m) { return m ? m->channels : 0; }

void vntp_mcam_mixer_destroy(vntp_mcam_mixer_t *m)
{
    if (!m) return;
    vntp_mduck_destroy(m->ducker);
    vntp_mcoh_destroy(m->canceller);
    free(m);
}

void vntp_mcam_mixer_set_mode(vntp_mcam_mixer_t *m, uint32_t mode)
{
    if (m) atomic_store_explicit(&m->mode, clamp_mode(mode), memory_order_relaxed);
}

/* Has an effect only if the ducker was made at creation. Each call asks for a reset, even when the
   value is unchanged, and the mixing thread carries it out so that the ducker's state is not
   touched from here. */
void vntp_mcam_mixer_set_duck(vntp_mcam_mixer_t *m, int32_t on)
{
    if (!m) return;
    atomic_store_explicit(&m->duck_enabled, on != 0, memory_order_relaxed);
    if (m->ducker) atomic_store_explicit(&m->duck_reset, 1, memory_order_release);
}

void vntp_mcam_mixer_set_far_duck_db(vntp_mcam_mixer_t *m, int32_t db)
{
    if (!m) return;
    const int32_t target = db <= 0 ? Q15 : kDbQ15[db > 60 ? 60 : db];
    atomic_store_explicit(&m->far_target, target, memory_order_relaxed);
}

/* Attenuates only: zero and positive values other than the automatic marker give unity, and values
   below -400 count as -400. The gain is a whole-dB entry times a tenths entry: -35 gives 23198 *
   30935 / 32768 = 21900. The automatic marker is tested first because it is not a level. */
void vntp_mcam_mixer_set_bus_trim_db10(vntp_mcam_mixer_t *m, int32_t db10)
{
    if (!m) return;
    if (db10 == VNTP_MIX_TRIM_AUTO) {
        atomic_store_explicit(&m->trim_gain, Q15, memory_order_relaxed);
        atomic_store_explicit(&m->auto_trim, 1, memory_order_relaxed);
        return;
    }
    int32_t gain = Q15;
    if (db10 < 0) {
        const int32_t d = db10 < -400 ? 400 : -db10;
        gain = (int32_t)((int64_t)kDbQ15[d / 10] * kTenthQ15[d % 10] / Q15);
        if (gain < 1) gain = 1;
    }
    atomic_store_explicit(&m->trim_gain, gain, memory_order_relaxed);
    atomic_store_explicit(&m->auto_trim, 0, memory_order_relaxed);
}

void vntp_mcam_mixer_set_coh_ref(vntp_mcam_mixer_t *m, uint32_t ref)
{
    if (m) atomic_store_explicit(&m->coh_ref, ref >= 2 ? 0u : ref, memory_order_relaxed);
}

int32_t vntp_mcam_mixer_set_lane_gain(vntp_mcam_mixer_t *m, int32_t lane, int32_t gain_q15)
{
    /* The unsigned casts reject negative values together with those above the range. */
    if (!m || (uint32_t)lane > 15u || (uint32_t)gain_q15 > (uint32_t)Q15) return -1;
    atomic_store_explicit(&m->lane_gain[lane], gain_q15, memory_order_relaxed);
    return 0;
}

static int32_t lane_gain(const vntp_mcam_mixer_t *m, const vntp_pcm_lane_s *e)
{
    return (e->lane >= 0 && e->lane < LANES)
               ? atomic_load_explicit(&m->lane_gain[e->lane], memory_order_relaxed)
               : Q15;
}

static int32_t ramp(int32_t v, int32_t goal, int32_t down, int32_t up)
{
    if (v > goal) return v - down < goal ? goal : v - down;
    if (v < goal) return v + up > goal ? goal : v + up;
    return v;
}

static int32_t scale(int32_t w, int32_t gain) { return gain == Q15 ? w : (int32_t)((int64_t)w * gain / Q15); }

int32_t vntp_mcam_mix_block(vntp_mcam_mixer_t *m, const vntp_pcm_info_s *pcm_set, int16_t *out,
                            uint32_t samples, int32_t *selected_out)
{
    if (!m || !pcm_set || !out || samples == 0 || samples % (uint32_t)m->channels != 0) return -1;
    /* The exchange takes the request exactly once, and its acquire pairs with the release in
       vntp_mcam_mixer_set_duck, so the enabled flag stored before the request is visible here. */
    if (m->ducker && atomic_exchange_explicit(&m->duck_reset, 0, memory_order_acquire))
        vntp_mduck_reset(m->ducker);
    const uint32_t coh_ref = atomic_load_explicit(&m->coh_ref, memory_order_relaxed);
    /* Once the two lanes swap roles, the canceller's rings and filters describe the wrong lanes
       and have to start afresh. A NULL canceller is accepted by the reset. */
    if (coh_ref != m->coh_ref_used) {
        m->coh_ref_used = coh_ref;
        vntp_mcoh_reset(m->canceller);
    }

    const int32_t L = pcm_set->lanes;
    if (L <= 0 || !pcm_set->items) {
        memset(out, 0, sizeof(int16_t) * samples);
        m->blocks++;
        m->last_selected = -1;
        m->last_lanes = 0;
        if (selected_out) *selected_out = -1;
        return 0;
    }
    /* Only the first 16 items are mixed, but L keeps the full count, and the later tests for one
       or two lanes use that. */
    const uint32_t n = L < LANES ? (uint32_t)L : LANES;
    const vntp_pcm_lane_s *items = pcm_set->items;
    int short_block = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const vntp_pcm_lane_s *e = &items[i];
        m->slot_pcm[i] = NULL;
        m->slot_power[i] = 0.0;
        m->slot_active[i] = 0;
        /* A lane muted by its gain gets no power and no PCM, so it cannot be chosen as the
           selected lane or disturb the weighting. */
        if (e->lane >= 0 && e->lane < LANES && lane_gain(m, e) == 0) continue;
        if (e->pcm && e->samples >= 0 && (uint32_t)e->samples >= samples) {
            m->slot_pcm[i] = e->pcm;
            m->slot_power[i] = vntp_mmix_block_power(e->pcm, samples);
            /* A concealed block is still mixed, but it is not reported as active to the weighting. */
            m->slot_active[i] = e->concealed == 0;
        } else if (e->pcm && e->samples != 0) {
            short_block = 1;
        }
    }

    const uint32_t mode = atomic_load_explicit(&m->mode, memory_order_relaxed);
    /* The canceller works on one fixed pair in 480-sample blocks, so it is bypassed as soon as a
       condition fails. Its state then stands still until the conditions hold again. If processing
       fails, the original PCM stays in the slots. */
    if (m->canceller && samples == 480 && L == 2 && mode == VNTP_MIX_SUM && m->slot_pcm[0] &&
        m->slot_pcm[1]) {
        const uint32_t ref = coh_ref, other = 1u - coh_ref;
        if (vntp_mcoh_process(m->canceller, m->slot_pcm[ref], m->slot_pcm[other], m->coh_out[0],
                              m->coh_out[1], 480) == 0) {
            m->slot_pcm[ref] = m->coh_out[0];
            m->slot_pcm[other] = m->coh_out[1];
        }
    }
    /* 480 mono samples at 48000 Hz give 10 ms. The minimum of 1 keeps time moving for very short
       blocks. */
    int32_t ms = (int32_t)((int64_t)(samples / (uint32_t)m->channels) * 1000 / m->rate);
    if (ms < 1) ms = 1;
    const uint32_t slots = n > 0 ? n : 1;
    int32_t selected = -1;
    if (mode == VNTP_MIX_SHARE) {
        selected = vntp_mmix_step_share(&m->weighting, m->params, m->slot_power, m->slot_active, n,
                                        (uint32_t)ms, m->weights);
    } else if (mode == VNTP_MIX_SELECT) {
        selected = vntp_mmix_step(&m->weighting, m->params, m->slot_power, m->slot_active, n, (uint32_t)ms,
                                  m->weights);
    } else {
        int32_t g = Q15;
        if (L != 1) {
            if (!atomic_load_explicit(&m->auto_trim, memory_order_relaxed)) {
                g = atomic_load_explicit(&m->trim_gain, memory_order_relaxed);
            } else {
                /* Automatic trim aims at unity divided by the number of lanes that are present,
                   not held and not muted. Going from one lane to two, the gain falls from 32768 to
                   16384 in 10 blocks and needs 50 to climb back, so a new lane is given room
                   quickly. */
                int32_t count = 0;
                for (uint32_t i = 0; i < slots; ++i) {
                    const vntp_pcm_lane_s *e = &items[i];
                    if (e->pcm && e->samples != 0 && !e->held && lane_gain(m, e) != 0) ++count;
                }
                const int32_t target = Q15 / (count > 0 ? count : 1);
                if (m->auto_gain > target)
                    m->auto_gain = m->auto_gain - 1639 < target ? target : m->auto_gain - 1639;
                else if (m->auto_gain < target)
                    m->auto_gain = m->auto_gain + 328 > target ? target : m->auto_gain + 328;
                g = m->auto_gain;
            }
        }
        for (uint32_t i = 0; i < slots; ++i) m->weights[i] = g;
        if (m->ducker && L != 1 && atomic_load_explicit(&m->duck_enabled, memory_order_relaxed)) {
            int32_t gains[LANES];
            /* Unity for all entries, since the ducker is handed the array before it sets any gain. */
            for (int i = 0; i < LANES; ++i) gains[i] = Q15;
            if (vntp_mduck_step(m->ducker, m->slot_pcm, n, samples, gains) == VNTP_OK)
                for (uint32_t i = 0; i < slots; ++i) m->weights[i] = (int32_t)((int64_t)g * gains[i] / Q15);
        }
    }

    const int32_t far_target = atomic_load_explicit(&m->far_target, memory_order_relaxed);
    for (uint32_t i = 0; i < slots; ++i) {
        const vntp_pcm_lane_s *e = &items[i];
        /* The steps scale with the duck's depth, so the timing is the same for all depths: about 5
           blocks down and 20 up. For a target of 3277 they are 5899 and 1475. With one lane or a 0
           dB duck the ramp is neither moved nor applied. */
        if (L != 1 && far_target != Q15) {
            const int32_t goal = e->far ? far_target : Q15;
            m->far_gain[i] =
                ramp(m->far_gain[i], goal, (Q15 - far_target) / 5 + 1, (Q15 - far_target) / 20 + 1);
            m->weights[i] = scale(m->weights[i], m->far_gain[i]);
        }
        if (L != 1) {
            /* A held lane fades out in 3 blocks and returns in 20, which avoids a click at either
               edge. */
            m->hold_gain[i] = ramp(m->hold_gain[i], e->held ? 0 : Q15, 10923, 1639);
            m->weights[i] = scale(m->weights[i], m->hold_gain[i]);
        }
        m->weights[i] = scale(m->weights[i], lane_gain(m, e));
    }

    /* The limiter gets the final weights, so all gains must be multiplied in before this call. */
    m->limited_frames += vntp_mmix_apply_lim(m->slot_pcm, m->weights, n, out, samples, &m->limiter);
    m->blocks++;
    m->last_selected = selected;
    m->last_lanes = (int32_t)n;
    if (short_block) m->short_blocks++;
    if (selected_out) *selected_out = selected;
    return 0;
}

/* Builds the full struct first, then copies as much as the caller has room for and zeroes bytes
   beyond the known layout. Ramps, weights and counters are plain fields written while mixing, so
   the call must not overlap vntp_mcam_mix_block. */
int32_t vntp_mcam_mix_get_stats_sized(const vntp_mcam_mixer_t *m, vntp_mcam_mix_stats_s *dst, size_t size)
{
    if (!m || !dst || size == 0) return -1;
    vntp_mcam_mix_stats_s s;
    memset(&s, 0, sizeof(s));
    s.blocks = m->blocks;
    s.short_blocks = m->short_blocks;
    s.limited_frames = m->limited_frames;
    s.selected = m->last_selected;
    s.lanes = m->last_lanes;
    /* Stops at the lane count of the last block, because later weights are left over from earlier
       ones. */
    for (int i = 0; i < LANES && i < m->last_lanes; ++i) s.weight_q15[i] = m->weights[i];
    if (m->canceller) {
        vntp_mcoh_stats_s c;
        vntp_mcoh_get_stats(m->canceller, &c);
        s.coh_exists = 1;
        s.coh_cancel_db_q8 = c.cancel_db_q8;
        s.coh_promotions = c.promotions;
        s.coh_resets = c.resets;
    }
    if (m->ducker && atomic_load_explicit(&m->duck_enabled, memory_order_relaxed)) {
        vntp_mduck_stats_s d;
        vntp_mduck_get_stats(m->ducker, &d);
        s.duck_on = 1;
        s.duck_ref_lane = (int32_t)d.dominant;
        s.duck_ref_changes = d.switches;
        s.duck_min_gain_db_q8 = d.min_gain_db_q8;
        for (int i = 0; i < LANES; ++i) {
            s.duck_coh_q15[i] = d.coh_q15[i];
            s.duck_level_db_q8[i] = d.level_db_q8[i];
            s.duck_present[i] = (int32_t)d.present[i];
            s.duck_leak_q15[i] = d.leak_q15[i];
        }
    }
    for (int i = 0; i < LANES; ++i) {
        s.far_gain_q15[i] = m->far_gain[i];
        s.hold_gain_q15[i] = m->hold_gain[i];
    }
    s.bus_gain_q15 = Q15;
    /* A single lane is mixed without trim, so unity is reported for it whatever the trim setting. */
    if (m->last_lanes >= 2)
        s.bus_gain_q15 = atomic_load_explicit(&m->auto_trim, memory_order_relaxed)
                             ? m->auto_gain
                             : atomic_load_explicit(&m->trim_gain, memory_order_relaxed);
    const size_t n = size < sizeof(s) ? size : sizeof(s);
    memcpy(dst, &s, n);
    if (size > sizeof(s)) memset((char *)dst + sizeof(s), 0, size - sizeof(s));
    return 0;
}
