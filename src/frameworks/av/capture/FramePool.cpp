#include "FramePool.h"

#include "VnFrame.h"
#include "VnMediaTool.h"
#include "VnThreadName.h"

#include <algorithm>
#include <cassert>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

namespace {

std::atomic<FramePool::Now> g_now{nullptr};

// Owned by a handed-out frame's buffer reference.
struct Release {
    std::weak_ptr<FramePool> pool;
    uint64_t generation;
    AVFrame* backing;
};

void releaseBuffer(void* opaque, uint8_t*)
{
    auto* r = static_cast<Release*>(opaque);
    if (auto pool = r->pool.lock())
        pool->recycleOrFreeFrame(r->generation, r->backing);
    else
        FramePool::freeBackingFrame(r->backing);
    delete r;
}

void returnPooled(uint32_t index, AVFrame* frame)
{
    // Once the pools are taken down, a frame a late holder gives back is only freed.
    if (FramePoolManager* m = FramePoolManager::instance()) {
        m->returnFrame(index, frame);
        return;
    }
    av_frame_free(&frame);
}

constinit vn::Installed<FramePoolManager> g_installed{"FramePoolManager", &FramePoolManager::createForProcess};

}  // namespace

// --- FramePool ------------------------------------------------------------------------

std::chrono::steady_clock::time_point FramePool::now()
{
    if (const Now n = g_now.load())
        return n();
    return std::chrono::steady_clock::now();
}

void FramePool::setNowForTest(Now now)
{
    g_now.store(now);
}

FramePool::FramePool(int width, int height, AVPixelFormat format, int count)
    : width_(width), height_(height), capacity_(count), format_(format), lastAccess_(now())
{}

FramePool::~FramePool()
{
    std::lock_guard lock(mutex_);
    for (AVFrame* f : free_)
        freeBackingFrame(f);
    free_.clear();
}

int64_t FramePool::imageBytes(const AVFrame* backing)
{
    return av_image_get_buffer_size(static_cast<AVPixelFormat>(backing->format), backing->width, backing->height, 1);
}

// Odd widths get a chroma line of half the width rounded up, so rows never overlap.
bool FramePool::fits(int imageWidth, int imageHeight, int w, int h)
{
    const int64_t chromaLine = (w + 1) / 2;
    const int64_t chromaRows = (h + 1) / 2;
    const int64_t imageChroma = static_cast<int64_t>((imageWidth + 1) / 2) * ((imageHeight + 1) / 2);
    return static_cast<int64_t>(w) * h <= static_cast<int64_t>(imageWidth) * imageHeight &&
           chromaLine * chromaRows <= imageChroma;
}

void FramePool::freeImageLocked(AVFrame* backing)
{
    bytes_ -= imageBytes(backing);
    freeBackingFrame(backing);
}

AVFrame* FramePool::createBackingFrame(int w, int h, AVPixelFormat format)
{
    return VnVideoConvert::i420New(w, h, format);
}

void FramePool::freeBackingFrame(AVFrame* backing)
{
    VnVideoConvert::i420Free(backing);
}

void FramePool::updateLastAccessTime()
{
    lastAccess_ = now();
}

AVFrame* FramePool::getFrame(int w, int h)
{
    updateLastAccessTime();
    if (w < 1 || h < 1)
        return nullptr;
    if (!fits(width_, height_, w, h))
        return nullptr;  // larger than any image of this pool may be
    const int chromaLine = (w + 1) / 2;

    AVFrame* backing = nullptr;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (fits((*it)->width, (*it)->height, w, h)) {
                backing = *it;
                free_.erase(it);
                break;
            }
        }
        if (!backing) {
            // Every free image is too small: one makes room for an image of this size.
            if (allocated_ >= capacity_ && !free_.empty()) {
                freeImageLocked(free_.front());
                free_.pop_front();
                --allocated_;
            }
            if (allocated_ >= capacity_)
                return nullptr;
            backing = createBackingFrame(w, h, format_);
            if (!backing)
                return nullptr;
            ++allocated_;
            bytes_ += imageBytes(backing);
        }
        peakInUse_ = std::max(peakInUse_, allocated_ - static_cast<int>(free_.size()));
        generation = generation_;
    }
    AVFrame* frame = av_frame_alloc();
    auto* release = frame ? new Release{weak_from_this(), generation, backing} : nullptr;
    AVBufferRef* buf = release ? av_buffer_create(backing->data[0], static_cast<size_t>(imageBytes(backing)),
                                                  releaseBuffer, release, 0)
                               : nullptr;
    if (!buf) {
        delete release;
        av_frame_free(&frame);
        std::lock_guard lock(mutex_);
        free_.push_back(backing);
        return nullptr;
    }
    frame->width = w;
    frame->height = h;
    frame->format = format_;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
        frame->data[i] = backing->data[i];
    frame->linesize[0] = w;
    frame->linesize[1] = chromaLine;
    frame->linesize[2] = chromaLine;
    frame->buf[0] = buf;
    return frame;
}

