#pragma once

// FIC760x firmware images, USB-descriptor blocks and customer memory built byte by byte
// from the documented layouts, with checksums of their own (not the chip library's):
// what a simulated chip's flash holds and what an offered image file carries.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vn::sim::ficimage {

using Bytes = std::vector<uint8_t>;

inline void be16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void le16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void le32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
inline uint16_t rbe16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// Big-endian 16-bit word sums: complemented (version 0x0100) or with end-around carry.
inline uint16_t wordSum(const uint8_t* p, size_t words, uint16_t version)
{
    uint64_t s = 0;
    for (size_t i = 0; i < words; ++i)
        s += rbe16(p + 2 * i);
    if (version == 0x0100)
        return uint16_t(~s);
    while (s >> 16)
        s = (s & 0xFFFF) + (s >> 16);
    return uint16_t(s);
}

inline Bytes configDescriptor(uint8_t videoIadString = 0, uint8_t audioIadString = 0)
{
    Bytes c = {9,   2,  0, 0, 2,    1,    0, 0x80,
               250,                                           // configuration
               8,   11, 0, 1, 0x0E, 3,    0, videoIadString,  // video association
               9,   4,  0, 0, 0,    0x0E, 1, 0,
               0,                                             // video interface
               8,   11, 1, 1, 0x01, 1,    0, audioIadString,  // audio association
               9,   4,  1, 0, 0,    0x01, 1, 0,
               0};  // audio interface
    le16(c, 2, uint16_t(c.size()));
    return c;
}

inline void putString(Bytes& block, size_t index, const std::u16string& text, uint16_t version)
{
    const size_t at = 3072 + 64 * index;
    block[at] = uint8_t(2 + 2 * text.size());
    block[at + 1] = 3;
    for (size_t i = 0; i < text.size(); ++i)
        le16(block, at + 2 + 2 * i, uint16_t(text[i]));
    be16(block, at + 62, wordSum(&block[at], block[at] / 2, version));
}

struct BlockLayout {
    uint16_t version = 0x0102;
    uint16_t vendorId = 0x328F;
    uint16_t productId = 0x0123;
    std::u16string serial = u"A123456789012345";
    uint16_t length = 8192;
    std::u16string product = u"Camera";
};

inline Bytes usbDescBlock(const BlockLayout& layout = {})
{
    Bytes b(8192, 0);
    be16(b, 2, layout.version);
    be16(b, 4, layout.length);
    const uint8_t device[18] = {18, 1, 0x00, 0x02, 0xEF, 2, 1, 64, 0, 0, 0, 0, 0x00, 0x01, 1, 2, 3, 1};
    std::copy(device, device + 18, b.begin() + 64);
    le16(b, 72, layout.vendorId);
    le16(b, 74, layout.productId);
    be16(b, 82, wordSum(&b[64], 9, layout.version));
    putString(b, 1, u"Vantrel", layout.version);
    putString(b, 2, layout.product, layout.version);
    if (!layout.serial.empty())
        putString(b, 3, layout.serial, layout.version);
    else
        b[80] = 0;
    const Bytes config = configDescriptor();
    const uint16_t l = uint16_t(config.size());
    be16(b, 4096, uint16_t(0x10000 - l));
    be16(b, 4098, l);
    if (layout.version == 0x0100) {
        for (size_t done = 0, chunk = 0; done < l; done += 64, ++chunk) {
            const size_t at = 4100 + 66 * chunk;
            std::copy(config.begin() + long(done), config.begin() + long(std::min<size_t>(l, done + 64)),
                      b.begin() + long(at));
            be16(b, at + 64, wordSum(&b[at], 32, 0x0100));
        }
    } else {
        std::copy(config.begin(), config.end(), b.begin() + 4104);
        be16(b, 4100, wordSum(&b[4104], (l + 1) / 2, layout.version));
    }
    be16(b, 0, wordSum(&b[2], layout.length / 2 - 1, layout.version));
    return b;
}

struct Section {
    uint32_t address;
    Bytes bytes;
};

// An "IMAGE+" file with its sections from offset 1024 and, when `descriptorAt` is not
// 0, a firmware-form offset table with that one block address.
inline Bytes imagePlus(uint32_t chipField, uint32_t version, const std::vector<Section>& sections,
                       uint32_t descriptorAt = 0x20000)
{
    size_t total = 1024;
    for (const Section& s : sections)
        total += s.bytes.size();
    Bytes img(total, 0);
    const char magic[7] = {'I', 'M', 'A', 'G', 'E', '+', 0};
    std::copy(magic, magic + 7, img.begin());
    le32(img, 12, chipField);
    le32(img, 16, version);
    le32(img, 20, uint32_t(sections.size()));
    size_t offset = 1024;
    for (size_t i = 0; i < sections.size(); ++i) {
        le32(img, 60 + 12 * i, sections[i].address);
        le32(img, 64 + 12 * i, uint32_t(offset));
        le32(img, 68 + 12 * i, uint32_t(sections[i].bytes.size()));
        std::copy(sections[i].bytes.begin(), sections[i].bytes.end(), img.begin() + long(offset));
        offset += sections[i].bytes.size();
    }
    if (descriptorAt) {
        le16(img, 768, 0x55AA);
        img[771] = 1;
        le32(img, 772, descriptorAt);
        uint32_t s = 0;
        for (size_t i = 771; i < 776; ++i) {
            s += img[i];
            s = (s & 0xFF) + (s >> 8);
        }
        img[770] = uint8_t(s);
    }
    return img;
}

// Firmware bytes for flash address 0 (starts with the raw-image signature) of `size`.
inline Bytes firstBlock(uint32_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    const uint8_t sig[12] = {0x08, 0x10, 0xF7, 0xEF, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01, 0x80, 0x41};
    std::copy(sig, sig + 12, b.begin());
    return b;
}

// A running firmware whose version word (big-endian at flash 0x14004, where the chip
// reads it) is `version`: the first 0x18000 bytes at 0, the descriptor block at 0x20000.
inline Bytes firmwareImage(uint16_t version, const BlockLayout& block, uint8_t seed = 1, uint32_t chipField = 0x7600)
{
    Bytes first = firstBlock(0x18000, seed);
    be16(first, 0x14004, version);
    return imagePlus(chipField, version, {{0, first}, {0x20000, usbDescBlock(block)}});
}

// The sections of an "IMAGE+" file as (flash address, bytes), as the file lists them.
inline std::vector<Section> imageSections(const Bytes& image)
{
    auto rd = [&](size_t at) {
        return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
               uint32_t(image[at + 3]) << 24;
    };
    std::vector<Section> out;
    if (image.size() < 1024)
        return out;
    const uint32_t count = rd(20);
    for (uint32_t i = 0; i < count && 72 + 12 * i <= 768; ++i) {
        const uint32_t addr = rd(60 + 12 * i), off = rd(64 + 12 * i), size = rd(68 + 12 * i);
        if (uint64_t(off) + size > image.size())
            break;
        out.push_back({addr, Bytes(image.begin() + off, image.begin() + off + size)});
    }
    return out;
}

inline Bytes customerMemory(const std::string& sign, uint16_t headerField = 0x0001)
{
    Bytes m(4096, 0);
    be16(m, 2, headerField);
    const size_t dataLength = (sign.size() + 2) / 2 * 2;
    std::copy(sign.begin(), sign.end(), m.begin() + 8);
    be16(m, 6, uint16_t(dataLength));
    be16(m, 4, wordSum(&m[8], dataLength / 2, 0x0100));
    be16(m, 0, wordSum(&m[2], 3, 0x0100));
    return m;
}

}  // namespace vn::sim::ficimage
