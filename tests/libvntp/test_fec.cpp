// FEC core: masks, FEC counts, the two header layouts, the encoder and the decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include "fec/vntp_fec.h"
}

#include "fec_test_util.h"

using fec_test::Bytes;
using fec_test::get16;
using fec_test::rtp;

namespace {

// Each reference borrows the bytes of its packet, so the packets must outlive the result and must
// not be resized while it is in use. encode keeps to this by building and using the references
// within one call.
std::vector<vntp_fec_media_ref_s> refs(const std::vector<Bytes> &pkts)
{
    std::vector<vntp_fec_media_ref_s> r;
    for (const auto &p : pkts) r.push_back({p.data(), uint32_t(p.size())});
    return r;
}

// Returns what the encoder returns: the number of FEC packets made, 0 for none or -1 for a
// refusal. The output is first refilled with zeroed entries, so a vector can be passed again
// without old packets showing through, and its size does not tell how many entries were written.
int encode(const std::vector<Bytes> &media, uint8_t protection, int kind, std::vector<vntp_fec_pkt_s> &out)
{
    out.assign(VNTP_FEC_MAX_FEC, vntp_fec_pkt_s{});
    auto r = refs(media);
    return vntp_fec_encode(r.data(), int(r.size()), protection, vntp_fec_hdr_ops(kind), out.data(), int(out.size()));
}

// The mask a ULPFEC packet carries, as a bit string over its columns.
std::string ulpMaskBits(const vntp_fec_pkt_s &f, int columns)
{
    std::string s;
    // The mask starts at byte 12, after ten header bytes and the two-byte protection length, with
    // the first column in the top bit. Column 10, for example, is byte 13 shifted right by 5.
    for (int j = 0; j < columns; ++j) s += ((f.data[12 + j / 8] >> (7 - j % 8)) & 1) ? '1' : '0';
    return s;
}

// The payloads made by encode have no RTP header, so the caller supplies the sequence number and
// SSRC; for media they must match the packet. The tests below expect 1 from the call that
// completes a recovery and 0 from the others.
int feed(vntp_fec_decoder_s &dec, const Bytes &pkt, bool fec, uint16_t seq, uint32_t ssrc)
{
    vntp_fec_received_s rx{seq, ssrc, fec ? 1 : 0, pkt.data(), uint32_t(pkt.size())};
    return vntp_fec_decode(&dec, &rx);
}

}  // namespace

TEST(VntpFec, FecPacketCounts)
{
    // The expected counts fit (media * protection + 128) >> 8, raised to 1 when a nonzero
    // protection would round to none. Ten packets at 30 give 428 >> 8 = 1, ten at 1 give 138 >> 8
    // = 0, raised to 1, and 48 at 255 give 12368 >> 8 = 48.
    struct {
        int media;
        uint8_t protection;
        int fec;
    } cases[] = {{10, 0, 0}, {10, 1, 1}, {12, 255, 12}, {10, 30, 1}, {48, 255, 48}, {4, 128, 2}};
    for (const auto &c : cases) EXPECT_EQ(vntp_fec_num_fec_packets(c.media, c.protection), c.fec) << c.media;
    EXPECT_EQ(vntp_fec_mask_table_size(), 741u);
    EXPECT_EQ(kVntpFecMaskRandomTbl[0], 12);
}

