#ifndef LIB_VLINK_INTERNAL_H
#define LIB_VLINK_INTERNAL_H

#include "lib_vlink.h"

enum vlink_rx_state {
    VLINK_RX_IDLE = 0,
    VLINK_RX_PLAIN_START,
    VLINK_RX_PLAIN_BODY,
    VLINK_RX_PLAIN_END1,
    VLINK_RX_PLAIN_END2,
    VLINK_RX_HS_START,
    VLINK_RX_HS_BODY,
    VLINK_RX_HS_END1,
    VLINK_RX_HS_END2,
};

typedef struct {
    uint8_t buf[LIB_VLINK_MESSAGE_MAX + 1];
    uint32_t len;
    uint16_t last_seq;
    uint8_t wait_first;
} vlink_rebuild_s;

struct lib_vlink {
    uint8_t created;
    uint8_t started;
    uint8_t rx_state;
    uint8_t function_type;
    uint8_t fragment_header;
    uint16_t packet_index;
    lib_vlink_init_info init_info;
    uint8_t plain_buf[LIB_VLINK_PLAIN_BODY_MAX + 1];
    uint8_t hs_buf[LIB_VLINK_HS_BODY_MAX + 1];
    uint16_t send_seq;
    vlink_rebuild_s rebuild;
    lib_vlink_crypto_ctx_s crypto;
    /* work buffers, so that nothing is allocated per frame */
    lib_vlink_high_speed_complete_ctrl_packet_s rx_packet;
    lib_vlink_high_speed_complete_ctrl_packet_s rx_plain;
    uint8_t tx_crypt[LIB_VLINK_CRYPTO_BUF];
    uint8_t tx_frame[LIB_VLINK_HS_BODY_MAX + 4];
};

/* Routes a complete, decrypted packet through the dispatch table. */
void lib_vlink_dispatch_packet(lib_vlink_t *inst, const lib_vlink_high_speed_complete_ctrl_packet_s *pkt);

#endif
