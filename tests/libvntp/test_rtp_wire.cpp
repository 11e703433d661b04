// RTP header and extensions, RTCP packets, NTP time: the byte-level cases of the wire format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include "rtp/vntp_rtcp.h"
#include "rtp/vntp_rtp.h"
}

namespace {
using Bytes = std::vector<uint8_t>;
// Takes ints so that literals above 127 and character constants can be mixed without casts; each
// value is cut to its low byte as it is copied.
Bytes B(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }
// Appends v in network byte order, high byte first. The shift counter is signed because the loop
// ends when s drops from 0 to -8.
void put32(Bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
} // namespace

// The offsets add up as 12 fixed bytes, 2 * 4 for the CSRCs, 4 for the block header and 2 words (8
// bytes) of elements, giving 32. The 3 payload and 4 padding bytes after that make a packet of 39.
TEST(VntpRtp, ParsesCsrcsOneByteExtensionsAndPadding)
{
    // CC=2, X, P; block: padding byte, id 3 (2 bytes), id 5 (1 byte), fill; 3 payload bytes, 4 padding bytes
    Bytes p = B({0xB2, 0xE0, 0x12, 0x34, 0, 0, 0, 9, 0xAA, 0xBB, 0xCC, 0xDD});
    put32(p, 1);
    put32(p, 2);
    // In the one-byte form the high nibble is the id and the low nibble the data length minus one,
    // so 0x31 is id 3 with 2 bytes and 0x50 is id 5 with 1 byte. The data byte 0x85 holds the
    // voice flag in its top bit and level 5 in the other seven.
    for (int v : {0xBE, 0xDE, 0x00, 0x02, 0x00, 0x31, 0xAB, 0xCD, 0x50, 0x85, 0, 0}) p.push_back(uint8_t(v));
    // The last byte counts the padding including itself, so 4 covers the three zeros and the 4,
    // leaving 1, 2, 3 as payload.
    for (int v : {1, 2, 3, 0, 0, 0, 4}) p.push_back(uint8_t(v));
    vntp_rtp_header_s h;
    size_t off = 0, len = 0;
    ASSERT_EQ(vntp_rtp_parse(p.data(), p.size(), &h, &off, &len), 32);
    EXPECT_EQ(off, 32u);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(h.marker, 1u);
    EXPECT_EQ(h.payload_type, 96);
    EXPECT_EQ(h.sequence, 0x1234);
    EXPECT_EQ(h.ssrc, 0xAABBCCDDu);
    EXPECT_TRUE(h.has_twseq);
    EXPECT_EQ(h.twseq, 0xABCD);
    EXPECT_TRUE(h.has_audio_level);
    EXPECT_EQ(h.voice_activity, 1u);
    EXPECT_EQ(h.audio_level, 5);
    EXPECT_EQ(h.padding_len, 4);
}

TEST(VntpRtp, ExtensionWalkEdges)
{
    // Builds a packet with a 12-byte header, a 4-byte block header, the elements filled up to
    // whole words, and one payload byte. Elements are taken by value because the fill changes
    // them. Only the low length byte is computed, so a block must stay below 256 words.
    auto pkt = [](uint16_t profile, Bytes elems) {
        Bytes p = B({0x90, 96, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1});
        while (elems.size() % 4) elems.push_back(0);
        p.push_back(uint8_t(profile >> 8));
        p.push_back(uint8_t(profile));
        p.push_back(0);
        p.push_back(uint8_t(elems.size() / 4));
        p.insert(p.end(), elems.begin(), elems.end());
        p.push_back(0x42); // payload
        return p;
    };
    vntp_rtp_header_s h;
    size_t off = 0, len = 0;
    // id 15 ends the walk: the id-5 element after it is not reported
    auto p = pkt(0xBEDE, B({0xF0, 0x50, 0x85}));
    // 12 + 4 + one word of elements gives 20. Ending the walk early does not move the payload,
    // since its start comes from the block length and not from the elements.
    ASSERT_EQ(vntp_rtp_parse(p.data(), p.size(), &h, &off, &len), 20);
    EXPECT_FALSE(h.has_audio_level);
    // two-byte form: id 4 with 16 bytes sets both halves, with 8 only the first
    Bytes e16 = B({0, 4, 16});
    for (int i = 0; i < 16; i++) e16.push_back(uint8_t(i + 1));
    p = pkt(0x1000, e16);
    ASSERT_GT(vntp_rtp_parse(p.data(), p.size(), &h, &off, &len), 0);
    EXPECT_TRUE(h.has_abs_capture_time);
    EXPECT_TRUE(h.has_capture_clock_offset);
    EXPECT_EQ(h.abs_capture_ntp, 0x0102030405060708ull);
    EXPECT_EQ(h.capture_clock_offset, 0x090A0B0C0D0E0F10ull);
    // The low four bits of the profile may vary in the two-byte form, so 0x100F has to be read
    // like 0x1000. The struct h is reused from the previous parse, which set
    // has_capture_clock_offset, so this case also needs the parser to clear old flags.
    p = pkt(0x100F, B({4, 8, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_GT(vntp_rtp_parse(p.data(), p.size(), &h, &off, &len), 0);
    EXPECT_TRUE(h.has_abs_capture_time);
    EXPECT_FALSE(h.has_capture_clock_offset);
    // an unknown profile is skipped unread; the payload still starts after the block
    p = pkt(0x1234, B({0x31, 0xAB, 0xCD}));
    ASSERT_EQ(vntp_rtp_parse(p.data(), p.size(), &h, &off, &len), 20);
    EXPECT_FALSE(h.has_twseq);
    EXPECT_EQ(len, 1u);
    // known id with an unexpected length is ignored
    p = pkt(0xBEDE, B({0x32, 1, 2, 3}));
    ASSERT_GT(vntp_rtp_parse(p.data(), p.size(), &h, &off, &len), 0);
    EXPECT_FALSE(h.has_twseq);
    // block length past the packet rejects the whole packet
    p = pkt(0xBEDE, B({0x31, 0xAB, 0xCD}));
    // Byte 15 is the low byte of the block length. 9 words would need 36 bytes, but only 5 follow
    // the block header.
    p[15] = 9;
    EXPECT_EQ(vntp_rtp_parse(p.data(), p.size(), &h, &off, &len), -1);
}

TEST(VntpRtp, MalformedHeadersAreRefused)
{
    vntp_rtp_header_s h;
    size_t off = 0, len = 0;
    // A valid 12-byte packet without payload. Each case below copies it and changes one property,
    // so a refusal can be traced to that property.
    Bytes base = B({0x80, 96, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(vntp_rtp_parse(base.data(), 11, &h, &off, &len), -1);
    Bytes v1 = base;
    v1[0] = 0x40;
    EXPECT_EQ(vntp_rtp_parse(v1.data(), v1.size(), &h, &off, &len), -1);
    Bytes cc = base;
    cc[0] = 0x81; // one CSRC announced, none present
    EXPECT_EQ(vntp_rtp_parse(cc.data(), cc.size(), &h, &off, &len), -1);
    Bytes x = base;
    x[0] = 0x90; // extension flag, no block header
    EXPECT_EQ(vntp_rtp_parse(x.data(), x.size(), &h, &off, &len), -1);
    Bytes pad0 = base;
    // 0xA0 is version 2 with the padding flag. The final count byte includes itself, so 0 is
    // impossible and the packet is refused.
    pad0[0] = 0xA0;
    pad0.push_back(7);
    pad0.push_back(0);
    EXPECT_EQ(vntp_rtp_parse(pad0.data(), pad0.size(), &h, &off, &len), -1);
    Bytes padbig = base;
    padbig[0] = 0xA0;
    // A count of 2 with a single byte behind the header would make the padding reach back into the
    // header.
    padbig.push_back(2);
    EXPECT_EQ(vntp_rtp_parse(padbig.data(), padbig.size(), &h, &off, &len), -1);
    Bytes padnone = base;
    padnone[0] = 0xA0; // P set, nothing after the header: accepted
    ASSERT_EQ(vntp_rtp_parse(padnone.data(), padnone.size(), &h, &off, &len), 12);
    EXPECT_EQ(h.padding_len, 0);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(vntp_rtp_parse(base.data(), base.size(), nullptr, &off, &len), -1);
}

TEST(VntpRtp, WritesHeaderExtensionsAndPadding)
{
    vntp_rtp_header_s h{};
    h.marker = 1;
    h.payload_type = 97;
    h.sequence = 7;
    h.timestamp = 90000;
    h.ssrc = 0x11110000;
    // The setters fill one element and return its data length, or -1 when the value does not fit.
    // The third element is refused because a level has 7 bits (0 to 127), so the writes below pass
    // only the first two.
    vntp_rtp_ext_elem_s e[3];
    EXPECT_EQ(vntp_rtp_ext_set_twseq(&e[0], 0x0102), 2);
    EXPECT_EQ(vntp_rtp_ext_set_abs_capture_time(&e[1], 0x1122334455667788ull, nullptr), 8);
    EXPECT_EQ(vntp_rtp_ext_set_audio_level(&e[2], 1, 128), -1);
    uint8_t buf[64];
    int n = vntp_rtp_write_header_exts(buf, sizeof buf, &h, e, 2);
    ASSERT_EQ(n, 28); // 16 + (3 + 9) bytes
    // 0xE1 is the marker bit plus payload type 97, and 90000 is 0x00015F90. The two elements take
    // exactly 12 bytes, hence a length of 3 words and no fill.
    EXPECT_EQ(Bytes(buf, buf + 16), B({0x90, 0xE1, 0, 7, 0, 1, 0x5F, 0x90, 0x11, 0x11, 0, 0, 0xBE, 0xDE, 0, 3}));
    EXPECT_EQ(Bytes(buf + 16, buf + 28), B({0x31, 1, 2, 0x47, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(vntp_rtp_write_header_exts(buf, 27, &h, e, 2), -1);
    vntp_rtp_ext_elem_s bad = e[0];
    // Id 15 ends the walk in the one-byte form, so a reader would never reach an element written
    // with it; the writer refuses it.
    bad.id = 15;
    EXPECT_EQ(vntp_rtp_write_header_exts(buf, sizeof buf, &h, &bad, 1), -1);
    EXPECT_EQ(vntp_rtp_write_header(buf, 11, &h), -1);
    // vntp_rtp_write_header takes its extensions from the has_ flags in the header instead of an
    // element list. One 3-byte element is filled up to a word, so the result is 12 + 4 + 4 = 20
    // bytes.
    h.has_twseq = 1;
    h.twseq = 9;
    EXPECT_EQ(vntp_rtp_write_header(buf, sizeof buf, &h), 20);

    // payload then 4 bytes of padding
    buf[20] = 0x55;
    // 21 is the packet length before padding: 20 header bytes and 1 payload byte. The call appends
    // the padding, sets the P bit in the first byte and returns the new length, which the parse
    // below confirms.
    ASSERT_EQ(vntp_rtp_set_padding(buf, 21, 4, sizeof buf), 25);
    vntp_rtp_header_s r;
    size_t off = 0, len = 0;
    ASSERT_EQ(vntp_rtp_parse(buf, 25, &r, &off, &len), 20);
    EXPECT_EQ(len, 1u);
    EXPECT_EQ(r.padding_len, 4);
    EXPECT_EQ(r.twseq, 9);
    // The padding count has to fit in one byte, so 256 is refused. A count of 0 is valid and takes
    // the P bit away again, leaving the length at 21.
    EXPECT_EQ(vntp_rtp_set_padding(buf, 21, 256, sizeof buf), -1);
    EXPECT_EQ(vntp_rtp_set_padding(buf, 21, 0, sizeof buf), 21);
    EXPECT_EQ(buf[0] & 0x20, 0);
}

TEST(VntpRtp, ZeroesOnlyTheTransportSequence)
{
    vntp_rtp_header_s h{};
    h.payload_type = 96;
    vntp_rtp_ext_elem_s e[2];
    vntp_rtp_ext_set_twseq(&e[0], 0xBEEF);
    vntp_rtp_ext_set_abs_capture_time(&e[1], 0x1122334455667788ull, nullptr);
    uint8_t buf[64];
    int n = vntp_rtp_write_header_exts(buf, sizeof buf, &h, e, 2);
    Bytes before(buf, buf + n);
    ASSERT_EQ(vntp_rtp_zero_mutable_exts(buf, size_t(n)), 1);
    Bytes expect = before;
    // The elements start at offset 16, where 0x31 is the element header, so the sequence value is
    // in bytes 17 and 18. Comparing the whole packet proves that the capture time and the element
    // headers are untouched.
    expect[17] = expect[18] = 0;
    EXPECT_EQ(Bytes(buf, buf + n), expect);
    // two-byte form
    Bytes two = B({0x90, 96, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0x00, 0, 2, 3, 2, 0xAA, 0xBB, 0, 0, 0, 0});
    EXPECT_EQ(vntp_rtp_zero_mutable_exts(two.data(), two.size()), 1);
    EXPECT_EQ(two[18], 0);
    EXPECT_EQ(two[19], 0);
    two[15] = 9; // overrun
    EXPECT_EQ(vntp_rtp_zero_mutable_exts(two.data(), two.size()), 0);
}

namespace {
struct Walked {
    std::vector<uint8_t> pts;
};
// Callback for vntp_rtcp_walk_compound. The ctx pointer must be the Walked object handed to the
// walk; it records packet types in the order they are visited.
void on_packet(void *ctx, const uint8_t *, size_t, const vntp_rtcp_common_s *h)
{
    static_cast<Walked *>(ctx)->pts.push_back(h->pt);
}
} // namespace

TEST(VntpRtcp, CompoundWalkAndClassification)
{
    uint8_t buf[256];
    vntp_rtcp_rb_s rb{};
    rb.ssrc = 0x11110000;
    rb.cumulative_lost = -3;
    // The three writers append to one buffer, each getting the space that is left. Their results
    // are summed unchecked, so the exact total below is what reveals a failed write: 32 for a
    // report with one block, 20 for the XR, 28 for the APP.
    int n = vntp_rtcp_write_rr(buf, sizeof buf, VNTP_RTCP_RECEIVER_SSRC, &rb, 1);
    n += vntp_rtcp_write_xr_rrtr(buf + n, sizeof buf - n, VNTP_RTCP_RECEIVER_SSRC, 0x0102030405060708ull);
    n += vntp_rtcp_write_app_clk(buf + n, sizeof buf - n, VNTP_RTCP_RECEIVER_SSRC, -1234, 20, 70000);
    ASSERT_EQ(n, 32 + 20 + 28);
    EXPECT_EQ(vntp_rtcp_is_rtcp(buf, n), 1);
    buf[n] = 0x80; // a fourth, truncated header
    buf[n + 1] = 200;
    buf[n + 2] = 0;
    buf[n + 3] = 6;
    Walked w;
    // The extra header claims 7 words (28 bytes) but only 8 bytes are passed. The walk stops there
    // and still reports the three complete packets before it.
    EXPECT_EQ(vntp_rtcp_walk_compound(buf, size_t(n) + 8, on_packet, &w), 3);
    EXPECT_EQ(w.pts, (std::vector<uint8_t>{201, 207, 204}));

    uint32_t sender = 0;
    vntp_rtcp_rb_s got[2]{};
    ASSERT_EQ(vntp_rtcp_parse_rr(buf, 32, &sender, got, 2), 1);
    EXPECT_EQ(sender, VNTP_RTCP_RECEIVER_SSRC);
    // The loss count is a signed 24-bit field, so the parser must extend its sign; otherwise -3
    // would come back as 16777213.
    EXPECT_EQ(got[0].cumulative_lost, -3);
    uint64_t ntp = 0;
    EXPECT_EQ(vntp_rtcp_parse_rrtr(buf + 32, 20, &sender, &ntp), 0);
    EXPECT_EQ(ntp, 0x0102030405060708ull);
    int64_t corr = 0;
    uint16_t delay = 0, samples = 0;
    EXPECT_EQ(vntp_rtcp_parse_app_clk(buf + 52, 28, &corr, &delay, &samples), 1);
    EXPECT_EQ(corr, -1234);
    EXPECT_EQ(delay, 20);
    EXPECT_EQ(samples, 65535); // saturated
    // Byte 15 lies in the data after the APP name, and a mismatch there gives -1. Byte 11 is the
    // last byte of the name, and a mismatch there gives 0 even though byte 15 is still wrong, so
    // the name is judged first.
    buf[52 + 15] = 'X';
    EXPECT_EQ(vntp_rtcp_parse_app_clk(buf + 52, 28, &corr, &delay, &samples), -1);
    buf[52 + 11] = 'X';
    EXPECT_EQ(vntp_rtcp_parse_app_clk(buf + 52, 28, &corr, &delay, &samples), 0);

    uint8_t rtp[12] = {0x80, 96};
    EXPECT_EQ(vntp_rtcp_is_rtcp(rtp, 12), 0);
    // 0xDF (223) is the last second byte taken as RTCP. 0xE0 is what an RTP packet of type 96 with
    // the marker set carries, so it must not count as RTCP.
    rtp[1] = 0xDF;
    EXPECT_EQ(vntp_rtcp_is_rtcp(rtp, 12), 1);
    rtp[1] = 0xE0;
    EXPECT_EQ(vntp_rtcp_is_rtcp(rtp, 12), 0);
}

TEST(VntpRtcp, HeaderAndPaddingChecks)
{
    vntp_rtcp_common_s c;
    // padded RR: length 2 words, last byte 4
    uint8_t rr[12] = {0xA0, 201, 0, 2, 0x52, 0x43, 0x56, 0x52, 0, 0, 0, 4};
    ASSERT_EQ(vntp_rtcp_common_header_parse(rr, 12, &c), 0);
    EXPECT_EQ(c.payload_len, 4u);
    EXPECT_EQ(c.size, 12u);
    uint32_t s = 0;
    EXPECT_EQ(vntp_rtcp_parse_rr(rr, 12, &s, nullptr, 0), 0);
    rr[11] = 0;
    EXPECT_EQ(vntp_rtcp_common_header_parse(rr, 12, &c), -1);
    EXPECT_EQ(vntp_rtcp_parse_rr(rr, 12, &s, nullptr, 0), -1);
    // Only 8 bytes follow the common header, so 9 bytes of padding cannot fit.
    rr[11] = 9;
    EXPECT_EQ(vntp_rtcp_common_header_parse(rr, 12, &c), -1);
    uint8_t big[4] = {0x80, 200, 0, 6};
    EXPECT_EQ(vntp_rtcp_common_header_parse(big, 4, &c), -1);
    int32_t v = 0;
    // The signed 24-bit range runs from -8388608 to 8388607. The first value is its upper limit
    // and the second is one below its lower limit.
    EXPECT_EQ(vntp_rtcp_check_cumulative_lost(8388607, &v), 0);
    EXPECT_EQ(vntp_rtcp_check_cumulative_lost(-8388609, &v), -1);
}

TEST(VntpRtcp, SenderReportRoundTripAndSdes)
{
    vntp_rtcp_sr_s sr{0x11110000, 0xE1234567ABCDEF01ull, 900000, 10, 20000};
    vntp_rtcp_rb_s rb{};
    rb.ssrc = 5;
    rb.fraction_lost = 25;
    rb.cumulative_lost = -8388608;
    rb.ext_highest_seq = 0x00010010;
    rb.jitter = 77;
    rb.lsr = 0x12345678;
    rb.dlsr = 65536;
    uint8_t buf[128];
    // 28 bytes of sender report plus 24 for one block. The count field has 5 bits, so 32 blocks
    // must be refused, and before the array is read, because rb is a single block.
    ASSERT_EQ(vntp_rtcp_write_sr(buf, sizeof buf, &sr, &rb, 1), 52);
    EXPECT_EQ(vntp_rtcp_write_sr(buf, 51, &sr, &rb, 1), -1);
    EXPECT_EQ(vntp_rtcp_write_sr(buf, sizeof buf, &sr, &rb, 32), -1);
    vntp_rtcp_sr_s out;
    vntp_rtcp_rb_s blocks[1];
    // The result here is the size consumed, unlike vntp_rtcp_parse_rr, which returns the number of
    // blocks.
    ASSERT_EQ(vntp_rtcp_parse_sr(buf, 52, &out, blocks, 1), 52);
    EXPECT_EQ(out.ntp, sr.ntp);
    EXPECT_EQ(out.octet_count, 20000u);
    EXPECT_EQ(blocks[0].cumulative_lost, -8388608);
    EXPECT_EQ(blocks[0].lsr, 0x12345678u);
    EXPECT_EQ(vntp_rtcp_parse_sr(buf, 51, &out, blocks, 1), -1);

    // The fixed part is 10 bytes: common header 4, SSRC 4, item type and length 2. The text needs
    // at least one zero after it and then fill to a word, so 1 to 4 zeros follow: n = 1 gives 12,
    // while n = 2 gives 16.
    for (size_t n : {0, 1, 2, 3, 4, 5, 255}) {
        int sz = vntp_rtcp_sdes_block_len(n);
        EXPECT_EQ(sz % 4, 0);
        EXPECT_GE(sz, int(10 + n + 1));
        EXPECT_LE(sz, int(10 + n + 4));
    }
    EXPECT_EQ(vntp_rtcp_write_sdes(buf, sizeof buf, 0x11110000, "vntp", 4), 16);
    EXPECT_EQ(Bytes(buf, buf + 16), B({0x81, 202, 0, 3, 0x11, 0x11, 0, 0, 1, 4, 'v', 'n', 't', 'p', 0, 0}));
    char big[256] = {};
    EXPECT_EQ(vntp_rtcp_write_sdes(buf, sizeof buf, 1, big, 256), -1);
}

TEST(VntpRtcp, NackEntriesAndFragments)
{
    const uint16_t seqs[] = {100, 101, 116, 117, 200};
    uint8_t buf[64];
    ASSERT_EQ(vntp_rtcp_write_nack(buf, sizeof buf, 0, 0x11110000, seqs, 5), 24);
    // An entry is a first sequence and a 16-bit mask in which bit i stands for first + i + 1. From
    // 100, 101 is bit 0 and 116 is bit 15, giving 0x8001. 117 is 17 away and needs a new entry.
    EXPECT_EQ(Bytes(buf + 12, buf + 24), B({0, 100, 0x80, 0x01, 0, 117, 0, 0, 0, 200, 0, 0}));
    EXPECT_EQ(vntp_rtcp_write_nack(buf, 23, 0, 0x11110000, seqs, 5), -1);
    uint16_t got[16];
    uint32_t s = 1, m = 0;
    ASSERT_EQ(vntp_rtcp_parse_nack(buf, 24, &s, &m, got, 16), 5);
    EXPECT_EQ(Bytes(reinterpret_cast<uint8_t *>(got), reinterpret_cast<uint8_t *>(got + 5)),
              Bytes(reinterpret_cast<const uint8_t *>(seqs), reinterpret_cast<const uint8_t *>(seqs + 5)));
    EXPECT_EQ(vntp_rtcp_parse_nack(buf, 24, &s, &m, got, 3), 3);

    std::vector<uint16_t> many;
    // Steps of 20 exceed the reach of a mask, so each sequence needs its own entry. A 1200-byte
    // limit holds (1200 - 12) / 4 = 297 entries, which splits 600 into 297, 297 and 6.
    for (int i = 0; i < 600; i++) many.push_back(uint16_t(i * 20));
    std::vector<size_t> sizes;
    auto cb = [](void *ctx, const uint8_t *, size_t len) { static_cast<std::vector<size_t> *>(ctx)->push_back(len); };
    EXPECT_EQ(vntp_rtcp_write_nack_fragmented(0, 1, many.data(), many.size(), 1200, cb, &sizes), 3);
    EXPECT_EQ(sizes, (std::vector<size_t>{12 + 4 * 297, 12 + 4 * 297, 12 + 4 * 6}));
    EXPECT_EQ(vntp_rtcp_write_nack_fragmented(0, 1, many.data(), 0, 1200, cb, &sizes), -1);
    // The smallest useful packet is 12 + 4 = 16 bytes, so a limit of 15 cannot hold even one
    // entry.
    EXPECT_EQ(vntp_rtcp_write_nack_fragmented(0, 1, many.data(), 10, 15, cb, &sizes), -1);
}

TEST(VntpRtcp, RembMantissaAndExponent)
{
    uint8_t buf[64];
    const uint32_t ssrcs[] = {0x11110000, 0x22220000};
    ASSERT_EQ(vntp_rtcp_write_remb(buf, sizeof buf, 0, ssrcs, 2, 1000000), 28);
    // The mantissa has 18 bits (at most 262143), so 1000000 is halved twice to 250000 with
    // exponent 2. The exponent is in the top 6 bits of byte 17 and the mantissa in the other 18
    // bits up to byte 19.
    EXPECT_EQ(buf[17] >> 2, 2);
    EXPECT_EQ(((buf[17] & 3) << 16) | (buf[18] << 8) | buf[19], 250000);
    uint64_t bps = 0;
    uint32_t got[2], n = 0, sender = 1;
    // With room for one SSRC, n still reports the 2 in the packet. A caller must limit its reads
    // of the array by its own capacity, not by n.
    ASSERT_EQ(vntp_rtcp_parse_remb(buf, 28, &sender, &bps, got, &n, 1), 0);
    EXPECT_EQ(bps, 1000000u);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(got[0], 0x11110000u);
    // 250000 shifted by 50 would overflow 64 bits. The parser caps the shift at 45, which keeps an
    // 18-bit mantissa below 2^63.
    buf[17] = uint8_t((50 << 2) | (buf[17] & 3));
    ASSERT_EQ(vntp_rtcp_parse_remb(buf, 28, &sender, &bps, got, &n, 2), 0);
    EXPECT_EQ(bps, 250000ull << 45);
    EXPECT_EQ(vntp_rtcp_parse_remb(buf, 24, &sender, &bps, got, &n, 2), -1); // SSRC list past the end
    // An empty list counts as claiming the stream. Otherwise either of the last two arguments may
    // match an entry, and a 0 in the last one matches nothing here.
    EXPECT_EQ(vntp_rtcp_remb_claims(nullptr, 0, 1, 0), 1);
    EXPECT_EQ(vntp_rtcp_remb_claims(ssrcs, 2, 0x22220000, 0), 1);
    EXPECT_EQ(vntp_rtcp_remb_claims(ssrcs, 2, 5, 0), 0);
    EXPECT_EQ(vntp_rtcp_remb_claims(ssrcs, 2, 5, 0x11110000), 1);
}

TEST(VntpRtcp, PliFirAndDedup)
{
    uint8_t buf[32];
    ASSERT_EQ(vntp_rtcp_write_pli(buf, sizeof buf, 0, 0x11110000), 12);
    uint32_t s = 9, m = 0;
    EXPECT_EQ(vntp_rtcp_parse_pli(buf, 12, &s, &m), 0);
    EXPECT_EQ(m, 0x11110000u);
    ASSERT_EQ(vntp_rtcp_write_fir(buf, sizeof buf, 0, 0x11110000, 3), 20);
    uint8_t seq = 0;
    EXPECT_EQ(vntp_rtcp_parse_pli(buf, 20, &s, &m), -1); // FMT 4 is not a PLI
    EXPECT_EQ(vntp_rtcp_parse_fir(buf, 20, &s, &m, &seq), 0);
    EXPECT_EQ(m, 0x11110000u);
    EXPECT_EQ(seq, 3);

    // The arguments after the state are sender, sequence and time in microseconds. A refused
    // request must leave the state alone: if sequence 2 were stored when it came 10 ms after the
    // accepted one, its repeat at 20 ms would be dropped as a duplicate.
    vntp_fir_dedup_s d{};
    EXPECT_EQ(vntp_fir_dedup_accept(&d, 7, 1, 1000000), 1);
    EXPECT_EQ(vntp_fir_dedup_accept(&d, 7, 1, 2000000), 0); // same sequence
    EXPECT_EQ(vntp_fir_dedup_accept(&d, 7, 2, 1010000), 0); // 10 ms later
    EXPECT_EQ(vntp_fir_dedup_accept(&d, 7, 2, 1020000), 1); // 20 ms later
    EXPECT_EQ(vntp_fir_dedup_accept(&d, 8, 2, 1020001), 1); // another sender
}

TEST(VntpRtcp, TransportFeedbackCases)
{
    uint8_t buf[2400];
    // The reference time counts in steps of 64 ms, so a base that is a multiple of 64000 µs comes
    // back exactly.
    const int64_t base = 64000 * 1000;
    vntp_twcc_pkt_s p[3] = {{10, base + 10000}, {11, base + 11000}, {14, base + 12000}};
    int n = vntp_rtcp_write_twcc(buf, sizeof buf, 1, 2, 7, p, 3);
    ASSERT_GT(n, 0);
    EXPECT_EQ(n % 4, 0);
    vntp_twcc_status_s st[8];
    uint16_t bseq = 0;
    uint8_t fb = 0;
    int64_t ref = 0;
    // The statuses cover the whole span from 10 to 14, so 3 packets give 5 entries, with 12 and 13
    // marked lost.
    ASSERT_EQ(vntp_rtcp_parse_twcc(buf, size_t(n), nullptr, nullptr, &bseq, &fb, &ref, st, 8), 5);
    EXPECT_EQ(bseq, 10);
    EXPECT_EQ(fb, 7);
    EXPECT_EQ(ref, base);
    const int rec[5] = {1, 1, 0, 0, 1};
    // delta_us is measured from the reference time and not from the previous packet; lost entries
    // hold 0.
    const int64_t delta[5] = {10000, 11000, 0, 0, 12000};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(st[i].seq, 10 + i);
        EXPECT_EQ(int(st[i].received), rec[i]);
        EXPECT_EQ(st[i].delta_us, delta[i]);
    }
    // truncated after the chunks: statuses without times
    ASSERT_EQ(vntp_rtcp_parse_twcc(buf, 22, nullptr, nullptr, nullptr, nullptr, nullptr, st, 8), 5);
    EXPECT_EQ(st[4].received, 1u);
    EXPECT_EQ(st[4].delta_us, 0);

    // a jump of more than 8.19 s fails
    vntp_twcc_pkt_s j[2] = {{1, 0}, {2, 8200000}};
    EXPECT_EQ(vntp_rtcp_write_twcc(buf, sizeof buf, 1, 2, 0, j, 2), -1);

    // consecutive small statuses make one run-length chunk (2048 is the delta-byte limit);
    // one more delta byte, or 4097 statuses, fail
    std::vector<vntp_twcc_pkt_s> run(2048);
    for (int i = 0; i < 2048; i++) run[i] = {uint16_t(i), 1000};
    n = vntp_rtcp_write_twcc(buf, sizeof buf, 1, 2, 0, run.data(), run.size());
    ASSERT_EQ(n, 20 + 2 + 2048 + 2); // padded to a word
    // A clear top bit marks a run-length chunk, the next two bits hold the symbol (1, a small
    // delta) and the low 13 bits the run length.
    EXPECT_EQ((buf[20] << 8) | buf[21], 0x2000 | 2048);
    run.push_back({2048, 1000});
    EXPECT_EQ(vntp_rtcp_write_twcc(buf, sizeof buf, 1, 2, 0, run.data(), run.size()), -1);
    // Only two packets arrived, but the span from 0 to 4096 has 4097 statuses, so the status limit
    // is hit and not the delta one.
    vntp_twcc_pkt_s gap[2] = {{0, 0}, {4096, 0}};
    EXPECT_EQ(vntp_rtcp_write_twcc(buf, sizeof buf, 1, 2, 0, gap, 2), -1);

    // a reserved symbol is refused
    Bytes bad = B({0x8F, 205, 0, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0x60, 0x01, 0, 0});
    EXPECT_EQ(vntp_rtcp_parse_twcc(bad.data(), bad.size(), nullptr, nullptr, nullptr, nullptr, nullptr, st, 8), -1);
}

TEST(VntpRtcp, TransportFeedbackMixedSymbolsRoundTrip)
{
    // small, large (negative and above 255 ticks) and lost packets in varied runs
    std::vector<vntp_twcc_pkt_s> pk;
    // The extra 123 µs keeps the arrival times off the 250 µs grid, so the round trip has to deal
    // with rounding.
    int64_t t = 5 * 64000 + 123;
    uint16_t seq = 65530; // wraps
    for (int i = 0; i < 300; i++) {
        int k = (i * 7) % 11;
        // -2000 µs is -8 ticks and 70000 µs is 280, both outside the one-byte range of 0 to 255.
        // The other steps are 1 to 10 ticks and fit in one byte.
        t += k == 0 ? -2000 : (k == 3 ? 70000 : 250 * k);
        pk.push_back({seq, t});
        // Whenever i % 13 is 5, three sequence numbers are left out. That happens 23 times, adding
        // 69 lost statuses to the 300 received.
        seq = uint16_t(seq + 1 + (i % 13 == 5 ? 3 : 0));
    }
    uint8_t buf[4096];
    int n = vntp_rtcp_write_twcc(buf, sizeof buf, 1, 2, 0, pk.data(), pk.size());
    ASSERT_GT(n, 0);
    std::vector<vntp_twcc_status_s> st(4096);
    int64_t ref = 0;
    int cnt = vntp_rtcp_parse_twcc(buf, size_t(n), nullptr, nullptr, nullptr, nullptr, &ref, st.data(), st.size());
    ASSERT_GT(cnt, 300);
    // k follows the sent packets while i runs over all statuses, so lost entries advance only i.
    // The check after the loop catches received packets missing at the end.
    size_t k = 0;
    for (int i = 0; i < cnt; i++) {
        if (!st[i].received) continue;
        ASSERT_LT(k, pk.size());
        EXPECT_EQ(st[i].seq, pk[k].seq);
        // rounding to 250 µs never accumulates
        EXPECT_LE(std::llabs(ref + st[i].delta_us - pk[k].arrival_us), 125) << i;
        k++;
    }
    EXPECT_EQ(k, pk.size());
}

TEST(VntpRtcp, ExtendedReports)
{
    uint8_t buf[64];
    ASSERT_EQ(vntp_rtcp_write_xr_dlrr(buf, sizeof buf, 0x11110000, VNTP_RTCP_RECEIVER_SSRC, 0xAABB, 0x10000), 24);
    vntp_xr_dlrr_item_s it[2];
    uint32_t s = 0;
    ASSERT_EQ(vntp_rtcp_parse_dlrr(buf, 24, &s, it, 2), 1);
    EXPECT_EQ(it[0].ssrc, VNTP_RTCP_RECEIVER_SSRC);
    EXPECT_EQ(it[0].lrr, 0xAABBu);
    uint64_t ntp;
    // For a packet without the wanted block, the RRTR parser returns -1, whereas the DLRR parser
    // counts items and returns 0, as the last line shows.
    EXPECT_EQ(vntp_rtcp_parse_rrtr(buf, 24, &s, &ntp), -1); // no RRTR block
    // block running past the length
    Bytes x = B({0x80, 207, 0, 4, 0, 0, 0, 1, 4, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(vntp_rtcp_parse_rrtr(x.data(), x.size(), &s, &ntp), -1);
    EXPECT_EQ(vntp_rtcp_parse_dlrr(x.data(), x.size(), &s, it, 2), 0);
}

TEST(VntpRtcp, NtpTimeAndRoundTrip)
{
    // NTP time starts in 1900 and the wall clock in 1970, 2208988800 seconds later. The low 32
    // bits are a binary fraction, so half a second is 0x80000000.
    EXPECT_EQ(vntp_rtcp_ntp_from_wallclock_us(0), 2208988800ull << 32);
    EXPECT_EQ(vntp_rtcp_ntp_from_wallclock_us(500000), (2208988800ull << 32) | 0x80000000u);
    EXPECT_EQ(vntp_rtcp_ntp_to_wallclock_us((2208988800ull << 32) | 0x80000000u), 500000);
    EXPECT_EQ(vntp_rtcp_ntp_to_wallclock_us(2208988799ull << 32), 0); // 1969
    const int64_t now = 1766000000123456;
    EXPECT_LE(std::llabs(vntp_rtcp_ntp_to_wallclock_us(vntp_rtcp_ntp_from_wallclock_us(now)) - now), 1);
    // The compact form is the middle 32 bits: 16 bits of seconds and 16 bits of fraction, so one
    // unit is 1/65536 s.
    EXPECT_EQ(vntp_rtcp_compact_ntp(0x1122334455667788ull), 0x33445566u);

    // A zero first argument means there is no report to measure against, and the result is 0
    // instead of the 1 ms floor.
    EXPECT_EQ(vntp_rtcp_rtt_us(0, 0, 123456789), 0);
    uint64_t arr = uint64_t(0x00120001) << 16;
    EXPECT_EQ(vntp_rtcp_rtt_us(0x00120000, 0, arr), 1000); // 1 unit: the 1 ms floor
    // 0x00120001 - 0x00100000 - 0x00010000 leaves 0x00010001. The last unit is about 15.26 µs, cut
    // to 15.
    EXPECT_EQ(vntp_rtcp_rtt_us(0x00100000, 0x00010000, arr), 1000015); // 1 s + 1 unit
    EXPECT_EQ(vntp_rtcp_rtt_us(0x00130000, 0, arr), 1000);             // negative counts as 0

    uint64_t rng = 12345;
    for (int i = 0; i < 200; i++) {
        // The delay is spread between half and one and a half times the interval, in whole
        // milliseconds; the generator state is passed by pointer and carried through the loop.
        int64_t d = vntp_rtcp_next_report_delay_us(&rng, 1000000);
        EXPECT_EQ(d % 1000, 0);
        EXPECT_GE(d, 500000);
        EXPECT_LE(d, 1500000);
    }
    // An interval too small to spread still gives 1 ms, so a caller never gets a zero delay here.
    // A null generator state gives the same 1 ms, whatever the interval asked for in this case.
    EXPECT_EQ(vntp_rtcp_next_report_delay_us(&rng, 1), 1000);
    EXPECT_EQ(vntp_rtcp_next_report_delay_us(nullptr, 1000000), 1000);
}
