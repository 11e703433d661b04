#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// Complex FFT of m = n / 2 points as radix-4 Stockham passes (a radix-2 pass last when m
// is not a power of four) over split real/imaginary arrays: the inner loops run over
// contiguous memory and are vectorised. The inverse is the forward transform with real
// and imaginary parts swapped on the way in and out.
struct RealFft::Plan {
    int n = 0;
    int m = 0;                      // complex length n / 2
    std::vector<float> first;       // first pass twiddles: w1r, w1i, w2r, w2i, w3r, w3i, each m / 4
    std::vector<float> tw;          // later passes: per butterfly group the six values, passes in order
    std::vector<float> rtr, rti;    // exp(-2 pi i k / n), k = 0 .. m
    mutable std::vector<float> in;  // interleaved complex input, n floats
    // The four work arrays live in one block, each starting on a different cache set so
    // that the power-of-two strides of a pass do not all fall on the same few sets.
    mutable std::vector<float> block;
    float* ar = nullptr;
    float* ai = nullptr;
    float* br = nullptr;
    float* bi = nullptr;
    mutable std::vector<float> sr, si;  // spectrum for the interleaved-complex forms
    mutable int dirty = 0;              // in[] is zero from here to n
};

namespace {

using Plan = RealFft::Plan;

// The clones' resolvers run before ThreadSanitizer's runtime is up and crash it: one
// plain version in that build.
#if defined(__SANITIZE_THREAD__)
#define VN_CLONES
#else
#define VN_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// First radix-4 pass from interleaved input: y[4p + q] for p < n1. upperZero: the input's
// second half is zero.
VN_CLONES void firstRadix4(int n1, const float* __restrict x, float* __restrict yr, float* __restrict yi,
                           const float* __restrict w, bool upperZero)
{
    const float* w1r = w;
    const float* w1i = w + n1;
    const float* w2r = w + 2 * n1;
    const float* w2i = w + 3 * n1;
    const float* w3r = w + 4 * n1;
    const float* w3i = w + 5 * n1;
    if (upperZero) {
        for (int p = 0; p < n1; ++p) {
            const float ar = x[2 * p], ai = x[2 * p + 1];
            const float br = x[2 * (p + n1)], bi = x[2 * (p + n1) + 1];
            const float t0r = ar + br, t0i = ai + bi;
            const float t2r = ar - br, t2i = ai - bi;
            const float t1r = ar + bi, t1i = ai - br;  // a - i b
            const float t3r = ar - bi, t3i = ai + br;  // a + i b
            yr[4 * p] = t0r;
            yi[4 * p] = t0i;
            yr[4 * p + 1] = t1r * w1r[p] - t1i * w1i[p];
            yi[4 * p + 1] = t1r * w1i[p] + t1i * w1r[p];
            yr[4 * p + 2] = t2r * w2r[p] - t2i * w2i[p];
            yi[4 * p + 2] = t2r * w2i[p] + t2i * w2r[p];
            yr[4 * p + 3] = t3r * w3r[p] - t3i * w3i[p];
            yi[4 * p + 3] = t3r * w3i[p] + t3i * w3r[p];
        }
        return;
    }
    for (int p = 0; p < n1; ++p) {
        const float ar = x[2 * p], ai = x[2 * p + 1];
        const float br = x[2 * (p + n1)], bi = x[2 * (p + n1) + 1];
        const float cr = x[2 * (p + 2 * n1)], ci = x[2 * (p + 2 * n1) + 1];
        const float dr = x[2 * (p + 3 * n1)], di = x[2 * (p + 3 * n1) + 1];
        const float apcr = ar + cr, apci = ai + ci, amcr = ar - cr, amci = ai - ci;
        const float bpdr = br + dr, bpdi = bi + di, bmdr = br - dr, bmdi = bi - di;
        const float t1r = amcr + bmdi, t1i = amci - bmdr;  // (a - c) - i (b - d)
        const float t3r = amcr - bmdi, t3i = amci + bmdr;  // (a - c) + i (b - d)
        const float t2r = apcr - bpdr, t2i = apci - bpdi;
        yr[4 * p] = apcr + bpdr;
        yi[4 * p] = apci + bpdi;
        yr[4 * p + 1] = t1r * w1r[p] - t1i * w1i[p];
        yi[4 * p + 1] = t1r * w1i[p] + t1i * w1r[p];
        yr[4 * p + 2] = t2r * w2r[p] - t2i * w2i[p];
        yi[4 * p + 2] = t2r * w2i[p] + t2i * w2r[p];
        yr[4 * p + 3] = t3r * w3r[p] - t3i * w3i[p];
        yi[4 * p + 3] = t3r * w3i[p] + t3i * w3r[p];
    }
}

// One butterfly group of a radix-4 pass: s contiguous butterflies.
inline __attribute__((always_inline)) void
radix4Row(int s, const float* __restrict ar, const float* __restrict ai, const float* __restrict br,
          const float* __restrict bi, const float* __restrict cr, const float* __restrict ci,
          const float* __restrict dr, const float* __restrict di, float* __restrict y0r, float* __restrict y0i,
          float* __restrict y1r, float* __restrict y1i, float* __restrict y2r, float* __restrict y2i,
          float* __restrict y3r, float* __restrict y3i, const float* __restrict w)
{
    const float w1r = w[0], w1i = w[1], w2r = w[2], w2i = w[3], w3r = w[4], w3i = w[5];
    for (int q = 0; q < s; ++q) {
        const float apcr = ar[q] + cr[q], apci = ai[q] + ci[q];
        const float amcr = ar[q] - cr[q], amci = ai[q] - ci[q];
        const float bpdr = br[q] + dr[q], bpdi = bi[q] + di[q];
        const float bmdr = br[q] - dr[q], bmdi = bi[q] - di[q];
        const float t1r = amcr + bmdi, t1i = amci - bmdr;
        const float t3r = amcr - bmdi, t3i = amci + bmdr;
        const float t2r = apcr - bpdr, t2i = apci - bpdi;
        y0r[q] = apcr + bpdr;
        y0i[q] = apci + bpdi;
        y1r[q] = t1r * w1r - t1i * w1i;
        y1i[q] = t1r * w1i + t1i * w1r;
        y2r[q] = t2r * w2r - t2i * w2i;
        y2i[q] = t2r * w2i + t2i * w2r;
        y3r[q] = t3r * w3r - t3i * w3i;
        y3i[q] = t3r * w3i + t3i * w3r;
    }
}

// Radix-4 pass of stride s over n1 butterfly groups.
VN_CLONES void radix4(int n1, int s, const float* xr, const float* xi, float* yr, float* yi, const float* w)
{
    const size_t q1 = static_cast<size_t>(s) * static_cast<size_t>(n1);
    const size_t st = static_cast<size_t>(s);
    for (int p = 0; p < n1; ++p, w += 6) {
        const size_t a = st * static_cast<size_t>(p);
        const size_t o = 4 * a;
        radix4Row(s, xr + a, xi + a, xr + a + q1, xi + a + q1, xr + a + 2 * q1, xi + a + 2 * q1, xr + a + 3 * q1,
                  xi + a + 3 * q1, yr + o, yi + o, yr + o + st, yi + o + st, yr + o + 2 * st, yi + o + 2 * st,
                  yr + o + 3 * st, yi + o + 3 * st, w);
    }
}

// Last radix-2 pass (one group, no twiddles) of stride s.
VN_CLONES void lastRadix2(int s, const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                          float* __restrict yi)
{
    for (int q = 0; q < s; ++q) {
        const float ar = xr[q], ai = xi[q], br = xr[q + s], bi = xi[q + s];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[q + s] = ar - br;
        yi[q + s] = ai - bi;
    }
}

// Complex FFT of p.m points from the interleaved p.in; returns the arrays holding it.
std::pair<float*, float*> complexFft(const Plan& p)
{
    float* xr = p.ar;
    float* xi = p.ai;
    float* yr = p.br;
    float* yi = p.bi;
    int len = p.m;
    int s = 1;
    if (len >= 4) {
        firstRadix4(len / 4, p.in.data(), xr, xi, p.first.data(), p.dirty <= p.n / 2);
        len /= 4;
        s = 4;
    } else {
        // m == 2
        const float* x = p.in.data();
        xr[0] = x[0] + x[2];
        xi[0] = x[1] + x[3];
        xr[1] = x[0] - x[2];
        xi[1] = x[1] - x[3];
        return {xr, xi};
    }
    const float* w = p.tw.data();
    while (len >= 4) {
        radix4(len / 4, s, xr, xi, yr, yi, w);
        w += 6 * (len / 4);
        len /= 4;
        s *= 4;
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    if (len == 2) {
        lastRadix2(s, xr, xi, yr, yi);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    return {xr, xi};
}

void pushTwiddles(std::vector<float>& out, int len, int pIndex)
{
    for (int q = 1; q <= 3; ++q) {
        const double a = -2.0 * M_PI * q * pIndex / len;
        out.push_back(static_cast<float>(std::cos(a)));
        out.push_back(static_cast<float>(std::sin(a)));
    }
}

Plan& planFor(int n)
{
    thread_local std::map<int, std::unique_ptr<Plan>> plans;
    auto& slot = plans[n];
    if (!slot) {
        auto p = std::make_unique<Plan>();
        const int m = n / 2;
        p->n = n;
        p->m = m;
        if (m >= 4) {
            const int n1 = m / 4;
            p->first.resize(static_cast<size_t>(6 * n1));
            for (int j = 0; j < n1; ++j) {
                for (int q = 1; q <= 3; ++q) {
                    const double a = -2.0 * M_PI * q * j / m;
                    p->first[static_cast<size_t>((2 * q - 2) * n1 + j)] = static_cast<float>(std::cos(a));
                    p->first[static_cast<size_t>((2 * q - 1) * n1 + j)] = static_cast<float>(std::sin(a));
                }
            }
            for (int len = m / 4; len >= 4; len /= 4) {
                for (int j = 0; j < len / 4; ++j) {
                    pushTwiddles(p->tw, len, j);
                }
            }
        }
        for (int k = 0; k <= m; ++k) {
            const double a = -2.0 * M_PI * k / n;
            p->rtr.push_back(static_cast<float>(std::cos(a)));
            p->rti.push_back(static_cast<float>(std::sin(a)));
        }
        p->in.assign(static_cast<size_t>(n), 0.0f);
        p->dirty = 0;
        // 64-byte aligned start, then arrays m + 144 floats apart (576 bytes off a 4 KiB multiple).
        const size_t stride = static_cast<size_t>(m) + 144;
        p->block.assign(4 * stride + 16, 0.0f);
        const auto base = reinterpret_cast<std::uintptr_t>(p->block.data());
        float* start = p->block.data() + ((64 - base % 64) % 64) / sizeof(float);
        p->ar = start;
        p->ai = start + stride;
        p->br = start + 2 * stride;
        p->bi = start + 3 * stride;
        p->sr.resize(static_cast<size_t>(m + 1));
        p->si.resize(static_cast<size_t>(m + 1));
        slot = std::move(p);
    }
    return *slot;
}

VN_CLONES void loadInput(float* __restrict dst, const float* __restrict x, const float* __restrict win, int count)
{
    if (win != nullptr) {
        for (int t = 0; t < count; ++t) {
            dst[t] = x[t] * win[t];
        }
    } else {
        for (int t = 0; t < count; ++t) {
            dst[t] = x[t];
        }
    }
}

// X[k] = E[k] + W^k O[k], E = (Z[k] + conj Z[m-k]) / 2, O = -i (Z[k] - conj Z[m-k]) / 2.
VN_CLONES void splitForward(int m, const float* __restrict zr, const float* __restrict zi, const float* __restrict rtr,
                            const float* __restrict rti, float* __restrict re, float* __restrict im)
{
    re[0] = zr[0] + zi[0];
    im[0] = 0.0f;
    re[m] = zr[0] - zi[0];
    im[m] = 0.0f;
    for (int k = 1; k < m; ++k) {
        const float ar = zr[k], ai = zi[k];
        const float cr = zr[m - k], ci = -zi[m - k];
        const float er = 0.5f * (ar + cr), ei = 0.5f * (ai + ci);
        const float orr = 0.5f * (ai - ci), oi = -0.5f * (ar - cr);
        const float wr = rtr[k], wi = rti[k];
        re[k] = er + wr * orr - wi * oi;
        im[k] = ei + wr * oi + wi * orr;
    }
}

// Z[k] = E[k] + i O[k], E = X[k] + conj X[m-k], O = (X[k] - conj X[m-k]) W^-k, written
// interleaved with real and imaginary parts swapped.
VN_CLONES void mergeInverse(int m, const float* __restrict re, const float* __restrict im, const float* __restrict rtr,
                            const float* __restrict rti, float* __restrict dst)
{
    for (int k = 0; k < m; ++k) {
        const float xr = re[k], xi = im[k];
        const float cr = re[m - k], ci = -im[m - k];
        const float er = xr + cr, ei = xi + ci;
        const float dr = xr - cr, di = xi - ci;
        const float wr = rtr[k], wi = -rti[k];
        const float orr = dr * wr - di * wi, oi = dr * wi + di * wr;
        dst[2 * k] = ei + orr;
        dst[2 * k + 1] = er - oi;
    }
}

VN_CLONES void interleave(int m, const float* __restrict a, const float* __restrict b, float* __restrict out)
{
    for (int t = 0; t < m; ++t) {
        out[2 * t] = a[t];
        out[2 * t + 1] = b[t];
    }
}

}  // namespace

RealFft::RealFft(int n) : n_(n), plan_(&planFor(n)) {}

void RealFft::forwardSplit(const float* in, const float* window, int count, float* re, float* im) const
{
    const Plan& p = *plan_;
    count = std::clamp(count, 0, p.n);
    loadInput(p.in.data(), in, window, count);
    if (p.dirty > count) {
        std::memset(p.in.data() + count, 0, sizeof(float) * static_cast<size_t>(p.dirty - count));
    }
    p.dirty = count;
    const auto [zr, zi] = complexFft(p);
    splitForward(p.m, zr, zi, p.rtr.data(), p.rti.data(), re, im);
}

void RealFft::inverseSplit(const float* re, const float* im, float* out) const
{
    const Plan& p = *plan_;
    mergeInverse(p.m, re, im, p.rtr.data(), p.rti.data(), p.in.data());
    p.dirty = p.n;
    const auto [zr, zi] = complexFft(p);
    interleave(p.m, zi, zr, out);
}

void RealFft::forward(const float* in, std::complex<float>* out) const
{
    const Plan& p = *plan_;
    forwardSplit(in, nullptr, p.n, p.sr.data(), p.si.data());
    for (int k = 0; k <= p.m; ++k) {
        out[k] = {p.sr[static_cast<size_t>(k)], p.si[static_cast<size_t>(k)]};
    }
}

void RealFft::inverse(const std::complex<float>* in, float* out) const
{
    const Plan& p = *plan_;
    for (int k = 0; k <= p.m; ++k) {
        p.sr[static_cast<size_t>(k)] = in[k].real();
        p.si[static_cast<size_t>(k)] = in[k].imag();
    }
    inverseSplit(p.sr.data(), p.si.data(), out);
}
