// Bit reader, Exp-Golomb, emulation prevention and Annex-B scan on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include "util/vntp_bitstream.h"
}

// Runs the bytes after the first through four stages: mixed reads, unescaping and re-escaping, the
// NAL unit scan, and Exp-Golomb values written out and read back. Each stage starts from the same
// stream, and a broken property ends in abort().
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    // first byte steers the read pattern, the rest is the stream
    const uint8_t mode = data[0];
    const uint8_t *p = data + 1;
    size_t n = size - 1;

    vntp_br_s br;
    vntp_br_init(&br, p, n);
    int32_t last = vntp_br_remaining(&br);
    for (int i = 0; i < 4096 && vntp_br_ok(&br); i++) {
        // Four two-bit fields of mode are used in rotation: 0xE4 gives ue, se, read bits, consume
        // bits, then starts over.
        switch ((mode >> (i % 4 * 2)) & 3) {
        case 0: vntp_br_read_ue(&br); break;
        case 1: vntp_br_read_se(&br); break;
        case 2: vntp_br_read_bits(&br, 1 + (i * 7) % 64); break;
        default: vntp_br_consume_bits(&br, 1 + i % 13); break;
        }
        int32_t now = vntp_br_remaining(&br);
        if (now > last) abort(); // the reader never moves backwards
        last = now;
        if (now >= 0 && br.p > p + n) abort();
    }

    std::vector<uint8_t> rbsp(n + 1);
    size_t m = vntp_parse_rbsp(p, n, rbsp.data());
    if (m > n) abort();
    // Zeros are the worst case for escaping, with one extra byte per two, so half as much again
    // plus slack is enough.
    std::vector<uint8_t> esc(m * 3 / 2 + 4);
    size_t w = vntp_write_rbsp(rbsp.data(), m, esc.data(), esc.size(), 0);
    if (w == SIZE_MAX) abort();
    for (size_t i = 2; i < w; i++)
        if (esc[i - 2] == 0 && esc[i - 1] == 0 && esc[i] <= 2) abort();

    vntp_nalu_span_s spans[64];
    size_t count = vntp_annexb_find_nalus(p, n, spans, 64);
    // The offset is tested first so that the subtraction cannot wrap.
    for (size_t i = 0; i < count; i++)
        if (spans[i].offset > n || spans[i].size > n - spans[i].offset) abort();

    // writer round trip of the ue values read from the stream
    std::vector<uint8_t> out(512);
    vntp_bw_s bw;
    vntp_bw_init(&bw, out.data(), out.size());
    vntp_br_init(&br, p, n);
    std::vector<uint32_t> vals;
    while (vals.size() < 64) {
        uint32_t v = vntp_br_read_ue(&br);
        if (!vntp_br_ok(&br)) break;
        if (!vntp_bw_write_ue(&bw, v)) break;
        vals.push_back(v);
    }
    // The reader spans the whole buffer, but only as many values are read as were written.
    vntp_br_init(&br, out.data(), out.size());
    for (uint32_t v : vals)
        if (vntp_br_read_ue(&br) != v) abort();
    return 0;
}
