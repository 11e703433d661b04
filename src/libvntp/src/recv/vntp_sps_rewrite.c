/* H.264 SPS VUI rewrite: bitstream restriction with no reordering, access unit delimiters dropped. */
#include <string.h>
#include "vntp/vntp.h"

#include "recv/vntp_h26x_ps.h"

/* Couples a reader and a writer so syntax elements can be copied one by one. ok only ever goes
   from 1 to 0, so a run of copies can be checked once at the end. */
typedef struct copier_s {
    vntp_br_s *br;
    vntp_bw_s *bw;
    int ok;
} copier_s;

/* Returns the copied value so that the caller can follow the branches the syntax takes on it. */
static uint32_t cp_bits(copier_s *c, int n)
{
    uint32_t v = (uint32_t)vntp_br_read_bits(c->br, n);
    if (!vntp_br_ok(c->br) || !vntp_bw_write_bits(c->bw, v, n)) c->ok = 0;
    return v;
}

static uint32_t cp_ue(copier_s *c)
{
    uint32_t v = vntp_br_read_ue(c->br);
    if (!vntp_br_ok(c->br) || !vntp_bw_write_ue(c->bw, v)) c->ok = 0;
    return v;
}

static void put_bits(copier_s *c, uint64_t v, int n)
{
    if (!vntp_bw_write_bits(c->bw, v, n)) c->ok = 0;
}

static void put_ue(copier_s *c, uint32_t v)
{
    if (!vntp_bw_write_ue(c->bw, v)) c->ok = 0;
}

static void cp_hrd(copier_s *c)
{
    uint32_t cpb_cnt = cp_ue(c);
    if (cpb_cnt > 31) { /* the syntax allows 0..31 */
        c->ok = 0;
        return;
    }
    cp_bits(c, 4);
    cp_bits(c, 4);
    /* The coded count is one less than the number of entries, so 0 still copies one. Testing ok
       ends the loop at the first failed copy. */
    for (uint32_t i = 0; i <= cpb_cnt && c->ok; i++) {
        cp_ue(c);
        cp_ue(c);
        cp_bits(c, 1);
    }
    cp_bits(c, 5);
    cp_bits(c, 5);
    cp_bits(c, 5);
    cp_bits(c, 5);
}

/* Writes the fields that follow the restriction flag. The 0 is the number of reordered frames, and
   the decoder's frame buffer is limited to the reference frames, so pictures need not wait for
   output. */
static void full_restriction(copier_s *c, uint32_t max_num_ref_frames)
{
    put_bits(c, 1, 1);
    put_ue(c, 2);
    put_ue(c, 1);
    put_ue(c, 16);
    put_ue(c, 16);
    put_ue(c, 0);
    put_ue(c, max_num_ref_frames);
}

/* Copies `nbits` bits from the start of `src` (whole bytes first). */
static void copy_prefix(copier_s *c, const uint8_t *src, int32_t nbits)
{
    int32_t i = 0;
    for (; i + 8 <= nbits; i += 8) put_bits(c, src[i / 8], 8);
    /* Takes the leftover bits from the top of the next byte: for 13 bits, one whole byte and then
       src[1] >> 3. */
    if (i < nbits) put_bits(c, (uint64_t)(src[i / 8] >> (8 - (nbits - i))), nbits - i);
}

/* Returns 0 on failure, 1 when the SPS already asks for no reordering and 2 when a new payload was
   written. *pos moves only for 2. */
