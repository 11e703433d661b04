#include "DeviceViewStartup.h"

#include "AudioCapturer.h"
#include "MediaCapturer.h"
#include "UacManage.h"
#include "UacNeighbours.h"
#include "VideoEffectManager.h"
#include "VnDeviceViewController.h"

#include <QDebug>

namespace device_view {

namespace {

// The microphone service finds a camera's microphone through the controller.
class MicLookup final : public UacMicLookup {
public:
    explicit MicLookup(VnDeviceViewController* c) : c_(c) {}
    quint32 getMicIndexByDeviceIndex(quint32 deviceIndex) override { return c_->getMicIndexByDeviceIndex(deviceIndex); }

private:
    VnDeviceViewController* c_;
};

}  // namespace

vn::startup::Step controller()
{
    return {kDeviceViewController, [] {
                VnDeviceViewController* c = VnDeviceViewController::Instance();
                // The video effect stages follow the controlled camera and its desk-mode switch.
                VideoEffectManager::setControlledDeviceIndexSource([c] { return c->getControlledDeviceIndex(); });
                VideoEffectManager::setDeskModeConnector([c](VideoEffectManager* stage) {
                    QObject::connect(c, &VnDeviceViewController::sigDeskModeToggled, stage,
                                     &VideoEffectManager::onDeskModeToggled);
                });
                UacManage::Instance()->installMicLookup(std::make_shared<MicLookup>(c));
                // The capture threads ask whether the audio settings dialog is open.
                AudioCapturer::setAudioSetDialogVisibleQuery([c] { return c->getAudioSetDialogVisible(); });
                MediaCapturer::setAudioSetDialogVisibleQuery([c] { return c->getAudioSetDialogVisible(); });
                qInfo() << "device view controller started: scenes" << c->getScenesMap().size() << "devices"
                        << c->getDevicesMap().size() << "file" << c->scenesFilePath();
                return true;
            }};
}

}  // namespace device_view
