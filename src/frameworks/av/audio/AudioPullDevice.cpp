/*
 * Moves PCM bytes from a writer to a pulling audio sink through a ring buffer, and asks for more
 * audio as the sink consumes it. readData() first returns silence until the watermark is reached,
 * then reads the ring and pads a short read with zeros; on an empty ring it returns 0 and sends
 * catch-up requests. The writer and the reader each advance only their own position, while clear()
 * and resize() shut both out through a flag in users_. mutex_ serves only the wait for space.
 */
#include "AudioPullDevice.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
constexpr unsigned kResetBit = 1u << 31;
}

AudioPullBuffer::AudioPullBuffer(size_t capacity) : storage_(capacity, 0), capacity_(capacity) {}

// Counts itself in before testing the flag. Testing first would let a reset start between the test
// and the increment and change the ring during the copy.
bool AudioPullBuffer::enter() const
{
    if (users_.fetch_add(1, std::memory_order_acq_rel) & kResetBit) {
        leave();
        return false;
    }
    return true;
}

void AudioPullBuffer::leave() const
{
    users_.fetch_sub(1, std::memory_order_acq_rel);
}

template <typename F> void AudioPullBuffer::exclusive(F&& f)
{
    std::lock_guard<std::mutex> resetLock(resetMutex_);
    // The flag goes up before the wait, so new arrivals back out and the count can drain to zero;
    // resetMutex_ keeps two resets from sharing the one flag.
    users_.fetch_or(kResetBit, std::memory_order_acq_rel);
    // Reads and writes copy at most two spans; wait for the one in progress.
    while ((users_.load(std::memory_order_acquire) & ~kResetBit) != 0)
        std::this_thread::yield();
    f();
    users_.fetch_and(~kResetBit, std::memory_order_acq_rel);
}

size_t AudioPullBuffer::available() const
{
    const size_t cap = capacity();
    if (cap == 0)
        return 0;
    // Wrapped distance: with cap 8, read position 6 and write position 2, (2 + 8 - 6) % 8 = 4
    // bytes are used.
    return usedOf(readPos_.load(std::memory_order_acquire), writePos_.load(std::memory_order_acquire), cap);
}

size_t AudioPullBuffer::freeSpace() const
{
    const size_t cap = capacity();
    // One byte stays unused, because equal positions mean empty; a ring of 8 holds at most 7
    // bytes.
    return cap == 0 ? 0 : cap - 1 - available();
}

void AudioPullBuffer::copyIn(size_t w, const void* src, size_t n, size_t cap)
{
    // Splits at the end of storage: with cap 8, w 6 and n 4, two bytes go to offset 6 and two to
    // offset 0, and the position becomes 2. The release store comes after the copies, so a reader
    // that sees the new position also sees the bytes.
    const size_t first = std::min(n, cap - w);
    std::memcpy(storage_.data() + w, src, first);
    std::memcpy(storage_.data(), static_cast<const unsigned char*>(src) + first, n - first);
    writePos_.store((w + n) % cap, std::memory_order_release);
}

size_t AudioPullBuffer::write(const void* src, size_t n)
{
    if (!src || n == 0 || !enter())
        return 0;
    size_t done = 0;
    const size_t cap = capacity();
    if (cap > 0 && freeSpace() >= n) {
        copyIn(writePos_.load(std::memory_order_relaxed), src, n, cap);
        done = n;
    }
    leave();
    return done;
}

size_t AudioPullBuffer::writeBlocking(const void* src, size_t n, int timeoutMs)
{
    if (!src || n == 0)
        return 0;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (freeSpace() >= n) {
            // Can still return 0 while a reset holds the ring; clear() and resize() notify once
            // they finish, so the wait below covers that case too. Notifications are sent under
            // mutex_, so none can slip in between the check and the wait.
            const size_t done = write(src, n);
            if (done == n)
                return done;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        if (spaceCv_.wait_until(lock, deadline) == std::cv_status::timeout)
            return 0;
    }
}

size_t AudioPullBuffer::read(void* dst, size_t n)
{
    if (!dst || n == 0 || !enter())
        return 0;
    const size_t cap = capacity();
    size_t m = 0;
    if (cap > 0) {
        const size_t r = readPos_.load(std::memory_order_relaxed);
        const size_t used = usedOf(r, writePos_.load(std::memory_order_acquire), cap);
        m = std::min(used, n);
        if (m > 0) {
            const size_t first = std::min(m, cap - r);
            std::memcpy(dst, storage_.data() + r, first);
            std::memcpy(static_cast<unsigned char*>(dst) + first, storage_.data(), m - first);
            readPos_.store((r + m) % cap, std::memory_order_release);
        }
    }
    leave();
    if (m > 0)
        notifySpaceAvailable();
    return m;
}

void AudioPullBuffer::notifySpaceAvailable()
{
    std::lock_guard<std::mutex> lock(mutex_);
    spaceCv_.notify_one();
}

void AudioPullBuffer::clear()
{
    exclusive([this] {
        readPos_.store(0, std::memory_order_release);
        writePos_.store(0, std::memory_order_release);
    });
    notifySpaceAvailable();
}

