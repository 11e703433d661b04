/* FlexFEC-03 sender: one generator and the FlexFEC stream's own RTP numbering. */
#include <stdlib.h>
#include <string.h>

#include "fec/vntp_fec_generator.h"
#include "util/vntp_random.h"

#define MAX_FLEXFEC_PAYLOAD 1480u

/* The sender owns the generator it allocates here. If that allocation fails, gen stays NULL, and
   the other calls that use the generator check for it and do nothing. */
int vntp_flexfec_sender_init(vntp_flexfec_sender_s *s, const vntp_flexfec_cfg_s *cfg)
{
    if (!s || !cfg || cfg->payload_type < 0 || cfg->ssrc == cfg->protected_ssrc) return -1;
    memset(s, 0, sizeof *s);
    s->cfg = *cfg;
    uint64_t seed = cfg->seed ? cfg->seed : (uint64_t)vntp_clock_now_us();
    /* The random state is kept off zero, even if the clock reads 0. */
    s->rand_state = seed ? seed : 1;
    if (cfg->use_start_state) {
        s->next_seq = (uint16_t)cfg->start_seq;
        s->ts_offset = cfg->start_ts_offset;
    } else {
        /* The timestamp offset is drawn before the sequence number, so a given seed repeats the
           same pair only in this order. */
        s->ts_offset = vntp_rand_u32(&s->rand_state);
        s->next_seq = (uint16_t)vntp_rand_range(&s->rand_state, 1, 0x7FFF);
    }
    s->gen = (vntp_fec_gen_s *)malloc(sizeof *s->gen);
    if (!s->gen) return -1;
    vntp_ulpfec_gen_init_kind(s->gen, cfg->protected_ssrc, VNTP_FEC_KIND_FLEXFEC03);
    return 0;
}

/* Frees the generator but not s itself; clearing the pointer makes a second call harmless. */
void vntp_flexfec_sender_destroy(vntp_flexfec_sender_s *s)
{
    if (!s) return;
    free(s->gen);
    s->gen = NULL;
}

void vntp_flexfec_sender_set_params(vntp_flexfec_sender_s *s, const vntp_fec_params_s *delta,
                                    const vntp_fec_params_s *key)
{
    if (s && s->gen) vntp_ulpfec_gen_set_params(s->gen, delta, key);
}

/* A packet that is refused, for its size or for a foreign SSRC, returns 0, the same as when no FEC
   is ready. */
int vntp_flexfec_sender_add(vntp_flexfec_sender_s *s, const uint8_t *packet, size_t len, int key_frame,
                            int end_of_frame)
{
    if (!s || !s->gen || !packet || len < 12 || len > 1460) return 0;
    uint32_t ssrc =
        ((uint32_t)packet[8] << 24) | ((uint32_t)packet[9] << 16) | ((uint32_t)packet[10] << 8) | packet[11];
    if (ssrc != s->cfg.protected_ssrc) return 0;
    return vntp_ulpfec_gen_add(s->gen, packet, len, key_frame, end_of_frame);
}

int vntp_flexfec_sender_get_fec(vntp_flexfec_sender_s *s, int64_t now_ms, vntp_fec_rtp_out_s *out,
                                int out_count)
{
    if (!s || !s->gen || !out) return -1;
    vntp_fec_gen_s *g = s->gen;
    if (g->fec_count == 0) return 0;
    /* Too few slots leaves the group untouched, so the caller can ask again with more room. The
       later failures drop the group. */
    if (out_count < g->fec_count) return -1;
    for (int i = 0; i < g->fec_count; ++i) {
        /* All lengths are checked before the first packet is written, so an oversized payload uses
           up no sequence number. */
        if (g->fec[i].len > MAX_FLEXFEC_PAYLOAD) {
            vntp_ulpfec_gen_reset(g);
            return -1;
        }
    }
    /* Milliseconds become 90 kHz ticks, 1000 ms giving 90000. The product is formed in 64 bits and
       then cut to 32, so the timestamp wraps as RTP expects. */
    uint32_t ts = (uint32_t)((uint64_t)now_ms * 90u) + s->ts_offset;
    int n = g->fec_count;
    for (int i = 0; i < n; ++i) {
        if (vntp_fec_write_rtp((uint8_t)s->cfg.payload_type, s->next_seq, ts, s->cfg.ssrc, &g->fec[i],
                               &out[i]) < 0) {
            vntp_ulpfec_gen_reset(g);
            return -1;
        }
        s->next_seq++;
    }
    vntp_ulpfec_gen_reset(g);
    return n;
}

uint32_t vntp_flexfec_sender_max_overhead(const vntp_flexfec_sender_s *s)
{
    (void)s;
    return 40;
}
