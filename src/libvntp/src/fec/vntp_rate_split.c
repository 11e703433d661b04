/* Packet-header overhead rate and the split of the encoder rate into media and protection. */
#include <string.h>

#include "fec/vntp_fec_config.h"

/* Packets per second are found in thousandths and rounded up, then multiplied by the overhead in
   bits. For 1000000 bps, 1000-byte packets and 40 bytes of overhead, that is 125 packets and 40000
   bps. A zero input gives 0, and a result too large for 32 bits saturates. */
static uint32_t overhead_rate(uint64_t rate, uint64_t size, uint64_t overhead)
{
    if (rate == 0 || size == 0 || overhead == 0) return 0;
    uint64_t mhz = rate * 125u / size;
    uint64_t pps = (mhz + 999u) / 1000u;
    uint64_t prod = pps * overhead * 8000u + 500u;
    if (prod > 4294967295551ull) return 0xFFFFFFFFu;
    return (uint32_t)((prod >> 3) / 125u);
}

uint32_t vntp_overhead_rate_bps(uint32_t rate_bps, uint32_t packet_size, uint32_t overhead_bytes)
{
    return overhead_rate(rate_bps, packet_size, overhead_bytes);
}

void vntp_media_rate_split(const vntp_rate_split_in_s *in, vntp_rate_split_out_s *out)
{
    if (!out) return;
    memset(out, 0, sizeof *out);
    if (!in) return;
    /* Post-encode overhead may take at most half the encoder rate: 700 out of 1000 is cut to 500. */
    uint32_t post =
        in->post_encode_overhead < in->encoder_rate / 2 ? in->post_encode_overhead : in->encoder_rate / 2;
    out->post_encode_overhead = post;
    out->encoder_target = in->encoder_rate - post;
    uint32_t enc_ovh = 0;
    if (in->size_overhead < in->packet_size && in->packet_overhead > 0 && out->encoder_target != 0) {
        enc_ovh =
            overhead_rate(out->encoder_target, in->packet_size - in->size_overhead, in->packet_overhead);
        /* Header overhead may only use what the target leaves above the encoder's share. */
        uint32_t room = in->target < out->encoder_target ? 0 : in->target - out->encoder_target;
        if (enc_ovh > room) enc_ovh = room;
    }
    out->encoder_overhead = enc_ovh;
    uint64_t media = (uint64_t)in->encoder_rate + enc_ovh;
    out->media_rate = media > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)media;
    /* With no post-encode overhead, a target of 1200000, an encoder rate of 1000000 and 40000 of
       overhead leave 160000 for protection. */
    out->protection_rate = in->target > out->media_rate ? in->target - out->media_rate : 0;
    out->clamped = in->target < out->media_rate;
}
