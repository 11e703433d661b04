#include "rtp/vntp_rtp.h"
#include "util/vntp_byte_io.h"
#include "vntp/vntp.h"

#include <string.h>

int vntp_rtp_ext_set_twseq(vntp_rtp_ext_elem_s *e, uint16_t seq)
{
    if (!e) return VNTP_ERR_INVALID;
    memset(e, 0, sizeof(*e));
    e->id = VNTP_RTP_EXT_TWSEQ;
    e->len = 2;
    vntp_put_be16(e->data, seq);
    return 2;
}

int vntp_rtp_ext_set_abs_capture_time(vntp_rtp_ext_elem_s *e, uint64_t ntp, const uint64_t *offset)
{
    if (!e) return VNTP_ERR_INVALID;
    memset(e, 0, sizeof(*e));
    e->id = VNTP_RTP_EXT_ABS_CAPTURE_TIME;
    vntp_put_be64(e->data, ntp);
    e->len = 8;
    if (offset) {
        vntp_put_be64(e->data + 8, *offset);
        e->len = 16;
    }
    return e->len;
}

int vntp_rtp_ext_set_audio_level(vntp_rtp_ext_elem_s *e, uint32_t voice_activity, uint8_t level)
{
    if (!e || level > 127) return VNTP_ERR_INVALID;
    memset(e, 0, sizeof(*e));
    e->id = VNTP_RTP_EXT_AUDIO_LEVEL;
    e->len = 1;
    e->data[0] = (uint8_t)((voice_activity ? 0x80 : 0) | level);
    return 1;
}

static void write_fixed(uint8_t *buf, const vntp_rtp_header_s *h, int ext)
{
    buf[0] = (uint8_t)(ext ? 0x90 : 0x80);
    buf[1] = (uint8_t)((h->marker ? 0x80 : 0) | (h->payload_type & 0x7F));
    vntp_put_be16(buf + 2, h->sequence);
    vntp_put_be32(buf + 4, h->timestamp);
    vntp_put_be32(buf + 8, h->ssrc);
}

int vntp_rtp_write_header_exts(uint8_t *buf, size_t cap, const vntp_rtp_header_s *h,
                               const vntp_rtp_ext_elem_s *elems, size_t count)
{
    if (!buf || !h || (count && !elems)) return VNTP_ERR_INVALID;
    size_t s = 0;
    for (size_t i = 0; i < count; i++) {
        if (elems[i].id < 1 || elems[i].id > 14 || elems[i].len < 1 || elems[i].len > 16)
            return VNTP_ERR_INVALID;
        s += (size_t)elems[i].len + 1;
    }
    if (count == 0) {
        if (cap < 12) return VNTP_ERR_INVALID;
        write_fixed(buf, h, 0);
        return 12;
    }
    size_t words = (s + 3) / 4;
    size_t total = 16 + words * 4;
    if (words > 0xFFFF || cap < total) return VNTP_ERR_INVALID;
    write_fixed(buf, h, 1);
    buf[12] = 0xBE;
    buf[13] = 0xDE;
    vntp_put_be16(buf + 14, (uint16_t)words);
    size_t p = 16;
    for (size_t i = 0; i < count; i++) {
        buf[p++] = (uint8_t)((elems[i].id << 4) | (elems[i].len - 1));
        memcpy(buf + p, elems[i].data, elems[i].len);
        p += elems[i].len;
    }
    while (p < total) buf[p++] = 0;
    return (int)total;
}

int vntp_rtp_write_header(uint8_t *buf, size_t cap, const vntp_rtp_header_s *h)
{
    if (!buf || !h) return VNTP_ERR_INVALID;
    if (h->has_twseq) {
        vntp_rtp_ext_elem_s e;
        vntp_rtp_ext_set_twseq(&e, h->twseq);
        return vntp_rtp_write_header_exts(buf, cap, h, &e, 1);
    }
    return vntp_rtp_write_header_exts(buf, cap, h, NULL, 0);
}

int vntp_rtp_set_padding(uint8_t *buf, size_t payload_end, uint32_t pad_len, size_t cap)
{
    if (!buf || pad_len > 255 || payload_end < 12 || payload_end > cap) return VNTP_ERR_INVALID;
    if (pad_len == 0) {
        buf[0] &= (uint8_t)~0x20;
        return (int)payload_end;
    }
    if (cap - payload_end < pad_len) return VNTP_ERR_INVALID;
    memset(buf + payload_end, 0, pad_len - 1);
    buf[payload_end + pad_len - 1] = (uint8_t)pad_len;
    buf[0] |= 0x20;
    return (int)(payload_end + pad_len);
}

void vntp_rtp_dispatch_ext(vntp_rtp_header_s *h, uint8_t id, const uint8_t *data, size_t len)
{
    if (!h || !data) return;
    switch (id) {
    case VNTP_RTP_EXT_TWSEQ:
        if (len == 2) {
            h->has_twseq = 1;
            h->twseq = vntp_get_be16(data);
        }
        break;
    case VNTP_RTP_EXT_ABS_CAPTURE_TIME:
        if (len == 8 || len == 16) {
            h->has_abs_capture_time = 1;
            h->abs_capture_ntp = vntp_get_be64(data);
            h->has_capture_clock_offset = len == 16;
            h->capture_clock_offset = len == 16 ? vntp_get_be64(data + 8) : 0;
        }
        break;
    case VNTP_RTP_EXT_AUDIO_LEVEL:
        if (len == 1) {
            h->has_audio_level = 1;
            h->voice_activity = data[0] >> 7;
            h->audio_level = data[0] & 0x7F;
        }
        break;
    default: break;
    }
}

