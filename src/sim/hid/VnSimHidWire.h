/*
 * Appends numbers, floats and text to a byte buffer and reads numbers and floats back from a given
 * offset. A reader returns 0 when its field does not fit completely, so handlers can read short
 * requests without checking lengths first.
 */
#pragma once

// Little-endian field readers and writers of the simulated camera's replies.

#include "VnSimHidDevice.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace vn::sim::wire {

constexpr uint8_t kOk = 0x20;

inline void le16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void le64(Bytes& b, uint64_t v)
{
    le32(b, uint32_t(v));
    le32(b, uint32_t(v >> 32));
}
inline void f32(Bytes& b, float f)
{
    // Copying the bits with memcpy avoids a pointer cast that would break the aliasing rules; 1.0
    // goes out as 00 00 80 3F.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    le32(b, u);
}
inline uint16_t get16(const Bytes& p, size_t i)
{
    // Both bytes must exist: in a buffer of three bytes, offset 1 is read but offset 2 gives 0,
    // not half a value.
    return i + 1 < p.size() ? uint16_t(p[i] | (p[i + 1] << 8)) : 0;
}
inline uint32_t get32(const Bytes& p, size_t i)
{
    return i + 3 < p.size() ? uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8) | (uint32_t(p[i + 2]) << 16) |
                                  (uint32_t(p[i + 3]) << 24)
                            : 0;
}
inline float getF(const Bytes& p, size_t i)
{
    const uint32_t u = get32(p, i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline uint8_t at(const Bytes& p, size_t i)
{
    return i < p.size() ? p[i] : 0;
}
inline void text(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
}

}  // namespace vn::sim::wire
