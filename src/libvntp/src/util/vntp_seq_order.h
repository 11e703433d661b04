/* Order on the wrapping 16-bit sequence and 32-bit timestamp circles. */
#ifndef VNTP_UTIL_SEQ_ORDER_H
#define VNTP_UTIL_SEQ_ORDER_H

#include <stdint.h>

/* a is ahead of b on the 16-bit circle; at half the range, the larger value. */
static inline int vntp_seq16_ahead(uint16_t a, uint16_t b)
{
    uint16_t d = (uint16_t)(a - b);
    if (d == 0x8000u) return a > b;
    return d != 0 && d < 0x8000u;
}

/* a is ahead of b on the 32-bit circle; at half the range, the larger value. */
static inline int vntp_ts32_ahead(uint32_t a, uint32_t b)
{
    uint32_t d = a - b;
    if (d == 0x80000000u) return a > b;
    return d != 0 && d < 0x80000000u;
}

#endif
