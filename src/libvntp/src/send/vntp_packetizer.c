/* H.264 / H.265 packetizer: plans the pieces of an access unit, then writes one payload each. */
#define VNTP_LOG_SRC "src/core/vntp_packetizer"
#include "send/vntp_packetizer.h"

#include <stdlib.h>
#include <string.h>

#include "core/vntp_log.h"
#include "util/vntp_bitstream.h"

/* Turns an access unit into RTP payloads in two passes: init plans a list of units, then each call
   of next writes the payload described at its cursor. Units hold offsets into the caller's buffer,
   not bytes, so that buffer must stay valid and unchanged until the last payload is out. A large
   NAL unit becomes several fragments, one unit per packet, while small neighbours share a packet
   as a run of units from first to last. The list grows by doubling from 64; if realloc fails the
   old list survives and init frees it. */
static int add_unit(vntp_pktz_s *p, uint32_t off, uint32_t len, int first, int last, int aggregated,
                    uint8_t h0, uint8_t h1)
{
    if (p->unit_count == p->unit_capacity) {
        int cap = p->unit_capacity ? p->unit_capacity * 2 : 64;
        vntp_pktz_unit_s *u = (vntp_pktz_unit_s *)realloc(p->units, (size_t)cap * sizeof *u);
        if (!u) return -1;
        p->units = u;
        p->unit_capacity = cap;
    }
    vntp_pktz_unit_s *u = &p->units[p->unit_count++];
    u->offset = off;
    u->length = len;
    u->first = (uint8_t)first;
    u->last = (uint8_t)last;
    u->aggregated = (uint8_t)aggregated;
    u->header0 = h0;
    u->header1 = h1;
    return 0;
}

void vntp_pktz_free(vntp_pktz_s *p)
{
    if (!p) return;
    free(p->units);
    /* With the pointer null and the counters at zero, a second free does nothing and
       vntp_pktz_next reports that nothing is left. */
    p->units = NULL;
    p->unit_count = p->unit_capacity = p->next_unit = 0;
}

/* Cuts one NAL unit into fragments of nearly equal size instead of full ones and a small rest. The
   reductions are counted as if they were payload, so the first and last fragments come out shorter
   by that much. For H.264 with max_payload 1200, payload 3000 and first 100: room is 1198, total
   3100, count 3, and the fragments are 933, 1033 and 1034 bytes. */
static int fragment(vntp_pktz_s *p, const vntp_nalu_span_s *nal, uint32_t max_payload, uint32_t single,
                    uint32_t first, uint32_t last)
{
    uint32_t hs = (uint32_t)p->nal_header_size;
    /* The NAL header is not sent as payload; its bytes travel in the unit and vntp_pktz_next
       rebuilds them in the fragment headers. */
    uint32_t payload = nal->size - hs;
    /* Fragment overhead is 2 bytes for H.264 (indicator and FU header) and 3 for H.265 (two-byte
       payload header and FU header). */
    uint32_t room = max_payload > (p->codec == 97 ? 3u : 2u) ? max_payload - (p->codec == 97 ? 3u : 2u) : 0;
    uint8_t h0 = p->data[nal->offset], h1 = hs > 1 ? p->data[nal->offset + 1] : 0;
    uint32_t base_off = nal->offset + hs;
    if ((uint64_t)payload + single <= room) return add_unit(p, base_off, payload, 1, 1, 0, h0, h1);
    if (room <= first || room <= last) return -1;
    uint64_t total = (uint64_t)payload + first + last;
    uint64_t count = (total + room - 1) / room;
    if (count < 2) count = 2;
    /* Every fragment must carry at least one byte. */
    if (payload < count) return -1;
    uint64_t size = total / count, extra = total % count;
    uint32_t left = payload, off = base_off;
    for (uint64_t k = 0; k < count; ++k) {
        /* The remainder of the division goes to the later fragments, one byte each. */
        uint64_t sz = size + (k >= count - extra ? 1 : 0);
        /* The comparison comes before the subtraction because the sizes are unsigned; a reduction
           larger than the share still leaves one byte. */
        if (k == 0) sz = sz <= (uint64_t)first + 1 ? 1 : sz - first;
        if (k == count - 1) sz = left;
        if (sz > left) sz = left;
        /* Keeps one byte back for the last fragment when the one before it would take everything. */
        if (k + 2 == count && left - sz < 1) sz = left - 1;
        if (sz == 0) return -1;
        if (add_unit(p, off, (uint32_t)sz, k == 0, k == count - 1, 0, h0, h1) < 0) return -1;
        off += (uint32_t)sz;
        left -= (uint32_t)sz;
    }
    return 0;
}

