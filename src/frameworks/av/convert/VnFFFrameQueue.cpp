#include "VnFFFrameQueue.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
constexpr size_t kRetiredReserve = 16;
}

VnFFFrameQueue::VnFFFrameQueue()
{
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    retired_.reserve(kRetiredReserve);
}

void VnFFFrameQueue::push(VnFFFrameItemPtr item)
{
    if (canceled_) {
        return;
    }
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    while (maxCount > 0 && int64_t(queue_.size()) >= maxCount) {
        queue_.pop_front();
    }
    queue_.push_back(std::move(item));
}

void VnFFFrameQueue::pop()
{
    if (canceled_) {
        return;
    }
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    popLocked();
}

void VnFFFrameQueue::popLocked()
{
    if (canceled_) {
        return;
    }
    if (!queue_.empty()) {
        if (lastFrame_) {
            retired_.push_back(std::move(lastFrame_));
        }
        lastFrame_ = std::move(queue_.front());
        queue_.pop_front();
    }
}

void VnFFFrameQueue::releaseRetired()
{
    std::array<VnFFFrameItemPtr, kRetiredReserve> out;
    while (true) {
        size_t n = 0;
        {
            vn::LockGuard<vn::RecursiveMutex> g(lock_);
            while (!retired_.empty() && n < out.size()) {
                out[n++] = std::move(retired_.back());
                retired_.pop_back();
            }
        }
        for (size_t i = 0; i < n; ++i) {
            out[i].reset();
        }
        if (n < out.size()) {
            return;
        }
    }
}

int VnFFFrameQueue::count() const
{
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    return int(queue_.size());
}

VnFFFrameItemPtr VnFFFrameQueue::peek() const
{
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    return queue_.empty() ? nullptr : queue_.front();
}

VnFFFrameItemPtr VnFFFrameQueue::peekNext() const
{
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    return queue_.size() >= 2 ? queue_[1] : nullptr;
}

VnFFFrameItemPtr VnFFFrameQueue::peekLast() const
{
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    return lastFrame_;
}

void VnFFFrameQueue::clear()
{
    {
        vn::LockGuard<vn::RecursiveMutex> g(lock_);
        queue_.clear();
    }
    releaseRetired();
}

namespace {

// Spare items whose frames hold no buffers, shared by every queue. An item comes back
// here when its last holder lets go, on whatever thread, so a steady stream of frames
// allocates nothing but the reference itself. Never destroyed: items may outlive queues.
class SpareItems {
public:
    static SpareItems& instance()
    {
        static SpareItems* spares = new SpareItems;
        return *spares;
    }

    VnFFFrameItem* take()
    {
        {
            vn::LockGuard<vn::Mutex> g(mutex_);
            if (!items_.empty()) {
                VnFFFrameItem* item = items_.back();
                items_.pop_back();
                return item;
            }
        }
        auto* item = new VnFFFrameItem;
        item->frame.reset(av_frame_alloc());
        if (!item->frame) {
            delete item;
            return nullptr;
        }
        return item;
    }

    void give(VnFFFrameItem* item)
    {
        av_frame_unref(item->frame.get());
        item->pts = 0.0;
        item->duration = 0.0;
        {
            vn::LockGuard<vn::Mutex> g(mutex_);
            if (items_.size() < kMax) {
                items_.push_back(item);
                return;
            }
        }
        delete item;
    }

private:
    static constexpr size_t kMax = 64;

    SpareItems() { items_.reserve(kMax); }

    vn::Mutex mutex_;
    std::vector<VnFFFrameItem*> items_ VN_GUARDED_BY(mutex_);
};

struct GiveBack {
    void operator()(VnFFFrameItem* item) const { SpareItems::instance().give(item); }
};

}  // namespace

VnFFFrameItemPtr VnFFFrameQueue::makeItem(const AVFrame* frame) const
{
    VnFFFrameItem* spare = SpareItems::instance().take();
    if (!spare) {
        return nullptr;
    }
    // The same reference copy as a clone: shared buffers, or a copy of unshared ones.
    if (av_frame_ref(spare->frame.get(), frame) < 0) {
        SpareItems::instance().give(spare);
        return nullptr;
    }
    VnFFFrameItemPtr item(spare, GiveBack{});
    if (frame->pts != AV_NOPTS_VALUE) {
        item->pts = double(frame->pts) * streamTimeBase;
    }
    return item;
}

void VnFFAudioFrameQueue::enQueue(const AVFrame* frame)
{
    releaseRetired();
    if (!frame) {
        return;
    }
    VnFFFrameItemPtr item = makeItem(frame);
    if (!item) {
        return;
    }
    item->duration = frame->sample_rate > 0 ? double(frame->nb_samples) / frame->sample_rate : 0.0;
    push(std::move(item));
}

double VnFFAudioFrameQueue::clock() const
{
    if (VnFFFrameItemPtr head = peek()) {
        const AVFrame* f = head->frame.get();
        const int size = audio_buffer_size(f);
        if (size <= 0 || f->sample_rate <= 0) {
            return head->pts;
        }
        return head->pts + double(f->nb_samples) * readOffset_ / size / f->sample_rate;
    }
    VnFFFrameItemPtr last = peekLast();
    return last ? last->pts : 0.0;
}

int VnFFAudioFrameQueue::doFillAudioBuffers(uint8_t* dst0, uint8_t* dst1, int byteSize)
{
    // One hold of the lock for the look at the head, the copy and the pop.
    vn::LockGuard<vn::RecursiveMutex> g(itemLock());
    const VnFFFrameItem* head = headLocked();
    if (!head) {
        return 0;
    }
    const AVFrame* f = head->frame.get();
    const int size = std::max(audio_buffer_size(f), 0);
    const int read = readOffset_;
    int k = std::min(size - read, byteSize);
    if (read < size) {
        uint8_t* dst[2] = {dst0, dst1};
        for (int p = 0; p < 2; ++p) {
            if (!f->extended_data || !f->extended_data[p] || !dst[p]) {
                break;
            }
            std::memcpy(dst[p], f->extended_data[p] + read, size_t(k));
        }
        readOffset_ += k;
        if (readOffset_ < size) {
            return k;
        }
    } else {
        k = 0;
    }
    readOffset_ = 0;
    popLocked();
    return k;
}

int VnFFAudioFrameQueue::fillBuffers(uint8_t* dst0, uint8_t* dst1, int byteSize)
{
    int total = 0;
    while (byteSize > 0) {
        const int k = doFillAudioBuffers(dst0, dst1, byteSize);
        if (k == 0) {
            break;
        }
        if (dst0) {
            dst0 += k;
        }
        if (dst1) {
            dst1 += k;
        }
        byteSize -= k;
        total += k;
    }
    return total;
}

void VnFFAudioFrameQueue::clear()
{
    VnFFFrameQueue::clear();
    readOffset_ = 0;
}

void VnFFVideoFrameQueue::enQueue(const AVFrame* frame)
{
    releaseRetired();
    if (!frame) {
        return;
    }
    VnFFFrameItemPtr item = makeItem(frame);
    if (!item) {
        return;
    }
    item->duration = averageDuration;
    push(std::move(item));
}

double VnFFVideoFrameQueue::clock() const
{
    if (VnFFFrameItemPtr head = peek()) {
        return head->pts;
    }
    VnFFFrameItemPtr last = peekLast();
    return last ? last->pts : 0.0;
}
