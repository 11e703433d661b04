/*
 * Reads H.264 and H.265 sequence parameter sets, plus the leading ids of H.264 picture parameter
 * sets and slice headers. Each payload, without its NAL header, is first unescaped into the
 * caller's scratch and then read field by field through a bit reader. Fields that are not kept are
 * still read, since the position of every later field depends on them. Values are range checked
 * before they steer a loop, shift or subtraction, and vntp_br_ok tells at the end whether the
 * reads succeeded. Functions return 1 on success and 0 on failure, and a structure may be partly
 * filled after a 0. Scratch has to hold len bytes, as its size is not passed on.
 */
#include "recv/vntp_h26x_ps.h"

#include <stdlib.h>
#include <string.h>

/* ---------------- H.264 ---------------- */

static void sps_defaults(vntp_h264_sps_s *sps)
{
    memset(sps, 0, sizeof(*sps));
    /* Profiles that do not carry the field mean 4:2:0, so 1 has to be in place before parsing. */
    sps->chroma_format_idc = 1;
    sps->log2_max_frame_num = 4;
    sps->log2_max_pic_order_cnt_lsb = 4;
}

/* Moves the reader past one list without keeping it. Each delta changes a running value modulo
   256, and a result of 0 ends the coded deltas early: from the initial 8, a first delta of -8
   gives 0 and nothing more is read. */
static int skip_scaling_list(vntp_br_s *br, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size; j++) {
        int32_t delta = vntp_br_read_se(br);
        if (!vntp_br_ok(br) || delta < -128 || delta > 127) return 0;
        next = (last + delta + 256) % 256;
        if (next == 0) break;
        last = next;
    }
    return 1;
}

/* Starts at profile_idc and stops after the VUI flag. It does not reset sps, so the caller sets
   the defaults first; fields absent from the stream keep them. */
int vntp_sps_parse_up_to_vui(vntp_br_s *br, vntp_h264_sps_s *sps)
{
    if (!br || !sps) return 0;
    uint32_t profile = (uint32_t)vntp_br_read_bits(br, 8);
    vntp_br_consume_bits(br, 8); /* constraint flags */
    sps->profile_idc = profile;
    sps->level_idc = (uint32_t)vntp_br_read_bits(br, 8);
    sps->seq_parameter_set_id = vntp_br_read_ue(br);
    /* Only these profiles carry the chroma format, bit depths and scaling lists. For others the
       next field is already the frame number length. */
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138:
    case 139: case 134:
        sps->chroma_format_idc = vntp_br_read_ue(br);
        if (sps->chroma_format_idc > 3) return 0;
        if (sps->chroma_format_idc == 3) sps->separate_colour_plane_flag = vntp_br_read_bit(br);
        vntp_br_read_ue(br); /* bit_depth_luma_minus8 */
        vntp_br_read_ue(br); /* bit_depth_chroma_minus8 */
        vntp_br_consume_bits(br, 1);
        if (vntp_br_read_bit(br)) {
            /* The first six lists are 4x4 with 16 values and the rest 8x8 with 64; 4:4:4 has six
               of the latter instead of two. */
            int lists = sps->chroma_format_idc == 3 ? 12 : 8;
            for (int i = 0; i < lists; i++)
                if (vntp_br_read_bit(br) && !skip_scaling_list(br, i < 6 ? 16 : 64)) return 0;
        }
        break;
    default: break;
    }
    uint32_t v = vntp_br_read_ue(br);
    if (v >= 13) return 0;
    sps->log2_max_frame_num = v + 4;
    sps->pic_order_cnt_type = vntp_br_read_ue(br);
    if (sps->pic_order_cnt_type == 0) {
        v = vntp_br_read_ue(br);
        if (v > 12) return 0;
        sps->log2_max_pic_order_cnt_lsb = v + 4;
    } else if (sps->pic_order_cnt_type == 1) {
        sps->delta_pic_order_always_zero_flag = vntp_br_read_bit(br);
        vntp_br_read_se(br);
        vntp_br_read_se(br);
        uint32_t cycle = vntp_br_read_ue(br);
        /* Bounds the loop below, whose count comes from the stream. */
        if (cycle > 255) return 0; /* the syntax allows 0..255 */
        for (uint32_t i = 0; i < cycle; i++) {
            vntp_br_read_se(br);
            if (!vntp_br_ok(br)) return 0;
        }
    }
    sps->max_num_ref_frames = vntp_br_read_ue(br);
    vntp_br_consume_bits(br, 1);
    /* Sizes are counted in 16-sample macroblocks. 64-bit arithmetic keeps even the largest coded
       value from wrapping before the check near the end. */
    uint64_t w = ((uint64_t)vntp_br_read_ue(br) + 1) * 16;
    uint64_t map_units = (uint64_t)vntp_br_read_ue(br) + 1;
    sps->frame_mbs_only_flag = vntp_br_read_bit(br);
    if (!sps->frame_mbs_only_flag) vntp_br_consume_bits(br, 1);
    /* Without frame_mbs_only_flag a map unit covers two macroblock rows, hence the factor 2. For
       1080 lines: 68 units * 16 * 1 = 1088, cropped further down. */
    uint64_t h = map_units * 16 * (2 - sps->frame_mbs_only_flag);
    vntp_br_consume_bits(br, 1);
    if (vntp_br_read_bit(br)) {
        /* Each initialiser completes before the next one starts, so the offsets are read in stream
           order: left, right, top, bottom. */
        uint64_t l = vntp_br_read_ue(br), r = vntp_br_read_ue(br);
        uint64_t t = vntp_br_read_ue(br), b = vntp_br_read_ue(br);
        uint64_t cx, cy;
        /* Crop offsets count chroma units, or single luma samples when there is no subsampled
           chroma plane. Field coding doubles the vertical step. With 4:2:0 progressive, a bottom
           offset of 4 removes 4 * 2 = 8 lines, so 1088 becomes 1080. */
        if (sps->chroma_format_idc == 0 || sps->separate_colour_plane_flag) {
            cx = 1;
            cy = 2 - sps->frame_mbs_only_flag;
        } else {
            uint64_t sw = sps->chroma_format_idc == 3 ? 1 : 2;
            uint64_t sh = sps->chroma_format_idc == 1 ? 2 : 1;
            cx = sw;
            cy = sh * (2 - sps->frame_mbs_only_flag);
        }
        /* Comparing first keeps the unsigned subtractions from wrapping and also refuses a crop
           that leaves nothing. */
        if ((l + r) * cx >= w || (t + b) * cy >= h) return 0; /* crop past the picture */
        w -= (l + r) * cx;
        h -= (t + b) * cy;
    }
    if (w > 0xFFFFFFFFu || h > 0xFFFFFFFFu) return 0;
    sps->width = (uint32_t)w;
    sps->height = (uint32_t)h;
    sps->vui_parameters_present_flag = vntp_br_read_bit(br);
    return vntp_br_ok(br);
}

