/*
 * Reads and writes bit fields, most significant bit first, and handles the Exp-Golomb codes,
 * emulation prevention bytes and Annex B start codes of H.264 and H.265. The reader keeps one
 * count of unread bits, from which the position inside the current byte follows; -1 marks a
 * failure that sticks until the next init. Reads after a failure return 0, so a parser can read a
 * run of fields and test vntp_br_ok once at the end. The writer keeps a byte and bit offset
 * instead and reports each failure by its return value, without moving.
 */
#include "util/vntp_bitstream.h"

void vntp_br_init(vntp_br_s *br, const uint8_t *data, size_t len)
{
    if (!br) return;
    br->p = data;
    /* Below 2^28 bytes the bit count fits in an int32_t. */
    br->bits_left = (len >= ((size_t)1 << 28) || (!data && len)) ? -1 : (int32_t)(len * 8);
}

int vntp_br_ok(const vntp_br_s *br) { return br && br->bits_left >= 0; }
int32_t vntp_br_remaining(const vntp_br_s *br) { return br ? br->bits_left : -1; }
void vntp_br_invalidate(vntp_br_s *br)
{
    if (br) br->bits_left = -1;
}

uint32_t vntp_br_read_bit(vntp_br_s *br)
{
    if (!br || br->bits_left <= 0) {
        vntp_br_invalidate(br);
        return 0;
    }
    /* The data ends on a byte boundary, so the count alone gives the shift: 16 bits left means
       shift 7, the top bit. */
    uint32_t bit = (*br->p >> ((br->bits_left - 1) % 8)) & 1u;
    br->bits_left--;
    if (br->bits_left % 8 == 0) br->p++;
    return bit;
}

uint64_t vntp_br_read_bits(vntp_br_s *br, int n)
{
    if (!br || br->bits_left < 0) return 0;
    if (n <= 0) return 0;
    /* A read past the end fails as a whole and yields no partial value. */
    if (n > br->bits_left) {
        br->bits_left = -1;
        return 0;
    }
    uint64_t v = 0;
    /* r is the number of unread bits in the current byte; a remainder of 0 means the byte is
       untouched. */
    int r = br->bits_left % 8;
    if (r == 0) r = 8;
    /* head: the unread bits of the current byte */
    if (n < r) {
        /* The field ends inside this byte, so the pointer stays. For byte 10110100 with three bits
           read, r is 5, and n = 2 gives 10. */
        v = (uint64_t)(*br->p >> (r - n)) & ((1u << n) - 1u);
        br->bits_left -= n;
        return v;
    }
    v = (uint64_t)(*br->p & ((1u << r) - 1u));
    br->p++;
    br->bits_left -= r;
    n -= r;
    while (n >= 8) {
        v = (v << 8) | *br->p++;
        br->bits_left -= 8;
        n -= 8;
    }
    if (n > 0) {
        /* The tail takes the top bits of the next byte, which stays current for the following
           read. */
        v = (v << n) | (uint64_t)(*br->p >> (8 - n));
        br->bits_left -= n;
    }
    return v;
}

void vntp_br_consume_bits(vntp_br_s *br, int n)
{
    if (!br || br->bits_left < 0 || n <= 0) return;
    if (n > br->bits_left) {
        br->bits_left = -1;
        return;
    }
    int32_t old = br->bits_left, nw = old - n;
    /* Counts the bytes not fully read before and after. From 13 bits left, skipping 6 leaves 7: 2
       - 1 moves the pointer by one. */
    br->p += ((old + 7) / 8) - ((nw + 7) / 8);
    br->bits_left = nw;
}

/* Counts z leading zeros, then adds the z bits after the marker to 2^z - 1. For 00101, z is 2, the
   base 3 and the suffix 01, which gives 4. */
uint32_t vntp_br_read_ue(vntp_br_s *br)
{
    if (!br || br->bits_left < 0) return 0;
    int z = 0;
    for (;;) {
        if (br->bits_left <= 0) {
            br->bits_left = -1;
            return 0;
        }
        if (vntp_br_read_bit(br)) break;
        /* At most 31 zeros are accepted, so the largest result is 2^32 - 2 and fits in 32 bits. */
        if (++z >= 32) {
            br->bits_left = -1;
            return 0;
        }
    }
    uint32_t base = (uint32_t)((1ull << z) - 1u);
    if (z == 0) return 0;
    if (br->bits_left < z) {
        br->bits_left = -1;
        /* The value is not zero here although the read failed, so only vntp_br_ok tells the two
           apart. */
        return base;
    }
    return base + (uint32_t)vntp_br_read_bits(br, z);
}

/* Odd codes are positive and even ones negative or zero: 1, 2, 3, 4 become 1, -1, 2, -2. */
int32_t vntp_br_read_se(vntp_br_s *br)
{
    uint32_t k = vntp_br_read_ue(br);
    if (k & 1u) return (int32_t)((k + 1u) / 2u);
    return -(int32_t)(k / 2u);
}

size_t vntp_parse_rbsp(const uint8_t *src, size_t n, uint8_t *dst)
{
    if (!src || !dst) return 0;
    size_t o = 0, i = 0;
    while (i < n) {
        /* Drops the 3 from each 00 00 03, so 00 00 03 01 becomes 00 00 01. The output is never
           longer than the input, so n bytes of dst are enough. */
        if (src[i] == 0 && n - i >= 3 && src[i + 1] == 0 && src[i + 2] == 3) {
            dst[o++] = 0;
            dst[o++] = 0;
            i += 3;
        } else {
            dst[o++] = src[i++];
        }
    }
    return o;
}

