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

/* A stream's capture times held to its RTP timeline before they feed an offset estimate: one
 * damaged or forged capture time (or timestamp) must not become the window's minimum. Zeroed:
 * no anchor. */
typedef struct vntp_capgate_s {
    int32_t valid, cand_n;
    uint32_t rtp, cand_rtp;
    int64_t cap, cand_cap;
    uint64_t refused;
} vntp_capgate_s;

/* Capture times keep to the RTP timeline within this (us); this many in a row that keep to
 * each other but not to the anchor are a new timeline (the sender restarted or its clock
 * stepped). */
#define VNTP_CAPGATE_TOL_US 30000
#define VNTP_CAPGATE_RELEARN 3

/* 1 when cap (sender clock, us) at RTP time rtp keeps to the stream's timeline, or starts or
 * confirms a new one; 0 when refused. */
int vntp_capgate_take(vntp_capgate_s *g, uint32_t rtp, int32_t rate_hz, int64_t cap);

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