TEST(VntpFec, RandomTableRowsForSmallGroups)
{
    // Standard rows for m <= 4, first row first; the rule for every m: k = 1 protects all
    // packets and k = m gives every packet its own combination of rows. Rows for m = 5..12 are
    // interleaved: only these two rules are checked for them, and no other
    // test depends on those rows (the stream tests run at rates that give k = 1 up to 12 packets).
    uint8_t rows[4 * 2];
    vntp_fec_generate_packet_masks(4, 4, rows);
    // Each row takes two bytes, the first packet in the top bit. The rows cover packets 0 and 1, 0
    // and 2, 2 and 3, then 1 and 3, so each packet sits in exactly two rows.
    const uint8_t want44[] = {0xC0, 0, 0xA0, 0, 0x30, 0, 0x50, 0};
    EXPECT_EQ(0, memcmp(rows, want44, sizeof want44));
    vntp_fec_generate_packet_masks(3, 2, rows);
    EXPECT_EQ(rows[0], 0xC0);
    EXPECT_EQ(rows[2], 0xA0);
    for (int m = 1; m <= 12; ++m) {
        uint8_t all[2];
        vntp_fec_generate_packet_masks(m, 1, all);
        // The cast drops the bits shifted past 16 and leaves the top m bits set: m = 3 gives
        // 0xE000.
        EXPECT_EQ(get16(all), uint16_t(0xFFFF << (16 - m))) << m;
        uint8_t own[12 * 2];
        vntp_fec_generate_packet_masks(m, m, own);
        // Reads the matrix by column: bit i of c tells whether row i covers packet j. A zero would
        // mean an unprotected packet, and two equal values would mean two packets that no row can
        // tell apart. With the four rows above the values are 3, 9, 6 and 12.
        std::vector<unsigned> combos;
        for (int j = 0; j < m; ++j) {
            unsigned c = 0;
            for (int i = 0; i < m; ++i) c |= unsigned((get16(own + 2 * i) >> (15 - j)) & 1) << i;
            EXPECT_NE(c, 0u) << m;
            for (unsigned o : combos) EXPECT_NE(o, c) << "m=" << m << " packet " << j;
            combos.push_back(c);
        }
    }
}

TEST(VntpFec, ThirteenPacketsInterleaveOverThreeRows)
{
    uint8_t rows[3 * 2];
    vntp_fec_generate_packet_masks(13, 3, rows);
    EXPECT_EQ(vntp_fec_packet_mask_size(13), 2u);
    // row 0: 0,3,6,9,12; row 1: 1,4,7,10; row 2: 2,5,8,11
    EXPECT_EQ(get16(rows + 0), 0b1001001001001000);
    // Packet p belongs to row p % 3, so a burst of up to three neighbouring losses hits each row
    // at most once.
    EXPECT_EQ(get16(rows + 2), 0b0100100100100000);
    EXPECT_EQ(get16(rows + 4), 0b0010010010010000);
    EXPECT_EQ(vntp_fec_packet_mask_size(17), 6u);
}

TEST(VntpFec, SequenceGapSpreadsMaskAndLongSpanFails)
{
    // Sequence number 12 is absent. The second row covers the first and third packets; since the
    // third is 13, three past the base, its bit must move from column 2 to column 3, or a receiver
    // would look for the wrong packet.
    std::vector<Bytes> media = {rtp(10, 0, 0x1234, 50), rtp(11, 0, 0x1234, 50), rtp(13, 0, 0x1234, 50)};
    std::vector<vntp_fec_pkt_s> fec;
    ASSERT_EQ(encode(media, 128, VNTP_FEC_KIND_ULPFEC, fec), 2);
    EXPECT_EQ(ulpMaskBits(fec[0], 16), "1100000000000000");
    EXPECT_EQ(ulpMaskBits(fec[1], 16), "1001000000000000");
    EXPECT_EQ(get16(&fec[0].data[2]), 10);  // sequence number base

    // Columns count from the first sequence number, so 0 to 47 fills exactly 48 columns, the most
    // the long mask holds. Ending at 48 would need a 49th, and the encoder refuses the whole
    // group.
    std::vector<Bytes> wide = {rtp(0, 0, 1, 20), rtp(20, 0, 1, 20), rtp(47, 0, 1, 20)};
    EXPECT_EQ(encode(wide, 255, VNTP_FEC_KIND_ULPFEC, fec), 3);
    EXPECT_EQ(fec[0].data[0] & 0x40, 0x40);  // a span over 16 columns needs the long mask
    wide.back() = rtp(48, 0, 1, 20);
    EXPECT_EQ(encode(wide, 255, VNTP_FEC_KIND_ULPFEC, fec), -1);
}

