#pragma once

#include "VnInstalled.h"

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
#include <utility>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// A log callback behind its own lock, which print holds while calling it.
class FramePoolLog {
public:
    void set(std::function<void(const std::string&)> cb)
    {
        std::lock_guard lock(mutex_);
        log_ = std::move(cb);
    }
    void print(const std::string& message)
    {
        std::lock_guard lock(mutex_);
        if (log_)
            log_(message);
    }

private:
    std::mutex mutex_;
    std::function<void(const std::string&)> log_;
};

// Backing images of one video source. A handed-out frame is an ordinary
// reference-counted AVFrame whose one buffer covers a backing image; when its last
// reference goes the image comes back (or is freed when the pool was reset or is gone).
// Images are made on demand at the size asked for, up to `count` of them and never
// larger than width x height; trim() frees the free ones that recent use did not need.
// Any thread.
class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    FramePool(int width, int height, AVPixelFormat format, int count);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Null when all `count` images are out, the request is larger than width x height,
    // or allocation fails. A free image too small for the request is replaced.
    AVFrame* getFrame(int w, int h);
    void returnFrame(AVFrame* frame);
    // New generation: images out now are freed when they come back; the free ones stay.
    void reset();
    // Frees free images beyond the most that were out at once since the last trim, plus
    // one spare; returns how many were freed.
    int trim();
    int freeCount() const;
    int inUseCount() const;
    int capacity() const { return capacity_; }
    // Images of the current generation (free or out), and the bytes of every image the
    // pool has made and not yet freed (stale ones still out included).
    int allocatedCount() const;
    int64_t allocatedBytes() const;
    std::chrono::steady_clock::time_point lastAccessTime() const { return lastAccess_.load(); }
    void updateLastAccessTime();

    AVFrame* createBackingFrame(int w, int h, AVPixelFormat format);

    void registerLogCallback(std::function<void(const std::string&)> cb);
    void unregisterLogCallback();
    void printLog(const std::string& message);

    // Used by the buffer's free function.
    void recycleOrFreeFrame(uint64_t generation, AVFrame* backing);
    static void freeBackingFrame(AVFrame* backing);
    static int64_t imageBytes(const AVFrame* backing);

    // For tests: the time source of the last-access stamp.
    using Now = std::chrono::steady_clock::time_point (*)();
    static void setNowForTest(Now now);
    static std::chrono::steady_clock::time_point now();

private:
    static bool fits(int imageWidth, int imageHeight, int w, int h);
    void freeImageLocked(AVFrame* backing);

    const int width_;
    const int height_;
    const int capacity_;
    const AVPixelFormat format_;
    std::deque<AVFrame*> free_;
    mutable std::mutex mutex_;
    std::atomic<std::chrono::steady_clock::time_point> lastAccess_;
    uint64_t generation_ = 1;
    int allocated_ = 0;  // guarded by mutex_
    int peakInUse_ = 0;  // guarded by mutex_, since the last trim
    int64_t bytes_ = 0;  // guarded by mutex_
    FramePoolLog log_;
};

// One FramePool per source index, created on first use (YUV420P, at most 16 images of
// at most 3840 x 3840, each made at the size the source asks for), reset when a source
// closes, trimmed at every cleanup pass and dropped after 10 s without a request. Pooled
// vn::Frames come back through the hook the process's manager installs. The process's is
// never destroyed: capture threads a timed-out media shutdown leaves running still take
// and give back frames until the process ends.
class FramePoolManager {
public:
    static constexpr int kPoolWidth = 3840;
    static constexpr int kPoolHeight = 3840;
    static constexpr int kPoolImages = 16;

    // The process's manager: the one the start-up installed (made on the first call when
    // make-on-first-use is on).
    static FramePoolManager* instance();
    // Where the start-up installs the process's.
    static vn::Installed<FramePoolManager>& installed();
    // The process's: cleanup every 10 s, pooled frames coming back through it. Installed
    // and kept for the process: it installs the frames' way back, which never leaves.
    static FramePoolManager* createForProcess();

    AVFrame* getFrame(uint32_t index, int w, int h);
    void returnFrame(uint32_t index, AVFrame* frame);
    void reset(uint32_t index);
    // Drops the index's pool now: its free images are freed at once, the ones out when
    // they come back (for a source whose frames only its outputs take, at their stop).
    void release(uint32_t index);
    int inUseCount(uint32_t index) const;
    int capacity(uint32_t index) const;
    // -1 when the index has no pool.
    int allocatedCount(uint32_t index) const;
    int64_t allocatedBytes(uint32_t index) const;
    std::string dumpUsage() const;
    void registerLogCallback(const std::function<void(const std::string&)>& cb);
    void printLog(const std::string& message);

    // Erases every pool idle for the idle time or longer and trims the others (the
    // cleanup thread's pass).
    void cleanupUnusedPools();

    // For tests: a manager of its own with the cleanup period and idle time given
    // (0: no cleanup thread).
    static std::unique_ptr<FramePoolManager> createForTest(std::chrono::milliseconds period,
                                                           std::chrono::milliseconds idle);
    ~FramePoolManager();

private:
    FramePoolManager(std::chrono::milliseconds period, std::chrono::milliseconds idle);
    // read(pool) of the index's pool, under the pools' lock; -1 when the index has none.
    template <class Read> auto readPool(uint32_t index, Read&& read) const;
    void cleanupLoop();

    std::map<uint32_t, std::shared_ptr<FramePool>> indexFramePoolMap_;
    mutable std::mutex poolsMutex_;
    std::atomic<bool> destroyed_{false};
    FramePoolLog log_;
    const std::chrono::milliseconds period_;
    const std::chrono::milliseconds idle_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::thread cleanup_;
};
