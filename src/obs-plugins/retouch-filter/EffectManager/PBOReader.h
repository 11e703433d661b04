// Asynchronous read-back through two pixel-pack buffers: each read returns the previous one.
#pragma once

#include <cstddef>

class PBOReader {
public:
    // The mapped pixels of one read; unmapped and unbound when it goes.
    class DisposableBuffer {
    public:
        DisposableBuffer() = default;
        DisposableBuffer(unsigned int buffer, const void* data) : buffer_(buffer), data_(data) {}
        ~DisposableBuffer();
        DisposableBuffer(DisposableBuffer&& other) noexcept;
        DisposableBuffer& operator=(DisposableBuffer&&) = delete;
        DisposableBuffer(const DisposableBuffer&) = delete;
        const void* data() const { return data_; }

    private:
        unsigned int buffer_ = 0;
        const void* data_ = nullptr;
    };

    explicit PBOReader(size_t bytes);
    ~PBOReader();
    PBOReader(const PBOReader&) = delete;
    PBOReader& operator=(const PBOReader&) = delete;

    // Starts reading rows x width pixels (format, type) of the texture and maps the previous read.
    DisposableBuffer read(unsigned int texture, int width, int rows, unsigned int format, unsigned int type,
                          int bytesPerPixel);
    bool supported() const { return supported_; }

private:
    unsigned int buffers_[2] = {0, 0};
    unsigned int framebuffer_ = 0;
    int index_ = 0;
    bool supported_ = false;
    size_t bytes_ = 0;
};