int vntp_pktz_init(vntp_pktz_s *p, uint8_t pt, const uint8_t *data, size_t len, uint32_t max_payload,
                   uint32_t first_reduction, uint32_t last_reduction, uint32_t single_reduction)
{
    if (!p || !data) return -1;
    /* Old contents are overwritten, not released, so a plan already in use must go through
       vntp_pktz_free first. */
    memset(p, 0, sizeof *p);
    if (pt == 96) p->nal_header_size = 1;
    else if (pt == 97) p->nal_header_size = 2;
    else return -1;
    p->codec = pt;
    p->data = data;
    vntp_nalu_span_s nal[VNTP_PKTZ_MAX_NALUS];
    size_t n = vntp_annexb_find_nalus(data, len, nal, VNTP_PKTZ_MAX_NALUS);
    if (n == 0) return -1;
    if (n == VNTP_PKTZ_MAX_NALUS) VNTP_LOGW("packetizer: NAL 数达上限 %d，可能截断", VNTP_PKTZ_MAX_NALUS);
    /* Rejecting short NAL units here lets the code below read one or two header bytes without
       further checks. */
    for (size_t i = 0; i < n; ++i)
        if (nal[i].size < (uint32_t)p->nal_header_size) return -1;
    /* The first join turns a single NAL unit into an aggregate, so it pays for the aggregate
       header and two 2-byte sizes: 1+4 or 2+4. Later joins pay only their own size field. */
    uint32_t agg_hdr = pt == 96 ? 5 : 6;
    int packets = 0;
    size_t i = 0;
    while (i < n) {
        /* The reduction depends on whether this packet would open the access unit, close it, or do
           both. */
        uint32_t red = n == 1 ? single_reduction : i == 0 ? first_reduction : i == n - 1 ? last_reduction : 0;
        uint32_t room = max_payload > red ? max_payload - red : 0;
        if (nal[i].size > room) {
            int before = p->unit_count;
            if (fragment(p, &nal[i], max_payload, red, i == 0 ? first_reduction : 0,
                         i == n - 1 ? last_reduction : 0) < 0)
                goto fail;
            packets += p->unit_count - before;
            ++i;
            continue;
        }
        const uint8_t *h = data + nal[i].offset;
        if (add_unit(p, nal[i].offset, nal[i].size, 1, 0, 1, h[0], p->nal_header_size > 1 ? h[1] : 0) < 0)
            goto fail;
        size_t k = i + 1;
        int64_t left = (int64_t)max_payload - nal[i].size;
        int joined = 0;
        while (k < n) {
            int is_last = k == n - 1;
            /* The choice is made again for each candidate, since taking in the last NAL unit makes
               the packet a closing one. The reduction is only tested, not subtracted from left, so
               it is not counted twice. */
            uint32_t r =
                i == 0 ? (is_last ? single_reduction : first_reduction) : (is_last ? last_reduction : 0);
            int64_t need = (int64_t)nal[k].size + (joined ? 2 : agg_hdr) + r;
            if (left < need) break;
            left -= (int64_t)nal[k].size + (joined ? 2 : agg_hdr);
            const uint8_t *hk = data + nal[k].offset;
            if (add_unit(p, nal[k].offset, nal[k].size, 0, 0, 1, hk[0], p->nal_header_size > 1 ? hk[1] : 0) <
                0)
                goto fail;
            joined++;
            ++k;
        }
        /* Closes the run. If nothing joined, the unit is both first and last and is sent as a
           plain NAL unit packet. */
        p->units[p->unit_count - 1].last = 1;
        packets++;
        i = k;
    }
    return packets;
fail:
    vntp_pktz_free(p);
    return -1;
}

