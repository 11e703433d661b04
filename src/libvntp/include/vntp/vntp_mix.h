/* The multi-camera mixer: one output block from the aligned PCM of a group's lanes. */
#ifndef VNTP_MIX_H
#define VNTP_MIX_H

#include <stddef.h>
#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

/* SELECT is 0, and 0 in a vntp_mcam_mix_cfg_s field asks for the default, so a zeroed mode and an
   explicit SELECT look the same in the configuration. */
#define VNTP_MIX_SELECT 0u
#define VNTP_MIX_SUM 1u
#define VNTP_MIX_SHARE 2u
#define VNTP_MIX_TRIM_AUTO (-100000)

/* One lane of an audio pull (64 bytes). */
typedef struct vntp_pcm_lane_s {
    int32_t lane;
    int32_t state;
    /* The lane only points at its PCM and carries no copy. The length is in samples, which counts
       across channels: 480 stereo frames give 960. */
    const int16_t *pcm;
    int32_t samples; /* all channels counted */
    /* Fills the gap after samples, which puts tag_us on an 8-byte boundary (offset 24 with 8-byte
       pointers). */
    int32_t reserved0;
    int64_t tag_us;
    uint32_t concealed;
    uint32_t stretched;
    int32_t muted;
    /* Likewise keeps reserved2 aligned, at offset 48. Removing it would only turn the gap into
       implicit padding. */
    int32_t reserved1;
    int64_t reserved2;
    int32_t far;
    int32_t held;
} vntp_pcm_lane_s;

/* One audio pull of a group (40 bytes). */
typedef struct vntp_pcm_info_s {
    int64_t t_us;
    int64_t pull;
    int32_t lanes;
    int32_t live;
    vntp_pcm_lane_s *items;
    int64_t spread_us;
} vntp_pcm_info_s;

/* Mixer configuration (44 bytes); 0 in a field means its default. */
typedef struct vntp_mcam_mix_cfg_s {
    /* Stays first, so that it can be found at offset 0 whatever the length of the rest. */
    uint32_t struct_size;
    int32_t share_exp;
    int32_t dominance_db;
    int32_t hold_in_ms;
    int32_t duck_db;
    int32_t hold_ms;
    int32_t attack_ms;
    int32_t release_ms;
    uint32_t mode;
    int32_t coherence;
    int32_t duck;
} vntp_mcam_mix_cfg_s;

/* Mixer statistics (528 bytes). */
typedef struct vntp_mcam_mix_stats_s {
    uint64_t blocks;
    uint64_t short_blocks;
    uint64_t limited_frames;
    int32_t selected;
    int32_t lanes;
    /* This and the other per-lane arrays have 16 entries, so a lane index must stay below 16 to
       have a slot. */
    int32_t weight_q15[16];
    int32_t coh_exists;
    int32_t coh_cancel_db_q8;
    uint64_t coh_promotions;
    uint64_t coh_resets;
    int32_t duck_on;
    int32_t duck_ref_lane;
    uint64_t duck_ref_changes;
    /* From here on there are 98 fields of 4 bytes starting at offset 136, which ends the struct at
       528 with no tail padding. A change in their number changes the size that callers were built
       with. */
    int32_t duck_min_gain_db_q8;
    int32_t duck_coh_q15[16];
    int32_t duck_level_db_q8[16];
    int32_t duck_present[16];
    int32_t duck_leak_q15[16];
    int32_t far_gain_q15[16];
    int32_t bus_gain_q15;
    int32_t hold_gain_q15[16];
} vntp_mcam_mix_stats_s;

/* Opaque to callers: they hold a pointer only, so the mixer's layout can change without breaking
   them. */
typedef struct vntp_mcam_mixer_s vntp_mcam_mixer_t;

VNTP_API void vntp_mcam_mix_cfg_default(vntp_mcam_mix_cfg_s *cfg);
VNTP_API void vntp_mcam_mix_cfg_default_sized(vntp_mcam_mix_cfg_s *cfg, size_t size);
VNTP_API vntp_mcam_mixer_t *vntp_mcam_mixer_create(int32_t channels, int32_t rate_hz,
                                                   const vntp_mcam_mix_cfg_s *cfg);
VNTP_API vntp_mcam_mixer_t *vntp_mcam_mixer_create_sized(int32_t channels, int32_t rate_hz,
                                                         const vntp_mcam_mix_cfg_s *cfg, size_t cfg_size);
VNTP_API void vntp_mcam_mixer_destroy(vntp_mcam_mixer_t *m);
/* The mixer's channel count (1 or 2); 0 for none. */
VNTP_API int32_t vntp_mcam_mixer_channels(const vntp_mcam_mixer_t *m);
VNTP_API void vntp_mcam_mixer_set_mode(vntp_mcam_mixer_t *m, uint32_t mode);
VNTP_API void vntp_mcam_mixer_set_duck(vntp_mcam_mixer_t *m, int32_t on);
VNTP_API void vntp_mcam_mixer_set_far_duck_db(vntp_mcam_mixer_t *m, int32_t db);
VNTP_API void vntp_mcam_mixer_set_bus_trim_db10(vntp_mcam_mixer_t *m, int32_t db10);
VNTP_API void vntp_mcam_mixer_set_coh_ref(vntp_mcam_mixer_t *m, uint32_t ref);
VNTP_API int32_t vntp_mcam_mixer_set_lane_gain(vntp_mcam_mixer_t *m, int32_t lane, int32_t gain_q15);
/* The const covers the vntp_pcm_info_s itself, not the lanes its items pointer leads to. */
VNTP_API int32_t vntp_mcam_mix_block(vntp_mcam_mixer_t *m, const vntp_pcm_info_s *pcm_set, int16_t *out,
                                     uint32_t samples, int32_t *selected_out);
VNTP_API int32_t vntp_mcam_mix_get_stats_sized(const vntp_mcam_mixer_t *m, vntp_mcam_mix_stats_s *dst,
                                               size_t size);

#ifdef __cplusplus
}
#endif

#endif