int vntp_sps_parse(const uint8_t *nal_payload, size_t len, uint8_t *scratch, vntp_h264_sps_s *sps)
{
    if (!nal_payload || !scratch || !sps) return 0;
    sps_defaults(sps);
    size_t n = vntp_parse_rbsp(nal_payload, len, scratch);
    vntp_br_s br;
    vntp_br_init(&br, scratch, n);
    return vntp_sps_parse_up_to_vui(&br, sps);
}

/* The size of the first SPS in an access unit that parses to a non-zero size (H.265 when hevc). */
static int first_sps_resolution(const uint8_t *au, size_t len, int hevc, uint32_t *w, uint32_t *h)
{
    if (!au || len == 0 || !w || !h) return 0;
    /* Only the first 64 NAL units are looked at. */
    vntp_nalu_span_s spans[64];
    size_t n = vntp_annexb_find_nalus(au, len, spans, 64);
    uint8_t scratch[1024];
    const size_t hdr = hevc ? 2 : 1;
    for (size_t i = 0; i < n; i++) {
        const uint8_t *nal = au + spans[i].offset;
        size_t sz = spans[i].size;
        /* Needs at least one payload byte, and the payload must fit in scratch because the
           unescaping is given no limit. */
        if (sz < hdr + 1 || sz > sizeof scratch + hdr) continue;
        /* H.265 keeps the type in bits 1 to 6, so SPS type 33 appears as 33 * 2 = 0x42 under the
           mask; H.264 keeps it in the low five bits, where SPS is 7. */
        if (hevc ? (nal[0] & 0x7E) != 0x42 : (nal[0] & 0x1F) != 7) continue;
        uint32_t sw = 0, sh = 0;
        if (hevc) {
            vntp_h265_sps_s sps;
            if (vntp_hevc_sps_parse(nal + hdr, sz - hdr, scratch, &sps)) {
                sw = sps.width;
                sh = sps.height;
            }
        } else {
            vntp_h264_sps_s sps;
            if (vntp_sps_parse(nal + hdr, sz - hdr, scratch, &sps)) {
                sw = sps.width;
                sh = sps.height;
            }
        }
        /* A set that failed to parse left both at 0, so the search moves on to the next one. */
        if (sw && sh) {
            *w = sw;
            *h = sh;
            return 1;
        }
    }
    return 0;
}

