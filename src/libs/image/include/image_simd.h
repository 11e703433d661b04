/* Code path of the vector loops in the image and perspective libraries. */
#ifndef VN_IMAGE_SIMD_H
#define VN_IMAGE_SIMD_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    IMAGE_SIMD_SCALAR = 0,
    IMAGE_SIMD_SSE2 = 1,
    IMAGE_SIMD_AVX2 = 2
};

/* The best level the CPU offers is chosen at start. Every level gives the same bytes as the
 * scalar one. Sets the level (capped by the CPU) and returns the level set. */
int image_set_simd_level(int level);
int image_simd_level(void);

#ifdef __cplusplus
}
#endif

#endif
