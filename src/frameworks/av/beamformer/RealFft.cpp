#include "RealFft.h"

#include <kiss_fftr.h>
#include <map>
#include <memory>

namespace {

struct Plan {
    kiss_fftr_cfg fwd = nullptr;
    kiss_fftr_cfg inv = nullptr;
    ~Plan()
    {
        kiss_fftr_free(fwd);
        kiss_fftr_free(inv);
    }
};

Plan& planFor(int n)
{
    thread_local std::map<int, std::unique_ptr<Plan>> plans;
    auto& p = plans[n];
    if (!p) {
        p = std::make_unique<Plan>();
        p->fwd = kiss_fftr_alloc(n, 0, nullptr, nullptr);
        p->inv = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    }
    return *p;
}

}  // namespace

RealFft::RealFft(int n) : n_(n)
{
    Plan& p = planFor(n);
    fwd_ = p.fwd;
    inv_ = p.inv;
}

void RealFft::forward(const float* in, kiss_fft_cpx* out) const
{
    kiss_fftr(static_cast<kiss_fftr_cfg>(fwd_), in, out);
}

void RealFft::inverse(const kiss_fft_cpx* in, float* out) const
{
    kiss_fftri(static_cast<kiss_fftr_cfg>(inv_), in, out);
}
