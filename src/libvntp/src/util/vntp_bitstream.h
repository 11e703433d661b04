/* MSB-first bit reader/writer, Exp-Golomb, emulation prevention, Annex-B scan. */
#ifndef VNTP_UTIL_BITSTREAM_H
#define VNTP_UTIL_BITSTREAM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Read cursor that points into the caller's bytes, so that buffer must stay valid while the cursor
   is used. The signed 32-bit bit count limits one run to 2^31 - 1 bits, just under 256 MiB,
   although vntp_br_init takes a size_t length. */
typedef struct vntp_br_s {
    const uint8_t *p;  /* byte holding the next unread bit */
    int32_t bits_left; /* -1: invalid */
} vntp_br_s;

void vntp_br_init(vntp_br_s *br, const uint8_t *data, size_t len);
int vntp_br_ok(const vntp_br_s *br);
int32_t vntp_br_remaining(const vntp_br_s *br);
void vntp_br_invalidate(vntp_br_s *br);
/* The return carries the value alone, so a failed read can show only in the cursor's state. */
uint64_t vntp_br_read_bits(vntp_br_s *br, int n);
uint32_t vntp_br_read_bit(vntp_br_s *br);
void vntp_br_consume_bits(vntp_br_s *br, int n);
uint32_t vntp_br_read_ue(vntp_br_s *br);
/* In signed Exp-Golomb coding the unsigned codes 0, 1, 2, 3, 4 stand for 0, 1, -1, 2, -2. */
int32_t vntp_br_read_se(vntp_br_s *br);

size_t vntp_parse_rbsp(const uint8_t *src, size_t n, uint8_t *dst);
size_t vntp_write_rbsp(const uint8_t *src, size_t n, uint8_t *dst, size_t cap, size_t pos);

typedef struct vntp_bw_s {
    uint8_t *buf;
    size_t cap;
    size_t byte_off;
    size_t bit_off;
} vntp_bw_s;

void vntp_bw_init(vntp_bw_s *bw, uint8_t *buf, size_t cap);
uint64_t vntp_bw_remaining(const vntp_bw_s *bw);
void vntp_bw_get_offset(const vntp_bw_s *bw, size_t *byte_off, size_t *bit_off);
int vntp_bw_seek(vntp_bw_s *bw, size_t byte_off, size_t bit_off);
int vntp_bw_write_bits(vntp_bw_s *bw, uint64_t value, int n);
int vntp_bw_write_ue(vntp_bw_s *bw, uint32_t v);

typedef struct vntp_nalu_span_s {
    /* With the start code 00 00 01 at the head of the buffer this is 3. */
    uint32_t offset; /* first byte after the start code */
    uint32_t size;
} vntp_nalu_span_s;

size_t vntp_annexb_find_nalus(const uint8_t *buf, size_t len, vntp_nalu_span_s *spans, size_t max);

#ifdef __cplusplus
}
#endif

#endif
