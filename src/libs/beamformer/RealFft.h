#pragma once

#include <complex>

// Unnormalised real FFT of a power-of-two length n (at least 4): forward gives the bins
// 0 .. n/2 of X[k] = sum x[t] exp(-2 pi i k t / n); inverse(forward(x)) = n x. Built on a
// complex FFT of n/2 points. Plans and scratch are cached per thread and length, so an
// object is used on the thread that made it.
class RealFft {
public:
    explicit RealFft(int n);
    int size() const { return n_; }
    void forward(const float* in, std::complex<float>* out) const;
    void inverse(const std::complex<float>* in, float* out) const;

    // Split-array forms: bins in re[0 .. n/2], im[0 .. n/2]. The forward reads count
    // samples (at most n) times window (null for none), zero-padded to n.
    void forwardSplit(const float* in, const float* window, int count, float* re, float* im) const;
    void inverseSplit(const float* re, const float* im, float* out) const;

    struct Plan;

private:
    int n_;
    Plan* plan_;
};
