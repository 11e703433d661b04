// A 16-bit big-endian PCM (L16) test decoder for the jitter buffer, with
// switches for failing and empty decodes, and timeline helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vntp/vntp.h"

namespace nqtest {

// Plays the part of an audio codec whose output a test can predict, plus the signals to feed it.
// The object fills a table of C callbacks with its own address as context, so it must not be
// copied or moved while rec is in use. l16_payload() turns samples into the byte order decode()
// reads back, and tone() and speechlike() supply repeatable input.
struct L16 {
    int32_t rate = 48000;
    int32_t channels = 1;
    int fail_next = 0;   // decodes that fail
    int empty_next = 0;  // decodes that return no samples
    int resets = 0;
    vntp_audio_decoder_s rec{};

    static int32_t decode(void *ctx, const uint8_t *p, int32_t len, int32_t, int16_t *pcm, int32_t cap, int32_t *)
    {
        auto *d = static_cast<L16 *>(ctx);
        // Each switch is used up one decode at a time, and failures come before empty results when
        // both are set.
        if (d->fail_next > 0) return d->fail_next--, -1;
        if (d->empty_next > 0) return d->empty_next--, 0;
        // Counts samples over all channels, as does cap; an odd last byte is ignored.
        int32_t n = len / 2;
        if (n > cap) return -1;
        for (int32_t i = 0; i < n; i++) pcm[i] = int16_t(uint16_t(p[2 * i] << 8 | p[2 * i + 1]));
        return n;
    }
    static void reset(void *ctx) { static_cast<L16 *>(ctx)->resets++; }
    static int32_t rate_of(void *ctx) { return static_cast<L16 *>(ctx)->rate; }
    static int32_t channels_of(void *ctx) { return static_cast<L16 *>(ctx)->channels; }
    static int32_t duration(void *ctx, const uint8_t *, int32_t len)
    {
        // Per channel, unlike decode(): 1920 bytes are 960 samples in mono but 480 in stereo.
        return len / 2 / static_cast<L16 *>(ctx)->channels;
    }

    explicit L16(int32_t fs = 48000, int32_t ch = 1) : rate(fs), channels(ch)
    {
        rec.ctx = this;
        rec.decode = decode;
        rec.reset = reset;
        rec.sample_rate_hz = rate_of;
        rec.channels = channels_of;
        rec.packet_duration = duration;
    }
};

// from + n must not exceed the size of pcm, as nothing checks it.
inline std::vector<uint8_t> l16_payload(const std::vector<int16_t> &pcm, size_t from, size_t n)
{
    std::vector<uint8_t> b(2 * n);
    for (size_t i = 0; i < n; i++) {
        uint16_t v = uint16_t(pcm[from + i]);
        b[2 * i] = uint8_t(v >> 8);
        b[2 * i + 1] = uint8_t(v & 0xff);
    }
    return b;
}

inline std::vector<int16_t> tone(double hz, size_t n, double amp = 10000.0, int fs = 48000)
{
    std::vector<int16_t> v(n);
    // amp has to stay within 32767 to fit the sample type.
    for (size_t i = 0; i < n; i++) v[i] = int16_t(std::lround(amp * std::sin(2 * M_PI * hz * double(i) / fs)));
    return v;
}

// Voiced, speech-like test signal: a glottal pulse train with a gliding pitch
// (100..220 Hz) through two formant resonators, with a syllable envelope and pauses.
inline std::vector<int16_t> speechlike(size_t n, int fs = 48000)
{
    std::vector<int16_t> v(n);
    double phase = 0, y1a = 0, y2a = 0, y1b = 0, y2b = 0;
    auto coef = [fs](double f, double bw, double &a1, double &a2) {
        // A positive bandwidth keeps r below 1, so the resonator dies away instead of growing.
        double r = std::exp(-M_PI * bw / fs);
        a1 = 2 * r * std::cos(2 * M_PI * f / fs);
        a2 = -r * r;
    };
    double a1, a2, b1, b2;
    coef(700, 130, a1, a2);
    coef(1200, 150, b1, b2);
    for (size_t i = 0; i < n; i++) {
        double t = double(i) / fs;
        double f0 = 160 + 60 * std::sin(2 * M_PI * 0.7 * t);
        phase += f0 / fs;
        double pulse = 0;
        if (phase >= 1) {
            // Subtracting 1 keeps the fraction left over, so the pitch does not drift.
            phase -= 1;
            pulse = 1;
        }
        double syl = std::fmod(t, 0.4);
        // 0.3 s of half sine, then 0.1 s of silence.
        double env = syl < 0.3 ? std::sin(M_PI * syl / 0.3) : 0.0;
        double xa = pulse * 3000 + a1 * y1a + a2 * y2a;
        // The older value moves first; the other way round both would hold the new sample.
        y2a = y1a, y1a = xa;
        double xb = xa + b1 * y1b + b2 * y2b;
        y2b = y1b, y1b = xb;
        v[i] = int16_t(std::lround(std::clamp(xb * 0.25 * env, -30000.0, 30000.0)));
    }
    return v;
}

}  // namespace nqtest
