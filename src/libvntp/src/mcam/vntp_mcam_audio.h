/* The audio side of a multi-camera group: per-group and per-lane state and the hooks the
 * group core calls. Placeholder until the audio path lands: empty state, no-op hooks. */
#ifndef VNTP_MCAM_AUDIO_H
#define VNTP_MCAM_AUDIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct vntp_mcam_group;
struct vntp_mcam_lane;
struct vntp_mcam_stats_s;

struct vntp_mcam_agroup_s {
    int32_t reserved;
};

struct vntp_mcam_alane_s {
    int32_t reserved;
};

/* At create (0, or -3 out of memory) and destroy. */
static inline int32_t vntp_mcam_audio_group_init(struct vntp_mcam_group *g)
{
    (void)g;
    return 0;
}
static inline void vntp_mcam_audio_group_free(struct vntp_mcam_group *g) { (void)g; }
/* When a lane is added (0, or -3 out of memory: the lane is not added) and freed. */
static inline int32_t vntp_mcam_audio_lane_init(struct vntp_mcam_group *g, struct vntp_mcam_lane *l)
{
    (void)g;
    (void)l;
    return 0;
}
static inline void vntp_mcam_audio_lane_free(struct vntp_mcam_group *g, struct vntp_mcam_lane *l)
{
    (void)g;
    (void)l;
}
/* After a removal made the lane now at position 0 the base: rebase the acoustic offsets onto
 * it and clear every lane's alignment bookkeeping (cursors stay). */
static inline void vntp_mcam_audio_base_switched(struct vntp_mcam_group *g) { (void)g; }
/* The independent setting changed: alignment starts over on every lane. */
static inline void vntp_mcam_audio_restart(struct vntp_mcam_group *g) { (void)g; }
/* Fills the audio figures of the statistics (the record is already zeroed). */
static inline void vntp_mcam_audio_fill_stats(const struct vntp_mcam_group *g, struct vntp_mcam_stats_s *st)
{
    (void)g;
    (void)st;
}

#ifdef __cplusplus
}
#endif

#endif
