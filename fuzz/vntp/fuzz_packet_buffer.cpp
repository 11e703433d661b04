// Packet buffer on arbitrary packet timelines: records {seq (2), flags, timestamp step, length
// (2), bytes}; flags carry the marker bit and a clock step. Checks the counters and that every
// frame handed out fits the assembly area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include "recv/vntp_packet_buffer.h"
}

namespace {

int64_t g_now = 1000000;
uint64_t g_frames = 0;

int64_t clock(void *)
{
    return g_now;
}

void onFrame(void *, uint8_t, int, uint32_t, uint64_t, uint32_t, const uint8_t *d, size_t len)
{
    if (!d || len > VNTP_PB_ASSEMBLY_BYTES)
        abort();
    ++g_frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static vntp_pb_s *pb = [] {
        vntp_pb_s *p = vntp_pb_create(onFrame, nullptr);
        vntp_pb_set_clock(p, clock, nullptr);
        return p;
    }();
    if (!pb || size < 1)
        return 0;
    vntp_pb_reset(pb);
    vntp_pb_set_audio_mode(pb, data[0] & 1);
    vntp_pb_stats_s before;
    vntp_pb_get_stats(pb, &before);
    uint64_t frames_before = g_frames;
    size_t i = 1;
    uint32_t ts = 0;
    while (i + 6 <= size) {
        uint16_t seq = uint16_t(data[i] << 8 | data[i + 1]);
        uint8_t flags = data[i + 2];
        ts += data[i + 3];
        size_t n = size_t(data[i + 4] << 8 | data[i + 5]) % 2100;
        i += 6;
        if (n > size - i)
            n = size - i;
        std::vector<uint8_t> payload(data + i, data + i + n);
        payload.reserve(1);  // a packet of 0 bytes still has a buffer
        i += n;
        g_now += int64_t(flags >> 1) * 4000;
        if (vntp_pb_insert(pb, seq, flags & 1, ts, 98, 0, 0, payload.data(), payload.size()) != 0)
            abort();
    }
    vntp_pb_stats_s after;
    vntp_pb_get_stats(pb, &after);
    if (after.frames - before.frames != g_frames - frames_before)
        abort();
    if (after.late > after.packets || after.frames > after.packets)
        abort();
    return 0;
}
