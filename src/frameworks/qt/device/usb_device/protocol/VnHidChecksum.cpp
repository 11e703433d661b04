/*
 * Computes the link checksums and builds 32-byte upgrade reports. The CRC tables are filled at
 * compile time by running the bitwise division for each index, so the run-time loops need one or
 * two lookups per step. The CRC functions return 0 for null data, the same as for empty data,
 * while the XOR functions report null with -1. The report builders share one helper that writes
 * the four head bytes and leaves the rest zero.
 */
#include "VnHidChecksum.h"

#include <array>

namespace {

constexpr std::array<quint8, 16> makeCrc4Table()
{
    std::array<quint8, 16> t{};
    for (int i = 0; i < 16; ++i) {
        quint8 r = quint8(i);
        // Four shifts divide one nibble: 1 goes 2, 4, 8, then overflows to 7, so entry 1 is 7.
        for (int b = 0; b < 4; ++b)
            r = (r & 0x8) ? quint8(((r << 1) ^ 0x7) & 0xF) : quint8((r << 1) & 0xF);
        t[size_t(i)] = r;
    }
    return t;
}
// Reflected 0x31 (0x8C), split into the high- and low-nibble halves.
constexpr quint8 maximByte(quint8 v)
{
    // Reflected form, so bits leave on the right: input 1 ends as 0x5E.
    for (int b = 0; b < 8; ++b)
        v = (v & 1) ? quint8((v >> 1) ^ 0x8C) : quint8(v >> 1);
    return v;
}
constexpr std::array<quint8, 16> makeMaximHigh()
{
    std::array<quint8, 16> t{};
    for (int i = 0; i < 16; ++i)
        t[size_t(i)] = maximByte(quint8(i << 4));
    return t;
}
constexpr std::array<quint8, 16> makeMaximLow()
{
    std::array<quint8, 16> t{};
    for (int i = 0; i < 16; ++i)
        t[size_t(i)] = maximByte(quint8(i));
    return t;
}
constexpr std::array<quint8, 256> makeSmbus()
{
    std::array<quint8, 256> t{};
    for (int i = 0; i < 256; ++i) {
        quint8 v = quint8(i);
        for (int b = 0; b < 8; ++b)
            v = (v & 0x80) ? quint8((v << 1) ^ 0x07) : quint8(v << 1);
        t[size_t(i)] = v;
    }
    return t;
}
constexpr std::array<quint16, 256> makeXmodem()
{
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
        quint16 v = quint16(i << 8);
        for (int b = 0; b < 8; ++b)
            v = (v & 0x8000) ? quint16((v << 1) ^ 0x1021) : quint16(v << 1);
        t[size_t(i)] = v;
    }
    return t;
}
constexpr auto kCrc4 = makeCrc4Table();
// This CRC is linear over XOR, so a byte's entry is its high-nibble entry XOR its low-nibble
// entry; 32 entries replace 256.
constexpr auto kMaximHigh = makeMaximHigh();
constexpr auto kMaximLow = makeMaximLow();
constexpr auto kSmbus = makeSmbus();
constexpr auto kXmodem = makeXmodem();

QByteArray report(quint8 type, quint8 cmd)
{
    QByteArray r(32, '\0');
    r[0] = char(9);
    r[1] = char(type);
    r[2] = char(0);
    r[3] = char(cmd);
    return r;
}

}  // namespace

quint8 calc_crc4(const quint8* p)
{
    if (!p)
        return 0;
    // Needs three readable bytes. The high half of p[2] is left out of the sum.
    const quint8 digits[5] = {quint8(p[0] >> 4), quint8(p[0] & 0xF), quint8(p[1] >> 4), quint8(p[1] & 0xF),
                              quint8(p[2] & 0xF)};
    quint8 crc = 0;
    for (quint8 d : digits)
        crc = kCrc4[(crc ^ d) & 0xF];
    return crc;
}

quint8 calc_crc8(const char* data, quint16 len)
{
    quint8 crc = 0;
    for (quint16 i = 0; data && i < len; ++i) {
        const quint8 b = crc ^ quint8(data[i]);
        crc = kMaximHigh[b >> 4] ^ kMaximLow[b & 0x0F];
    }
    return crc;
}

quint8 ecp_calc_crc8(const quint8* data, quint16 len)
{
    quint8 crc = 0;
    for (quint16 i = 0; data && i < len; ++i)
        crc = kSmbus[crc ^ data[i]];
    return crc;
}

quint16 calc_rcr16(const char* data, quint16 len)
{
    quint16 crc = 0;
    // The high CRC byte joins the data byte as index, and the low byte moves up.
    for (quint16 i = 0; data && i < len; ++i)
        crc = quint16((crc << 8) ^ kXmodem[(quint8(data[i]) ^ (crc >> 8)) & 0xFF]);
    return crc;
}

// XOR of term(byte) over the data, masked into *out; -1 without out or data.
template <class Term> static int xorOver(quint8* out, const void* data, int len, Term term, quint8 mask)
{
    if (!out || !data)
        return -1;
    const auto* p = static_cast<const quint8*>(data);
    // With len 0 or less the loop is skipped and *out becomes 0 with result 0.
    quint8 x = 0;
    for (int i = 0; i < len; ++i)
        x ^= term(p[i]);
    *out = x & mask;
    return 0;
}

int lib_uart_device_xor4(quint8* out, const void* data, int len)
{
    // Folds each byte to a nibble first: 0xA5 gives 0xA ^ 0x5 = 0xF.
    return xorOver(
        out, data, len, [](quint8 b) { return quint8((b >> 4) ^ (b & 0xF)); }, 0xF);
}

int lib_uart_device_xor8(quint8* out, const void* data, int len)
{
    return xorOver(
        out, data, len, [](quint8 b) { return b; }, 0xFF);
}

QByteArray genStartUpgDeviceCmd()
{
    return report(0x09, 0x00);
}

QByteArray genEndUpgDeviceCmd()
{
    return report(0x09, 0x05);
}

QByteArray genStartUpgTargetCmd(LibHidDeviceType_e chip)
{
    // The chip fills the top 3 bits above upgrade family 9: chip 2 gives 0x49.
    return report(quint8((quint32(chip) << 5) | 9), 0x01);
}

QByteArray genEndUpgTargetCmd(LibHidDeviceType_e chip)
{
    return report(quint8((quint32(chip) << 5) | 9), 0x04);
}

bool genUpdateVersionCmd(const QString& version, QByteArray& out)
{
    const QByteArray u = version.toUtf8();
    if (u.size() < 5 || u.size() > 24)
        return false;
    QByteArray r = report(0x01, 0x0D);
    r[5] = char(u.size());
    r[7] = char(u.size());
    // Equal lengths keep the report at 32 bytes; 8 + 24 is the upper limit.
    r.replace(8, u.size(), u);
    out = r;
    return true;
}
