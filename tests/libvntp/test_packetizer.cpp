// Packetizer for H.264 and H.265: the size plans, the payload headers, the parameter-set
// prefix, and whole streams that decode through GStreamer's depayloaders and our own
// depacketizer to what went in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include "recv/vntp_depacketizer.h"
#include "send/vntp_packetizer.h"
}

#include "fec_test_util.h"

using fec_test::Bytes;

namespace {

// One payload produced by vntp_pktz_next, with the first and last flags it reported for that
// payload.
struct Packet {
    Bytes payload;
    int first, last;
};

// Runs the packetizer over one access unit and collects its payloads. first, last and single are
// bytes held back from max for the first, last or only packet: max 1200 with single 8 leaves room
// for 1192. planned receives the result of vntp_pktz_init before the early return, so a refused
// input shows as -1 beside an empty vector.
std::vector<Packet> packetize(uint8_t pt, const Bytes &au, uint32_t max, uint32_t first = 0, uint32_t last = 0,
                              uint32_t single = 0, int *planned = nullptr)
{
    vntp_pktz_s p;
    int n = vntp_pktz_init(&p, pt, au.data(), au.size(), max, first, last, single);
    if (planned) *planned = n;
    std::vector<Packet> out;
    if (n < 0) return out;
    // One buffer serves all payloads, so each is copied out before the next call overwrites it.
    // The loop stops on any result but 1, so a failure midway shows as too few packets.
    Bytes buf(4096);
    size_t len = 0;
    int f = 0, l = 0;
    while (vntp_pktz_next(&p, buf.data(), buf.size(), &len, &f, &l) == 1)
        out.push_back({Bytes(buf.begin(), buf.begin() + long(len)), f, l});
    vntp_pktz_free(&p);
    return out;
}

// Builds an Annex-B unit; total counts the header but not the four start code bytes. The filler
// depends on position, so a misplaced fragment shows up in memcmp. As 31 is odd, the filler is
// zero only at indexes divisible by 256, and two zeros never meet to form a false start code.
Bytes nal(std::initializer_list<uint8_t> hdr, size_t total)
{
    Bytes b = {0, 0, 0, 1};
    for (uint8_t h : hdr) b.push_back(h);
    while (b.size() < total + 4) b.push_back(uint8_t(b.size() * 31));
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Hashes of the decoded frames, without the timestamps before the last comma, since those may
// differ between two files with the same pictures. A failed run gives an empty list, so callers
// must check for that before comparing two results.
std::vector<std::string> framemd5(const std::string &path)
{
    int st = 0;
    std::string out =
        vntp_test::run(std::string(VNTP_FFMPEG) + " -v error -i '" + path + "' -f framemd5 - 2>/dev/null", &st);
    std::vector<std::string> md5;
    if (st != 0) return md5;
    for (auto &l : vntp_test::lines(out))
        if (!l.empty() && l[0] != '#') md5.push_back(l.substr(l.rfind(',') + 1));
    return md5;
}

// Access units of a fixture capture (each ends at a marker bit), rebuilt with our depacketizer.
std::vector<Bytes> accessUnits(const std::string &capture, uint8_t pt)
{
    // Starts with one open unit. A marker bit, the top bit of the second RTP byte, closes it and
    // opens the next, which leaves an empty unit to drop when the capture ends on a marker.
    std::vector<Bytes> aus(1);
    Bytes frag(1 << 20);
    for (const Bytes &p : fec_test::readCapture(vntp_test::fixture(capture))) {
        // Skips a fixed 12-byte RTP header, so the fixtures must have no CSRC entries or header
        // extension.
        int n = vntp_depacketize(pt, p.data() + 12, p.size() - 12, frag.data(), frag.size());
        if (n > 0) aus.back().insert(aus.back().end(), frag.begin(), frag.begin() + n);
        if (p[1] & 0x80) aus.emplace_back();
    }
    if (aus.back().empty()) aus.pop_back();
    return aus;
}

}  // namespace

// FU-A drops the one-byte NAL header and adds two bytes, so 2999 bytes travel at up to 998 per
// packet. Three packets hold 2994, which is 5 short, so four are needed. 2999 / 4 is 749 with 3
// left over, and the later fragments take one extra byte each.
TEST(VntpPacketizer, LargeIdrIntoFourEqualFragments)
{
    Bytes au = nal({0x65}, 3000);
    int planned = 0;
    auto pk = packetize(96, au, 1000, 0, 0, 0, &planned);
    ASSERT_EQ(planned, 4);
    ASSERT_EQ(pk.size(), 4u);
    const size_t sizes[] = {749, 750, 750, 750};
    // Skips the four-byte start code and the NAL header, which is not sent as such but rebuilt
    // from the two FU bytes.
    size_t off = 5;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pk[i].payload.size(), sizes[i] + 2);
        EXPECT_EQ(pk[i].payload[0], (0x65 & 0xE0) | 28);
        // Start and end bits over type 5: 0x85 for the first fragment, 0x05 for the middle ones,
        // 0x45 for the last.
        EXPECT_EQ(pk[i].payload[1], (i == 0 ? 0x80 : 0) | (i == 3 ? 0x40 : 0) | 5);
        EXPECT_EQ(0, memcmp(pk[i].payload.data() + 2, au.data() + off, sizes[i]));
        off += sizes[i];
        EXPECT_EQ(pk[i].first, i == 0);
        EXPECT_EQ(pk[i].last, i == 3);
    }
}

