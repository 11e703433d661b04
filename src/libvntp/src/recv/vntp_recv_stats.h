/* RFC 3550 receive statistics of one RTP stream (extended highest sequence
 * number, loss, interarrival jitter, probation for large jumps) with report
 * blocks, and a restart detector on RTP time stamps and sender reports. */
#ifndef VNTP_RECV_RECV_STATS_H
#define VNTP_RECV_RECV_STATS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vntp_recv_stats_s {
    uint32_t ssrc;
    uint32_t clock_rate;
    uint64_t received;
    uint64_t late;
    int64_t ext_highest;
    int64_t ext_base;
    int32_t cum_lost;
    int32_t lost_correction;
    uint64_t skipped;
    int32_t jitter16;
    uint32_t last_ts;
    uint64_t last_arrival_us;
    int32_t initialised;
    int64_t highest_at_report;
    int32_t lost_at_report;
    uint16_t last_seq;
    int64_t last_ext;
    int32_t has_last;
    int64_t probation;
    uint32_t max_jump;
} vntp_recv_stats_s;

typedef struct vntp_report_block_s {
    uint32_t ssrc;
    uint8_t fraction_lost;
    int32_t cum_lost;
    uint32_t ext_highest;
    uint32_t jitter;
    uint32_t lsr;
    uint32_t dlsr;
} vntp_report_block_s;

void vntp_recv_stats_init(vntp_recv_stats_s *s, uint32_t ssrc, uint32_t clock_rate);
void vntp_recv_stats_on_rtp(vntp_recv_stats_s *s, uint16_t seq, uint32_t rtp_ts, uint64_t arrival_us);
/* 0 and the block, or -1 (not initialised, NULL, or silent for 8 s or more). */
int vntp_recv_stats_build_rb(vntp_recv_stats_s *s, uint64_t now_us, vntp_report_block_s *block);

typedef struct vntp_srd_s {
    int32_t clock_rate;
    int32_t started;
    int32_t last_seq;
    int32_t last_ts; /* the highest seen */
    int32_t have_sr;
    uint64_t sr_ntp_us;
    int32_t sr_ts;
    uint32_t restarts;
    int32_t cand; /* a packet that jumped back (-1) or ahead (1), awaiting a second one that agrees */
    int32_t cand_seq;
    int32_t cand_ts;
    int32_t arrival_ts; /* of the packet that came last, whatever its order */
    int32_t have_arrival;
    int32_t sr_cand; /* a report off the packets' time line, awaiting a packet that agrees */
    uint64_t sr_cand_ntp_us;
    int32_t sr_cand_ts;
    int64_t last_us;  /* arrival of the packet that set last_ts; 0 unknown */
    int64_t cand_us;  /* arrival of the candidate */
    int32_t seq_cand; /* a number more than 16 ahead on the same time line, awaiting the next */
    int32_t have_seq_cand;
} vntp_srd_s;

void vntp_srd_init(vntp_srd_s *d, int32_t clock_rate);
/* 1 when the stream restarted, else 0. A jump of more than a second either way takes two packets
 * that agree: the one that jumped and the next one after it in sequence and time, or a report
 * kept aside and the packet after it. Only a jump back is a restart. */
int vntp_srd_on_packet(vntp_srd_s *d, uint16_t seq, uint32_t rtp_ts);
/* As vntp_srd_on_packet, with the packet's arrival time (us, 0 unknown): a jump ahead is a
 * restart too (2: ahead, the stream went on) when it is more than a second ahead of the time
 * that passed since the packet before it and the packet that agrees with it keeps to the
 * arrival clock. */
int vntp_srd_on_packet_at(vntp_srd_s *d, uint16_t seq, uint32_t rtp_ts, int64_t arrival_us);
/* After vntp_srd_on_packet_at returned 0 for it: 1 when the packet lies off the stream's time
 * line, more than a second behind it or more than a second ahead of the time that passed since
 * the packet before it (whatever its number). Until a second packet agrees it is one damaged
 * timestamp; a stream that went on after a silence keeps to the clock and is not off. */
int vntp_srd_off_time_line(const vntp_srd_s *d, uint32_t rtp_ts, int64_t arrival_us);
/* 1 restarted, -1 stale report or one more than 2 s from the last packet's timestamp (ignore it;
 * the next packet restarts the stream when it agrees with the report), else 0. */
int vntp_srd_on_sr(vntp_srd_s *d, uint64_t ntp_us, uint32_t rtp_ts);

#ifdef __cplusplus
}
#endif

#endif
