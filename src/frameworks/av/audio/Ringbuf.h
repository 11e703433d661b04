#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// Fixed byte ring with its own mutex. Read either by fragments (getNextFragmentedPtr
// + discard or releaseFragment, zero-copy) or by copies (tryGetOut + pop), never both.
class Ringbuf {
public:
    Ringbuf(unsigned frameSize, unsigned frameCount);
    explicit Ringbuf(unsigned size);
    Ringbuf() = default;
    ~Ringbuf();
    Ringbuf(const Ringbuf&) = delete;
    Ringbuf& operator=(const Ringbuf&) = delete;

    int init(void* storage, unsigned size);

    void setFrameSize(unsigned n);
    unsigned getFrameSize() const;
    unsigned totalSize() const;
    unsigned usedSize() const;
    unsigned getUnfragmentedSize() const;
    void clear();

    int putIn(const void* src, unsigned n);
    void* getNextFragmentedPtr();
    int discard(unsigned n);
    // Releases exactly the handed-out fragment at `fragment`, wherever it lies. Its
    // bytes become free once every older fragment is released too, so a fragment
    // still in use is never given to a later put. Returns the frame size, or -1 when
    // `fragment` is not a handed-out, unreleased fragment. Rings built with a frame
    // count only; not to be mixed with discard().
    int releaseFragment(const void* fragment);
    void* getOutPtr(unsigned n);
    int tryGetOut(void* dst, unsigned n);
    void pop(unsigned n);

private:
    // A field's value read under the mutex.
    unsigned locked(const unsigned& field) const;

    mutable std::mutex mutex_;
    uint8_t* storage_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t writePos_ = 0;
    uint32_t readPos_ = 0;
    uint32_t fragPos_ = 0;
    uint32_t used_ = 0;
    uint32_t unfragmented_ = 0;
    uint32_t frameSize_ = 0;
    std::vector<uint8_t> released_;  // per frame: released out of order, not yet freed
};
