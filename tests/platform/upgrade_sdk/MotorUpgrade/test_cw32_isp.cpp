/*
 * Checks the CW32 boot loader commands and the CRC-16/X-25 that guards their frames. Expected
 * frames are built by frame with a CRC worked out bit by bit, so an error in the library's own CRC
 * cannot hide itself. Command tests queue replies on the fake carrier, call an mcu_isp_* function
 * and compare the frames sent and the values returned. A failed reply leads to another try, so a
 * test that wants a lasting failure queues a bad reply for every try.
 */
#include "../CarrierFake.h"
#include "crc16_x25.h"
#include "mcu_isp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

using vn::test::Bytes;
using vn::test::CarrierFake;
using vn::test::carrierReport;

namespace {

// Bitwise CRC-16/X-25, written apart from the library's table.
uint16_t crcBitwise(const Bytes& b)
{
    if (b.empty())
        return 0;
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : b) {
        crc ^= byte;
        // Bits are taken lowest first, which is why the polynomial stands in its reflected form
        // 0x8408 and the register shifts right.
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return uint16_t(~crc);
}

// Layout: 0x65, payload length in one byte, payload, then the CRC with its low byte first. The CRC
// also covers the two head bytes, so it is computed before it is appended.
Bytes frame(const Bytes& payload)
{
    Bytes f{0x65, uint8_t(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    const uint16_t c = crcBitwise(f);
    f.push_back(uint8_t(c));
    f.push_back(uint8_t(c >> 8));
    return f;
}

const Bytes kOk = frame({0x00});

TEST(Crc16X25, CheckValueAndEmpty)
{
    const char* digits = "123456789";
    EXPECT_EQ(crc16_x25(reinterpret_cast<const uint8_t*>(digits), 9), 0x906E);
    // With length 0 the null pointer must not be read.
    EXPECT_EQ(crc16_x25(nullptr, 0), 0x0000);
}

TEST(Crc16X25, AgreesWithCrcmod)
{
    std::mt19937 rng(1234);
    // All 40 blocks go into one script, so the interpreter starts once; it prints one decimal
    // number per block, in the order of ours.
    std::string script = "import crcmod.predefined as p\nf=p.mkPredefinedCrcFun('x-25')\n";
    std::vector<uint16_t> ours;
    for (int i = 0; i < 40; ++i) {
        Bytes b(size_t(rng() % 3000) + 1);
        for (uint8_t& x : b)
            x = uint8_t(rng());
        ours.push_back(crc16_x25(b.data(), uint32_t(b.size())));
        script += "print(f(bytes.fromhex('";
        char hex[3];
        for (uint8_t x : b) {
            std::snprintf(hex, sizeof(hex), "%02x", x);
            script += hex;
        }
        script += "')))\n";
    }
    const std::string path = ::testing::TempDir() + "crc_x25_check.py";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(script.c_str(), f);
    // Closing flushes the script to disk before the interpreter opens it.
    std::fclose(f);
    FILE* p = popen(("/usr/bin/python3 " + path).c_str(), "r");
    ASSERT_TRUE(p);
    for (uint16_t want : ours) {
        unsigned got = 0;
        ASSERT_EQ(std::fscanf(p, "%u", &got), 1);
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(pclose(p), 0);
}

struct Cw32 : ::testing::Test {
    void SetUp() override { ASSERT_EQ(mcu_isp_set_hid_dev(fake.handle.get()), 0); }
    CarrierFake fake;
};

TEST_F(Cw32, PpsFrameIsByteExact)
{
    fake.expect(7, kOk);
    ASSERT_EQ(mcu_isp_pps_cmd(), 0);
    const std::vector<Bytes> r = fake.reports();
    ASSERT_EQ(r.size(), 1u);
    Bytes want(32, 0);
    // The report head is 09 1F, index 0 and length 7; the frame follows with its CRC 0x63D6 as D6
    // 63, and the rest of the 32 bytes stays zero.
    const Bytes bytes{0x09, 0x1F, 0x00, 0x07, 0x65, 0x03, 0x11, 0x34, 0x00, 0xD6, 0x63};  // CRC from crcmod
    std::copy(bytes.begin(), bytes.end(), want.begin());
    EXPECT_EQ(r[0], want);
}

TEST_F(Cw32, JumpPayload)
{
    fake.expect(11, kOk);
    ASSERT_EQ(mcu_isp_jump_cmd(0x1000), 0);
    // The target 0x1000 is sent as four bytes, lowest first: 00 10 00 00, after 0x40 and two zero
    // bytes.
    EXPECT_EQ(fake.messages().at(0), (Bytes{0x65, 0x07, 0x40, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x38, 0x0C}));
}

TEST_F(Cw32, Write48BytesInTwoReports)
{
    Bytes data(48);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0xA0 + i);
    // 2 head bytes + command + 2 address bytes + 48 data bytes + 2 CRC bytes = 55, cut into 28 +
    // 27.
    fake.expect(55, kOk);
    ASSERT_EQ(mcu_isp_write_data_cmd(0x1230, data.data(), 48), 0);
    Bytes payload{0x28, 0x30, 0x12};
    payload.insert(payload.end(), data.begin(), data.end());
    EXPECT_EQ(fake.messages().at(0), frame(payload));
    const std::vector<Bytes> r = fake.reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][2], 0);
    EXPECT_EQ(r[0][3], 28);
    EXPECT_EQ(r[1][2], 1);
    EXPECT_EQ(r[1][3], 27);
    EXPECT_EQ(r[1][31], 0);
}

TEST_F(Cw32, FailedRepliesAreRetried)
{
    Bytes swapped = kOk;
    // Bytes 3 and 4 of this five-byte frame are its CRC, so the swap leaves the status intact and
    // spoils the check.
    std::swap(swapped[3], swapped[4]);
    struct Case {
        std::vector<Bytes> replies;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{carrierReport(frame({0x01}))}, "mcu_isp_cmd_process resp: 0x1"},
        {{carrierReport({0x79}, 0, 0x08)}, "resp_len err, value: 0"},
        {{carrierReport(swapped)}, "recv crc16 verify err"},
    };
    for (const Case& c : cases) {
        // The bad reply answers the first try and kOk the second, so the call succeeds and the log
        // alone shows the failed try.
        fake.expectRaw(7, c.replies);
        fake.expect(7, kOk);
        testing::internal::CaptureStdout();
        const int r = mcu_isp_erase_flash_sector_cmd(0x0200);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, 0) << c.text;
        EXPECT_NE(out.find(c.text), std::string::npos) << out;
        EXPECT_NE(out.find("mcu_isp_erase_flash_sector_cmd :: CW_MCU_ISP_CMD_TRY_COUNT cmd send fail, try 1 num"),
                  std::string::npos)
            << out;
    }
    const std::vector<Bytes> m = fake.messages();
    // Three cases with two tries each.
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0], frame({0x26, 0x00, 0x02}));
}

