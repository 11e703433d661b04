/*
 * Pins the checksum functions and the upgrade report builders to fixed results. The checksum tests
 * also cover zero lengths and null pointers. The report test compares whole 32-byte reports and
 * checks that a refused version string leaves the output as it was.
 */
#include "VnHidChecksum.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray a;
    for (int v : b)
        a.append(char(v));
    return a;
}
}  // namespace

// Standard check values of each CRC for "123456789".
TEST(HidChecksum, CatalogueCheckValues)
{
    const char* check = "123456789";
    EXPECT_EQ(calc_crc8(check, 9), 0xA1);
    EXPECT_EQ(ecp_calc_crc8(reinterpret_cast<const quint8*>(check), 9), 0xF4);
    EXPECT_EQ(calc_rcr16(check, 9), 0x31C3);
    // Python's binascii.crc_hqx(bytes(range(0, 256, 7)), 0) is CRC-16/XMODEM: 0xC627.
    QByteArray steps;
    for (int i = 0; i < 256; i += 7)
        steps.append(char(i));
    EXPECT_EQ(calc_rcr16(steps.constData(), quint16(steps.size())), 0xC627);
    EXPECT_EQ(calc_crc8(check, 0), 0);
    EXPECT_EQ(ecp_calc_crc8(nullptr, 0), 0);
    EXPECT_EQ(calc_rcr16(check, 0), 0);
}

TEST(HidChecksum, Crc4AndXor)
{
    // The arrays differ only in the high nibble of the last byte, 5 against F, and must give the
    // same result: that nibble does not count.
    const quint8 a[] = {0x12, 0x34, 0x56};
    const quint8 b[] = {0x12, 0x34, 0xF6};
    EXPECT_EQ(calc_crc4(a), 0xB);
    EXPECT_EQ(calc_crc4(b), 0xB);
    quint8 out = 0x77;
    const quint8 one[] = {0xA5};
    // The 4-bit form folds both nibbles: A ^ 5 = F here, and below 0x12 ^ 0x34 = 0x26, then 2 ^ 6
    // = 4.
    EXPECT_EQ(lib_uart_device_xor4(&out, one, 1), 0);
    EXPECT_EQ(out, 0xF);
    const quint8 two[] = {0x12, 0x34};
    EXPECT_EQ(lib_uart_device_xor4(&out, two, 2), 0);
    EXPECT_EQ(out, 0x4);
    EXPECT_EQ(lib_uart_device_xor8(&out, two, 2), 0);
    EXPECT_EQ(out, 0x26);
    EXPECT_EQ(lib_uart_device_xor8(&out, two, 0), 0);
    EXPECT_EQ(out, 0);
    out = 0x55;
    EXPECT_EQ(lib_uart_device_xor8(&out, nullptr, 2), -1);
    EXPECT_EQ(lib_uart_device_xor4(nullptr, two, 2), -1);
    EXPECT_EQ(out, 0x55);
}

TEST(HidChecksum, UpgradeReports)
{
    // Expected reports are a short head filled with zeros to 32 bytes. The target type sits in the
    // top three bits of byte 1: 3 << 5 | 9 = 0x69.
    auto padded = [](QByteArray head) {
        head.resize(32, '\0');
        return head;
    };
    EXPECT_EQ(genStartUpgDeviceCmd(), padded(bytes({9, 9, 0, 0})));
    EXPECT_EQ(genEndUpgDeviceCmd(), padded(bytes({9, 9, 0, 5})));
    EXPECT_EQ(genStartUpgTargetCmd(LibHidDeviceType_e(3)), padded(bytes({9, 0x69, 0, 1})));
    EXPECT_EQ(genEndUpgTargetCmd(LibHidDeviceType_e(2)), padded(bytes({9, 0x49, 0, 4})));

    QByteArray out = "unchanged";
    EXPECT_FALSE(genUpdateVersionCmd(QStringLiteral("1.23"), out));
    EXPECT_EQ(out, "unchanged");
    // Lengths 4 and 25 are refused, 5 and 24 accepted; 8 header bytes plus 24 fill the report
    // exactly.
    EXPECT_FALSE(genUpdateVersionCmd(QString(25, QLatin1Char('9')), out));
    EXPECT_EQ(out, "unchanged");
    ASSERT_TRUE(genUpdateVersionCmd(QStringLiteral("1.2.3"), out));
    EXPECT_EQ(out, padded(bytes({9, 1, 0, 0x0D, 0, 5, 0, 5, '1', '.', '2', '.', '3'})));
    const QString v24(24, QLatin1Char('7'));
    ASSERT_TRUE(genUpdateVersionCmd(v24, out));
    EXPECT_EQ(out.size(), 32);
    EXPECT_EQ(out.mid(4, 4), bytes({0, 24, 0, 24}));
    EXPECT_EQ(out.mid(8), v24.toUtf8());
}