int vntp_sps_frame_resolution(const uint8_t *au, size_t len, uint32_t *w, uint32_t *h)
{
    return first_sps_resolution(au, len, 0, w, h);
}

/* Cheaper than a full SPS parse when only the id matters; id may be NULL to test readability
   alone. */
int vntp_sps_parse_id(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *id)
{
    if (!payload || !scratch) return 0;
    size_t n = vntp_parse_rbsp(payload, len, scratch);
    vntp_br_s br;
    vntp_br_init(&br, scratch, n);
    /* Profile, constraint flags and level take 8 bits each and stand before the id. */
    vntp_br_consume_bits(&br, 24);
    uint32_t v = vntp_br_read_ue(&br);
    if (!vntp_br_ok(&br)) return 0;
    if (id) *id = v;
    return 1;
}

/* The two ids are the first fields of a PPS, so nothing has to be skipped. Outputs are written
   only when both reads succeed, and either may be NULL. */
int vntp_pps_parse_ids(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *pps_id, uint32_t *sps_id)
{
    if (!payload || !scratch) return 0;
    size_t n = vntp_parse_rbsp(payload, len, scratch);
    vntp_br_s br;
    vntp_br_init(&br, scratch, n);
    uint32_t p = vntp_br_read_ue(&br), s = vntp_br_read_ue(&br);
    if (!vntp_br_ok(&br)) return 0;
    if (pps_id) *pps_id = p;
    if (sps_id) *sps_id = s;
    return 1;
}

/* Reads just the three leading Exp-Golomb fields, which need no parameter set to decode. Outputs
   are optional and stay untouched on failure. */
int vntp_slice_parse_hdr(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *first_mb,
                         uint32_t *slice_type, uint32_t *pps_id)
{
    if (!payload || !scratch) return 0;
    size_t n = vntp_parse_rbsp(payload, len, scratch);
    vntp_br_s br;
    vntp_br_init(&br, scratch, n);
    /* The declarators run left to right, which matches the stream order. */
    uint32_t a = vntp_br_read_ue(&br), b = vntp_br_read_ue(&br), c = vntp_br_read_ue(&br);
    if (!vntp_br_ok(&br)) return 0;
    if (first_mb) *first_mb = a;
    if (slice_type) *slice_type = b;
    if (pps_id) *pps_id = c;
    return 1;
}

int vntp_slice_parse_first_mb(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *first_mb)
{
    return vntp_slice_parse_hdr(payload, len, scratch, first_mb, NULL, NULL);
}

/* ---------------- H.265 ---------------- */

uint32_t vntp_hevc_nal_type(uint8_t byte0) { return (byte0 >> 1) & 0x3F; }

/* Reads the profile, tier and level block. Sub-layer entries are skipped, but their length depends
   on flags, so they must be walked to reach the next field. */
int vntp_hevc_parse_ptl(vntp_br_s *br, int profile_present, uint32_t max_sub_layers_minus1, vntp_h265_ptl_s *ptl)
{
    if (!br || max_sub_layers_minus1 > 7) return 0;
    vntp_h265_ptl_s tmp;
    /* Lets a caller that only needs to get past the block give NULL. */
    if (!ptl) ptl = &tmp;
    memset(ptl, 0, sizeof(*ptl));
    if (profile_present) {
        /* A non-zero profile space is refused, because the profile fields after it have a defined
           meaning only for 0. */
        if (vntp_br_read_bits(br, 2) != 0) return 0;
        vntp_br_consume_bits(br, 1);
        ptl->general_profile_idc = (uint32_t)vntp_br_read_bits(br, 5);
        if (ptl->general_profile_idc > 11) return 0;
        ptl->general_profile_compatibility_flags = (uint32_t)vntp_br_read_bits(br, 32);
        ptl->general_progressive_source_flag = vntp_br_read_bit(br);
        ptl->general_interlaced_source_flag = vntp_br_read_bit(br);
        if (ptl->general_interlaced_source_flag && !ptl->general_progressive_source_flag) return 0;
        ptl->general_non_packed_constraint_flag = vntp_br_read_bit(br);
        ptl->general_frame_only_constraint_flag = vntp_br_read_bit(br);
        /* These 7 + 1 + 36 bits complete the 88-bit profile part: 2 + 1 + 5 + 32 + 4 + 44. The
           level follows separately. */
        vntp_br_consume_bits(br, 7);
        ptl->general_constraint_bit8 = vntp_br_read_bit(br);
        vntp_br_consume_bits(br, 36);
    }
    ptl->general_level_idc = (uint32_t)vntp_br_read_bits(br, 8);
    /* All presence flags come before the first sub-layer's data, so they are collected here and
       applied afterwards. */
    uint32_t prof[8] = {0}, lev[8] = {0};
    for (uint32_t i = 0; i < max_sub_layers_minus1; i++) {
        prof[i] = vntp_br_read_bit(br);
        lev[i] = vntp_br_read_bit(br);
    }
    /* The flag pairs are padded to eight when there is any sub-layer: with 2 sub-layers, 2 pairs
       are read and 6 pairs, 12 bits, skipped. With none, there is no padding. */
    if (max_sub_layers_minus1 > 0)
        for (uint32_t i = max_sub_layers_minus1; i < 8; i++) vntp_br_consume_bits(br, 2);
    for (uint32_t i = 0; i < max_sub_layers_minus1; i++) {
        /* A sub-layer profile has the same 88 bits as the general one. */
        if (prof[i]) vntp_br_consume_bits(br, 88);
        if (lev[i]) vntp_br_consume_bits(br, 8);
    }
    return vntp_br_ok(br);
}

