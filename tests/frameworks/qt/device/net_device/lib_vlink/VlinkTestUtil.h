/*
 * Builds wire frames byte by byte, scans JSON text for its top-level keys and declares the
 * capturing sinks used with library instances. The frame builders fill a header, fold check values
 * over it and the payload, then wrap both in start and end markers. A test feeds such frames to an
 * instance, or reads what an instance sent and logged from the shared lists behind the sinks.
 */
#pragma once
// Test helpers written from the wire tables, independent of the library's code.

#include "lib_vlink.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace vlt {

using Bytes = std::vector<uint8_t>;

// Folds both nibbles of each byte into one 4-bit value: 0x12 0x34 gives 1^2^3^4 = 4. Once stored
// in a nibble that was zero, it makes the whole header fold to 0.
inline uint8_t xor4(const uint8_t *p, size_t n)
{
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i)
        x ^= (p[i] >> 4) ^ (p[i] & 15);
    return x & 15;
}

inline uint8_t xor8(const uint8_t *p, size_t n)
{
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i)
        x ^= p[i];
    return x;
}

// Values are shifted into place without masking. dataType, deviceType and kind have three bits (0
// to 7), functionType has five (0 to 31) and response has one, so a larger value is cut off or
// spills into its neighbour.
struct HsHead {
    uint16_t seq = 0;
    uint8_t dataType = 1;
    uint8_t deviceType = 0;
    uint8_t functionType = 0;
    uint8_t cmd = 0;
    uint8_t subcmd = 0;
    uint8_t kind = 0;
    uint8_t response = 0;
};

// 0x55 0x66, 10-byte header, payload, 0x77 0x88
inline Bytes hsFrame(const HsHead &h, const Bytes &payload)
{
    Bytes b(10);
    uint16_t len = static_cast<uint16_t>(10 + payload.size());
    b[0] = len & 0xFF;
    b[1] = len >> 8;
    b[2] = h.seq & 0xFF;
    b[3] = h.seq >> 8;
    b[4] = static_cast<uint8_t>(h.dataType << 5);
    b[5] = static_cast<uint8_t>((h.deviceType << 5) | h.functionType);
    b[6] = h.cmd;
    b[7] = h.subcmd;
    b[8] = static_cast<uint8_t>((h.kind << 5) | (h.response << 4));
    // Must come after the first nine bytes are set, while the low nibble here is still zero. The
    // payload check in the next byte is not covered.
    b[8] |= xor4(b.data(), 9);
    b[9] = xor8(payload.data(), payload.size());
    b.insert(b.end(), payload.begin(), payload.end());
    Bytes f;
    f.reserve(b.size() + 4);
    f.push_back(0x55);
    f.push_back(0x66);
    f.insert(f.end(), b.begin(), b.end());
    f.push_back(0x77);
    f.push_back(0x88);
    return f;
}

// 0x55 0x66, 14-byte fragment header, payload, 0x77 0x88
inline Bytes hsFragment(const HsHead &h, bool first, bool last, const Bytes &payload)
{
    Bytes b(14, 0);
    uint16_t len = static_cast<uint16_t>(14 + payload.size());
    b[0] = len & 0xFF;
    b[1] = len >> 8;
    b[2] = h.seq & 0xFF;
    b[3] = h.seq >> 8;
    // Bit 0 marks a fragment, bit 1 the first and bit 2 the last. A lone fragment with data type 1
    // carries all three: 0x27.
    b[4] = static_cast<uint8_t>((h.dataType << 5) | (last ? 4 : 0) | (first ? 2 : 0) | 1);
    b[9] = static_cast<uint8_t>((h.deviceType << 5) | h.functionType);
    b[10] = h.cmd;
    b[11] = h.subcmd;
    b[12] = static_cast<uint8_t>((h.kind << 5) | (h.response << 4));
    // Folds the first 13 bytes; bytes 5 to 8 stay zero and add nothing.
    b[12] |= xor4(b.data(), 13);
    b[13] = xor8(payload.data(), payload.size());
    b.insert(b.end(), payload.begin(), payload.end());
    Bytes f;
    f.reserve(b.size() + 4);
    f.push_back(0x55);
    f.push_back(0x66);
    f.insert(f.end(), b.begin(), b.end());
    f.push_back(0x77);
    f.push_back(0x88);
    return f;
}

