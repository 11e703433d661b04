/*
 * Runs the media graph on a thread of its own and ties calls, callbacks and signals to it. The
 * constructor builds the shared graph and the concern objects over it, turns their callbacks into
 * signals, moves the controller to a new thread and starts that thread. The thread then makes the
 * recorder, pusher, mixer and canvas tap, and marks the graph ready as its last step. The methods
 * made by VN_MEDIA_FORWARD are one-line calls that run on the caller's thread, so a caller wanting
 * the controller's thread has to queue them. Shutdown stops the outputs, ends the thread and only
 * then drops the capturers.
 */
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
#include "VnMediaControllerAudio.h"
#include "VnMediaControllerPush.h"
#include "VnMediaControllerRecord.h"
#include "VnMediaControllerRist.h"
#include "VnMediaControllerShot.h"
#include "VnMediaControllerVideo.h"
#include "VnMediaControllerVirtual.h"
#include "VnMediaControllerVntp.h"
#include "VnMediaGraph.h"
#include "VnMediaRecorder.h"
#include "VnStreamPusher.h"
#include "VnThreadName.h"
#include "VnTsanHandover.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>

extern "C" {
#include <libavutil/log.h>
}

#include <cassert>

namespace {

// Holds the two microphone lookups until a controller is made. programHooks() copies both
// functions, so a pair stored later does not reach a controller that already has its hooks. Until
// they are set both are empty, and calling an empty std::function throws, so users of the hooks
// have to allow for that.
struct ProgramMicLookups {
    std::function<int(quint32)> volumePercent;
    std::function<double(quint32)> delaySec;
};

ProgramMicLookups& programMicLookups()
{
    // Built on the first call, so the setter works in whatever order the program's statics are
    // initialised. The setter's assignment takes no lock and has to be over before another thread
    // reads the lookups.
    static ProgramMicLookups lookups;
    return lookups;
}

// A concern's report that the controller emits as its signal.
template <typename... A>
std::function<void(A...)> relay(VnMediaController* controller, void (VnMediaController::*signal)(A...))
{
    // The emit happens on the thread that calls the callback; the type of each connection then
    // decides where its receiver runs. Arguments come in by value and are moved on into the emit.
    // The lambda keeps a bare controller pointer, so it must not be called once the controller is
    // gone.
    return [controller, signal](A... args) { (controller->*signal)(std::move(args)...); };
}

VnMediaController* makeController()
{
    // release() gives up ownership, so the caller has to take over the deletion of the controller.
    return VnMediaController::create().release();
}

// constinit rules out dynamic initialisation, so this object is usable before any static
// constructor runs. It is given the address of makeController, not a controller, so no thread is
// started at load time.
constinit vn::Installed<VnMediaController> g_installed{"VnMediaController", &makeController};

}  // namespace

void VnMediaController::setProgramMicLookups(std::function<int(quint32)> volumePercent,
                                             std::function<double(quint32)> delaySec)
{
    programMicLookups() = {std::move(volumePercent), std::move(delaySec)};
}

VnMediaController::Hooks VnMediaController::programHooks()
{
    // The microphone lookups and the log level are copied now and stay fixed for the controller
    // that gets these hooks. The lambdas fetch their service again on each call. Hooks not
    // assigned here keep the defaults of the struct, such as its clocks and timeouts.
    Hooks h;
    h.micVolumePercent = programMicLookups().volumePercent;
    h.micDelaySec = programMicLookups().delaySec;
    h.ffmpegLogLevel = AppConfig::Instance()->ffmpegLogLevel();
    // getDeviceByIndex() reports success with 0 and fills the device. A missing registry and an
    // unknown index both give the text "-1", so a caller has to compare with that text and not
    // test for an empty string.
    h.videoDeviceId = [](quint32 index) {
        VnUsbDevice device;
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        if (!usb || usb->getDeviceByIndex(index, device) != 0)
            return QStringLiteral("-1");
        return QString::fromStdString(device.uvcUniqueId);
    };
    // Does nothing when the registry is missing or does not know the index, and the caller is not
    // told.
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
        // An unknown index gives an empty key here, unlike the "-1" of the two id lookups above.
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
    VnMediaController* controller = g_installed.get();
    assert(controller);
    return controller;
}

vn::Installed<VnMediaController>& VnMediaController::installed()
{
    return g_installed;
}

std::unique_ptr<VnMediaController> VnMediaController::create()
{
    return std::make_unique<VnMediaController>(programHooks());
}

