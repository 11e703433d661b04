/* Splices newly decoded audio onto a running concealment: aligns the new audio
 * at 4 kHz against the unplayed history extended by one more concealment
 * period, fades it in from the concealment's gain and cross-fades. */
#ifndef VNTP_NETEQ_MERGE_H
#define VNTP_NETEQ_MERGE_H

#include <stdint.h>

#include "neteq/vntp_nq_expand.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_merge_s {
    int32_t fs_hz, fs_mult, channels;
    int32_t timestamps_per_call;
    int32_t max_input;
    vntp_expand_s *expand;
    vntp_syncbuf_s *sync_buffer;
    int16_t expanded_downsampled[100];
    int16_t input_downsampled[40];
    vntp_amv_s expanded;
    vntp_amv_s expanded_temp;
    vntp_amv_s input_vector;
    int16_t *temp_data;
    int32_t temp_capacity;
    int16_t *input_channel;
    int16_t *expanded_channel;
    int16_t *correlation16;
} vntp_merge_s;

int32_t vntp_merge_init(vntp_merge_s *m, vntp_expand_s *expand, vntp_syncbuf_s *sync, int32_t fs_hz,
                        int32_t channels, int32_t max_input);
void vntp_merge_destroy(vntp_merge_s *m);
int32_t vntp_merge_required_future_samples(const vntp_merge_s *m);
/* New samples per channel the output holds after the merge (never negative), or -1. */
int32_t vntp_merge_process(vntp_merge_s *m, const int16_t *input, int32_t length, vntp_amv_s *output);

#ifdef __cplusplus
}
#endif

#endif
