// H.264/H.265 RTP depacketizer: payload vectors, malformed payloads, and real captures from
// GStreamer and FFmpeg reassembled into streams that FFmpeg decodes like the sender's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "vntp_tools.h"

extern "C" {
#include "recv/vntp_depacketizer.h"
#include "rtp/vntp_rtp.h"
}

using vntp_test::fixture;
using Bytes = std::vector<uint8_t>;

namespace {
Bytes B(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

Bytes depack(uint32_t pt, const Bytes &p, size_t cap = 2048, int *rc = nullptr)
{
    Bytes out(cap);
    int n = vntp_depacketize(pt, p.data(), p.size(), out.data(), cap);
    // A failure becomes an empty vector, which looks like a packet without output, so tests of
    // malformed input ask for rc to see the -1.
    if (rc) *rc = n;
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
}

std::vector<uint32_t> info(uint32_t pt, const Bytes &p)
{
    vntp_payload_desc_s d;
    // Presets every flag to non-zero, so a flag the call forgets to write cannot pass for 0.
    std::memset(&d, 0xFF, sizeof d);
    vntp_depacketize_info(pt, p.data(), p.size(), &d);
    return {d.frame_start, d.keyframe, d.has_sps, d.has_pps, d.has_idr};
}
} // namespace

TEST(VntpDepacketizer, H264Vectors)
{
    Bytes idr(100, 0x11);
    idr[0] = 0x65;
    idr[1] = 0x88;
    Bytes out = depack(96, idr);
    // 0x65 carries type 5 in its low five bits and travels as a single unit: a four-byte start
    // code plus the 100 payload bytes.
    ASSERT_EQ(out.size(), 104u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), B({0, 0, 0, 1, 0x65, 0x88}));
    EXPECT_EQ(info(96, idr), (std::vector<uint32_t>{1, 1, 0, 0, 1}));

    // 0x7C is type 28 (FU-A), and 0x85 is the start bit plus type 5. The original header is
    // rebuilt from the upper three bits of the first byte and the type in the second, 0x60 | 5 =
    // 0x65. Later fragments yield data only, so they must be appended in order.
    EXPECT_EQ(depack(96, B({0x7C, 0x85, 0xAA, 0xBB})), B({0, 0, 0, 1, 0x65, 0xAA, 0xBB}));
    EXPECT_EQ(depack(96, B({0x7C, 0x05, 0xCC})), B({0xCC}));
    EXPECT_EQ(depack(96, B({0x7C, 0x45, 0xDD})), B({0xDD}));
    EXPECT_EQ(info(96, B({0x7C, 0x05, 0xCC})), (std::vector<uint32_t>{0, 1, 0, 0, 1}));
    // The first slice byte decides: 0x80 begins with the Exp-Golomb code "1", macroblock 0, so a
    // picture starts. 0x40 begins with "010", macroblock 1, so the start bit of a fragment alone
    // does not mean a new frame.
    EXPECT_EQ(info(96, B({0x7C, 0x85, 0x80})), (std::vector<uint32_t>{1, 1, 0, 0, 1}));
    EXPECT_EQ(info(96, B({0x7C, 0x85, 0x40})), (std::vector<uint32_t>{0, 1, 0, 0, 1})); // second slice

    Bytes stap = B({0x18, 0, 2, 0x67, 0x42, 0, 2, 0x68, 0xCE, 0, 3, 0x65, 0x88, 0x84});
    // 0x18 is type 24 (STAP-A), where a 16-bit size precedes each unit. The three units of 2, 2
    // and 3 bytes each gain a start code, 19 bytes in all.
    EXPECT_EQ(depack(96, stap), B({0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 0, 1, 0x65, 0x88, 0x84}));
    EXPECT_EQ(info(96, stap), (std::vector<uint32_t>{1, 1, 1, 1, 1}));
    Bytes trailing = stap;
    trailing.push_back(0x00); // one trailing byte is ignored
    EXPECT_EQ(depack(96, trailing).size(), 19u);

    // a zero second size: refused, while the first unit still counts in the description
    Bytes bad = B({0x18, 0, 2, 0x67, 0x42, 0, 0, 0x68});
    int rc = 0;
    depack(96, bad, 2048, &rc);
    EXPECT_EQ(rc, -1);
    // The description can report an SPS for a payload that vntp_depacketize refuses, so its flags
    // count only after that call has succeeded.
    EXPECT_EQ(info(96, bad), (std::vector<uint32_t>{1, 1, 1, 0, 0}));
}

