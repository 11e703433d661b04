#include "MediaStartup.h"

#include "AppContext.h"
#include "AvDeviceManager.h"
#include "GlobalSettingManage.h"
#include "InstalledStep.h"
#include "MacVirtualMicrophone.h"
#include "MediatorController.h"
#include "NetDeviceManager.h"
#include "NetworkStatusVM.h"
#include "ObsCanvasControl.h"
#include "PerfMonitor.h"
#include "RistStreamStats.h"
#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"
#include "VnApplication.h"
#include "VnDeviceViewController.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaController.h"
#include "VnOBSApp.h"
#include "VnOBSManager.h"

#include <QDebug>
#include <QPointer>

#include <map>
#include <set>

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
    bool runWhileCanvasIdle(const std::function<void()>& f) override
    {
        return VnMediaController::instance()->runWhileCanvasIdle(f);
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

// The canvas sources of the cameras, by camera index, and the cameras open (GUI thread).
std::map<quint32, QString>& cameraSources()
{
    static std::map<quint32, QString> sources;
    return sources;
}
std::set<quint32>& openCameras()
{
    static std::set<quint32> open;
    return open;
}

// Opens a selected USB or network camera into the active scene: one input source per
// camera, reused when the camera is opened again.
void openCamera(quint32 index)
{
    VnUsbDevice device;
    UsbDeviceManager* usb = UsbDeviceManager::instance();
    const bool known = NetDeviceManager::isNetDevice(index)
                           ? NetDeviceManager::instance()->getNetDevice(index) != nullptr
                           : usb && usb->getDeviceByIndex(index, device) == 0;
    if (index == 0 || openCameras().count(index) || !known)
        return;
    AvDeviceManager* av = AvDeviceManager::instance();
    auto& sources = cameraSources();
    auto it = sources.find(index);
    if (it == sources.end()) {
        VnOBSManager* obs = VnOBSManager::instance();
        const VnOBSScene scene = obs->activeScene();
        if (!scene.isValid()) {
            qWarning() << "selected camera: no active scene for camera" << index;
            return;
        }
        const VnOBSSource source =
            obs->addCameraSource(scene.scene, index, "camera-" + std::to_string(index), "vn_video_input");
        const QString uuid = source.isValid() ? QString::fromStdString(obs->getSourceUuid(source.source)) : QString();
        it = sources.emplace(index, uuid).first;
    }
    qInfo() << "selected camera" << index << "into the canvas, uuid:" << it->second;
    openCameras().insert(index);
    av->createVideoCapturer(index, it->second);
}

void closeCamera(quint32 index)
{
    const auto it = cameraSources().find(index);
    if (it == cameraSources().end() || !openCameras().erase(index))
        return;
    qInfo() << "deselected camera" << index << "closes, uuid:" << it->second;
    AvDeviceManager::instance()->releaseVideoCapturer(index, it->second);
}

}  // namespace

vn::startup::Step mediator(AppContext& ctx)
{
    return vn::startup::installedStep(kMediator, ctx.mediator, [] { return std::make_unique<MediatorController>(); });
}

vn::startup::Step ristStatistics(AppContext& ctx)
{
    return vn::startup::installedStep(kRistStatistics, ctx.ristStatistics, [] { return RistStreamStats::create(); });
}

vn::startup::Step globalSettings(AppContext& ctx)
{
    return vn::startup::installedStep(kGlobalSettings, ctx.globalSettings, [] {
        auto settings = std::make_unique<GlobalSettingManage>();
        // An exit that runs no destructor still writes the last change.
        if (VnApplication* app = VnApplication::Instance())
            app->addQuitFlush([s = settings.get()] { s->flushPendingSave(); });
        return settings;
    });
}

vn::startup::Step mediaControllerObject(AppContext& ctx)
{
    return vn::startup::installedStep(kMediaControllerObject, ctx.mediaController, [] {
        // Before the controller exists: its thread makes the microphone when it starts.
        VnMediaController::setVirtualMicrophoneFactory(&vnMakeVirtualMicrophone);
        return VnMediaController::create();
    });
}