/* The one-byte element at or after *i past its padding: 1 with its id and size, 0 at the end,
 * at id 15 or at an element that overruns. */
static int onebyte_next(const uint8_t *p, size_t len, size_t *i, uint8_t *id, size_t *n)
{
    while (*i < len && p[*i] == 0) (*i)++;
    if (*i >= len) return 0;
    *id = p[*i] >> 4;
    if (*id == 15) return 0;
    *n = (size_t)(p[*i] & 0x0F) + 1;
    return *n <= len - *i - 1;
}

/* The two-byte element at or after *i past its padding: 1 with its size, 0 at the end or at an
 * element that overruns. */
static int twobyte_next(const uint8_t *p, size_t len, size_t *i, size_t *n)
{
    while (len - *i >= 3) {
        if (p[*i] == 0) {
            (*i)++;
            continue;
        }
        *n = p[*i + 1];
        return *n <= len - *i - 2;
    }
    return 0;
}

void vntp_rtp_parse_onebyte(const uint8_t *p, size_t len, vntp_rtp_header_s *h)
{
    if (!p) return;
    uint8_t id = 0;
    size_t n = 0;
    for (size_t i = 0; onebyte_next(p, len, &i, &id, &n); i += 1 + n)
        vntp_rtp_dispatch_ext(h, id, p + i + 1, n);
}

void vntp_rtp_parse_twobyte(const uint8_t *p, size_t len, vntp_rtp_header_s *h)
{
    if (!p) return;
    size_t n = 0;
    for (size_t i = 0; twobyte_next(p, len, &i, &n); i += 2 + n) vntp_rtp_dispatch_ext(h, p[i], p + i + 2, n);
}

static int zero_onebyte(uint8_t *p, size_t len)
{
    int zeroed = 0;
    uint8_t id = 0;
    size_t n = 0;
    for (size_t i = 0; onebyte_next(p, len, &i, &id, &n); i += 1 + n) {
        if (id == VNTP_RTP_EXT_TWSEQ) {
            memset(p + i + 1, 0, n);
            zeroed++;
        }
    }
    return zeroed;
}

int vntp_rtp_zero_twobyte(uint8_t *p, size_t len)
{
    if (!p) return 0;
    int zeroed = 0;
    size_t n = 0;
    for (size_t i = 0; twobyte_next(p, len, &i, &n); i += 2 + n) {
        if (p[i] == VNTP_RTP_EXT_TWSEQ) {
            memset(p + i + 2, 0, n);
            zeroed++;
        }
    }
    return zeroed;
}

/* Locates the extension block: 1 and its element span, 0 when absent, -1 when it overruns. */
static int find_ext_block(const uint8_t *pkt, size_t len, size_t *hdr_end, uint16_t *profile,
                          size_t *elems_off, size_t *elems_len)
{
    size_t end = 12 + 4u * (pkt[0] & 0x0F);
    if (end > len) return VNTP_ERR_INVALID;
    *hdr_end = end;
    if (!(pkt[0] & 0x10)) return 0;
    if (len - end < 4) return VNTP_ERR_INVALID;
    *profile = vntp_get_be16(pkt + end);
    size_t blen = 4u * vntp_get_be16(pkt + end + 2);
    if (blen > len - end - 4) return VNTP_ERR_INVALID;
    *elems_off = end + 4;
    *elems_len = blen;
    return 1;
}

int vntp_rtp_zero_mutable_exts(uint8_t *pkt, size_t len)
{
    if (!pkt || len < 12 || (pkt[0] >> 6) != 2 || !(pkt[0] & 0x10)) return 0;
    size_t hdr_end = 0, off = 0, n = 0;
    uint16_t profile = 0;
    if (find_ext_block(pkt, len, &hdr_end, &profile, &off, &n) != 1) return 0;
    if (profile == 0xBEDE) return zero_onebyte(pkt + off, n);
    if ((profile & 0xFFF0) == 0x1000) return vntp_rtp_zero_twobyte(pkt + off, n);
    return 0;
}

int vntp_rtp_parse(const uint8_t *pkt, size_t len, vntp_rtp_header_s *h, size_t *payload_off,
                   size_t *payload_len)
{
    if (!pkt || !h || len < 12 || (pkt[0] >> 6) != 2) return VNTP_ERR_INVALID;
    memset(h, 0, sizeof(*h));
    h->marker = pkt[1] >> 7;
    h->payload_type = pkt[1] & 0x7F;
    h->sequence = vntp_get_be16(pkt + 2);
    h->timestamp = vntp_get_be32(pkt + 4);
    h->ssrc = vntp_get_be32(pkt + 8);
    h->has_padding = (pkt[0] >> 5) & 1;

    size_t hdr_end = 0, off = 0, n = 0;
    uint16_t profile = 0;
    int ext = find_ext_block(pkt, len, &hdr_end, &profile, &off, &n);
    if (ext < 0) return VNTP_ERR_INVALID;
    size_t payload = hdr_end;
    if (ext == 1) {
        if (profile == 0xBEDE)
            vntp_rtp_parse_onebyte(pkt + off, n, h);
        else if ((profile & 0xFFF0) == 0x1000)
            vntp_rtp_parse_twobyte(pkt + off, n, h);
        payload = off + n;
    }
    size_t pad = 0;
    if (h->has_padding && len > payload) {
        pad = pkt[len - 1];
        if (pad == 0 || pad > len - payload) return VNTP_ERR_INVALID;
        h->padding_len = (uint8_t)pad;
    }
    if (payload_off) *payload_off = payload;
    if (payload_len) *payload_len = len - payload - pad;
    return (int)payload;
}
