#pragma once

#include "AvDeviceInfo.h"
#include "MicPickupMode.h"
#include "RawPreviewRenderer.h"
#include "VnInstalled.h"
#include "VnOBSTypes.h"

#include <QObject>
#include <QString>
#include <QVideoSink>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

// Orchestrates the cameras' captures and the AV requests of the user interface: keeps
// one AvDeviceInfo per camera, carries capture commands to the media controller one at
// a time on its command thread "[AV][cmdHandleThread]", and turns recording, pushing,
// virtual devices, monitoring and screenshots into requests for the media controller.
// The object lives on the GUI thread; its capture requests and their answers are
// emitted from other threads.
class AvDeviceManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVideoSink* rawPreviewVideoSink READ rawPreviewVideoSink WRITE setRawPreviewVideoSink NOTIFY
                   rawPreviewVideoSinkChanged)
public:
    static constexpr quint32 kNoCamera = 0xFFFFFFFFu;

    // The process's manager: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static AvDeviceManager* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<AvDeviceManager>& installed();
    static std::unique_ptr<AvDeviceManager> create();

    // Wires the media controller: request signals to its slots (queued onto its
    // thread), its answers back here. Call once, from the GUI thread.
    template <typename Controller> void connectMediaController(Controller* mc);
    // The camera, microphone and audio-setting part of that wiring.
    template <typename Controller> void connectCaptureRequests(Controller* mc);
    // The recording, pushing, virtual-device and screenshot part, with the answers relayed.
    template <typename Controller> void connectOutputRequests(Controller* mc);

    // The media controller's own answer; false before it is wired. Any thread.
    bool isRecording() const { return isRecording_ && isRecording_(); }
    bool isPushing() const { return isPushing_ && isPushing_(); }

    // The microphones the audio path opens (the USB device manager's); none until set.
    void setMicrophoneList(std::function<std::vector<quint32>()> list);

    // Answers whether a firmware upgrade runs; until one is installed, none does.
    void setUpgradeModeProvider(std::function<bool()> provider);

    // Capture commands, carried out one at a time on the command thread.
    void createVideoCapturer(quint32 cameraIndex, const QString& uuid);
    void releaseVideoCapturer(quint32 cameraIndex, const QString& uuid);
    Q_INVOKABLE void forceReopenVideoCapturer(quint32 cameraIndex);
    bool isVideoStreamRunning(quint32 index) const;
    // Commands queued or in flight.
    int pendingCommands() const;

    Q_INVOKABLE void AvDeviceInfoAdd(quint32 cameraIndex, const QString& deviceKey);
    std::shared_ptr<AvDeviceInfo> getAvDeviceInfo(const QString& deviceKey) const;
    // By camera index, then by an earlier index of the same device.
    std::shared_ptr<AvDeviceInfo> getAvDeviceInfo(quint32 cameraIndex) const;

    QVideoSink* rawPreviewVideoSink() const;
    void setRawPreviewVideoSink(QVideoSink* sink);
    Q_INVOKABLE void switchRawPreviewCamera(quint32 cameraIndex);
    quint32 rawPreviewCamera() const { return rawPreviewCamera_; }
    RawPreviewRenderer* rawPreviewRenderer() { return &renderer_; }

    Q_INVOKABLE void enableRecording(bool enable, int segmentDurationS);
    Q_INVOKABLE void enablePusher(const QString& url, bool enable);
    Q_INVOKABLE void enableVirtualDevice(bool enable);
    Q_INVOKABLE void enableMonitoring(bool on);
    Q_INVOKABLE void enableAudioLevelMonitor(bool on);
    Q_INVOKABLE void captureScreenshot(quint32 cameraIndex, const QString& saveDir, const QString& fileName,
                                       const QString& format);
    Q_INVOKABLE void captureCanvasScreenshot(const QString& saveDir, const QString& fileName, const QString& format);
    Q_INVOKABLE void setAudioDelay(quint32 micIndex, double seconds);
    Q_INVOKABLE void setInputVolumePercent(quint32 micIndex, double percent);
    Q_INVOKABLE void setOutputVolumePercent(double percent);

    // Whether the audio path is up: some user (monitoring, recording, pushers,
    // virtual devices, the level meter) needs it.
    bool audioPathActive() const;

    // Audio page side (AvDeviceManagerAudio.cpp). The binder runs once inside the
    // construction (it builds the audio model and wires it to this object); set it first.
    static void setAudioModelBinder(std::function<void(AvDeviceManager*)> binder);
    void setMicModeLookup(std::function<std::optional<MicPickupMode>(quint32 micIndex)> lookup);
    // The pickup mode of the audio page's first row with that index; empty when none.
    std::optional<MicPickupMode> getMicMode(quint32 micIndex) const;
    // Which microphones of the list are of another maker: their capture stays closed
    // while their row is "Audio Off".
    void setThirdPartyMicCheck(std::function<bool(quint32 micIndex)> check);

    // OBS side, GUI thread (AvDeviceManagerObs.cpp): the main scene and its overlays once
    // OBS is up, and each camera's render state in the canvas.
    VnSceneHandle obsMainScene() const;
    void refreshRenderStateForAllCams();
    void applyRenderStateForCam(quint32 camIndex);
    // Shows the camera's OBS source, rotated and flipped as the camera is, in the host's
    // PTZ preview item; kNoCamera, no scene or no source clears it.
    void updatePtzFramePreview(quint32 camIndex);
    void moveSceneItem(quint32 cameraIndex, obs_order_movement movement);

    ~AvDeviceManager() override;

