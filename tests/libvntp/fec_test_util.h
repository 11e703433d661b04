// Helpers of the FEC tests: RTP packets with chosen fields, and the fixture captures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vntp_tools.h"

namespace fec_test {

using Bytes = std::vector<uint8_t>;

inline void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void put32(uint8_t *p, uint32_t v)
{
    put16(p, uint16_t(v >> 16));
    put16(p + 2, uint16_t(v));
}
inline uint16_t get16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t get32(const uint8_t *p) { return (uint32_t(get16(p)) << 16) | get16(p + 2); }

// A plain RTP packet (no extension) whose payload bytes follow a simple pattern.
inline Bytes rtp(uint16_t seq, uint32_t ts, uint32_t ssrc, size_t payload, uint8_t pt = 96, bool marker = false,
                 uint8_t salt = 0)
{
    Bytes p(12 + payload);
    p[0] = 0x80;
    p[1] = uint8_t((marker ? 0x80 : 0) | pt);
    put16(&p[2], seq);
    put32(&p[4], ts);
    put32(&p[8], ssrc);
    for (size_t i = 0; i < payload; ++i) p[12 + i] = uint8_t(i * 7 + seq * 13 + salt);
    return p;
}

// Packets of a capture stored with 2-byte length framing.
inline std::vector<Bytes> readCapture(const std::string &path)
{
    Bytes d = vntp_test::readFile(path);
    std::vector<Bytes> out;
    size_t i = 0;
    while (i + 2 <= d.size()) {
        size_t n = get16(&d[i]);
        if (i + 2 + n > d.size()) break;
        out.emplace_back(d.begin() + long(i + 2), d.begin() + long(i + 2 + n));
        i += 2 + n;
    }
    return out;
}

inline void writeCapture(const std::string &path, const std::vector<Bytes> &pkts)
{
    Bytes d;
    for (const auto &p : pkts) {
        d.push_back(uint8_t(p.size() >> 8));
        d.push_back(uint8_t(p.size()));
        d.insert(d.end(), p.begin(), p.end());
    }
    vntp_test::writeFile(path, d);
}

}  // namespace fec_test