int vntp_sps_vui_rewrite(const uint8_t *sps_payload, size_t len, vntp_h264_sps_s *sps_out, uint8_t *out,
                         size_t out_cap, size_t *pos)
{
    if (!sps_payload || !out || !pos || len == 0 || len > 1024) return 0;
    uint8_t work[1024];
    size_t n = vntp_parse_rbsp(sps_payload, len, work);
    vntp_h264_sps_s sps;
    memset(&sps, 0, sizeof(sps));
    /* Values that hold when the SPS does not code these fields; they must be set before parsing. */
    sps.chroma_format_idc = 1;
    sps.log2_max_frame_num = 4;
    sps.log2_max_pic_order_cnt_lsb = 4;
    vntp_br_s br;
    vntp_br_init(&br, work, n);
    if (!vntp_sps_parse_up_to_vui(&br, &sps)) return 0;
    if (sps_out) *sps_out = sps;
    int32_t total_bits = (int32_t)(n * 8);
    /* The parser has just read the VUI flag, so it lies one bit before the read position: 160 bits
       with 60 remaining put it at bit 99. Everything before it is copied and the flag is then
       written as 1. */
    int32_t flag_bit = total_bits - vntp_br_remaining(&br) - 1;

    /* Larger than the 1024-byte input limit because the added fields can lengthen the SPS. */
    uint8_t bits[1088];
    vntp_bw_s bw;
    vntp_bw_init(&bw, bits, sizeof(bits));
    copier_s c = {&br, &bw, 1};
    copy_prefix(&c, work, flag_bit);
    put_bits(&c, 1, 1);

    if (sps.vui_parameters_present_flag) {
        /* An aspect ratio code of 255 means that explicit 16-bit width and height follow. */
        if (cp_bits(&c, 1) && cp_bits(&c, 8) == 255) {
            cp_bits(&c, 16);
            cp_bits(&c, 16);
        }
        if (cp_bits(&c, 1)) cp_bits(&c, 1);
        if (cp_bits(&c, 1)) {
            cp_bits(&c, 3);
            cp_bits(&c, 1);
            if (cp_bits(&c, 1)) {
                cp_bits(&c, 8);
                cp_bits(&c, 8);
                cp_bits(&c, 8);
            }
        }
        if (cp_bits(&c, 1)) {
            cp_ue(&c);
            cp_ue(&c);
        }
        if (cp_bits(&c, 1)) {
            cp_bits(&c, 32);
            cp_bits(&c, 32);
            cp_bits(&c, 1);
        }
        uint32_t nal_hrd = cp_bits(&c, 1);
        if (nal_hrd) cp_hrd(&c);
        uint32_t vcl_hrd = cp_bits(&c, 1);
        if (vcl_hrd) cp_hrd(&c);
        /* This flag is present only if at least one of the two HRD blocks is. */
        if (nal_hrd || vcl_hrd) cp_bits(&c, 1);
        cp_bits(&c, 1); /* pic_struct_present_flag */
        /* Read without copying, since the output flag is 1 either way. */
        uint32_t restriction = (uint32_t)vntp_br_read_bits(&br, 1);
        put_bits(&c, 1, 1);
        if (restriction) {
            cp_bits(&c, 1);
            cp_ue(&c);
            cp_ue(&c);
            cp_ue(&c);
            cp_ue(&c);
            uint32_t reorder = vntp_br_read_ue(&br);
            uint32_t dec_buf = vntp_br_read_ue(&br);
            if (!vntp_br_ok(&br)) return 0;
            /* Nothing to change; the partly built copy is dropped and out has not been touched. */
            if (reorder == 0 && dec_buf <= sps.max_num_ref_frames) return 1;
            put_ue(&c, 0);
            put_ue(&c, sps.max_num_ref_frames);
        } else {
            full_restriction(&c, sps.max_num_ref_frames);
        }
    } else {
        /* The eight zeros switch off every optional VUI part before the restriction flag. */
        put_bits(&c, 0, 8);
        put_bits(&c, 1, 1);
        full_restriction(&c, sps.max_num_ref_frames);
    }
    if (!c.ok || !vntp_br_ok(&br)) return 0;

    /* the rest of the input up to and including its stop bit, then byte alignment */
    int32_t rest_start = total_bits - vntp_br_remaining(&br);
    /* The last 1 bit of the input is its stop bit; the zeros after it are alignment and are not
       copied. */
    int32_t stop = -1;
    for (int32_t i = total_bits - 1; i >= rest_start; i--)
        if (work[i / 8] & (0x80 >> (i % 8))) {
            stop = i;
            break;
        }
    if (stop < 0) {
        put_bits(&c, 1, 1); /* input lacked its stop bit */
    } else {
        for (int32_t i = rest_start; i <= stop; i++) put_bits(&c, (work[i / 8] >> (7 - i % 8)) & 1, 1);
    }
    size_t bo = 0, bi = 0;
    vntp_bw_get_offset(&bw, &bo, &bi);
    if (bi) put_bits(&c, 0, (int)(8 - bi));
    if (!c.ok) return 0;
    /* Read again because the padding completed the last byte, and bo must count it. */
    vntp_bw_get_offset(&bw, &bo, &bi);
    size_t np = vntp_write_rbsp(bits, bo, out, out_cap, *pos);
    if (np == SIZE_MAX) return 0;
    *pos = np;
    return 2;
}

int vntp_sps_vui_rewrite_outgoing(const uint8_t *au, size_t len, uint8_t *out, size_t out_cap)
{
    if (!au || !out || len == 0) return VNTP_ERR_INVALID;
    static const size_t kMax = 1024;
    vntp_nalu_span_s spans[1024];
    size_t n = vntp_annexb_find_nalus(au, len, spans, kMax);
    /* A full span array may mean that units were left out, so it is refused as well. */
    if (n == 0 || n >= kMax) return VNTP_ERR_INVALID;
    size_t w = 0;
    for (size_t i = 0; i < n; i++) {
        size_t off = spans[i].offset, sz = spans[i].size;
        if (sz == 0) continue;
        uint8_t type = au[off] & 0x1F;
        if (type == 9) continue;
        /* A zero byte ahead of the three-byte start code is kept as part of it. */
        size_t sc = (off >= 4 && au[off - 4] == 0) ? 4 : 3;
        if (sc > off) sc = off;
        if (type == 7) {
            if (out_cap - w < sc + 1) return VNTP_ERR_INVALID;
            /* The rewrite produces only the bytes after the NAL header, so start code and header
               go out first. Unless it returns 2, w goes back to start and the original unit is
               copied over them. */
            size_t start = w;
            memcpy(out + w, au + off - sc, sc + 1);
            size_t p = w + sc + 1;
            int r = vntp_sps_vui_rewrite(au + off + 1, sz - 1, NULL, out, out_cap, &p);
            if (r == 2) {
                w = p;
                continue;
            }
            w = start;
        }
        if (out_cap - w < sc + sz) return VNTP_ERR_INVALID;
        memcpy(out + w, au + off - sc, sc + sz);
        w += sc + sz;
    }
    return (int)w;
}
