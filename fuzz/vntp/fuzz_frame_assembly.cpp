// Arbitrary RTP packet sequences through depacketizer, frame assembler,
// reference finder and frame buffer: no out-of-bounds access, no hang, and
// nothing held beyond the stages' fixed limits.
#include "../../tests/libvntp/recv_pipeline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Each record: flags (bit 0 marker, bit 1 H.265, bit 2 no payload), a signed
// 16-bit sequence step, a timestamp step in frames, a payload length, then the payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vntp_test::RecvPipeline p;
    p.keep_stream = false;
    uint16_t seq = 1000;
    uint32_t ts = 90000;
    uint64_t now = 1;
    size_t i = 0;
    while (i + 5 <= size) {
        uint8_t flags = data[i];
        int16_t step = int16_t(uint16_t(data[i + 1] << 8 | data[i + 2]));
        uint8_t tstep = data[i + 3];
        size_t len = data[i + 4];
        i += 5;
        if (flags & 4)
            len = 0;
        if (i + len > size)
            len = size - i;
        seq = uint16_t(seq + step);
        ts += uint32_t(tstep) * 3000u;
        std::vector<uint8_t> pkt(12 + len);
        pkt[0] = 0x80;
        pkt[1] = uint8_t((flags & 1 ? 0x80 : 0) | (flags & 2 ? 97 : 96));
        pkt[2] = uint8_t(seq >> 8);
        pkt[3] = uint8_t(seq);
        pkt[4] = uint8_t(ts >> 24);
        pkt[5] = uint8_t(ts >> 16);
        pkt[6] = uint8_t(ts >> 8);
        pkt[7] = uint8_t(ts);
        pkt[8] = 0x11;
        for (size_t k = 0; k < len; k++)
            pkt[12 + k] = data[i + k];
        i += len;
        p.packet(pkt.data(), pkt.size(), now += 1000);
        // Between packets only stashed frames hold payloads, and the stash is bounded.
        if (p.payloads_live != vntp_ref_finder_stash_count(p.rf))
            abort();
        if (vntp_ref_finder_stash_count(p.rf) > VNTP_RF_STASH_LIMIT)
            abort();
        if (vntp_fb_size(p.fb) > 800)
            abort();
        if (vntp_wpb_missing_count(p.wpb) > VNTP_WPB_SLOTS)
            abort();
    }
    return 0;
}
