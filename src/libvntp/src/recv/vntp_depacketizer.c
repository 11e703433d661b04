/*
 * Turns one RTP payload into Annex-B bytes and, separately, reads flags from a payload without
 * copying it. Both entry points pick the codec by payload type, then tell aggregation packets,
 * fragments and single NAL units apart by the type in the first byte. The helpers rely on length
 * checks their codec functions make first. No state is kept between calls, so a fragmented unit
 * becomes whole when the caller joins the outputs in order.
 */
#include "recv/vntp_depacketizer.h"
#include "vntp/vntp.h"

#include <string.h>

static const uint8_t kStartCode[4] = {0, 0, 0, 1};

/* Aggregation walk shared by STAP-A (first unit at 3) and AP (first unit at 4). */
static int depack_aggregate(const uint8_t *p, size_t len, size_t first, uint8_t *out, size_t cap)
{
    /* pos points just past a 2-byte length, so the callers' check that len reaches first keeps
       both reads inside. A 5-byte STAP-A with one unit of 2 bytes writes 6 bytes, then pos becomes
       7 and the walk ends. */
    size_t w = 0, pos = first;
    while (pos <= len) {
        size_t n = ((size_t)p[pos - 2] << 8) | p[pos - 1];
        /* A bad length fails the whole packet, though units before it are already in out, so out
           must not be used after an error. */
        if (n == 0 || n > len - pos) return VNTP_ERR_INVALID;
        if (cap - w < 4) return VNTP_ERR_INVALID;
        memcpy(out + w, kStartCode, 4);
        w += 4;
        if (cap - w < n) return VNTP_ERR_INVALID;
        memcpy(out + w, p + pos, n);
        w += n;
        pos += n + 2;
    }
    return (int)w;
}

/* One NAL unit out: when start, a start code and the hdr_n rebuilt header bytes; then the
 * payload after its first skip bytes. */
static int depack_nal(const uint8_t *p, size_t len, size_t skip, int start, const uint8_t *hdr, size_t hdr_n,
                      uint8_t *out, size_t cap)
{
    size_t r = 0;
    if (start) {
        if (cap < 4) return VNTP_ERR_INVALID;
        memcpy(out, kStartCode, 4);
        if (cap < 4 + hdr_n) return VNTP_ERR_INVALID;
        if (hdr_n) memcpy(out + 4, hdr, hdr_n);
        r = 4 + hdr_n;
    }
    /* skip must not exceed len, or the subtraction would wrap; both fragment callers check this. */
    if (r + (len - skip) > cap) return VNTP_ERR_INVALID;
    memcpy(out + r, p + skip, len - skip);
    return (int)(r + len - skip);
}

static int depack_single(const uint8_t *p, size_t len, uint8_t *out, size_t cap)
{
    return depack_nal(p, len, 0, 1, NULL, 0, out, cap);
}

static int depack_h264(const uint8_t *p, size_t len, uint8_t *out, size_t cap)
{
    uint8_t type = p[0] & 0x1F;
    if (type == 24) {
        if (len < 3) return VNTP_ERR_INVALID;
        return depack_aggregate(p, len, 3, out, cap);
    }
    if (type == 28) {
        if (len <= 1) return VNTP_ERR_INVALID;
        /* The type comes from the fragment header and the upper three bits from the indicator: 7C
           85 gives 65, an IDR slice, with the start bit set. */
        const uint8_t hdr[1] = {(uint8_t)((p[0] & 0xE0) | (p[1] & 0x1F))};
        return depack_nal(p, len, 2, p[1] & 0x80, hdr, 1, out, cap);
    }
    return depack_single(p, len, out, cap);
}

static int depack_h265(const uint8_t *p, size_t len, uint8_t *out, size_t cap)
{
    uint8_t type = (p[0] >> 1) & 0x3F;
    if (type == 48) {
        if (len < 5) return VNTP_ERR_INVALID;
        return depack_aggregate(p, len, 4, out, cap);
    }
    /* Type 50, PACI, wraps another payload behind its own header, so copying it as a unit would
       give a wrong stream. */
    if (type == 50) return VNTP_ERR_INVALID;
    if (type == 49) {
        if (len <= 2) return VNTP_ERR_INVALID;
        /* The 6-bit type moves up one place beside the outer header's forbidden bit and top layer
           bit: 62 01 93 gives 26 01, type 19. */
        const uint8_t hdr[2] = {(uint8_t)(((p[2] << 1) & 0x7E) | (p[0] & 0x81)), p[1]};
        return depack_nal(p, len, 3, p[2] & 0x80, hdr, 2, out, cap);
    }
    return depack_single(p, len, out, cap);
}

