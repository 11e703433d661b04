#pragma once

#include <kiss_fft.h>

// Unnormalised real FFT of a power-of-two length n: forward gives bins 0 .. n/2,
// inverse(forward(x)) = n x. Plans are cached per thread and length.
class RealFft {
public:
    explicit RealFft(int n);
    int size() const { return n_; }
    void forward(const float* in, kiss_fft_cpx* out) const;
    void inverse(const kiss_fft_cpx* in, float* out) const;

private:
    int n_;
    void* fwd_;
    void* inv_;
};
