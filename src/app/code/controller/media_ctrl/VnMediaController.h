#pragma once

#include "VnAudioMixer.h"
#include "VnFFmpegLogFilter.h"
#include "VnInstalled.h"
#include "VnMediaParams.h"
#include "VnOutputPlan.h"
#include "VnVirtualCameraDevice.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>

extern "C" {
struct AVFrame;
}

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class AudioCapturer;
class CanvasCapture;
class MediaCapturer;
struct MediaCaptureInfo;
class VideoCapturer;
class VideoEffectManager;
struct VideoCaptureInfo;
class VnMediaControllerAudio;
class VnMediaControllerPush;
class VnMediaControllerRecord;
class VnMediaControllerRist;
class VnMediaControllerShot;
class VnMediaControllerVideo;
class VnMediaControllerVirtual;
class VnMediaControllerVntp;
class VnMediaRecorder;
class VnStreamPusher;
struct VnMediaGraph;
class VntpInput;

namespace vn {
class VideoSourceInterface;
}

// Owner of the media graph: camera and microphone capturers, the per-camera effect
// stages, the audio bus, the canvas tap and the two output sinks. The object lives on
// its own thread "[AV][MediaCtrl thread]"; its slots run there, reached by queued calls.
// It is the front of one object per concern (VnMediaControllerVideo, ...Audio, ...Rist,
// ...Vntp, ...Record, ...Push, ...Shot, ...Virtual) over the shared VnMediaGraph: they do
// the work and report through callbacks, from which it emits its signals.
class VnMediaController : public QObject {
    Q_OBJECT
public:
    // What the controller calls outside the media graph; the defaults fit the program.
    struct Hooks {
        // A capture drop seen in FFmpeg's log.
        std::function<void()> reportCaptureDrop;
        // What the audio bus reports to and looks up (latency statistics of the monitor path).
        VnAudioMixer::Neighbours mixerNeighbours;
        // FFmpeg's log level; -1 takes 16 (errors).
        int ffmpegLogLevel = -1;
        vn::Clock clock = vn::Clock::steady();
        // The clock the camera capturers judge frame gaps by.
        vn::Clock captureClock = vn::Clock::wall();
        // Capture-device id of a USB camera; "-1" when the USB registry has no such index.
        std::function<QString(quint32 index)> videoDeviceId;
        // The camera's UVC control object is rebuilt on next use.
        std::function<void(quint32 index)> invalidateUvcCtrl;
        // System audio-device uid of a microphone; "-1" when the USB registry has none.
        std::function<QString(quint32 micIndex)> micDeviceUid;
        std::function<bool()> microphonePermission;
        // The audio page's values of a microphone: volume in percent, delay in seconds.
        std::function<int(quint32 micIndex)> micVolumePercent;
        std::function<double(quint32 micIndex)> micDelaySec;
        // Environment of the recorder's audio timing switches; unset reads the process's.
        vn::output::EnvReader env;
        // The virtual camera, not owned; null: none.
        std::function<VnVirtualCameraDevice*()> virtualCamera;
        // Network cameras over RIST. Unset push calls go to NetDeviceManager; an unset
        // URL lookup takes the camera's own listening URL.
        std::function<int(quint32 index, quint32 fps, quint32 width, quint32 height, quint32 bitrate,
                          quint32 timeoutMs)>
            startRistPush;
        std::function<int(quint32 index)> stopRistPush;
        std::function<void(quint32 index)> retryVerify;
        std::function<QString(quint32 index)> ristPlayUrl;
        // Network cameras over vntp; unset push calls go to NetDeviceManager, an unset local
        // address is the one the camera was discovered through.
        std::function<int(quint32 index, const QString& url, quint32 fps, quint32 width, quint32 height,
                          quint32 bitrate, quint32 timeoutMs)>
            startVntpPush;
        std::function<int(quint32 index, quint32 timeoutMs)> stopVntpPush;
        std::function<QString(quint32 index)> vntpLocalAddress;
        // The camera's address, the only sender its receive session takes (the device's by default).
        std::function<QString(quint32 index)> vntpCameraAddress;
        // How long a started vntp camera may take for its first picture.
        int vntpFirstPictureMs = 10000;
        // Acknowledgement wait of one RIST push request (two are made).
        quint32 ristPushTimeoutMs = 5000;
        // Clock and read watchdog of the network cameras' capturers.
        vn::Clock mediaCaptureClock = vn::Clock::steady();
        int64_t mediaReadTimeoutUs = 10000000;
    };
    // Hooks over the program's own services (USB registry, permissions, settings).
    static Hooks programHooks();
    // The audio page's lookups programHooks() takes; set before instance() is first called.
    static void setProgramMicLookups(std::function<int(quint32)> volumePercent,
                                     std::function<double(quint32)> delaySec);