void AudioPullBuffer::resize(size_t newCapacity)
{
    exclusive([this, newCapacity] {
        readPos_.store(0, std::memory_order_release);
        writePos_.store(0, std::memory_order_release);
        if (newCapacity != capacity_.load(std::memory_order_relaxed)) {
            storage_.resize(newCapacity, 0);
            capacity_.store(newCapacity, std::memory_order_release);
        }
    });
    notifySpaceAvailable();
}

AudioPullDevice::AudioPullDevice(AudioPullBuffer* buffer, QObject* parent) : QIODevice(parent), buffer_(buffer) {}

AudioPullDevice::~AudioPullDevice()
{
    QIODevice::close();
    request_ = nullptr;
    std::atomic_store(&sourceRequest_, std::shared_ptr<std::function<void()>>());
}

void AudioPullDevice::setRequestCallback(std::function<void()> cb)
{
    request_ = std::move(cb);
}

void AudioPullDevice::setSourceRequestCallback(std::function<void()> cb)
{
    auto next = cb ? std::make_shared<std::function<void()>>(std::move(cb)) : nullptr;
    auto previous = std::atomic_exchange(&sourceRequest_, std::move(next));
    previous.reset();
}

void AudioPullDevice::requestSourceForBytes(size_t bytes)
{
    // The local shared_ptr keeps the callback alive through the loop even if
    // setSourceRequestCallback() swaps it meanwhile.
    const auto cb = std::atomic_load(&sourceRequest_);
    if (!cb || frameSize_ == 0)
        return;
    sourceAcc_ += bytes;
    while (sourceAcc_ >= frameSize_) {
        sourceAcc_ -= frameSize_;
        (*cb)();
    }
}

void AudioPullDevice::setFrameSize(size_t bytes)
{
    frameSize_ = bytes;
    requestAcc_ = 0;
    sourceAcc_ = 0;
}

void AudioPullDevice::setWatermark(size_t bytes)
{
    watermark_ = bytes;
    buffering_ = true;
    qInfo() << "[AudioPullDevice] Watermark set to" << bytes << "bytes, entering buffering state";
}

void AudioPullDevice::resetToBuffering()
{
    buffering_ = true;
}

bool AudioPullDevice::open(OpenMode mode)
{
    if (mode != QIODevice::ReadOnly) {
        qWarning() << "AudioPullDevice only supports ReadOnly mode";
        return false;
    }
    if (!buffer_) {
        qWarning() << "AudioPullDevice: buffer is null";
        return false;
    }
    return QIODevice::open(mode);
}

void AudioPullDevice::close()
{
    QIODevice::close();
}

qint64 AudioPullDevice::bytesAvailable() const
{
    if (!buffer_)
        return 0;
    // Until three empty reads have been counted, the full capacity is reported however little is
    // buffered, so a sink that checks this goes on pulling and readData() can pad or request.
    if (emptyReads_.load() >= 3)
        return QIODevice::bytesAvailable();
    return qint64(buffer_->capacity()) + QIODevice::bytesAvailable();
}

qint64 AudioPullDevice::readData(char* data, qint64 maxSize)
{
    if (maxSize <= 0 || !data || !buffer_)
        return 0;
    const auto size = size_t(maxSize);
    // A watermark of 0 skips buffering altogether.
    if (buffering_ && watermark_ != 0) {
        const size_t avail = buffer_->available();
        if (avail < watermark_) {
            std::memset(data, 0, size);
            // Silence takes nothing out of the ring, so a frame is requested only if it would
            // still fit.
            if (frameSize_ != 0 && request_ && buffer_->freeSpace() >= frameSize_)
                request_();
            requestSourceForBytes(size);
            return maxSize;
        }
        buffering_ = false;
        qWarning() << "[AudioPullDevice] Watermark reached, buffered:" << avail << "bytes, start playing";
    }
    const size_t got = buffer_->read(data, size);
    if (got > 0)
        emptyReads_.store(0);
    if (got == 0) {
        const size_t n = emptyReads_.fetch_add(1) + 1;
        if (!request_ || frameSize_ == 0)
            return 0;
        // Rounds up: 1000 bytes wanted with 480-byte frames gives 1479 / 480 = 3 requests.
        const size_t k = (size + frameSize_ - 1) / frameSize_;
        for (size_t i = 0; i < k; ++i)
            request_();
        if (n <= 3)
            qWarning() << "[AudioPullDevice] Empty read #" << n << "| catch-up:" << k << "frames"
                       << "| maxSize:" << maxSize << "| available:" << buffer_->available()
                       << "| watermark:" << watermark_;
        return 0;
    }
    if (got < size)
        std::memset(data + got, 0, size - got);
    if (frameSize_ != 0 && request_) {
        // Counts the bytes asked for, padding included, and carries the remainder: size 1000 with
        // 480-byte frames sends two requests and keeps 40 for the next call.
        requestAcc_ += size;
        while (requestAcc_ >= frameSize_) {
            requestAcc_ -= frameSize_;
            request_();
        }
    }
    requestSourceForBytes(size);
    return maxSize;
}
