#include "VnMediaController.h"

#include "AppConfig.h"
#include "AudioCapturer.h"
#include "CameraPermissionHelper.h"
#include "CanvasCapture.h"
#include "FramePool.h"
#include "GlobalSettingManage.h"
#include "LatencyStats.h"
#include "MediaCapturer.h"
#include "RistStreamStats.h"
#include "UIToAVConverter.h"
#include "UsbDeviceManager.h"
#include "VideoCapturer.h"
#include "VideoDeviceManage.h"
#include "VideoEffectManager.h"
#include "VnAudioMixer.h"
#include "VnFFmpegHelper.h"
#include "VnGlobalSignalSlot.h"
#include "VnMediaRecorder.h"
#include "VnStreamPusher.h"
#include "VnThreadName.h"
#include "VntpInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>

namespace {

struct ProgramMicLookups {
    std::function<int(quint32)> volumePercent;
    std::function<double(quint32)> delaySec;
};

ProgramMicLookups& programMicLookups()
{
    static ProgramMicLookups lookups;
    return lookups;
}

}  // namespace

void VnMediaController::setProgramMicLookups(std::function<int(quint32)> volumePercent,
                                             std::function<double(quint32)> delaySec)
{
    programMicLookups() = {std::move(volumePercent), std::move(delaySec)};
}

VnMediaController::Hooks VnMediaController::programHooks()
{
    Hooks h;
    h.micVolumePercent = programMicLookups().volumePercent;
    h.micDelaySec = programMicLookups().delaySec;
    h.ffmpegLogLevel = AppConfig::Instance()->ffmpegLogLevel();
    h.videoDeviceId = [](quint32 index) {
        VnUsbDevice device;
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        if (!usb || usb->getDeviceByIndex(index, device) != 0)
            return QStringLiteral("-1");
        return QString::fromStdString(device.uvcUniqueId);
    };
    h.invalidateUvcCtrl = [](quint32 index) {
        VnUsbDevice device;
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        if (usb && usb->getDeviceByIndex(index, device) == 0)
            usb->invalidateUvcCtrl(device);
    };
    h.micDeviceUid = [](quint32 micIndex) {
        VnMicDevice mic;
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        if (!usb || usb->getMicDeviceByIndex(micIndex, mic) != 0)
            return QStringLiteral("-1");
        return QString::fromUtf8(mic.uid.c_str());
    };
    h.microphonePermission = [] { return MacPermissionUtil::checkMicrophonePermission(); };
    h.reportCaptureDrop = [] { LatencyStats::Instance().reportCaptureDrop(); };
    h.mixerNeighbours.deviceKey = [](quint32 index) {
        const auto device = VideoDeviceManage::Instance()->findVideoDeviceByIndex(index);
        return device ? device->deviceKey() : QString();
    };
    h.mixerNeighbours.latencyEnabled = [] { return LatencyStats::Instance().enabled(); };
    h.mixerNeighbours.reportAudio = [](long long pts, double bufferMs) {
        LatencyStats::Instance().reportAudio(pts, bufferMs);
    };
    return h;
}

VnMediaController* VnMediaController::instance()
{
    static VnMediaController controller(programHooks());
    return &controller;
}

VnMediaController::VnMediaController(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), logFilter_(hooks_.reportCaptureDrop, hooks_.clock)
{
    thread_ = new QThread();
    moveToThread(thread_);
    connect(this, &VnMediaController::finished, thread_, &QThread::quit);
    connect(thread_, &QThread::started, this, &VnMediaController::threadStartedSlot);
    connect(thread_, &QThread::finished, this, &VnMediaController::threadFinishedSlot);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    connect(&UIToAVConverter::instance(), &UIToAVConverter::outputResChanged, this,
            &VnMediaController::on_outPutResolutionChanged);
    connect(GlobalSettingManage::Instance(), &GlobalSettingManage::sigAspectRatioChanged, this,
            [this](const AspectRatioType& ratio, const AspectRatioType&) { onAspectRatioChanged(ratio); });
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, app, [] { VnFFmpegHelper::setShuttingDown(); });
        connect(app, &QCoreApplication::aboutToQuit, app, [this] { stopAllVideoEffectManagers(); });
    }
    thread_->start();
    qInfo() << "VnMediaController ctor currentThreadId()" << QThread::currentThreadId();
    VnCommonTools::registerLogCallback([](const std::string& msg, int code) {
        qInfo().noquote()
            << QStringLiteral("===============AVPush log: %1, code:%2").arg(QString::fromStdString(msg)).arg(code);
    });
}

VnMediaController::~VnMediaController()
{
    VnFFmpegHelper::setShuttingDown();
    qInfo() << "VnMediaController dtor1";
    shutdown();
    emit finished();
    // isRunning() is false already while the thread runs its finished() slots, which still
    // use this object; wait() returns only once they are done.
    if (thread_ && !thread_->wait(QDeadlineTimer(0))) {
        // shutdown() gave up waiting, but the thread still runs on this object (its last
        // slots stop the inputs, the bus and the virtual microphone): it ends before we go.
        qWarning() << "VnMediaController dtor: waiting for the stream thread to end";
        thread_->wait();
        indexAudioCapMap_.clear();
        indexMediaCapMap_.clear();
        dyingMediaCapturers_.clear();
        indexVideoCapMap_.clear();
    }
    qInfo() << "VnMediaController dtor2";
    VnCommonTools::unregisterLogCallback();
}

