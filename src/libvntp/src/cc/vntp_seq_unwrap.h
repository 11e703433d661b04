/* 16-bit transport-wide sequence numbers unwrapped to 64 bits. */
#ifndef VNTP_CC_SEQ_UNWRAP_H
#define VNTP_CC_SEQ_UNWRAP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_seq_unwrap_s {
    int64_t last;
    uint16_t last16;
    int32_t started;
} vntp_seq_unwrap_s;

void vntp_seq_unwrap_init(vntp_seq_unwrap_s *u);
/* The first value unwraps to itself; later ones add the signed step, where a step
 * of exactly 32768 goes backwards when the previous value is at least v. */
int64_t vntp_twcc_seq_unwrap(vntp_seq_unwrap_s *u, uint16_t v);

#ifdef __cplusplus
}
#endif

#endif
