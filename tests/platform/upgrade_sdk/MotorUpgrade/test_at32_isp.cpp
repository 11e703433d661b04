/*
 * Runs the at32_* boot loader commands against a fake HID carrier and checks the bytes sent as
 * well as the values returned. A test queues replies with expect or expectRaw, calls a command,
 * then looks at what went out, either as whole messages or as the 32-byte reports they were cut
 * into. The library holds the device handle between calls, so the fixture sets it before a test
 * body and releases it afterwards.
 */
#include "../CarrierFake.h"
#include "at32_isp.h"

#include <gtest/gtest.h>

#include <thread>

using vn::test::Bytes;
using vn::test::CarrierFake;
using vn::test::carrierReport;

namespace {

struct At32 : ::testing::Test {
    // The library gets a raw pointer while fake keeps the ownership, so TearDown has to let go of
    // it before fake is destroyed.
    void SetUp() override { ASSERT_EQ(at32_set_hid_dev(fake.handle.get()), 0); }
    void TearDown() override { at32_release_hid_dev(); }
    CarrierFake fake;
};

uint8_t xorOf(const Bytes& b, size_t from, size_t to)
{
    uint8_t x = 0;
    for (size_t i = from; i < to; ++i)
        x ^= b[i];
    return x;
}

TEST_F(At32, Write256BytesInTenReports)
{
    Bytes data(256);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    // The first argument is the length of the message being answered: 2 for the command, 5 for the
    // address, and 1 count byte + 256 data bytes + 1 checksum = 258.
    fake.expect(2, {0x79});
    fake.expect(5, {0x79});
    fake.expect(258, {0x79});
    ASSERT_EQ(at32_write_memory_cmd(0x08001000, data.data(), 256), 0);

    const std::vector<Bytes> m = fake.messages();
    ASSERT_EQ(m.size(), 3u);
    // A command goes out with its complement: 0x31 ^ 0xFF = 0xCE.
    EXPECT_EQ(m[0], (Bytes{0x31, 0xCE}));
    EXPECT_EQ(m[1], (Bytes{0x08, 0x00, 0x10, 0x00, 0x08 ^ 0x10}));
    ASSERT_EQ(m[2].size(), 258u);
    // The count is sent as length minus one, which lets 256 fit in one byte as 0xFF.
    EXPECT_EQ(m[2][0], 0xFF);
    EXPECT_EQ(Bytes(m[2].begin() + 1, m[2].end() - 1), data);
    EXPECT_EQ(m[2].back(), xorOf(m[2], 0, 257));

    const std::vector<Bytes> r = fake.reports();
    // One report each for command and address, then ten for the data message, as 258 = 9 * 28 + 6.
    // The index byte restarts at 0 with each message, so r[2 + i] carries i.
    ASSERT_EQ(r.size(), 12u);
    for (size_t i = 0; i < 10; ++i) {
        const Bytes& rep = r[2 + i];
        ASSERT_EQ(rep.size(), 32u);
        EXPECT_EQ(rep[0], 0x09);
        EXPECT_EQ(rep[1], 0x1F);
        EXPECT_EQ(rep[2], i) << i;
        EXPECT_EQ(rep[3], i < 9 ? 28 : 6) << i;
    }
    const Bytes& last = r.back();
    // The payload starts at byte 4; with 6 bytes used, positions 10 to 31 are padding and must be
    // zero.
    for (size_t i = 4 + 6; i < 32; ++i)
        EXPECT_EQ(last[i], 0) << i;
}

TEST_F(At32, WriteOfBadLengthSendsNothing)
{
    Bytes data(300, 1);
    EXPECT_EQ(at32_write_memory_cmd(0x08000000, data.data(), 257), -1);
    EXPECT_EQ(at32_write_memory_cmd(0x08000000, data.data(), 0), -1);
    EXPECT_EQ(fake.device->writeCount(), 0u);
}

TEST_F(At32, WriteDataNackEndsAtOnce)
{
    Bytes data(16, 0xAA);
    fake.expect(2, {0x79});
    fake.expect(5, {0x79});
    fake.expect(18, {0x1F});
    EXPECT_EQ(at32_write_memory_cmd(0x08000000, data.data(), 16), -1);
    // All three messages went out once: a NACK (0x1F) on the data ends the command without a
    // second attempt.
    EXPECT_EQ(fake.messages().size(), 3u);
}

TEST_F(At32, EraseSixtyFourSectors)
{
    fake.expect(2, {0x79});
    // 2 count bytes + 64 sector numbers of 2 bytes + 1 XOR byte = 131.
    fake.expect(131, {0x79});
    testing::internal::CaptureStdout();
    const int r = at32_erase_sectors_cmd(0, 64);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r, 0);
    EXPECT_NE(out.find("timeout=17800ms"), std::string::npos) << out;

    const std::vector<Bytes> m = fake.messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], (Bytes{0x44, 0xBB}));
    // The count is again one less than the number of sectors, high byte first: 64 becomes 0x003F.
    Bytes want{0x00, 0x3F};
    for (int s = 0; s < 64; ++s) {
        want.push_back(0);
        want.push_back(uint8_t(s));
    }
    want.push_back(xorOf(want, 0, want.size()));
    EXPECT_EQ(m[1], want);
}

TEST_F(At32, EraseCountLimits)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(at32_erase_sectors_cmd(0, 255), -1);
    EXPECT_EQ(at32_erase_sectors_cmd(0, 0), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("at32 erase sectors: too many sectors"), std::string::npos);
    EXPECT_EQ(fake.device->writeCount(), 0u);
}

