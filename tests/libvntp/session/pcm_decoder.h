// An audio decoder for PCM carried as the payload (16-bit mono at 48 kHz), so that what NetEq
// plays can be compared with what was sent.
#pragma once

#include <cstring>

extern "C" {
#include "vntp/vntp.h"
}

namespace vntp_test {

inline vntp_audio_decoder_s pcmPassthroughDecoder()
{
    vntp_audio_decoder_s dec{};
    dec.decode = [](void *, const uint8_t *payload, int32_t length, int32_t, int16_t *pcm, int32_t capacity,
                    int32_t *type) -> int32_t {
        int32_t n = length / 2;
        if (n > capacity) return -1;
        memcpy(pcm, payload, size_t(n) * 2);
        if (type) *type = 1;
        return n;
    };
    dec.reset = [](void *) {};
    dec.sample_rate_hz = [](void *) -> int32_t { return 48000; };
    dec.channels = [](void *) -> int32_t { return 1; };
    dec.packet_duration = [](void *, const uint8_t *, int32_t len) -> int32_t { return len / 2; };
    return dec;
}

}  // namespace vntp_test
