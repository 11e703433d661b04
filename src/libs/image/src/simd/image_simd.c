#include "image_simd.h"

#include "image_simd_internal.h"

int vn_image_simd_level_ = 0;

static int best_level(void)
{
#if VN_IMAGE_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? IMAGE_SIMD_AVX2 : IMAGE_SIMD_SSE2;
#else
    return IMAGE_SIMD_SCALAR;
#endif
}

__attribute__((constructor)) static void choose_level(void)
{
    vn_image_simd_level_ = best_level();
}

int image_set_simd_level(int level)
{
    int best = best_level();
    if (level < IMAGE_SIMD_SCALAR)
        level = IMAGE_SIMD_SCALAR;
    vn_image_simd_level_ = level < best ? level : best;
    return vn_image_simd_level_;
}

int image_simd_level(void)
{
    return vn_image_simd_level_;
}