void FramePool::returnFrame(AVFrame* frame)
{
    av_frame_free(&frame);
}

void FramePool::recycleOrFreeFrame(uint64_t generation, AVFrame* backing)
{
    std::lock_guard lock(mutex_);
    if (generation != generation_)
        freeImageLocked(backing);
    else
        free_.push_back(backing);
}

void FramePool::reset()
{
    std::lock_guard lock(mutex_);
    ++generation_;
    allocated_ = static_cast<int>(free_.size());
    peakInUse_ = 0;
}

int FramePool::trim()
{
    std::lock_guard lock(mutex_);
    const int inUse = allocated_ - static_cast<int>(free_.size());
    const int keep = std::max(peakInUse_, inUse) + 1;
    int freed = 0;
    while (allocated_ > keep && !free_.empty()) {
        freeImageLocked(free_.back());
        free_.pop_back();
        --allocated_;
        ++freed;
    }
    peakInUse_ = inUse;
    return freed;
}

int FramePool::freeCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(free_.size());
}

int FramePool::inUseCount() const
{
    std::lock_guard lock(mutex_);
    return allocated_ - static_cast<int>(free_.size());
}

int FramePool::allocatedCount() const
{
    std::lock_guard lock(mutex_);
    return allocated_;
}

int64_t FramePool::allocatedBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

void FramePool::registerLogCallback(std::function<void(const std::string&)> cb)
{
    log_.set(std::move(cb));
}

void FramePool::unregisterLogCallback()
{
    log_.set(nullptr);
}

void FramePool::printLog(const std::string& message)
{
    log_.print(message);
}

// --- FramePoolManager -----------------------------------------------------------------

FramePoolManager* FramePoolManager::instance()
{
    FramePoolManager* manager = g_installed.get();
    assert(manager);
    return manager;
}

vn::Installed<FramePoolManager>& FramePoolManager::installed()
{
    return g_installed;
}

FramePoolManager* FramePoolManager::createForProcess()
{
    auto* m = new FramePoolManager(std::chrono::seconds(10), std::chrono::seconds(10));
    vn::setFramePoolReturn(&returnPooled);
    return m;
}

std::unique_ptr<FramePoolManager> FramePoolManager::createForTest(std::chrono::milliseconds period,
                                                                  std::chrono::milliseconds idle)
{
    return std::unique_ptr<FramePoolManager>(new FramePoolManager(period, idle));
}

FramePoolManager::FramePoolManager(std::chrono::milliseconds period, std::chrono::milliseconds idle)
    : period_(period), idle_(idle)
{
    if (period_.count() > 0) {
        cleanup_ = std::thread([this] { cleanupLoop(); });
        printLog("[Thread] startCleanupThread started");
    }
}

FramePoolManager::~FramePoolManager()
{
    {
        std::lock_guard lock(wakeMutex_);
        destroyed_ = true;
    }
    wake_.notify_all();
    if (cleanup_.joinable())
        cleanup_.join();
}

void FramePoolManager::cleanupLoop()
{
    vnSetThreadName("[AV][FramePool cleanup]");
    for (;;) {
        {
            std::unique_lock lock(wakeMutex_);
            wake_.wait_for(lock, period_, [this] { return destroyed_.load(); });
        }
        if (destroyed_)
            break;
        cleanupUnusedPools();
    }
    printLog("[Thread] startCleanupThread stopped");
}

void FramePoolManager::cleanupUnusedPools()
{
    const auto now = FramePool::now();
    bool released = false;
    {
        std::lock_guard lock(poolsMutex_);
        for (auto it = indexFramePoolMap_.begin(); it != indexFramePoolMap_.end();) {
            if (now - it->second->lastAccessTime() >= idle_) {
                it = indexFramePoolMap_.erase(it);
                released = true;
            } else {
                released = it->second->trim() > 0 || released;
                ++it;
            }
        }
    }
#if defined(__GLIBC__)
    // The allocator keeps freed images (and what a finished recording released meanwhile)
    // in its free lists; give those pages back to the system once the pools shrank.
    if (released)
        malloc_trim(0);
#endif
}