TEST(VntpFec, EncodeRefusesBadInput)
{
    std::vector<vntp_fec_pkt_s> fec;
    EXPECT_EQ(encode({rtp(1, 0, 1, 10)}, 0, VNTP_FEC_KIND_ULPFEC, fec), 0);
    // The same 1483-byte packet, 12 header bytes and 1471 of payload, is accepted for ULPFEC and
    // refused for FlexFEC: the size limit depends on the header kind.
    EXPECT_EQ(encode({rtp(1, 0, 1, 1500 - 12 - 17)}, 255, VNTP_FEC_KIND_ULPFEC, fec), 1);
    EXPECT_EQ(encode({rtp(1, 0, 1, 1500 - 12 - 17)}, 255, VNTP_FEC_KIND_FLEXFEC03, fec), -1);
    std::vector<Bytes> many;
    for (int i = 0; i < 49; ++i) many.push_back(rtp(uint16_t(i), 0, 1, 10));
    EXPECT_EQ(encode(many, 255, VNTP_FEC_KIND_ULPFEC, fec), -1);
    // One byte short of the fixed 12-byte RTP header.
    Bytes shorty(11, 0);
    EXPECT_EQ(encode({shorty}, 255, VNTP_FEC_KIND_ULPFEC, fec), -1);
}

TEST(VntpFec, UlpfecHeaderOfTwoPayloadSizes)
{
    // The two packets differ in marker, payload type, timestamp and length, so each recovery field
    // has something to show. At protection 128 two packets give a single FEC packet, which covers
    // both.
    Bytes a = rtp(500, 9000, 0xABCD, 100, 96, true), b = rtp(501, 9003, 0xABCD, 60, 97, false);
    std::vector<vntp_fec_pkt_s> fec;
    ASSERT_EQ(encode({a, b}, 128, VNTP_FEC_KIND_ULPFEC, fec), 1);
    const vntp_fec_pkt_s &f = fec[0];
    ASSERT_EQ(f.len, 14u + 100u);
    // The version bits are equal in both packets and cancel out; the top two bits of this byte are
    // not recovery data in the FEC header and must be clear here.
    EXPECT_EQ(f.data[0], (0x80 ^ 0x80) & 0x3F);
    EXPECT_EQ(f.data[1], (0x80 | 96) ^ 97);
    EXPECT_EQ(get16(&f.data[2]), 500);
    EXPECT_EQ(fec_test::get32(&f.data[4]), 9000u ^ 9003u);
    // The length field is the XOR of the payload lengths, 100 ^ 60 = 88, from which a receiver
    // holding one packet gets the other's length. The next field is the longest payload, which is
    // how many bytes are protected.
    EXPECT_EQ(get16(&f.data[8]), 100 ^ 60);
    EXPECT_EQ(get16(&f.data[10]), 100);
    EXPECT_EQ(get16(&f.data[12]), 0xC000);
    for (int i = 0; i < 100; ++i) {
        // The shorter payload counts as zero-padded, so from byte 60 on the FEC payload is simply
        // that of the longer packet.
        uint8_t want = uint8_t(a[12 + size_t(i)] ^ (i < 60 ? b[12 + size_t(i)] : 0));
        ASSERT_EQ(f.data[14 + i], want) << i;
    }
}

