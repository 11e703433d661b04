#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// Pre-allocated backing images of one video source. A handed-out frame is an ordinary
// reference-counted AVFrame whose one buffer covers a backing image; when its last
// reference goes the image comes back (or is freed when the pool was reset or is gone).
// Any thread.
class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    FramePool(int width, int height, AVPixelFormat format, int count);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Null when no image is free, the request does not fit an image, or allocation fails.
    AVFrame* getFrame(int w, int h);
    void returnFrame(AVFrame* frame);
    // New generation: images out now are freed when they come back; the free list is
    // refilled to the capacity.
    void reset();
    int freeCount() const;
    int inUseCount() const;
    int capacity() const { return capacity_; }
    std::chrono::steady_clock::time_point lastAccessTime() const { return lastAccess_.load(); }
    void updateLastAccessTime();

    AVFrame* createBackingFrame(int w, int h, AVPixelFormat format);

    void registerLogCallback(std::function<void(const std::string&)> cb);
    void unregisterLogCallback();
    void printLog(const std::string& message);

    // Used by the buffer's free function.
    void recycleOrFreeFrame(uint64_t generation, AVFrame* backing);
    static void freeBackingFrame(AVFrame* backing);

    // For tests: the time source of the last-access stamp.
    using Now = std::chrono::steady_clock::time_point (*)();
    static void setNowForTest(Now now);
    static std::chrono::steady_clock::time_point now();

private:
    const int width_;
    const int height_;
    const int capacity_;
    const AVPixelFormat format_;
    const int64_t bufferSize_;
    std::deque<AVFrame*> free_;
    mutable std::mutex mutex_;
    std::atomic<std::chrono::steady_clock::time_point> lastAccess_;
    uint64_t generation_ = 1;
    std::mutex logMutex_;
    std::function<void(const std::string&)> log_;
};

// One FramePool per source index, created on first use (3840 x 3840 YUV420P, 16
// images), reset when a source closes, dropped after 10 s without a request. Pooled
// vn::Frames come back through the hook this installs. Never destroyed.
class FramePoolManager {
public:
    static constexpr int kPoolWidth = 3840;
    static constexpr int kPoolHeight = 3840;
    static constexpr int kPoolImages = 16;

    static FramePoolManager* instance();

    AVFrame* getFrame(uint32_t index, int w, int h);
    void returnFrame(uint32_t index, AVFrame* frame);
    void reset(uint32_t index);
    int inUseCount(uint32_t index) const;
    int capacity(uint32_t index) const;
    std::string dumpUsage() const;
    void registerLogCallback(const std::function<void(const std::string&)>& cb);
    void printLog(const std::string& message);

    // Erases every pool idle for the idle time or longer (the cleanup thread's pass).
    void cleanupUnusedPools();

    // For tests: a manager of its own with the cleanup period and idle time given
    // (0: no cleanup thread).
    static std::unique_ptr<FramePoolManager> createForTest(std::chrono::milliseconds period,
                                                           std::chrono::milliseconds idle);
    ~FramePoolManager();

private:
    FramePoolManager(std::chrono::milliseconds period, std::chrono::milliseconds idle);
    void cleanupLoop();

    std::map<uint32_t, std::shared_ptr<FramePool>> indexFramePoolMap_;
    mutable std::mutex poolsMutex_;
    std::atomic<bool> destroyed_{false};
    std::mutex logMutex_;
    std::function<void(const std::string&)> log_;
    const std::chrono::milliseconds period_;
    const std::chrono::milliseconds idle_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::thread cleanup_;
};
