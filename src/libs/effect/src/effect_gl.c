/* One fragment pass per active effect, drawn with the caller's current OpenGL 3.2 context. */
#define GL_GLEXT_PROTOTYPES 1
#include "effect_internal.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <stdio.h>

/* Draws a list of passes, each a fragment shader that reads one texture and fills another, in the
   caller's current context. bef_gl_run leads the picture from the source through two alternating
   scratch textures to the destination, then puts back the caller's framebuffer, program and
   viewport. GL objects are created when first needed and kept in bef_gl_state for later frames,
   which ties a state to one context. bef_gl_prepare brings that work forward by drawing every pass
   on tiny textures, and bef_gl_release deletes the objects. */
static const char* const k_vertex =
    "#version 150\n"
    "void main() {\n"
    "  vec2 p = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0);\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";

/* Placed before every body. at() clamps the position, so blurs at the border repeat the edge
   texel. bil() interpolates by hand from texelFetch, which makes the result independent of the
   texture's filter: bil(vec2(2.5, 0.5)) gives f = (2, 0), t = 0 and so exactly texel (2, 0). */
static const char* const k_common =
    "#version 150\n"
    "uniform sampler2D u_src;\n"
    "uniform float u_k;\n"
    "uniform vec3 u_p;\n"
    "uniform ivec2 u_size;\n"
    "out vec4 o;\n"
    "vec4 at(ivec2 q) { return texelFetch(u_src, clamp(q, ivec2(0), u_size - 1), 0); }\n"
    "vec4 bil(vec2 s) {\n"
    "  vec2 f = s - 0.5; vec2 b = floor(f); vec2 t = f - b; ivec2 i = ivec2(b);\n"
    "  return mix(mix(at(i), at(i + ivec2(1, 0)), t.x), mix(at(i + ivec2(0, 1)), at(i + ivec2(1, 1)), t.x), t.y);\n"
    "}\n";

/* Bodies by pass kind; the numbers are those of the CPU reference in the tests. */
static const char* const k_bodies[BEF_PASS_COUNT] = {
    /* copy */
    "void main() { o = at(ivec2(gl_FragCoord.xy)); }\n",
    /* smooth: edge-preserving 5x5 blur (spatial sigma 1.5, range sigma 0.12) mixed in by k */
    "void main() {\n"
    "  ivec2 p = ivec2(gl_FragCoord.xy); vec4 c = at(p); vec3 acc = vec3(0.0); float ws = 0.0;\n"
    "  for (int dy = -2; dy <= 2; ++dy) for (int dx = -2; dx <= 2; ++dx) {\n"
    "    vec3 n = at(p + ivec2(dx, dy)).rgb; vec3 d = n - c.rgb;\n"
    "    float w = exp(-float(dx * dx + dy * dy) / 4.5 - dot(d, d) / 0.0288);\n"
    "    acc += w * n; ws += w;\n"
    "  }\n"
    "  o = vec4(mix(c.rgb, acc / ws, u_k), c.a);\n"
    "}\n",
    /* whiten: a lift curve toward white, tinted by p */
    "void main() {\n"
    "  vec4 c = at(ivec2(gl_FragCoord.xy)); vec3 l = (1.0 - (1.0 - c.rgb) * (1.0 - c.rgb)) * u_p;\n"
    "  o = vec4(clamp(mix(c.rgb, l, u_k), 0.0, 1.0), c.a);\n"
    "}\n",
    /* clear: local contrast against the 5x5 mean */
    "void main() {\n"
    "  ivec2 p = ivec2(gl_FragCoord.xy); vec4 c = at(p); vec3 m = vec3(0.0);\n"
    "  for (int dy = -2; dy <= 2; ++dy) for (int dx = -2; dx <= 2; ++dx) m += at(p + ivec2(dx, dy)).rgb;\n"
    "  m /= 25.0;\n"
    "  o = vec4(clamp(c.rgb + u_k * 0.6 * (c.rgb - m), 0.0, 1.0), c.a);\n"
    "}\n",
    /* sharp: unsharp mask over the 3x3 binomial blur */
    "void main() {\n"
    "  ivec2 p = ivec2(gl_FragCoord.xy); vec4 c = at(p); vec3 g = vec3(0.0);\n"
    "  for (int dy = -1; dy <= 1; ++dy) for (int dx = -1; dx <= 1; ++dx)\n"
    "    g += float((2 - abs(dx)) * (2 - abs(dy))) * at(p + ivec2(dx, dy)).rgb;\n"
    "  g /= 16.0;\n"
    "  o = vec4(clamp(c.rgb + u_k * 1.5 * (c.rgb - g), 0.0, 1.0), c.a);\n"
    "}\n",
    /* slim: horizontal squeeze about the centre, fading out toward the edge */
    "void main() {\n"
    "  vec2 c = vec2(u_size) * 0.5; vec2 q = gl_FragCoord.xy; vec2 nd = (q - c) / c; float r2 = dot(nd, nd);\n"
    "  o = bil(vec2(c.x + (q.x - c.x) * (1.0 + 0.25 * u_k * u_p.x * max(0.0, 1.0 - r2)), q.y));\n"
    "}\n",
    /* eye: magnification about the centre */
    "void main() {\n"
    "  vec2 c = vec2(u_size) * 0.5; vec2 q = gl_FragCoord.xy; vec2 nd = (q - c) / c; float r2 = dot(nd, nd);\n"
    "  o = bil(c + (q - c) * (1.0 - 0.3 * u_k * max(0.0, 1.0 - r2 / 0.25)));\n"
    "}\n",
};