signals:
    // Capture requests, one at a time, from the command thread.
    void createVideoCapturerSig(quint32 cameraIndex, QString uuid);
    void releaseVideoCapturerSig(quint32 cameraIndex, QString uuid);
    void reopenVideoCapturerSig(quint32 cameraIndex, QString uuid);
    // Emitted off the GUI thread once the media controller answered.
    void startVideoCapturerDone(bool ok, quint32 index);
    void stopVideoCapturerDone(bool ok, quint32 index);

    void enableRecordingSig(bool enable, int segmentDurationS);
    void enablePusherSig(QString url, bool enable);
    void enableVirtualDeviceSig(bool enable);
    void captureScreenshotSig(uint cameraIndex, QString saveDir, QString fileName, QString format);
    void canvasScreenshot(QString saveDir, QString fileName, QString format);
    void createAudioCapturerSig(uint micIndex);
    void releaseAudioCapturerSig(uint micIndex);
    void setAudioDelaySig(uint micIndex, double delay);
    void enableMonitoringSig(bool enabled);
    void setOutputVolumePercentSig(double percent);
    void setInputVolumePercentSig(uint micIndex, double percent);
    void setMediaCapturerAudioMutedSig(uint deviceIndex, bool muted);
    void startAudioOnlyCapturerSig(uint deviceIndex, QString uuid);
    void attachVideoCapturerSig(uint deviceIndex, QString uuid, int width, int height);
    void detachVideoCapturerSig(uint deviceIndex);
    void registerRawPreviewCallbackSig(uint cameraIndex);
    void unregisterRawPreviewCallbackSig(uint cameraIndex);

    // Relayed from the media controller.
    void sigRecordFinish(QString filePath);
    // The recorder refused to start.
    void recordStartFailed(int errCode);
    void pusherFailed(QString url);
    void sigPusherReconnecting(QString url, int count);
    void sigPusherReconnectSuccess(QString url);
    void sigPusherReconnectFailed(QString url);
    void sigScreenshotSaved(quint32 cameraIndex, bool success, QString filePath);
    void sigCanvasScreenshotSaved(bool ok, QString filePath);

    void rawPreviewVideoSinkChanged();

