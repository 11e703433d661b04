#pragma once

// BGRA pixel buffers in shared memory (a sealed memfd, so they cross processes), the
// pool the extension takes them from, and the sample buffer that carries one with its
// format and timing.

#include "VcamTypes.h"
#include "VnMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vn::vcam {

class PixelBuffer {
public:
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // A new zero-filled BGRA buffer; rows padded to 64 bytes.
    static std::shared_ptr<PixelBuffer> create(int32_t width, int32_t height, Status* status = nullptr);
    // A buffer over a memory file received from a peer (the fd is taken over). Refused
    // unless the file is sealed against shrinking and holds height rows of bytesPerRow.
    static std::shared_ptr<PixelBuffer> adopt(int fd, int32_t width, int32_t height, int32_t bytesPerRow,
                                              Status* status = nullptr);

    FourCC pixelFormat() const { return kPixelFormatBGRA; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bytesPerRow() const { return bytesPerRow_; }
    size_t dataSize() const { return size_t(bytesPerRow_) * size_t(height_); }
    // The memory file, for passing to a peer (still owned by the buffer).
    int fd() const { return fd_; }
    // Unique within the process, never reused.
    uint64_t id() const { return id_; }

    // The base address while locked (null when the memory is gone). Pairs with unlock.
    uint8_t* lock(bool readOnly);
    void unlock();
    bool locked() const { return locks_.load() > 0; }

private:
    friend class PixelBufferPool;
    static std::unique_ptr<PixelBuffer> make(int32_t width, int32_t height, Status* status);
    PixelBuffer(int fd, uint8_t* base, size_t mapped, int32_t w, int32_t h, int32_t bpr);
    int fd_;
    uint8_t* base_;
    size_t mapped_;
    int32_t width_, height_, bytesPerRow_;
    uint64_t id_;
    std::atomic<int> locks_{0};
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

// Buffers of one size. Taking a buffer reuses a returned one when there is one; with a
// threshold, a take that would leave more than `threshold` buffers out fails with
// WouldExceed. Buffers go back to the pool when their last reference goes.
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    static std::shared_ptr<PixelBufferPool> create(int32_t width, int32_t height, Status* status = nullptr);
    ~PixelBufferPool();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // threshold 0 = no limit.
    PixelBufferRef createPixelBuffer(int threshold, Status* status = nullptr);
    int outstanding() const;
    int allocated() const;  // buffers made so far

private:
    struct Shared;
    PixelBufferPool(int32_t w, int32_t h);
    int32_t width_, height_;
    std::shared_ptr<Shared> shared_;
};

struct SampleTiming {
    uint64_t presentationNs = 0;
    bool presentationValid = false;  // duration and decode time are always invalid
};

struct SampleBuffer {
    PixelBufferRef image;
    FormatDescription format;
    SampleTiming timing;
    uint64_t sequence = 0;  // set by the queue a client buffer came through
};

// A ready sample buffer over a pixel buffer, stamped with `presentationNs`; fails
// (InvalidArgument) when there is no buffer or the description does not match it.
Status makeSampleBuffer(const PixelBufferRef& image, const FormatDescription& format, uint64_t presentationNs,
                        SampleBuffer* out);

}  // namespace vn::vcam
