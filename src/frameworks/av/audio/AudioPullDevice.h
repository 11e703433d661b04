#pragma once

// The monitor's byte ring (one writer, one reader, no lock on the data path) and the
// read-only QIODevice a QAudioSink pulls from: watermark buffering, silence padding,
// one request per frame consumed and catch-up requests after empty reads.

#include <QIODevice>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AudioPullBuffer {
public:
    explicit AudioPullBuffer(size_t capacity);
    AudioPullBuffer(const AudioPullBuffer&) = delete;
    AudioPullBuffer& operator=(const AudioPullBuffer&) = delete;

    // All or nothing; 0 when there is not room for n bytes.
    size_t write(const void* src, size_t n);
    // Waits up to timeoutMs for room for n bytes; 0 on timeout.
    size_t writeBlocking(const void* src, size_t n, int timeoutMs);
    size_t read(void* dst, size_t n);
    size_t available() const;
    size_t freeSpace() const;
    size_t capacity() const { return capacity_.load(std::memory_order_acquire); }
    void notifySpaceAvailable();
    // Both may run while the other side reads or writes: a running read or write
    // finishes on the old ring first, later ones see the reset ring.
    void clear();
    void resize(size_t newCapacity);

private:
    // Entry to a read or write; false while a reset is in progress.
    bool enter() const;
    void leave() const;
    template <typename F> void exclusive(F&& f);
    size_t usedOf(size_t r, size_t w, size_t cap) const { return (w + cap - r) % cap; }
    void copyIn(size_t w, const void* src, size_t n, size_t cap);

    std::vector<unsigned char> storage_;
    std::atomic<size_t> capacity_;
    std::atomic<size_t> readPos_{0};
    std::atomic<size_t> writePos_{0};
    // Low bits: reads and writes in progress; kResetBit: a reset holds the ring.
    mutable std::atomic<unsigned> users_{0};
    std::mutex resetMutex_;
    std::mutex mutex_;
    std::condition_variable spaceCv_;
};

class AudioPullDevice : public QIODevice {
public:
    AudioPullDevice(AudioPullBuffer* buffer, QObject* parent = nullptr);
    ~AudioPullDevice() override;

    void setRequestCallback(std::function<void()> cb);
    void setSourceRequestCallback(std::function<void()> cb);
    void requestSourceForBytes(size_t bytes);
    void setFrameSize(size_t bytes);
    void setWatermark(size_t bytes);
    void resetToBuffering();
    void resetEmptyReadCount() { emptyReads_.store(0); }
    size_t emptyReadCount() const { return emptyReads_.load(); }
    bool isBuffering() const { return buffering_.load(); }
    size_t requestAccumulator() const { return requestAcc_; }

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return 0; }

    AudioPullBuffer* buffer_ = nullptr;

private:
    std::function<void()> request_;
    std::shared_ptr<std::function<void()>> sourceRequest_;
    size_t frameSize_ = 0;
    size_t requestAcc_ = 0;
    size_t sourceAcc_ = 0;
    size_t watermark_ = 0;
    std::atomic<bool> buffering_{true};  // also read by the mixer's threads
    std::atomic<size_t> emptyReads_{0};
};