TEST(VntpPacketizer, SizeCases)
{
    // SPS, PPS and a slice aggregate into one STAP-A
    auto stap = packetize(96, cat({nal({0x67}, 20), nal({0x68}, 5), nal({0x41}, 500)}), 1200);
    ASSERT_EQ(stap.size(), 1u);
    // One header byte, then a two-byte size before each unit in place of its start code: 1 + 22 +
    // 7 + 502 = 532.
    EXPECT_EQ(stap[0].payload.size(), 532u);
    EXPECT_EQ(stap[0].payload[0], (0x67 & 0xE0) | 24);
    EXPECT_EQ(fec_test::get16(&stap[0].payload[1]), 20);
    // the only NAL unit, with 8 bytes taken from the single packet: two fragments
    EXPECT_EQ(packetize(96, nal({0x65}, 1200), 1200, 8, 0, 8).size(), 2u);
    // exactly the room: a single NAL unit packet
    auto single = packetize(96, nal({0x65}, 1192), 1200, 8, 0, 8);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].payload.size(), 1192u);
    EXPECT_EQ(single[0].payload[0], 0x65);
    // H.265 AP over units of layer 0 with TIDs 1 and 2
    auto ap = packetize(97, cat({nal({0x40, 0x01}, 30), nal({0x42, 0x02}, 40)}), 1200);
    ASSERT_EQ(ap.size(), 1u);
    // Type 48 shifted left by one gives 0x60; the second byte carries layer 0 and the lowest TID
    // of the units, 1.
    EXPECT_EQ(ap[0].payload[0], 0x60);
    EXPECT_EQ(ap[0].payload[1], 0x01);
    // H.265 FU of an IDR_W_RADL (type 19)
    auto fu = packetize(97, nal({0x26, 0x01}, 3000), 1000);
    ASSERT_GE(fu.size(), 4u);
    // FU type 49 shifted left by one gives 0x62. The original type 19 moves to the third byte,
    // with the start bit in the first fragment and the end bit in the last.
    EXPECT_EQ(fu[0].payload[0], 0x62);
    EXPECT_EQ(fu[0].payload[1], 0x01);
    EXPECT_EQ(fu[0].payload[2], 0x80 | 19);
    EXPECT_EQ(fu.back().payload[2], 0x40 | 19);
    int planned = 0;
    // Payload type 98 is neither of the two the packetizer knows, so init refuses it.
    packetize(98, nal({0x65}, 100), 1200, 0, 0, 0, &planned);
    EXPECT_EQ(planned, -1);
    // Four bytes without a start code hold no NAL unit, which is refused as well.
    const uint8_t none[] = {1, 2, 3, 4};
    EXPECT_EQ(packetize(96, Bytes(none, none + 4), 1200, 0, 0, 0, &planned).size(), 0u);
    EXPECT_EQ(planned, -1);
}

TEST(VntpPacketizer, ParameterSetPrefix)
{
    vntp_h26x_ps_s c;
    vntp_h26x_ps_init(&c, 0);
    Bytes full = cat({nal({0x67}, 20), nal({0x68}, 6), nal({0x65}, 100)});
    // The scan reports 2 for an SPS, 4 for a PPS and 8 for a key picture, and remembers the
    // parameter sets for later units.
    EXPECT_EQ(vntp_h26x_ps_scan(&c, full.data(), full.size()), 2 | 4 | 8);
    Bytes sps_only = cat({nal({0x67}, 20), nal({0x65}, 100)});
    int flags = vntp_h26x_ps_scan(&c, sps_only.data(), sps_only.size());
    EXPECT_EQ(flags, 2 | 8);
    // The key picture came with an SPS but no PPS, so the prefix is the remembered PPS with its
    // start code. A null buffer of size 0 only asks for the length.
    EXPECT_EQ(vntp_h26x_ps_prefix(&c, flags, nullptr, 0), 4u + 6u);
    uint8_t out[64];
    ASSERT_EQ(vntp_h26x_ps_prefix(&c, flags, out, sizeof out), 10u);
    // The SPS takes 24 bytes with its start code, so the PPS lies at 24 to 34 of the first unit.
    EXPECT_EQ(Bytes(out, out + 10), Bytes(full.begin() + 24, full.begin() + 34));
    // Without the key picture flag there is nothing to prefix, even though the PPS is absent.
    EXPECT_EQ(vntp_h26x_ps_prefix(&c, 2, out, sizeof out), 0u);
}