/* The two strings are compiled as one source, and the one with the #version line has to come
   first. Returns 0 after printing the log if compilation fails. */
static GLuint compile(GLenum type, const char* a, const char* b)
{
    GLuint s = glCreateShader(type);
    const char* texts[2] = {a, b ? b : ""};
    glShaderSource(s, 2, texts, NULL);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, NULL, log);
        fprintf(stderr, "effect: shader compile failed: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

/* Builds the program on first use and caches it by kind. A failed build stores 0, so the next draw
   of that kind tries again. */
static GLuint program_for(bef_gl_state* gl, int kind)
{
    if (gl->programs[kind])
        return gl->programs[kind];
    GLuint vs = compile(GL_VERTEX_SHADER, k_vertex, NULL);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, k_common, k_bodies[kind]) : 0;
    GLuint prog = 0;
    if (vs && fs) {
        prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        /* Takes effect only at link time, so it must stay before glLinkProgram. */
        glBindFragDataLocation(prog, 0, "o");
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    /* A shader still attached to a program is only marked here and goes away with that program. */
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    gl->programs[kind] = prog;
    return prog;
}

/* Both textures are created and sized together, so checking the first name is enough. A new frame
   size gives the same names new storage, whose contents are undefined until a pass draws into
   them. */
static int ensure_scratch(bef_gl_state* gl, int width, int height)
{
    if (gl->scratch[0] && gl->scratch_width == width && gl->scratch_height == height)
        return 1;
    if (!gl->scratch[0])
        glGenTextures(2, gl->scratch);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, gl->scratch[i]);
        /* The default minifying filter expects mipmaps; with only level 0 present, the texture
           would be incomplete. */
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    }
    gl->scratch_width = width;
    gl->scratch_height = height;
    return 1;
}

/* src and dst must be different textures, since reading the one being drawn to is undefined in GL. */
static int draw(bef_gl_state* gl, const bef_pass* pass, GLuint src, GLuint dst, int width, int height)
{
    GLuint prog = program_for(gl, pass->kind);
    if (!prog)
        return -1;
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return -1;
    glViewport(0, 0, width, height);
    glUseProgram(prog);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src);
    glUniform1i(glGetUniformLocation(prog, "u_src"), 0);
    glUniform1f(glGetUniformLocation(prog, "u_k"), pass->intensity);
    glUniform3f(glGetUniformLocation(prog, "u_p"), pass->param[0], pass->param[1], pass->param[2]);
    glUniform2i(glGetUniformLocation(prog, "u_size"), width, height);
    /* A core profile refuses to draw without a vertex array bound, even though no attributes are
       read. */
    glBindVertexArray(gl->vertex_array);
    /* The corners come from gl_VertexID: 0 to 3 give (-1,-1), (1,-1), (-1,1) and (1,1), a strip
       that covers the viewport. */
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    return 0;
}

/* Returns 0 on success, -3 for a missing texture or an empty size, -1 if a pass could not be drawn
   and -7 for a GL error. The list stops at the first failing pass, but the caller's bindings are
   still put back. */
