// H.264/H.265 depacketizer and payload description on arbitrary payloads and buffer sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include "recv/vntp_depacketizer.h"
}

// Byte 0 picks the payload type and byte 1 the output capacity; the rest is the payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    const uint32_t pt = (data[0] & 1) ? 97 : 96;
    // Values 0 to 127 are the capacity itself, so 5 gives a 5-byte buffer; from 0x80 up it is
    // 2048.
    const size_t cap = data[1] & 0x80 ? 2048 : size_t(data[1]); // small buffers too
    std::vector<uint8_t> payload(data + 2, data + size);
    std::vector<uint8_t> out(cap);
    int n = vntp_depacketize(pt, payload.data(), payload.size(), out.data(), out.size());
    if (n > int(cap)) abort();
    vntp_payload_desc_s d;
    vntp_depacketize_info(pt, payload.data(), payload.size(), &d);
    if (d.frame_start > 1 || d.keyframe > 1 || d.has_sps > 1 || d.has_pps > 1 || d.has_idr > 1) abort();
    // Type 97 must leave the parameter-set and IDR flags at 0.
    if (pt == 97 && (d.has_sps || d.has_pps || d.has_idr)) abort();
    return 0;
}
