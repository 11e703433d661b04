/*
 * Builds a startup step that publishes the virtual audio device from a thread of its own, so
 * start-up does not wait for it. Starting the step also stores the matching clean-up in a
 * mutex-guarded slot. The step's stop and closingUnpublish() both empty that slot through
 * unpublishOnce(), so whichever comes first does the work and the other finds nothing.
 */
#include "VirtualAudioStartup.h"

#include "VirtualAudioManager.h"
#include "VirtualAudioPublisher.h"
#include "VnTsanPostedCall.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vaudio_startup {

namespace {
using vn::vaudio::Lifetime;
using vn::vaudio::Result;
using vn::vaudio::VirtualAudioPublisher;

// The stop half of the started step, run once: by the step's stop, or by an exit that
// runs no stops.
std::mutex unpublishMutex;
// Empty until the step has started, and again once the clean-up has been taken.
std::function<void()> pendingUnpublish;  // guarded by unpublishMutex

// The function is swapped out under the lock but run after it is released, as it may block on the
// thread's join and on the unload. A second caller returns at once, even if the first is still
// unloading.
void unpublishOnce()
{
    std::function<void()> unpublish;
    {
        std::lock_guard<std::mutex> lock(unpublishMutex);
        unpublish.swap(pendingUnpublish);
    }
    if (unpublish)
        unpublish();
}
}  // namespace

vn::startup::Step virtualAudioDevice(int timeoutMs, int unpublishTimeoutMs)
{
    return vn::startup::Step(
        kVirtualAudioDevice,
        [timeoutMs, unpublishTimeoutMs] {
            // Held by shared pointer because std::function needs a copyable callable and a
            // std::thread cannot be copied.
            auto worker = std::make_shared<std::thread>([timeoutMs] {
                VirtualAudioPublisher publisher({}, timeoutMs, Lifetime::Run);
                std::string error;
                // Single instance: whatever a run left is a crashed run's.
                int left = 0;
                // A failure here is not logged and does not prevent the publish below.
                if (publisher.unloadRun(&left, &error) == Result::Ok && left > 0)
                    qInfo().noquote() << QString("[VirtualAudio] removed %1 modules left by an earlier run").arg(left);
                if (publisher.publish(&error) == Result::Ok) {
                    qInfo().noquote() << "[VirtualAudio] device published:" << vn::vaudio::kDeviceUid
                                      << "microphone:" << vn::vaudio::kMicrophoneName;
                    // The virtual devices may have been switched on before: their output
                    // found no device then.
                    if (auto* app = QCoreApplication::instance())
                        QMetaObject::invokeMethod(
                            app, vn::tsanPosted([] { VirtualAudioManager::shared().onDevicePublished(); }),
                            Qt::QueuedConnection);
                } else
                    qWarning().noquote() << "[VirtualAudio] device not published:" << QString::fromStdString(error);
            });
            std::lock_guard<std::mutex> lock(unpublishMutex);
            pendingUnpublish = [worker, unpublishTimeoutMs] {
                // The publish may still be under way; unloading before it ends could miss modules
                // it has yet to load. The worker only posts to the GUI thread and never waits for
                // it, so joining from there cannot deadlock.
                if (worker->joinable())
                    worker->join();
                VirtualAudioPublisher publisher({}, unpublishTimeoutMs, Lifetime::Run);
                std::string error;
                int unloaded = 0;
                if (publisher.unloadRun(&unloaded, &error) != Result::Ok)
                    qWarning().noquote() << "[VirtualAudio] device not unpublished:" << QString::fromStdString(error);
                else if (unloaded > 0)
                    qInfo().noquote() << QString("[VirtualAudio] device unpublished (%1 modules)").arg(unloaded);
            };
            // The step reports success before the publish has an outcome; a failed publish shows
            // only as a warning in the log.
            return true;
        },
        [] { unpublishOnce(); });
}

void closingUnpublish()
{
    unpublishOnce();
}

}  // namespace vaudio_startup