vn::startup::Step mediaController(AppContext& ctx)
{
    return {kMediaController,
            [] {
                VnMediaController* mc = VnMediaController::instance();
                AvDeviceManager* av = AvDeviceManager::instance();
                av->connectCaptureRequests(mc);
                av->connectOutputRequests(mc);
                // A started camera source gets its saved power-line setting again.
                VnDeviceViewController* view = VnDeviceViewController::Instance();
                QObject::connect(
                    mc, &VnMediaController::startVideoCapturerResp, view,
                    [view](bool success, uint index) { view->onStartSourceResponse(success, index); },
                    Qt::QueuedConnection);
                // A network camera's audio, its mute (a row's pickup mode "Audio Off") and its
                // video reach the wireless slots, which pick the camera's transport.
                const auto unique = static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection);
                QObject::connect(av, &AvDeviceManager::setMediaCapturerAudioMutedSig, mc,
                                 &VnMediaController::setWirelessMutedSlot, unique);
                QObject::connect(av, &AvDeviceManager::startAudioOnlyCapturerSig, mc,
                                 &VnMediaController::createWirelessAudioOnlySlot, unique);
                QObject::connect(av, &AvDeviceManager::attachVideoCapturerSig, mc,
                                 &VnMediaController::attachWirelessVideoSlot, unique);
                QObject::connect(av, &AvDeviceManager::detachVideoCapturerSig, mc,
                                 &VnMediaController::detachWirelessVideoSlot, unique);
                // Wireless link figures come from the receiver's pump thread.
                QObject::connect(mc, &VnMediaController::vntpLinkStatistics, NetworkStatusVM::Instance(),
                                 &NetworkStatusVM::onVntpStatistics, Qt::QueuedConnection);
                av->setMicrophoneList(usbMicrophones);
                if (UsbDeviceManager* usb = UsbDeviceManager::instance()) {
                    QObject::connect(
                        usb, &UsbDeviceManager::micAddedSig, av,
                        [av](quint16, quint16, QString, quint32 index, quint32) { av->onMicrophoneAdded(index); });
                    QObject::connect(
                        usb, &UsbDeviceManager::micRemovedSig, av,
                        [av](quint16, quint16, QString, quint32 index, quint32) { av->onMicrophoneRemoved(index); });
                }
                static ControllerCanvasControl canvasControl;
                if (VnOBSApp* host = getVnOBSApp()) {
                    host->setCanvasControl(&canvasControl);
                    QObject::connect(mc, &VnMediaController::canvasCaptureStopped, host,
                                     &VnOBSApp::onCanvasCaptureStopped, Qt::QueuedConnection);
                }
                // The preview's selection: (index, 0) opens a camera, (0, index) closes it.
                QObject::connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::selectedCameraChanged, av,
                                 [av](uint newIndex, uint oldIndex) {
                                     if (oldIndex != 0)
                                         closeCamera(oldIndex);
                                     if (newIndex != 0)
                                         openCamera(newIndex);
                                     // The performance figures follow the shown camera.
                                     const auto info = newIndex != 0 ? av->getAvDeviceInfo(newIndex) : nullptr;
                                     PerfMonitor::instance()->setSelectedCam(int(newIndex),
                                                                             info ? double(info->fps()) : 0);
                                 });
                // New capture parameters of an open camera: it reopens with them. Judged on
                // the controller's thread, after the opens already handed to it: a capture
                // opened with these very parameters (the preview announces the format it
                // just opened the camera with) is left running.
                QObject::connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::avInputParamsChanged, av,
                                 [av](uint index) {
                                     if (!openCameras().count(index))
                                         return;
                                     VnMediaController* controller = VnMediaController::instance();
                                     const QPointer<AvDeviceManager> manager(av);
                                     QMetaObject::invokeMethod(controller, [controller, manager, index] {
                                         if (controller->capturesRegisteredInput(index)) {
                                             qInfo() << "avInputParamsChanged: camera" << index
                                                     << "already captures with these parameters, no reopen";
                                             return;
                                         }
                                         QMetaObject::invokeMethod(manager, [manager, index] {
                                             if (manager)
                                                 manager->forceReopenVideoCapturer(index);
                                         });
                                     });
                                 });
                return true;
            },
            // A quit that did not close the main window stops the capture, output and
            // audio threads here; after the close handler this does nothing.
            [&ctx] {
                VnMediaController* mc = VnMediaController::instance();
                mc->shutdown();
                ctx.mediaShutdownTimedOut = mc->shutdownTimedOut();
            }};
}

vn::startup::Step cameraSelection()
{
    return {kCameraSelection, [] { return true; },
            [] {
                openCameras().clear();
                cameraSources().clear();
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
