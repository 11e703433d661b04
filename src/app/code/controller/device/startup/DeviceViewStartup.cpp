#include "DeviceViewStartup.h"

#include "AppContext.h"
#include "AudioCapturer.h"
#include "MediaCapturer.h"
#include "UacManage.h"
#include "UacNeighbours.h"
#include "VideoEffectManager.h"
#include "VnDeviceViewController.h"
#include "VnMediaController.h"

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

vn::startup::Step controller(AppContext& ctx)
{
    return {kDeviceViewController,
            [&ctx] {
                vn::installOwned(ctx.deviceViewServices, VnDeviceViewServices::makeSystem());
                VnDeviceViewController::Options options;
                options.models = ctx.appModels.get();
                options.services = VnDeviceViewServices::system();
                vn::installOwned(ctx.deviceView, std::make_unique<VnDeviceViewController>(std::move(options)));
                VnDeviceViewController* c = ctx.deviceView.get();
                // Image-parameter resets and re-reads asked for through the mediator.
                c->initCalibrate();
                // The video effect stages follow the controlled camera and its desk-mode switch.
                VideoEffectManager::setControlledDeviceIndexSource([c] { return c->getControlledDeviceIndex(); });
                VideoEffectManager::setDeskModeConnector([c](VideoEffectManager* stage) {
                    QObject::connect(c, &VnDeviceViewController::sigDeskModeToggled, stage,
                                     &VideoEffectManager::onDeskModeToggled);
                });
                // Moving a zoomed picture and the software scale act on the media controller's stages.
                VnDeviceViewServices::VideoStages stages;
                stages.inputResolution = [](quint32 i) { return VnMediaController::instance()->getInputResolution(i); };
                stages.outputOrigin = [](quint32 i) { return VnMediaController::instance()->getOutputOrigin(i); };
                stages.scaledSpace = [](quint32 i) { return VnMediaController::instance()->getScaledSpace(i); };
                stages.setOutputOrigin = [](quint32 i, std::pair<int, int> origin) {
                    VnMediaController::instance()->setOutputOrigin(i, origin);
                };
                stages.scalingFactorChanged = [](double scale, quint32 i) {
                    VnMediaController::instance()->onScalingFactorChanged(scale, i);
                };
                VnDeviceViewServices::installVideoStages(std::move(stages));
                // The media controller is made by its own step later (its thread needs what that
                // step installs first); that step connects its started sources to this controller.
                UacManage::Instance()->installMicLookup(std::make_shared<MicLookup>(c));
                // The capture threads ask whether the audio settings dialog is open.
                AudioCapturer::setAudioSetDialogVisibleQuery([c] { return c->getAudioSetDialogVisible(); });
                MediaCapturer::setAudioSetDialogVisibleQuery([c] { return c->getAudioSetDialogVisible(); });
                qInfo() << "device view controller started: scenes" << c->getScenesMap().size() << "devices"
                        << c->getDevicesMap().size() << "file" << c->scenesFilePath();
                return true;
            },
            [&ctx] {
                // What the capture threads and effect stages still hold of the controller.
                AudioCapturer::setAudioSetDialogVisibleQuery({});
                MediaCapturer::setAudioSetDialogVisibleQuery({});
                VideoEffectManager::setDeskModeConnector({});
                VideoEffectManager::setControlledDeviceIndexSource({});
                vn::uninstallOwned(ctx.deviceView);
                vn::uninstallOwned(ctx.deviceViewServices);
            }};
}

}  // namespace device_view