// 0xAA 0xBB, plain control (7-byte) or data (5-byte) header, payload, 0xCC 0xDD
inline Bytes plainFrame(bool data, uint8_t functionType, uint8_t cmd, uint8_t subcmd, const Bytes &payload)
{
    Bytes b;
    uint16_t len = static_cast<uint16_t>((data ? 5 : 7) + payload.size());
    b.push_back(len & 0xFF);
    b.push_back(len >> 8);
    // A data frame carries 31 here, and the functionType, cmd and subcmd arguments are ignored.
    b.push_back(data ? 31 : functionType);
    if (!data) {
        b.push_back(cmd);
        b.push_back(subcmd);
    }
    b.push_back(0);
    // The check shares a byte with nothing else, and that byte must be appended as zero before
    // folding.
    b.back() |= xor4(b.data(), b.size());
    b.push_back(xor8(payload.data(), payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    Bytes f;
    f.reserve(b.size() + 4);
    f.push_back(0xAA);
    f.push_back(0xBB);
    f.insert(f.end(), b.begin(), b.end());
    f.push_back(0xCC);
    f.push_back(0xDD);
    return f;
}

inline Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// Top-level keys of a JSON object text in their order, each with the first character
// of its value (", digit or -, [, {, t/f/n).
inline std::vector<std::pair<std::string, char>> topLevelKeys(const std::string &s)
{
    std::vector<std::pair<std::string, char>> out;
    int depth = 0;
    bool expectKey = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            std::string str;
            size_t j = i + 1;
            for (; j < s.size() && s[j] != '"'; ++j) {
                // Drops the backslash and keeps the next character as it is, so an escaped quote
                // does not end the string.
                if (s[j] == '\\')
                    ++j;
                str += s[j];
            }
            // A string value at depth 1 is not taken for a key, because expectKey stays false from
            // a key until the next comma at that depth.
            if (depth == 1 && expectKey) {
                size_t k = j + 1;
                while (k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\n' || s[k] == '\r'))
                    ++k;
                if (k < s.size() && s[k] == ':') {
                    ++k;
                    while (k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\n' || s[k] == '\r'))
                        ++k;
                    out.emplace_back(str, k < s.size() ? s[k] : '?');
                    expectKey = false;
                }
            }
            // Resumes after the closing quote, so braces and commas inside strings change neither
            // depth nor expectKey.
            i = j;
        } else if (c == '{' || c == '[') {
            ++depth;
            if (depth == 1 && c == '{')
                expectKey = true;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return out;
}

// Collects log lines of instances whose log_cb is logSink.
struct LogLine {
    int level;
    std::string text;
};
std::vector<LogLine> &logLines();
void logSink(lib_vlink_log_level_e level, const char *text);
bool hasLog(int level, const std::string &text);

// Collects frames sent by instances whose send_cb is frameSink.
std::vector<Bytes> &sentFrames();
void frameSink(lib_vlink_init_info info, const uint8_t *frame, uint16_t len);

// An instance set up with the sinks above.
lib_vlink_t *makeInstance(bool crypto = false, const uint8_t *key = nullptr,
                          lib_vlink_dispatch_cb dispatch = nullptr);

// Builds the complete packet a parse function receives.
lib_vlink_high_speed_complete_ctrl_packet_s packet(const lib_vlink_cmd_desc_s *d, uint8_t dataType, bool response,
                                                   const std::string &payload);

// Payload of a captured high-speed control frame.
std::string framePayload(const Bytes &frame);

} // namespace vlt
