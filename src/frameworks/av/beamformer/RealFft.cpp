#include "RealFft.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

// Split real/imaginary arrays and a radix-2 Stockham pass per stage: every inner loop
// runs over contiguous memory, which the compiler vectorises.
struct RealFft::Plan {
    int m = 0;                    // complex length n / 2
    std::vector<float> fwr, fwi;  // stage twiddles, forward sign, stages back to back
    std::vector<float> rtr, rti;  // exp(-2 pi i k / n), k = 0 .. m
    mutable std::vector<float> ar, ai, br, bi;
};

namespace {

using Plan = RealFft::Plan;

__attribute__((target_clones("avx2", "default"))) void stage(int l, int m, const float* __restrict xr,
                                                             const float* __restrict xi, float* __restrict yr,
                                                             float* __restrict yi, const float* wr, const float* wi,
                                                             float sign)
{
    for (int j = 0; j < l; ++j) {
        const float cr = wr[j], ci = sign * wi[j];
        const float* __restrict ar = xr + j * m;
        const float* __restrict ai = xi + j * m;
        const float* __restrict br = ar + l * m;
        const float* __restrict bi = ai + l * m;
        float* __restrict y0r = yr + 2 * j * m;
        float* __restrict y0i = yi + 2 * j * m;
        float* __restrict y1r = y0r + m;
        float* __restrict y1i = y0i + m;
        for (int k = 0; k < m; ++k) {
            const float dr = ar[k] - br[k], di = ai[k] - bi[k];
            y0r[k] = ar[k] + br[k];
            y0i[k] = ai[k] + bi[k];
            y1r[k] = dr * cr - di * ci;
            y1i[k] = dr * ci + di * cr;
        }
    }
}

__attribute__((target_clones("avx2", "default"))) void firstStage(int l, const float* __restrict xr,
                                                                  const float* __restrict xi, float* __restrict yr,
                                                                  float* __restrict yi, const float* wr,
                                                                  const float* wi, float sign)
{
    // m = 1: outputs interleave pairwise.
    for (int j = 0; j < l; ++j) {
        const float cr = wr[j], ci = sign * wi[j];
        const float dr = xr[j] - xr[j + l], di = xi[j] - xi[j + l];
        yr[2 * j] = xr[j] + xr[j + l];
        yi[2 * j] = xi[j] + xi[j + l];
        yr[2 * j + 1] = dr * cr - di * ci;
        yi[2 * j + 1] = dr * ci + di * cr;
    }
}

// Complex FFT of p.m points in place in (ar, ai), using (br, bi) as scratch. sign -1 for
// the inverse direction (conjugate twiddles).
void complexFft(const Plan& p, float sign)
{
    float* xr = p.ar.data();
    float* xi = p.ai.data();
    float* yr = p.br.data();
    float* yi = p.bi.data();
    size_t offset = 0;
    for (int l = p.m / 2, m = 1; l >= 1; l /= 2, m *= 2) {
        const float* wr = p.fwr.data() + offset;
        const float* wi = p.fwi.data() + offset;
        if (m == 1) {
            firstStage(l, xr, xi, yr, yi, wr, wi, sign);
        } else {
            stage(l, m, xr, xi, yr, yi, wr, wi, sign);
        }
        offset += static_cast<size_t>(l);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    if (xr != p.ar.data()) {
        p.ar.swap(p.br);
        p.ai.swap(p.bi);
    }
}

Plan& planFor(int n)
{
    thread_local std::map<int, std::unique_ptr<Plan>> plans;
    auto& slot = plans[n];
    if (!slot) {
        auto p = std::make_unique<Plan>();
        const int m = n / 2;
        p->m = m;
        for (int l = m / 2; l >= 1; l /= 2) {
            for (int j = 0; j < l; ++j) {
                const double a = -M_PI * j / l;
                p->fwr.push_back(static_cast<float>(std::cos(a)));
                p->fwi.push_back(static_cast<float>(std::sin(a)));
            }
        }
        for (int k = 0; k <= m; ++k) {
            const double a = -2.0 * M_PI * k / n;
            p->rtr.push_back(static_cast<float>(std::cos(a)));
            p->rti.push_back(static_cast<float>(std::sin(a)));
        }
        p->ar.resize(static_cast<size_t>(m));
        p->ai.resize(static_cast<size_t>(m));
        p->br.resize(static_cast<size_t>(m));
        p->bi.resize(static_cast<size_t>(m));
        slot = std::move(p);
    }
    return *slot;
}

}  // namespace

RealFft::RealFft(int n) : n_(n), plan_(&planFor(n)) {}

void RealFft::forward(const float* in, std::complex<float>* out) const
{
    const Plan& p = *plan_;
    const int m = p.m;
    for (int t = 0; t < m; ++t) {
        p.ar[static_cast<size_t>(t)] = in[2 * t];
        p.ai[static_cast<size_t>(t)] = in[2 * t + 1];
    }
    complexFft(p, 1.0f);
    // X[k] = E[k] + W^k O[k], E = (Z[k] + conj Z[m-k]) / 2, O = -i (Z[k] - conj Z[m-k]) / 2.
    for (int k = 0; k <= m; ++k) {
        const int a = k % m, b = (m - k) % m;
        const float zr = p.ar[static_cast<size_t>(a)], zi = p.ai[static_cast<size_t>(a)];
        const float cr = p.ar[static_cast<size_t>(b)], ci = -p.ai[static_cast<size_t>(b)];
        const float er = 0.5f * (zr + cr), ei = 0.5f * (zi + ci);
        const float orr = 0.5f * (zi - ci), oi = -0.5f * (zr - cr);
        const float wr = p.rtr[static_cast<size_t>(k)], wi = p.rti[static_cast<size_t>(k)];
        out[k] = {er + wr * orr - wi * oi, ei + wr * oi + wi * orr};
    }
}

void RealFft::inverse(const std::complex<float>* in, float* out) const
{
    const Plan& p = *plan_;
    const int m = p.m;
    // Z[k] = E[k] + i O[k], E = X[k] + conj X[m-k], O = (X[k] - conj X[m-k]) W^-k.
    for (int k = 0; k < m; ++k) {
        const float xr = in[k].real(), xi = in[k].imag();
        const float cr = in[m - k].real(), ci = -in[m - k].imag();
        const float er = xr + cr, ei = xi + ci;
        const float dr = xr - cr, di = xi - ci;
        const float wr = p.rtr[static_cast<size_t>(k)], wi = -p.rti[static_cast<size_t>(k)];
        const float orr = dr * wr - di * wi, oi = dr * wi + di * wr;
        p.ar[static_cast<size_t>(k)] = er - oi;
        p.ai[static_cast<size_t>(k)] = ei + orr;
    }
    complexFft(p, -1.0f);
    for (int t = 0; t < m; ++t) {
        out[2 * t] = p.ar[static_cast<size_t>(t)];
        out[2 * t + 1] = p.ai[static_cast<size_t>(t)];
    }
}