/* Checks and skips the lists; no value is kept. Returns 0 on a bad range or a failed read. */
int vntp_hevc_parse_scaling_list_data(vntp_br_s *br)
{
    if (!br) return 0;
    for (int size_id = 0; size_id < 4; size_id++) {
        /* The 32x32 size codes only matrices 0 and 3, hence the step of 3. */
        for (int matrix_id = 0; matrix_id < 6; matrix_id += size_id == 3 ? 3 : 1) {
            if (!vntp_br_read_bit(br)) {
                uint32_t d = vntp_br_read_ue(br);
                /* The delta points back to an earlier matrix of the same size. For 32x32 it counts
                   in steps of 3, so matrix 3 allows 0 or 1. */
                if (d > (uint32_t)(size_id == 3 ? matrix_id / 3 : matrix_id)) return 0;
            } else {
                /* Gives 16, 64, 256 and 1024, but at most 64 are coded; larger matrices are
                   upsampled and carry a separate DC value. */
                int coefs = 1 << (4 + (size_id << 1));
                if (coefs > 64) coefs = 64;
                if (size_id > 1) {
                    int32_t dc = vntp_br_read_se(br);
                    if (dc < -7 || dc > 247) return 0;
                }
                for (int i = 0; i < coefs; i++) {
                    int32_t c = vntp_br_read_se(br);
                    if (c < -128 || c > 127) return 0;
                }
            }
            if (!vntp_br_ok(br)) return 0;
        }
    }
    return vntp_br_ok(br);
}

/* Decodes one short-term reference set, either coded outright or predicted from an earlier set.
   sets must hold the idx sets already decoded. out may be &sets[idx], because the source index is
   always below idx and clearing out cannot harm it. */
