/*
 * Turns controller requests into entries of one mutex-guarded list, which a test reads from its
 * own thread to check what arrived and in what order. The create, release and reopen slots also
 * post a lambda to this object's event loop, which emits the started or stopped signal after the
 * slot has returned. Until that lambda lowers the count, the request is unanswered, and a later
 * capture request stores the count it finds. The owning thread must run an event loop, or no
 * answer goes out.
 */
#pragma once

#include "RawPreviewRenderer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

// Stands in for the media controller: records each request on its own thread and
// answers capture requests with a queued call, as the real one does.
class FakeMediaController : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString what;
        uint index;
        // Meaningful for create, release and reopen: 0 says no earlier one was still waiting for
        // its answer.
        int unansweredAtArrival;
    };

    std::vector<Request> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Read when a request arrives, not when it is answered, so a change leaves answers already
    // queued as they were.
    std::atomic<bool> answerSuccess{true};
    std::atomic<bool> recording{false};
    bool isRecording() const { return recording; }
    bool isPushing() const { return false; }

public slots:
    void createVideoCapturerSlot(uint cameraIndex, QString uuid) { arrive("create:" + uuid, cameraIndex, true, 0); }
    void releaseVideoCapturerSlot(uint cameraIndex, QString uuid) { arrive("release:" + uuid, cameraIndex, false, 0); }
    void reopenVideoCapturerSlot(uint cameraIndex, QString uuid) { arrive("reopen:" + uuid, cameraIndex, false, 1); }
    void enableRecording(bool, int) { note("recording"); }
    void enablePusher(QString, bool) { note("pusher"); }
    void enableVirtualDevice(bool) { note("virtual"); }
    void captureScreenshotSlot(uint, QString, QString, QString format) { note("shot:" + format); }
    void requestScreenshot(QString, QString, QString) { note("canvas"); }
    void createAudioCapturerSlot(uint index) { note(QStringLiteral("micOpen:%1").arg(index)); }
    void releaseAudioCapturerSlot(uint index) { note(QStringLiteral("micRelease:%1").arg(index)); }
    void setAudioDelaySlot(uint, double) { note("delay"); }
    void enableMonitoring(bool) { note("monitoring"); }
    void setOutputVolumePercent(double) { note("outVolume"); }
    void setInputVolumePercent(uint, double) { note("inVolume"); }
    void setMediaCapturerAudioMutedSlot(uint, bool) {}
    void createAudioOnlyCapturerSlot(uint, QString) {}
    void attachVideoSlot(uint, QString, int, int) {}
    void detachVideoSlot(uint) {}
    void registerRawPreviewCallback(uint index) { note(QStringLiteral("rawOn:%1").arg(index)); }
    void unregisterRawPreviewCallback(uint index) { note(QStringLiteral("rawOff:%1").arg(index)); }

signals:
    void startVideoCapturerDone(bool success, uint index);
    void stopVideoCapturerDone(bool success, uint index, QString uuid);
    void sigRecordFinish(QString filePath);
    void sigRecordStartFailed(int errCode);
    void pusherStartFailed(QString url);
    void sigPusherReconnecting(QString url, int count);
    void sigPusherReconnectSuccess(QString url);
    void sigPusherReconnectFailed(QString url);
    void sigScreenshotSaved(uint cameraIndex, bool success, QString filePath);
    void sigCanvasScreenshotSaved(bool ok, QString filePath);
    void sigRawPreviewFrame(uint cameraIndex, AVFramePtr frame);

private:
    // stopsFirst: a reopen answers its release, then its new open.
    void arrive(const QString& what, uint index, bool start, int stopsFirst)
    {
        {
            // Stored before it is raised, so a request does not count itself: the first stores 0,
            // a second arriving before the first answer stores 1.
            std::lock_guard lock(mutex_);
            requests_.push_back({what, index, unanswered_});
            ++unanswered_;
        }
        const bool ok = answerSuccess;
        QMetaObject::invokeMethod(
            this,
            [this, index, start, stopsFirst, ok] {
                // The stop half of a reopen reports true whatever answerSuccess says; ok applies
                // to the start half.
                if (stopsFirst)
                    emit stopVideoCapturerDone(true, index, QString());
                {
                    // Lowered before the last emit, and unlocked by then: a directly connected
                    // listener may send the next command from inside that emit, and it must find 0
                    // and a free mutex.
                    std::lock_guard lock(mutex_);
                    --unanswered_;
                }
                if (start || stopsFirst)
                    emit startVideoCapturerDone(ok, index);
                else
                    emit stopVideoCapturerDone(ok, index, QString());
            },
            Qt::QueuedConnection);
    }
    void note(const QString& what)
    {
        std::lock_guard lock(mutex_);
        // Index and count stay 0 here; slots whose index matters put it in the text, as in
        // "micOpen:3".
        requests_.push_back({what, 0, 0});
    }

    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    int unanswered_ = 0;
};
