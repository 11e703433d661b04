/* Receive side of transport-wide feedback: an arrival ring of 8192 sequence
 * numbers, one feedback message per 100 ms of up to 256 arrivals, and the
 * expected/received counts of the reported ranges. Times in µs. */
#ifndef VNTP_CC_TWCC_BUILDER_H
#define VNTP_CC_TWCC_BUILDER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_TWCC_RING = 8192,
    VNTP_TWCC_MAX_REPORT = 256,
    VNTP_TWCC_MAX_SCAN = 2048
};

typedef struct vntp_twcc_s {
    int64_t arrivals[VNTP_TWCC_RING]; /* -1 = not received */
    int64_t begin;
    int64_t end; /* one past the highest received */
    int32_t started;
    int64_t last_unwrapped; /* VNTP_TIME_NONE before the first packet */
    uint16_t last16;
    int64_t next_report; /* -1 = nothing yet */
    uint8_t fb_count;
    int64_t last_report_us;
    uint32_t media_ssrc;
    int64_t next_account;
    uint32_t expected;
    uint32_t received;
} vntp_twcc_s;

vntp_twcc_s *vntp_twcc_create(void);
void vntp_twcc_destroy(vntp_twcc_s *b);
void vntp_twcc_reset(vntp_twcc_s *b);
void vntp_twcc_on_received(vntp_twcc_s *b, uint16_t seq, uint32_t media_ssrc, int64_t arrival_us);
/* The length of the feedback message written into buf when one is due, else 0. */
int vntp_twcc_maybe_build(vntp_twcc_s *b, int64_t now_us, uint32_t sender_ssrc, uint8_t *buf, size_t cap);
/* 1 with the counts accumulated since the last call (then cleared), 0 when none. */
int vntp_twcc_take_loss(vntp_twcc_s *b, uint32_t *expected, uint32_t *received);

#ifdef __cplusplus
}
#endif

#endif
