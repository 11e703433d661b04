// H.264/H.265 parameter sets against ffprobe and FFmpeg's trace_headers on real streams;
// the SPS-PPS tracker and the outgoing SPS rewrite.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "vntp_tools.h"

extern "C" {
#include "core/vntp_log.h"
#include "recv/vntp_h26x_ps.h"
}

using Bytes = std::vector<uint8_t>;
using vntp_test::fixture;

namespace {
// Takes int literals so that byte lists need no casts.
Bytes B(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// Reads the key=value lines ffprobe prints for the first video stream, split at the first equals
// sign; section lines without one are skipped. If ffprobe fails the map stays empty, and the
// string comparisons in the tests then fail on an empty value.
std::map<std::string, std::string> ffprobeStream(const std::string &path)
{
    std::map<std::string, std::string> kv;
    std::string out = vntp_test::run(std::string(VNTP_FFPROBE) + " -v error -select_streams v:0 -show_streams '" + path + "'");
    for (auto &l : vntp_test::lines(out)) {
        size_t eq = l.find('=');
        if (eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
    }
    return kv;
}

// Fields of the first SPS as FFmpeg's trace_headers prints them (name -> value).
std::map<std::string, long long> traceSps(const std::string &path)
{
    std::map<std::string, long long> f;
    std::string out = vntp_test::run(std::string(VNTP_FFMPEG) + " -v trace -i '" + path +
                                     "' -c copy -bsf:v trace_headers -f null - 2>&1");
    // Set while the lines belong to an SPS. Lines without " = " are headings: one naming the
    // Sequence Parameter Set starts the collection, and the next heading of any kind ends it, so a
    // later SPS cannot overwrite the first.
    bool in = false;
    for (auto &l : vntp_test::lines(out)) {
        size_t b = l.find("[trace_headers @");
        if (b == std::string::npos) continue;
        // Cuts off everything up to the closing bracket of the log prefix, which leaves the bit
        // position, the name, the coded bits and the value.
        std::string rest = l.substr(l.find("] ", b) + 2);
        if (rest.find(" = ") == std::string::npos) {
            if (in) break;
            in = rest.find("Sequence Parameter Set") != std::string::npos;
            continue;
        }
        if (!in) continue;
        std::istringstream is(rest);
        std::string pos, name;
        is >> pos >> name;
        // Takes the number after the last " = ". A line "8 profile_idc 01100100 = 100" gives
        // f["profile_idc"] = 100 and f["@profile_idc"] = 8.
        f[name] = std::stoll(rest.substr(rest.rfind(" = ") + 3));
        // The bit position is kept under the name with an @ in front; withoutVui needs it to find
        // where to cut.
        f["@" + name] = std::stoll(pos);
    }
    return f;
}

// The first NAL unit of the given type in an Annex-B stream (header included).
Bytes firstNal(const Bytes &s, bool hevc, int type)
{
    // Looks at the first 256 units at most; a span starts at the NAL header, after the start code.
    vntp_nalu_span_s spans[256];
    size_t n = vntp_annexb_find_nalus(s.data(), s.size(), spans, 256);
    for (size_t i = 0; i < n; i++) {
        uint8_t b = s[spans[i].offset];
        // H.265 keeps the type in bits 1 to 6 of the first header byte, H.264 in the low five
        // bits: 0x42 gives 33 and 0x67 gives 7, the SPS types of the two codecs.
        int t = hevc ? (b >> 1) & 0x3F : b & 0x1F;
        if (t == type) return Bytes(s.begin() + spans[i].offset, s.begin() + spans[i].offset + spans[i].size);
    }
    // An empty result means the type was not found, so callers check the size before skipping the
    // header.
    return {};
}

// Turns the profile name printed by ffprobe back into the number in the SPS. Both Baseline names
// map to 66, as they differ in a constraint flag and not in profile_idc. An unknown name gives 0,
// which matches none of the listed profiles.
uint32_t h264ProfileIdc(const std::string &name)
{
    static const std::map<std::string, uint32_t> m = {{"Baseline", 66}, {"Constrained Baseline", 66}, {"Main", 77},
                                                      {"High", 100},    {"High 10", 110},             {"High 4:2:2", 122},
                                                      {"High 4:4:4 Predictive", 244}};
    auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
}

// The same lookup for H.265, whose profile numbers are a separate series; here too 0 stands for an
// unknown name.
uint32_t hevcProfileIdc(const std::string &name)
{
    static const std::map<std::string, uint32_t> m = {{"Main", 1}, {"Main 10", 2}, {"Main Still Picture", 3}, {"Rext", 4}};
    auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
}
} // namespace

class VntpH264Sps : public ::testing::TestWithParam<const char *> {};

// Checks one fixture against two references: ffprobe for the cropped size, profile and level, and
// trace_headers for the individual syntax fields.
TEST_P(VntpH264Sps, MatchesFfprobeAndTraceHeaders)
{
    const std::string path = fixture(GetParam());
    Bytes s = vntp_test::readFile(path);
    ASSERT_FALSE(s.empty());
    auto probe = ffprobeStream(path);
    uint32_t w = 0, h = 0;
    // This call takes the whole Annex-B stream and finds the SPS itself, while vntp_sps_parse
    // below wants a single payload without its NAL header.
    ASSERT_EQ(vntp_sps_frame_resolution(s.data(), s.size(), &w, &h), 1);
    EXPECT_EQ(std::to_string(w), probe["width"]);
    EXPECT_EQ(std::to_string(h), probe["height"]);

    Bytes nal = firstNal(s, false, 7);
    ASSERT_GT(nal.size(), 4u);
    // The parser gets no length for the scratch buffer, so it is made as large as the whole NAL
    // unit.
    Bytes scratch(nal.size());
    vntp_h264_sps_s sps;
    ASSERT_EQ(vntp_sps_parse(nal.data() + 1, nal.size() - 1, scratch.data(), &sps), 1);
    EXPECT_EQ(sps.profile_idc, h264ProfileIdc(probe["profile"])) << probe["profile"];
    EXPECT_EQ(std::to_string(sps.level_idc), probe["level"]);

    auto t = traceSps(path);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(sps.seq_parameter_set_id, t["seq_parameter_set_id"]);
    // Only the higher profiles code chroma_format_idc. When it is absent the standard infers 1,
    // which is 4:2:0, and the parser must report that.
    EXPECT_EQ(sps.chroma_format_idc, t.count("chroma_format_idc") ? t["chroma_format_idc"] : 1);
    // The parser stores the final value, the trace the coded one: a coded 0 means 4.
    EXPECT_EQ(sps.log2_max_frame_num, t["log2_max_frame_num_minus4"] + 4);
    EXPECT_EQ(sps.pic_order_cnt_type, t["pic_order_cnt_type"]);
    // The field is coded only for picture order count type 0; for other types the trace has
    // nothing to compare with.
    if (sps.pic_order_cnt_type == 0) {
        EXPECT_EQ(sps.log2_max_pic_order_cnt_lsb, t["log2_max_pic_order_cnt_lsb_minus4"] + 4);
    }
    EXPECT_EQ(sps.max_num_ref_frames, t["max_num_ref_frames"]);
    EXPECT_EQ(sps.frame_mbs_only_flag, t["frame_mbs_only_flag"]);
    EXPECT_EQ(sps.vui_parameters_present_flag, t["vui_parameters_present_flag"]);

    // SPS ids end at 31, so 99 shows whether the parser really wrote the output.
    uint32_t id = 99;
    EXPECT_EQ(vntp_sps_parse_id(nal.data() + 1, nal.size() - 1, scratch.data(), &id), 1);
    EXPECT_EQ(id, sps.seq_parameter_set_id);
    Bytes pps = firstNal(s, false, 8);
    uint32_t pid = 99, sid = 99;
    ASSERT_EQ(vntp_pps_parse_ids(pps.data() + 1, pps.size() - 1, scratch.data(), &pid, &sid), 1);
    // The PPS must refer to the SPS parsed above, which ties the two parsers together.
    EXPECT_EQ(sid, sps.seq_parameter_set_id);
}

INSTANTIATE_TEST_SUITE_P(Streams, VntpH264Sps,
                         ::testing::Values("sps_1080p.h264", "sps_interlaced.h264", "sps_422.h264", "sps_444.h264",
                                           "sps_gray.h264", "sps_baseline.h264", "gst_h264.h264", "ff_h264.h264"));

class VntpH265Sps : public ::testing::TestWithParam<const char *> {};

// The H.265 counterpart of the test above, with the names of the raw syntax fields kept, so most
// comparisons need no offset.
TEST_P(VntpH265Sps, MatchesFfprobeAndTraceHeaders)
{
    const std::string path = fixture(GetParam());
    Bytes s = vntp_test::readFile(path);
    ASSERT_FALSE(s.empty());
    auto probe = ffprobeStream(path);
    uint32_t w = 0, h = 0;
    ASSERT_EQ(vntp_hevc_sps_frame_resolution(s.data(), s.size(), &w, &h), 1);
    EXPECT_EQ(std::to_string(w), probe["width"]);
    EXPECT_EQ(std::to_string(h), probe["height"]);

    Bytes nal = firstNal(s, true, 33);
    ASSERT_GT(nal.size(), 4u);
    Bytes scratch(nal.size());
    vntp_h265_sps_s sps;
    // The H.265 NAL header is two bytes long, hence the offset of 2 where H.264 has 1.
    ASSERT_EQ(vntp_hevc_sps_parse(nal.data() + 2, nal.size() - 2, scratch.data(), &sps), 1);
    EXPECT_EQ(sps.general_profile_idc, hevcProfileIdc(probe["profile"])) << probe["profile"];
    EXPECT_EQ(std::to_string(sps.general_level_idc), probe["level"]);

    auto t = traceSps(path);
    ASSERT_FALSE(t.empty());
    // Indexing the map with a missing name would insert a 0 and could match a field that is 0, so
    // each name must be present before the comparisons.
    for (const char *k : {"sps_max_sub_layers_minus1", "chroma_format_idc", "pic_width_in_luma_samples",
                          "pic_height_in_luma_samples", "conformance_window_flag", "bit_depth_luma_minus8",
                          "log2_max_pic_order_cnt_lsb_minus4", "log2_min_luma_coding_block_size_minus3",
                          "log2_diff_max_min_luma_coding_block_size", "sample_adaptive_offset_enabled_flag",
                          "num_short_term_ref_pic_sets", "long_term_ref_pics_present_flag",
                          "sps_temporal_mvp_enabled_flag", "sps_seq_parameter_set_id"}) {
        ASSERT_TRUE(t.count(k)) << k;
    }
    EXPECT_EQ(sps.sps_max_sub_layers_minus1, t["sps_max_sub_layers_minus1"]);
    EXPECT_EQ(sps.chroma_format_idc, t["chroma_format_idc"]);
    EXPECT_EQ(sps.pic_width_in_luma_samples, t["pic_width_in_luma_samples"]);
    EXPECT_EQ(sps.pic_height_in_luma_samples, t["pic_height_in_luma_samples"]);
    EXPECT_EQ(sps.conformance_window_flag, t["conformance_window_flag"]);
    EXPECT_EQ(sps.bit_depth_luma_minus8, t["bit_depth_luma_minus8"]);
    EXPECT_EQ(sps.log2_max_pic_order_cnt_lsb_minus4, t["log2_max_pic_order_cnt_lsb_minus4"]);
    EXPECT_EQ(sps.log2_min_luma_coding_block_size_minus3, t["log2_min_luma_coding_block_size_minus3"]);
    EXPECT_EQ(sps.log2_diff_max_min_luma_coding_block_size, t["log2_diff_max_min_luma_coding_block_size"]);
    EXPECT_EQ(sps.sample_adaptive_offset_enabled_flag, t["sample_adaptive_offset_enabled_flag"]);
    EXPECT_EQ(sps.num_short_term_ref_pic_sets, t["num_short_term_ref_pic_sets"]);
    EXPECT_EQ(sps.long_term_ref_pics_present_flag, t["long_term_ref_pics_present_flag"]);
    EXPECT_EQ(sps.sps_temporal_mvp_enabled_flag, t["sps_temporal_mvp_enabled_flag"]);
    EXPECT_EQ(sps.sps_seq_parameter_set_id, t["sps_seq_parameter_set_id"]);
    // The entry of the highest sub-layer is the one an SPS always codes, even when it leaves out
    // those of the lower ones. The trace puts the index in the name, as in
    // sps_max_dec_pic_buffering_minus1[0].
    const uint32_t msl = sps.sps_max_sub_layers_minus1;
    EXPECT_EQ(sps.sps_max_dec_pic_buffering_minus1[msl],
              t["sps_max_dec_pic_buffering_minus1[" + std::to_string(msl) + "]"]);
}

INSTANTIATE_TEST_SUITE_P(Streams, VntpH265Sps,
                         ::testing::Values("sps_1080p.h265", "sps_422.h265", "sps_scaling.h265",
                                           "sps_scaling_data.h265", "gst_h265.h265"));

namespace {
// Builds a bit string for the parser tests. The calls return the object itself, so the fields can
// be chained in the order of the syntax table. The buffer starts zeroed, which leaves the unused
// bits of the last byte at 0.
struct Bits {
    uint8_t buf[128] = {};
    vntp_bw_s bw;
    Bits() { vntp_bw_init(&bw, buf, sizeof buf); }
    // Appends v as a fixed field of n bits; the value comes before the width.
    Bits &u(uint64_t v, int n)
    {
        vntp_bw_write_bits(&bw, v, n);
        return *this;
    }
    // Appends v as an unsigned Exp-Golomb code: 0 is the single bit 1, and 1 is 010.
    Bits &ue(uint32_t v)
    {
        vntp_bw_write_ue(&bw, v);
        return *this;
    }
    // Bytes in use, counting a partly filled last one: 13 bits are one byte and 5 bits, so the
    // size is 2.
    size_t size() const
    {
        size_t b = 0, r = 0;
        vntp_bw_get_offset(&bw, &b, &r);
        return b + (r ? 1 : 0);
    }
};

// A High-profile 4:2:0 SPS of 120 macroblocks across.
Bits h264Sps(uint32_t map_units_minus1, bool frame_mbs_only, uint32_t crop_bottom)
{
    // There is no NAL header, as vntp_sps_parse expects the bytes after it.
    Bits b;
    b.u(100, 8).u(0, 8).u(40, 8).ue(0);    // profile, constraints, level, id
    b.ue(1).ue(0).ue(0).u(0, 1).u(0, 1); // chroma 4:2:0, bit depths, bypass, no scaling matrix
    b.ue(0).ue(0).ue(0);                 // log2_max_frame_num_minus4, poc type 0, lsb_minus4
    // Four reference frames, no gaps in frame_num, then the width: 119 + 1 macroblocks of 16 make
    // 1920.
    b.ue(4).u(0, 1).ue(119).ue(map_units_minus1).u(frame_mbs_only, 1);
    // mb_adaptive_frame_field_flag exists only when frame_mbs_only_flag is 0; leaving it out would
    // shift all fields after it by one bit.
    if (!frame_mbs_only) b.u(0, 1);
    // Direct 8x8 inference, then cropping with only the bottom offset set, no VUI, and the stop
    // bit.
    b.u(1, 1).u(1, 1).ue(0).ue(0).ue(0).ue(crop_bottom).u(0, 1).u(1, 1);
    return b;
}
} // namespace

TEST(VntpSpsParse, CroppingOfProgressiveAndInterlacedSps)
{
    struct Case {
        uint32_t units;
        bool progressive;
        uint32_t crop;
    } cases[] = {{67, true, 4}, {33, false, 2}};
    // Both cases code 1088 lines and crop 8. Progressive: 68 units of 16 lines, and a crop step of
    // 2 lines taken 4 times. Interlaced: 34 units that count double, and a crop step of 4 lines
    // taken twice.
    for (auto c : cases) {
        Bits b = h264Sps(c.units, c.progressive, c.crop);
        uint8_t scratch[128];
        vntp_h264_sps_s sps;
        ASSERT_EQ(vntp_sps_parse(b.buf, b.size(), scratch, &sps), 1);
        EXPECT_EQ(sps.width, 1920u);
        EXPECT_EQ(sps.height, 1080u);
        EXPECT_EQ(sps.frame_mbs_only_flag, c.progressive ? 1u : 0u);
        EXPECT_EQ(sps.max_num_ref_frames, 4u);
    }
}

TEST(VntpHevcRps, ExplicitAndPredictedSets)
{
    // set 0: S0 = -1, -3; S1 = +2. Set 1 predicted from it with deltaRps = -1, all used.
    Bits b;
    // Two negative pictures and one positive. The deltas are coded minus one and add up from the
    // previous picture: 0 gives -1, then 1 gives -1 - 2 = -3; on the positive side 1 gives +2.
    // Each is followed by its used flag.
    b.ue(2).ue(1).ue(0).u(1, 1).ue(1).u(1, 1).ue(1).u(1, 1);
    // Prediction flag, negative sign and magnitude 0 + 1 give deltaRps = -1. Four used flags
    // follow: one for each of the three pictures of set 0 and one for the reference itself.
    b.u(1, 1).u(1, 1).ue(0).u(1, 1).u(1, 1).u(1, 1).u(1, 1);
    vntp_br_s br;
    vntp_br_init(&br, b.buf, b.size());
    vntp_h265_st_rps_s sets[2];
    // Set 0 must be parsed first: set 1 is derived from sets[0], and the reader has to stand at
    // the end of set 0.
    ASSERT_EQ(vntp_hevc_parse_st_ref_pic_set(0, 2, sets, 4, &br, &sets[0]), 1);
    EXPECT_EQ(sets[0].num_negative_pics, 2u);
    EXPECT_EQ(sets[0].delta_poc_s0[1], -3);
    EXPECT_EQ(sets[0].delta_poc_s1[0], 2);
    ASSERT_EQ(vntp_hevc_parse_st_ref_pic_set(1, 2, sets, 4, &br, &sets[1]), 1);
    // Adding -1 to the deltas of set 0 turns -1, -3 and +2 into -2, -4 and +1, and deltaRps itself
    // adds -1. That makes three negative pictures and one positive, sorted by distance. Four
    // pictures with a limit of 4 are still accepted.
    EXPECT_EQ(sets[1].num_negative_pics, 3u);
    EXPECT_EQ(sets[1].num_positive_pics, 1u);
    EXPECT_EQ(sets[1].num_delta_pocs, 4u);
    EXPECT_EQ(sets[1].delta_poc_s0[0], -1);
    EXPECT_EQ(sets[1].delta_poc_s0[1], -2);
    EXPECT_EQ(sets[1].delta_poc_s0[2], -4);
    EXPECT_EQ(sets[1].delta_poc_s1[0], 1);
    // more pictures than the decoded picture buffer holds
    vntp_br_init(&br, b.buf, b.size());
    // The same bits from the start, now with a limit of 2: the three pictures of set 0 are too
    // many.
    EXPECT_EQ(vntp_hevc_parse_st_ref_pic_set(0, 2, sets, 2, &br, &sets[0]), 0);
}

TEST(VntpSpsParse, MalformedSpsFailsWithoutOverrun)
{
    Bytes s = vntp_test::readFile(fixture("sps_1080p.h264"));
    Bytes nal = firstNal(s, false, 7);
    ASSERT_FALSE(nal.empty());
    Bytes scratch(nal.size());
    vntp_h264_sps_s sps;
    // every truncation either fails or parses within the bytes given
    for (size_t n = 0; n < nal.size() - 1; n++) {
        // Each prefix is copied into a vector of its own, so a read beyond n bytes leaves the data
        // and a memory checker can catch it. The result is not checked, as a cut near the end may
        // still leave enough to parse.
        Bytes cut(nal.begin() + 1, nal.begin() + 1 + long(n));
        vntp_sps_parse(cut.data(), cut.size(), scratch.data(), &sps);
    }
    // Three bytes hold only profile, constraint flags and level, so the SPS id is missing.
    EXPECT_EQ(vntp_sps_parse(nal.data() + 1, 3, scratch.data(), &sps), 0);
    // pic_order_cnt_type 1 with an absurd cycle length is refused at once
    vntp_bw_s bw;
    uint8_t buf[32] = {};
    vntp_bw_init(&bw, buf, sizeof buf);
    // Profile 66 has no chroma fields, so the SPS id follows directly after the level.
    vntp_bw_write_bits(&bw, 66, 8);
    vntp_bw_write_bits(&bw, 0, 8);
    vntp_bw_write_bits(&bw, 30, 8);
    vntp_bw_write_ue(&bw, 0);       // sps id
    vntp_bw_write_ue(&bw, 0);       // log2_max_frame_num_minus4
    vntp_bw_write_ue(&bw, 1);       // poc type 1
    vntp_bw_write_bits(&bw, 0, 1);  // delta_pic_order_always_zero_flag
    vntp_bw_write_ue(&bw, 0);       // offset_for_non_ref_pic (se 0)
    vntp_bw_write_ue(&bw, 0);       // offset_for_top_to_bottom_field
    // The standard allows at most 255 here.
    vntp_bw_write_ue(&bw, 100000);  // num_ref_frames_in_pic_order_cnt_cycle
    // Every 1 bit reads as a valid offset of 0, so well-formed entries do follow the count.
    vntp_bw_write_bits(&bw, ~0ull, 64);
    Bytes sc(sizeof buf);
    EXPECT_EQ(vntp_sps_parse(buf, sizeof buf, sc.data(), &sps), 0);
    Bytes h = vntp_test::readFile(fixture("sps_scaling.h265"));
    Bytes hn = firstNal(h, true, 33);
    vntp_h265_sps_s hs;
    Bytes hsc(hn.size());
    // The same truncation for H.265, here by passing a shorter length over the same buffer.
    for (size_t n = 0; n < hn.size() - 2; n++) vntp_hevc_sps_parse(hn.data() + 2, n, hsc.data(), &hs);
    // One byte of ids and 12 bytes of profile and level come first, so 10 bytes end inside the
    // profile data.
    EXPECT_EQ(vntp_hevc_sps_parse(hn.data() + 2, 10, hsc.data(), &hs), 0);
    EXPECT_EQ(vntp_hevc_nal_type(0x42), 33u);
}

namespace {
// H.264 NAL units built with the bit writer.
Bytes nalBits(uint8_t header, std::initializer_list<std::pair<int, uint64_t>> fields)
{
    // Each field is a pair of width and value; a negative width selects an Exp-Golomb code. The
    // fields and the stop bit must fit in 64 bytes.
    uint8_t buf[64] = {};
    vntp_bw_s bw;
    vntp_bw_init(&bw, buf, sizeof buf);
    for (auto [n, v] : fields) {
        if (n < 0) {
            vntp_bw_write_ue(&bw, uint32_t(v));
        } else {
            vntp_bw_write_bits(&bw, v, n);
        }
    }
    vntp_bw_write_bits(&bw, 1, 1);
    size_t bytes = 0, bits = 0;
    vntp_bw_get_offset(&bw, &bytes, &bits);
    // Rounds up to whole bytes, then puts the header in front, so the bit writer deals with the
    // payload alone.
    Bytes out(buf, buf + bytes + (bits ? 1 : 0));
    out.insert(out.begin(), header);
    return out;
}
// Stands in for the width of a field in nalBits that is Exp-Golomb coded.
constexpr int UE = -1;
// Profile 66, level 30 and the id, followed by just three more fields. It stops well short of a
// full SPS, as the tracker tests only need the id to be readable.
Bytes sps(uint32_t id) { return nalBits(0x67, {{8, 66}, {8, 0}, {8, 30}, {UE, id}, {UE, 0}, {UE, 0}, {UE, 0}}); }
// Only the two ids that link a PPS to its SPS.
Bytes pps(uint32_t id, uint32_t sps_id) { return nalBits(0x68, {{UE, id}, {UE, sps_id}}); }
Bytes idr(uint32_t first_mb, uint32_t pps_id) { return nalBits(0x65, {{UE, first_mb}, {UE, 7}, {UE, pps_id}}); }
// Turns a whole unit into the first FU-A fragment. The header byte is replaced by the FU header
// and the indicator goes in front: 0x65 becomes 0x7C 0x85.
Bytes fuStart(const Bytes &nal)
{
    Bytes fu(nal);
    fu[0] = uint8_t(0x80 | (nal[0] & 0x1F));
    fu.insert(fu.begin(), uint8_t((nal[0] & 0xE0) | 28));
    return fu;
}

int logLines = 0;
} // namespace

// Feeds packets to one tracker in sequence, so each expectation depends on the parameter sets sent
// before it. The results are 0 to let a packet pass, 1 for a frame start whose parameter sets are
// missing, and 2 for a malformed aggregate.
TEST(VntpSpsPpsTracker, GateCases)
{
    vntp_spspps_tracker_s t;
    vntp_spspps_tracker_init(&t);
    vntp_log_set_level(-1); // keep the warnings off the test output
    // idr tells the tracker whether the packet may start a key frame; inside the lambda the
    // parameter hides the builder of the same name.
    auto check = [&](const Bytes &p, int idr = 1) { return vntp_spspps_tracker_check(&t, p.data(), p.size(), idr); };

    EXPECT_EQ(check(idr(0, 0)), 1);
    // Holds the last reported PPS id plus one: id 0 gives 1 here, and id 3 gives 4 below.
    EXPECT_EQ(t.logged_pps, 1);
    // The slice header must be found behind the two FU bytes as well.
    EXPECT_EQ(check(fuStart(idr(0, 0))), 1);
    EXPECT_EQ(check(idr(0, 3)), 1);
    EXPECT_EQ(t.logged_pps, 4);
    EXPECT_EQ(check(idr(5, 0)), 0); // second slice
    EXPECT_EQ(check(idr(0, 0), 0), 0); // not a frame start

    // SPS id 40 is out of range. The packet still passes and the PPS is recorded as referring to
    // SPS 0, so the next IDR finds its PPS but not that SPS.
    EXPECT_EQ(check(pps(0, 40)), 0);
    EXPECT_EQ(t.pps_sps_id[0], 0);
    EXPECT_EQ(check(idr(0, 0)), 1); // SPS 0 missing
    EXPECT_EQ(t.logged_sps, 1);
    // With SPS 0 and PPS 0 both known, the same IDR that was held back now passes.
    EXPECT_EQ(check(sps(0)), 0);
    EXPECT_EQ(check(idr(0, 0)), 0);

    // STAP-A carrying SPS, PPS and the IDR; a bad unit size gives 2
    vntp_spspps_tracker_init(&t);
    // 0x18 is type 24, STAP-A. Each unit follows a two-byte size, high byte first, and the
    // parameter sets come before the IDR that needs them: PPS 2 leads to SPS 1.
    Bytes stap{0x18};
    for (const Bytes &u : {sps(1), pps(2, 1), idr(0, 2)}) {
        stap.push_back(uint8_t(u.size() >> 8));
        stap.push_back(uint8_t(u.size()));
        stap.insert(stap.end(), u.begin(), u.end());
    }
    EXPECT_EQ(check(stap), 0);
    Bytes broken = stap;
    // Changes the low byte of the first size from 5 to 255, far beyond the 17 bytes of the packet.
    broken[2] = 0xFF;
    EXPECT_EQ(check(broken), 2);

    vntp_spspps_tracker_init(&t);
    // An SPS whose id exceeds 31 cannot be tracked, so the tracker stops checking for SPSs rather
    // than hold back a stream that may be fine.
    EXPECT_EQ(check(sps(33)), 0);
    EXPECT_EQ(t.sps_fail_open, 1);
    // SPS 5 was never sent, yet the IDR passes because its PPS is known and the SPS gate is open.
    EXPECT_EQ(check(pps(0, 5)), 0);
    EXPECT_EQ(check(idr(0, 0)), 0); // SPS check skipped
    EXPECT_EQ(check(B({0x68, 0x00})), 0); // PPS that does not parse opens that gate
    EXPECT_EQ(t.pps_fail_open, 1);
    // PPS 9 was never sent either; with both gates open nothing is held back.
    EXPECT_EQ(check(idr(0, 9)), 0);
    // The log level takes no context and so applies to the whole process; it must not stay at -1
    // for the tests that follow.
    vntp_log_set_level(2);
    (void)logLines;
}

// Checks three things: the decoder limits added to the SPS, the fields that must stay as they
// were, and the decoded pictures.
TEST(VntpSpsRewrite, OutgoingStreamsDropDelimitersAndDecodeTheSame)
{
    for (const char *name : {"gst_h264.h264"}) {
        SCOPED_TRACE(name);
        Bytes in = vntp_test::readFile(fixture(name));
        // An SPS can grow, so the output gets some room beyond the input size.
        Bytes out(in.size() + 4096);
        int n = vntp_sps_vui_rewrite_outgoing(in.data(), in.size(), out.data(), out.size());
        ASSERT_GT(n, 0);
        out.resize(size_t(n));
        vntp_test::TempDir tmp;
        std::string path = tmp.file("rewritten.h264");
        ASSERT_TRUE(vntp_test::writeFile(path, out));
        auto before = traceSps(fixture(name));
        auto after = traceSps(path);
        EXPECT_EQ(after["bitstream_restriction_flag"], 1);
        // No reordering, and a picture buffer no larger than the reference frames need, lets a
        // decoder output each picture without waiting.
        EXPECT_EQ(after["max_num_reorder_frames"], 0);
        EXPECT_EQ(after["max_dec_frame_buffering"], before["max_num_ref_frames"]);
        for (const char *k : {"profile_idc", "level_idc", "pic_width_in_mbs_minus1", "max_num_ref_frames",
                              "frame_cropping_flag", "timing_info_present_flag", "video_signal_type_present_flag"})
            EXPECT_EQ(after[k], before[k]) << k;
        // access unit delimiters are gone
        vntp_nalu_span_s spans[1024];
        size_t cnt = vntp_annexb_find_nalus(out.data(), out.size(), spans, 1024);
        // Type 9 is the access unit delimiter.
        for (size_t i = 0; i < cnt; i++) EXPECT_NE(out[spans[i].offset] & 0x1F, 9);
        // and the pictures are the same
        std::string a = vntp_test::run(std::string(VNTP_FFMPEG) + " -v error -i '" + fixture(name) + "' -f framemd5 - | grep -v '^#'");
        std::string b = vntp_test::run(std::string(VNTP_FFMPEG) + " -v error -i '" + path + "' -f framemd5 - | grep -v '^#'");
        // If both decodes failed, the two strings would be empty and equal.
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b);
    }
    // an SPS already restricted is kept byte for byte
    Bytes in = vntp_test::readFile(fixture("gst_h264.h264"));
    Bytes once(in.size() + 4096), twice(in.size() + 4096);
    // The second pass works on the output of the first, which has the restriction and no
    // delimiters left, so nothing remains to change.
    int n1 = vntp_sps_vui_rewrite_outgoing(in.data(), in.size(), once.data(), once.size());
    ASSERT_GT(n1, 0);
    int n2 = vntp_sps_vui_rewrite_outgoing(once.data(), size_t(n1), twice.data(), twice.size());
    ASSERT_EQ(n2, n1);
    EXPECT_TRUE(std::equal(once.begin(), once.begin() + n1, twice.begin()));
    // Ten bytes cannot hold the stream, which gives -1. This call reuses the buffer of the first
    // pass, so it has to come after the comparison.
    EXPECT_EQ(vntp_sps_vui_rewrite_outgoing(in.data(), in.size(), once.data(), 10), -1);
}

namespace {
// The stream with every SPS cut off after vui_parameters_present_flag, which becomes 0; the
// flag's bit position comes from trace_headers.
Bytes withoutVui(const Bytes &in, long long flag_pos)
{
    // flag_pos is taken from the first SPS but applied to each one, so they must share the same
    // layout up to the flag.
    vntp_nalu_span_s spans[1024];
    size_t n = vntp_annexb_find_nalus(in.data(), in.size(), spans, 1024);
    Bytes out;
    for (size_t i = 0; i < n; i++) {
        const uint8_t *nal = in.data() + spans[i].offset;
        Bytes unit(nal, nal + spans[i].size);
        if ((nal[0] & 0x1F) == 7) {
            Bytes rbsp(unit.size());
            // Emulation prevention bytes are removed first, because trace_headers counts bits
            // without them. The NAL header stays in, as the positions count from it.
            rbsp.resize(vntp_parse_rbsp(unit.data(), unit.size(), rbsp.data()));
            uint8_t bits[1100] = {};
            vntp_bw_s bw;
            vntp_bw_init(&bw, bits, sizeof bits);
            // Copies bit by bit from the top of each byte: for b = 10 that is byte 1 shifted right
            // by 5. The flag need not lie on a byte boundary, so whole bytes would not do.
            for (long long b = 0; b < flag_pos; b++) vntp_bw_write_bits(&bw, (rbsp[b / 8] >> (7 - b % 8)) & 1, 1);
            vntp_bw_write_bits(&bw, 0, 1);
            // The stop bit; the rest of the last byte is already zero.
            vntp_bw_write_bits(&bw, 1, 1);
            size_t bytes = 0, rem = 0;
            vntp_bw_get_offset(&bw, &bytes, &rem);
            if (rem) bytes++;
            unit.assign(2048, 0);
            // Escapes the shortened SPS again, since the cut can change which byte runs need it,
            // then trims the 2048 bytes to the length written.
            unit.resize(vntp_write_rbsp(bits, bytes, unit.data(), unit.size(), 0));
        }
        // All units get a four-byte start code, whatever length the source used.
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// The framemd5 lines of a decode without the comment header. Unlike a bare hash list they include
// timestamps, so these must match too.
std::string md5s(const std::string &path)
{
    return vntp_test::run(std::string(VNTP_FFMPEG) + " -v error -i '" + path + "' -f framemd5 - | grep -v '^#'");
}
} // namespace

TEST(VntpSpsRewrite, SpsWithoutVuiGainsOnlyTheRestriction)
{
    vntp_test::TempDir tmp;
    const std::string src = fixture("ff_h264.h264");
    auto orig = traceSps(src);
    // Without this entry the lookup below would give 0 and cut each SPS at its first bit.
    ASSERT_TRUE(orig.count("@vui_parameters_present_flag"));
    Bytes bare = withoutVui(vntp_test::readFile(src), orig["@vui_parameters_present_flag"]);
    const std::string bare_path = tmp.file("bare.h264");
    ASSERT_TRUE(vntp_test::writeFile(bare_path, bare));
    auto before = traceSps(bare_path);
    // Confirms the preparation itself: the stripped stream must still have a readable SPS, with
    // the flag off.
    ASSERT_EQ(before["vui_parameters_present_flag"], 0);

    Bytes out(bare.size() + 4096);
    int n = vntp_sps_vui_rewrite_outgoing(bare.data(), bare.size(), out.data(), out.size());
    ASSERT_GT(n, int(bare.size())); // each SPS grew by the restriction block
    out.resize(size_t(n));
    const std::string path = tmp.file("rewritten.h264");
    ASSERT_TRUE(vntp_test::writeFile(path, out));
    auto after = traceSps(path);
    EXPECT_EQ(after["vui_parameters_present_flag"], 1);
    // The new VUI must not claim anything else about the stream, so its other presence flags stay
    // 0.
    for (const char *k : {"aspect_ratio_info_present_flag", "overscan_info_present_flag", "video_signal_type_present_flag",
                          "chroma_loc_info_present_flag", "timing_info_present_flag", "nal_hrd_parameters_present_flag",
                          "vcl_hrd_parameters_present_flag", "pic_struct_present_flag", "max_num_reorder_frames"})
        EXPECT_EQ(after[k], 0) << k;
    EXPECT_EQ(after["bitstream_restriction_flag"], 1);
    EXPECT_EQ(after["motion_vectors_over_pic_boundaries_flag"], 1);
    // 2 and 1 are the values H.264 infers when these fields are absent, so writing them out adds
    // no new limit.
    EXPECT_EQ(after["max_bytes_per_pic_denom"], 2);
    EXPECT_EQ(after["max_bits_per_mb_denom"], 1);
    EXPECT_EQ(after["log2_max_mv_length_horizontal"], 16);
    EXPECT_EQ(after["log2_max_mv_length_vertical"], 16);
    EXPECT_EQ(after["max_dec_frame_buffering"], before["max_num_ref_frames"]);
    for (const char *k : {"profile_idc", "level_idc", "pic_width_in_mbs_minus1", "pic_height_in_map_units_minus1",
                          "max_num_ref_frames", "frame_cropping_flag", "log2_max_frame_num_minus4"})
        EXPECT_EQ(after[k], before[k]) << k;
    std::string want = md5s(src);
    EXPECT_FALSE(want.empty());
    // Checking the stripped stream separately tells a mistake in withoutVui from one in the
    // rewriter.
    EXPECT_EQ(md5s(bare_path), want);
    EXPECT_EQ(md5s(path), want);
}
