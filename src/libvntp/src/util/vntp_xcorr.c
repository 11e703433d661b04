#include "util/vntp_xcorr.h"

#include <math.h>
#include <string.h>

void vntp_xcorr_fft(float *re, float *im, uint32_t n, int inverse)
{
    if (!re || !im || n < 2 || (n & (n - 1)) != 0) return;
    /* bit-reversal permutation */
    for (uint32_t i = 0, j = 0; i < n; i++) {
        if (i < j) {
            float t = re[i];
            re[i] = re[j];
            re[j] = t;
            t = im[i];
            im[i] = im[j];
            im[j] = t;
        }
        uint32_t bit = n >> 1;
        while (bit && (j & bit)) {
            j &= ~bit;
            bit >>= 1;
        }
        j |= bit;
    }
    for (uint32_t len = 2; len <= n; len <<= 1) {
        double theta = (inverse ? 2.0 : -2.0) * M_PI / (double)len;
        double ws = sin(theta), wc = cos(theta);
        uint32_t half = len >> 1;
        for (uint32_t k = 0; k < n; k += len) {
            double wr = 1.0, wi = 0.0;
            for (uint32_t j = k; j < k + half; j++) {
                double xr = re[j + half], xi = im[j + half];
                float tr = (float)(xr * wr - xi * wi);
                float ti = (float)(xr * wi + xi * wr);
                re[j + half] = re[j] - tr;
                im[j + half] = im[j] - ti;
                re[j] = re[j] + tr;
                im[j] = im[j] + ti;
                double nwr = wr * wc - wi * ws;
                wi = wr * ws + wi * wc;
                wr = nwr;
            }
        }
    }
    if (inverse) {
        float s = 1.0f / (float)n;
        for (uint32_t i = 0; i < n; i++) {
            re[i] *= s;
            im[i] *= s;
        }
    }
}

int vntp_xcorr_phat(vntp_xcorr_work_s *w, const int16_t *x, const int16_t *y, int32_t max_lag, int32_t *lag,
                    int32_t *confidence)
{
    if (max_lag <= 0 || !w || !x || !y || !lag) return 0;
    const int N = VNTP_XCORR_N, B = VNTP_XCORR_BLOCK;
    double ex = 0.0, ey = 0.0;
    for (int i = 0; i < N; i++) {
        float xv = i < B ? (float)x[i] : 0.0f;
        float yv = i < B ? (float)y[i] : 0.0f;
        w->re_a[i] = xv;
        w->re_b[i] = yv;
        w->im_a[i] = 0.0f;
        w->im_b[i] = 0.0f;
        ex += (double)xv * xv;
        ey += (double)yv * yv;
    }
    if (ex <= 1e6 || ey <= 1e6) return 0;
    vntp_xcorr_fft(w->re_a, w->im_a, N, 0);
    vntp_xcorr_fft(w->re_b, w->im_b, N, 0);
    for (int k = 0; k < N; k++) {
        double xr = w->re_a[k], xi = w->im_a[k], yr = w->re_b[k], yi = w->im_b[k];
        double gr = xr * yr + xi * yi;
        double gi = xr * yi - xi * yr;
        double mag = sqrt(gr * gr + gi * gi);
        if (mag > 1e-9) {
            w->re_a[k] = (float)(gr / mag);
            w->im_a[k] = (float)(gi / mag);
        } else {
            w->re_a[k] = 0.0f;
            w->im_a[k] = 0.0f;
        }
    }
    vntp_xcorr_fft(w->re_a, w->im_a, N, 1);
    int32_t limit = max_lag < B ? max_lag : B;
    double best = 0.0, sum = 0.0;
    int32_t best_lag = 0;
    int found = 0;
    for (int k = 0; k < N; k++) {
        double v = w->re_a[k];
        sum += v * v;
        int32_t l = k < B ? k : k - N;
        if ((l < 0 ? -l : l) <= limit && v > best) {
            best = v;
            best_lag = l;
            found = 1;
        }
    }
    if (!found) return 0;
    if (confidence) {
        double rms = sqrt(sum / N);
        double c = rms > 1e-12 ? best / rms * 256.0 : 0.0;
        if (c > 2147483000.0) c = 2147483000.0;
        *confidence = (int32_t)c;
    }
    *lag = best_lag;
    return 1;
}

void vntp_xacc_reset(vntp_xacc_s *acc)
{
    if (acc) memset(acc, 0, sizeof *acc);
}

