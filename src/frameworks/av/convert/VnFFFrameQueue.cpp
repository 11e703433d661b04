#include "VnFFFrameQueue.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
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
    if (!queue_.empty()) {
        lastFrame_ = std::move(queue_.front());
        queue_.pop_front();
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
    vn::LockGuard<vn::RecursiveMutex> g(lock_);
    queue_.clear();
}

VnFFFrameItemPtr VnFFFrameQueue::makeItem(const AVFrame* frame) const
{
    auto item = std::make_shared<VnFFFrameItem>();
    item->frame.reset(av_frame_clone(frame));
    if (!item->frame) {
        return nullptr;
    }
    if (frame->pts != AV_NOPTS_VALUE) {
        item->pts = double(frame->pts) * streamTimeBase;
    }
    return item;
}

void VnFFAudioFrameQueue::enQueue(const AVFrame* frame)
{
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
    VnFFFrameItemPtr head = peek();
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
    pop();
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
