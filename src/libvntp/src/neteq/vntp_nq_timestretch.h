/* Accelerate and preemptive expand: remove or repeat one pitch period (fast
 * accelerate: whole periods within 15 ms) of at least 30 ms of audio. */
#ifndef VNTP_NETEQ_TIMESTRETCH_H
#define VNTP_NETEQ_TIMESTRETCH_H

#include <stdint.h>

#include "neteq/vntp_nq_bgn.h"
#include "neteq/vntp_nq_vector.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_TS_KIND_ACCELERATE = 0,
    VNTP_TS_KIND_PREEMPTIVE = 1
};

/* The one negative value is the failure; 0 and 1 both mean that the length changed, 2 that the
   input was passed through. */
enum {
    VNTP_TS_SUCCESS = 0,
    VNTP_TS_SUCCESS_LOW_ENERGY = 1,
    VNTP_TS_NO_STRETCH = 2,
    VNTP_TS_ERROR = -1
};

typedef struct vntp_ts_s {
    int32_t kind;
    int32_t fs_hz, fs_mult, channels;
    /* Borrowed: vntp_ts_destroy doesn't free it, so it must outlive this state. */
    vntp_bgn_s *background_noise;
    int16_t max_input_value;
    int16_t downsampled_input[110];
    int16_t auto_correlation[51];
    int32_t overlap_samples;
    int32_t old_data_length;
    int32_t max_input;
    /* Owned; has room for max_input samples of one channel, which is why longer blocks are
       refused. */
    int16_t *signal;
    vntp_amv_s temp;
} vntp_ts_s;

int32_t vntp_ts_init(vntp_ts_s *ts, int32_t kind, vntp_bgn_s *bgn, int32_t fs_hz, int32_t channels,
                     int32_t max_input, int32_t overlap_samples);
void vntp_ts_destroy(vntp_ts_s *ts);
/* length counts the samples of all channels together, *length_change those of one: 960 stereo
   samples with 80 removed append 800. */
int32_t vntp_accelerate_process(vntp_ts_s *ts, const int16_t *input, int32_t length, int32_t fast,
                                vntp_amv_s *output, int32_t *length_change);
int32_t vntp_preemptive_expand_process(vntp_ts_s *ts, const int16_t *input, int32_t length,
                                       int32_t old_data_length, vntp_amv_s *output, int32_t *length_change);

#ifdef __cplusplus
}
#endif

#endif