TEST(VntpDepacketizer, H265Vectors)
{
    // FU start, FuType 19 (IDR_W_RADL), payload header 62 01
    EXPECT_EQ(depack(97, B({0x62, 0x01, 0x93, 0xAF, 0x01})), B({0, 0, 0, 1, 0x26, 0x01, 0xAF, 0x01}));
    // The top bit of 0xAF marks the first slice of a picture, which makes this a frame start. The
    // IDR flag stays 0 for H.265, and keyframe carries that information.
    EXPECT_EQ(info(97, B({0x62, 0x01, 0x93, 0xAF})), (std::vector<uint32_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(info(97, B({0x62, 0x01, 0x16, 0xAF})), (std::vector<uint32_t>{0, 1, 0, 0, 0})); // FuType 22
    EXPECT_EQ(info(97, B({0x62, 0x01, 0x17, 0xAF})), (std::vector<uint32_t>{0, 1, 0, 0, 0})); // FuType 23
    EXPECT_EQ(info(97, B({0x2C, 0x01, 0x80})), (std::vector<uint32_t>{1, 0, 0, 0, 0}));       // type 22 single
    EXPECT_EQ(depack(97, B({0x62, 0x01, 0x13, 0xEE})), B({0xEE}));
    // AP: VPS + SPS
    Bytes ap = B({0x60, 0x01, 0, 3, 0x40, 0x01, 0x0C, 0, 3, 0x42, 0x01, 0x01});
    EXPECT_EQ(depack(97, ap), B({0, 0, 0, 1, 0x40, 0x01, 0x0C, 0, 0, 0, 1, 0x42, 0x01, 0x01}));
    // The packet contains an SPS, yet has_sps is 0: for payload type 97 the parameter-set flags
    // are not filled in.
    EXPECT_EQ(info(97, ap), (std::vector<uint32_t>{1, 0, 0, 0, 0}));
    int rc = 0;
    depack(97, B({0x64, 0x01, 0, 1, 2, 3}), 2048, &rc); // PACI
    EXPECT_EQ(rc, -1);
    depack(97, B({0x60, 0x01, 0, 9, 0x40, 0x01}), 2048, &rc); // AP size past the end
    EXPECT_EQ(rc, -1);
    // Two header bytes without the FU header behind them, so the fragment's type is unknown.
    depack(97, B({0x62, 0x01}), 2048, &rc);
    EXPECT_EQ(rc, -1);
}

TEST(VntpDepacketizer, RefusesOtherTypesAndSmallBuffers)
{
    for (uint32_t pt : {98u, 100u}) {
        int rc = 0;
        depack(pt, B({0x65, 0x88}), 2048, &rc);
        EXPECT_EQ(rc, -1);
        // All flags are written as 0 for a foreign payload type, replacing the 0xFF preset in
        // info.
        EXPECT_EQ(info(pt, B({0x65, 0x88})), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    }
    int rc = 0;
    // The start code, rebuilt header and one data byte need 6 bytes. The next two cases are one
    // byte short: 7 needed with 6 offered, and 6 needed with 5.
    depack(96, B({0x7C, 0x85, 0xAA}), 4, &rc);
    EXPECT_EQ(rc, -1);
    depack(96, B({0x65, 0x88, 1}), 6, &rc);
    EXPECT_EQ(rc, -1);
    depack(96, B({0x18, 0, 2, 0x67, 0x42}), 5, &rc);
    EXPECT_EQ(rc, -1);
    // A fragment type with no second byte has no FU header to read.
    depack(96, B({0x7C}), 2048, &rc);
    EXPECT_EQ(rc, -1);
    uint8_t out[8];
    EXPECT_EQ(vntp_depacketize(96, nullptr, 3, out, 8), -1);
    vntp_depacketize_info(96, nullptr, 0, nullptr); // no crash
}

namespace {
struct Reassembled {
    Bytes stream;
    // starts and keys count access units whose first packet carries the flag, so they can be
    // compared with units.
    size_t packets = 0, units = 0, starts = 0, keys = 0;
    size_t idr_units = 0, idr_units_with_ps = 0; // H.264: IDR access units, those carrying SPS and PPS
    std::map<int, size_t> kinds;                  // packets per payload structure type
    int errors = 0;
};

// Walks a capture of length-prefixed RTP packets, depacketizes each payload and joins the
// fragments of one access unit until its marker bit.
Reassembled reassemble(const Bytes &cap)
{
    Reassembled r;
    Bytes au;
    bool first = true;
    vntp_payload_desc_s unit{};
    // Each packet follows a two-byte big-endian length. The condition makes sure both length bytes
    // exist before they are read.
    for (size_t i = 0; i + 2 <= cap.size();) {
        size_t n = size_t(cap[i] << 8 | cap[i + 1]);
        const uint8_t *p = cap.data() + i + 2;
        i += 2 + n;
        // i already points behind the packet, so a capture cut off in the middle of a packet ends
        // here before any of that packet is parsed.
        if (i > cap.size()) break;
        vntp_rtp_header_s h;
        size_t off = 0, len = 0;
        if (vntp_rtp_parse(p, n, &h, &off, &len) < 0) {
            r.errors++;
            continue;
        }
        r.packets++;
        uint8_t buf[2048];
        int k = vntp_depacketize(h.payload_type, p + off, len, buf, sizeof buf);
        // Must come before the description is used, because its flags may be set for refused
        // payloads.
        if (k < 0) {
            r.errors++;
            continue;
        }
        vntp_payload_desc_s d;
        vntp_depacketize_info(h.payload_type, p + off, len, &d);
        // The type sits in bits 1 to 6 of the first byte for H.265 and in the low five bits for
        // H.264. Aggregates and fragments are counted under their own type, not that of the units
        // inside.
        r.kinds[h.payload_type == 97 ? (p[off] >> 1) & 0x3F : p[off] & 0x1F]++;
        // SPS, PPS and IDR may arrive in separate packets of one access unit, so the flags are
        // collected until the marker.
        unit.has_idr |= d.has_idr;
        unit.has_sps |= d.has_sps;
        unit.has_pps |= d.has_pps;
        if (first && d.frame_start) r.starts++;
        if (first && d.keyframe) r.keys++;
        first = false;
        au.insert(au.end(), buf, buf + k);
        // Only a unit closed by its marker reaches the stream. Packets after the last marker are
        // left out.
        if (h.marker) {
            r.stream.insert(r.stream.end(), au.begin(), au.end());
            au.clear();
            r.units++;
            if (unit.has_idr) r.idr_units++;
            if (unit.has_idr && unit.has_sps && unit.has_pps) r.idr_units_with_ps++;
            unit = {};
            first = true;
        }
    }
    return r;
}

std::vector<std::string> framemd5(const std::string &path)
{
    int st = 0;
    std::string out = vntp_test::run(std::string(VNTP_FFMPEG) + " -v error -i '" + path + "' -f framemd5 - 2>/dev/null", &st);
    std::vector<std::string> md5;
    // An empty result stands for a decoder failure, so callers have to check for it before
    // comparing.
    if (st != 0) return md5;
    for (auto &l : vntp_test::lines(out)) {
        if (l.empty() || l[0] == '#') continue;
        // Keeps only the hash after the last comma. The columns before it hold timing and size,
        // which do not describe the decoded picture content.
        md5.push_back(l.substr(l.rfind(',') + 1));
    }
    return md5;
}
} // namespace

// Each parameter pairs an RTP capture with the elementary stream it was sent from.
class VntpDepacketizerStream : public ::testing::TestWithParam<std::pair<const char *, const char *>> {};

TEST_P(VntpDepacketizerStream, ReassemblesWhatTheSenderEncoded)
{
    const auto [capture, elementary] = GetParam();
    Bytes cap = vntp_test::readFile(fixture(capture));
    ASSERT_FALSE(cap.empty()) << capture;
    Reassembled r = reassemble(cap);
    EXPECT_EQ(r.errors, 0);
    EXPECT_GT(r.units, 20u);
    // Holds only if the first packet of each unit is recognised as a frame start, so a missed
    // start or a misplaced marker breaks the equality.
    EXPECT_EQ(r.starts, r.units); // every access unit begins with a frame-start packet
    EXPECT_GE(r.keys, 2u);
    const bool hevc = std::string(elementary).find(".h265") != std::string::npos;
    // the aggregation and fragmentation forms are both present
    EXPECT_GT(r.kinds[hevc ? 48 : 24], 0u);
    EXPECT_GT(r.kinds[hevc ? 49 : 28], 0u);
    // Matches the beginning of the name. Parameter sets on every IDR are required of this capture
    // alone.
    if (std::string(capture).rfind("gst_h264", 0) == 0) {
        EXPECT_GE(r.idr_units, 2u);
        EXPECT_EQ(r.idr_units_with_ps, r.idr_units); // SPS and PPS on every IDR
    }

    vntp_test::TempDir tmp;
    // Keeps the .h264 or .h265 ending, which helps FFmpeg choose the parser for a raw stream that
    // has no container.
    std::string ext = std::string(elementary).substr(std::string(elementary).rfind('.'));
    std::string out = tmp.file("reassembled" + ext);
    ASSERT_TRUE(vntp_test::writeFile(out, r.stream));
    auto want = framemd5(fixture(elementary));
    auto got = framemd5(out);
    // Without this check two failed decodes would compare as equal empty lists.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got.size(), want.size());
    // Compares decoded frames and not file bytes, since start codes of different length can encode
    // the same pictures.
    EXPECT_EQ(got, want);
}

// The second name also selects the codec checks: .h265 in it switches the expected types from 24
// and 28 to 48 and 49.
INSTANTIATE_TEST_SUITE_P(Captures, VntpDepacketizerStream,
                         ::testing::Values(std::make_pair("gst_h264.rtp", "gst_h264.h264"),
                                           std::make_pair("ff_h264.rtp", "ff_h264.h264"),
                                           std::make_pair("gst_h265.rtp", "gst_h265.h265")));
