/*
 * Stores bytes in a circular block and gives them out by pointer or by copy. putIn appends at
 * writePos_, getNextFragmentedPtr follows at fragPos_ and readPos_ trails both, marking the oldest
 * byte still held. used_ counts stored bytes and unfragmented_ those not yet handed out, so their
 * difference is what readers still hold by pointer.
 */
#include "Ringbuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Ringbuf::Ringbuf(unsigned frameSize, unsigned frameCount)
{
    // Multiplied in 64 bits so an oversized ring is refused: 65536 frames of 65536 bytes would
    // wrap to 0 in 32 bits.
    const uint64_t cap = uint64_t(frameSize) * frameCount;
    if (frameSize == 0 || frameCount == 0 || cap == 0 || cap > UINT32_MAX)
        return;
    // Holds one frame more than capacity_; positions wrap at capacity_, so the extra frame never
    // counts as room.
    storage_ = static_cast<uint8_t*>(std::malloc(size_t(frameSize) * (size_t(frameCount) + 1)));
    if (!storage_)
        return;
    capacity_ = uint32_t(cap);
    frameSize_ = frameSize;
    released_.assign(frameCount, 0);
}

// Leaves frameSize_ at 0, so the pointer calls return null until setFrameSize, and released_
// empty, so releaseFragment refuses.
Ringbuf::Ringbuf(unsigned size)
{
    if (size == 0)
        return;
    storage_ = static_cast<uint8_t*>(std::malloc(size));
    if (storage_)
        capacity_ = size;
}

// Also frees a block passed to init, which must therefore come from malloc.
Ringbuf::~Ringbuf() { std::free(storage_); }

int Ringbuf::init(void* storage, unsigned size)
{
    if (!storage || size == 0)
        return -1;
    std::lock_guard<std::mutex> lk(mutex_);
    storage_ = static_cast<uint8_t*>(storage);
    capacity_ = size;
    writePos_ = readPos_ = fragPos_ = used_ = unfragmented_ = 0;
    frameSize_ = 0;
    return 0;
}

void Ringbuf::setFrameSize(unsigned n)
{
    std::lock_guard<std::mutex> lk(mutex_);
    frameSize_ = n;
}
// Takes a reference so the field is read after locking; by value it would be read at the call,
// before the lock.
unsigned Ringbuf::locked(const unsigned& field) const
{
    std::lock_guard<std::mutex> lk(mutex_);
    return field;
}
unsigned Ringbuf::getFrameSize() const
{
    return locked(frameSize_);
}
unsigned Ringbuf::totalSize() const
{
    return locked(capacity_);
}
unsigned Ringbuf::usedSize() const
{
    return locked(used_);
}
unsigned Ringbuf::getUnfragmentedSize() const
{
    return locked(unfragmented_);
}

// Pointers handed out earlier become stale, as the next put may overwrite their bytes.
void Ringbuf::clear()
{
    std::lock_guard<std::mutex> lk(mutex_);
    writePos_ = readPos_ = fragPos_ = used_ = unfragmented_ = 0;
    std::fill(released_.begin(), released_.end(), uint8_t(0));
}

// All or nothing: data that does not fit is refused whole. With capacity 10 and writePos_ 8, 5
// bytes go 2 at the end and 3 at the start, leaving writePos_ at 3.
int Ringbuf::putIn(const void* src, unsigned n)
{
    if (!src)
        return -1;
    if (n == 0)
        return 0;
    std::lock_guard<std::mutex> lk(mutex_);
    if (!storage_ || uint64_t(used_) + n > capacity_)
        return -1;
    const uint32_t first = std::min<uint32_t>(n, capacity_ - writePos_);
    std::memcpy(storage_ + writePos_, src, first);
    if (n > first)
        std::memcpy(storage_, static_cast<const uint8_t*>(src) + first, n - first);
    writePos_ = uint32_t((uint64_t(writePos_) + n) % capacity_);
    used_ += n;
    // pop lowers used_ but not unfragmented_, so the sum is capped at the already updated used_.
    unfragmented_ = std::min(unfragmented_ + n, used_);
    return int(n);
}

