// Virtual devices of the media controller.

#include "VnMediaControllerVirtual.h"

#include "CanvasCapture.h"
#include "GlobalSettingManage.h"
#include "UIToAVConverter.h"
#include "VnAudioMixer.h"
#include "VnMediaGraph.h"
#include "VnTsanPostedCall.h"

#include <QDebug>

#include <atomic>
#include <mutex>

namespace {

// Guards micFactory, which is shared by the whole process. The camera pointer and the started flag
// are atomics and need no lock.
std::mutex factoryMutex;
std::function<QObject*()> micFactory;
std::atomic<VnVirtualCameraDevice*> programCamera{nullptr};
// Set by the first switch-on in the process; never cleared.
std::atomic<bool> micStarted{false};

}  // namespace

VnMediaControllerVirtual::VnMediaControllerVirtual(VnMediaGraph& graph, const VnMediaController::Hooks& hooks)
    : graph_(graph), hooks_(hooks)
{}

VnMediaControllerVirtual::~VnMediaControllerVirtual() = default;

// Takes effect at the next makeMicrophone(); a microphone that already exists is kept.
void VnMediaControllerVirtual::setMicrophoneFactory(std::function<QObject*()> factory)
{
    std::lock_guard<std::mutex> g(factoryMutex);
    micFactory = std::move(factory);
}

void VnMediaControllerVirtual::setProgramCamera(VnVirtualCameraDevice* camera)
{
    programCamera.store(camera);
}

void VnMediaControllerVirtual::resetMicrophoneStarted()
{
    micStarted.store(false);
}

VnVirtualCameraDevice* VnMediaControllerVirtual::camera() const
{
    // A hook that is set decides alone: if it returns null there is no camera, even when a program
    // camera is registered.
    if (hooks_.virtualCamera)
        return hooks_.virtualCamera();
    return programCamera.load();
}

void VnMediaControllerVirtual::makeMicrophone()
{
    std::function<QObject*()> factory;
    {
        // The factory is copied under the lock and called outside it, so a factory that itself
        // calls setMicrophoneFactory() does not deadlock.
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
    // The object is accepted only with both interfaces. The three members are therefore set
    // together, and code that finds microphone_ set may use the other two unchecked.
    if (!control || !renderer) {
        qWarning() << "virtual microphone lacks its stream or audio interface";
        delete mic;
        return;
    }
    microphone_ = mic;
    micControl_ = control;
    micRenderer_ = renderer;
}

void VnMediaControllerVirtual::deleteMicrophone()
{
    if (!microphone_)
        return;
    // Stopped while the object is still whole. The two interface pointers refer to the same
    // object, so they are cleared along with it and only microphone_ is deleted.
    if (micControl_->isWorking())
        micControl_->stopWork();
    micControl_ = nullptr;
    micRenderer_ = nullptr;
    delete microphone_;
    microphone_ = nullptr;
}

// Without a microphone or a mixer nothing is switched, the camera included.
void VnMediaControllerVirtual::enable(bool enabled)
{
    VnAudioMixer* mixer = graph_.mixer.data();
    if (!microphone_ || !mixer)
        return;
    VnVirtualCameraDevice* cam = camera();
    if (enabled) {
        if (!graph_.canvas.isWorking())
            graph_.canvas.start(0, 0);
        if (cam) {
            // Connected before openCamera(), so the start signal cannot be missed. The video
            // sender joins the canvas only in onCameraStarted(), and the single-shot connection
            // makes one switch-on lead to at most one insertion.
            QObject::connect(cam, &VnVirtualCameraDevice::sigStarted, &graph_.owner,
                             vn::tsanPosted([this] { onCameraStarted(); }),
                             static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            openCamera();
        }
        openMicrophone();
        mixer->insertAudioSender(micRenderer_->getAudioSender());
        return;
    }
    if (cam) {
        // The sender is taken from the canvas before the camera is stopped, so the canvas no
        // longer holds it when stopWork() runs.
        const vn::FrameSenderPointer sender = cam->getVideoSender();
        graph_.canvas.with([&](CanvasCapture* canvas) {
            if (canvas)
                canvas->removeVideoSender(sender);
        });
        closeCamera();
    }
    // Switching off only detaches the microphone from the mixer. It keeps working, and the next
    // switch-on just inserts its sender again.
    mixer->removeAudioSender(micRenderer_->getAudioSender());
    graph_.canvas.updateCaptureState();
}

void VnMediaControllerVirtual::onCameraStarted()
{
    // The call is queued, so the camera is looked up afresh instead of being captured. A missing
    // camera and an expired sender both give valid == false, and nothing is inserted.
    VnVirtualCameraDevice* cam = camera();
    const vn::FrameSenderPointer sender = cam ? cam->getVideoSender() : vn::FrameSenderPointer();
    const bool valid = !sender.expired();
    graph_.canvas.with([&](CanvasCapture* canvas) {
        qInfo() << "sigStarted received, canvasCapture_ =" << bool(canvas) << ", videoSender =" << valid;
        if (canvas && valid) {
            canvas->insertVideoSender(sender);
            qInfo() << "virtual camera video sender inserted into canvas";
        }
    });
}

void VnMediaControllerVirtual::openCamera()
{
    VnVirtualCameraDevice* cam = camera();
    if (!cam)
        return;
    // Video is enabled even if the camera already works, because closeCamera() disables it
    // separately from stopping the work.
    cam->setVideoEnabled(true);
    if (!cam->isWorking())
        cam->startWork();
}

void VnMediaControllerVirtual::closeCamera()
{
    VnVirtualCameraDevice* cam = camera();
    if (!cam)
        return;
    cam->setVideoEnabled(false);
    if (cam->isWorking())
        cam->stopWork();
}

bool VnMediaControllerVirtual::isCameraOpened() const
{
    VnVirtualCameraDevice* cam = camera();
    return cam && cam->isWorking();
}

void VnMediaControllerVirtual::openMicrophone()
{
    // exchange() returns the previous value: the first call gets false and starts the microphone,
    // later ones get true and return. closeMicrophone() leaves the flag set;
    // resetMicrophoneStarted() clears it.
    if (micStarted.exchange(true))
        return;
    if (micControl_) {
        qInfo() << "macVirtualMicrophone_->startWork";
        micControl_->startWork();
    }
}

void VnMediaControllerVirtual::closeMicrophone()
{
    if (micControl_) {
        micControl_->stopWork();
        qInfo() << "macVirtualMicrophone_->stopWork";
    }
}

// --- canvas size -----------------------------------------------------------------------

void VnMediaControllerVirtual::onOutputResolutionChanged(std::pair<int, int> size)
{
    // The size arrives in landscape order, so 1920x1080 becomes 1080x1920 when the setting is
    // portrait.
    if (GlobalSettingManage::Instance()->settingInfo().aspectRatio() == AspectRatio_Portrait)
        std::swap(size.first, size.second);
    if (VnVirtualCameraDevice* cam = camera())
        cam->changeResolution(size);
}

void VnMediaControllerVirtual::onAspectRatioChanged(int newRatio)
{
    std::pair<int, int> size = UIToAVConverter::instance().getOutputResolution();
    // Decided by the ratio passed in, not by the stored setting that onOutputResolutionChanged()
    // reads.
    if (newRatio == AspectRatio_Portrait)
        std::swap(size.first, size.second);
    VnVirtualCameraDevice* cam = camera();
    if (!cam)
        return;
    // A running camera changes its resolution at once; for an idle one the size is only published,
    // without starting it.
    if (cam->isWorking())
        cam->changeResolution(size);
    else
        cam->publishCanvasResolution(size);
}
