#pragma once

#include <cstdint>
#include <mutex>

// Fixed byte ring with its own mutex. Read either by fragments (getNextFragmentedPtr
// + discard, zero-copy) or by copies (tryGetOut + pop), never both.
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
    void* getOutPtr(unsigned n);
    int tryGetOut(void* dst, unsigned n);
    void pop(unsigned n);

private:
    mutable std::mutex mutex_;
    uint8_t* storage_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t writePos_ = 0;
    uint32_t readPos_ = 0;
    uint32_t fragPos_ = 0;
    uint32_t used_ = 0;
    uint32_t unfragmented_ = 0;
    uint32_t frameSize_ = 0;
};
