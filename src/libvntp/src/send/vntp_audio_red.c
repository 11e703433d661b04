/* RFC 2198 redundant audio: encoder with a 9-deep history and a byte budget, splitter, check. */
#include "send/vntp_audio_red.h"

#include <stdio.h>
#include <string.h>

#define MAX_TS_OFFSET 16383u

int vntp_ared_enc_init(vntp_ared_enc_s *enc, uint32_t red_pt, uint32_t redundancy, uint32_t max_packet_length)
{
    if (!enc || red_pt >= 128 || redundancy > VNTP_ARED_LEVELS || max_packet_length == 0) return -1;
    memset(enc, 0, sizeof *enc);
    enc->red_pt = red_pt;
    enc->redundancy = redundancy;
    enc->max_packet_length = max_packet_length;
    return 0;
}

void vntp_ared_enc_reset(vntp_ared_enc_s *enc)
{
    if (!enc) return;
    for (int i = 0; i < VNTP_ARED_LEVELS; ++i)
        enc->history[i].pt = enc->history[i].timestamp = enc->history[i].len = 0;
}

void vntp_ared_enc_set_max_packet_length(vntp_ared_enc_s *enc, uint32_t n)
{
    if (enc && n) enc->max_packet_length = n;
}

uint32_t vntp_ared_redundancy_from_cfg(uint32_t n) { return n < 10 ? n : 1; }

uint32_t vntp_ared_redundancy_from_trial(const char *text)
{
    unsigned long n = 0;
    if (!text || sscanf(text, "Enabled-%lu", &n) != 1 || n >= 10) return 1;
    return (uint32_t)n;
}

int vntp_ared_encode(vntp_ared_enc_s *enc, uint32_t pt, uint32_t timestamp, const uint8_t *frame,
                     uint32_t frame_len, int store, uint8_t *out, size_t out_cap, size_t *out_len,
                     int *passthrough)
{
    if (!enc || !frame || !out || !out_len || !passthrough) return -1;
    *out_len = 0;
    *passthrough = 0;
    if (pt >= 128) return -1;
    if (frame_len == 0 || frame_len >= VNTP_ARED_FRAME_BYTES || frame_len >= enc->max_packet_length) {
        *passthrough = 1;
        return 0;
    }
    uint32_t budget = enc->max_packet_length - frame_len;
    uint32_t taken = 0;
    size_t total = (size_t)frame_len + 1;
    for (uint32_t i = 0; i < enc->redundancy; ++i) {
        const vntp_ared_slot_s *s = &enc->history[i];
        if (s->len == 0 || budget < s->len + 4 || timestamp - s->timestamp > MAX_TS_OFFSET) break;
        budget -= s->len + 4;
        total += s->len + 4;
        taken++;
    }
    if (total > out_cap) return -1;
    size_t p = 0;
    for (uint32_t i = taken; i-- > 0;) {
        const vntp_ared_slot_s *s = &enc->history[i];
        uint32_t off = timestamp - s->timestamp;
        out[p++] = (uint8_t)(0x80 | (s->pt & 0x7F));
        uint32_t v = (off << 2) | (s->len >> 8);
        out[p++] = (uint8_t)(v >> 8);
        out[p++] = (uint8_t)v;
        out[p++] = (uint8_t)(s->len & 0xFF);
    }
    out[p++] = (uint8_t)(pt & 0x7F);
    for (uint32_t i = taken; i-- > 0;) {
        memcpy(out + p, enc->history[i].data, enc->history[i].len);
        p += enc->history[i].len;
    }
    memcpy(out + p, frame, frame_len);
    p += frame_len;
    *out_len = p;
    if (store && enc->redundancy > 0) {
        memmove(&enc->history[1], &enc->history[0], (VNTP_ARED_LEVELS - 1) * sizeof enc->history[0]);
        enc->history[0].pt = pt;
        enc->history[0].timestamp = timestamp;
        enc->history[0].len = frame_len;
        memcpy(enc->history[0].data, frame, frame_len);
    }
    return 0;
}

int vntp_ared_split(const uint8_t *data, size_t len, uint32_t timestamp, vntp_red_block_s *items,
                    int max_items, int *truncated)
{
    if (!items || !data || max_items == 0) return -1;
    if (truncated) *truncated = 0;
    if (len == 0) return -1;
    vntp_red_block_s blocks[VNTP_ARED_MAX_BLOCKS];
    int n = 0;
    size_t p = 0, redundant = 0;
    for (;;) {
        if (p >= len) return -1;
        uint8_t b = data[p];
        if (b & 0x80) {
            if (len - p < 4) return -1;
            uint32_t v = ((uint32_t)data[p + 1] << 8) | data[p + 2];
            uint32_t off = v >> 2, blen = ((v & 3) << 8) | data[p + 3];
            p += 4;
            redundant += blen;
            if (blen == 0) continue;
            if (n >= VNTP_ARED_MAX_BLOCKS) return -1;
            blocks[n].pt = b & 0x7F;
            blocks[n].ts_offset = off;
            blocks[n].timestamp = timestamp - off;
            blocks[n].len = blen;
            n++;
        } else {
            p += 1;
            size_t rest = len - p;
            size_t plen = rest > redundant ? rest - redundant : 0;
            if (plen > 0) {
                if (n >= VNTP_ARED_MAX_BLOCKS) return -1;
                blocks[n].pt = b & 0x7F;
                blocks[n].ts_offset = 0;
                blocks[n].timestamp = timestamp;
                blocks[n].len = (uint32_t)plen;
                n++;
            }
            break;
        }
    }
    if (n > max_items) return -1;
    if (n == 0) return 0;
    size_t d = p;
    int filled = 0;
    for (int j = 0; j < n; ++j) {
        if (blocks[j].len > len - d) {
            if (truncated) *truncated = 1;
            break;
        }
        blocks[j].data = data + d;
        blocks[j].level = (uint32_t)(n - 1 - j);
        d += blocks[j].len;
        filled++;
    }
    for (int j = 0; j < filled; ++j) items[j] = blocks[filled - 1 - j];
    return filled;
}

int vntp_ared_check_payloads(vntp_red_block_s *items, int count, int red_pt)
{
    if (!items || count <= 0) return 0;
    int kept = 0, have_pt = 0;
    uint8_t pt0 = 0;
    for (int i = 0; i < count; ++i) {
        if (red_pt >= 0 && items[i].pt == (uint8_t)red_pt) continue;
        if (!have_pt) {
            pt0 = items[i].pt;
            have_pt = 1;
        } else if (items[i].pt != pt0) {
            continue;
        }
        items[kept++] = items[i];
    }
    return kept;
}
