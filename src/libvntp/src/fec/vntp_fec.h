/* Parity FEC shared by ULPFEC (RFC 5109, one protection level) and FlexFEC draft 03:
 * packet masks, XOR, the two header layouts, the encoder and the single-loss decoder.
 *
 * FEC packets here are FEC payloads (FEC header + protected bytes) without an RTP header.
 * Media packets are whole RTP packets. Plain records, no locks: a decoder is used from one
 * thread at a time. */
#ifndef VNTP_FEC_FEC_H
#define VNTP_FEC_FEC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VNTP_FEC_MAX_PACKET 1500u
#define VNTP_FEC_MAX_MEDIA 48
#define VNTP_FEC_MAX_RECOVERED 192
#define VNTP_FEC_MAX_FEC 48
#define VNTP_FEC_MAX_PROTECTED 112
#define VNTP_FEC_MASK_TABLE_SIZE 741u

enum {
    VNTP_FEC_KIND_ULPFEC = 0,
    VNTP_FEC_KIND_FLEXFEC03 = 1
};

/* What a header read finds in a received FEC payload. */
typedef struct vntp_fec_hdr_fields_s {
    uint16_t seq_base;
    uint32_t protected_ssrc;
    uint32_t header_size;
    uint32_t protection_len;
    uint32_t mask_offset;
    uint32_t mask_size;
} vntp_fec_hdr_fields_s;

typedef struct vntp_fec_pkt_s {
    uint8_t data[VNTP_FEC_MAX_PACKET];
    uint32_t len;
} vntp_fec_pkt_s;

typedef struct vntp_fec_media_ref_s {
    const uint8_t *data;
    uint32_t len;
} vntp_fec_media_ref_s;

typedef struct vntp_fec_hdr_ops_s {
    uint32_t max_media_packets;
    uint32_t max_recovered_packets;
    uint32_t max_fec_packets;
    uint32_t max_packet_overhead;
    uint32_t max_packet_mask_size;
    uint32_t packet_mask_offset;
    /* Bytes of mask the header needs for this (ULPFEC-form) mask row. */
    size_t (*min_packet_mask_size)(const uint8_t *mask, size_t size);
    size_t (*header_size)(size_t mask_size);
    /* Writes the header fields of a generated FEC packet (its XOR fields already accumulated). */
    void (*finalize_header)(uint32_t media_ssrc, uint16_t seq_base, const uint8_t *mask, size_t mask_size,
                            vntp_fec_pkt_s *pkt);
    /* Parses a received FEC payload in place (the mask is left in ULPFEC form at mask_offset);
     * 0, or -1 when the packet is refused. */
    int (*read_header)(uint8_t *data, uint32_t len, uint32_t arrived_ssrc, vntp_fec_hdr_fields_s *out);
} vntp_fec_hdr_ops_s;

extern const vntp_fec_hdr_ops_s vntp_fec_hdr_ops_ulpfec;
extern const vntp_fec_hdr_ops_s vntp_fec_hdr_ops_flexfec03;
/* 0 ULPFEC, 1 FlexFEC-03, NULL otherwise. */
const vntp_fec_hdr_ops_s *vntp_fec_hdr_ops(int kind);

size_t vntp_ulpfec_min_packet_mask_size(const uint8_t *mask, size_t size);
size_t vntp_ulpfec_header_size(size_t mask_size);
void vntp_ulpfec_finalize_header(uint32_t media_ssrc, uint16_t seq_base, const uint8_t *mask,
                                 size_t mask_size, vntp_fec_pkt_s *pkt);
int vntp_ulpfec_read_header(uint8_t *data, uint32_t len, uint32_t arrived_ssrc, vntp_fec_hdr_fields_s *out);
void vntp_fec_ulpfec_finalize_header(uint32_t media_ssrc, uint16_t seq_base, const uint8_t *mask,
                                     size_t mask_size, vntp_fec_pkt_s *pkt);
int vntp_fec_read_fec_header(uint8_t *data, uint32_t len, uint32_t arrived_ssrc, vntp_fec_hdr_fields_s *out);
size_t vntp_flexfec03_min_packet_mask_size(const uint8_t *mask, size_t size);
size_t vntp_flexfec03_header_size(size_t mask_size);
void vntp_flexfec03_finalize_header(uint32_t media_ssrc, uint16_t seq_base, const uint8_t *mask,
                                    size_t mask_size, vntp_fec_pkt_s *pkt);
int vntp_flexfec03_read_header(uint8_t *data, uint32_t len, uint32_t arrived_ssrc,
                               vntp_fec_hdr_fields_s *out);

/* ---- masks and XOR ---- */

extern const uint8_t kVntpFecMaskRandomTbl[VNTP_FEC_MASK_TABLE_SIZE];
size_t vntp_fec_mask_table_size(void);
/* 2 for up to 16 media packets, else 6. */
size_t vntp_fec_packet_mask_size(int num_media);
/* Writes num_fec rows of vntp_fec_packet_mask_size(num_media) bytes each. */
void vntp_fec_generate_packet_masks(int num_media, int num_fec, uint8_t *out);
int vntp_fec_num_fec_packets(int num_media, uint8_t protection);
void vntp_fec_xor_headers(const uint8_t *src, uint32_t src_len, vntp_fec_pkt_s *dst);
void vntp_fec_xor_payloads(const uint8_t *src, uint32_t payload_len, uint32_t dst_offset,
                           vntp_fec_pkt_s *dst);
