/* Pass-through of decoded audio; after a concealment it fades the new audio in
 * and cross-fades its first millisecond with one more concealment period. */
#ifndef VNTP_NETEQ_NORMAL_H
#define VNTP_NETEQ_NORMAL_H

#include <stdint.h>

#include "neteq/vntp_nq_expand.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_normal_s {
    int32_t fs_hz;
    int32_t fs_mult;
    int32_t fs_shift;
    int32_t samples_per_ms;
    int32_t channels;
    vntp_expand_s *expand;
    vntp_bgn_s *background_noise;
    int32_t max_input;
    int16_t *signal;
    vntp_amv_s expanded;
} vntp_normal_s;

int32_t vntp_normal_init(vntp_normal_s *n, vntp_expand_s *expand, vntp_bgn_s *bgn, int32_t fs_hz,
                         int32_t channels, int32_t max_input);
void vntp_normal_destroy(vntp_normal_s *n);
int32_t vntp_normal_process(vntp_normal_s *n, const int16_t *input, int32_t length, int32_t last_mode,
                            vntp_amv_s *output);

#ifdef __cplusplus
}
#endif

#endif
