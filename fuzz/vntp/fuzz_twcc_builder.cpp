// Arbitrary transport-wide sequence numbers and arrival times into the
// feedback builder: the window stays within its ring, every message parses
// and carries at most 256 arrivals, and the loss counts stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include "cc/vntp_twcc_builder.h"
#include "rtp/vntp_rtcp.h"
}

// Records of 5 bytes: sequence number (2), arrival step in 100 µs (signed byte),
// flags (bit 0 build, bit 1 take loss, bit 2 reset), build time step in ms.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vntp_twcc_s *b = vntp_twcc_create();
    if (!b)
        return 0;
    static uint8_t buf[1500];
    static vntp_twcc_status_s st[4096];
    int64_t arrival = 600000, now = 600000;
    for (size_t i = 0; i + 5 <= size; i += 5) {
        uint16_t seq = uint16_t(data[i] << 8 | data[i + 1]);
        arrival += int8_t(data[i + 2]) * 100;
        if (arrival < 0)
            arrival = 0;
        vntp_twcc_on_received(b, seq, 0x11110000, arrival);
        if (b->end - b->begin > VNTP_TWCC_RING || b->end < b->begin)
            abort();
        now += data[i + 4] * 1000;
        if (data[i + 3] & 1) {
            int len = vntp_twcc_maybe_build(b, now, 0x52435652, buf, sizeof buf);
            if (len < 0 || size_t(len) > sizeof buf)
                abort();
            if (len > 0) {
                int n = vntp_rtcp_parse_twcc(buf, size_t(len), nullptr, nullptr, nullptr, nullptr, nullptr, st, 4096);
                if (n <= 0)
                    abort();
                int received = 0;
                for (int k = 0; k < n && k < 4096; k++)
                    received += st[k].received != 0;
                if (received < 1 || received > VNTP_TWCC_MAX_REPORT)
                    abort();
            }
        }
        if (data[i + 3] & 2) {
            uint32_t expected = 0, got = 0;
            if (vntp_twcc_take_loss(b, &expected, &got) && (expected == 0 || got > expected))
                abort();
        }
        if (data[i + 3] & 4)
            vntp_twcc_reset(b);
    }
    vntp_twcc_destroy(b);
    return 0;
}
