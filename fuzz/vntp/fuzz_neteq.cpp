// Packet timelines into the jitter buffer: arbitrary timestamps, sequence
// numbers, payload sizes, decoder results and pull times. Every pull must give
// exactly one whole block, and the playout timestamp never runs backwards.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include "neteq/vntp_neteq.h"
}

namespace {

// Cursor over the fuzz input, shared by the main loop and the decoder callbacks. Reads past the
// end give 0, so callers need no length checks.
struct Input {
    const uint8_t *p;
    size_t n;
    uint8_t u8() { return n ? (n--, *p++) : 0; }
    uint16_t u16() { return uint16_t(u8() << 8 | u8()); }
    uint32_t u32() { return uint32_t(u16()) << 16 | u16(); }
};

struct Decoder {
    Input *in;
    int32_t channels;
    static int32_t decode(void *ctx, const uint8_t *payload, int32_t len, int32_t, int16_t *pcm, int32_t cap, int32_t *)
    {
        auto *d = static_cast<Decoder *>(ctx);
        uint8_t how = d->in->u8();
        // Below 24 the decoder reports an error and below 48 no samples, so both outcomes come up
        // often.
        if (how < 24)
            return -1;
        if (how < 48)
            return 0;
        // Below 128 the count follows the payload, 100 bytes giving 50 samples; above that it is
        // anything from 0 to cap.
        int32_t n = how < 128 ? len / 2 : int32_t(d->in->u16()) % (cap + 1);
        if (n > cap)
            n = cap;
        for (int32_t i = 0; i < n; i++)
            pcm[i] = int16_t(payload[i % len] << 8 | how);
        return n;
    }
    static void reset(void *) {}
    static int32_t duration(void *ctx, const uint8_t *, int32_t len)
    {
        auto *d = static_cast<Decoder *>(ctx);
        uint8_t how = d->in->u8();
        // Values 0 to 63 give durations of -8 to 55, so negative and zero ones occur; otherwise
        // 640 stereo bytes give 160 per channel.
        return how < 64 ? int32_t(how) - 8 : len / 2 / d->channels;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    static const int32_t rates[4] = {8000, 16000, 32000, 48000};
    uint8_t cfg = in.u8();
    // Bits 0 and 1 pick the rate, bit 2 stereo, bit 3 the duration callback: 0x0D is 16000 Hz
    // stereo with the callback.
    int32_t fs = rates[cfg & 3], ch = (cfg >> 2) & 1 ? 2 : 1;
    Decoder dec{&in, ch};
    vntp_audio_decoder_s rec{};
    rec.ctx = &dec;
    rec.decode = Decoder::decode;
    rec.reset = Decoder::reset;
    if (cfg & 8)
        rec.packet_duration = Decoder::duration;
    auto *nq = static_cast<vntp_neteq_s *>(calloc(1, sizeof(vntp_neteq_s)));
    if (!nq)
        return 0;
    if (vntp_neteq_init(nq, &rec, fs, ch) != 0)
        abort();
    // Interleaved samples in 10 ms: 960 for stereo at 48000 Hz. The buffer has 16 more as a guard
    // area behind the block.
    const int32_t block = ch * fs / 100;
    std::vector<int16_t> out(size_t(block) + 16);
    std::vector<uint8_t> payload(2100);
    uint32_t ts = in.u32();
    uint16_t seq = in.u16();
    int64_t now = 1000;
    bool have_prev = false;
    uint32_t prev = 0;
    for (int steps = 0; in.n > 0 && steps < 4000; steps++) {
        uint8_t op = in.u8();
        if (op < 160) {
            // Three in four inserts advance by 20 ms, 960 at 48000 Hz; the others jump by any
            // 32-bit amount.
            int32_t delta = op < 120 ? int32_t(fs / 50) : int32_t(in.u32());
            ts += uint32_t(delta);
            // An even op steps by an input byte, where 0 repeats the sequence number and larger
            // values leave gaps.
            seq = uint16_t(seq + (op & 1 ? 1 : in.u8()));
            int32_t len = int32_t(in.u16() % 2100);
            for (int32_t i = 0; i < len; i++)
                payload[size_t(i)] = uint8_t(i * 7 + op);
            vntp_neteq_insert_packet(nq, ts, seq, payload.data(), len, now);
        } else {
            // Most pulls come 10 ms apart; ops from 250 move the clock by -1000000 to 5553500, so
            // it can also run backwards.
            now += op < 250 ? 10000 : int64_t(in.u16()) * 100 - 1000000;
            for (size_t i = size_t(block); i < out.size(); i++)
                out[i] = 0x5a5a;
            uint32_t mode = 0;
            if (vntp_neteq_get_audio(nq, out.data(), block, &mode, now) != 0)
                abort();
            for (size_t i = size_t(block); i < out.size(); i++)
                if (out[i] != 0x5a5a)
                    abort();
            // No time line to compare with yet, so the next usable pull sets a new baseline.
            if (nq->first_packet) {
                have_prev = false;
                continue;
            }
            // Never backwards, but for the re-anchor of a time line that ran more than a
            // second ahead of what plays (less the block just played).
            uint32_t cur = nq->playout_timestamp;
            // The unsigned difference holds across timestamp wrap. At 48000 Hz mono a step back of
            // up to 48000 - 496 = 47504 aborts, and a larger one counts as a re-anchor.
            if (have_prev && cur != prev && !vntp_ts_newer(cur, prev) &&
                uint32_t(prev - cur) <= uint32_t(fs) - uint32_t(out.size()))
                abort();
            prev = cur;
            have_prev = true;
        }
    }
    vntp_neteq_destroy(nq);
    free(nq);
    return 0;
}
