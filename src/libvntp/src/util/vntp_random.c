/*
 * Produces pseudo-random numbers from a state word held by the caller, so equal seeds replay equal
 * sequences.
 */
#include "util/vntp_random.h"

uint64_t vntp_rand_next(uint64_t *state)
{
    if (!state) return 0;
    uint64_t x = *state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    *state = x;
    return x * 0x2545F4914F6CDD1Dull;
}

uint32_t vntp_rand_u32(uint64_t *state) { return (uint32_t)vntp_rand_next(state); }

uint32_t vntp_rand_upto(uint64_t *state, uint32_t n)
{
    if (!state) return 0;
    /* Multiply and shift maps 32 random bits onto 0..n inclusive without a division; the product
       fits 64 bits even for the largest n. */
    return (uint32_t)((((uint64_t)n + 1u) * vntp_rand_u32(state)) >> 32);
}

uint32_t vntp_rand_range(uint64_t *state, uint32_t lo, uint32_t hi)
{
    if (!state || lo > hi) return lo;
    return lo + (uint32_t)((((uint64_t)hi - lo + 1u) * vntp_rand_u32(state)) >> 32);
}
