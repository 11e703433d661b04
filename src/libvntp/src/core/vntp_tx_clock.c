/* Capture-clock correction of the send role. */
#include "core/vntp_tx_clock.h"

#include <string.h>

#include "util/vntp_clock_sync.h"

#define SLEW_PERIOD_US 500

void vntp_tx_clock_init(vntp_tx_clock_s *c)
{
    if (c) memset(c, 0, sizeof *c);
}

static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

int vntp_tx_clock_on_correction(vntp_tx_clock_s *c, int64_t k, int64_t now_us)
{
    if (!c) return VNTP_TX_CLOCK_REFUSED;
    c->corrections++;
    if (!c->synced) {
        /* A correction beyond any real clock difference is not followed. */
        if (abs64(k) > VNTP_TX_CLOCK_MAX_STEP_US) {
            c->refused++;
            return VNTP_TX_CLOCK_REFUSED;
        }
        c->target_us = c->offset_us = -k;
        c->synced = 1;
        c->last_step_us = c->last_slew_us = now_us;
        return VNTP_TX_CLOCK_STEPPED;
    }
    if (now_us - c->last_step_us < VNTP_TX_CLOCK_QUIET_US) return VNTP_TX_CLOCK_QUIET;
    /* Leaves out the part of the target not yet slewed in, which k still shows. With target -300,
       offset -100 and k 200, r is 0 and the target stays. */
    int64_t r = k + c->target_us - c->offset_us;
    if (vntp_cs_should_restep(r)) {
        if (abs64(r) > VNTP_TX_CLOCK_MAX_STEP_US) {
            c->refused++;
            return VNTP_TX_CLOCK_REFUSED;
        }
        /* Equals the applied offset minus k, so a step drops any slew still under way: offset -100
           and k 5000 give -5100. */
        c->target_us = c->offset_us = c->target_us - r;
        c->steps++;
        c->last_step_us = c->last_slew_us = now_us;
        return VNTP_TX_CLOCK_STEPPED;
    }
    c->target_us = vntp_cs_apply_residual(c->target_us, r, 0);
    return VNTP_TX_CLOCK_MOVED;
}

int64_t vntp_tx_clock_read(vntp_tx_clock_s *c, int64_t steady_wall_us, int64_t now_us)
{
    if (!c || !c->synced) return steady_wall_us;
    int64_t steps = (now_us - c->last_slew_us) / SLEW_PERIOD_US;
    if (steps > 0) {
        c->offset_us = vntp_cs_slew(c->offset_us, c->target_us, steps);
        /* Advances by whole periods only, so the remainder counts toward the next read: after 1300
           µs, two steps are taken and 300 µs carry over. */
        c->last_slew_us += steps * SLEW_PERIOD_US;
    }
    return steady_wall_us + c->offset_us;
}
