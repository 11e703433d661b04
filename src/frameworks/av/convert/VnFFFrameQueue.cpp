#include "VnFFFrameQueue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VN_QUEUE_AVX2_COPY 1
#endif

extern "C" {
#include <libavutil/frame.h>
}

namespace {
constexpr size_t kRetiredReserve = 16;

// Copies of samples out of a frame (the render callback's work) and of frame structs.
// glibc copies 4 KiB and more with the string-move instruction, which on some
// processors takes 25 times as long when the destination lies up to 31 bytes past the
// source modulo the page; plain vector moves take the same time at any placement, and
// with AVX2 less than glibc's best.
#if VN_QUEUE_AVX2_COPY
// n >= 32. Aligned stores: the first and last 32 bytes unaligned, the rest from the
// destination's first 32-byte boundary on.
__attribute__((target("avx2"))) void copyAvx2(uint8_t* dst, const uint8_t* src, size_t n)
{
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 32));
    size_t i = 32 - (reinterpret_cast<uintptr_t>(dst) & 31);
    for (; i + 128 <= n; i += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 96));
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 64), c);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 96), d);
    }
    for (; i + 32 <= n; i += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), head);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 32), tail);
}
#endif

void copyBytes(uint8_t* dst, const uint8_t* src, size_t n)
{
#if VN_QUEUE_AVX2_COPY
    static const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (n >= 256 && hasAvx2) {
        copyAvx2(dst, src, n);
        return;
    }
#endif
    std::memcpy(dst, src, n);
}

// Whether the frame holds nothing of its own but references to its planes (no side
// data list, metadata, hardware context, opaque or private reference, extra buffer
// list or plane list, custom channel map): then its reference copy is the struct itself with
// new references to those planes, which is what av_frame_ref makes of it.
bool onlyPlaneRefs(const AVFrame* f)
{
    return f->buf[0] && !f->extended_buf && !f->side_data && !f->metadata && !f->hw_frames_ctx && !f->opaque_ref &&
           !f->private_ref && f->extended_data == f->data && f->ch_layout.order != AV_CHANNEL_ORDER_CUSTOM;
}

// A reference copy of `src` into `dst`, which owns nothing; 0 or an FFmpeg error.
int refInto(AVFrame* dst, const AVFrame* src)
{
    if (!onlyPlaneRefs(src)) {
        av_frame_unref(dst);  // back to defaults for av_frame_ref
        return av_frame_ref(dst, src);
    }
    copyBytes(reinterpret_cast<uint8_t*>(dst), reinterpret_cast<const uint8_t*>(src), sizeof(AVFrame));
    dst->extended_data = dst->data;
    for (size_t i = 0; i < std::size(src->buf); ++i) {
        if (src->buf[i] && !(dst->buf[i] = av_buffer_ref(src->buf[i]))) {
            while (i-- > 0) {
                av_buffer_unref(&dst->buf[i]);
            }
            std::fill(std::begin(dst->buf), std::end(dst->buf), nullptr);
            return AVERROR(ENOMEM);
        }
    }
    return 0;
}

// Lets go of what `f` holds. A frame of plane references only keeps its other fields
// (owning nothing, they are overwritten by the next copy); any other is unreferenced.
void releaseFrame(AVFrame* f)
{
    if (onlyPlaneRefs(f)) {
        for (AVBufferRef*& b : f->buf) {
            av_buffer_unref(&b);
        }
    } else {
        av_frame_unref(f);
    }
}
}  // namespace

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
    pushLocked(std::move(item));
}

void VnFFFrameQueue::pushLocked(VnFFFrameItemPtr item)
{
    while (maxCount > 0 && int64_t(queue_.size()) >= maxCount) {
        queue_.pop_front();
    }
    queue_.push_back(std::move(item));
}

