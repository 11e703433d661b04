/* Parameter-set cache: remembers VPS/SPS/PPS and prefixes a key frame with those it lacks. */
#include <string.h>

#include "send/vntp_packetizer.h"
#include "util/vntp_bitstream.h"

/* Remembers the latest parameter sets seen in a stream and builds an Annex B prefix for a key
   frame that arrives without them. For each frame, scan comes first: it updates the cache and
   returns flags for what that buffer holds, and those flags then tell the prefix step what is
   missing. The cache lives across frames, the flags do not. Init must run before either, because a
   zero length is what marks a set as absent. */
void vntp_h26x_ps_init(vntp_h26x_ps_s *c, int is_h265)
{
    if (!c) return;
    memset(c, 0, sizeof *c);
    c->is_h265 = is_h265 != 0;
}

static void keep(uint8_t *dst, int32_t *dst_len, const uint8_t *src, uint32_t len)
{
    /* The arrays are fixed at 512 bytes; a longer set is not stored and the earlier copy keeps its
       length. */
    if (len > VNTP_PS_MAX_BYTES) return;
    memcpy(dst, src, len);
    *dst_len = (int32_t)len;
}

/* What a NAL unit is to the cache: VNTP_PS_FLAG_KEY, _VPS, _SPS, _PPS, or 0. */
static int nal_flag(int is_h265, const uint8_t *u, uint32_t sz)
{
    if (!is_h265) {
        if (sz == 0) return 0;
        /* The type is the low five bits: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS), 0x65 gives 5
           (IDR). */
        int t = u[0] & 0x1F;
        return t == 5 ? VNTP_PS_FLAG_KEY : t == 7 ? VNTP_PS_FLAG_SPS : t == 8 ? VNTP_PS_FLAG_PPS : 0;
    }
    if (sz <= 1) return 0;
    /* H.265 has a two-byte header with the type in bits 1 to 6 of the first byte, so 0x40 gives 32
       (VPS). Types 16 to 21 are the random access pictures. */
    int t = (u[0] >> 1) & 0x3F;
    if (t >= 16 && t <= 21) return VNTP_PS_FLAG_KEY;
    return t == 32 ? VNTP_PS_FLAG_VPS : t == 33 ? VNTP_PS_FLAG_SPS : t == 34 ? VNTP_PS_FLAG_PPS : 0;
}

int vntp_h26x_ps_scan(vntp_h26x_ps_s *c, const uint8_t *data, size_t len)
{
    if (!c || !data || len == 0) return 0;
    vntp_nalu_span_s nal[256];
    size_t n = vntp_annexb_find_nalus(data, len, nal, 256);
    int flags = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t *u = data + nal[i].offset;
        uint32_t sz = nal[i].size;
        int f = nal_flag(c->is_h265, u, sz);
        flags |= f;
        if (f == VNTP_PS_FLAG_VPS) keep(c->vps, &c->vps_len, u, sz);
        else if (f == VNTP_PS_FLAG_SPS) keep(c->sps, &c->sps_len, u, sz);
        else if (f == VNTP_PS_FLAG_PPS) keep(c->pps, &c->pps_len, u, sz);
    }
    return flags;
}

size_t vntp_h26x_ps_prefix(const vntp_h26x_ps_s *c, int flags, uint8_t *out, size_t out_cap)
{
    if (!c || !(flags & VNTP_PS_FLAG_KEY)) return 0;
    struct {
        int flag;
        const uint8_t *data;
        int32_t len;
    } sets[3] = {{VNTP_PS_FLAG_VPS, c->vps, c->vps_len},
                 {VNTP_PS_FLAG_SPS, c->sps, c->sps_len},
                 {VNTP_PS_FLAG_PPS, c->pps, c->pps_len}};
    size_t need = 0;
    int missing = 0;
    /* H.264 has no VPS, so its search starts at the SPS. */
    for (int i = c->is_h265 ? 0 : 1; i < 3; ++i) {
        if (flags & sets[i].flag) continue;
        /* All or nothing: if one missing set was never cached, no prefix is made. */
        if (sets[i].len == 0) return 0;
        need += 4 + (size_t)sets[i].len;
        missing |= sets[i].flag;
    }
    if (!missing) return 0;
    /* A null out asks for the size only. With a 20-byte SPS and a 4-byte PPS missing, that is 24+8
       = 32 bytes including start codes. */
    if (!out) return need;
    if (out_cap < need) return 0;
    size_t w = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(missing & sets[i].flag)) continue;
        static const uint8_t sc[4] = {0, 0, 0, 1};
        memcpy(out + w, sc, 4);
        memcpy(out + w + 4, sets[i].data, (size_t)sets[i].len);
        w += 4 + (size_t)sets[i].len;
    }
    return w;
}
