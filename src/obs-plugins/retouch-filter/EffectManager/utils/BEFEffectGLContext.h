// A private offscreen OpenGL 3.2 core context on a surfaceless EGL display, owned by one thread at a time.
#pragma once

namespace BEF {

class BEFEffectGLContext {
public:
    BEFEffectGLContext() = default;
    ~BEFEffectGLContext();
    BEFEffectGLContext(const BEFEffectGLContext&) = delete;
    BEFEffectGLContext& operator=(const BEFEffectGLContext&) = delete;

    bool initGLContext();
    bool makeCurrentContext();
    bool doneCurrentContext();
    bool swapBuffers();
    bool releaseGLContext();
    bool created() const { return created_; }

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    bool created_ = false;
};

}  // namespace BEF
