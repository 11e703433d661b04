/* Shared between the library's bookkeeping and its GL passes. */
#ifndef BEF_EFFECT_INTERNAL_H
#define BEF_EFFECT_INTERNAL_H

#include <stddef.h>

enum bef_pass_kind {
    BEF_PASS_COPY,
    BEF_PASS_SMOOTH,
    BEF_PASS_WHITEN,
    BEF_PASS_CLEAR,
    BEF_PASS_SHARP,
    BEF_PASS_SLIM,
    BEF_PASS_EYE,
    BEF_PASS_COUNT
};

typedef struct bef_pass {
    int kind;
    float intensity;
    float param[3];
} bef_pass;

typedef struct bef_gl_state {
    unsigned int programs[BEF_PASS_COUNT];
    unsigned int framebuffer;
    unsigned int vertex_array;
    unsigned int scratch[2];
    int scratch_width;
    int scratch_height;
} bef_gl_state;

/* Runs the passes from src into dst (width x height, RGBA) in the current context; 0 on success. */
int bef_gl_run(bef_gl_state* gl, const bef_pass* passes, int count, unsigned int src, unsigned int dst, int width,
               int height);
/* Builds every pass's program and draws each once on a small texture, so that a driver that
   finishes its shaders on their first draw (Mesa's software rasteriser) does so here and not on
   the first frame. Does nothing without a current context; 0 when every program was built. */
int bef_gl_prepare(bef_gl_state* gl);
/* Deletes the GL objects (the context that made them must be current). */
void bef_gl_release(bef_gl_state* gl);

#endif