// FFmpeg's key frames of an open and a closed GOP (IDR_N_LP, CRA, IDR_W_RADL) are key frames to
// the sender's parameter-set scan and, once packetized whole or in fragments, to the receiver's
// payload description; FFmpeg's other units (RASL, RADL, trailing pictures) are neither.
TEST(VntpPacketizer, FfmpegKeyFramesAreKeyToBothScans)
{
    const auto units = vntp_test::hevcUnitsByFfmpeg(VNTP_FFMPEG, vntp_test::fixture("ff_irap.h265"));
    ASSERT_EQ(units.size(), 24u);
    for (size_t i = 0; i < units.size(); ++i) {
        const auto &u = units[i];
        vntp_h26x_ps_s c;
        // A fresh scanner per unit, so parameter sets seen in an earlier unit cannot affect the
        // result.
        vntp_h26x_ps_init(&c, 1);
        EXPECT_EQ((vntp_h26x_ps_scan(&c, u.bytes.data(), u.bytes.size()) & 8) != 0, u.key) << "unit " << i;
        // The limit of 100 forces fragments where 1200 can leave a unit whole.
        for (uint32_t max : {1200u, 100u}) {
            auto pk = packetize(97, u.bytes, max);
            ASSERT_FALSE(pk.empty()) << i;
            uint32_t key = 0;
            for (const Packet &p : pk) {
                vntp_payload_desc_s d{};
                vntp_depacketize_info(97, p.payload.data(), p.payload.size(), &d);
                // Flags are merged over all payloads: a key unit needs at least one that says so,
                // and any other unit must have none.
                key |= d.keyframe;
            }
            EXPECT_EQ(key != 0, u.key) << "unit " << i << " in payloads of at most " << max;
        }
    }
}

class VntpPacketizerStream : public ::testing::TestWithParam<std::pair<const char *, uint8_t>> {};

TEST_P(VntpPacketizerStream, DecodesThroughGstreamerAndOurDepacketizer)
{
    // The payload type also selects the codec: 96 is H.264 and 97 is H.265.
    const auto [capture, pt] = GetParam();
    std::vector<Bytes> aus = accessUnits(capture, pt);
    ASSERT_GT(aus.size(), 20u);
    std::vector<Bytes> rtp;
    Bytes input, ours;
    uint16_t seq = 7;
    Bytes frag(1 << 20);
    for (size_t i = 0; i < aus.size(); ++i) {
        // These units came out of our depacketizer and so already have its start code form, which
        // makes the byte comparison below meaningful.
        input.insert(input.end(), aus[i].begin(), aus[i].end());
        auto pk = packetize(pt, aus[i], 700, 12, 0, 12);
        ASSERT_FALSE(pk.empty()) << i;
        for (const Packet &p : pk) {
            // The first packet gives up 12 bytes, so it may hold 688 of the 700.
            EXPECT_LE(p.payload.size(), p.first ? 688u : 700u);
            // Sequence numbers run on across access units, while all packets of one unit share a
            // timestamp; 3000 ticks of the 90 kHz clock make 30 frames per second.
            Bytes r = fec_test::rtp(seq++, uint32_t(i * 3000), 0x1234, 0, pt, p.last);
            r.insert(r.end(), p.payload.begin(), p.payload.end());
            rtp.push_back(r);
            int n = vntp_depacketize(pt, p.payload.data(), p.payload.size(), frag.data(), frag.size());
            ASSERT_GT(n, 0);
            ours.insert(ours.end(), frag.begin(), frag.begin() + n);
        }
    }
    EXPECT_EQ(ours, input);  // our depacketizer gives back the access units byte for byte

    vntp_test::TempDir tmp;
    const bool hevc = pt == 97;
    std::string in = tmp.file(hevc ? "in.h265" : "in.h264"), out = tmp.file(hevc ? "out.h265" : "out.h264");
    ASSERT_TRUE(vntp_test::writeFile(in, input));
    fec_test::writeCapture(tmp.file("ours.rtp"), rtp);
    // The capture does not name its codec, so the caps tell GStreamer the encoding and payload
    // type.
    std::string caps = hevc ? "application/x-rtp,media=video,clock-rate=90000,encoding-name=H265,payload=97"
                            : "application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96";
    std::string cmd = "gst-launch-1.0 -q filesrc location='" + tmp.file("ours.rtp") +
                      "' ! application/x-rtp-stream ! rtpstreamdepay ! '" + caps + "' ! " +
                      (hevc ? "rtph265depay" : "rtph264depay") + " ! video/x-" + (hevc ? "h265" : "h264") +
                      ",stream-format=byte-stream,alignment=au ! filesink location='" + out + "' 2>&1";
    int st = 0;
    std::string log = vntp_test::run(cmd, &st);
    ASSERT_EQ(st, 0) << log;
    // Compares decoded pictures, since GStreamer may write a different byte stream for the same
    // video. Two failed decodes would both be empty and equal, hence the check on want.
    auto want = framemd5(in), got = framemd5(out);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VntpPacketizerStream,
                         ::testing::Values(std::make_pair("gst_h264.rtp", uint8_t(96)),
                                           std::make_pair("gst_h265.rtp", uint8_t(97))));