/* dst ^= src over n bytes, a word at a time. */
void vntp_fec_xor_bytes(uint8_t *dst, const uint8_t *src, uint32_t n);

/* ---- encoder ---- */

/* Number of FEC packets written (0 when none is due), or -1. */
int vntp_fec_encode(const vntp_fec_media_ref_s *media, int num_media, uint8_t protection,
                    const vntp_fec_hdr_ops_s *ops, vntp_fec_pkt_s *fec_out, int max_fec);
void vntp_fec_generate_fec_payloads(const vntp_fec_media_ref_s *media, int num_media, int num_fec,
                                    const uint8_t *masks, size_t mask_size, const vntp_fec_hdr_ops_s *ops,
                                    vntp_fec_pkt_s *fec_out);
int vntp_fec_pt_supports_skipping(int pt, int flag);

/* ---- decoder ---- */

/* Reference-counted packet copy shared by the recovered list and the FEC packets' entries. */
typedef struct vntp_fec_buf_s {
    int32_t refs;
    uint16_t seq;
    uint32_t ssrc;
    uint32_t len;
    struct vntp_fec_buf_s *next_spare;
    uint8_t data[VNTP_FEC_MAX_PACKET];
} vntp_fec_buf_s;

typedef struct vntp_fec_recovered_s {
    uint16_t seq;
    uint32_t ssrc;
    uint32_t was_recovered;
    uint32_t returned;
    vntp_fec_buf_s *pkt;
} vntp_fec_recovered_s;

typedef struct vntp_fec_protected_s {
    uint16_t seq;
    vntp_fec_buf_s *pkt;
} vntp_fec_protected_s;

typedef struct vntp_fec_stored_s {
    uint16_t seq;
    uint32_t ssrc;
    vntp_fec_hdr_fields_s hdr;
    vntp_fec_protected_s prot[VNTP_FEC_MAX_PROTECTED];
    uint32_t prot_count;
    uint32_t len;
    uint8_t data[VNTP_FEC_MAX_PACKET];
} vntp_fec_stored_s;

typedef struct vntp_fec_decoder_s {
    const vntp_fec_hdr_ops_s *ops;
    uint32_t fec_ssrc;
    uint32_t protected_ssrc;
    vntp_fec_recovered_s recovered[VNTP_FEC_MAX_RECOVERED + 1];
    int32_t recovered_count;
    vntp_fec_stored_s fec[VNTP_FEC_MAX_FEC + 1];
    int32_t fec_count;
    int64_t buffers_alive;
    int64_t refs_held;
    vntp_fec_buf_s *spare; /* released buffers kept for reuse; freed by reset */
    int32_t spare_count;
} vntp_fec_decoder_s;

typedef struct vntp_fec_received_s {
    uint16_t seq;
    uint32_t ssrc;
    int32_t is_fec;
    const uint8_t *data;
    uint32_t len;
} vntp_fec_received_s;

void vntp_fec_decoder_init(vntp_fec_decoder_s *dec, const vntp_fec_hdr_ops_s *ops, uint32_t fec_ssrc,
                           uint32_t protected_ssrc);
void vntp_fec_decoder_reset(vntp_fec_decoder_s *dec);
/* Inserts the packet and tries recovery; returns how many packets this call recovered. */
int vntp_fec_decode(vntp_fec_decoder_s *dec, const vntp_fec_received_s *received);
vntp_fec_recovered_s *vntp_fec_find_recovered(vntp_fec_decoder_s *dec, uint16_t seq);
/* The entry's packet; 0, or -1 when there is none. */
int vntp_fec_recovered_pkt(const vntp_fec_decoder_s *dec, const vntp_fec_recovered_s *entry,
                           const uint8_t **data, uint32_t *len);

/* From entry *i on, the next recovered packet not yet handed out, marked as handed out: 1 with
 * its bytes and *i past it, or 0 when there is none left. */
static inline int vntp_fec_next_recovered(vntp_fec_decoder_s *dec, int *i, const uint8_t **data,
                                          uint32_t *len)
{
    for (; *i < dec->recovered_count; ++*i) {
        vntp_fec_recovered_s *e = &dec->recovered[*i];
        if (!e->was_recovered || e->returned) continue;
        *data = NULL;
        *len = 0;
        if (vntp_fec_recovered_pkt(dec, e, data, len) != 0) continue;
        e->returned = 1;
        ++*i;
        return 1;
    }
    return 0;
}

/* Sequence helpers shared by the FEC modules. */
static inline int vntp_fec_seq_ahead(uint16_t a, uint16_t b)
{
    return (int16_t)(uint16_t)(a - b) > 0 || ((uint16_t)(a - b) == 0x8000 && a > b);
}
static inline uint16_t vntp_fec_seq_distance(uint16_t a, uint16_t b)
{
    uint16_t d1 = (uint16_t)(a - b), d2 = (uint16_t)(b - a);
    return d1 < d2 ? d1 : d2;
}

#ifdef __cplusplus
}
#endif

#endif
