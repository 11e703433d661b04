// Bit reader/writer, Exp-Golomb, emulation prevention, Annex-B scan, random generator.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

extern "C" {
#include "util/vntp_bitstream.h"
#include "util/vntp_random.h"
}

namespace {
std::vector<uint8_t> bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

// Bits of a "0101" string packed MSB first.
std::vector<uint8_t> from_bits(const std::string &s)
{
    // Rounds up to whole bytes, so a 5-bit string takes one byte and a 9-bit string two. The
    // unused low bits stay zero and count as readable padding.
    std::vector<uint8_t> out((s.size() + 7) / 8, 0);
    // Character i lands in byte i / 8, counted from the top bit. "00100" sets only i = 2, which
    // gives 0x80 >> 2 = 0x20.
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '1') out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
}
} // namespace

TEST(VntpBitReader, ReadsAcrossBytesAndOverrunIsSticky)
{
    auto d = bytes({0xA5, 0xF0});
    vntp_br_s br;
    vntp_br_init(&br, d.data(), d.size());
    EXPECT_EQ(vntp_br_read_bits(&br, 3), 5u);
    // The run is 10100101 11110000. After 101 (5), the next seven bits are 00101 from the first
    // byte and 11 from the second, 0010111 = 23. Ten bits are gone and six remain.
    EXPECT_EQ(vntp_br_read_bits(&br, 7), 23u);
    EXPECT_EQ(vntp_br_remaining(&br), 6);
    EXPECT_EQ(vntp_br_read_bits(&br, 0), 0u);
    // Six bits are left, so asking for seven fails as a whole and returns 0 instead of a partial
    // value. The zero-bit read before it is legal and takes nothing.
    EXPECT_EQ(vntp_br_read_bits(&br, 7), 0u); // overrun
    EXPECT_FALSE(vntp_br_ok(&br));
    EXPECT_EQ(vntp_br_read_bit(&br), 0u); // sticky

    std::vector<uint8_t> one(1);
    // 2^28 bytes are 2^31 bits, one more than an int32_t bit count can hold. Only one byte is
    // really there, so init has to refuse on the size alone without touching the data.
    vntp_br_init(&br, one.data(), size_t(1) << 28);
    EXPECT_FALSE(vntp_br_ok(&br));
    EXPECT_FALSE(vntp_br_ok(nullptr));

    // A new init is what clears the sticky failure. Skipping nine bits drops the first byte and
    // the top bit of 0xF0, which leaves 1110000 = 0x70.
    vntp_br_init(&br, d.data(), d.size());
    vntp_br_consume_bits(&br, 9);
    EXPECT_EQ(vntp_br_read_bits(&br, 7), 0x70u);
    EXPECT_TRUE(vntp_br_ok(&br));
}

TEST(VntpBitReader, ExpGolombTable)
{
    // H.264 Table 9-2 codes: bit string -> codeNum
    const std::vector<std::pair<std::string, uint32_t>> table = {
        {"1", 0}, {"010", 1}, {"011", 2}, {"00100", 3}, {"00101", 4}, {"00110", 5}, {"00111", 6},
        {"0001000", 7}, {"0001110", 13}, {"0001111", 14}, {"000010000", 15}, {"000011111", 30},
    };
    for (auto &[bits, value] : table) {
        auto d = from_bits(bits);
        vntp_br_s br;
        vntp_br_init(&br, d.data(), d.size());
        EXPECT_EQ(vntp_br_read_ue(&br), value) << bits;
        EXPECT_TRUE(vntp_br_ok(&br));
        // What remains is exactly the zero padding from from_bits, so a decoder that takes one bit
        // too many or too few is caught. "00100" leaves 3 bits of its byte, and "000010000" leaves
        // 7 of 16.
        EXPECT_EQ(vntp_br_remaining(&br), int32_t(d.size() * 8 - bits.size()));
    }
    // The signed form maps the same code numbers alternately: 1 to 1, 2 to -1, 3 to 2, 4 to -2.
    // Odd numbers become positive and even ones negative.
    const std::vector<std::pair<std::string, int32_t>> se = {{"010", 1}, {"011", -1}, {"00100", 2}, {"00101", -2}, {"1", 0}};
    for (auto &[bits, value] : se) {
        auto d = from_bits(bits);
        vntp_br_s br;
        vntp_br_init(&br, d.data(), d.size());
        EXPECT_EQ(vntp_br_read_se(&br), value) << bits;
    }
    std::vector<uint8_t> zeros(5, 0);
    vntp_br_s br;
    // The vector has five bytes but the reader is told four, so the search for the first 1 bit
    // must stop at bit 32 and report failure.
    vntp_br_init(&br, zeros.data(), 4); // 32 zero bits
    EXPECT_EQ(vntp_br_read_ue(&br), 0u);
    EXPECT_FALSE(vntp_br_ok(&br));
    // prefix found but suffix cut short: 2^z - 1, invalid
    auto d7 = from_bits("00000001");
    vntp_br_init(&br, d7.data(), 1);
    // Seven zeros and the 1 use up the byte, so the seven suffix bits are missing. The result 127
    // looks like a real value, which is why callers have to test vntp_br_ok and not the number.
    EXPECT_EQ(vntp_br_read_ue(&br), 127u);
    EXPECT_FALSE(vntp_br_ok(&br));
}