int vntp_hevc_parse_st_ref_pic_set(uint32_t idx, uint32_t num_sets, const vntp_h265_st_rps_s *sets,
                                   uint32_t max_dec_pic_buffering_minus1, vntp_br_s *br, vntp_h265_st_rps_s *out)
{
    if (!br || !out) return 0;
    memset(out, 0, sizeof(*out));
    uint32_t inter = idx != 0 ? vntp_br_read_bit(br) : 0;
    if (inter) {
        if (!sets) return 0;
        uint32_t delta_idx_minus1 = 0;
        /* Only a set coded in a slice header has idx equal to num_sets, and only that one may
           choose its source. A set in the SPS uses the one just before it. */
        if (idx == num_sets) {
            delta_idx_minus1 = vntp_br_read_ue(br);
            /* Keeps ref_idx within 0 to idx - 1: for idx 3, a value of 2 selects set 0 and 3 is
               refused. */
            if (delta_idx_minus1 > idx - 1) return 0;
        }
        uint32_t ref_idx = idx - (delta_idx_minus1 + 1);
        uint32_t sign = vntp_br_read_bit(br);
        uint32_t abs_minus1 = vntp_br_read_ue(br);
        if (!vntp_br_ok(br) || abs_minus1 > 0x7FFF) return 0;
        /* The limit above keeps this within -32768 to 32768; sign 1 with abs_minus1 0 gives -1. */
        int32_t delta_rps = (1 - 2 * (int32_t)sign) * (int32_t)(abs_minus1 + 1);
        const vntp_h265_st_rps_s *ref = &sets[ref_idx];
        uint32_t nneg = ref->num_negative_pics, npos = ref->num_positive_pics;
        /* Together with the extra entry for the source picture itself, this limit fills at most
           the 65 places of used and use_delta. */
        if (nneg > 64 || npos > 64 || nneg + npos > 64) return 0;
        uint32_t total = nneg + npos;
        uint8_t used[65], use_delta[65];
        for (uint32_t j = 0; j <= total; j++) {
            used[j] = (uint8_t)vntp_br_read_bit(br);
            /* The second flag is coded only when the first is 0; a picture used by the current one
               is always kept. */
            use_delta[j] = used[j] ? 1 : (uint8_t)vntp_br_read_bit(br);
        }
        if (!vntp_br_ok(br)) return 0;
        uint32_t i = 0;
        /* Negative distances are built nearest first: source positives from the far end, then the
           source picture itself, then the source negatives. With s0 {-1,-3}, s1 {2}, delta_rps -3
           and every delta kept, this gives -1, then -3, then -4 and -6. A distance of 0 would be
           the current picture and lands in neither list. */
        for (int32_t j = (int32_t)npos - 1; j >= 0; j--) {
            int32_t d = ref->delta_poc_s1[j] + delta_rps;
            if (d < 0 && use_delta[nneg + j]) {
                /* Stops before index 64, since 64 source entries plus the source picture could
                   make 65. */
                if (i >= 64) return 0;
                out->delta_poc_s0[i] = d;
                out->used_by_curr_pic_s0[i++] = used[nneg + j];
            }
        }
        if (delta_rps < 0 && use_delta[total]) {
            if (i >= 64) return 0;
            out->delta_poc_s0[i] = delta_rps;
            out->used_by_curr_pic_s0[i++] = used[total];
        }
        for (uint32_t j = 0; j < nneg; j++) {
            int32_t d = ref->delta_poc_s0[j] + delta_rps;
            if (d < 0 && use_delta[j]) {
                if (i >= 64) return 0;
                out->delta_poc_s0[i] = d;
                out->used_by_curr_pic_s0[i++] = used[j];
            }
        }
        out->num_negative_pics = i;
        i = 0;
        /* Mirror image for positive distances: source negatives from the far end, the source
           picture, then source positives, again nearest first. The flags keep the source order, so
           positives sit at nneg + j. */
        for (int32_t j = (int32_t)nneg - 1; j >= 0; j--) {
            int32_t d = ref->delta_poc_s0[j] + delta_rps;
            if (d > 0 && use_delta[j]) {
                if (i >= 64) return 0;
                out->delta_poc_s1[i] = d;
                out->used_by_curr_pic_s1[i++] = used[j];
            }
        }
        if (delta_rps > 0 && use_delta[total]) {
            if (i >= 64) return 0;
            out->delta_poc_s1[i] = delta_rps;
            out->used_by_curr_pic_s1[i++] = used[total];
        }
        for (uint32_t j = 0; j < npos; j++) {
            int32_t d = ref->delta_poc_s1[j] + delta_rps;
            if (d > 0 && use_delta[nneg + j]) {
                if (i >= 64) return 0;
                out->delta_poc_s1[i] = d;
                out->used_by_curr_pic_s1[i++] = used[nneg + j];
            }
        }
        out->num_positive_pics = i;
    } else {
        out->num_negative_pics = vntp_br_read_ue(br);
        out->num_positive_pics = vntp_br_read_ue(br);
        /* The first count is checked before it is subtracted, otherwise the unsigned limit for the
           second could wrap. */
        if (!vntp_br_ok(br) || out->num_negative_pics > max_dec_pic_buffering_minus1 ||
            out->num_positive_pics > max_dec_pic_buffering_minus1 - out->num_negative_pics ||
            out->num_negative_pics > 64 || out->num_positive_pics > 64)
            return 0;
        int32_t prev = 0;
        for (uint32_t j = 0; j < out->num_negative_pics; j++) {
            uint32_t v = vntp_br_read_ue(br);
            if (v > 0x7FFF) return 0;
            /* Each value is the gap to the previous picture minus one, so coded 0 and 1 give -1
               and -3. */
            prev -= (int32_t)v + 1;
            out->delta_poc_s0[j] = prev;
            out->used_by_curr_pic_s0[j] = vntp_br_read_bit(br);
        }
        prev = 0;
        for (uint32_t j = 0; j < out->num_positive_pics; j++) {
            uint32_t v = vntp_br_read_ue(br);
            if (v > 0x7FFF) return 0;
            prev += (int32_t)v + 1;
            out->delta_poc_s1[j] = prev;
            out->used_by_curr_pic_s1[j] = vntp_br_read_bit(br);
        }
    }
    /* A predicted set gets its size only while being built, so the limit on buffered pictures is
       applied here. */
    if (out->num_negative_pics > max_dec_pic_buffering_minus1 ||
        out->num_positive_pics > max_dec_pic_buffering_minus1 - out->num_negative_pics)
        return 0;
    out->num_delta_pocs = out->num_negative_pics + out->num_positive_pics;
    return vntp_br_ok(br);
}