public slots:
    void onRawPreviewFrame(uint cameraIndex, AVFramePtr frame);
    void onObsInitialized();
    void onMicModeChanged(quint32 micIndex, MicPickupMode mode);
    // The USB device manager's microphone list changed: while the audio path is up an
    // added microphone is opened and a removed one released (GUI thread).
    void onMicrophoneAdded(quint32 micIndex);
    void onMicrophoneRemoved(quint32 micIndex);

private:
    enum class CommandKind {
        Create,
        Release,
        Reopen
    };
    struct Command {
        CommandKind kind;
        quint32 index;
        QString uuid;
    };

    AvDeviceManager();
    // Follows the OBS host published by main, when there is one.
    void connectObs();
    void bindAudioModel();
    void runCommands();
    void enqueue(CommandKind kind, quint32 index, const QString& uuid);
    // The camera's scene item is placed again whenever what places it changes in its record.
    void followRenderState(const std::shared_ptr<AvDeviceInfo>& info);
    // Answers of the media controller, on its thread.
    void onControllerStartDone(bool success, uint index);
    void onControllerStopDone(bool success, uint index, const QString& uuid);
    bool upgradeMode() const;
    bool refusedInUpgrade(const char* operation) const;
    void audioInit();
    // Tears the audio path down unless one of its users still needs it.
    void audioDeinitUnlessUsed();
    bool audioUsersActive() const;
    void setRawPreviewRoute(quint32 cameraIndex, bool on);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Command> commands_;
    bool inFlight_ = false;
    Command current_{CommandKind::Create, 0, {}};
    bool awaitingStopOfReopen_ = false;
    bool stopping_ = false;
    int cmdCnt_ = 0;
    std::set<quint32> running_;
    std::map<quint32, QString> uuids_;
    std::function<bool()> upgradeModeProvider_;
    std::function<std::vector<quint32>()> microphoneList_;
    std::vector<quint32> openedMics_;  // GUI thread
    std::map<quint32, std::shared_ptr<AvDeviceInfo>> cameras_;

    RawPreviewRenderer renderer_;
    quint32 rawPreviewCamera_ = kNoCamera;

    // GUI-thread state of the AV requests.
    bool recording_ = false;
    int pusherCount_ = 0;
    bool virtualDevice_ = false;
    bool monitoring_ = false;
    bool audioLevelMonitor_ = false;
    bool audioInited_ = false;

    class ObsCameras;
    std::shared_ptr<ObsCameras> obsCameras_;
    std::shared_ptr<class AvObsBinding> obs_;

    std::function<bool()> isRecording_;
    std::function<bool()> isPushing_;
    std::function<std::optional<MicPickupMode>(quint32)> micModeLookup_;
    std::function<bool(quint32)> thirdPartyMic_;
    bool micSwitchedOff(quint32 micIndex) const;

    std::thread thread_;
};

