/* Send side of transport-wide feedback: the history of sent packets, bytes in
 * flight, and the pairing of a parsed feedback with that history. Times in µs. */
#ifndef VNTP_CC_TWCC_ADAPTER_H
#define VNTP_CC_TWCC_ADAPTER_H

#include <stddef.h>
#include <stdint.h>

#include "cc/vntp_cc_types.h"
#include "cc/vntp_seq_unwrap.h"
#include "rtp/vntp_rtcp.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_TWCC_HISTORY = 16384
};

typedef struct vntp_twcc_sent_s {
    int64_t seq;
    int64_t send_us;
    int64_t send_us_again;
    int64_t size;
    int64_t in_flight_after;
    uint8_t in_flight;
    int32_t audio;
    int32_t cluster_id;
    int32_t min_packets;
    int32_t min_bytes;
} vntp_twcc_sent_s;

typedef struct vntp_twcc_adapter_s {
    vntp_seq_unwrap_s send_unwrap;
    int64_t highest_acked;
    int64_t in_flight;
    int64_t base_us;
    int64_t last_ref_us;
    int32_t base_known;
    int32_t ref_known;
    vntp_seq_unwrap_s fb_unwrap;
    uint8_t valid[VNTP_TWCC_HISTORY];
    vntp_twcc_sent_s slots[VNTP_TWCC_HISTORY];
} vntp_twcc_adapter_s;

void vntp_twcc_adapter_init(vntp_twcc_adapter_s *a);
/* Registers a sent packet (cluster id -1 outside probing). Returns its unwrapped
 * number; the bytes in flight through out_in_flight when given. */
int64_t vntp_twcc_add_sent(vntp_twcc_adapter_s *a, uint16_t seq, int64_t send_us, int64_t size, int32_t audio,
                           int32_t cluster_id, int32_t min_packets, int32_t min_bytes,
                           int64_t *out_in_flight);
/* Pairs one parsed feedback; 1 when at least one result was written. */
int vntp_twcc_on_feedback(vntp_twcc_adapter_s *a, int64_t now_us, int64_t ref_time_us,
                          const vntp_twcc_status_s *reports, size_t report_count, vntp_pkt_result_s *out,
                          size_t max_results, size_t *out_count, int64_t *out_in_flight);
int64_t vntp_twcc_bytes_in_flight(const vntp_twcc_adapter_s *a);

#ifdef __cplusplus
}
#endif

#endif
