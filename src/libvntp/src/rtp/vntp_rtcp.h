/* RTCP packets (RFC 3550, 4585, 5104, 3611, REMB, transport-wide feedback), NTP time and
 * report interval. Stateless functions over caller buffers, except two small records.
 * One packet type per file in rtcp/. Results: a byte count, an item count or VNTP_OK;
 * VNTP_ERR_INVALID for a NULL argument, a buffer too short or a malformed packet. */
#ifndef VNTP_RTP_RTCP_H
#define VNTP_RTP_RTCP_H

#include <stddef.h>
#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_RTCP_SR = 200,
    VNTP_RTCP_RR = 201,
    VNTP_RTCP_SDES = 202,
    VNTP_RTCP_APP = 204,
    VNTP_RTCP_RTPFB = 205,
    VNTP_RTCP_PSFB = 206,
    VNTP_RTCP_XR = 207,
};

#define VNTP_RTCP_RECEIVER_SSRC 0x52435652u /* "RCVR" */
#define VNTP_NTP_UNIX_OFFSET_US 2208988800000000ull

typedef struct vntp_rtcp_common_s {
    uint8_t pt;
    uint8_t count;
    uint32_t padding;
    const uint8_t *payload;
    size_t payload_len;
    size_t size;
} vntp_rtcp_common_s;

typedef struct vntp_rtcp_rb_s {
    uint32_t ssrc;
    uint8_t fraction_lost;
    int32_t cumulative_lost;
    uint32_t ext_highest_seq;
    uint32_t jitter;
    uint32_t lsr;
    uint32_t dlsr;
} vntp_rtcp_rb_s;

typedef struct vntp_rtcp_sr_s {
    uint32_t ssrc;
    uint64_t ntp;
    uint32_t rtp_ts;
    uint32_t packet_count;
    uint32_t octet_count;
} vntp_rtcp_sr_s;

typedef struct vntp_twcc_pkt_s {
    uint16_t seq;
    int64_t arrival_us;
} vntp_twcc_pkt_s;

typedef struct vntp_twcc_status_s {
    uint16_t seq;
    uint32_t received;
    int64_t delta_us;
} vntp_twcc_status_s;

typedef struct vntp_xr_dlrr_item_s {
    uint32_t ssrc;
    uint32_t lrr;
    uint32_t dlrr;
} vntp_xr_dlrr_item_s;

typedef struct vntp_fir_dedup_s {
    uint32_t valid;
    uint32_t ssrc;
    uint8_t last_seq;
    uint64_t last_us;
} vntp_fir_dedup_s;

/* Pending status symbols of the transport-wide feedback writer. */
typedef struct vntp_twcc_chunk_state_s {
    uint8_t symbols[14];
    uint32_t pending;
    uint32_t all_same;
    uint32_t has_large;
} vntp_twcc_chunk_state_s;

/* Framing and time. */
int vntp_rtcp_is_rtcp(const uint8_t *data, size_t len);
vntp_status_e vntp_rtcp_peek(const uint8_t *data, size_t len, uint8_t *pt, uint8_t *count);
vntp_status_e vntp_rtcp_common_header_parse(const uint8_t *data, size_t len, vntp_rtcp_common_s *out);
vntp_status_e vntp_rtcp_check_cumulative_lost(int32_t value, int32_t *out);
uint64_t vntp_rtcp_ntp_from_wallclock_us(int64_t wall_us);
int64_t vntp_rtcp_ntp_to_wallclock_us(uint64_t ntp);
uint32_t vntp_rtcp_compact_ntp(uint64_t ntp);
int64_t vntp_rtcp_rtt_us(uint32_t lsr, uint32_t dlsr, uint64_t arrival_ntp);
int64_t vntp_rtcp_next_report_delay_us(uint64_t *rng, int64_t interval_us);

/* Calls fn for each RTCP packet of a compound datagram; stops at the first bad header.
 * Returns the number of packets handed over. */