TEST(VntpFec, FlexfecHeadersForEachMaskLength)
{
    struct Case {
        int media;
        uint32_t header;
        std::vector<uint8_t> mask_bytes;  // bytes 18 up to the header end
    };
    const Case cases[] = {
        // 2 packets: mask 11, K bit 0 set
        {2, 20, {0xE0, 0x00}},
        // 16 packets, one row over all: bit 15 set needs the 6-byte form, byte 20 = K1 | bit 15
        {16, 24, {0x7F, 0xFF, 0xC0, 0x00, 0x00, 0x00}},
        // 20 packets: bits 16..19 follow bit 15 in bytes 20-23, K bit 1 set
        {20, 24, {0x7F, 0xFF, 0xFC, 0x00, 0x00, 0x00}},
        // 48 packets: bits 46 and 47 need the 14-byte form, byte 24 = K2 | bit 46 | bit 47
        {48, 32, {0x7F, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xE0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        std::vector<Bytes> media;
        for (int i = 0; i < c.media; ++i) media.push_back(rtp(uint16_t(1000 + i), 77, 0x5555, 30));
        std::vector<vntp_fec_pkt_s> fec;
        // Protection 1 rounds up to one FEC packet even for 48 media packets, so its mask must
        // have every column set.
        ASSERT_EQ(encode(media, 1, VNTP_FEC_KIND_FLEXFEC03, fec), 1) << c.media;
        const vntp_fec_pkt_s &f = fec[0];
        EXPECT_EQ(f.len, c.header + 30) << c.media;
        EXPECT_EQ(f.data[0] & 0xC0, 0);
        EXPECT_EQ(f.data[8], 1);
        EXPECT_EQ(fec_test::get32(&f.data[12]), 0x5555u);
        EXPECT_EQ(get16(&f.data[16]), 1000);
        EXPECT_EQ(Bytes(f.data + 18, f.data + c.header), c.mask_bytes) << c.media;
        // read back: the ULPFEC-form mask returns and every packet is listed
        Bytes copy(f.data, f.data + f.len);
        vntp_fec_hdr_fields_s h{};
        // The reader gets a writable copy because it rewrites the mask in place; the packet in fec
        // stays as encoded.
        ASSERT_EQ(vntp_flexfec03_read_header(copy.data(), uint32_t(copy.size()), 0, &h), 0);
        EXPECT_EQ(h.header_size, c.header);
        EXPECT_EQ(h.protection_len, 30u);
        int bits = 0;
        // The K bits must be gone by now. For two packets the wire byte 0xE0 has three bits set,
        // and only two may remain.
        for (uint32_t i = 0; i < h.mask_size * 8; ++i) bits += (copy[18 + i / 8] >> (7 - i % 8)) & 1;
        EXPECT_EQ(bits, c.media);
    }
}

TEST(VntpFec, MalformedFlexfecPacketsAreDroppedSilently)
{
    std::vector<Bytes> media = {rtp(1, 0, 0x5555, 40), rtp(2, 0, 0x5555, 40), rtp(3, 0, 0x5555, 40)};
    std::vector<vntp_fec_pkt_s> fec;
    ASSERT_EQ(encode(media, 1, VNTP_FEC_KIND_FLEXFEC03, fec), 1);
    Bytes good(fec[0].data, fec[0].data + fec[0].len);
    Bytes k_clear = good;
    // Forty bytes still hold the longest 32-byte header, so the clear K bits are what is tested
    // and not a short packet.
    k_clear.resize(40);
    k_clear[18] &= 0x7F;  // K0 clear
    k_clear[20] = 0;      // K1 clear
    k_clear[24] = 0;      // K2 clear: refused
    Bytes two_ssrc = good;
    two_ssrc[8] = 2;
    Bytes r_bit = good;
    r_bit[0] |= 0x80;
    Bytes short19(good.begin(), good.begin() + 19);
    // A new decoder for each bad packet keeps one case from affecting the next.
    for (const Bytes *bad : {&k_clear, &two_ssrc, &r_bit, &short19}) {
        vntp_fec_decoder_s dec;
        vntp_fec_decoder_init(&dec, &vntp_fec_hdr_ops_flexfec03, 0x9999, 0x5555);
        EXPECT_EQ(feed(dec, media[0], false, 1, 0x5555), 0);
        EXPECT_EQ(feed(dec, *bad, true, 7, 0x9999), 0);
        EXPECT_EQ(dec.fec_count, 0);
        // Only sequence number 2 is now absent, so a FEC packet that had been stored would rebuild
        // it here. Getting 0 proves it was dropped.
        EXPECT_EQ(feed(dec, media[2], false, 3, 0x5555), 0);
        EXPECT_EQ(vntp_fec_find_recovered(&dec, 2), nullptr);
        vntp_fec_decoder_reset(&dec);
        EXPECT_EQ(dec.buffers_alive, 0);
    }
}

TEST(VntpFec, RecoversTheMiddlePacketOnce)
{
    for (int kind : {VNTP_FEC_KIND_ULPFEC, VNTP_FEC_KIND_FLEXFEC03}) {
        // The lost packet is the shortest, has the marker set and shares its timestamp with just
        // one neighbour, so length, marker and timestamp must all be rebuilt from the FEC header
        // and not copied from a neighbour.
        std::vector<Bytes> media = {rtp(1, 3000, 0x5555, 80, 96, false), rtp(2, 3000, 0x5555, 33, 96, true),
                                    rtp(3, 6000, 0x5555, 120, 96, false)};
        std::vector<vntp_fec_pkt_s> fec;
        ASSERT_EQ(encode(media, 1, kind, fec), 1);
        Bytes f(fec[0].data, fec[0].data + fec[0].len);
        // ULPFEC travels on the media SSRC, FlexFEC on one of its own.
        uint32_t fec_ssrc = kind == VNTP_FEC_KIND_ULPFEC ? 0x5555 : 0x9999;
        vntp_fec_decoder_s dec;
        vntp_fec_decoder_init(&dec, vntp_fec_hdr_ops(kind), fec_ssrc, 0x5555);
        EXPECT_EQ(feed(dec, media[0], false, 1, 0x5555), 0);
        EXPECT_EQ(feed(dec, media[2], false, 3, 0x5555), 0);
        EXPECT_EQ(feed(dec, f, true, 40, fec_ssrc), 1);
        vntp_fec_recovered_s *e = vntp_fec_find_recovered(&dec, 2);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->was_recovered, 1u);
        EXPECT_EQ(e->returned, 0u);
        const uint8_t *d = nullptr;
        uint32_t n = 0;
        ASSERT_EQ(vntp_fec_recovered_pkt(&dec, e, &d, &n), 0);
        EXPECT_EQ(Bytes(d, d + n), media[1]);
        e->returned = 1;
        EXPECT_EQ(feed(dec, f, true, 40, fec_ssrc), 0);  // all its packets are there: dropped at once
        EXPECT_EQ(dec.fec_count, 0);
        vntp_fec_decoder_reset(&dec);
        EXPECT_EQ(dec.buffers_alive, 0);
        EXPECT_EQ(dec.refs_held, 0);
    }
}

TEST(VntpFec, TwoLossesUnderOneFecStayLost)
{
    std::vector<Bytes> media;
    for (uint16_t s = 0; s < 4; ++s) media.push_back(rtp(s, 0, 0x5555, 50));
    std::vector<vntp_fec_pkt_s> fec;
    ASSERT_EQ(encode(media, 1, VNTP_FEC_KIND_ULPFEC, fec), 1);
    vntp_fec_decoder_s dec;
    vntp_fec_decoder_init(&dec, &vntp_fec_hdr_ops_ulpfec, 0x5555, 0x5555);
    feed(dec, media[0], false, 0, 0x5555);
    feed(dec, media[3], false, 3, 0x5555);
    EXPECT_EQ(feed(dec, Bytes(fec[0].data, fec[0].data + fec[0].len), true, 4, 0x5555), 0);
    EXPECT_EQ(vntp_fec_find_recovered(&dec, 1), nullptr);
    EXPECT_EQ(vntp_fec_find_recovered(&dec, 2), nullptr);
    EXPECT_EQ(dec.fec_count, 1);  // kept, waiting for one more packet
    // With packets 0, 2 and 3 present the stored FEC packet has one unknown left, so the media
    // packet itself triggers the recovery.
    EXPECT_EQ(feed(dec, media[2], false, 2, 0x5555), 1);
    vntp_fec_recovered_s *e = vntp_fec_find_recovered(&dec, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Bytes(e->pkt->data, e->pkt->data + e->pkt->len), media[1]);
    vntp_fec_decoder_reset(&dec);
}

TEST(VntpFec, JumpOfTwoHundredResetsAFullDecoder)
{
    vntp_fec_decoder_s dec;
    vntp_fec_decoder_init(&dec, &vntp_fec_hdr_ops_ulpfec, 7, 7);
    // Fills the recovered list to its limit of 192 entries, sequence numbers 0 to 191.
    for (uint16_t s = 0; s < 192; ++s) feed(dec, rtp(s, 0, 7, 10), false, s, 7);
    EXPECT_EQ(dec.recovered_count, 192);
    feed(dec, rtp(192, 0, 7, 10), false, 192, 7);  // still in range: the oldest goes
    EXPECT_EQ(dec.recovered_count, 192);
    EXPECT_EQ(dec.recovered[0].seq, 1);
    // The newest entry is 192, so this packet lies 200 ahead. The decoder then discards all it
    // holds and starts again from this packet, instead of dropping just the oldest.
    feed(dec, rtp(392, 0, 7, 10), false, 392, 7);
    EXPECT_EQ(dec.recovered_count, 1);
    EXPECT_EQ(dec.recovered[0].seq, 392);
    vntp_fec_decoder_reset(&dec);
    EXPECT_EQ(dec.buffers_alive, 0);
}
