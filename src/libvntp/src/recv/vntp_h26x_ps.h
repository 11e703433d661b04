/* H.264 and H.265 parameter-set parsers, resolution probes, SPS-PPS tracker and the
 * H.264 SPS VUI rewriter. */
#ifndef VNTP_RECV_H26X_PS_H
#define VNTP_RECV_H26X_PS_H

#include <stddef.h>
#include <stdint.h>

#include "util/vntp_bitstream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fields carry H.264 syntax element names. level_idc is ten times the level, so 31 means level
   3.1. frame_mbs_only_flag 0 allows field coding, where the coded height in map units counts
   double. */
typedef struct vntp_h264_sps_s {
    uint32_t width;
    uint32_t height;
    uint32_t delta_pic_order_always_zero_flag;
    /* 1 is 4:2:0. The bitstream codes separate_colour_plane_flag only when this is 3 (4:4:4). */
    uint32_t chroma_format_idc;
    uint32_t separate_colour_plane_flag;
    uint32_t frame_mbs_only_flag;
    uint32_t log2_max_frame_num;
    uint32_t log2_max_pic_order_cnt_lsb;
    uint32_t pic_order_cnt_type;
    uint32_t max_num_ref_frames;
    uint32_t vui_parameters_present_flag;
    uint32_t seq_parameter_set_id;
    /* kept for callers that look at profile and level */
    uint32_t profile_idc;
    uint32_t level_idc;
} vntp_h264_sps_s;

/* Elements named minusN hold the raw coded value, so N must be added before use:
   bit_depth_luma_minus8 of 2 means 10-bit video. */
typedef struct vntp_h265_sps_s {
    uint32_t sps_max_sub_layers_minus1;
    uint32_t chroma_format_idc;
    uint32_t separate_colour_plane_flag;
    uint32_t pic_width_in_luma_samples;
    uint32_t pic_height_in_luma_samples;
    uint32_t log2_max_pic_order_cnt_lsb_minus4;
    /* One entry per temporal sub-layer; sps_max_sub_layers_minus1 runs from 0 to 6, hence seven. */
    uint32_t sps_max_dec_pic_buffering_minus1[7];
    uint32_t log2_min_luma_coding_block_size_minus3;
    /* The CTB size is 1 << (min_minus3 + 3 + diff): values 0 and 3 give 64, and a 1920-wide
       picture is then 30 CTBs across. */
    uint32_t log2_diff_max_min_luma_coding_block_size;
    uint32_t bit_depth_luma_minus8;
    uint32_t pic_width_in_ctbs;
    uint32_t pic_height_in_ctbs;
    uint32_t width;
    uint32_t height;
    uint32_t sps_seq_parameter_set_id;
    uint32_t sps_video_parameter_set_id;
    uint32_t sample_adaptive_offset_enabled_flag;
    uint32_t num_short_term_ref_pic_sets;
    uint32_t long_term_ref_pics_present_flag;
    uint32_t num_long_term_ref_pics_sps;
    uint32_t used_by_curr_pic_lt_sps_flag[32];
    uint32_t sps_temporal_mvp_enabled_flag;
    uint32_t conformance_window_flag;
    /* Conformance window offsets count chroma units, so these factors turn them into luma samples:
       in 4:2:0 a bottom offset of 4 crops 8 rows, 1088 to 1080. */
    uint32_t sub_width_c;
    uint32_t sub_height_c;
    /* kept for callers that look at profile and level */
    uint32_t general_profile_idc;
    /* Thirty times the level, unlike H.264: 93 means level 3.1. */
    uint32_t general_level_idc;
} vntp_h265_sps_s;

typedef struct vntp_h265_ptl_s {
    uint32_t general_profile_idc;
    uint32_t general_level_idc;
    uint32_t general_profile_compatibility_flags;
    uint32_t general_progressive_source_flag;
    uint32_t general_interlaced_source_flag;
    uint32_t general_non_packed_constraint_flag;
    uint32_t general_frame_only_constraint_flag;
    uint32_t general_constraint_bit8;
} vntp_h265_ptl_s;

