#include "VirtualAudioManager.h"

#include "VnTsanPostedCall.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

bool onGuiThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs fn on the GUI thread and returns once it ran, or once the GUI thread dropped it
// (an application going away). A standard wait, so thread checkers see the hand-over.
// Once the application is closing its event loop no longer runs: fn then runs here, so
// a caller on a pool thread never holds up the application's wait for its pool.
void runOnGuiThreadAndWait(std::function<void()> fn)
{
    struct Waiter {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    // Tells the waiter when the posted call is gone, run or not.
    struct Notifier {
        explicit Notifier(std::shared_ptr<Waiter> w) : waiter(std::move(w)) {}
        ~Notifier()
        {
            {
                std::lock_guard<std::mutex> lock(waiter->mutex);
                waiter->done = true;
            }
            waiter->cv.notify_all();
        }
        std::shared_ptr<Waiter> waiter;
    };
    auto waiter = std::make_shared<Waiter>();
    // Whoever claims it first runs fn: the GUI thread, or this one at closing.
    auto call = std::make_shared<std::function<void()>>(std::move(fn));
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    auto* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown()) {
        (*call)();
        return;
    }
    {
        auto notifier = std::make_shared<Notifier>(waiter);
        QMetaObject::invokeMethod(app, vn::tsanPosted([call, claimed, notifier] {
                                      if (!claimed->exchange(true))
                                          (*call)();
                                  }),
                                  Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> lock(waiter->mutex);
    while (!waiter->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return waiter->done; })) {
        if (QCoreApplication::closingDown() && !claimed->exchange(true)) {
            lock.unlock();
            (*call)();
            return;
        }
    }
}

}  // namespace

VirtualAudioManager& VirtualAudioManager::shared()
{
    static VirtualAudioManager manager;
    return manager;
}

VirtualAudioManager::VirtualAudioManager()
{
    audioFrameQueue_.maxCount = 8;
}

VirtualAudioManager::~VirtualAudioManager()
{
    isRunning_.store(false);
    audioRender_.reset();
}

void VirtualAudioManager::startAudio()
{
    isRunning_.store(true);
    auto run = [this] { startOutput(); };
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, vn::tsanPosted(run), Qt::QueuedConnection);
    else
        run();
}

void VirtualAudioManager::startOutput()
{
    setupAudioRender();
    audioFrameQueue_.clear();
    firstRender_.store(true);
    if (audioRender_)
        audioRender_->play();
}

void VirtualAudioManager::onDevicePublished()
{
    if (!isRunning_.load() || (audioRender_ && audioRender_->isOpen()))
        return;
    qInfo().noquote() << "[VirtualAudio] device published after the start: the output is made again";
    startOutput();
}

void VirtualAudioManager::stopAudio()
{
    isRunning_.store(false);
    if (onGuiThread())
        stopAudioInternal();
    else
        runOnGuiThreadAndWait([this] { stopAudioInternal(); });
}

void VirtualAudioManager::stopAudioInternal()
{
    if (audioRender_)
        audioRender_->stop();
    audioRender_.reset();
    audioFrameQueue_.clear();
}

void VirtualAudioManager::setupAudioRender()
{
    // The old output stops before the new one takes the device.
    audioRender_.reset();
    auto render = std::make_unique<MRAudioRenderer>(MRSampleFormatFloat, false, 48000, kDeviceUid);
    render->onFetchSamples(
        [this](uint8_t* const planes[2], uint32_t byteSize) { return fillBuffers(planes, byteSize); });
    render->setOutputVolume(1.0f);
    audioRender_ = std::move(render);
}

void VirtualAudioManager::enQueueAudioFrame(const AVFrame* frame)
{
    if (!frame || !isRunning_.load())
        return;
    if (audioFrameQueue_.maxCount > 0 && audioFrameQueue_.count() >= audioFrameQueue_.maxCount)
        droppedAtCap_.fetch_add(1, std::memory_order_relaxed);
    audioFrameQueue_.enQueue(frame);
    enqueued_.fetch_add(1, std::memory_order_relaxed);
    if (tracing_.load(std::memory_order_relaxed))
        record(0, 0, audioFrameQueue_.count());
}

VirtualAudioManager::Counters VirtualAudioManager::counters() const
{
    Counters c;
    c.enqueued = enqueued_.load();
    c.droppedAtCap = droppedAtCap_.load();
    c.trimmedAtStart = trimmedAtStart_.load();
    c.renders = renders_.load();
    c.shortRenders = shortRenders_.load();
    c.missingBytes = missingBytes_.load();
    return c;
}

void VirtualAudioManager::setTracing(bool on)
{
    tracing_.store(false);
    if (on) {
        if (!trace_)
            trace_ = std::make_unique<std::array<TraceEvent, kTraceCapacity>>();
        traceNext_.store(0);
        tracing_.store(true);
    }
}

std::vector<VirtualAudioManager::TraceEvent> VirtualAudioManager::trace() const
{
    if (!trace_)
        return {};
    const size_t n = std::min(traceNext_.load(), kTraceCapacity);
    return {trace_->begin(), trace_->begin() + std::ptrdiff_t(n)};
}

void VirtualAudioManager::record(uint32_t bytes, uint32_t filled, int level)
{
    const size_t i = traceNext_.fetch_add(1);
    if (i >= kTraceCapacity)
        return;
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    (*trace_)[i] = {ns, bytes, filled, level};
}

int VirtualAudioManager::queueCount() const
{
    return audioFrameQueue_.count();
}

uint32_t VirtualAudioManager::fillBuffers(uint8_t* const planes[2], uint32_t byteSize)
{
    // An output may take its first audio well after play, and the mix comes in bursts
    // for a moment after a start: what gathered meanwhile would stay as latency, or a
    // level set in a burst would leave too little for the mix's next hold-up. Silence
    // first, keeping the newest frames, then the queue drains from near the target depth.
    if (firstRender_.exchange(false)) {
        settleLeft_ = int64_t(startSettleMs_.load()) * kBytesPerMs;
        trimPending_ = true;
    }
    if (trimPending_) {
        while (audioFrameQueue_.count() > kStartDepth) {
            audioFrameQueue_.pop();
            trimmedAtStart_.fetch_add(1, std::memory_order_relaxed);
        }
        trimPending_ = settleLeft_ > 0;
    }
    if (settleLeft_ > 0) {
        for (int p = 0; p < 2; ++p)
            if (planes[p])
                std::memset(planes[p], 0, byteSize);
        settleLeft_ = std::max<int64_t>(0, settleLeft_ - int64_t(byteSize));
        if (tracing_.load(std::memory_order_relaxed))
            record(byteSize, byteSize, audioFrameQueue_.count());
        return byteSize;
    }
    const auto filled = uint32_t(audioFrameQueue_.fillBuffers(planes[0], planes[1], int(byteSize)));
    renders_.fetch_add(1, std::memory_order_relaxed);
    if (filled < byteSize) {
        shortRenders_.fetch_add(1, std::memory_order_relaxed);
        missingBytes_.fetch_add(byteSize - filled, std::memory_order_relaxed);
    }
    if (tracing_.load(std::memory_order_relaxed))
        record(byteSize, filled, audioFrameQueue_.count());
    return filled;
}