template <typename Controller> void AvDeviceManager::connectCaptureRequests(Controller* mc)
{
    const auto unique = static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection);
    connect(this, &AvDeviceManager::createVideoCapturerSig, mc, &Controller::createVideoCapturerSlot, unique);
    connect(this, &AvDeviceManager::releaseVideoCapturerSig, mc, &Controller::releaseVideoCapturerSlot, unique);
    connect(this, &AvDeviceManager::reopenVideoCapturerSig, mc, &Controller::reopenVideoCapturerSlot, unique);
    // Answered on the controller's thread, so the command thread moves on without
    // waiting for the GUI thread.
    connect(
        mc, &Controller::startVideoCapturerDone, this,
        [this](bool success, uint index) { onControllerStartDone(success, index); }, Qt::DirectConnection);
    connect(
        mc, &Controller::stopVideoCapturerDone, this,
        [this](bool success, uint index, const QString& uuid) { onControllerStopDone(success, index, uuid); },
        Qt::DirectConnection);
    connect(this, &AvDeviceManager::createAudioCapturerSig, mc, &Controller::createAudioCapturerSlot, unique);
    connect(this, &AvDeviceManager::releaseAudioCapturerSig, mc, &Controller::releaseAudioCapturerSlot, unique);
    connect(this, &AvDeviceManager::setAudioDelaySig, mc, &Controller::setAudioDelaySlot, unique);
    connect(this, &AvDeviceManager::enableMonitoringSig, mc, &Controller::enableMonitoring, unique);
    connect(this, &AvDeviceManager::setOutputVolumePercentSig, mc, &Controller::setOutputVolumePercent, unique);
    connect(this, &AvDeviceManager::setInputVolumePercentSig, mc, &Controller::setInputVolumePercent, unique);
    connect(this, &AvDeviceManager::registerRawPreviewCallbackSig, mc, &Controller::registerRawPreviewCallback, unique);
    connect(this, &AvDeviceManager::unregisterRawPreviewCallbackSig, mc, &Controller::unregisterRawPreviewCallback,
            unique);
    // Raw frames come from capture threads; rendered on this object's thread.
    connect(mc, &Controller::sigRawPreviewFrame, this, &AvDeviceManager::onRawPreviewFrame, Qt::QueuedConnection);
}

template <typename Controller> void AvDeviceManager::connectMediaController(Controller* mc)
{
    const auto unique = static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection);
    connectCaptureRequests(mc);
    connectOutputRequests(mc);
    connect(this, &AvDeviceManager::setMediaCapturerAudioMutedSig, mc, &Controller::setMediaCapturerAudioMutedSlot,
            unique);
    connect(this, &AvDeviceManager::startAudioOnlyCapturerSig, mc, &Controller::createAudioOnlyCapturerSlot, unique);
    connect(this, &AvDeviceManager::attachVideoCapturerSig, mc, &Controller::attachVideoSlot, unique);
    connect(this, &AvDeviceManager::detachVideoCapturerSig, mc, &Controller::detachVideoSlot, unique);
}

template <typename Controller> void AvDeviceManager::connectOutputRequests(Controller* mc)
{
    const auto unique = static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection);
    connect(this, &AvDeviceManager::enableRecordingSig, mc, &Controller::enableRecording, unique);
    connect(this, &AvDeviceManager::enablePusherSig, mc, &Controller::enablePusher, unique);
    connect(this, &AvDeviceManager::enableVirtualDeviceSig, mc, &Controller::enableVirtualDevice, unique);
    connect(this, &AvDeviceManager::captureScreenshotSig, mc, &Controller::captureScreenshotSlot, unique);
    connect(this, &AvDeviceManager::canvasScreenshot, mc, &Controller::requestScreenshot, unique);

    connect(mc, &Controller::sigRecordFinish, this, &AvDeviceManager::sigRecordFinish, unique);
    connect(mc, &Controller::sigRecordStartFailed, this, &AvDeviceManager::recordStartFailed, unique);
    connect(mc, &Controller::pusherStartFailed, this, &AvDeviceManager::pusherFailed, unique);
    connect(mc, &Controller::sigPusherReconnecting, this, &AvDeviceManager::sigPusherReconnecting, unique);
    connect(mc, &Controller::sigPusherReconnectSuccess, this, &AvDeviceManager::sigPusherReconnectSuccess, unique);
    connect(mc, &Controller::sigPusherReconnectFailed, this, &AvDeviceManager::sigPusherReconnectFailed, unique);
    connect(mc, &Controller::sigScreenshotSaved, this, &AvDeviceManager::sigScreenshotSaved, unique);
    connect(mc, &Controller::sigCanvasScreenshotSaved, this, &AvDeviceManager::sigCanvasScreenshotSaved, unique);
    isRecording_ = [mc] { return mc->isRecording(); };
    isPushing_ = [mc] { return mc->isPushing(); };
}
