/*
 * Creates a desktop OpenGL context that needs no window, binds and unbinds it on the calling
 * thread, and destroys it. A successful initGLContext() sets created_, which gates
 * makeCurrentContext(), swapBuffers() and releaseGLContext(); makeCurrentContext() has to come
 * before any drawing. EGL failures are printed and returned as false.
 */
#include "BEFEffectGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <cstdio>
#include <cstring>

namespace BEF {

namespace {

// The platform call is an EGL extension, so it is looked up at run time; without it the result is
// EGL_NO_DISPLAY, which initGLContext() treats like a failed eglInitialize().
EGLDisplay surfacelessDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

BEFEffectGLContext::~BEFEffectGLContext()
{
    if (created_)
        releaseGLContext();
}

// The members are written after the last step that can fail, so a failed call leaves nothing to
// release and may be repeated.
bool BEFEffectGLContext::initGLContext()
{
    if (created_) {
        std::printf("u already have glContext, u need releaseGLContext before initGLContext\n");
        return false;
    }
    EGLDisplay dpy = surfacelessDisplay();
    EGLint major = 0, minor = 0;
    // The display is shared by every context of the process, so it is never terminated here.
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        std::printf("eglInitialize failed: %d\n", eglGetError());
        return false;
    }
    // A thread starts with OpenGL ES as EGL's current API, so without this call eglCreateContext()
    // would not make a desktop OpenGL context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        std::printf("eglBindAPI failed: %d\n", eglGetError());
        return false;
    }
    // The surface type is set to 0 because its default asks for window support, which a
    // surfaceless config need not offer.
    const EGLint configAttribs[] = {EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_SURFACE_TYPE,
                                    0,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig() also succeeds when nothing matches, so the count is checked as well.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
        std::printf("eglChooseConfig failed: %d\n", eglGetError());
        return false;
    }
    const EGLint contextAttribs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 2, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        std::printf("eglCreateContext failed: %d\n", eglGetError());
        return false;
    }
    display_ = dpy;
    context_ = ctx;
    created_ = true;
    std::printf("EGL surfaceless context created (OpenGL 3.2 Core Profile)\n");
    return true;
}

bool BEFEffectGLContext::makeCurrentContext()
{
    if (!created_) {
        std::printf("MakeCurrent failed: context not initialized\n");
        return false;
    }
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        std::printf("MakeCurrent failed: %d\n", eglGetError());
        return false;
    }
    return true;
}

bool BEFEffectGLContext::doneCurrentContext()
{
    // display_ is null before init and after release; the thread's current display is used then,
    // and with none there is nothing to unbind.
    EGLDisplay dpy = display_ ? display_ : eglGetCurrentDisplay();
    if (dpy != EGL_NO_DISPLAY)
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return true;
}

bool BEFEffectGLContext::swapBuffers()
{
    if (!created_)
        return false;
    // No surface exists to swap, so this just pushes the queued commands to the driver; the
    // context must be current.
    glFlush();
    return true;
}

bool BEFEffectGLContext::releaseGLContext()
{
    if (!created_) {
        std::printf("u need initGLContext before releaseGLContext\n");
        return false;
    }
    // EGL keeps a context alive while it is current, so it is unbound from this thread first to
    // let the destroy take effect.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
    // The surfaceless display is shared by every context of the process: it stays initialised.
    display_ = nullptr;
    created_ = false;
    return true;
}

}  // namespace BEF