AVFrame* FramePoolManager::getFrame(uint32_t index, int w, int h)
{
    if (h < 1 || w < 1 || index == 0 || destroyed_)
        return nullptr;
    std::lock_guard lock(poolsMutex_);
    auto& pool = indexFramePoolMap_[index];
    if (!pool) {
        pool = std::make_shared<FramePool>(kPoolWidth, kPoolHeight, AV_PIX_FMT_YUV420P, kPoolImages);
        pool->registerLogCallback([this](const std::string& m) { printLog(m); });
        printLog("[FramePool] Allocated frame for <unique-index> " + std::to_string(index));
    }
    return pool->getFrame(w, h);
}

void FramePoolManager::returnFrame(uint32_t index, AVFrame* frame)
{
    if (index == 0) {
        printLog("[FramePool] index < 1 " + std::to_string(index));
        return;
    }
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        printLog("[FramePool] !frame || frame->width <= 0 || frame->height <= 0 " + std::to_string(index));
        if (!frame)
            printLog("FramePoolManager::returnFrame frame nullptr");
        else
            printLog("FramePoolManager::returnFrame w,h:" + std::to_string(frame->width) + " " +
                     std::to_string(frame->height));
        return;
    }
    if (destroyed_)
        return;
    std::shared_ptr<FramePool> pool;
    {
        std::lock_guard lock(poolsMutex_);
        if (const auto it = indexFramePoolMap_.find(index); it != indexFramePoolMap_.end())
            pool = it->second;
    }
    if (!pool)
        printLog("[FramePool] pool for index not found, freeing frame directly " + std::to_string(index));
    // Held while the buffer is released, so the image finds its pool alive.
    av_frame_free(&frame);
}

void FramePoolManager::reset(uint32_t index)
{
    if (index == 0 || destroyed_)
        return;
    std::shared_ptr<FramePool> pool;
    {
        std::lock_guard lock(poolsMutex_);
        if (indexFramePoolMap_.empty())
            return;
        const auto it = indexFramePoolMap_.find(index);
        if (it == indexFramePoolMap_.end()) {
            printLog("[FramePool] indexFramePoolMap_.find(index) failed " + std::to_string(index));
            return;
        }
        pool = it->second;
    }
    pool->reset();
}

void FramePoolManager::release(uint32_t index)
{
    if (index == 0 || destroyed_)
        return;
    std::shared_ptr<FramePool> pool;
    {
        std::lock_guard lock(poolsMutex_);
        const auto it = indexFramePoolMap_.find(index);
        if (it == indexFramePoolMap_.end())
            return;
        pool = std::move(it->second);
        indexFramePoolMap_.erase(it);
    }
    pool.reset();
#if defined(__GLIBC__)
    // As after the cleanup pass: the freed images sit in the allocator's free lists.
    malloc_trim(0);
#endif
}

template <class Read> auto FramePoolManager::readPool(uint32_t index, Read&& read) const
{
    std::lock_guard lock(poolsMutex_);
    const auto it = indexFramePoolMap_.find(index);
    return it == indexFramePoolMap_.end() ? -1 : read(*it->second);
}

int FramePoolManager::inUseCount(uint32_t index) const
{
    if (index == 0 || destroyed_)
        return -1;
    return readPool(index, [](const FramePool& pool) { return pool.inUseCount(); });
}

int FramePoolManager::capacity(uint32_t index) const
{
    if (index == 0 || destroyed_)
        return -1;
    return readPool(index, [](const FramePool& pool) { return pool.capacity(); });
}

int FramePoolManager::allocatedCount(uint32_t index) const
{
    return readPool(index, [](const FramePool& pool) { return pool.allocatedCount(); });
}

int64_t FramePoolManager::allocatedBytes(uint32_t index) const
{
    return readPool(index, [](const FramePool& pool) { return pool.allocatedBytes(); });
}

std::string FramePoolManager::dumpUsage() const
{
    if (destroyed_)
        return "destructed";
    std::lock_guard lock(poolsMutex_);
    if (indexFramePoolMap_.empty())
        return "none";
    std::string out;
    for (const auto& [index, pool] : indexFramePoolMap_) {
        if (!out.empty())
            out += ' ';
        out +=
            std::to_string(index) + ":" + std::to_string(pool->inUseCount()) + "/" + std::to_string(pool->capacity());
    }
    return out;
}

void FramePoolManager::registerLogCallback(const std::function<void(const std::string&)>& cb)
{
    log_.set(cb);
}

void FramePoolManager::printLog(const std::string& message)
{
    log_.print(message);
}
