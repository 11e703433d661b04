#include "CanvasCapture.h"
#include "GlobalSettingManage.h"
#include "UIToAVConverter.h"
#include "VnMediaController.h"
#include "VnMediaRecorder.h"
#include "VnStreamPusher.h"

#include <QDebug>
#include <QPointer>

#include <atomic>
#include <mutex>

namespace {

std::mutex factoryMutex;
std::function<QObject*()> micFactory;
std::atomic<VnVirtualCameraDevice*> programCamera{nullptr};
// Set by the first switch-on in the process; never cleared.
std::atomic<bool> micStarted{false};

}  // namespace

void VnMediaController::setVirtualMicrophoneFactory(std::function<QObject*()> factory)
{
    std::lock_guard<std::mutex> g(factoryMutex);
    micFactory = std::move(factory);
}

void VnMediaController::setProgramVirtualCamera(VnVirtualCameraDevice* camera)
{
    programCamera.store(camera);
}

void VnMediaController::resetVirtualMicrophoneStartedForTest()
{
    micStarted.store(false);
}

VnVirtualCameraDevice* VnMediaController::virtualCamera() const
{
    if (hooks_.virtualCamera)
        return hooks_.virtualCamera();
    return programCamera.load();
}

void VnMediaController::makeVirtualMicrophone()
{
    std::function<QObject*()> factory;
    {
        std::lock_guard<std::mutex> g(factoryMutex);
        factory = micFactory;
    }
    if (!factory)
        return;
    QObject* mic = factory();
    if (!mic)
        return;
    auto* control = qobject_cast<vn::StreamControllerInterface*>(mic);
    auto* renderer = qobject_cast<vn::AudioRendererInterface*>(mic);
    if (!control || !renderer) {
        qWarning() << "virtual microphone lacks its stream or audio interface";
        delete mic;
        return;
    }
    macVirtualMicrophone_ = mic;
    micControl_ = control;
    micRenderer_ = renderer;
}

void VnMediaController::deleteVirtualMicrophone()
{
    if (!macVirtualMicrophone_)
        return;
    if (micControl_->isWorking())
        micControl_->stopWork();
    micControl_ = nullptr;
    micRenderer_ = nullptr;
    delete macVirtualMicrophone_;
    macVirtualMicrophone_ = nullptr;
}

// --- canvas demand ---------------------------------------------------------------------

void VnMediaController::updateCanvasCaptureState()
{
    const bool needed = isVirtualCameraOpened() || (mediaRecorder_ && mediaRecorder_->isWorking()) ||
                        (streamPusher_ && streamPusher_->isWorking());
    if (needed) {
        if (isCanvasWork())
            return;
        startCanvasCaptureSlot(0, 0);
        qInfo() << "updateCanvasCaptureState: started canvas capture";
        return;
    }
    // A canvas picture still asked for keeps the capture: it stops itself once the
    // picture is written and no sender is left (or the request times out).
    if (pendingCanvasShot_ != 0) {
        qInfo() << "updateCanvasCaptureState: canvas screenshot pending, capture kept";
        return;
    }
    std::lock_guard<std::mutex> g(canvasMutex_);
    if (canvasCapture_ && canvasCapture_->isWorking()) {
        canvasCapture_->stopWork();
        qInfo() << "updateCanvasCaptureState: stopped canvas capture";
    }
}

// --- virtual devices -------------------------------------------------------------------

void VnMediaController::enableVirtualDevice(bool enabled)
{
    if (!macVirtualMicrophone_ || !mixer_)
        return;
    VnVirtualCameraDevice* camera = virtualCamera();
    if (enabled) {
        if (!isCanvasWork())
            startCanvasCaptureSlot(0, 0);
        if (camera) {
            connect(camera, &VnVirtualCameraDevice::sigStarted, this, &VnMediaController::onVirtualCameraStarted,
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            openVirtualCamera();
        }
        openVirtualMicrophone();
        mixer_->insertAudioSender(micRenderer_->getAudioSender());
        return;
    }
    if (camera) {
        const vn::FrameSenderPointer sender = camera->getVideoSender();
        {
            std::lock_guard<std::mutex> g(canvasMutex_);
            if (canvasCapture_)
                canvasCapture_->removeVideoSender(sender);
        }
        closeVirtualCamera();
    }
    mixer_->removeAudioSender(micRenderer_->getAudioSender());
    updateCanvasCaptureState();
}

void VnMediaController::onVirtualCameraStarted()
{
    VnVirtualCameraDevice* camera = virtualCamera();
    const vn::FrameSenderPointer sender = camera ? camera->getVideoSender() : vn::FrameSenderPointer();
    const bool valid = !sender.expired();
    std::lock_guard<std::mutex> g(canvasMutex_);
    qInfo() << "sigStarted received, canvasCapture_ =" << bool(canvasCapture_) << ", videoSender =" << valid;
    if (canvasCapture_ && valid) {
        canvasCapture_->insertVideoSender(sender);
        qInfo() << "virtual camera video sender inserted into canvas";
    }
}

void VnMediaController::openVirtualCamera()
{
    VnVirtualCameraDevice* camera = virtualCamera();
    if (!camera)
        return;
    camera->setVideoEnabled(true);
    if (!camera->isWorking())
        camera->startWork();
}

void VnMediaController::closeVirtualCamera()
{
    VnVirtualCameraDevice* camera = virtualCamera();
    if (!camera)
        return;
    camera->setVideoEnabled(false);
    if (camera->isWorking())
        camera->stopWork();
}

bool VnMediaController::isVirtualCameraOpened() const
{
    VnVirtualCameraDevice* camera = virtualCamera();
    return camera && camera->isWorking();
}

void VnMediaController::openVirtualMicrophone()
{
    if (micStarted.exchange(true))
        return;
    if (micControl_) {
        qInfo() << "macVirtualMicrophone_->startWork";
        micControl_->startWork();
    }
}

void VnMediaController::closeVirtualMicrophone()
{
    if (micControl_) {
        micControl_->stopWork();
        qInfo() << "macVirtualMicrophone_->stopWork";
    }
}

// --- canvas size -----------------------------------------------------------------------

void VnMediaController::on_outPutResolutionChanged(std::pair<int, int> size)
{
    if (GlobalSettingManage::Instance()->settingInfo().aspectRatio() == AspectRatio_Portrait)
        std::swap(size.first, size.second);
    if (VnVirtualCameraDevice* camera = virtualCamera())
        camera->changeResolution(size);
}

void VnMediaController::onAspectRatioChanged(int newRatio)
{
    std::pair<int, int> size = UIToAVConverter::instance().getOutputResolution();
    if (newRatio == AspectRatio_Portrait)
        std::swap(size.first, size.second);
    VnVirtualCameraDevice* camera = virtualCamera();
    if (!camera)
        return;
    if (camera->isWorking())
        camera->changeResolution(size);
    else
        camera->publishCanvasResolution(size);
}
