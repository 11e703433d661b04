// H.264/H.265 SPS, PPS and slice parsers, resolution probes, SPS-PPS tracker and the
// outgoing SPS rewrite on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include "core/vntp_log.h"
#include "recv/vntp_h26x_ps.h"
}

// The low two bits of byte 0 pick the group of parsers; the remaining bytes are their input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser sets the log level once per process, before the first parse.
    static bool quiet = (vntp_log_set_level(-1), true);
    (void)quiet;
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> in(data + 1, data + size);
    // One byte more than the input, so the scratch area is never empty.
    std::vector<uint8_t> scratch(in.size() + 1);
    uint32_t w = 0, h = 0, a = 0, b = 0, c = 0;
    switch (mode % 4) {
    // Each parser gets the same bytes whatever their NAL type. Return values are ignored, as a
    // refusal is a valid outcome here.
    case 0: {
        vntp_h264_sps_s sps;
        vntp_sps_parse(in.data(), in.size(), scratch.data(), &sps);
        vntp_sps_parse_id(in.data(), in.size(), scratch.data(), &a);
        vntp_pps_parse_ids(in.data(), in.size(), scratch.data(), &a, &b);
        vntp_slice_parse_hdr(in.data(), in.size(), scratch.data(), &a, &b, &c);
        vntp_sps_frame_resolution(in.data(), in.size(), &w, &h);
        break;
    }
    case 1: {
        vntp_h265_sps_s sps;
        vntp_hevc_sps_parse(in.data(), in.size(), scratch.data(), &sps);
        vntp_hevc_sps_frame_resolution(in.data(), in.size(), &w, &h);
        break;
    }
    case 2: {
        // Static, so parameter sets from earlier inputs stay tracked: mode 0x82 starts afresh,
        // while 0x02 continues from the state left before.
        static vntp_spspps_tracker_s t;
        if (mode & 0x80) vntp_spspps_tracker_init(&t);
        int r = vntp_spspps_tracker_check(&t, in.data(), in.size(), (mode >> 2) & 1);
        if (r < 0 || r > 2) abort();
        break;
    }
    default: {
        // The 64 spare bytes leave room for a rewritten SPS longer than its source.
        std::vector<uint8_t> out(in.size() + 64);
        int n = vntp_sps_vui_rewrite_outgoing(in.data(), in.size(), out.data(), out.size());
        if (n > int(out.size())) abort();
        if (in.size() <= 1024) {
            std::vector<uint8_t> o2(1200);
            size_t pos = 0;
            vntp_h264_sps_s sps;
            int r = vntp_sps_vui_rewrite(in.data(), in.size(), &sps, o2.data(), o2.size(), &pos);
            // The write position must stay inside the 1200-byte buffer whichever of the three
            // results comes back.
            if (r < 0 || r > 2 || pos > o2.size()) abort();
        }
        break;
    }
    }
    return 0;
}
