#pragma once

#include "VnFFmpegLogFilter.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class AudioCapturer;
class CanvasCapture;
class MediaCapturer;
class VideoCapturer;
class VideoEffectManager;
class VnAudioMixer;
class VnMediaRecorder;
class VnStreamPusher;

// Owner of the media graph: camera and microphone capturers, the per-camera effect
// stages, the audio bus, the canvas tap and the two output sinks. The object lives on
// its own thread "[AV][MediaCtrl thread]"; its slots run there, reached by queued calls.
class VnMediaController : public QObject {
    Q_OBJECT
public:
    // What the controller calls outside the media graph; the defaults fit the program.
    struct Hooks {
        // A capture drop seen in FFmpeg's log.
        std::function<void()> reportCaptureDrop;
        // FFmpeg's log level; -1 takes 16 (errors).
        int ffmpegLogLevel = -1;
        vn::Clock clock = vn::Clock::steady();
    };

    static constexpr int kShutdownWaitMs = 3000;

    static VnMediaController* instance();
    // The QCoreApplication must exist. Starts the controller's thread.
    explicit VnMediaController(Hooks hooks, QObject* parent = nullptr);
    ~VnMediaController() override;

    // GUI thread, once the main window closed; a second call does nothing. Stops a
    // running recording and the pushers first so their files and streams are closed.
    void shutdown();
    // Any thread.
    void stopAllVideoEffectManagers();
    bool isRecording() const;
    bool isPushing() const;
    // True once shutdown gave up waiting for the thread.
    bool shutdownTimedOut() const { return shutdownTimedOut_; }

    QThread* controllerThread() const { return thread_; }
    VnFFmpegLogFilter* logFilter() { return &logFilter_; }
    // True once the thread has built its objects; any thread.
    bool isReady() const { return ready_.load(std::memory_order_acquire); }
    // The objects built at thread start (null before it and after it ended); controller's
    // thread, or once it ended.
    VnAudioMixer* mixer() const;
    CanvasCapture* canvasCapture() const;

signals:
    void finished();
    void startVideoCapturerDone(bool success, uint index);
    void stopVideoCapturerDone(bool success, uint index, QString uuid);
    void startMediaCapturerDone(bool success, uint index);
    void stopMediaCapturerDone(bool success, uint index, QString uuid);
    void sigCanvasScreenshotSaved(bool success, QString filePath);

private slots:
    void threadStartedSlot();
    void threadFinishedSlot();

private:
    Hooks hooks_;
    VnFFmpegLogFilter logFilter_;

    double videoOpenTimeoutSec_ = 3.0;
    std::map<quint32, std::shared_ptr<VideoCapturer>> indexVideoCapMap_;
    std::map<quint32, std::shared_ptr<VideoEffectManager>> indexEffectMap_;
    std::mutex effectMapMutex_;
    std::map<quint32, std::shared_ptr<AudioCapturer>> indexAudioCapMap_;
    QMap<quint32, bool> failedMicStarts_;
    std::map<quint32, std::shared_ptr<MediaCapturer>> indexMediaCapMap_;
    std::vector<std::shared_ptr<MediaCapturer>> dyingMediaCapturers_;
    QPointer<VnAudioMixer> mixer_;
    QPointer<CanvasCapture> canvasCapture_;
    std::shared_ptr<VnMediaRecorder> mediaRecorder_;
    std::shared_ptr<VnStreamPusher> streamPusher_;
    std::atomic<bool> ready_{false};
    QPointer<QThread> thread_;
    bool shuttingDown_ = false;
    bool shutdownTimedOut_ = false;
    int32_t reopenPendingCount_ = 0;
    QSet<quint32> reopeningIndices_;
    QMap<quint32, QString> reopenUuids_;
    double outputVolume_ = -1.0;
};