void vntp_xacc_spec(vntp_xcorr_work_s *w, const int16_t *pcm, uint32_t rate_hz, vntp_xspec_s *out)
{
    if (!w || !pcm || !out) return;
    const int N = VNTP_XCORR_N, B = VNTP_XCORR_BLOCK;
    if (rate_hz == 0) rate_hz = 48000;
    for (int i = 0; i < B; i++) {
        w->re_a[i] = (float)(pcm[i] * (0.5 - 0.5 * cos(2.0 * M_PI * i / (double)B)));
        w->im_a[i] = 0.0f;
    }
    memset(w->re_a + B, 0, sizeof(float) * (size_t)(N - B));
    memset(w->im_a + B, 0, sizeof(float) * (size_t)(N - B));
    vntp_xcorr_fft(w->re_a, w->im_a, N, 0);
    double b = (double)rate_hz / N;
    int32_t lo = (int32_t)(300.0 / b);
    if (lo < 2) lo = 1;
    int32_t hi = (int32_t)(4000.0 / b);
    if (hi > 8192) hi = 8192;
    if (hi < lo) hi = lo;
    out->energy = 0.0;
    for (int k = 0; k < VNTP_XSPEC_BINS; k++) {
        if (k >= lo && k <= hi) {
            out->re[k] = w->re_a[k];
            out->im[k] = w->im_a[k];
            out->energy += 2.0 * ((double)w->re_a[k] * w->re_a[k] + (double)w->im_a[k] * w->im_a[k]);
        } else {
            out->re[k] = 0.0f;
            out->im[k] = 0.0f;
        }
    }
}

void vntp_xacc_push(vntp_xacc_s *acc, const vntp_xspec_s *a, const vntp_xspec_s *b)
{
    if (!acc || !a || !b) return;
    for (int k = 0; k < VNTP_XSPEC_BINS; k++) {
        acc->re[k] += a->re[k] * b->re[k] + a->im[k] * b->im[k];
        acc->im[k] += a->im[k] * b->re[k] - a->re[k] * b->im[k];
    }
    acc->energy_a += a->energy;
    acc->energy_b += b->energy;
    acc->count += 1;
}

static double overlap_w(int32_t m)
{
    double x = 2.0 * M_PI * m / 8192.0;
    return 0.25 * ((8192.0 - m) * (1.0 + 0.5 * cos(x)) + 1955.69594071321 * sin(x));
}

int vntp_xacc_result(const vntp_xacc_s *acc, vntp_xcorr_work_s *w, int32_t max_lag, uint32_t rate_hz,
                     vntp_xacc_peak_s *peak)
{
    (void)rate_hz;
    if (!peak) return 0;
    memset(peak, 0, sizeof *peak);
    if (!acc || !w || max_lag < 2 || max_lag > 4095 || acc->count == 0) return 0;
    double norm = sqrt(acc->energy_a * acc->energy_b);
    if (!(norm > 0.0)) return 0;
    const int N = VNTP_XCORR_N;
    for (int k = 0; k < VNTP_XSPEC_BINS; k++) {
        w->re_a[k] = acc->re[k];
        w->im_a[k] = acc->im[k];
    }
    for (int k = VNTP_XSPEC_BINS; k < N; k++) {
        w->re_a[k] = acc->re[N - k];
        w->im_a[k] = -acc->im[N - k];
    }
    vntp_xcorr_fft(w->re_a, w->im_a, N, 1);
    const int32_t L = max_lag;
    float *curve = w->re_b; /* index j + L + 1 */
    for (int32_t j = -L - 1; j <= L + 1; j++) {
        int32_t m = j < 0 ? -j : j;
        double r = w->re_a[j >= 0 ? j : N + j];
        curve[j + L + 1] = (float)(r * (double)N * (3072.0 / overlap_w(m)) / norm);
    }
#define CURVE(j) ((double)curve[(j) + L + 1])
    double best = 0.0;
    int32_t best_lag = 0;
    for (int32_t j = -L; j <= L; j++)
        if (CURVE(j) > best) {
            best = CURVE(j);
            best_lag = j;
        }
    double side = 0.0;
    for (int32_t j = -L; j <= L; j++) {
        int32_t d = j - best_lag;
        if ((d < 0 ? -d : d) >= 49 && CURVE(j) > side) side = CURVE(j);
    }
    double psr = side > 0.0 ? best / side : 99.0;
    double ym = CURVE(best_lag - 1), y0 = best, yp = CURVE(best_lag + 1);
    double d = ym - 2.0 * y0 + yp;
    double delta = 0.0;
    if (d < 0.0) {
        delta = 0.5 * (ym - yp) / d;
        if (delta < -0.5) delta = -0.5;
        if (delta > 0.5) delta = 0.5;
    }
#undef CURVE
    peak->peak = best;
    peak->psr = psr;
    peak->lag_int = -best_lag;
    peak->lag = -((double)best_lag + delta);
    return best >= 0.3 && psr >= 1.5 && best_lag > -L + 1 && best_lag < L - 1;
}
