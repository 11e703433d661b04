/* Capture clock of a send session, corrected by the receiver's clock packets: the first one
 * steps it, later ones (after a quiet period) step it again or move its target, and reads slew
 * the applied offset toward the target. The caller serialises every call (the clock lock). */
#ifndef VNTP_CORE_TX_CLOCK_H
#define VNTP_CORE_TX_CLOCK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_TX_CLOCK_QUIET_US 25000000        /* corrections ignored this long after a step */
#define VNTP_TX_CLOCK_MAX_STEP_US 3600000000ll /* larger corrections are refused */

typedef struct vntp_tx_clock_s {
    int64_t offset_us; /* applied */
    int64_t target_us; /* ordered */
    int64_t last_slew_us;
    int64_t last_step_us; /* also the first sync */
    int32_t synced;
    uint64_t corrections; /* clock packets seen */
    uint64_t steps;
    uint64_t refused;
} vntp_tx_clock_s;

enum {
    VNTP_TX_CLOCK_REFUSED = -1,
    VNTP_TX_CLOCK_QUIET = 0,
    VNTP_TX_CLOCK_STEPPED = 1,
    VNTP_TX_CLOCK_MOVED = 2
};

void vntp_tx_clock_init(vntp_tx_clock_s *c);
/* One correction k (µs, receiver's estimate of sender minus receiver) at monotonic now. */
int vntp_tx_clock_on_correction(vntp_tx_clock_s *c, int64_t k, int64_t now_us);
/* The corrected clock for a steady wall-clock reading; slews 1 µs per 500 µs of now. */
int64_t vntp_tx_clock_read(vntp_tx_clock_s *c, int64_t steady_wall_us, int64_t now_us);

#ifdef __cplusplus
}
#endif

#endif
