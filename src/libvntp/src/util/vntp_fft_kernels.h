/* Scalar pieces of the radix-2 transforms (util/vntp_xcorr.c, mix/vntp_mcoh.c). */
#ifndef VNTP_UTIL_FFT_KERNELS_H
#define VNTP_UTIL_FFT_KERNELS_H

#include <stdint.h>

/* Exchanges bins i and j. */
static inline void vntp_fft_swap(float *re, float *im, uint32_t i, uint32_t j)
{
    float t = re[i];
    re[i] = re[j];
    re[j] = t;
    t = im[i];
    im[i] = im[j];
    im[j] = t;
}

/* One four-point transform of x0 .. x3 (twiddles 1 and -i, or +i for sg -1) into d[0 .. 3]; the
 * inputs are read before anything is written. */
static inline void vntp_fft_four_point(float *dre, float *dim, float r0, float i0, float r1, float i1,
                                       float r2, float i2, float r3, float i3, float sg)
{
    float ar = r0 + r1, ai = i0 + i1;
    float br = r0 - r1, bi = i0 - i1;
    float cr = r2 + r3, ci = i2 + i3;
    float dr = r2 - r3, di = i2 - i3;
    /* d times -i (forward) or +i (inverse) */
    float tr = sg * di, ti = -sg * dr;
    dre[0] = ar + cr;
    dim[0] = ai + ci;
    dre[2] = ar - cr;
    dim[2] = ai - ci;
    dre[1] = br + tr;
    dim[1] = bi + ti;
    dre[3] = br - tr;
    dim[3] = bi - ti;
}

#endif
