// Big-endian byte access: field values of a known byte run, and the bounds of the cursors.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" {
#include "util/vntp_byte_io.h"
}

namespace {
// All eight bytes differ, so a swapped or skipped byte changes the value. The leading 0x81 has its
// top bit set, so a sign extension would show at every width.
const uint8_t kRun[8] = {0x81, 0x02, 0x83, 0x04, 0x85, 0x06, 0x87, 0xF8};
// Runs parallel to kValues: entry k of one belongs to entry k of the other, and the loops below
// count to five. A new width needs an entry in both and a case in both helpers.
const size_t kWidths[] = {1, 2, 3, 4, 8};
// kRun's first n bytes, most significant first
const uint64_t kValues[] = {0x81, 0x8102, 0x810283, 0x81028304u, 0x81028304850687F8ull};

uint64_t readWidth(vntp_byte_reader_s *r, size_t n)
{
    switch (n) {
    case 1: return vntp_byte_read_u8(r);
    case 2: return vntp_byte_read_u16(r);
    case 3: return vntp_byte_read_u24(r);
    case 4: return vntp_byte_read_u32(r);
    // Width 8 falls here, and so would any width without a case of its own.
    default: return vntp_byte_read_u64(r);
    }
}

void writeWidth(vntp_byte_writer_s *w, size_t n, uint64_t v)
{
    switch (n) {
    case 1: vntp_byte_write_u8(w, uint8_t(v)); break;
    case 2: vntp_byte_write_u16(w, uint16_t(v)); break;
    case 3: vntp_byte_write_u24(w, uint32_t(v)); break;
    case 4: vntp_byte_write_u32(w, uint32_t(v)); break;
    default: vntp_byte_write_u64(w, v); break;
    }
}
} // namespace

TEST(VntpByteIo, PointerFormsAreMostSignificantFirst)
{
    EXPECT_EQ(vntp_get_be16(kRun), 0x8102u);
    EXPECT_EQ(vntp_get_be24(kRun), 0x810283u);
    EXPECT_EQ(vntp_get_be32(kRun), 0x81028304u);
    EXPECT_EQ(vntp_get_be64(kRun), 0x81028304850687F8ull);
    uint8_t b[8] = {};
    vntp_put_be64(b, 0x81028304850687F8ull);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), std::vector<uint8_t>(kRun, kRun + 8));
    uint8_t c[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // The fourth byte of c keeps 0xAA, which shows that exactly three bytes are stored and the
    // 0xFF on top is dropped.
    vntp_put_be24(c, 0xFF810283u); // only the low 24 bits, nothing past them
    EXPECT_EQ(std::vector<uint8_t>(c, c + 4), (std::vector<uint8_t>{0x81, 0x02, 0x83, 0xAA}));
    uint8_t d[6] = {};
    vntp_put_be16(d, 0x8102);
    vntp_put_be32(d + 2, 0x83048506u);
    EXPECT_EQ(std::vector<uint8_t>(d, d + 6), std::vector<uint8_t>(kRun, kRun + 6));
}

TEST(VntpByteIo, ReaderStopsAtTheEndAndStaysFailed)
{
    for (size_t k = 0; k < 5; k++) {
        size_t n = kWidths[k];
        SCOPED_TRACE(n);
        // exactly enough bytes
        vntp_byte_reader_s r = vntp_byte_reader(kRun, n);
        EXPECT_EQ(readWidth(&r, n), kValues[k]);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(vntp_byte_reader_left(&r), 0u);
        // one byte short: 0, failed, and a later read that would fit still fails
        r = vntp_byte_reader(kRun, n - 1);
        EXPECT_EQ(readWidth(&r, n), 0u);
        EXPECT_FALSE(r.ok);
        // A refused read does not consume the bytes that were there, so the position stays at 0.
        EXPECT_EQ(r.pos, 0u);
        // With n of 2 or more at least one byte is still unread, so only the sticky failure can
        // explain the 0. For n = 1 the reader is empty and the read would prove nothing.
        if (n > 1) {
            EXPECT_EQ(vntp_byte_read_u8(&r), 0u);
        }
        EXPECT_FALSE(r.ok);
    }
    vntp_byte_reader_s r = vntp_byte_reader(kRun, 8);
    EXPECT_EQ(vntp_byte_read_u24(&r), 0x810283u);
    // Starts at offset 3, so the four bytes 04 85 06 87 are read from an odd position. One byte is
    // left, too few for the u16 that follows.
    EXPECT_EQ(vntp_byte_read_u32(&r), 0x04850687u);
    EXPECT_EQ(vntp_byte_reader_left(&r), 1u);
    EXPECT_EQ(vntp_byte_read_u16(&r), 0u);
    EXPECT_FALSE(r.ok);
    r = vntp_byte_reader(kRun, 8);
    vntp_byte_skip(&r, 6);
    EXPECT_EQ(vntp_byte_read_u16(&r), 0x87F8u);
    EXPECT_TRUE(r.ok);
    r = vntp_byte_reader(kRun, 8);
    // Skipping 9 of 8 bytes fails, and the count left reads 0 instead of wrapping below zero.
    vntp_byte_skip(&r, 9);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(vntp_byte_reader_left(&r), 0u);
    // The claimed length of 100 does not help a null pointer: the reader fails before it reads
    // through it.
    vntp_byte_reader_s none = vntp_byte_reader(nullptr, 100);
    EXPECT_EQ(vntp_byte_read_u8(&none), 0u);
    EXPECT_FALSE(none.ok);
}

TEST(VntpByteIo, WriterNeverWritesPastItsCapacity)
{
    for (size_t k = 0; k < 5; k++) {
        size_t n = kWidths[k];
        SCOPED_TRACE(n);
        // Nine bytes leave at least one guard byte behind even the widest field.
        std::vector<uint8_t> b(9, 0xAA);
        vntp_byte_writer_s w = vntp_byte_writer(b.data(), n);
        writeWidth(&w, n, kValues[k]);
        EXPECT_TRUE(w.ok);
        EXPECT_EQ(w.pos, n);
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + long(n)), std::vector<uint8_t>(kRun, kRun + n));
        writeWidth(&w, 1, 0x55); // no room left
        EXPECT_FALSE(w.ok);
        std::vector<uint8_t> c(9, 0xAA);
        vntp_byte_writer_s v = vntp_byte_writer(c.data(), n - 1);
        // One byte short, the writer stores nothing at all. A partly written field would show as
        // zeros among the 0xAA bytes.
        writeWidth(&v, n, 0);
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(c, std::vector<uint8_t>(9, 0xAA));
        // The refused 0x55 would have landed here, so this covers both the exact write and the
        // extra one.
        EXPECT_EQ(b[n], 0xAA);
    }
    vntp_byte_writer_s none = vntp_byte_writer(nullptr, 64);
    vntp_byte_write_u32(&none, 1);
    EXPECT_FALSE(none.ok);
}