TEST_F(Cw32, QueryChipId)
{
    Bytes reply{0x00, 1, 2, 3, 4};
    for (uint8_t i = 0; i < 11; ++i)
        reply.push_back(uint8_t(0x40 + i));
    fake.expect(5, frame(reply));  // a 20-byte reply
    uint8_t id[16] = {};
    // len goes in as the buffer's size, 16, and must come back as the id's length, 11.
    uint32_t len = sizeof(id);
    ASSERT_EQ(mcu_isp_query_cmd(id, &len), 0);
    ASSERT_EQ(len, 11u);
    // The id starts after the status byte and four more bytes, hence offset 5 in the payload.
    EXPECT_EQ(Bytes(id, id + 11), Bytes(reply.begin() + 5, reply.end()));
}

TEST_F(Cw32, ShortRepliesNeverReadPastTheFrame)
{
    // A status-only reply to the query or the checksum command carries no data.
    for (int i = 0; i < CW_MCU_ISP_CMD_TRY_COUNT; ++i)
        fake.expect(5, kOk);
    uint8_t id[16];
    uint32_t len = sizeof(id);
    EXPECT_EQ(mcu_isp_query_cmd(id, &len), -1);
    for (int i = 0; i < CW_MCU_ISP_CMD_TRY_COUNT; ++i)
        fake.expect(9, frame({0x00, 0x12}));
    uint16_t crc = 0;
    EXPECT_EQ(mcu_isp_verify_data_crc_cmd(0, 0x100, &crc), -1);
}

TEST_F(Cw32, VerifyChecksum)
{
    fake.expect(9, frame({0x00, 0x34, 0x12}));
    uint16_t crc = 0;
    ASSERT_EQ(mcu_isp_verify_data_crc_cmd(0x0000, 0x2000, &crc), 0);
    EXPECT_EQ(crc, 0x1234);
    // Both 16-bit arguments travel low byte first, as does the checksum in the reply: 34 12 is
    // 0x1234.
    EXPECT_EQ(fake.messages().at(0), frame({0x2A, 0x00, 0x00, 0x00, 0x20}));
}

}  // namespace