    static constexpr int kShutdownWaitMs = 3000;

    // The process's controller: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static VnMediaController* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<VnMediaController>& installed();
    // The program's: over programHooks().
    static std::unique_ptr<VnMediaController> create();

    // Virtual devices. The factory makes the virtual microphone at thread start (a QObject
    // implementing vn::StreamControllerInterface and vn::AudioRendererInterface); the
    // controller owns it and deletes it on its thread as the thread ends. Without one there
    // are no virtual devices. Set before the controller is made.
    static void setVirtualMicrophoneFactory(std::function<QObject*()> factory);
    // The program's virtual camera, read by programHooks on each use; not owned.
    static void setProgramVirtualCamera(VnVirtualCameraDevice* camera);
    // Clears the once-per-process start of the virtual microphone.
    static void resetVirtualMicrophoneStartedForTest();
    // The QCoreApplication must exist. Starts the controller's thread.
    explicit VnMediaController(Hooks hooks, QObject* parent = nullptr);
    // Returns once the thread has ended, however long that takes after shutdown() gave up.
    // FFmpeg's log and RIST statistics bridges no longer reach it then.
    ~VnMediaController() override;

    // GUI thread, once the main window closed; a second call does nothing. Stops a
    // running recording and the pushers first so their files and streams are closed.
    void shutdown();
    // Any thread.
    void stopAllVideoEffectManagers();
    // Stops a running recording and the pushers so their files and streams are closed;
    // GUI thread, also before a fast exit.
    void stopOutputs();
    bool isRecording() const;
    bool isPushing() const;
    // True once shutdown gave up waiting for the thread.
    bool shutdownTimedOut() const { return shutdownTimedOut_; }

    QThread* controllerThread() const { return thread_; }
    VnFFmpegLogFilter* logFilter() { return &logFilter_; }
    // True once the thread has built its objects; any thread.
    bool isReady() const;
    // The objects built at thread start (null before it and after it ended); controller's
    // thread, or once it ended.
    VnAudioMixer* mixer() const;
    CanvasCapture* canvasCapture() const;

    // Controller's thread.
    bool isVideoCapturerWorking(quint32 index) const;
    bool isVideoCapturerOpened(quint32 index) const;
    bool isAudioCapturerExist(quint32 index) const;
    bool isAudioCapturerWorking(quint32 index) const;
    bool isMonitoringEnabled() const;
    std::shared_ptr<VideoCapturer> videoCapturer(quint32 index) const;
    // Whether the camera's USB capture is (being) opened with the input parameters
    // registered for it now, its device included, so that a reopen would change nothing.
    bool capturesRegisteredInput(quint32 index) const;
    std::shared_ptr<AudioCapturer> audioCapturer(quint32 index) const;
    std::shared_ptr<MediaCapturer> mediaCapturer(quint32 index) const;
    bool isMediaCapturerWorking(quint32 index) const;
    // The Q15 gain the vntp mix gives the camera's lane, -1 without a lane.
    int32_t vntpLaneGain(quint32 index) const;
    // Recycled network-camera capturers still kept alive.
    size_t dyingMediaCapturerCount() const;
    double outputVolume() const;
    // Any thread (takes the effect-map lock).
    bool hasEffectStage(quint32 index);

    // Geometry of a camera's effect stage, (0, 0) without one; any thread.
    std::pair<int, int> getOutputOrigin(uint index);
    void setOutputOrigin(uint index, std::pair<int, int> origin);
    std::pair<int, int> getInputResolution(uint index);
    std::pair<int, int> getScaledResolution(uint index);
    std::pair<int, int> getScaledSpace(uint index);
    void onScalingFactorChanged(double newScale, uint deviceIndex);

public slots:
    // The canvas tap; also called directly around a video reset (any thread).
    bool isCanvasWork();
    void startCanvasCaptureSlot(int width = 0, int height = 0);
    void stopCanvasCaptureSlot();
    // Runs f while the canvas capture is stopped, holding it stopped until f returns; false
    // (f not run) while it works.
    bool runWhileCanvasIdle(const std::function<void()>& f);

