// RTCP compound walk and every reader on arbitrary datagrams; the TWCC writer on
// arbitrary packet lists, read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" {
#include "rtp/vntp_rtcp.h"
}

namespace {
// Runs each reader on one packet whatever its type, so they must reject foreign packets
// themselves. It serves as the walk's callback and is also called directly.
void readAll(void *, const uint8_t *p, size_t len, const vntp_rtcp_common_s *)
{
    // The copy ends where the packet does; in the datagram an overrun could land unnoticed in the
    // next packet.
    std::vector<uint8_t> pkt(p, p + len);
    const uint8_t *d = pkt.data();
    vntp_rtcp_sr_s sr;
    // 31 is the most report blocks the five-bit RTCP count can announce.
    vntp_rtcp_rb_s rb[31];
    uint32_t a = 0, b = 0, n = 0;
    vntp_rtcp_parse_sr(d, len, &sr, rb, 31);
    vntp_rtcp_parse_rr(d, len, &a, rb, 31);
    int64_t corr;
    uint16_t u1, u2;
    vntp_rtcp_parse_app_clk(d, len, &corr, &u1, &u2);
    uint16_t seqs[512];
    int k = vntp_rtcp_parse_nack(d, len, &a, &b, seqs, 512);
    if (k > 512) abort();
    vntp_rtcp_parse_pli(d, len, &a, &b);
    uint8_t c;
    vntp_rtcp_parse_fir(d, len, &a, &b, &c);
    uint64_t bps;
    uint32_t ss[8];
    vntp_rtcp_parse_remb(d, len, &a, &bps, ss, &n, 8);
    static vntp_twcc_status_s st[4096];
    uint16_t base;
    uint8_t fb;
    int64_t ref;
    int s = vntp_rtcp_parse_twcc(d, len, &a, &b, &base, &fb, &ref, st, 4096);
    if (s > 4096) abort();
    uint64_t ntp;
    vntp_rtcp_parse_rrtr(d, len, &a, &ntp);
    vntp_xr_dlrr_item_s it[16];
    if (vntp_rtcp_parse_dlrr(d, len, &a, it, 16) > 16) abort();
}
} // namespace

// Bit 0 of the first byte chooses between reading the datagram and a write-then-read round trip of
// a TWCC packet list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    std::vector<uint8_t> pkt(data + 1, data + size);
    if (data[0] & 1) {
        vntp_rtcp_is_rtcp(pkt.data(), pkt.size());
        vntp_rtcp_walk_compound(pkt.data(), pkt.size(), readAll, nullptr);
        // The whole datagram also goes straight to the readers, so they are reached even if the
        // walk stops early.
        readAll(nullptr, pkt.data(), pkt.size(), nullptr);
        return 0;
    }
    // packet list: 2 bytes of sequence step, 3 bytes of arrival step (signed)
    std::vector<vntp_twcc_pkt_s> list;
    uint16_t seq = 0;
    int64_t t = 1000000;
    for (size_t i = 0; i + 5 <= pkt.size(); i += 5) {
        // Steps of 1 to 8 keep the list in ascending order, modulo 16 bits; a byte of 3 steps by 4
        // and leaves three packets lost.
        seq = uint16_t(seq + 1 + (pkt[i] & 7));
        // Shifting up and back extends the 24-bit sign: 0xFFFFFF becomes -1.
        int32_t step = int32_t((uint32_t(pkt[i + 2]) << 16 | uint32_t(pkt[i + 3]) << 8 | pkt[i + 4]) << 8) >> 8;
        t += step;
        list.push_back({seq, t});
    }
    if (list.empty()) return 0;
    static uint8_t buf[8192];
    int n = vntp_rtcp_write_twcc(buf, sizeof buf, 1, 2, 0, list.data(), list.size());
    // The writer may refuse a list, for instance with arrival steps it can't express; that ends
    // the run without an error.
    if (n < 0) return 0;
    if (n % 4) abort();
    static vntp_twcc_status_s st[4096];
    int64_t ref = 0;
    int cnt = vntp_rtcp_parse_twcc(buf, size_t(n), nullptr, nullptr, nullptr, nullptr, &ref, st, 4096);
    if (cnt <= 0) abort();
    size_t k = 0;
    for (int i = 0; i < cnt; i++) {
        // The parsed list also holds the lost packets. Leaving those out, the received ones must
        // match the input one for one and in order.
        if (!st[i].received) continue;
        if (k >= list.size() || st[i].seq != list[k].seq) abort();
        k++;
    }
    if (k != list.size()) abort();
    return 0;
}
