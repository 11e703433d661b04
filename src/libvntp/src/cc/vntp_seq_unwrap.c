/*
 * Extends wrapping 16-bit sequence numbers to 64 bits by adding signed steps.
 */
#include "cc/vntp_seq_unwrap.h"

#include <string.h>

void vntp_seq_unwrap_init(vntp_seq_unwrap_s *u)
{
    if (u) memset(u, 0, sizeof *u);
}

int64_t vntp_twcc_seq_unwrap(vntp_seq_unwrap_s *u, uint16_t v)
{
    if (!u) return v;
    if (!u->started) {
        u->started = 1;
        u->last = v;
        u->last16 = v;
        return v;
    }
    int64_t d = (uint16_t)(v - u->last16);
    /* From 2 to 65535, d is 65533 and becomes -3. */
    if (d > 32768 || (d == 32768 && u->last16 >= v)) d -= 65536;
    u->last += d;
    u->last16 = v;
    return u->last;
}