// hooks_ is declared before logFilter_ and so is initialised first. The filter has to read from
// hooks_, because the parameter has been moved from by then. Leave parent null:
// QObject::moveToThread() refuses an object that has a parent, and the slots would then stay on
// the creating thread.
VnMediaController::VnMediaController(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), logFilter_(hooks_.reportCaptureDrop, hooks_.clock)
{
    // The build order follows the references handed over: rist takes vntp, video and audio take
    // rist, and record takes video and vntp. The members are declared in the same order, so
    // destruction in reverse removes each user before the object it refers to. Keep both orders in
    // step when adding a concern.
    graph_ = std::make_unique<VnMediaGraph>(*this, hooks_.clock);
    const VnCaptureAnswers cameraAnswers{relay(this, &VnMediaController::startVideoCapturerDone),
                                         relay(this, &VnMediaController::stopVideoCapturerDone)};
    const VnCaptureAnswers mediaAnswers{relay(this, &VnMediaController::startMediaCapturerDone),
                                        relay(this, &VnMediaController::stopMediaCapturerDone)};
    // The first-picture callback posts drainVntpFirstPictures() by name, so that method must
    // remain a slot or be invokable; a rename would compile and fail at run time. Being queued,
    // the work leaves the receiver's thread. The last callback reads an atomic because shutdown()
    // sets the flag from another thread.
    vntp_ = std::make_unique<VnMediaControllerVntp>(
        *graph_, hooks_,
        VnMediaControllerVntp::Events{
            mediaAnswers, relay(this, &VnMediaController::vntpLinkStatistics),
            relay(this, &VnMediaController::sigRawPreviewFrame),
            [this] { QMetaObject::invokeMethod(this, "drainVntpFirstPictures", Qt::QueuedConnection); },
            [this] { return shuttingDown_.load(); }});
    // RIST gets both sets of answers. An answer given through the media set comes out as the media
    // signal and, once the thread has started, as the camera signal too. One given through the
    // camera set comes out as the camera signal alone.
    rist_ = std::make_unique<VnMediaControllerRist>(
        *graph_, hooks_, *vntp_,
        VnMediaControllerRist::Events{cameraAnswers, mediaAnswers,
                                      relay(this, &VnMediaController::sigScreenshotSaved)});
    video_ = std::make_unique<VnMediaControllerVideo>(
        *graph_, hooks_, *rist_,
        VnMediaControllerVideo::Events{cameraAnswers, relay(this, &VnMediaController::startVideoCapturerResp),
                                       relay(this, &VnMediaController::cameraInUse),
                                       relay(this, &VnMediaController::sigRawPreviewFrame), [this](bool follow) {
                                           // The direct connection runs the handler inside the
                                           // emit, before the emitter goes on. UniqueConnection
                                           // makes a repeated request harmless: after two calls
                                           // with true the handler still runs once per signal, and
                                           // one call with false ends it. Qt can recognise the
                                           // duplicate because the slot is a member function; with
                                           // a lambda it could not.
                                           if (follow)
                                               connect(this, &VnMediaController::stopVideoCapturerDone, this,
                                                       &VnMediaController::onStopVideoCapturerDone,
                                                       static_cast<Qt::ConnectionType>(Qt::DirectConnection |
                                                                                       Qt::UniqueConnection));
                                           else
                                               disconnect(this, &VnMediaController::stopVideoCapturerDone, this,
                                                          &VnMediaController::onStopVideoCapturerDone);
                                       }});
    audio_ = std::make_unique<VnMediaControllerAudio>(*graph_, hooks_, *rist_,
                                                      relay(this, &VnMediaController::startAudioCapturerDone),
                                                      relay(this, &VnMediaController::stopAudioCapturerDone));
    record_ = std::make_unique<VnMediaControllerRecord>(
        *graph_, hooks_, *video_, *vntp_,
        VnMediaControllerRecord::Events{relay(this, &VnMediaController::sigRecordFinish),
                                        relay(this, &VnMediaController::sigRecordTimeRecv),
                                        relay(this, &VnMediaController::sigRecordSegmentEvent),
                                        relay(this, &VnMediaController::sigRecordStartFailed)});
    push_ = std::make_unique<VnMediaControllerPush>(
        *graph_, VnMediaControllerPush::Events{relay(this, &VnMediaController::pusherStartFailed),
                                               relay(this, &VnMediaController::sigPusherReconnectSuccess),
                                               relay(this, &VnMediaController::sigPusherReconnectFailed),
                                               relay(this, &VnMediaController::sigPusherEventRecv),
                                               relay(this, &VnMediaController::sigPusherTimeRecv),
                                               relay(this, &VnMediaController::sigPusherReconnecting)});
    shot_ = std::make_unique<VnMediaControllerShot>(
        *graph_, VnMediaControllerShot::Events{
                     relay(this, &VnMediaController::sigScreenshotSaved),
                     relay(this, &VnMediaController::sigCanvasScreenshotSaved), [this](VideoEffectManager* stage) {
                         // A stage may be handed over again for a later picture; the unique
                         // connection keeps its answer from arriving twice. The queued part has
                         // the answer handled by the controller's event loop after the stage's
                         // emit has returned, whichever thread the stage emits on.
                         connect(stage, &VideoEffectManager::sigScreenshotSaved, this,
                                 &VnMediaController::onStageScreenshotSaved,
                                 static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
                     }});
    virtual_ = std::make_unique<VnMediaControllerVirtual>(*graph_, hooks_);
    // The canvas runs while the virtual camera or a sink takes it.
    graph_->canvas.setDemand(
        [this] {
            // The recorder and the pusher are null until threadStartedSlot() has made them, so the
            // null tests have to stay. With the virtual camera closed, the recorder idle and the
            // pusher working, the result is true; when the pusher stops as well, it turns false.
            return virtual_->isCameraOpened() || (graph_->recorder && graph_->recorder->isWorking()) ||
                   (graph_->pusher && graph_->pusher->isWorking());
        },
        [this] { return shot_->canvasShotPending(); });

    // The thread object has no parent and is deleted through its own finished() signal, connected
    // below. thread_ is a QPointer and turns null when that has happened, which is why later code
    // tests it before use.
    thread_ = new QThread();
    moveToThread(thread_);
    connect(this, &VnMediaController::finished, thread_, &QThread::quit);
    // The controller already belongs to thread_, so both slots run there. threadFinishedSlot()
    // runs after the event loop has stopped, so calls still queued to the controller are not
    // delivered before it.
    connect(thread_, &QThread::started, this, &VnMediaController::threadStartedSlot);
    connect(thread_, &QThread::finished, this, &VnMediaController::threadFinishedSlot);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    connect(&UIToAVConverter::instance(), &UIToAVConverter::outputResChanged, this,
            &VnMediaController::on_outPutResolutionChanged);
    // From another thread the ratio is posted to this one as a marked call.
    connect(
        GlobalSettingManage::Instance(), &GlobalSettingManage::sigAspectRatioChanged, this,
        [this](const AspectRatioType& ratio, const AspectRatioType&) {
            // With the direct connection this lambda runs on the emitter's thread, so the thread
            // has to be compared here. The ratio is captured by copy for the posted call, since
            // the signal's reference may be gone when that call runs.
            if (QThread::currentThread() == thread())
                onAspectRatioChanged(ratio);
            else
                QMetaObject::invokeMethod(this, vn::tsanPosted([this, ratio] { onAspectRatioChanged(ratio); }),
                                          Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, app, [] { VnFFmpegHelper::setShuttingDown(); });
        connect(app, &QCoreApplication::aboutToQuit, app, [this] { stopAllVideoEffectManagers(); });
    }
    // Start only after the connections and the concern objects are in place. threadStartedSlot()
    // may run at once on the other thread and uses virtual_, audio_, record_ and push_, and a
    // started() signal emitted before its connection would be lost.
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
    // Returns at once if the owner has already called it. The finished() signal that follows asks
    // the thread to quit once more, which has no effect on a thread that has ended.
    shutdown();
    emit finished();
    // isRunning() is false already while the thread runs its finished() slots, which still
    // use this object; wait() returns only once they are done.
    if (thread_ && !thread_->wait(QDeadlineTimer(0))) {
        // shutdown() gave up waiting, but the thread still runs on this object (its last
        // slots stop the inputs, the bus and the virtual microphone): it ends before we go.
        qWarning() << "VnMediaController dtor: waiting for the stream thread to end";
        thread_->wait();
        // In this case shutdown() returned before its own call of clearCapturers(), so the
        // capturers are still held. They are dropped here, now that the thread has stopped using
        // them.
        clearCapturers();
    }
    qInfo() << "VnMediaController dtor2";
    VnCommonTools::unregisterLogCallback();
    // The thread's bridges hold this object's log filter and the statistics store.
    VnFFmpegHelper::registerRistStatsCb({});
    VnFFmpegHelper::registerFFmpegLogCb({});
    // FFmpeg keeps one log callback for the whole process, so its default handler is put back in
    // place of the bridge.
    av_log_set_callback(&av_log_default_callback);
}

// Call this only when the controller's thread has ended, because it takes no lock itself and the
// capturers are used on that thread. Both callers, shutdown() and the destructor, see to that
// first.
void VnMediaController::clearCapturers()
{
    audio_->clear();
    rist_->clear();
    video_->clear();
}

// The QObjects made here belong to the controller's thread, so their slots run there by default
// and threadFinishedSlot() has to delete them there. Making them in the constructor would tie them
// to the creating thread instead.
void VnMediaController::threadStartedSlot()
{
    vnSetThreadName("[AV][MediaCtrl thread]");
    qInfo() << "[Thread] VnMediaController started in thread:" << QThread::currentThread();
    // The callback holds a bare pointer to this object and outlives this slot. The destructor has
    // to replace it with an empty function before logFilter_ is destroyed.
    VnFFmpegHelper::registerFFmpegLogCb([this](const std::string& line) { logFilter_.filter(line); });
    VnFFmpegHelper::registerRistStatsCb(
        [](const VnFFmpegHelper::RistNetStats& stats) { RistStreamStats::Instance()->updateStats(stats); });
    VnFFmpegHelper::initFFmpeg(hooks_.ffmpegLogLevel == -1 ? 16 : hooks_.ffmpegLogLevel);

    graph_->recorder = std::make_shared<VnMediaRecorder>();
    graph_->pusher = std::make_shared<VnStreamPusher>();

    auto* mixer = new VnAudioMixer();
    // audio_ was given the graph and not the mixer itself, so the graph has to hold the mixer
    // before the output volume is set below.
    graph_->mixer = mixer;
    mixer->setNeighbours(hooks_.mixerNeighbours);
    virtual_->makeMicrophone();
    mixer->startWork();
    setOutputVolumePercent(100.0);

    auto* canvas = new CanvasCapture();
    // The signal carries the path first and the result second, while onCanvasSaved() takes them
    // the other way round; the lambda swaps them.
    connect(canvas, &CanvasCapture::screenshotFinished, this,
            [this](const QString& path, bool ok) { shot_->onCanvasSaved(ok, path); });
    connect(canvas, &CanvasCapture::sigStopped, this, &VnMediaController::canvasCaptureStopped);
    graph_->canvas.set(canvas);
    // This cannot be done in the constructor, where the graph's recorder and pusher are still
    // null. Both were made at the top of this slot.
    record_->connectRecorder();
    push_->connectPusher();
    // Queued, so the recorder's drop figure is updated from the event loop and not in the middle
    // of the mixer's emit.
    connect(mixer, &VnAudioMixer::sigAudioLinesChanged, this, &VnMediaController::updateRecorderAudioDropPpm,
            Qt::QueuedConnection);
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::enableVirtualDevice, this,
            &VnMediaController::enableVirtualDevice);

    enableMonitoring(false);

    // Signal to signal: an answer for a network camera is repeated as a camera answer, so
    // startMediaCapturerDone(true, 3) is followed by startVideoCapturerDone(true, 3). A listener
    // connected to both signals hears of the same camera twice. The handler that video_ turns on
    // for stopVideoCapturerDone also sees network cameras stop.
    connect(this, &VnMediaController::startMediaCapturerDone, this, &VnMediaController::startVideoCapturerDone);
    connect(this, &VnMediaController::stopMediaCapturerDone, this, &VnMediaController::stopVideoCapturerDone);

    FramePoolManager::instance()->registerLogCallback(
        [](const std::string& msg) { qInfo().noquote() << "FramePoolMgr log:" << QString::fromStdString(msg); });
    // Stored last and with release order, so a thread that reads true with acquire order also sees
    // the recorder, pusher, mixer and canvas set above. stopOutputs() relies on this when it uses
    // both sinks without a null test. Put new start-up work before this line.
    graph_->ready.store(true, std::memory_order_release);
}

void VnMediaController::threadFinishedSlot()
{
    qInfo() << "[Thread] VnMediaController stopped 1";
    // The inputs stop first, then the canvas, then the bus, and the virtual microphone goes last.
    // This keeps the start-up rule that the microphone exists for as long as the mixer works.
    vntp_->stopAll();
    if (CanvasCapture* canvas = graph_->canvas.take()) {
        canvas->stopWork();
        // The event loop has ended, but QThread still carries out deferred deletions after
        // finished(), so deleteLater() takes effect on this thread.
        canvas->deleteLater();
    }
    if (VnAudioMixer* mixer = graph_->mixer.data()) {
        mixer->stopWork();
        mixer->deleteLater();
        // Cleared at once because the deletion is deferred; mixer() then gives null and not an
        // object about to go. The ready flag, the recorder and the pusher are left as they are, so
        // stopOutputs() can still be called afterwards.
        graph_->mixer.clear();
    }
    virtual_->deleteMicrophone();
    qInfo() << "[Thread] VnMediaController stopped 2";
    // The thread's last work; QThread::wait orders it before shutdown's teardown under
    // QtCore's own lock, which the race detector cannot see.
    vn::tsanRelease(this);
}

void VnMediaController::shutdown()
{
    // exchange() sets the flag and tells in one step whether it was set before, so just one call
    // does the work, even if two threads arrive together. The flag goes up before the rest, so a
    // vntp start that runs during the teardown can see it.
    if (shuttingDown_.exchange(true)) {
        return;
    }
    qInfo() << "VnMediaController shutdown: begin";
    stopAllVideoEffectManagers();
    if (thread_ && thread_->isRunning()) {
        // The sinks close their files and streams on their own threads; stop them before the
        // controller's thread goes so a recording is finalised.
        stopOutputs();
        // quit() only asks the event loop to return. The thread goes on through
        // threadFinishedSlot(), so the wait below covers that clean-up as well.
        thread_->quit();
    }
    // Also when the thread is in its finished() slots already (isRunning() is false then).
    if (thread_) {
        // The wait is bounded so that a stuck thread cannot hold the caller here for good. A
        // thread that ends after 200 ms lets the teardown go on at once. One that needs 5000 ms
        // makes this return after 3000 ms with the flag set and the capturers untouched, as the
        // thread may still be using them; the destructor then waits for the remainder.
        if (!thread_->wait(QDeadlineTimer(kShutdownWaitMs, Qt::CoarseTimer))) {
            shutdownTimedOut_ = true;
            qWarning() << "VnMediaController shutdown: stream thread did not stop within" << kShutdownWaitMs
                       << "ms, skip deterministic teardown";
            qInfo() << "VnMediaController shutdown: end (timeout)";
            return;
        }
        vn::tsanAcquire(this);
    }
    // Reached when the thread has ended, or when its object is already deleted and thread_ is
    // null. The graph and the concern objects themselves stay until the destructor.
    clearCapturers();
    qInfo() << "VnMediaController shutdown: end";
}

void VnMediaController::stopOutputs()
{
    // Before the thread has made the sinks there is nothing to stop, and the pointers would be
    // null. The calls run directly on the caller's thread, not through the controller's queue. The
    // isWorking() tests let shutdown() call this again after an earlier call has stopped the
    // outputs.
    if (!graph_->isReady())
        return;
    if (graph_->recorder->isWorking())
        graph_->recorder->stopWork();
    if (graph_->pusher->isWorking())
        graph_->pusher->stopWork();
}

// --- the front: each call goes to the concern that serves it --------------------------

using IntPair = std::pair<int, int>;

// Defines `ret VnMediaController::name params` as `call`.
#define VN_MEDIA_FORWARD(ret, name, params, call) \
    ret VnMediaController::name params            \
    {                                             \
        return call;                              \
    }

// A parameter list stands in parentheses and so reaches the macro as one argument, commas
// included. A return type with a bare comma, such as std::pair<int, int>, would be split in two,
// so the methods returning one are written out further down. Returning a void call is valid C++,
// and emit expands to nothing, so the notify forwards fit the same pattern. Default arguments
// belong in the class declaration, not here.
VN_MEDIA_FORWARD(void, setVirtualMicrophoneFactory, (std::function<QObject*()> factory),
                 VnMediaControllerVirtual::setMicrophoneFactory(std::move(factory)))
VN_MEDIA_FORWARD(void, setProgramVirtualCamera, (VnVirtualCameraDevice * camera),
                 VnMediaControllerVirtual::setProgramCamera(camera))
VN_MEDIA_FORWARD(void, resetVirtualMicrophoneStartedForTest, (), VnMediaControllerVirtual::resetMicrophoneStarted())

// Graph.
VN_MEDIA_FORWARD(bool, isReady, () const, graph_->isReady())
VN_MEDIA_FORWARD(bool, isRecording, () const, graph_->isRecording())
VN_MEDIA_FORWARD(bool, isPushing, () const, graph_->isPushing())
VN_MEDIA_FORWARD(VnAudioMixer*, mixer, () const, graph_->mixer.data())
VN_MEDIA_FORWARD(std::shared_ptr<VnMediaRecorder>, mediaRecorder, () const, graph_->recorder)
VN_MEDIA_FORWARD(std::shared_ptr<VnStreamPusher>, streamPusher, () const, graph_->pusher)

// Effect stages.
VN_MEDIA_FORWARD(void, stopAllVideoEffectManagers, (), graph_->stages.stopAll())
VN_MEDIA_FORWARD(bool, hasEffectStage, (quint32 index), graph_->stages.has(index))

// Canvas.
VN_MEDIA_FORWARD(CanvasCapture*, canvasCapture, () const, graph_->canvas.get())
VN_MEDIA_FORWARD(bool, isCanvasWork, (), graph_->canvas.isWorking())
VN_MEDIA_FORWARD(bool, isCanvasCapturing, () const, graph_->canvas.isWorking())
VN_MEDIA_FORWARD(void, startCanvasCaptureSlot, (int width, int height), graph_->canvas.start(width, height))
VN_MEDIA_FORWARD(void, stopCanvasCaptureSlot, (), graph_->canvas.stop())
VN_MEDIA_FORWARD(bool, runWhileCanvasIdle, (const std::function<void()>& f), graph_->canvas.runWhileIdle(f))
VN_MEDIA_FORWARD(void, updateCanvasCaptureState, (), graph_->canvas.updateCaptureState())

// USB cameras.
VN_MEDIA_FORWARD(void, createVideoCapturerSlot, (uint cameraIndex, QString uuid), video_->create(cameraIndex, uuid))
VN_MEDIA_FORWARD(void, releaseVideoCapturerSlot, (uint cameraIndex, QString uuid), video_->release(cameraIndex, uuid))
VN_MEDIA_FORWARD(void, reopenVideoCapturerSlot, (uint cameraIndex, QString uuid), video_->reopen(cameraIndex, uuid))
VN_MEDIA_FORWARD(void, onStopVideoCapturerDone, (bool success, uint index, QString uuid),
                 video_->onStopDone(success, index, uuid))
VN_MEDIA_FORWARD(void, getVideoOpenStatusSlot, (uint cameraIndex),
                 emit notifyVideoOpenStatus(cameraIndex, video_->isWorking(cameraIndex)))
VN_MEDIA_FORWARD(void, getCameraUsageStatusSlot, (uint cameraIndex),
                 emit notifyCameraUsageStatus(cameraIndex, video_->isInUse(cameraIndex)))
VN_MEDIA_FORWARD(void, getVideoCapturerOpenedSlot, (uint cameraIndex),
                 emit notifyVideoCapturerOpened(cameraIndex, video_->isOpened(cameraIndex)))
VN_MEDIA_FORWARD(void, registerRawPreviewCallback, (uint cameraIndex), video_->registerRawPreview(cameraIndex))
VN_MEDIA_FORWARD(void, unregisterRawPreviewCallback, (uint cameraIndex), video_->unregisterRawPreview(cameraIndex))
VN_MEDIA_FORWARD(bool, isVideoCapturerWorking, (quint32 index) const, video_->isWorking(index))
VN_MEDIA_FORWARD(bool, isVideoCapturerOpened, (quint32 index) const, video_->isOpened(index))
VN_MEDIA_FORWARD(std::shared_ptr<VideoCapturer>, videoCapturer, (quint32 index) const, video_->capturer(index))
VN_MEDIA_FORWARD(bool, capturesRegisteredInput, (quint32 index) const, video_->capturesRegisteredInput(index))

// Microphones and audio settings.
VN_MEDIA_FORWARD(void, createAudioCapturerSlot, (uint micIndex), audio_->create(micIndex))
VN_MEDIA_FORWARD(void, releaseAudioCapturerSlot, (uint micIndex), audio_->release(micIndex))
VN_MEDIA_FORWARD(void, setAudioDelaySlot, (uint micIndex, double delay), audio_->setDelay(micIndex, delay))
VN_MEDIA_FORWARD(void, setInputVolumePercent, (uint micIndex, double percent),
                 audio_->setInputVolumePercent(micIndex, percent))
VN_MEDIA_FORWARD(void, setOutputVolumePercent, (double percent), audio_->setOutputVolumePercent(percent))
VN_MEDIA_FORWARD(void, enableMonitoring, (bool enabled), audio_->enableMonitoring(enabled))
VN_MEDIA_FORWARD(bool, isMonitoringEnabled, () const, audio_->isMonitoringEnabled())
VN_MEDIA_FORWARD(double, outputVolume, () const, audio_->outputVolume())
VN_MEDIA_FORWARD(bool, isAudioCapturerExist, (quint32 index) const, audio_->exists(index))
VN_MEDIA_FORWARD(bool, isAudioCapturerWorking, (quint32 index) const, audio_->isWorking(index))
VN_MEDIA_FORWARD(std::shared_ptr<AudioCapturer>, audioCapturer, (quint32 index) const, audio_->capturer(index))

// Network cameras.
VN_MEDIA_FORWARD(void, setMediaCapturerAudioMutedSlot, (uint deviceIndex, bool muted),
                 rist_->setAudioMuted(deviceIndex, muted))
VN_MEDIA_FORWARD(void, createMediaCapturerSlot, (uint deviceIndex, QString ristUrl, QString uuid),
                 rist_->create(deviceIndex, ristUrl, uuid))
VN_MEDIA_FORWARD(void, releaseMediaCapturerSlot, (uint deviceIndex), rist_->release(deviceIndex))
VN_MEDIA_FORWARD(void, createAudioOnlyCapturerSlot, (uint deviceIndex, QString uuid),
                 rist_->createAudioOnly(deviceIndex, uuid))
VN_MEDIA_FORWARD(void, attachVideoSlot, (uint deviceIndex, QString uuid, int width, int height),
                 rist_->attachVideo(deviceIndex, uuid, width, height))
VN_MEDIA_FORWARD(void, detachVideoSlot, (uint deviceIndex), rist_->detachVideo(deviceIndex))
VN_MEDIA_FORWARD(void, setWirelessMutedSlot, (uint deviceIndex, bool muted),
                 rist_->setWirelessMuted(deviceIndex, muted))
VN_MEDIA_FORWARD(void, createWirelessAudioOnlySlot, (uint deviceIndex, QString uuid),
                 rist_->createWirelessAudioOnly(deviceIndex, uuid))
VN_MEDIA_FORWARD(void, attachWirelessVideoSlot, (uint deviceIndex, QString uuid, int width, int height),
                 rist_->attachWirelessVideo(deviceIndex, uuid, width, height))
VN_MEDIA_FORWARD(void, detachWirelessVideoSlot, (uint deviceIndex), rist_->detachWirelessVideo(deviceIndex))
VN_MEDIA_FORWARD(std::shared_ptr<MediaCapturer>, mediaCapturer, (quint32 index) const, rist_->capturer(index))
VN_MEDIA_FORWARD(bool, isMediaCapturerWorking, (quint32 index) const, rist_->isWorking(index))
VN_MEDIA_FORWARD(size_t, dyingMediaCapturerCount, () const, rist_->dyingCount())
VN_MEDIA_FORWARD(int32_t, vntpLaneGain, (quint32 index) const, vntp_->laneGain(index))
VN_MEDIA_FORWARD(void, drainVntpFirstPictures, (), vntp_->drainFirstPictures())

// Recording.
VN_MEDIA_FORWARD(void, enableRecording, (bool enable, int segmentDurationS),
                 enable ? record_->start(segmentDurationS) : record_->stop())
VN_MEDIA_FORWARD(void, startRecord, (int segmentDurationS), record_->start(segmentDurationS))
VN_MEDIA_FORWARD(void, stopRecord, (), record_->stop())
VN_MEDIA_FORWARD(void, onStartRecordResp, (bool success), record_->onStartResp(success))
VN_MEDIA_FORWARD(void, onStopRecord, (QString url), record_->onStop(url))
VN_MEDIA_FORWARD(void, updateRecorderAudioDropPpm, (), record_->updateAudioDropPpm())
VN_MEDIA_FORWARD(void, setRecorderContext, (const VnEncoderParamContext& context), record_->setContext(context))
VN_MEDIA_FORWARD(VnEncoderParamContext, getRecorderContext, () const, record_->context())
VN_MEDIA_FORWARD(QString, getRecordFileName, () const, record_->fileName())

// Live pushers.
VN_MEDIA_FORWARD(void, enablePusher, (QString url, bool enable), push_->enable(url, enable))
VN_MEDIA_FORWARD(void, addPusher, (const QString& url), push_->add(url))
VN_MEDIA_FORWARD(void, removePusher, (const QString& url), push_->remove(url))
VN_MEDIA_FORWARD(void, onStartPushResp, (QString url, bool success), push_->onStartResp(url, success))
VN_MEDIA_FORWARD(void, onPusherWriteError, (const QString& url), push_->onWriteError(url))
VN_MEDIA_FORWARD(void, startReconnect, (const QString& url), push_->startReconnect(url))
VN_MEDIA_FORWARD(void, retryPusher, (const QString& url), push_->retry(url))
VN_MEDIA_FORWARD(void, setPusherContext, (const VnEncoderParamContext& context), push_->setContext(context))
VN_MEDIA_FORWARD(VnEncoderParamContext, getPusherContext, () const, push_->context())

// Pictures.
VN_MEDIA_FORWARD(void, captureScreenshotSlot, (uint cameraIndex, QString saveDir, QString fileName, QString format),
                 shot_->captureCamera(cameraIndex, saveDir, fileName, format))
VN_MEDIA_FORWARD(void, onStageScreenshotSaved, (quint32 cameraIndex, bool success, const QString& path),
                 shot_->onStageSaved(cameraIndex, success, path))
VN_MEDIA_FORWARD(void, requestScreenshot, (QString saveDir, QString fileName, QString format),
                 shot_->captureCanvas(saveDir, fileName, format))

// Virtual devices.
VN_MEDIA_FORWARD(void, enableVirtualDevice, (bool enabled), virtual_->enable(enabled))
VN_MEDIA_FORWARD(void, openVirtualCamera, (), virtual_->openCamera())
VN_MEDIA_FORWARD(void, closeVirtualCamera, (), virtual_->closeCamera())
VN_MEDIA_FORWARD(bool, isVirtualCameraOpened, () const, virtual_->isCameraOpened())
VN_MEDIA_FORWARD(void, openVirtualMicrophone, (), virtual_->openMicrophone())
VN_MEDIA_FORWARD(void, closeVirtualMicrophone, (), virtual_->closeMicrophone())
VN_MEDIA_FORWARD(QObject*, virtualMicrophone, () const, virtual_->microphone())
VN_MEDIA_FORWARD(void, on_outPutResolutionChanged, (std::pair<int, int> size),
                 virtual_->onOutputResolutionChanged(size))
VN_MEDIA_FORWARD(void, onAspectRatioChanged, (int newRatio), virtual_->onAspectRatioChanged(newRatio))

#undef VN_MEDIA_FORWARD

// --- stage geometry -----------------------------------------------------------------

std::pair<int, int> VnMediaController::getOutputOrigin(uint index)
{
    // The last argument is the result when the camera has no stage. A caller cannot tell that case
    // from a stage whose origin really is (0, 0); hasEffectStage() answers that question.
    return graph_->stages.with(
        index, [](VideoEffectManager* s) { return s->getOutputOrigin(); }, IntPair{0, 0});
}

void VnMediaController::setOutputOrigin(uint index, std::pair<int, int> origin)
{
    // with() hands back a value, so the lambda returns a 0 that nobody reads and the fallback has
    // the same type. Without a stage the new origin is dropped, not kept for a stage made later.
    graph_->stages.with(
        index,
        [&](VideoEffectManager* s) {
            s->onScalingOriginChanged(origin);
            return 0;
        },
        0);
}

std::pair<int, int> VnMediaController::getInputResolution(uint index)
{
    return graph_->stages.with(
        index, [](VideoEffectManager* s) { return s->getInputResolution(); }, IntPair{0, 0});
}

std::pair<int, int> VnMediaController::getScaledResolution(uint index)
{
    return graph_->stages.with(
        index, [](VideoEffectManager* s) { return s->getScaledResolution(0.0); }, IntPair{0, 0});
}

std::pair<int, int> VnMediaController::getScaledSpace(uint index)
{
    return graph_->stages.with(
        index, [](VideoEffectManager* s) { return s->getScaledSpace(); }, IntPair{0, 0});
}

void VnMediaController::onScalingFactorChanged(double newScale, uint deviceIndex)
{
    // The stage takes the index first and the scale second, the reverse of this method. Both are
    // numbers that convert into each other, so a mix-up could compile without an error. As with
    // the origin, a scale for a camera without a stage is dropped.
    graph_->stages.with(
        deviceIndex,
        [&](VideoEffectManager* s) {
            s->onScalingFactorChanged(deviceIndex, newScale);
            return 0;
        },
        0);
}

void VnMediaController::onStopPushResp(QString url)
{
    Q_UNUSED(url);
}
