/*
 * Builds firmware images in memory that the library can parse, burn and check. The filler depends
 * on the seed, so images of different seeds can be told apart after a burn. The chip id, the
 * address words, the descriptor table with its strings, the CRC and the version text are then laid
 * over it, with the CRC taken once the table is complete.
 */
#pragma once

// Sonix firmware images built from the documented layout, with a CRC of their own.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sonix_fixture {

using Bytes = std::vector<uint8_t>;

// An empty range gives the start value 0xFFFF.
inline uint16_t modbus(const uint8_t* p, size_t n)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

inline void be32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Writes the length byte, the type 3 and the characters at every second byte. The bytes between
// are left as they are, so the slot must be zeroed first. "Vantrel" gives length 2 + 2 * 7 = 16.
inline void putSlot(Bytes& b, size_t at, const std::string& text)
{
    b[at] = uint8_t(2 + 2 * text.size());
    b[at + 1] = 3;
    for (size_t i = 0; i < text.size(); ++i)
        b[at + 2 + 2 * i] = uint8_t(text[i]);
}

constexpr uint32_t kTableAddr = 0x8000, kTableLength = 0x400, kEndPos = 0x8400, kVersionAt = 0x2000;

// An image for chip 0x85: table at 0x8000, end word at 0x8400, version block at 0x2000.
inline Bytes image85(uint8_t seed, const std::string& serial = "SN20240001", uint32_t size = 0x40000)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t((i * 13 + seed + (i >> 9)) & 0xFF);
    const std::string chip = "0085";
    std::copy(chip.begin(), chip.end(), b.begin() + 4);
    b[0x1FF8] = 'X';  // no boot loader
    // The filler must not form this mark at a 4096-byte boundary by chance.
    for (size_t at = 0; at + 4 <= size; at += 4096)
        if (std::memcmp(&b[at], "CFU0", 4) == 0)
            b[at] = 0;
    const std::string word = "SNXW";
    std::copy(word.begin(), word.end(), b.begin() + 0x160);
    be32(b, 0x160 + 15, kTableAddr);
    be32(b, 0x160 + 19, kTableLength);
    be32(b, 0x160 + 39, kEndPos);
    std::fill(b.begin() + kTableAddr, b.begin() + kTableAddr + kTableLength, 0);
    b[kTableAddr + 6] = 0x45;
    b[kTableAddr + 7] = 0x0C;
    b[kTableAddr + 8] = 0x6B;
    b[kTableAddr + 9] = 0x63;
    putSlot(b, kTableAddr + 64, "Vantrel");
    putSlot(b, kTableAddr + 192, serial);
    b[kEndPos] = 0x5A;
    b[kEndPos + 1] = uint8_t(0xA5 ^ seed);
    const uint16_t crc = modbus(&b[kTableAddr], kTableLength);
    b[kEndPos + 20] = uint8_t(crc >> 8);
    b[kEndPos + 21] = uint8_t(crc);
    const std::string version = "V1.2.3-build";
    std::copy(version.begin(), version.end(), b.begin() + kVersionAt);
    // Offset 0x2025, the last byte SonixCam_GetVersion returns.
    b[kVersionAt + 37] = seed;
    return b;
}

}  // namespace sonix_fixture
