// The network engine's timestamp mapping and flow ledgers on arbitrary pts, host clock
// and zone sequences: every step is 17 bytes (pts, clock step, zone, flags); UBSan
// reports any signed overflow.
#include "VnNetFlowStats.h"
#include "VnNetPtsMapper.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Reads eight bytes in the host's byte order and moves the caller's pointer past them. memcpy is
// used because p is rarely aligned for an int64_t. Nothing is bounds-checked here, so the caller
// must know that eight bytes remain.
int64_t take(const uint8_t*& p)
{
    int64_t v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int64_t now = 1700000000000;
    int64_t zone = 0;
    VnNetFlowStats::TimePoint steady{};
    // The lambdas capture by reference, so a later change of now or zone reaches the mapper at its
    // next call.
    VnNetPtsMapper mapper([&] { return now; }, [&](int64_t) { return zone; }, [](const std::string& l) { (void)l; });
    VnNetFlowStats flow(
        1, [&] { return steady; }, [](const std::string& l) { (void)l; });
    const uint8_t* p = data;
    while (size >= 17) {
        const int64_t pts = take(p);
        const int64_t a = take(p);
        const uint8_t flags = *p++;
        size -= 17;
        // a replaces the clock or the zone outright, so either may jump backwards or to an extreme
        // value.
        if (flags & 1)
            now = a;
        else
            zone = a;
        // The steady clock only moves forward, by 0 to 63 ms. For flags 14 the step is 3 ms, on
        // the video stream, with a taken as the zone.
        steady += std::chrono::milliseconds(flags >> 2);
        const char* stream = flags & 2 ? "video" : "audio";
        const int64_t ts = mapper.stamp(pts, stream);
        if (flags & 2) {
            flow.recordVideoPktArrival(true, pts, steady);
            flow.videoPacketLedger(true, pts, a, flags & 4, flags, 100);
            flow.videoSourceLedger(ts, pts, mapper.bakeOffset(stream), 0, 0);
        } else {
            flow.audioPacketLedger(true, pts, a, flags & 4, flags, 100);
            flow.audioSourceLedger(ts, int(flags) * 8, int(a & 0xffff));
        }
        flow.logRistFps();
        flow.logRistArrival();
    }
    return 0;
}
