#pragma once

// Feeds a receive state machine a sequence of reports cut from the input: each report
// is one length byte (taken modulo 40, so short, full and over-long reports occur)
// followed by that many bytes, each in a buffer of exactly its size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

template <typename Fsm>
int fuzzFsm(const uint8_t* data, size_t size, size_t header)
{
    Fsm fsm;
    size_t pos = 0;
    while (pos < size) {
        const size_t want = data[pos] % 40;
        ++pos;
        const size_t n = std::min(want, size - pos);
        std::vector<uint8_t> report(data + pos, data + pos + n);
        pos += n;
        const uint8_t r = fsm.onDataRecv(report.empty() ? nullptr : report.data(), static_cast<uint8_t>(n));
        if (r == 0) {
            const uint8_t* msg = fsm.getMsgBuf();
            const size_t len = fsm.getMsgLen();
            if (!msg || len < header)
                abort();
            // Touch every byte of the delivered message.
            volatile uint8_t sum = 0;
            for (size_t i = 0; i < len; ++i)
                sum = static_cast<uint8_t>(sum + msg[i]);
            (void)sum;
        }
    }
    return 0;
}