// The frame stays counted in used_ until discarded or released, so putIn cannot overwrite it
// meanwhile.
void* Ringbuf::getNextFragmentedPtr()
{
    std::lock_guard<std::mutex> lk(mutex_);
    if (!storage_ || frameSize_ == 0 || unfragmented_ < frameSize_)
        return nullptr;
    void* p = storage_ + fragPos_;
    fragPos_ = uint32_t((uint64_t(fragPos_) + frameSize_) % capacity_);
    unfragmented_ -= frameSize_;
    return p;
}

int Ringbuf::discard(unsigned n)
{
    if (n == 0)
        return 0;
    std::lock_guard<std::mutex> lk(mutex_);
    // Handed-out bytes are the stored ones not waiting to be handed out. Working it
    // out from the positions alone would count a full, fully handed-out ring as 0.
    const uint32_t handedOut = used_ >= unfragmented_ ? used_ - unfragmented_ : 0;
    if (!storage_ || handedOut < n)
        return -1;
    const uint32_t m = std::min({uint32_t(n), capacity_, used_});
    used_ -= m;
    readPos_ = uint32_t((uint64_t(readPos_) + m) % capacity_);
    return int(m);
}

int Ringbuf::releaseFragment(const void* fragment)
{
    std::lock_guard<std::mutex> lk(mutex_);
    if (!storage_ || !fragment || frameSize_ == 0 || capacity_ % frameSize_ != 0 ||
        released_.size() != capacity_ / frameSize_)
        return -1;
    const auto* p = static_cast<const uint8_t*>(fragment);
    if (p < storage_ || p >= storage_ + capacity_)
        return -1;
    const uint32_t off = uint32_t(p - storage_);
    const uint32_t handedOut = used_ >= unfragmented_ ? used_ - unfragmented_ : 0;
    // Distance ahead of the read position, around the wrap: capacity 40, readPos_ 30 and offset 10
    // give 20. At or beyond handedOut the frame is not out.
    const uint32_t dist = uint32_t((uint64_t(off) + capacity_ - readPos_) % capacity_);
    if (off % frameSize_ != 0 || dist % frameSize_ != 0 || dist >= handedOut || released_[off / frameSize_])
        return -1;
    // With A, B and C handed out, releasing B just sets its flag; releasing A then frees A and B
    // and stops at C.
    released_[off / frameSize_] = 1;
    // Free the run of released fragments at the read position.
    while (used_ - unfragmented_ >= frameSize_ && released_[readPos_ / frameSize_]) {
        released_[readPos_ / frameSize_] = 0;
        readPos_ = uint32_t((uint64_t(readPos_) + frameSize_) % capacity_);
        used_ -= frameSize_;
    }
    return int(frameSize_);
}

void* Ringbuf::getOutPtr(unsigned n)
{
    std::lock_guard<std::mutex> lk(mutex_);
    if (!storage_ || frameSize_ == 0 || used_ < n)
        return nullptr;
    return storage_ + readPos_;
}

// Copies without consuming, so a repeat returns the same bytes until pop is called with the
// returned count.
int Ringbuf::tryGetOut(void* dst, unsigned n)
{
    if (n == 0)
        return 0;
    if (!dst)
        return -1;
    std::lock_guard<std::mutex> lk(mutex_);
    if (!storage_)
        return 0;
    const uint32_t m = std::min({uint32_t(n), capacity_, used_});
    const uint32_t first = std::min(m, capacity_ - readPos_);
    std::memcpy(dst, storage_ + readPos_, first);
    if (m > first)
        std::memcpy(static_cast<uint8_t*>(dst) + first, storage_, m - first);
    return int(m);
}

void Ringbuf::pop(unsigned n)
{
    std::lock_guard<std::mutex> lk(mutex_);
    if (!storage_ || used_ < n)
        return;
    used_ -= n;
    readPos_ = uint32_t((uint64_t(readPos_) + n) % capacity_);
}
