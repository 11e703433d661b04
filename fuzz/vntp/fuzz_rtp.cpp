// RTP header and extension parser, mutable-extension zeroing, on arbitrary datagrams.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include "rtp/vntp_rtp.h"
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> pkt(data, data + size); // exact-size copy so ASan sees any overrun
    vntp_rtp_header_s h;
    size_t off = 0, len = 0;
    int r = vntp_rtp_parse(pkt.data(), pkt.size(), &h, &off, &len);
    if (r >= 0) {
        if (size_t(r) != off || off + len > size || h.payload_type > 127 || h.marker > 1) abort();
        if (h.has_padding && h.padding_len && off + len + h.padding_len != size) abort();
    }
    int z = vntp_rtp_zero_mutable_exts(pkt.data(), pkt.size());
    if (z < 0) abort();
    // zeroing never changes the header fields or anything outside id-3 data
    if (r >= 0) {
        vntp_rtp_header_s h2;
        if (vntp_rtp_parse(pkt.data(), pkt.size(), &h2, &off, &len) != r) abort();
        if (h2.sequence != h.sequence || h2.ssrc != h.ssrc || h2.has_audio_level != h.has_audio_level) abort();
        if (h2.has_twseq && h2.twseq != 0) abort();
    }
    // writing back what was parsed must give a header that parses to the same fields
    if (r >= 0) {
        vntp_rtp_ext_elem_s e[3];
        size_t n = 0;
        if (h.has_twseq) vntp_rtp_ext_set_twseq(&e[n++], h.twseq);
        if (h.has_abs_capture_time)
            vntp_rtp_ext_set_abs_capture_time(&e[n++], h.abs_capture_ntp,
                                              h.has_capture_clock_offset ? &h.capture_clock_offset : nullptr);
        if (h.has_audio_level) vntp_rtp_ext_set_audio_level(&e[n++], h.voice_activity, h.audio_level);
        uint8_t buf[64];
        int w = vntp_rtp_write_header_exts(buf, sizeof buf, &h, e, n);
        if (w < 12) abort();
        vntp_rtp_header_s h3;
        if (vntp_rtp_parse(buf, size_t(w), &h3, &off, &len) != w) abort();
        if (h3.sequence != h.sequence || h3.timestamp != h.timestamp || h3.twseq != h.twseq ||
            h3.abs_capture_ntp != h.abs_capture_ntp || h3.audio_level != h.audio_level)
            abort();
    }
    return 0;
}