int vntp_depacketize(uint32_t pt, const uint8_t *payload, size_t len, uint8_t *out, size_t cap)
{
    if (len == 0 || !payload || !out) return VNTP_ERR_INVALID;
    switch (pt & 0xFF) {
    case VNTP_PT_H264: return depack_h264(payload, len, out, cap);
    case VNTP_PT_H265: return depack_h265(payload, len, out, cap);
    default: return VNTP_ERR_INVALID;
    }
}

/* One H.264 NAL unit of at least 2 bytes; `first_slice` is the top bit of its second byte. */
static void judge_h264(uint8_t t, int first_slice, vntp_payload_desc_s *d)
{
    switch (t) {
    case 5:
        d->keyframe = d->has_idr = 1;
        /* fall through */
    case 1:
        /* first_mb_in_slice 0 is coded as a single 1 bit, so the top bit marks a picture's first
           slice; IDR slices take this test as well. */
        if (first_slice) d->frame_start = 1;
        break;
    case 6:
    case 9: d->frame_start = 1; break;
    case 7: d->frame_start = d->keyframe = d->has_sps = 1; break;
    case 8: d->frame_start = d->has_pps = 1; break;
    default: break;
    }
}

/* One H.265 NAL unit of at least 2 bytes. */
static void judge_h265(const uint8_t *p, size_t len, vntp_payload_desc_s *d)
{
    uint8_t t = (p[0] >> 1) & 0x3F;
    if (t >= 16 && t <= 21) d->keyframe = 1;
    if ((t >= 32 && t <= 35) || t == 39) d->frame_start = 1;
    /* The byte after the 2-byte header begins with first_slice_segment_in_pic_flag. */
    if (t < 32 && len > 2 && (p[2] & 0x80)) d->frame_start = 1;
}

typedef void (*judge_unit_fn)(const uint8_t *p, size_t len, vntp_payload_desc_s *d);

/* Each unit of an aggregation packet, the first length field ending at pos; stops at a bad length. */
static void judge_aggregate(const uint8_t *p, size_t len, size_t pos, judge_unit_fn judge,
                            vntp_payload_desc_s *d)
{
    while (pos <= len) {
        size_t n = ((size_t)p[pos - 2] << 8) | p[pos - 1];
        if (n == 0 || n > len - pos) return;
        if (n >= 2) judge(p + pos, n, d);
        pos += n + 2;
    }
}

static void judge_h264_unit(const uint8_t *p, size_t len, vntp_payload_desc_s *d)
{
    (void)len;
    judge_h264(p[0] & 0x1F, p[1] >> 7, d);
}

static void info_h264(const uint8_t *p, size_t len, vntp_payload_desc_s *d)
{
    uint8_t t = p[0] & 0x1F;
    if (t == 24) {
        if (len < 3) return;
        judge_aggregate(p, len, 3, judge_h264_unit, d);
        return;
    }
    if (t == 28) {
        if (len < 2) return;
        uint8_t u = p[1] & 0x1F;
        /* The type flags are set on each fragment, so the loss of the first one does not hide an
           IDR slice; frame_start needs the start bit, as later fragments do not hold the start of
           the slice header. */
        if (u == 5) d->keyframe = d->has_idr = 1;
        if (u == 7) d->has_sps = 1;
        if (u == 8) d->has_pps = 1;
        if (p[1] & 0x80) {
            if ((u == 1 || u == 5) && len > 2 && (p[2] & 0x80)) d->frame_start = 1;
            if (u >= 6 && u <= 9) d->frame_start = 1;
        }
        return;
    }
    if (len >= 2) judge_h264(t, p[1] >> 7, d);
}

static void info_h265(const uint8_t *p, size_t len, vntp_payload_desc_s *d)
{
    if (len < 2) return;
    uint8_t t = (p[0] >> 1) & 0x3F;
    if (t == 48) {
        if (len < 5) return;
        judge_aggregate(p, len, 4, judge_h265, d);
        return;
    }
    if (t == 49) {
        if (len < 3) return;
        uint8_t f = p[2] & 0x3F;
        if (f >= 16 && f <= 23) d->keyframe = 1;
        if (p[2] & 0x80) {
            if (f < 32 && len > 3 && (p[3] & 0x80)) d->frame_start = 1;
            if ((f >= 32 && f <= 35) || f == 39) d->frame_start = 1;
        }
        return;
    }
    if (t == 50) return;
    judge_h265(p, len, d);
}

void vntp_depacketize_info(uint32_t pt, const uint8_t *payload, size_t len, vntp_payload_desc_s *desc)
{
    if (!desc) return;
    /* Cleared before the checks, so an unknown type or an empty payload reads as no flags. */
    memset(desc, 0, sizeof(*desc));
    if (!payload || len == 0) return;
    switch (pt & 0xFF) {
    case VNTP_PT_H264: info_h264(payload, len, desc); break;
    case VNTP_PT_H265: info_h265(payload, len, desc); break;
    default: break;
    }
}