TEST_F(At32, VersionAfterLoneAck)
{
    fake.expectRaw(2, {carrierReport({0x79}), carrierReport({0x10, 0x00, 0x00, 0x79})});
    // o1 and o2 start at 1 so that the zeros expected below prove they were written.
    uint8_t v = 0, o1 = 1, o2 = 1;
    ASSERT_EQ(at32_get_version_cmd(&v, &o1, &o2), 0);
    EXPECT_EQ(v, 0x10);
    EXPECT_EQ(o1, 0);
    EXPECT_EQ(o2, 0);
}

TEST_F(At32, VersionNackEndsWithoutRetry)
{
    fake.expect(2, {0x1F});
    uint8_t v, o1, o2;
    EXPECT_EQ(at32_get_version_cmd(&v, &o1, &o2), -1);
    EXPECT_EQ(fake.device->writeCount(), 1u);
}

TEST_F(At32, ForeignAndMalformedReportsAreIgnored)
{
    Bytes overCount = carrierReport({0x79});
    // Byte 3 of a report is its payload count; a 32-byte report has room for 28 at most.
    overCount[3] = 200;  // would name bytes past the report
    fake.expectRaw(2, {carrierReport({0x79}, 0, 0x08), carrierReport({0x79}, 0, 0x09, 0x1E), overCount,
                       carrierReport({0x79}, 0, 0x09, 0x3F), carrierReport({0x22, 0x01, 0x02, 0x79})});
    uint8_t v = 0, o1 = 0, o2 = 0;
    ASSERT_EQ(at32_get_version_cmd(&v, &o1, &o2), 0);
    // 0x22 stands only in the last report, so this value shows that the four before it were passed
    // over.
    EXPECT_EQ(v, 0x22);
    EXPECT_EQ(o2, 0x02);
}

TEST_F(At32, DeviceId)
{
    // The leading 0x04 is the number of id bytes minus one; it must not end up in the id.
    fake.expectRaw(2, {carrierReport({0x79}), carrierReport({0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x79})});
    uint8_t id[5] = {};
    ASSERT_EQ(at32_get_device_id_cmd(id), 0);
    EXPECT_EQ(Bytes(id, id + 5), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(At32, FirmwareCrcBlocks)
{
    fake.expect(2, {0x79});
    fake.expect(5, {0x79});
    // The CRC comes in two reports, high byte first, and has to be joined across them.
    fake.expectRaw(3, {carrierReport({0x79}), carrierReport({0xDE, 0xAD}), carrierReport({0xBE, 0xEF})});
    uint32_t crc = 0;
    ASSERT_EQ(at32_firmware_crc_cmd(0x08000000, 64, &crc), 0);
    EXPECT_EQ(crc, 0xDEADBEEFu);
    const std::vector<Bytes> m = fake.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (Bytes{0xAC, 0x53}));
    EXPECT_EQ(m[1], (Bytes{0x08, 0x00, 0x00, 0x00, 0x08}));
    // The 64 sectors are sent as 0x003F, and the closing byte is 0x3F ^ 0xFF = 0xC0.
    EXPECT_EQ(m[2], (Bytes{0x00, 0x3F, 0xC0}));
}

TEST_F(At32, SyncAndJump)
{
    fake.expect(1, {0x79});
    ASSERT_EQ(at32_sync_baudrate(), 0);
    fake.expect(2, {0x79});
    fake.expect(5, {0x79});
    ASSERT_EQ(at32_jump_cmd(0x08000000), 0);
    const std::vector<Bytes> m = fake.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (Bytes{0x7F}));
    EXPECT_EQ(m[1], (Bytes{0x21, 0xDE}));
}

TEST_F(At32, ResyncSendsAlignByteAndProbesAgain)
{
    fake.expect(2, {0x1F});
    // The single align byte gets no reply, so the resync must go on to the second probe without an
    // ACK for it.
    fake.expect(1);
    fake.expect(2, {0x79, 0x10, 0x00, 0x00, 0x79});
    ASSERT_EQ(at32_resync_cmd_session(), 0);
    const std::vector<Bytes> m = fake.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (Bytes{0x01, 0xFE}));
    EXPECT_EQ(m[1], (Bytes{0x00}));
    EXPECT_EQ(m[2], (Bytes{0x01, 0xFE}));
}

TEST_F(At32, StopEndsAPendingReceive)
{
    // No reply: without the stop this would take ten 5 s attempts.
    fake.expect(2);
    std::thread stopper([this] {
        // Waiting for the first write makes sure the stop arrives after the command was sent,
        // while the reply is awaited.
        fake.device->waitForWrites(1, 10000);
        at32_request_stop();
    });
    testing::internal::CaptureStdout();
    uint8_t v, o1, o2;
    const int r = at32_get_version_cmd(&v, &o1, &o2);
    const std::string out = testing::internal::GetCapturedStdout();
    stopper.join();
    EXPECT_EQ(r, -1);
    EXPECT_NE(out.find("at32 recv aborted by stop request"), std::string::npos) << out;
    EXPECT_EQ(fake.device->writeCount(), 1u);
}

TEST(At32Handle, NullKeepsThePreviousHandle)
{
    CarrierFake fake;
    ASSERT_EQ(at32_set_hid_dev(fake.handle.get()), 0);
    EXPECT_EQ(at32_set_hid_dev(nullptr), -1);
    fake.expect(1, {0x79});
    EXPECT_EQ(at32_sync_baudrate(), 0);
    // There is no fixture here, so the handle is released by hand before fake leaves scope.
    at32_release_hid_dev();
}

}  // namespace
