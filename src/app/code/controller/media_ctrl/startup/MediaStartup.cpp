#include "MediaStartup.h"

#include "AvDeviceManager.h"
#include "MacVirtualMicrophone.h"
#include "NetworkStatusVM.h"
#include "ObsCanvasControl.h"
#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"

#include <QDebug>

namespace media_startup {

namespace {

// The OBS side's canvas switch around a video reset, on the controller.
class ControllerCanvasControl final : public ObsCanvasControl {
public:
    bool isCanvasWork() override { return VnMediaController::instance()->isCanvasWork(); }
    void stopCanvasCaptureSlot() override { VnMediaController::instance()->stopCanvasCaptureSlot(); }
    void startCanvasCaptureSlot(int width, int height) override
    {
        VnMediaController::instance()->startCanvasCaptureSlot(width, height);
    }
};

std::vector<quint32> usbMicrophones()
{
    std::vector<quint32> out;
    if (UsbDeviceManager* usb = UsbDeviceManager::instance()) {
        for (const VnMicDevice& mic : usb->getVnMicDevices())
            out.push_back(mic.index);
    }
    return out;
}

// What the preview will do for a chosen camera: its record, the hub's selection, an
// input source in the active scene and the open with that source's uuid.
void previewCamera(quint32 index, const QString& deviceKey)
{
    VnUsbDevice device;
    UsbDeviceManager* usb = UsbDeviceManager::instance();
    if (index == 0 || !usb || usb->getDeviceByIndex(index, device) != 0)
        return;
    AvDeviceManager* av = AvDeviceManager::instance();
    av->AvDeviceInfoAdd(index, deviceKey);
    emit VnGlobalSignalSlot::instance()->selectedCameraChanged(index, 0);
    VnOBSManager* obs = VnOBSManager::instance();
    const VnOBSScene scene = obs->activeScene();
    if (!scene.isValid()) {
        qWarning() << "VN_PREVIEW_CONTROLLED_CAMERA: no active scene for camera" << index;
        return;
    }
    const VnOBSSource source =
        obs->addCameraSource(scene.scene, index, "camera-" + std::to_string(index), "vn_video_input");
    const QString uuid = source.isValid() ? QString::fromStdString(obs->getSourceUuid(source.source)) : QString();
    qInfo() << "VN_PREVIEW_CONTROLLED_CAMERA: camera" << index << "into the canvas, uuid:" << uuid;
    av->createVideoCapturer(index, uuid);
}

}  // namespace

vn::startup::Step mediaController()
{
    return {kMediaController, [] {
                // Before the controller exists: its thread makes the microphone when it starts.
                VnMediaController::setVirtualMicrophoneFactory(&vnMakeVirtualMicrophone);
                VnMediaController* mc = VnMediaController::instance();
                AvDeviceManager* av = AvDeviceManager::instance();
                av->connectCaptureRequests(mc);
                av->connectOutputRequests(mc);
                // Wireless link figures come from the receiver's pump thread.
                QObject::connect(mc, &VnMediaController::vntpLinkStatistics, NetworkStatusVM::Instance(),
                                 &NetworkStatusVM::onVntpStatistics, Qt::QueuedConnection);
                av->setMicrophoneList(usbMicrophones);
                static ControllerCanvasControl canvasControl;
                if (VnOBSApp* host = getVnOBSApp())
                    host->setCanvasControl(&canvasControl);
                if (qEnvironmentVariableIntValue("VN_PREVIEW_CONTROLLED_CAMERA") == 1) {
                    qInfo() << "VN_PREVIEW_CONTROLLED_CAMERA: the controlled USB camera opens into the canvas";
                    QObject::connect(VideoDeviceManage::Instance(), &VideoDeviceManage::controlledDeviceChanged, av,
                                     [](std::pair<QString, quint32> device, std::pair<QString, quint32>) {
                                         previewCamera(device.second, device.first);
                                     });
                }
                return true;
            }};
}

void closingStopOutputs()
{
    VnMediaController::instance()->stopOutputs();
}

void closingStopEffects()
{
    qInfo() << "[main] stopping all VideoEffectManagers before quit...";
    VnMediaController::instance()->stopAllVideoEffectManagers();
    qInfo() << "[main] all VideoEffectManagers stopped";
}

void closingShutdown()
{
    qInfo() << "[main] shutting down MediaCtrl before quit...";
    VnMediaController::instance()->shutdown();
    qInfo() << "[main] MediaCtrl shutdown complete";
}

}  // namespace media_startup
