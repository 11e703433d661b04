#include "VirtualAudioStartup.h"

#include "VirtualAudioPublisher.h"

#include <QDebug>
#include <QString>

#include <memory>
#include <thread>

namespace vaudio_startup {

vn::startup::Step virtualAudioDevice(int timeoutMs)
{
    auto worker = std::make_shared<std::thread>();
    return vn::startup::Step(
        kVirtualAudioDevice,
        [worker, timeoutMs] {
            *worker = std::thread([timeoutMs] {
                vn::vaudio::VirtualAudioPublisher publisher({}, timeoutMs);
                std::string error;
                if (publisher.publish(&error) == vn::vaudio::Result::Ok)
                    qInfo().noquote() << "[VirtualAudio] device published:" << vn::vaudio::kDeviceUid;
                else
                    qWarning().noquote() << "[VirtualAudio] device not published:" << QString::fromStdString(error);
            });
            return true;
        },
        [worker] {
            if (worker->joinable())
                worker->join();
        });
}

}  // namespace vaudio_startup