size_t vntp_write_rbsp(const uint8_t *src, size_t n, uint8_t *dst, size_t cap, size_t pos)
{
    if (!dst || (!src && n)) return SIZE_MAX;
    int z = 0;
    for (size_t i = 0; i < n; i++) {
        uint8_t b = src[i];
        /* Inserts a 3 before a byte of 0 to 3 that follows two zeros, so 00 00 00 becomes 00 00 03
           00. Zeros already in dst before pos are not counted. */
        if (b <= 3 && z >= 2) {
            if (pos >= cap) return SIZE_MAX;
            dst[pos++] = 3;
            z = 0;
        }
        if (pos >= cap) return SIZE_MAX;
        dst[pos++] = b;
        z = b == 0 ? z + 1 : 0;
    }
    return pos;
}

void vntp_bw_init(vntp_bw_s *bw, uint8_t *buf, size_t cap)
{
    if (!bw) return;
    bw->buf = buf;
    /* A null buffer gets no capacity, so writes of one bit or more fail. */
    bw->cap = buf ? cap : 0;
    bw->byte_off = 0;
    bw->bit_off = 0;
}

uint64_t vntp_bw_remaining(const vntp_bw_s *bw)
{
    if (!bw || bw->byte_off > bw->cap) return 0;
    return (uint64_t)(bw->cap - bw->byte_off) * 8u - bw->bit_off;
}

void vntp_bw_get_offset(const vntp_bw_s *bw, size_t *byte_off, size_t *bit_off)
{
    if (!bw) return;
    if (byte_off) *byte_off = bw->byte_off;
    if (bit_off) *bit_off = bw->bit_off;
}

int vntp_bw_seek(vntp_bw_s *bw, size_t byte_off, size_t bit_off)
{
    /* The end of the buffer is a valid position, but only at bit 0; vntp_bw_remaining relies on
       this to avoid wrapping. */
    if (!bw || bit_off >= 8 || byte_off > bw->cap || (byte_off == bw->cap && bit_off > 0)) return 0;
    bw->byte_off = byte_off;
    bw->bit_off = bit_off;
    return 1;
}

int vntp_bw_write_bits(vntp_bw_s *bw, uint64_t value, int n)
{
    if (!bw || n < 0 || n > 64) return 0;
    if (n == 0) return 1;
    if ((uint64_t)n > vntp_bw_remaining(bw)) return 0;
    /* A shift by 64 is undefined in C, so a full-width value skips the mask. */
    if (n < 64) value &= (1ull << n) - 1u;
    size_t byte = bw->byte_off;
    int used = (int)bw->bit_off;
    int left = n;
    /* first partial byte: merge only the bits being written */
    if (used > 0) {
        int room = 8 - used;
        int take = left < room ? left : room;
        /* With 5 bits used and the 4-bit value 1011, take is 3: 101 fills this byte and the last 1
           opens the next. */
        uint8_t bits = (uint8_t)((value >> (left - take)) & ((1u << take) - 1u));
        int shift = room - take;
        uint8_t mask = (uint8_t)(((1u << take) - 1u) << shift);
        bw->buf[byte] = (uint8_t)((bw->buf[byte] & ~mask) | (bits << shift));
        left -= take;
        if (used + take == 8) byte++;
    }
    while (left >= 8) {
        bw->buf[byte++] = (uint8_t)(value >> (left - 8));
        left -= 8;
    }
    if (left > 0) bw->buf[byte] = (uint8_t)((value & ((1u << left) - 1u)) << (8 - left));
    size_t total = bw->bit_off + (size_t)n;
    bw->byte_off += total / 8;
    bw->bit_off = total % 8;
    return 1;
}

/* Writing v + 1 in 2*lg + 1 bits produces the leading zeros by itself: v = 4 gives x = 5, lg = 2
   and 00101 in five bits. The largest uint32_t is refused because its code would need 65 bits. */
int vntp_bw_write_ue(vntp_bw_s *bw, uint32_t v)
{
    if (!bw || v == 0xFFFFFFFFu) return 0;
    uint64_t x = (uint64_t)v + 1u;
    int lg = 63 - __builtin_clzll(x);
    int len = 2 * lg + 1;
    if ((uint64_t)len > vntp_bw_remaining(bw)) return 0;
    return vntp_bw_write_bits(bw, x, len);
}

/* Looks at the third byte of each window to skip ahead: above 1, no start code can begin in these
   three bytes; a 0 allows a step of one only. In 00 00 00 01 67 AA 00 00 01 68 it finds spans at 4
   (2 bytes) and 9 (1 byte). */
size_t vntp_annexb_find_nalus(const uint8_t *buf, size_t len, vntp_nalu_span_s *spans, size_t max)
{
    if (!buf || !spans || max == 0 || len <= 3) return 0;
    size_t pos = 0, count = 0;
    int open = 0;
    for (;;) {
        uint8_t b = buf[pos + 2];
        size_t next;
        if (b > 1) {
            next = pos + 3;
        } else if (b == 0) {
            next = pos + 1;
        } else {
            if (buf[pos] == 0 && buf[pos + 1] == 0) {
                /* A zero before the three-byte code belongs to a four-byte start code, not to the
                   previous NAL unit. */
                size_t begin = (pos > 0 && buf[pos - 1] == 0) ? pos - 1 : pos;
                if (open) spans[count - 1].size = (uint32_t)(begin - spans[count - 1].offset);
                /* The previous span is already closed here, so all max entries are complete; a
                   result of max can mean that more follow. */
                if (count == max) return max;
                spans[count].offset = (uint32_t)(pos + 3);
                spans[count].size = 0;
                count++;
                open = 1;
            }
            next = pos + 3;
        }
        /* Stops where no byte could follow another start code; the last span runs to the end of
           the buffer. */
        if (next >= len - 3) {
            if (open) spans[count - 1].size = (uint32_t)(len - spans[count - 1].offset);
            return count;
        }
        pos = next;
    }
}