TEST(VntpBitWriter, ExpGolombAndRoundTrip)
{
    // Filled with ones so that bits the writer clears become visible.
    uint8_t buf[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    vntp_bw_s bw;
    vntp_bw_init(&bw, buf, sizeof buf);
    ASSERT_TRUE(vntp_bw_write_ue(&bw, 0));
    ASSERT_TRUE(vntp_bw_write_ue(&bw, 4));
    size_t byte, bit;
    vntp_bw_get_offset(&bw, &byte, &bit);
    EXPECT_EQ(byte, 0u);
    EXPECT_EQ(bit, 6u);
    EXPECT_EQ(buf[0], 0x94); // "1" "00101", the low bits of the last byte zeroed
    // An Exp-Golomb code stores v + 1, which for 0xFFFFFFFF no longer fits in 32 bits. The writer
    // refuses it, and the random loop below steps around that one value.
    EXPECT_EQ(vntp_bw_write_ue(&bw, 0xFFFFFFFFu), 0);

    // Random fields, written then read back.
    std::mt19937_64 rng(7);
    for (int round = 0; round < 200; round++) {
        // 60 fields of at most 64 bits need 480 bytes, and the longest Exp-Golomb code here takes
        // 63 bits, so 512 bytes cannot run out.
        std::vector<uint8_t> out(512, 0);
        vntp_bw_init(&bw, out.data(), out.size());
        struct F {
            int kind; // 0 bits, 1 ue, 2 se via ue mapping
            uint64_t v;
            int n;
        };
        std::vector<F> fields;
        for (int i = 0; i < 60; i++) {
            int kind = int(rng() % 2);
            if (kind == 0) {
                int n = int(rng() % 64) + 1;
                // Shifting a 64-bit value by 64 is undefined in C++, so the full width gets its
                // own mask. Without masking, the value read back would lack the high bits that
                // were never written.
                uint64_t v = rng() & (n == 64 ? ~0ull : ((1ull << n) - 1));
                ASSERT_TRUE(vntp_bw_write_bits(&bw, v, n));
                fields.push_back({0, v, n});
            } else {
                // The random right shift varies the magnitude, so short codes turn up as well as
                // codes near the full 32 bits.
                uint32_t v = uint32_t(rng() >> (rng() % 64));
                if (v == 0xFFFFFFFFu) v--;
                ASSERT_TRUE(vntp_bw_write_ue(&bw, v));
                fields.push_back({1, v, 0});
            }
        }
        vntp_br_s br;
        vntp_br_init(&br, out.data(), out.size());
        // The stream holds no field boundaries, so reading must follow the recorded order and
        // widths exactly. One wrong length would shift every later field.
        for (auto &f : fields) {
            if (f.kind == 0) ASSERT_EQ(vntp_br_read_bits(&br, f.n), f.v);
            else ASSERT_EQ(vntp_br_read_ue(&br), uint32_t(f.v));
        }
        // One check after the loop is enough because an overrun stays set.
        ASSERT_TRUE(vntp_br_ok(&br));
    }
}

TEST(VntpBitWriter, MergesPartialBytesAndRefusesOverflow)
{
    uint8_t buf[2] = {0xFF, 0xFF};
    vntp_bw_s bw;
    vntp_bw_init(&bw, buf, 2);
    ASSERT_TRUE(vntp_bw_seek(&bw, 0, 2));
    ASSERT_TRUE(vntp_bw_write_bits(&bw, 0, 3)); // bits 2..4 cleared, the rest of the byte kept
    EXPECT_EQ(buf[0], 0xC7);
    // Five of the sixteen bits now lie behind the position: two skipped by the seek and three
    // written.
    EXPECT_EQ(vntp_bw_remaining(&bw), 11u);
    // Twelve bits do not fit in eleven. The refusal must leave both buffer and position alone,
    // since the next write carries on at bit 5.
    EXPECT_FALSE(vntp_bw_write_bits(&bw, 0, 12));
    EXPECT_EQ(buf[1], 0xFF);
    // The value is 0000101. Its first three zeros finish byte 0 as 11000000, and 0101 becomes the
    // high half of byte 1, giving 0x50.
    ASSERT_TRUE(vntp_bw_write_bits(&bw, 0x5, 7)); // 3 bits into byte 0, 4 into byte 1 (low bits zeroed)
    EXPECT_EQ(buf[0], 0xC0);
    EXPECT_EQ(buf[1], 0x50);
    // A bit index must be 0 to 7, so (0, 8) is refused although it would name the same place as
    // (1, 0). The exact end (2, 0) is a valid position with no room left.
    EXPECT_FALSE(vntp_bw_seek(&bw, 2, 1));
    EXPECT_FALSE(vntp_bw_seek(&bw, 0, 8));
    EXPECT_TRUE(vntp_bw_seek(&bw, 2, 0));
    EXPECT_EQ(vntp_bw_remaining(&bw), 0u);
}

TEST(VntpRbsp, EmulationPrevention)
{
    struct Case {
        std::vector<uint8_t> in, out;
    };
    const std::vector<Case> parse = {
        {bytes({0, 0, 3, 1}), bytes({0, 0, 1})},
        {bytes({0, 0, 3}), bytes({0, 0})},
        {bytes({0, 3}), bytes({0, 3})},
        {bytes({0, 0, 3, 0, 0, 3, 0}), bytes({0, 0, 0, 0, 0})},
    };
    for (auto &c : parse) {
        // Removing bytes never lengthens the data, so the input size is enough for the output.
        std::vector<uint8_t> dst(c.in.size());
        size_t n = vntp_parse_rbsp(c.in.data(), c.in.size(), dst.data());
        EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + n), c.out);
    }
    const std::vector<Case> write = {
        {bytes({0, 0, 1}), bytes({0, 0, 3, 1})},
        {bytes({0, 0, 0, 0}), bytes({0, 0, 3, 0, 0})},
        {bytes({0, 0, 4}), bytes({0, 0, 4})},
    };
    // In the four-zero case the inserted 3 restarts the count of zeros, so the last two zeros get
    // no second 3. A 4 after two zeros needs no escape, as only 0 to 3 do.
    for (auto &c : write) {
        std::vector<uint8_t> dst(16);
        size_t n = vntp_write_rbsp(c.in.data(), c.in.size(), dst.data(), dst.size(), 0);
        ASSERT_NE(n, SIZE_MAX);
        EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + n), c.out);
    }
    std::vector<uint8_t> small(3);
    auto z = bytes({0, 0, 1});
    // The escaped form needs four bytes and three are offered. SIZE_MAX marks the failure, because
    // 0 is the proper result for empty input.
    EXPECT_EQ(vntp_write_rbsp(z.data(), z.size(), small.data(), small.size(), 0), SIZE_MAX);

    // insert then remove is the identity on random payloads
    std::mt19937 rng(3);
    for (int r = 0; r < 200; r++) {
        std::vector<uint8_t> in(rng() % 300);
        // Values stay within 0 to 4 with about 40 percent zeros, so runs that need escaping are
        // frequent.
        for (auto &b : in) b = uint8_t(rng() % 4 == 0 ? 0 : rng() % 5);
        // At most one byte is added per two input bytes, so doubling leaves ample room, and the
        // extra 4 keeps the buffer non-empty for empty input.
        std::vector<uint8_t> esc(in.size() * 2 + 4);
        size_t n = vntp_write_rbsp(in.data(), in.size(), esc.data(), esc.size(), 0);
        ASSERT_NE(n, SIZE_MAX);
        for (size_t i = 2; i < n; i++) // no start-code emulation left
            ASSERT_FALSE(esc[i - 2] == 0 && esc[i - 1] == 0 && esc[i] <= 2);
        std::vector<uint8_t> back(n);
        size_t m = vntp_parse_rbsp(esc.data(), n, back.data());
        back.resize(m);
        if (!in.empty() && in.back() == 0) continue; // a trailing 00 00 03 pair is ambiguous by design
        ASSERT_EQ(back, in);
    }
}