void VnMediaController::threadStartedSlot()
{
    vnSetThreadName("[AV][MediaCtrl thread]");
    qInfo() << "[Thread] VnMediaController started in thread:" << QThread::currentThread();
    VnFFmpegHelper::registerFFmpegLogCb([this](const std::string& line) { logFilter_.filter(line); });
    VnFFmpegHelper::registerRistStatsCb(
        [](const VnFFmpegHelper::RistNetStats& stats) { RistStreamStats::Instance()->updateStats(stats); });
    VnFFmpegHelper::initFFmpeg(hooks_.ffmpegLogLevel == -1 ? 16 : hooks_.ffmpegLogLevel);

    mediaRecorder_ = std::make_shared<VnMediaRecorder>();
    streamPusher_ = std::make_shared<VnStreamPusher>();

    mixer_ = new VnAudioMixer();
    mixer_->setNeighbours(hooks_.mixerNeighbours);
    makeVirtualMicrophone();
    mixer_->startWork();
    setOutputVolumePercent(100.0);

    auto* canvas = new CanvasCapture();
    connect(canvas, &CanvasCapture::screenshotFinished, this,
            [this](const QString& path, bool ok) { answerCanvasShot(ok, path); });
    {
        std::lock_guard<std::mutex> g(canvasMutex_);
        canvasCapture_ = canvas;
    }
    connectSinks();
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::enableVirtualDevice, this,
            &VnMediaController::enableVirtualDevice);

    enableMonitoring(false);

    connect(this, &VnMediaController::startMediaCapturerDone, this, &VnMediaController::startVideoCapturerDone);
    connect(this, &VnMediaController::stopMediaCapturerDone, this, &VnMediaController::stopVideoCapturerDone);

    FramePoolManager::instance()->registerLogCallback(
        [](const std::string& msg) { qInfo().noquote() << "FramePoolMgr log:" << QString::fromStdString(msg); });
    ready_.store(true, std::memory_order_release);
}

void VnMediaController::threadFinishedSlot()
{
    qInfo() << "[Thread] VnMediaController stopped 1";
    stopAllVntpInputs();
    CanvasCapture* canvas = nullptr;
    {
        std::lock_guard<std::mutex> g(canvasMutex_);
        canvas = canvasCapture_.data();
        canvasCapture_.clear();
    }
    if (canvas) {
        canvas->stopWork();
        canvas->deleteLater();
    }
    if (mixer_) {
        mixer_->stopWork();
        mixer_->deleteLater();
        mixer_.clear();
    }
    deleteVirtualMicrophone();
    qInfo() << "[Thread] VnMediaController stopped 2";
}

void VnMediaController::shutdown()
{
    if (shuttingDown_) {
        return;
    }
    shuttingDown_ = true;
    qInfo() << "VnMediaController shutdown: begin";
    stopAllVideoEffectManagers();
    if (thread_ && thread_->isRunning()) {
        // The sinks close their files and streams on their own threads; stop them before the
        // controller's thread goes so a recording is finalised.
        stopOutputs();
        thread_->quit();
    }
    // Also when the thread is in its finished() slots already (isRunning() is false then).
    if (thread_) {
        if (!thread_->wait(QDeadlineTimer(kShutdownWaitMs, Qt::CoarseTimer))) {
            shutdownTimedOut_ = true;
            qWarning() << "VnMediaController shutdown: stream thread did not stop within" << kShutdownWaitMs
                       << "ms, skip deterministic teardown";
            qInfo() << "VnMediaController shutdown: end (timeout)";
            return;
        }
    }
    indexAudioCapMap_.clear();
    indexMediaCapMap_.clear();
    dyingMediaCapturers_.clear();
    indexVideoCapMap_.clear();
    qInfo() << "VnMediaController shutdown: end";
}

void VnMediaController::stopOutputs()
{
    if (!ready_.load(std::memory_order_acquire))
        return;
    if (mediaRecorder_->isWorking())
        mediaRecorder_->stopWork();
    if (streamPusher_->isWorking())
        streamPusher_->stopWork();
}

bool VnMediaController::isCanvasWork()
{
    std::lock_guard<std::mutex> g(canvasMutex_);
    return canvasCapture_ && canvasCapture_->isWorking();
}

void VnMediaController::startCanvasCaptureSlot(int width, int height)
{
    std::lock_guard<std::mutex> g(canvasMutex_);
    if (!canvasCapture_) {
        qWarning() << "canvasCapture_ is null";
        return;
    }
    if (canvasCapture_->isWorking()) {
        qInfo() << "Canvas capture already running";
        return;
    }
    canvasCapture_->setResolution(width, height);
    canvasCapture_->startWork();
}

void VnMediaController::stopCanvasCaptureSlot()
{
    std::lock_guard<std::mutex> g(canvasMutex_);
    if (canvasCapture_)
        canvasCapture_->stopWork();
}

void VnMediaController::stopAllVideoEffectManagers()
{
    std::lock_guard<std::mutex> g(effectMapMutex_);
    for (auto& [index, effect] : indexEffectMap_) {
        if (effect) {
            effect->stopWork();
        }
    }
    indexEffectMap_.clear();
}

bool VnMediaController::isRecording() const
{
    return ready_.load(std::memory_order_acquire) && mediaRecorder_->isWorking();
}

bool VnMediaController::isPushing() const
{
    return ready_.load(std::memory_order_acquire) && streamPusher_->isWorking();
}

VnAudioMixer* VnMediaController::mixer() const
{
    return mixer_.data();
}

CanvasCapture* VnMediaController::canvasCapture() const
{
    std::lock_guard<std::mutex> g(canvasMutex_);
    return canvasCapture_.data();
}