int vntp_pktz_next(vntp_pktz_s *p, uint8_t *out, size_t out_cap, size_t *out_len, int *is_first, int *is_last)
{
    /* The cursor moves only after a payload is complete, so a call that fails on a small buffer
       can be repeated with a larger one, though out may already be partly written. */
    if (!p || !out || !out_len || p->next_unit >= p->unit_count) return 0;
    const vntp_pktz_unit_s *u = &p->units[p->next_unit];
    int start = p->next_unit;
    size_t w = 0;
    if (u->aggregated && u->first && u->last) {
        if (out_cap < u->length) return 0;
        memcpy(out, p->data + u->offset, u->length);
        w = u->length;
        p->next_unit++;
    } else if (u->aggregated) {
        int end = start;
        while (end < p->unit_count && !p->units[end].last) ++end;
        if (end >= p->unit_count) return 0;
        if (p->codec == 96) {
            if (out_cap < 1) return 0;
            out[w++] = (uint8_t)((u->header0 & 0xE0) | 24);
        } else {
            /* An H.265 aggregate (type 48) carries the lowest layer id and lowest temporal id of
               its members, so both searches start from the field maximum. */
            uint32_t layer = 63, tid = 7;
            for (int k = start; k <= end; ++k) {
                const vntp_pktz_unit_s *a = &p->units[k];
                /* The six-bit layer id straddles the header bytes: its top bit is bit 0 of the
                   first, the other five lead the second. */
                uint32_t l = ((uint32_t)(a->header0 & 1) << 5) | (a->header1 >> 3), t = a->header1 & 7;
                if (l < layer) layer = l;
                if (t < tid) tid = t;
            }
            if (out_cap < 2) return 0;
            out[w++] = (uint8_t)((48 << 1) | (layer >> 5));
            out[w++] = (uint8_t)(((layer & 0x1F) << 3) | tid);
        }
        for (int k = start; k <= end; ++k) {
            const vntp_pktz_unit_s *a = &p->units[k];
            if (out_cap - w < 2 + (size_t)a->length) return 0;
            out[w++] = (uint8_t)(a->length >> 8);
            out[w++] = (uint8_t)a->length;
            memcpy(out + w, p->data + a->offset, a->length);
            w += a->length;
        }
        p->next_unit = end + 1;
    } else {
        /* Start and end bits of the FU header, with the original NAL type below them. */
        uint8_t se = (uint8_t)((u->first ? 0x80 : 0) | (u->last ? 0x40 : 0));
        if (p->codec == 96) {
            if (out_cap < (size_t)u->length + 2) return 0;
            out[w++] = (uint8_t)((u->header0 & 0xE0) | 28);
            out[w++] = (uint8_t)(se | (u->header0 & 0x1F));
        } else {
            if (out_cap < (size_t)u->length + 3) return 0;
            /* 0x62 is type 49 shifted into place; the mask 0x81 keeps the forbidden bit and the
               top bit of the layer id. */
            out[w++] = (uint8_t)((u->header0 & 0x81) | 0x62);
            out[w++] = u->header1;
            out[w++] = (uint8_t)(se | ((u->header0 >> 1) & 0x3F));
        }
        memcpy(out + w, p->data + u->offset, u->length);
        w += u->length;
        p->next_unit++;
    }
    *out_len = w;
    if (is_first) *is_first = start == 0;
    if (is_last) *is_last = p->next_unit >= p->unit_count;
    return 1;
}