int bef_gl_run(bef_gl_state* gl, const bef_pass* passes, int count, unsigned int src, unsigned int dst, int width,
               int height)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return -3;
    GLint prev_fb = 0, prev_prog = 0;
    GLint prev_vp[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fb);
    glGetIntegerv(GL_CURRENT_PROGRAM, &prev_prog);
    glGetIntegerv(GL_VIEWPORT, prev_vp);
    if (!gl->framebuffer)
        glGenFramebuffers(1, &gl->framebuffer);
    if (!gl->vertex_array)
        glGenVertexArrays(1, &gl->vertex_array);
    /* Any of these left on by the caller could blend with old destination pixels or leave parts
       undrawn. */
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);

    int r = 0;
    if (count == 0) {
        const bef_pass copy = {BEF_PASS_COPY, 1.0f, {1.0f, 1.0f, 1.0f}};
        r = draw(gl, &copy, src, dst, width, height);
    } else {
        /* A single pass goes straight from src to dst and needs no scratch storage. */
        if (count > 1)
            ensure_scratch(gl, width, height);
        for (int i = 0; i < count && r == 0; ++i) {
            /* Three passes run src to scratch 0, scratch 0 to scratch 1, scratch 1 to dst. i - 1
               and i differ in parity, so a pass never reads the texture it writes. */
            GLuint from = i == 0 ? src : gl->scratch[(i - 1) % 2];
            GLuint to = i == count - 1 ? dst : gl->scratch[i % 2];
            r = draw(gl, &passes[i], from, to, width, height);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)prev_fb);
    glUseProgram((GLuint)prev_prog);
    glViewport(prev_vp[0], prev_vp[1], prev_vp[2], prev_vp[3]);
    /* A failure from draw keeps its own code; the loop after it empties the remaining error flags
       so they do not show up in a later check. */
    if (glGetError() != GL_NO_ERROR && r == 0)
        r = -7;
    while (glGetError() != GL_NO_ERROR) {
    }
    return r;
}

int bef_gl_prepare(bef_gl_state* gl)
{
    /* No version string is taken to mean that no context is current, and nothing is created. */
    if (!glGetString(GL_VERSION))
        return -1;
    GLuint tex[2] = {0, 0};
    glGenTextures(2, tex);
    for (int i = 0; i < 2; ++i) {
        /* Both samplers the passes meet: the caller's linear input and the nearest scratch;
           not a power of two in size, as frames are not (Mesa keys its shaders on that too). */
        const GLint filter = i == 0 ? GL_LINEAR : GL_NEAREST;
        glBindTexture(GL_TEXTURE_2D, tex[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 6, 6, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    int r = 0;
    for (int kind = 0; kind < BEF_PASS_COUNT; ++kind) {
        const bef_pass pass = {kind, 0.5f, {1.0f, 1.0f, 1.0f}};
        /* bef_gl_run supplies the copy pass itself when the count is 0, so that program is reached
           this way. */
        const int n = kind == BEF_PASS_COPY ? 0 : 1;
        /* Each pass is drawn in both directions so that it samples the linear and the nearest
           texture once. A failing kind is remembered, but the remaining ones are still prepared. */
        if (bef_gl_run(gl, &pass, n, tex[0], tex[1], 6, 6) != 0 || bef_gl_run(gl, &pass, n, tex[1], tex[0], 6, 6) != 0)
            r = -1;
    }
    /* Waits for the draws to finish, so their cost falls here and not in the first real frame. */
    glFinish();
    glDeleteTextures(2, tex);
    return r;
}

/* The context owning the objects must be current. The state is zeroed at the end, so a second
   release deletes nothing and a later run builds everything anew. */
void bef_gl_release(bef_gl_state* gl)
{
    for (int i = 0; i < BEF_PASS_COUNT; ++i)
        if (gl->programs[i])
            glDeleteProgram(gl->programs[i]);
    if (gl->framebuffer)
        glDeleteFramebuffers(1, &gl->framebuffer);
    if (gl->vertex_array)
        glDeleteVertexArrays(1, &gl->vertex_array);
    if (gl->scratch[0])
        glDeleteTextures(2, gl->scratch);
    *gl = (bef_gl_state){0};
}
