/* Shared between the audio files of the group. */
#ifndef VNTP_MCAM_AUDIO_INT_H
#define VNTP_MCAM_AUDIO_INT_H

#include "mcam/vntp_mcam_audio.h"

int32_t mcam_audio_clock_usable(const vntp_mcam_alane_s *l);
void mcam_audio_clear_acoustic(vntp_mcam_alane_s *l);
/* Drops the alignment lock and the deepening; every lane is placed again. */
void mcam_audio_unlock(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count);
/* Base trust, alignment lock, readout, acoustic step and deepen control of one pull. */
void mcam_audio_align(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count, uint32_t want);
/* Acoustic steps of vntp_mcam_audio_acou.c. */
void mcam_acou_residual(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count, int32_t idx,
                        uint32_t want);
void mcam_acou_measure(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count);
void mcam_acou_refine_tick(vntp_mcam_agroup_s *g, vntp_mcam_alane_s *const *lanes, int32_t count);
int32_t mcam_align_refine(vntp_mcam_agroup_s *g, int32_t lane_idx, vntp_mcam_alane_s *lane, int32_t base_idx,
                          vntp_mcam_alane_s *base, int32_t *lag, int32_t *status, int32_t *confidence,
                          int32_t phat);
void mcam_ring_copy(const vntp_mcam_alane_s *l, uint64_t pos, uint32_t n, int16_t *dst);

#endif
