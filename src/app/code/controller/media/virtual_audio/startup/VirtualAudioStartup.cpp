#include "VirtualAudioStartup.h"

#include "VirtualAudioPublisher.h"

#include <QDebug>
#include <QString>

#include <memory>
#include <thread>

namespace vaudio_startup {

namespace {
using vn::vaudio::Lifetime;
using vn::vaudio::Result;
using vn::vaudio::VirtualAudioPublisher;
}  // namespace

vn::startup::Step virtualAudioDevice(int timeoutMs, int unpublishTimeoutMs)
{
    auto worker = std::make_shared<std::thread>();
    return vn::startup::Step(
        kVirtualAudioDevice,
        [worker, timeoutMs] {
            *worker = std::thread([timeoutMs] {
                VirtualAudioPublisher publisher({}, timeoutMs, Lifetime::Run);
                std::string error;
                // Single instance: whatever a run left is a crashed run's.
                int left = 0;
                if (publisher.unloadRun(&left, &error) == Result::Ok && left > 0)
                    qInfo().noquote() << QString("[VirtualAudio] removed %1 modules left by an earlier run").arg(left);
                if (publisher.publish(&error) == Result::Ok)
                    qInfo().noquote() << "[VirtualAudio] device published:" << vn::vaudio::kDeviceUid
                                      << "microphone:" << vn::vaudio::kMicrophoneName;
                else
                    qWarning().noquote() << "[VirtualAudio] device not published:" << QString::fromStdString(error);
            });
            return true;
        },
        [worker, unpublishTimeoutMs] {
            if (worker->joinable())
                worker->join();
            VirtualAudioPublisher publisher({}, unpublishTimeoutMs, Lifetime::Run);
            std::string error;
            int unloaded = 0;
            if (publisher.unloadRun(&unloaded, &error) != Result::Ok)
                qWarning().noquote() << "[VirtualAudio] device not unpublished:" << QString::fromStdString(error);
            else if (unloaded > 0)
                qInfo().noquote() << QString("[VirtualAudio] device unpublished (%1 modules)").arg(unloaded);
        });
}

}  // namespace vaudio_startup