typedef void (*vntp_rtcp_packet_fn)(void *ctx, const uint8_t *pkt, size_t len, const vntp_rtcp_common_s *hdr);
int vntp_rtcp_walk_compound(const uint8_t *data, size_t len, vntp_rtcp_packet_fn fn, void *ctx);

/* Packets. */
int vntp_rtcp_write_sr(uint8_t *buf, size_t cap, const vntp_rtcp_sr_s *sr, const vntp_rtcp_rb_s *blocks,
                       size_t count);
int vntp_rtcp_parse_sr(const uint8_t *pkt, size_t len, vntp_rtcp_sr_s *sr, vntp_rtcp_rb_s *blocks,
                       size_t max_blocks);
int vntp_rtcp_write_rr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, const vntp_rtcp_rb_s *blocks,
                       size_t count);
int vntp_rtcp_parse_rr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, vntp_rtcp_rb_s *blocks,
                       size_t max_blocks);
int vntp_rtcp_write_sdes(uint8_t *buf, size_t cap, uint32_t ssrc, const char *cname, size_t cname_len);
int vntp_rtcp_sdes_block_len(size_t cname_len);
int vntp_rtcp_write_app_clk(uint8_t *buf, size_t cap, uint32_t sender_ssrc, int64_t correction_us,
                            int64_t one_way_ms, uint32_t samples);
int vntp_rtcp_parse_app_clk(const uint8_t *pkt, size_t len, int64_t *correction_us, uint16_t *one_way_ms,
                            uint16_t *samples);

typedef void (*vntp_rtcp_send_fn)(void *ctx, const uint8_t *data, size_t len);
int vntp_rtcp_write_nack(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc,
                         const uint16_t *seqs, size_t count);
int vntp_rtcp_write_nack_fragmented(uint32_t sender_ssrc, uint32_t media_ssrc, const uint16_t *seqs,
                                    size_t count, size_t mtu, vntp_rtcp_send_fn send, void *ctx);
int vntp_rtcp_parse_nack(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc,
                         uint16_t *seqs, size_t cap);

int vntp_rtcp_write_pli(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc);
vntp_status_e vntp_rtcp_parse_pli(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc);
int vntp_rtcp_write_fir(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t ssrc, uint8_t seq);
vntp_status_e vntp_rtcp_parse_fir(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *ssrc, uint8_t *seq);
int vntp_fir_dedup_accept(vntp_fir_dedup_s *st, uint32_t sender_ssrc, uint8_t seq, uint64_t now_us);

int vntp_rtcp_write_remb(uint8_t *buf, size_t cap, uint32_t sender_ssrc, const uint32_t *ssrcs, uint8_t count,
                         uint64_t bitrate_bps);
vntp_status_e vntp_rtcp_parse_remb(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint64_t *bitrate_bps,
                         uint32_t *ssrcs, uint32_t *ssrc_count, size_t cap);
int vntp_rtcp_remb_claims(const uint32_t *ssrcs, size_t count, uint32_t a, uint32_t b);

int vntp_rtcp_write_twcc(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t media_ssrc,
                         uint8_t fb_count, const vntp_twcc_pkt_s *pkts, size_t count);
int vntp_rtcp_parse_twcc(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint32_t *media_ssrc,
                         uint16_t *base_seq, uint8_t *fb_count, int64_t *ref_time_us,
                         vntp_twcc_status_s *out, size_t cap);
/* Chunk encoder: emits one chunk from the pending list into chunks[*n]. */
void vntp_twc_lc_emit(vntp_twcc_chunk_state_s *st, uint16_t *chunks, size_t *n);

int vntp_rtcp_write_xr_rrtr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint64_t ntp);
vntp_status_e vntp_rtcp_parse_rrtr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, uint64_t *ntp);
int vntp_rtcp_write_xr_dlrr(uint8_t *buf, size_t cap, uint32_t sender_ssrc, uint32_t ssrc, uint32_t lrr,
                            uint32_t dlrr);
int vntp_rtcp_parse_dlrr(const uint8_t *pkt, size_t len, uint32_t *sender_ssrc, vntp_xr_dlrr_item_s *out,
                         size_t cap);

#ifdef __cplusplus
}
#endif

#endif
