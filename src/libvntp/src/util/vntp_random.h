/* Seeded xorshift64* generator. The state must be non-zero. */
#ifndef VNTP_UTIL_RANDOM_H
#define VNTP_UTIL_RANDOM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint64_t vntp_rand_next(uint64_t *state);
uint32_t vntp_rand_u32(uint64_t *state);
uint32_t vntp_rand_upto(uint64_t *state, uint32_t n);
uint32_t vntp_rand_range(uint64_t *state, uint32_t lo, uint32_t hi);

#ifdef __cplusplus
}
#endif

#endif
