/*
 * Shares textures between OpenGL contexts through EGL images and fences, and offers a copying path
 * through ordinary textures beside it. The GL and EGL extension entry points come from one table,
 * filled on first use. On the sharing path the exporter calls exportTexture, then insertFence
 * after a write; the importer calls importImage, then waitFence before it samples or reads back.
 * These calls run inside contexts that other code renders with, so the texture bindings and
 * pixel-storage values they change are saved first and put back.
 */
#include "VnGpuShare.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>

namespace vn::gpushare {

namespace {

// The GL entry points and values used here, taken through EGL so that no GL library is
// linked beside the one each context already uses.
using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLubyte = unsigned char;

constexpr GLenum kTexture2D = 0x0DE1;
constexpr GLenum kTextureMinFilter = 0x2801;
constexpr GLenum kTextureMagFilter = 0x2800;
constexpr GLenum kLinear = 0x2601;
constexpr GLenum kTextureBinding2D = 0x8069;
constexpr GLenum kFramebuffer = 0x8D40;
constexpr GLenum kFramebufferBinding = 0x8CA6;
constexpr GLenum kColorAttachment0 = 0x8CE0;
constexpr GLenum kFramebufferComplete = 0x8CD5;
constexpr GLenum kRgba = 0x1908;
constexpr GLenum kUnsignedByte = 0x1401;
constexpr GLenum kPackAlignment = 0x0D05;
constexpr GLenum kExtensions = 0x1F03;
constexpr GLenum kNumExtensions = 0x821D;
constexpr GLenum kRenderer = 0x1F01;
constexpr GLenum kRgba8 = 0x8058;
constexpr GLenum kBgra = 0x80E1;
constexpr GLenum kUnpackRowLength = 0x0CF2;
constexpr GLenum kUnpackAlignment = 0x0CF5;
constexpr GLenum kTextureWrapS = 0x2802;
constexpr GLenum kTextureWrapT = 0x2803;
constexpr GLenum kClampToEdge = 0x812F;

// Entry points by role; one that EGL does not know stays null, so the public functions test the
// pointers that decide whether they can work.
struct Gl {
    void (*flush)() = nullptr;
    void (*genTextures)(GLsizei, GLuint*) = nullptr;
    void (*deleteTextures)(GLsizei, const GLuint*) = nullptr;
    void (*bindTexture)(GLenum, GLuint) = nullptr;
    void (*texParameteri)(GLenum, GLenum, GLint) = nullptr;
    void (*getIntegerv)(GLenum, GLint*) = nullptr;
    const GLubyte* (*getString)(GLenum) = nullptr;
    const GLubyte* (*getStringi)(GLenum, GLuint) = nullptr;
    void (*genFramebuffers)(GLsizei, GLuint*) = nullptr;
    void (*deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void (*bindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    GLenum (*checkFramebufferStatus)(GLenum) = nullptr;
    void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*pixelStorei)(GLenum, GLint) = nullptr;
    void (*texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
    void (*texSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) = nullptr;
    void (*eglImageTargetTexture2D)(GLenum, void*) = nullptr;
    PFNEGLCREATEIMAGEKHRPROC createImage = nullptr;
    PFNEGLDESTROYIMAGEKHRPROC destroyImage = nullptr;
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWaitSync = nullptr;
    PFNEGLWAITSYNCKHRPROC waitSync = nullptr;
};

// A non-null result does not prove that the driver supports the function, which is why the
// extension lists are checked as well.
template <typename F> void load(F& fn, const char* name)
{
    fn = reinterpret_cast<F>(eglGetProcAddress(name));
}

const Gl& gl()
{
    // A local static is initialised once even if the exporting and importing threads arrive
    // together; afterwards the table is only read.
    static const Gl table = [] {
        Gl g;
        load(g.flush, "glFlush");
        load(g.genTextures, "glGenTextures");
        load(g.deleteTextures, "glDeleteTextures");
        load(g.bindTexture, "glBindTexture");
        load(g.texParameteri, "glTexParameteri");
        load(g.getIntegerv, "glGetIntegerv");
        load(g.getString, "glGetString");
        load(g.getStringi, "glGetStringi");
        load(g.genFramebuffers, "glGenFramebuffers");
        load(g.deleteFramebuffers, "glDeleteFramebuffers");
        load(g.bindFramebuffer, "glBindFramebuffer");
        load(g.framebufferTexture2D, "glFramebufferTexture2D");
        load(g.checkFramebufferStatus, "glCheckFramebufferStatus");
        load(g.readPixels, "glReadPixels");
        load(g.pixelStorei, "glPixelStorei");
        load(g.texImage2D, "glTexImage2D");
        load(g.texSubImage2D, "glTexSubImage2D");
        load(g.eglImageTargetTexture2D, "glEGLImageTargetTexture2DOES");
        load(g.createImage, "eglCreateImageKHR");
        load(g.destroyImage, "eglDestroyImageKHR");
        load(g.createSync, "eglCreateSyncKHR");
        load(g.destroySync, "eglDestroySyncKHR");
        load(g.clientWaitSync, "eglClientWaitSyncKHR");
        load(g.waitSync, "eglWaitSyncKHR");
        return g;
    }();
    return table;
}

// Finds a whole word in a space-separated list. Looking for "EGL_KHR_image" in "EGL_KHR_image_base
// EGL_KHR_image", the first hit is followed by '_' and rejected; the search goes on one character
// later and accepts the second hit, which has a space before it and the terminator after it.
bool hasWord(const char* list, const char* word)
{
    if (!list)
        return false;
    const size_t n = strlen(word);
    for (const char* p = strstr(list, word); p; p = strstr(p + 1, word)) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

bool displayHas(EGLDisplay display, const char* name)
{
    return hasWord(eglQueryString(display, EGL_EXTENSIONS), name);
}

bool contextHas(const char* name)
{
    const Gl& g = gl();
    // Core profiles no longer give the extensions as one string, so the indexed query comes first.
    // An older context does not know the count query and leaves count at 0, which leads to the
    // single string below.
    if (g.getStringi && g.getIntegerv) {
        GLint count = 0;
        g.getIntegerv(kNumExtensions, &count);
        for (GLint i = 0; i < count; ++i) {
            const auto* ext = reinterpret_cast<const char*>(g.getStringi(kExtensions, GLuint(i)));
            if (ext && strcmp(ext, name) == 0)
                return true;
        }
        // A list that was really read is final: the name is not in it, and the old query could
        // only raise a GL error in a core profile.
        if (count > 0)
            return false;
    }
    return g.getString && hasWord(reinterpret_cast<const char*>(g.getString(kExtensions)), name);
}

// A new texture with linear filtering, bound; `previous` is the binding it replaced.
GLuint bindNewLinearTexture(const Gl& g, GLint& previous)
{
    g.getIntegerv(kTextureBinding2D, &previous);
    GLuint tex = 0;
    g.genTextures(1, &tex);
    g.bindTexture(kTexture2D, tex);
    // The default minifying filter expects mipmaps. These textures have level 0 only and would
    // count as incomplete when sampled, so the filter has to change.
    g.texParameteri(kTexture2D, kTextureMinFilter, GLint(kLinear));
    g.texParameteri(kTexture2D, kTextureMagFilter, GLint(kLinear));
    return tex;
}

}  // namespace

Display currentDisplay()
{
    EGLDisplay d = eglGetCurrentDisplay();
    return d == EGL_NO_DISPLAY ? nullptr : d;
}

// Asks for the extension names first and the entry points second, since either can be absent
// without the other. eglWaitSyncKHR is not required, because waitFence can wait on the CPU
// instead.
std::string missingDisplayExtension(Display display)
{
    if (!display)
        return "EGL display";
    for (const char* name : {"EGL_KHR_image_base", "EGL_KHR_gl_texture_2D_image", "EGL_KHR_fence_sync"}) {
        if (!displayHas(display, name))
            return name;
    }
    const Gl& g = gl();
    if (!g.createImage || !g.destroyImage)
        return "EGL_KHR_image_base";
    if (!g.createSync || !g.destroySync || !g.clientWaitSync)
        return "EGL_KHR_fence_sync";
    return {};
}

// The importing context must be current, as the extension list is read from it. Besides the image
// binding, it asks for the framebuffer calls that the read-back needs.
std::string missingContextExtension()
{
    if (!contextHas("GL_OES_EGL_image") || !gl().eglImageTargetTexture2D)
        return "GL_OES_EGL_image";
    if (!gl().genFramebuffers || !gl().framebufferTexture2D)
        return "GL_ARB_framebuffer_object";
    return {};
}

Image exportTexture(uint32_t glTexture)
{
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    if (display == EGL_NO_DISPLAY || context == EGL_NO_CONTEXT || !gl().createImage || glTexture == 0)
        return nullptr;
    // Without EGL_IMAGE_PRESERVED_KHR the texture's contents may become undefined when the image
    // is made.
    const EGLint attrs[] = {EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_IMAGE_PRESERVED_KHR, EGL_TRUE, EGL_NONE};
    // A texture name means something only within its context, so the context goes along. EGL takes
    // the name in place of a pointer, hence the widening to uintptr_t before the cast. The caller
    // ends the image with destroyImage.
    EGLImageKHR image = gl().createImage(display, context, EGL_GL_TEXTURE_2D_KHR,
                                         reinterpret_cast<EGLClientBuffer>(uintptr_t(glTexture)), attrs);
    return image == EGL_NO_IMAGE_KHR ? nullptr : image;
}

void destroyImage(Display display, Image image)
{
    if (display && image && gl().destroyImage)
        gl().destroyImage(display, image);
}

// Call it after the drawing commands of a write, in the context that issued them; commands issued
// later are not covered by the fence.
Fence insertFence()
{
    EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY || !gl().createSync)
        return nullptr;
    EGLSyncKHR sync = gl().createSync(display, EGL_SYNC_FENCE_KHR, nullptr);
    // The fence is itself a command in this context's queue. Left unflushed, it might never reach
    // the GPU, and a waiter in another context has no means to push it there.
    if (gl().flush)
        gl().flush();
    return sync == EGL_NO_SYNC_KHR ? nullptr : sync;
}

void destroyFence(Display display, Fence fence)
{
    if (display && fence && gl().destroySync)
        gl().destroySync(display, fence);
}

bool waitFence(Display display, Fence fence, uint64_t timeoutNs)
{
    if (!display || !fence)
        return false;
    // The GPU wait returns at once and only holds back later commands of the current context, so
    // timeoutNs plays no part here. True means that the wait was queued, not that the fence has
    // signalled.
    if (gl().waitSync && displayHas(display, "EGL_KHR_wait_sync"))
        return gl().waitSync(display, fence, 0) == EGL_TRUE;
    if (!gl().clientWaitSync)
        return false;
    // The flush bit acts on the waiting thread's own context, so it does not replace the flush in
    // insertFence. A timeout and an error both differ from EGL_CONDITION_SATISFIED_KHR and give
    // false.
    const EGLint r = gl().clientWaitSync(display, fence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, timeoutNs);
    return r == EGL_CONDITION_SATISFIED_KHR;
}

uint32_t importImage(Image image)
{
    const Gl& g = gl();
    if (!image || !g.genTextures || !g.eglImageTargetTexture2D)
        return 0;
    GLint previous = 0;
    const GLuint tex = bindNewLinearTexture(g, previous);
    // The image becomes the texture's storage: no pixels are copied, and later writes by the
    // exporter land in the same memory.
    g.eglImageTargetTexture2D(kTexture2D, image);
    g.bindTexture(kTexture2D, GLuint(previous));
    return tex;
}

// The context that the texture was made in, or one sharing objects with it, must be current,
// because another context may use the same number for its own texture.
void deleteTexture(uint32_t glTexture)
{
    if (glTexture && gl().deleteTextures) {
        const GLuint t = glTexture;
        gl().deleteTextures(1, &t);
    }
}

namespace {

// Runs read with the texture attached to a temporary framebuffer; the previous
// framebuffer binding and pack alignment come back afterwards.
template <typename Read> bool withFramebuffer(uint32_t glTexture, Read read)
{
    const Gl& g = gl();
    if (!glTexture || !g.genFramebuffers || !g.readPixels)
        return false;
    GLint previous = 0;
    g.getIntegerv(kFramebufferBinding, &previous);
    GLuint fbo = 0;
    g.genFramebuffers(1, &fbo);
    g.bindFramebuffer(kFramebuffer, fbo);
    g.framebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, glTexture, 0);
    // The texture's format decides whether it can be a colour attachment. If not, read is not run
    // and the result is false, but the clean-up below still happens.
    const bool ok = g.checkFramebufferStatus(kFramebuffer) == kFramebufferComplete;
    if (ok) {
        GLint pack = 4;
        g.getIntegerv(kPackAlignment, &pack);
        // Row padding would shift the output: with an alignment of 8, a row of 3 RGBA pixels takes
        // 16 bytes instead of 12.
        g.pixelStorei(kPackAlignment, 1);
        read(g);
        g.pixelStorei(kPackAlignment, pack);
    }
    g.bindFramebuffer(kFramebuffer, GLuint(previous));
    g.deleteFramebuffers(1, &fbo);
    return ok;
}

}  // namespace

// rgba must hold w * h * 4 bytes, and the box should lie inside the texture, since GL leaves
// pixels outside it undefined.
bool readPixels(uint32_t glTexture, int x, int y, int w, int h, uint8_t* rgba)
{
    if (w <= 0 || h <= 0 || !rgba)
        return false;
    return withFramebuffer(glTexture, [&](const Gl& g) { g.readPixels(x, y, w, h, kRgba, kUnsignedByte, rgba); });
}

bool readPoints(uint32_t glTexture, const int* xy, int count, uint8_t* rgba)
{
    if (count <= 0 || !xy || !rgba)
        return false;
    return withFramebuffer(glTexture, [&](const Gl& g) {
        // Point i takes its position from xy[2 * i] and xy[2 * i + 1] and writes 4 bytes at 4 * i:
        // point 2 uses xy[4] and xy[5] and fills bytes 8 to 11. Each read makes the CPU wait for
        // the GPU, so this suits a few points, not areas.
        for (int i = 0; i < count; ++i)
            g.readPixels(xy[2 * i], xy[2 * i + 1], 1, 1, kRgba, kUnsignedByte, rgba + 4 * i);
    });
}

namespace {

// Searches within the text because drivers add details around the name. The match is
// case-sensitive, and an empty text gives false.
bool softwareName(const std::string& renderer)
{
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (renderer.find(name) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

// False can also mean a hardware renderer; renderer then holds its name, while an empty renderer
// means that no name could be read.
bool softwareRenderer(void* x11Display, std::string& renderer)
{
    renderer.clear();
    if (!x11Display)
        return false;
    // The caller's context, put back at the end.
    const EGLenum api = eglQueryAPI();
    const EGLDisplay oldDisplay = eglGetCurrentDisplay();
    const EGLContext oldContext = eglGetCurrentContext();
    const EGLSurface oldDraw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface oldRead = eglGetCurrentSurface(EGL_READ);

    EGLDisplay display = EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, x11Display, nullptr);
    // Nothing has been bound or made current up to here, so this return has nothing to put back.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return false;
    const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    if (eglBindAPI(EGL_OPENGL_API) && eglChooseConfig(display, configAttrs, &config, 1, &configs) && configs > 0) {
        // The context needs a surface to become current, and a 1 x 1 pbuffer serves without a
        // window on the screen.
        const EGLint surfaceAttrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttrs);
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    }
    bool made = false;
    if (context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE && eglMakeCurrent(display, surface, surface, context)) {
        made = true;
        // The text belongs to the driver, so it is copied into renderer while the context still
        // exists.
        const GLubyte* text = gl().getString ? gl().getString(kRenderer) : nullptr;
        if (text)
            renderer = reinterpret_cast<const char*>(text);
    }
    // Releasing comes before destroying, because EGL puts off the deletion of a context or surface
    // that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    eglTerminate(display);
    eglBindAPI(api);
    // A thread that had no context before is left without one.
    if (oldContext != EGL_NO_CONTEXT)
        eglMakeCurrent(oldDisplay, oldDraw, oldRead, oldContext);
    return made && softwareName(renderer);
}

uint32_t createTexture(int width, int height)
{
    const Gl& g = gl();
    if (width <= 0 || height <= 0 || !g.genTextures || !g.texImage2D)
        return 0;
    GLint previous = 0;
    const GLuint tex = bindNewLinearTexture(g, previous);
    // Clamping keeps linear filtering at a border from mixing in pixels of the opposite edge.
    g.texParameteri(kTexture2D, kTextureWrapS, GLint(kClampToEdge));
    g.texParameteri(kTexture2D, kTextureWrapT, GLint(kClampToEdge));
    // The null pointer only reserves storage; the contents are undefined until uploadBgra fills
    // them. Pixels are stored as RGBA, and kBgra names the byte order of the client's data.
    g.texImage2D(kTexture2D, 0, GLint(kRgba8), width, height, 0, kBgra, kUnsignedByte, nullptr);
    g.bindTexture(kTexture2D, GLuint(previous));
    return tex;
}

bool uploadBgra(uint32_t glTexture, int width, int height, const uint8_t* bgra, int stride)
{
    const Gl& g = gl();
    // The row length is given to GL in pixels, so stride has to be a multiple of 4 bytes and cover
    // at least one full row.
    if (!glTexture || width <= 0 || height <= 0 || !bgra || stride < width * 4 || stride % 4 != 0 || !g.texSubImage2D)
        return false;
    GLint previous = 0, rowLength = 0, alignment = 4;
    g.getIntegerv(kTextureBinding2D, &previous);
    g.getIntegerv(kUnpackRowLength, &rowLength);
    g.getIntegerv(kUnpackAlignment, &alignment);
    g.bindTexture(kTexture2D, glTexture);
    // For a width of 100 and a stride of 448 the row length is 112, so GL skips the 12 pixels of
    // padding after each row.
    g.pixelStorei(kUnpackRowLength, stride / 4);
    g.pixelStorei(kUnpackAlignment, 4);
    g.texSubImage2D(kTexture2D, 0, 0, 0, width, height, kBgra, kUnsignedByte, bgra);
    g.pixelStorei(kUnpackRowLength, rowLength);
    g.pixelStorei(kUnpackAlignment, alignment);
    g.bindTexture(kTexture2D, GLuint(previous));
    return true;
}

}  // namespace vn::gpushare