    // Cameras: each open and release is answered exactly once.
    void createVideoCapturerSlot(uint cameraIndex, QString uuid);
    void releaseVideoCapturerSlot(uint cameraIndex, QString uuid);
    void reopenVideoCapturerSlot(uint cameraIndex, QString uuid);
    void onStopVideoCapturerDone(bool success, uint index, QString uuid);
    void getVideoOpenStatusSlot(uint cameraIndex);
    void getCameraUsageStatusSlot(uint cameraIndex);
    void getVideoCapturerOpenedSlot(uint cameraIndex);
    void registerRawPreviewCallback(uint cameraIndex);
    void unregisterRawPreviewCallback(uint cameraIndex);

    // Microphones and audio settings.
    void createAudioCapturerSlot(uint micIndex);
    void releaseAudioCapturerSlot(uint micIndex);
    void setAudioDelaySlot(uint micIndex, double delay);
    void setInputVolumePercent(uint micIndex, double percent);
    void setOutputVolumePercent(double percent = -1);
    void enableMonitoring(bool enabled);
    // A network camera's audio at its capturer; muted, its bus line receives nothing.
    void setMediaCapturerAudioMutedSlot(uint deviceIndex, bool muted);

    // Network cameras over RIST: the graph of a camera whose push runs, its release, an
    // audio-only open and the attach and detach of its video. Each open and release is
    // answered once by startMediaCapturerDone / stopMediaCapturerDone.
    void createMediaCapturerSlot(uint deviceIndex, QString ristUrl, QString uuid);
    void releaseMediaCapturerSlot(uint deviceIndex);
    void createAudioOnlyCapturerSlot(uint deviceIndex, QString uuid);
    void attachVideoSlot(uint deviceIndex, QString uuid, int width, int height);
    void detachVideoSlot(uint deviceIndex);
    // What orchestration calls for a network camera's audio, mute and video; a device
    // that streams over vntp is not taken over RIST.
    void setWirelessMutedSlot(uint deviceIndex, bool muted);
    void createWirelessAudioOnlySlot(uint deviceIndex, QString uuid);
    void attachWirelessVideoSlot(uint deviceIndex, QString uuid, int width, int height);
    void detachWirelessVideoSlot(uint deviceIndex);

