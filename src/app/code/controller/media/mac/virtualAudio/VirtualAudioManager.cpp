#include "VirtualAudioManager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
        QMetaObject::invokeMethod(
            app,
            [call, claimed, notifier] {
                if (!claimed->exchange(true))
                    (*call)();
            },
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
    auto run = [this] {
        setupAudioRender();
        audioFrameQueue_.clear();
        firstRender_.store(true);
        if (audioRender_)
            audioRender_->play();
    };
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
    else
        run();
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
    if (frame && isRunning_.load())
        audioFrameQueue_.enQueue(frame);
}

int VirtualAudioManager::queueCount() const
{
    return audioFrameQueue_.count();
}

uint32_t VirtualAudioManager::fillBuffers(uint8_t* const planes[2], uint32_t byteSize)
{
    // An output may take its first audio well after play; what gathered meanwhile would
    // stay as latency: it starts from the newest frames, near the sink's target depth.
    if (firstRender_.exchange(false))
        while (audioFrameQueue_.count() > kStartDepth)
            audioFrameQueue_.pop();
    return uint32_t(audioFrameQueue_.fillBuffers(planes[0], planes[1], int(byteSize)));
}
