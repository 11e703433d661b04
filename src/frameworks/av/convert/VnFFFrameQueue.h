#pragma once

#include "VnMediaConvert.h"
#include "VnMutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// One queued frame: a reference copy of the caller's frame with its times in seconds.
struct VnFFFrameItem {
    VnAVFramePtr frame;
    double pts = 0.0;
    double duration = 0.0;
};
using VnFFFrameItemPtr = std::shared_ptr<VnFFFrameItem>;

// Bounded first-in-first-out queue of frame copies; the oldest entry goes when full.
// Nothing waits: an empty queue answers at once. Any thread.
class VnFFFrameQueue {
public:
    VnFFFrameQueue();
    virtual ~VnFFFrameQueue() = default;

    void push(VnFFFrameItemPtr item);
    void pop();
    int count() const;
    VnFFFrameItemPtr peek() const;
    VnFFFrameItemPtr peekNext() const;
    VnFFFrameItemPtr peekLast() const;
    virtual void clear();
    void cancel() { canceled_ = true; }
    bool isCanceled() const { return canceled_; }

    // Set by the owner before use; 0 or less means unbounded.
    int64_t maxCount = 0;
    bool eof = false;
    double streamTimeBase = 0.0;

protected:
    VnFFFrameItemPtr makeItem(const AVFrame* frame) const;
    // Queues a copy of the frame lasting duration(frame) s; a null frame or a failed copy
    // only lets go of the retired items.
    template <typename Duration> void enQueueLasting(const AVFrame* frame, Duration&& duration)
    {
        if (!frame) {
            releaseRetired();
            return;
        }
        VnFFFrameItemPtr item = makeItem(frame);
        if (!item) {
            releaseRetired();
            return;
        }
        item->duration = duration(frame);
        pushAndReleaseRetired(std::move(item));
    }
    // Lets go of the items `pop` put aside, on the caller's (the producer's) thread.
    void releaseRetired();
    // `push`, then lets go of the items `pop` put aside.
    void pushAndReleaseRetired(VnFFFrameItemPtr item);
    // The item lock, for a reader that looks at the head and pops it in one hold.
    vn::RecursiveMutex& itemLock() const VN_RETURN_CAPABILITY(lock_) { return lock_; }
    const VnFFFrameItem* headLocked() const VN_REQUIRES(lock_)
    {
        return queue_.empty() ? nullptr : queue_.front().get();
    }
    void popLocked() VN_REQUIRES(lock_);
    void pushLocked(VnFFFrameItemPtr item) VN_REQUIRES(lock_);

private:
    mutable vn::RecursiveMutex lock_;
    std::deque<VnFFFrameItemPtr> queue_ VN_GUARDED_BY(lock_);
    VnFFFrameItemPtr lastFrame_ VN_GUARDED_BY(lock_);
    // Former last frames: the reader may be a real-time callback, so it frees nothing.
    std::vector<VnFFFrameItemPtr> retired_ VN_GUARDED_BY(lock_);
    std::atomic<bool> canceled_{false};
};

// Audio frames drained byte by byte; the read offset belongs to the reader.
class VnFFAudioFrameQueue : public VnFFFrameQueue {
public:
    void enQueue(const AVFrame* frame);
    double clock() const;
    // One chunk from the head frame into planes 0 and 1 (a null destination ends the planes).
    int doFillAudioBuffers(uint8_t* dst0, uint8_t* dst1, int byteSize);
    // Fills up to byteSize bytes per plane from as many frames as needed; bytes written.
    int fillBuffers(uint8_t* dst0, uint8_t* dst1, int byteSize);
    // Also restarts the read offset, so the next frame is read from its start.
    void clear() override;
    int readOffset() const { return readOffset_; }

private:
    int readOffset_ = 0;
};

class VnFFVideoFrameQueue : public VnFFFrameQueue {
public:
    void enQueue(const AVFrame* frame);
    double clock() const;

    double averageDuration = 0.0;
};
