/* Sender-to-local clock offset from the smallest (local - sender) difference
 * over ten 2-second slots, corrected by half a round trip. The delivery
 * estimator is fed per delivered frame, the calibration estimator with the
 * sender clock readings carried by the media. All times in µs. */
#ifndef VNTP_RECV_CLOCK_OFFSET_H
#define VNTP_RECV_CLOCK_OFFSET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_CLKOFF_SLOTS = 10
};

/* Samples this close to the minimum agree with it. */
#define VNTP_MCAL_AGREE_US 10000

/* Result of vntp_mcal_off_update for input it cannot use. */
#define VNTP_MCAL_OFF_NONE INT64_MIN

typedef struct vntp_clkoff_s {
    int64_t slot_min[VNTP_CLKOFF_SLOTS];
    int32_t slot_valid[VNTP_CLKOFF_SLOTS];
    uint32_t slot;
    int64_t slot_start_us;
    int32_t ready;
    int64_t offset_us;
    int64_t half_rtt_us;
    int32_t have_rtt;
} vntp_clkoff_s;

typedef struct vntp_mcal_off_s {
    int64_t slot_min[VNTP_CLKOFF_SLOTS];
    int32_t slot_valid[VNTP_CLKOFF_SLOTS];
    uint32_t slot_near[VNTP_CLKOFF_SLOTS]; /* samples within VNTP_MCAL_AGREE_US of the slot's minimum */
    int64_t rtt_min[VNTP_CLKOFF_SLOTS];
    int32_t rtt_valid[VNTP_CLKOFF_SLOTS];
    uint32_t slot;
    int64_t slot_start_us;
    int32_t ready;
    uint32_t updates;
    int64_t offset_us;
    int64_t half_rtt_us;
    int64_t rtt_us;
    int32_t have_rtt;
} vntp_mcal_off_s;

void vntp_clkoff_init(vntp_clkoff_s *s);
/* End-to-end latency estimate, or -1 for a NULL state or a sender time of 0. */
int64_t vntp_clkoff_update(vntp_clkoff_s *s, int64_t sender_us, int64_t local_us, int64_t now_us,
                           int64_t rtt_us);
int64_t vntp_clkoff_offset_us(const vntp_clkoff_s *s);
int vntp_clkoff_ready(const vntp_clkoff_s *s);
int vntp_clkoff_have_rtt(const vntp_clkoff_s *s);

void vntp_mcal_off_init(vntp_mcal_off_s *s);
/* Windowed minimum of (local - sender), or VNTP_MCAL_OFF_NONE (no effect) for
 * a NULL state or a zero time. */
int64_t vntp_mcal_off_update(vntp_mcal_off_s *s, int64_t sender_us, int64_t local_us, int64_t now_us,
                             int64_t rtt_us);
int64_t vntp_mcal_off_us(const vntp_mcal_off_s *s);
int vntp_mcal_off_ready(const vntp_mcal_off_s *s);
int vntp_mcal_off_have_rtt(const vntp_mcal_off_s *s);
/* Samples in the window that agree with its minimum (the minimum's own included). */
uint32_t vntp_mcal_off_support(const vntp_mcal_off_s *s);

#ifdef __cplusplus
}
#endif

#endif
