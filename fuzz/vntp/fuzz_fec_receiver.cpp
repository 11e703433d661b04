// FlexFEC and ULPFEC receivers on arbitrary media and FEC packets (forged masks and lengths).
// Input: byte 0 picks the receiver; then records {flags, length (2 bytes), bytes}. Flags put
// the record on the FEC or the media SSRC (and payload type 110 for ULPFEC FEC packets).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include "fec/vntp_fec_receiver.h"
}

namespace {

constexpr uint32_t kMedia = 0x11110000, kFec = 0x33330000;

void checkPacket(const uint8_t *p, size_t n)
{
    if (n < 12 || n > 1500)
        abort();
    if ((p[0] >> 6) != 2)
        abort();
}

void onFlex(void *, const uint8_t *p, size_t n, uint32_t, uint32_t)
{
    checkPacket(p, n);
}
void onUlp(void *, const uint8_t *p, size_t n)
{
    checkPacket(p, n);
}

void checkDecoder(const vntp_fec_decoder_s &d)
{
    if (d.recovered_count < 0 || d.recovered_count > VNTP_FEC_MAX_RECOVERED)
        abort();
    if (d.fec_count < 0 || d.fec_count > VNTP_FEC_MAX_FEC)
        abort();
    for (int i = 0; i < d.fec_count; ++i)
        if (d.fec[i].prot_count > VNTP_FEC_MAX_PROTECTED)
            abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static vntp_flexfec_recv_s flex;
    static vntp_ulpfec_recv_s ulp;
    const bool use_flex = data[0] & 1;
    if (use_flex)
        vntp_flexfec_recv_init(&flex, kFec, kMedia, onFlex, nullptr);
    else
        vntp_ulpfec_receiver_init(&ulp, kMedia);
    size_t i = 1;
    while (i + 3 <= size) {
        uint8_t flags = data[i];
        size_t n = size_t(data[i + 1] << 8 | data[i + 2]) % 1600;
        i += 3;
        if (n > size - i)
            n = size - i;
        std::vector<uint8_t> pkt(data + i, data + i + n);  // exact size so ASan sees overruns
        i += n;
        if (pkt.size() >= 12 && !(flags & 0x80)) {
            pkt[0] = uint8_t(0x80 | (pkt[0] & 0x3F));
            uint32_t ssrc = (flags & 1) ? kFec : kMedia;
            for (int k = 0; k < 4; ++k)
                pkt[8 + size_t(k)] = uint8_t(ssrc >> (24 - 8 * k));
            if (!use_flex)
                pkt[1] = uint8_t((pkt[1] & 0x80) | ((flags & 2) ? 110 : 96));
        }
        if (use_flex) {
            int r = vntp_flexfec_recv_on_rtp(&flex, pkt.data(), pkt.size(), 0);
            if (r < 0)
                abort();
            checkDecoder(flex.decoder);
        } else {
            int r = vntp_ulpfec_receiver_on_packet(&ulp, pkt.data(), pkt.size(), onUlp, nullptr);
            if (r < 0)
                abort();
            checkDecoder(ulp.decoder);
        }
    }
    vntp_fec_decoder_s &d = use_flex ? flex.decoder : ulp.decoder;
    vntp_fec_decoder_reset(&d);
    if (d.buffers_alive != 0 || d.refs_held != 0)
        abort();
    return 0;
}
