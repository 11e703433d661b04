#pragma once

// Network cameras over vntp in the media controller: the receiver lane, the audio bus's vntp
// line, the camera's push command with a first-picture guard, the pictures' way into the
// camera's effect stage, and the cleanup. Controller's thread, but for the first-picture
// note that the receiver's thread makes.

#include "VnMediaController.h"
#include "VnMediaGraph.h"
#include "VnMutex.h"
#include "vn_thread_annotations.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class VnMediaControllerVntp {
public:
    struct Events {
        VnCaptureAnswers media;
        std::function<void(uint index, int lossPermille, int rttMs, int bufferMs, bool live)> linkStatistics;
        std::function<void(uint index, std::shared_ptr<AVFrame> frame)> rawPreviewFrame;
        // Receiver's thread: asks for drainFirstPictures() on the controller's thread.
        std::function<void()> wake;
        std::function<bool()> shuttingDown;
    };
    VnMediaControllerVntp(VnMediaGraph& graph, const VnMediaController::Hooks& hooks, Events events);
    ~VnMediaControllerVntp();

    // Whether the camera was opened through vntp.
    bool contains(quint32 index) const { return deviceUuids_.contains(index); }
    int count() const { return int(deviceUuids_.size()); }
    void start(quint32 index, const QString& uuid, bool attachVideo);
    void stop(quint32 index, const QString& uuid);
    void attachVideo(quint32 index, const QString& uuid, int width, int height);
    // The camera's pictures leave its effect stage, which goes.
    void detachVideo(quint32 index);
    // False when the camera is not served here.
    bool setMuted(quint32 index, bool muted);
    int32_t laneGain(quint32 index) const;
    // The first pictures the receiver's thread noted.
    void drainFirstPictures();
    // At the thread's end.
    void stopAll();

private:
    void finishStart(quint32 index, bool success);
    void cleanup(quint32 index);
    void onFirstPicture(quint32 index);
    // Receiver's thread: notes a first picture and wakes the controller with a call that
    // carries nothing, the index handed over under the lock.
    void queueFirstPicture(quint32 index);
    void stopPush(quint32 index, quint32 timeoutMs);

    VnMediaGraph& graph_;
    const VnMediaController::Hooks& hooks_;
    Events events_;
    // Device index -> stage uuid of every camera opened so; the start generation (grows
    // with every accepted push and every cleanup) disarms old guards.
    QMap<quint32, QString> deviceUuids_;
    QMap<quint32, quint64> startGeneration_;
    QSet<quint32> pendingStarts_;
    QMap<quint32, int> waitingStarts_;  // further starts that came while one was pending
    std::unique_ptr<VntpInput> input_;
    vn::Mutex firstMutex_;
    std::vector<quint32> firstPictures_ VN_GUARDED_BY(firstMutex_);
};
