// RED splitter and payload check on arbitrary payloads: blocks stay inside the payload, levels
// count down from the oldest block, and the check keeps a subset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include "send/vntp_audio_red.h"
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int max_items = 1 + data[0] % 32;
    std::vector<uint8_t> payload(data + 1, data + size);
    vntp_red_block_s items[32];
    int trunc = 0;
    int n = vntp_ared_split(payload.data(), payload.size(), 123456, items, max_items, &trunc);
    if (n > max_items || n < -1)
        abort();
    size_t total = 0;
    for (int k = 0; k < n; ++k) {
        const vntp_red_block_s &b = items[k];
        if (b.len == 0 || b.data < payload.data() || b.data + b.len > payload.data() + payload.size())
            abort();
        if (b.ts_offset > 16383 || b.timestamp != 123456u - b.ts_offset)
            abort();
        if (k > 0 && b.level <= items[k - 1].level)
            abort();
        total += b.len;
    }
    if (total > payload.size())
        abort();
    if (n > 0) {
        int kept = vntp_ared_check_payloads(items, n, data[0] & 0x7F);
        if (kept < 0 || kept > n)
            abort();
    }
    return 0;
}
