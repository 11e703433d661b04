// Arbitrary sequence-number and timestamp streams through the NACK tracker,
// receive statistics and restart detector: bounded lists, no hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
#include "recv/vntp_nack_tracker.h"
#include "recv/vntp_recv_stats.h"
}

// Each record of 8 bytes: sequence number, timestamp, flags (bit 0 FEC-restored,
// bit 1 periodic pass, bit 2 report block, bit 3 sender report), time step in ms.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t requested = 0;
    vntp_nack_s *t = vntp_nack_create(
        [](void *u, const uint16_t *, int32_t n) {
            if (n <= 0 || n > VNTP_NACK_MAX_MISSING)
                abort();
            *static_cast<size_t *>(u) += size_t(n);
        },
        &requested, nullptr, nullptr);
    if (!t)
        return 0;
    vntp_recv_stats_s rs;
    vntp_recv_stats_init(&rs, 1, 90000);
    vntp_srd_s srd;
    vntp_srd_init(&srd, 90000);
    uint64_t now = 1000000;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint16_t seq = uint16_t(data[i] << 8 | data[i + 1]);
        uint32_t ts = uint32_t(data[i + 2]) << 24 | data[i + 3] << 16 | data[i + 4] << 8 | data[i + 5];
        uint8_t flags = data[i + 6];
        now += uint64_t(data[i + 7]) * 1000;
        vntp_nack_on_received(t, seq, flags & 1, now);
        if (flags & 2)
            vntp_nack_process(t, now);
        if (flags & 16)
            vntp_nack_update_rtt(t, uint64_t(data[i + 7]) * 1000, now);
        vntp_recv_stats_on_rtp(&rs, seq, ts, now);
        vntp_srd_on_packet(&srd, seq, ts);
        if (flags & 8)
            vntp_srd_on_sr(&srd, now, ts);
        if (flags & 4) {
            vntp_report_block_s b;
            if (vntp_recv_stats_build_rb(&rs, now, &b) == 0 && b.cum_lost < 0)
                abort();
        }
        if (vntp_nack_missing_count(t) > VNTP_NACK_MAX_MISSING)
            abort();
    }
    vntp_nack_destroy(t);
    return 0;
}