TEST(VntpAnnexB, FindsNalUnits)
{
    auto d = bytes({0, 0, 0, 1, 0x65, 0xAA, 0, 0, 1, 0x41, 0xBB, 0xCC});
    vntp_nalu_span_s spans[4];
    // Offsets point behind the start code and sizes stop before the next one. The four-byte code
    // puts the first unit at 4, and the three-byte code at 6 to 8 puts the second at 9.
    ASSERT_EQ(vntp_annexb_find_nalus(d.data(), d.size(), spans, 4), 2u);
    EXPECT_EQ(spans[0].offset, 4u);
    EXPECT_EQ(spans[0].size, 2u);
    EXPECT_EQ(spans[1].offset, 9u);
    EXPECT_EQ(spans[1].size, 3u);
    // The result is the number of spans stored, so a full array hides further units.
    EXPECT_EQ(vntp_annexb_find_nalus(d.data(), d.size(), spans, 1), 1u);
    EXPECT_EQ(vntp_annexb_find_nalus(d.data(), 3, spans, 4), 0u);
    auto none = bytes({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(vntp_annexb_find_nalus(none.data(), none.size(), spans, 4), 0u);
}

TEST(VntpRandom, XorshiftSequence)
{
    // reference: x ^= x>>12; x ^= x<<25; x ^= x>>27; out = x * 0x2545F4914F6CDD1D
    uint64_t ref = 1, s = 1;
    for (int i = 0; i < 100; i++) {
        // The multiplied value is only the output. The state goes into the next round
        // unmultiplied.
        ref ^= ref >> 12;
        ref ^= ref << 25;
        ref ^= ref >> 27;
        ASSERT_EQ(vntp_rand_next(&s), ref * 0x2545F4914F6CDD1Dull);
    }
    uint64_t st = 42;
    // With the bounds reversed the lower argument comes back and the state does not advance, so
    // the sequence of later draws is unaffected.
    EXPECT_EQ(vntp_rand_range(&st, 5, 3), 5u);
    EXPECT_EQ(st, 42u);
    EXPECT_EQ(vntp_rand_upto(nullptr, 9), 0u);
    EXPECT_EQ(vntp_rand_range(nullptr, 4, 9), 4u);
    int hist[6] = {};
    for (int i = 0; i < 60000; i++) {
        uint32_t v = vntp_rand_range(&st, 10, 15);
        // These checks also guard the array below: a failed ASSERT leaves the test before v - 10
        // can index outside hist.
        ASSERT_GE(v, 10u);
        ASSERT_LE(v, 15u);
        hist[v - 10]++;
    }
    // Each of the six values expects 10000 hits with a standard deviation of about 91, so 500 is
    // wide. The fixed seed makes the outcome repeatable.
    for (int h : hist) EXPECT_NEAR(h, 10000, 500);
}
