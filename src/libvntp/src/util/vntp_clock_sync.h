/* Clock-sync helpers: four-timestamp exchange, slewing, thresholds,
 * a sliding-window minimum and a drift-rate estimator (microseconds). */
#ifndef VNTP_UTIL_CLOCK_SYNC_H
#define VNTP_UTIL_CLOCK_SYNC_H

#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

/* t0 and t3 are read from the local clock, t1 and t2 from the remote one. An exchange is usable
   only if t2 is not before t1 and the remote hold time is no longer than the local wait. */
typedef struct vntp_cs_sample_s {
    int64_t t0; /* local send */
    int64_t t1; /* remote receive */
    int64_t t2; /* remote send */
    int64_t t3; /* local receive */
} vntp_cs_sample_s;

#define VNTP_CS_MINWIN_CAP 512

/* Queue of candidate minima in a ring. Entries head to tail - 1 are live, with values strictly
   rising from head, so the head is the window's minimum. A push drops older entries that are not
   smaller: after 5, 3, 4 only 3 and 4 remain. */
typedef struct vntp_cs_minwin_s {
    int64_t values[VNTP_CS_MINWIN_CAP];
    int64_t times[VNTP_CS_MINWIN_CAP];
    /* head and tail only count up and are reduced modulo the capacity on access. The capacity must
       divide 2^32, as 512 does, for slots to stay in step when they wrap. */
    uint32_t head;
    uint32_t tail;
    int64_t window_us;
} vntp_cs_minwin_s;

typedef struct vntp_cs_rate_s {
    /* Kept within +-500000 by the update call. */
    int64_t rate_ppb;
    /* Unpaid remainder in billionths of a microsecond, with the sign of the division that left it. */
    int64_t frac;
    /* Meaningful only once have is set. */
    uint64_t last_us;
    int32_t have;
} vntp_cs_rate_s;

vntp_status_e vntp_cs_eval(const vntp_cs_sample_s *s, int64_t *offset, int64_t *rtt);
vntp_status_e vntp_cs_pick_best(const vntp_cs_sample_s *samples, uint32_t n, int64_t *offset, int64_t *rtt);
int vntp_cs_should_adopt(int64_t cur_rtt, int64_t new_rtt, int force);
uint64_t vntp_cs_drift_us(int64_t max_ppm_q16, int64_t age_us);
int vntp_cs_grade(int have, int64_t max_ppm_q16, int64_t age_us);
int64_t vntp_cs_slew(int64_t cur, int64_t target, int64_t max_step);
int64_t vntp_cs_backoff_us(uint32_t attempt);
int vntp_cs_trust_ok(int have, int64_t residual);
int vntp_cs_synced_ok(int have, int64_t residual);
int vntp_cs_should_restep(int64_t residual);
int64_t vntp_cs_apply_residual(int64_t target, int64_t residual, int step);
void vntp_cs_minwin_init(vntp_cs_minwin_s *mw, int64_t window_us);
int64_t vntp_cs_minwin_push(vntp_cs_minwin_s *mw, int64_t t_us, int64_t value);
void vntp_cs_minwin_shift(vntp_cs_minwin_s *mw, int64_t delta);
void vntp_cs_rate_init(vntp_cs_rate_s *r);
void vntp_cs_rate_update(vntp_cs_rate_s *r, int64_t offset_delta_us, uint64_t now_us);
int64_t vntp_cs_rate_feed(vntp_cs_rate_s *r, int64_t from_us, int64_t to_us);

#ifdef __cplusplus
}
#endif

#endif