/* A short-term reference picture set: s0 holds pictures before the current one in output order, s1
   those after it. Only the first num_negative_pics and num_positive_pics entries are meaningful. */
typedef struct vntp_h265_st_rps_s {
    uint32_t num_negative_pics;
    uint32_t num_positive_pics;
    int32_t delta_poc_s0[64];
    uint32_t used_by_curr_pic_s0[64];
    int32_t delta_poc_s1[64];
    uint32_t used_by_curr_pic_s1[64];
    uint32_t num_delta_pocs;
} vntp_h265_st_rps_s;

/* The arrays cover the full H.264 id ranges, SPS 0 to 31 and PPS 0 to 255. A slice names only its
   PPS, so pps_sps_id is needed to get from there to the SPS. */
typedef struct vntp_spspps_tracker_s {
    uint8_t sps_seen[32];
    uint8_t pps_seen[256];
    uint8_t pps_sps_id[256];
    uint8_t sps_fail_open;
    uint8_t pps_fail_open;
    uint16_t logged_pps;
    uint16_t logged_sps;
} vntp_spspps_tracker_s;

int vntp_sps_parse_up_to_vui(vntp_br_s *br, vntp_h264_sps_s *sps);
int vntp_sps_parse(const uint8_t *nal_payload, size_t len, uint8_t *scratch, vntp_h264_sps_s *sps);
int vntp_sps_frame_resolution(const uint8_t *au, size_t len, uint32_t *w, uint32_t *h);
int vntp_sps_parse_id(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *id);
int vntp_pps_parse_ids(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *pps_id, uint32_t *sps_id);
/* These are the first three fields of an H.264 slice header, so they can be read without knowing
   the active SPS. */
int vntp_slice_parse_hdr(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *first_mb,
                         uint32_t *slice_type, uint32_t *pps_id);
int vntp_slice_parse_first_mb(const uint8_t *payload, size_t len, uint8_t *scratch, uint32_t *first_mb);

/* The type sits in bits 1 to 6 of the first header byte: 0x42 is type 33, an SPS. */
uint32_t vntp_hevc_nal_type(uint8_t byte0);
/* Sub-layer data follows the general fields, so the sub-layer count is needed to reach the next
   SPS element. */
int vntp_hevc_parse_ptl(vntp_br_s *br, int profile_present, uint32_t max_sub_layers_minus1, vntp_h265_ptl_s *ptl);
int vntp_hevc_parse_scaling_list_data(vntp_br_s *br);
/* A set may be coded as a difference from an earlier one, so the sets before idx must already be
   filled in. */
int vntp_hevc_parse_st_ref_pic_set(uint32_t idx, uint32_t num_sets, const vntp_h265_st_rps_s *sets,
                                   uint32_t max_dec_pic_buffering_minus1, vntp_br_s *br, vntp_h265_st_rps_s *out);
int hevc_parse_st_rps_list(vntp_br_s *br, vntp_h265_sps_s *sps);
int vntp_hevc_sps_parse_rbsp(vntp_br_s *br, vntp_h265_sps_s *sps);
int vntp_hevc_sps_parse(const uint8_t *nal_payload, size_t len, uint8_t *scratch, vntp_h265_sps_s *sps);
int vntp_hevc_sps_frame_resolution(const uint8_t *au, size_t len, uint32_t *w, uint32_t *h);

void vntp_spspps_tracker_init(vntp_spspps_tracker_s *t);
int vntp_spspps_tracker_check(vntp_spspps_tracker_s *t, const uint8_t *payload, size_t len, int check_idr);

int vntp_sps_vui_rewrite(const uint8_t *sps_payload, size_t len, vntp_h264_sps_s *sps, uint8_t *out,
                         size_t out_cap, size_t *pos);
int vntp_sps_vui_rewrite_outgoing(const uint8_t *au, size_t len, uint8_t *out, size_t out_cap);

#ifdef __cplusplus
}
#endif

#endif