    // Outputs: recording, live pushers, canvas demand, screenshots. Controller's thread.
    void enableRecording(bool enable, int segmentDurationS);
    void onStartRecordResp(bool success);
    void onStopRecord(QString url);
    void updateRecorderAudioDropPpm();
    void enablePusher(QString url, bool enable);
    void onStartPushResp(QString url, bool success);
    void onStopPushResp(QString url);
    void enableVirtualDevice(bool enabled);
    void captureScreenshotSlot(uint cameraIndex, QString saveDir = {}, QString fileName = {}, QString format = {});
    void requestScreenshot(QString saveDir = {}, QString fileName = {}, QString format = {});

public:
    static constexpr int kPushMaxAttempts = 5;
    static constexpr int kPushFirstDelayMs = 2000;
    static constexpr int kPushMaxDelayMs = 30000;
    static constexpr int kWriteErrorDebounceMs = 1000;
    // A picture request whose frames never come is answered false after this.
    static constexpr int kScreenshotTimeoutMs = 5000;
    struct PusherReconnectState {
        bool reconnecting = false;
        int32_t attempt = 0;
        int32_t delayMs = kPushFirstDelayMs;
    };
    // Controller's thread.
    void startRecord(int segmentDurationS);
    void stopRecord();
    void addPusher(const QString& url);
    void removePusher(const QString& url);
    void onPusherWriteError(const QString& url);
    void startReconnect(const QString& url);
    void retryPusher(const QString& url);
    void updateCanvasCaptureState();
    bool isCanvasCapturing() const;
    void openVirtualCamera();
    void closeVirtualCamera();
    bool isVirtualCameraOpened() const;
    void openVirtualMicrophone();
    void closeVirtualMicrophone();
    // The virtual microphone made at thread start; null without a factory.
    QObject* virtualMicrophone() const;
    // Canvas size handlers: the output resolution and a change of the aspect ratio.
    void on_outPutResolutionChanged(std::pair<int, int> size);
    void onAspectRatioChanged(int newRatio);
    void setRecorderContext(const VnEncoderParamContext& context);
    VnEncoderParamContext getRecorderContext() const;
    void setPusherContext(const VnEncoderParamContext& context);
    VnEncoderParamContext getPusherContext() const;
    QString getRecordFileName() const;
    // The sinks made at thread start (null before it).
    std::shared_ptr<VnMediaRecorder> mediaRecorder() const;
    std::shared_ptr<VnStreamPusher> streamPusher() const;

signals:
    void sigRecordFinish(QString filePath);
    void sigRecordTimeRecv(QString url, qulonglong ms);
    void sigRecordSegmentEvent(QString url, int event, int errCode);
    // The recorder refused to start; nothing is being recorded.
    void sigRecordStartFailed(int errCode);
    void pusherStartFailed(QString url);
    void sigPusherEventRecv(QString url, int event, int errType, int errCode);
    void sigPusherTimeRecv(QString url, qulonglong ms);
    void sigPusherReconnecting(QString url, int count);
    void sigPusherReconnectSuccess(QString url);
    void sigPusherReconnectFailed(QString url);
    void sigScreenshotSaved(uint cameraIndex, bool success, QString filePath);

signals:
    void finished();
    void notifyVideoOpenStatus(uint cameraIndex, bool isOpened);
    void cameraInUse(uint cameraIndex, bool inUse);
    void notifyCameraUsageStatus(uint cameraIndex, bool inUse);
    void startVideoCapturerResp(bool success, uint index);
    void notifyVideoCapturerOpened(uint cameraIndex, bool opened);
    void startAudioCapturerDone(bool success, uint index);
    void stopAudioCapturerDone(bool success, uint index);
    void sigRawPreviewFrame(uint cameraIndex, std::shared_ptr<AVFrame> frame);
    void startVideoCapturerDone(bool success, uint index);
    void stopVideoCapturerDone(bool success, uint index, QString uuid);
    void startMediaCapturerDone(bool success, uint index);
    void stopMediaCapturerDone(bool success, uint index, QString uuid);
    void sigCanvasScreenshotSaved(bool success, QString filePath);
    // The canvas capture stopped: no output takes the canvas's frames now.
    void canvasCaptureStopped();
    // Link figures of a wireless camera: loss in per mille (negative: unknown), RTT and
    // receive-group buffer in ms, whether the link is live. Emitted on the receiver's thread.
    void vntpLinkStatistics(uint index, int lossPermille, int rttMs, int bufferMs, bool live);

private slots:
    void threadStartedSlot();
    void threadFinishedSlot();
    // Controller's thread: the first pictures the receiver's thread noted.
    void drainVntpFirstPictures();

private:
    // A camera stage's picture answer; connected once per stage.
    void onStageScreenshotSaved(quint32 cameraIndex, bool success, const QString& path);
    // Drops the capturers, microphones first (after the controller's thread ended).
    void clearCapturers();

    Hooks hooks_;
    VnFFmpegLogFilter logFilter_;
    QPointer<QThread> thread_;
    // Set by shutdown() on the GUI thread, read when a vntp start runs on the controller's thread.
    std::atomic<bool> shuttingDown_{false};
    bool shutdownTimedOut_ = false;
    // The graph's shared pieces, then one object per concern, each on the controller's
    // thread but for what its header says.
    std::unique_ptr<VnMediaGraph> graph_;
    std::unique_ptr<VnMediaControllerVntp> vntp_;
    std::unique_ptr<VnMediaControllerRist> rist_;
    std::unique_ptr<VnMediaControllerVideo> video_;
    std::unique_ptr<VnMediaControllerAudio> audio_;
    std::unique_ptr<VnMediaControllerRecord> record_;
    std::unique_ptr<VnMediaControllerPush> push_;
    std::unique_ptr<VnMediaControllerShot> shot_;
    std::unique_ptr<VnMediaControllerVirtual> virtual_;
};