void VnFFFrameQueue::pushAndReleaseRetired(VnFFFrameItemPtr item)
{
    // One hold of the lock for the push and for taking out what `pop` put aside, which
    // is let go after it (declared first, so destroyed last).
    std::array<VnFFFrameItemPtr, 4> out;
    bool more = false;
    {
        vn::LockGuard<vn::RecursiveMutex> g(lock_);
        for (VnFFFrameItemPtr& o : out) {
            if (retired_.empty()) {
                break;
            }
            o = std::move(retired_.back());
            retired_.pop_back();
        }
        more = !retired_.empty();
        if (!canceled_) {
            pushLocked(std::move(item));
        }
    }
    if (more) {
        releaseRetired();
    }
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
    // Usually one item waits: one hold of the lock per item, let go outside it.
    while (true) {
        VnFFFrameItemPtr out;
        bool more = false;
        {
            vn::LockGuard<vn::RecursiveMutex> g(lock_);
            if (retired_.empty()) {
                return;
            }
            out = std::move(retired_.back());
            retired_.pop_back();
            more = !retired_.empty();
        }
        out.reset();
        if (!more) {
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

// An item with room for the control block of the shared pointer that holds it, so a
// reused item costs no allocation of its own.
struct SpareSlot {
    VnFFFrameItem item;
    alignas(std::max_align_t) unsigned char control[64];
};

// Spare slots whose frames hold no buffers, shared by every queue. A slot comes back
// when the last holder of its item lets go (and the last weak reference), on whatever
// thread, so a steady stream of frames allocates nothing but the plane references.
// Never destroyed: items may outlive queues.
class SpareItems {
public:
    static SpareItems& instance()
    {
        static SpareItems* spares = new SpareItems;
        return *spares;
    }

    SpareSlot* take()
    {
        {
            vn::LockGuard<vn::Mutex> g(mutex_);
            if (!slots_.empty()) {
                SpareSlot* slot = slots_.back();
                slots_.pop_back();
                return slot;
            }
        }
        auto* slot = new SpareSlot;
        slot->item.frame.reset(av_frame_alloc());
        if (!slot->item.frame) {
            delete slot;
            return nullptr;
        }
        return slot;
    }

    void give(SpareSlot* slot)
    {
        {
            vn::LockGuard<vn::Mutex> g(mutex_);
            if (slots_.size() < kMax) {
                slots_.push_back(slot);
                return;
            }
        }
        delete slot;
    }

private:
    static constexpr size_t kMax = 64;

    SpareItems() { slots_.reserve(kMax); }

    vn::Mutex mutex_;
    std::vector<SpareSlot*> slots_ VN_GUARDED_BY(mutex_);
};

// A few spare slots per thread in front of the shared list: a producer that lets go of
// its items itself takes them back without a lock. Trivially destructible, so usable
// until the thread ends; `closed` once the thread's flush has run.
struct LocalSpares {
    static constexpr int kMax = 8;
    SpareSlot* held[kMax];
    int count;
    bool closed;
};
thread_local LocalSpares localSpares{};

struct LocalSparesFlush {
    ~LocalSparesFlush()
    {
        localSpares.closed = true;
        while (localSpares.count > 0) {
            SpareItems::instance().give(localSpares.held[--localSpares.count]);
        }
    }
};
thread_local LocalSparesFlush localSparesFlush;

SpareSlot* takeSlot()
{
    if (localSpares.count > 0) {
        return localSpares.held[--localSpares.count];
    }
    return SpareItems::instance().take();
}

void giveSlot(SpareSlot* slot)
{
    if (!localSpares.closed && localSpares.count < LocalSpares::kMax) {
        static_cast<void>(&localSparesFlush);  // made on this thread, flushed at its end
        localSpares.held[localSpares.count++] = slot;
        return;
    }
    SpareItems::instance().give(slot);
}

// Lets go of the frame's buffers when the last holder lets go of the item.
struct ReleaseFrame {
    void operator()(VnFFFrameItem* item) const
    {
        releaseFrame(item->frame.get());
        item->pts = 0.0;
        item->duration = 0.0;
    }
};

// Places the control block in the slot and gives the slot back once the block goes.
template <class T> struct SlotAllocator {
    using value_type = T;
    SpareSlot* slot;

    explicit SlotAllocator(SpareSlot* s) : slot(s) {}
    template <class U> SlotAllocator(const SlotAllocator<U>& other) : slot(other.slot) {}

    T* allocate(size_t n)
    {
        static_assert(sizeof(T) <= sizeof(SpareSlot::control) && alignof(T) <= alignof(std::max_align_t));
        if (n != 1) {
            return static_cast<T*>(::operator new(n * sizeof(T)));
        }
        return reinterpret_cast<T*>(slot->control);
    }
    void deallocate(T* p, size_t n)
    {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        giveSlot(slot);
    }
    template <class U> bool operator==(const SlotAllocator<U>& other) const { return slot == other.slot; }
};

}  // namespace

VnFFFrameItemPtr VnFFFrameQueue::makeItem(const AVFrame* frame) const
{
    SpareSlot* slot = takeSlot();
    if (!slot) {
        return nullptr;
    }
    // The same reference copy as a clone: shared buffers, or a copy of unshared ones.
    if (refInto(slot->item.frame.get(), frame) < 0) {
        releaseFrame(slot->item.frame.get());
        giveSlot(slot);
        return nullptr;
    }
    VnFFFrameItemPtr item(&slot->item, ReleaseFrame{}, SlotAllocator<VnFFFrameItem>(slot));
    if (frame->pts != AV_NOPTS_VALUE) {
        item->pts = double(frame->pts) * streamTimeBase;
    }
    return item;
}

void VnFFAudioFrameQueue::enQueue(const AVFrame* frame)
{
    enQueueLasting(frame,
                   [](const AVFrame* f) { return f->sample_rate > 0 ? double(f->nb_samples) / f->sample_rate : 0.0; });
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
            copyBytes(dst[p], f->extended_data[p] + read, size_t(k));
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
    enQueueLasting(frame, [this](const AVFrame*) { return averageDuration; });
}

double VnFFVideoFrameQueue::clock() const
{
    if (VnFFFrameItemPtr head = peek()) {
        return head->pts;
    }
    VnFFFrameItemPtr last = peekLast();
    return last ? last->pts : 0.0;
}
