/* Big-endian (network order) byte access for wire formats.
 *
 * Two forms:
 * - vntp_get_be16/24/32/64 and vntp_put_be16/24/32/64 read and write at a pointer; the caller
 *   has checked that the bytes are there (a fixed layout after one length check).
 * - vntp_byte_reader_s / vntp_byte_writer_s walk a buffer with bounds: an access past the end
 *   reads 0 or writes nothing, and the cursor stays failed (ok == 0) from then on, so a run of
 *   reads needs one check at the end. */
#ifndef VNTP_UTIL_BYTE_IO_H
#define VNTP_UTIL_BYTE_IO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

static inline uint16_t vntp_get_be16(const uint8_t *p) { return (uint16_t)((p[0] << 8) | p[1]); }

static inline uint32_t vntp_get_be24(const uint8_t *p)
{
    return ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
}

static inline uint32_t vntp_get_be32(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

static inline uint64_t vntp_get_be64(const uint8_t *p)
{
    return ((uint64_t)vntp_get_be32(p) << 32) | vntp_get_be32(p + 4);
}

static inline void vntp_put_be16(uint8_t *p, uint16_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

static inline void vntp_put_be24(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 16);
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)v;
}

static inline void vntp_put_be32(uint8_t *p, uint32_t v)
{
    vntp_put_be16(p, (uint16_t)(v >> 16));
    vntp_put_be16(p + 2, (uint16_t)v);
}

static inline void vntp_put_be64(uint8_t *p, uint64_t v)
{
    vntp_put_be32(p, (uint32_t)(v >> 32));
    vntp_put_be32(p + 4, (uint32_t)v);
}

/* ---- bounded cursors ---- */

typedef struct vntp_byte_reader_s {
    const uint8_t *data;
    size_t len;
    size_t pos;
    int ok;
} vntp_byte_reader_s;

typedef struct vntp_byte_writer_s {
    uint8_t *data;
    size_t cap;
    size_t pos;
    int ok;
} vntp_byte_writer_s;

/* A NULL buffer gives a cursor over nothing. */
static inline vntp_byte_reader_s vntp_byte_reader(const uint8_t *data, size_t len)
{
    vntp_byte_reader_s r = {data, data ? len : 0, 0, 1};
    return r;
}

static inline vntp_byte_writer_s vntp_byte_writer(uint8_t *data, size_t cap)
{
    vntp_byte_writer_s w = {data, data ? cap : 0, 0, 1};
    return w;
}

static inline size_t vntp_byte_reader_left(const vntp_byte_reader_s *r)
{
    return r->ok ? r->len - r->pos : 0;
}

/* Takes n bytes or fails the cursor; the start of the bytes, or NULL. */
static inline const uint8_t *vntp_byte_take(vntp_byte_reader_s *r, size_t n)
{
    if (!r->ok || n > r->len - r->pos) {
        r->ok = 0;
        return NULL;
    }
    const uint8_t *p = r->data + r->pos;
    r->pos += n;
    return p;
}

static inline void vntp_byte_skip(vntp_byte_reader_s *r, size_t n) { (void)vntp_byte_take(r, n); }

/* Reserves n bytes or fails the cursor; the start of the bytes, or NULL. */
static inline uint8_t *vntp_byte_reserve(vntp_byte_writer_s *w, size_t n)
{
    if (!w->ok || n > w->cap - w->pos) {
        w->ok = 0;
        return NULL;
    }
    uint8_t *p = w->data + w->pos;
    w->pos += n;
    return p;
}

static inline uint8_t vntp_byte_read_u8(vntp_byte_reader_s *r)
{
    const uint8_t *p = vntp_byte_take(r, 1);
    return p ? p[0] : 0;
}

static inline void vntp_byte_write_u8(vntp_byte_writer_s *w, uint8_t v)
{
    uint8_t *p = vntp_byte_reserve(w, 1);
    if (p) p[0] = v;
}

/* vntp_byte_read_uN / vntp_byte_write_uN: the bounded cursor over vntp_get_beN / vntp_put_beN. */
#define VNTP_BYTE_IO_WIDTH(bits, type, n)                                     \
    static inline type vntp_byte_read_u##bits(vntp_byte_reader_s *r)          \
    {                                                                         \
        const uint8_t *p = vntp_byte_take(r, n);                              \
        return p ? vntp_get_be##bits(p) : 0;                                  \
    }                                                                         \
    static inline void vntp_byte_write_u##bits(vntp_byte_writer_s *w, type v) \
    {                                                                         \
        uint8_t *p = vntp_byte_reserve(w, n);                                 \
        if (p) vntp_put_be##bits(p, v);                                       \
    }
VNTP_BYTE_IO_WIDTH(16, uint16_t, 2)
VNTP_BYTE_IO_WIDTH(24, uint32_t, 3)
VNTP_BYTE_IO_WIDTH(32, uint32_t, 4)
VNTP_BYTE_IO_WIDTH(64, uint64_t, 8)
#undef VNTP_BYTE_IO_WIDTH

#ifdef __cplusplus
}
#endif

#endif
