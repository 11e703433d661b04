// Reads texture pixels back without waiting for the transfer just started: each read queues a copy
// into one of two pixel-pack buffers and maps the other one, which the read before it filled. The
// mapping travels in a DisposableBuffer, which has to be gone before the next read, because that
// read writes into the same buffer. A GL context must be current for every call, destructors
// included. The macro has to precede the GL headers, or glext.h leaves out the function
// prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include "PBOReader.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdio>

PBOReader::DisposableBuffer::~DisposableBuffer()
{
    // Zero marks an empty or moved-from object, which then makes no GL call.
    if (buffer_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
        // The mapping can fail and give null; unmapping a buffer that is not mapped is a GL error.
        if (data_)
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
}

PBOReader::DisposableBuffer::DisposableBuffer(DisposableBuffer&& other) noexcept
    : buffer_(other.buffer_), data_(other.data_)
{
    // Clearing the source leaves one owner, so the buffer is unmapped once.
    other.buffer_ = 0;
    other.data_ = nullptr;
}

PBOReader::PBOReader(size_t bytes) : bytes_(bytes)
{
    glGenBuffers(2, buffers_);
    for (unsigned int b : buffers_) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // glGetError also returns errors left by earlier GL calls, so a pending one makes supported_
    // false as well.
    supported_ = buffers_[0] && buffers_[1] && glGetError() == GL_NO_ERROR;
}

PBOReader::~PBOReader()
{
    glDeleteBuffers(2, buffers_);
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
}

PBOReader::DisposableBuffer PBOReader::read(unsigned int texture, int width, int rows, unsigned int format,
                                            unsigned int type, int bytesPerPixel)
{
    if (!supported_) {
        std::printf("[ERROR] Video card does not supports GL_ARB_pixel_buffer_object.\n");
        return {};
    }
    const size_t need = static_cast<size_t>(width) * static_cast<size_t>(rows) * static_cast<size_t>(bytesPerPixel);
    // Returning before index_ flips keeps the two buffers in turn for the next read that fits.
    if (need > bytes_)
        return {};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!framebuffer_)
        glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const int previousIndex = index_;
    index_ = 1 - index_;
    // Rows are packed without padding, as the size above assumes: 3 RGB pixels take 9 bytes, not
    // the 12 of the default alignment of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[index_]);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the call need
    // not wait for the pixels.
    glReadPixels(0, 0, width, rows, format, type, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[previousIndex]);
    const void* data = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(need), GL_MAP_READ_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return DisposableBuffer(buffers_[previousIndex], data);
}
