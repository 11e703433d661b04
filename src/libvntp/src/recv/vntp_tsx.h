/* Timestamp extrapolator: a recursive least-squares line from 90 kHz RTP
 * timestamps to local milliseconds, with outlier rejection, a two-sided
 * cumulative-sum delay-change detector and restarts after silence or jumps. */
#ifndef VNTP_RECV_TSX_H
#define VNTP_RECV_TSX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_tsx_config_s {
    int64_t reset_after_us;
    int32_t max_ts_jump;
    int32_t min_outlier_samples;
    int32_t max_outliers;
    double outlier_alpha;
    int32_t outlier_rejection;
    double outlier_sigmas;
    int32_t alarm_threshold;
    int32_t acc_drift;
    int32_t acc_max_error;
    int32_t reset_p_on_alarm;
} vntp_tsx_config_s;

typedef struct vntp_tsx_s {
    vntp_tsx_config_s cfg;
    double w0, w1;
    double p00, p01, p10, p11;
    int64_t start_us;
    int64_t prev_update_us;
    uint32_t has_first;
    int64_t first_ts;
    int64_t unwrapped;
    uint32_t last_ts;
    uint32_t has_last_ts;
    uint32_t has_prev;
    int64_t prev_ts;
    int32_t count;
    double res_mean, res_var;
    int32_t outlier_run;
    double acc_pos, acc_neg;
} vntp_tsx_s;

void vntp_tsx_config_default(vntp_tsx_config_s *cfg);
void vntp_tsx_config_validate(vntp_tsx_config_s *cfg);
int vntp_tsx_outlier_rejection_enabled(const vntp_tsx_config_s *cfg);
void vntp_tsx_init(vntp_tsx_s *tsx, int64_t now_us);
void vntp_tsx_init_cfg(vntp_tsx_s *tsx, int64_t now_us, const vntp_tsx_config_s *cfg);
void vntp_tsx_reset(vntp_tsx_s *tsx, int64_t now_us);
void vntp_tsx_update(vntp_tsx_s *tsx, int64_t now_us, uint32_t ts);
/* 1 and the local time of ts in µs, or 0. */
int vntp_tsx_extrapolate_local_time(const vntp_tsx_s *tsx, uint32_t ts, int64_t *out_us);

#ifdef __cplusplus
}
#endif

#endif
