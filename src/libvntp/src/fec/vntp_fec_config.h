/* How much FEC a sending session spends: the FEC decision at create, the protection
 * controller, and the overhead and media-rate split. Plain arithmetic on session-owned
 * records, send queue only. */
#ifndef VNTP_FEC_FEC_CONFIG_H
#define VNTP_FEC_FEC_CONFIG_H

#include <stdint.h>

#include "vntp/vntp.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VNTP_FEC_DECISION_NONE = 0,
    VNTP_FEC_DECISION_ULPFEC = 1,
    VNTP_FEC_DECISION_FLEXFEC03 = 2
};

typedef struct vntp_fec_decision_s {
    int32_t kind;
    int32_t red_pt; /* -1 when RED and ULPFEC are disabled */
    int64_t overhead;
} vntp_fec_decision_s;

/* FEC rate 0..255 (the encoder's protection factor), max FEC frames 1..6, mask type 0 (random). */
typedef struct vntp_fec_params_s {
    uint32_t fec_rate;
    int32_t max_fec_frames;
    int32_t mask_type;
} vntp_fec_params_s;

int32_t vntp_fec_decide(const vntp_config_s *cfg, vntp_fec_decision_s *out);
int vntp_fec_should_disable_red_ulpfec(int flexfec_chosen, const vntp_config_s *cfg);
int vntp_fec_should_create_ulpfec_receiver(const vntp_config_s *cfg);

#define VNTP_FEC_RATE_ROWS 50
#define VNTP_FEC_RATE_COLS 129
extern const uint8_t kVntpFecRateTbl[VNTP_FEC_RATE_ROWS * VNTP_FEC_RATE_COLS];

typedef struct vntp_fec_loss_entry_s {
    uint32_t loss;
    int64_t time_ms; /* -1: empty */
} vntp_fec_loss_entry_s;

typedef struct vntp_fec_ctrl_s {
    int32_t width, height;
    int32_t max_payload_size;
    float bitrate_kbps;
    int64_t rtt_ms;
    float frame_rate;
    vntp_fec_loss_entry_s loss_hist[10];
    uint8_t window_max_loss;
    float filtered_loss;
    int64_t loss_filter_ms;
    float packets_delta;
    int64_t packets_delta_ms;
    float packets_key;
    int64_t packets_key_ms;
    int32_t resolution_updates;
    /* diagnostics of the last update, for the session's log */
    uint8_t diag_max_loss;
    uint8_t diag_loss_column;
    int32_t diag_bits_per_frame;
    float diag_packets_per_frame;
    int32_t diag_rate_index;
    int32_t diag_key_rate_index;
    float diag_key_boost;
    uint32_t diag_delta_factor;
    uint32_t diag_key_factor;
    int32_t diag_frames_per_fec;
    int32_t diag_too_low;
} vntp_fec_ctrl_s;

void vntp_fec_ctrl_init(vntp_fec_ctrl_s *ctrl, int32_t width, int32_t height);
void vntp_fec_ctrl_set_resolution(vntp_fec_ctrl_s *ctrl, int32_t width, int32_t height);
void vntp_fec_ctrl_update_packet_count(vntp_fec_ctrl_s *ctrl, int is_key, int64_t now_ms, uint32_t packets);
/* Encoder rate in bps; fills both parameter records. loss is in 1/255 units. */
uint32_t vntp_fec_ctrl_update(vntp_fec_ctrl_s *ctrl, uint32_t payload_bps, float frame_rate, uint8_t loss,
                              int64_t rtt_ms, int64_t now_ms, uint32_t sent_video_bps, uint32_t sent_nack_bps,
                              uint32_t sent_fec_bps, vntp_fec_params_s *delta_out,
                              vntp_fec_params_s *key_out);
uint32_t vntp_fec_ctrl_convert_fec_rate(uint32_t r);

uint32_t vntp_overhead_rate_bps(uint32_t rate_bps, uint32_t packet_size, uint32_t overhead_bytes);

typedef struct vntp_rate_split_in_s {
    uint32_t target;
    uint32_t encoder_rate;
    uint32_t post_encode_overhead;
    uint32_t packet_size;
    uint32_t size_overhead;
    uint32_t packet_overhead;
} vntp_rate_split_in_s;

typedef struct vntp_rate_split_out_s {
    uint32_t encoder_target;
    uint32_t post_encode_overhead;
    uint32_t encoder_overhead;
    uint32_t media_rate;
    uint32_t protection_rate;
    uint32_t clamped;
} vntp_rate_split_out_s;

void vntp_media_rate_split(const vntp_rate_split_in_s *in, vntp_rate_split_out_s *out);

#ifdef __cplusplus
}
#endif

#endif