/* Parses the sets only to reach the fields after them. They are kept in a temporary array because
   a later set may be predicted from an earlier one. The buffering limits and
   sps_max_sub_layers_minus1 must already be filled in. */
int hevc_parse_st_rps_list(vntp_br_s *br, vntp_h265_sps_s *sps)
{
    if (!br || !sps) return 0;
    uint32_t n = sps->num_short_term_ref_pic_sets;
    if (n == 0) return 1;
    if (n > 64) return 0;
    vntp_h265_st_rps_s *sets = calloc(n, sizeof(*sets));
    if (!sets) return 0;
    uint32_t maxdec = sps->sps_max_dec_pic_buffering_minus1[sps->sps_max_sub_layers_minus1];
    int ok = 1;
    for (uint32_t i = 0; i < n && ok; i++) ok = vntp_hevc_parse_st_ref_pic_set(i, n, sets, maxdec, br, &sets[i]);
    free(sets);
    return ok;
}

/* Largest number of pictures the decoder buffer may hold: the smaller the picture against the
   level's maximum luma size, the more fit, up to 16. The level value is 30 times the level number.
   At level 93, profile 1, 1280x720 is 921600 samples, above three quarters of 983040, so 6;
   640x360 is below a quarter, so 16. */
static uint32_t max_dpb_size(uint32_t profile, uint32_t level, uint64_t pic)
{
    uint64_t ps;
    if (level <= 30) ps = 36864;
    else if (level < 61) ps = 122880;
    else if (level < 64) ps = 245760;
    else if (level < 91) ps = 552960;
    else if (level < 94) ps = 983040;
    else if (level < 124) ps = 2228224;
    else if (level < 157) ps = 8912896;
    else ps = 35651584;
    uint32_t buf = (profile >= 1 && profile <= 5) ? 6 : 7;
    if (pic <= ps / 4) return 16;
    if (pic <= ps / 2) return 2 * buf;
    if (pic <= 3 * ps / 4) return 4 * buf / 3;
    return buf;
}

static uint32_t min_u32(uint32_t a, uint32_t b) { return a < b ? a : b; }

/* Starts after the two-byte NAL header and ends at the temporal MVP flag; what follows is not
   read. Clears sps itself, so no defaults are needed beforehand. */
