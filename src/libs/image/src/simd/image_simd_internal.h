/* Shared by the vector loops: the level in force and the x86 switch. */
#ifndef VN_IMAGE_SIMD_INTERNAL_H
#define VN_IMAGE_SIMD_INTERNAL_H

#if defined(__x86_64__) || defined(__i386__)
#define VN_IMAGE_X86 1
#include <immintrin.h>
#define VN_AVX2 __attribute__((target("avx2")))
#define VN_AVX2_INLINE static inline __attribute__((target("avx2"), always_inline))
#else
#define VN_IMAGE_X86 0
#endif

extern int vn_image_simd_level_;

#endif