int vntp_hevc_sps_parse_rbsp(vntp_br_s *br, vntp_h265_sps_s *sps)
{
    if (!br || !sps) return 0;
    memset(sps, 0, sizeof(*sps));
    sps->sub_width_c = 1;
    sps->sub_height_c = 1;
    sps->sps_video_parameter_set_id = (uint32_t)vntp_br_read_bits(br, 4);
    sps->sps_max_sub_layers_minus1 = (uint32_t)vntp_br_read_bits(br, 3);
    /* Keeps the value usable as the index of the highest sub-layer in the arrays below. */
    if (sps->sps_max_sub_layers_minus1 >= 7) return 0;
    vntp_br_consume_bits(br, 1); /* sps_temporal_id_nesting_flag */
    vntp_h265_ptl_s ptl;
    if (!vntp_hevc_parse_ptl(br, 1, sps->sps_max_sub_layers_minus1, &ptl)) return 0;
    sps->general_profile_idc = ptl.general_profile_idc;
    sps->general_level_idc = ptl.general_level_idc;
    sps->sps_seq_parameter_set_id = vntp_br_read_ue(br);
    if (sps->sps_seq_parameter_set_id >= 16) return 0;
    sps->chroma_format_idc = vntp_br_read_ue(br);
    if (sps->chroma_format_idc >= 4) return 0;
    if (sps->chroma_format_idc == 3) sps->separate_colour_plane_flag = vntp_br_read_bit(br);
    uint32_t w = vntp_br_read_ue(br), h = vntp_br_read_ue(br);
    if (!vntp_br_ok(br) || w == 0 || h == 0) return 0;
    sps->pic_width_in_luma_samples = w;
    sps->pic_height_in_luma_samples = h;
    /* Worked out from the coded size before cropping, and needed below as the bound for the
       buffering values. */
    uint32_t dpb = max_dpb_size(ptl.general_profile_idc, ptl.general_level_idc, (uint64_t)w * h);
    /* Monochrome, 4:4:4 and separately coded planes keep the factor 1 set at the start. */
    if (!sps->separate_colour_plane_flag && sps->chroma_format_idc == 1) {
        sps->sub_width_c = 2;
        sps->sub_height_c = 2;
    } else if (!sps->separate_colour_plane_flag && sps->chroma_format_idc == 2) {
        sps->sub_width_c = 2;
        sps->sub_height_c = 1;
    }
    uint64_t cl = 0, cr = 0, ct = 0, cb = 0;
    sps->conformance_window_flag = vntp_br_read_bit(br);
    if (sps->conformance_window_flag) {
        cl = vntp_br_read_ue(br);
        cr = vntp_br_read_ue(br);
        ct = vntp_br_read_ue(br);
        cb = vntp_br_read_ue(br);
        /* Refuses a window that leaves no picture, so the subtraction at the end cannot wrap. The
           64-bit offsets keep the sums exact. */
        if (sps->sub_width_c * (cl + cr) >= w || sps->sub_height_c * (ct + cb) >= h) return 0;
    }
    sps->bit_depth_luma_minus8 = vntp_br_read_ue(br);
    /* The second read is the chroma bit depth, checked but not kept. */
    if (sps->bit_depth_luma_minus8 >= 9 || vntp_br_read_ue(br) >= 9) return 0;
    sps->log2_max_pic_order_cnt_lsb_minus4 = vntp_br_read_ue(br);
    if (sps->log2_max_pic_order_cnt_lsb_minus4 >= 13) return 0;
    uint32_t ordering = vntp_br_read_bit(br);
    uint32_t msl = sps->sps_max_sub_layers_minus1;
    uint32_t prev_dec = 0, prev_reorder = 0;
    /* Without per-layer information only the highest sub-layer's values are coded, so the loop
       runs once, for msl. */
    for (uint32_t i = ordering ? 0 : msl; i <= msl; i++) {
        uint32_t dec = vntp_br_read_ue(br), reorder = vntp_br_read_ue(br);
        vntp_br_read_ue(br); /* sps_max_latency_increase_plus1 */
        if (!vntp_br_ok(br) || dec > dpb - 1 || reorder > dec) return 0;
        /* Limits may only grow from one sub-layer to the next. */
        if (ordering && i > 0 && (dec < prev_dec || reorder < prev_reorder)) return 0;
        sps->sps_max_dec_pic_buffering_minus1[i] = dec;
        prev_dec = dec;
        prev_reorder = reorder;
    }
    /* Gives the lower sub-layers the single coded value, so that any index can be used later. */
    if (!ordering)
        for (uint32_t i = 0; i < msl; i++) sps->sps_max_dec_pic_buffering_minus1[i] = sps->sps_max_dec_pic_buffering_minus1[msl];
    sps->log2_min_luma_coding_block_size_minus3 = vntp_br_read_ue(br);
    if (sps->log2_min_luma_coding_block_size_minus3 >= 28) return 0;
    sps->log2_diff_max_min_luma_coding_block_size = vntp_br_read_ue(br);
    /* Added in 64 bits so that a huge coded difference cannot wrap below the limit. The cap of 30
       keeps the later shifts of 1u defined. */
    uint64_t ctb_log2 = (uint64_t)sps->log2_min_luma_coding_block_size_minus3 + 3 +
                        sps->log2_diff_max_min_luma_coding_block_size;
    if (ctb_log2 > 30) return 0;
    uint32_t min_cb_log2 = sps->log2_min_luma_coding_block_size_minus3 + 3;
    uint32_t min_cb = 1u << min_cb_log2;
    /* The coded size must be a whole number of minimum coding blocks: 1080 passes with 8 but not
       with 16, where 8 lines remain. */
    if (w % min_cb || h % min_cb) return 0;
    uint32_t ctb = (uint32_t)ctb_log2;
    uint32_t min_tb_minus2 = vntp_br_read_ue(br);
    /* Keeps the minimum transform block smaller than the minimum coding block: log2 sizes m + 2
       against at least m + 3. */
    if (min_tb_minus2 > sps->log2_min_luma_coding_block_size_minus3) return 0;
    uint32_t min_tb_log2 = min_tb_minus2 + 2;
    uint32_t diff_tb = vntp_br_read_ue(br);
    /* Transform blocks end at 32x32, log2 5. The first test guards the subtraction in the second. */
    if (min_u32(ctb, 5) < min_tb_log2 || diff_tb > min_u32(ctb, 5) - min_tb_log2) return 0;
    /* This and the next read are the inter and intra transform hierarchy depths, which share one
       limit. */
    if (vntp_br_read_ue(br) > ctb - min_tb_log2) return 0;
    if (vntp_br_read_ue(br) > ctb - min_tb_log2) return 0;
    /* The order of the && terms follows the syntax: the second flag exists only if the first is
       set, and list data only if both are. */
    if (vntp_br_read_bit(br) && vntp_br_read_bit(br) && !vntp_hevc_parse_scaling_list_data(br)) return 0;
    vntp_br_consume_bits(br, 1); /* amp_enabled_flag */
    sps->sample_adaptive_offset_enabled_flag = vntp_br_read_bit(br);
    if (vntp_br_read_bit(br)) { /* pcm_enabled_flag */
        /* Two 4-bit PCM sample depths. */
        vntp_br_consume_bits(br, 8);
        uint32_t pcm_min = vntp_br_read_ue(br);
        if (pcm_min > 2) return 0;
        uint32_t pcm_log2 = pcm_min + 3;
        /* PCM blocks must lie between the minimum coding block and the tree block, both capped at
           32x32; this also keeps the next subtraction from wrapping. */
        if (pcm_log2 < min_u32(min_cb_log2, 5) || pcm_log2 > min_u32(ctb, 5)) return 0;
        if (vntp_br_read_ue(br) > min_u32(ctb, 5) - pcm_log2) return 0;
        vntp_br_consume_bits(br, 1);
    }
    sps->num_short_term_ref_pic_sets = vntp_br_read_ue(br);
    if (!vntp_br_ok(br) || sps->num_short_term_ref_pic_sets > 64) return 0;
    /* Has to come after the buffering loop, whose values limit the size of each set. */
    if (!hevc_parse_st_rps_list(br, sps)) return 0;
    sps->long_term_ref_pics_present_flag = vntp_br_read_bit(br);
    if (sps->long_term_ref_pics_present_flag) {
        sps->num_long_term_ref_pics_sps = vntp_br_read_ue(br);
        if (sps->num_long_term_ref_pics_sps > 32) return 0;
        for (uint32_t i = 0; i < sps->num_long_term_ref_pics_sps; i++) {
            /* Each long-term entry is a picture order count of log2_max_pic_order_cnt_lsb bits,
               stored less 4, so its width depends on the field read earlier. */
            vntp_br_consume_bits(br, (int)sps->log2_max_pic_order_cnt_lsb_minus4 + 4);
            sps->used_by_curr_pic_lt_sps_flag[i] = vntp_br_read_bit(br);
        }
    }
    sps->sps_temporal_mvp_enabled_flag = vntp_br_read_bit(br);
    uint32_t ctb_size = 1u << ctb;
    /* Rounds up so that a partial tree block at the edge counts: with 64x64 blocks, 1920x1080
       gives 30 by 17. */
    sps->pic_width_in_ctbs = (uint32_t)(((uint64_t)w + ctb_size - 1) >> ctb);
    sps->pic_height_in_ctbs = (uint32_t)(((uint64_t)h + ctb_size - 1) >> ctb);
    sps->width = w;
    sps->height = h;
    /* width and height are the visible size, while the pic_ fields keep the coded one. A coded
       1088 with 4:2:0 and a bottom offset of 4 gives 1088 - 2 * 4 = 1080. */
    if (sps->conformance_window_flag) {
        sps->width = (uint32_t)(w - sps->sub_width_c * (cl + cr));
        sps->height = (uint32_t)(h - sps->sub_height_c * (ct + cb));
    }
    return vntp_br_ok(br);
}

int vntp_hevc_sps_parse(const uint8_t *nal_payload, size_t len, uint8_t *scratch, vntp_h265_sps_s *sps)
{
    if (!nal_payload || !scratch || !sps) return 0;
    size_t n = vntp_parse_rbsp(nal_payload, len, scratch);
    vntp_br_s br;
    vntp_br_init(&br, scratch, n);
    return vntp_hevc_sps_parse_rbsp(&br, sps);
}

/* Scans a whole access unit in Annex B form, not a single NAL unit. w and h are written only on
   success. */
int vntp_hevc_sps_frame_resolution(const uint8_t *au, size_t len, uint32_t *w, uint32_t *h)
{
    return first_sps_resolution(au, len, 1, w, h);
}
