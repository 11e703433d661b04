#pragma once

// USB cameras of the media controller: open, release and reopen requests, the capturer of
// each camera with its link into the camera's effect stage, and the capturers' reports.
// Controller's thread.

#include "VnMediaController.h"
#include "VnMediaGraph.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class VnMediaControllerRist;

class VnMediaControllerVideo {
public:
    // What the cameras report; the controller turns it into its signals.
    struct Events {
        VnCaptureAnswers answers;
        std::function<void(bool success, uint index)> startResp;
        std::function<void(uint index, bool inUse)> cameraInUse;
        std::function<void(uint index, std::shared_ptr<AVFrame> frame)> rawPreviewFrame;
        // Whether the release answers are to reach onStopVideoCapturerDone (while reopens wait).
        std::function<void(bool follow)> followStopDone;
    };
    VnMediaControllerVideo(VnMediaGraph& graph, const VnMediaController::Hooks& hooks, VnMediaControllerRist& net,
                           Events events);

    void create(quint32 index, const QString& uuid);
    void release(quint32 index, const QString& uuid);
    void reopen(quint32 index, const QString& uuid);
    void onStopDone(bool success, quint32 index, const QString& uuid);
    void registerRawPreview(quint32 index);
    void unregisterRawPreview(quint32 index);

    bool isWorking(quint32 index) const;
    bool isOpened(quint32 index) const;
    bool isInUse(quint32 index) const;
    std::shared_ptr<VideoCapturer> capturer(quint32 index) const;
    bool capturesRegisteredInput(quint32 index) const;
    // f(capturer) for every camera held.
    void forEach(const std::function<void(VideoCapturer&)>& f) const;
    // Drops every capturer (after the controller's thread ended).
    void clear();

private:
    // A release, also of a reopen; the slot's own release also ends a pending reopen.
    void releaseCapturer(quint32 index, const QString& uuid);
    QString deviceId(quint32 index) const;
    void startGraph(quint32 index, const std::shared_ptr<VideoCaptureInfo>& info);
    void startCapturer(quint32 index, const std::shared_ptr<VideoCaptureInfo>& info);
    // connectVideoGraph and disconnectVideoGraph, named `name` in their log lines.
    bool linkGraph(quint32 index, bool add, const char* name);
    void stopCapturer(quint32 index);
    void onStarted(quint64 serial, bool success);
    void onStopped(quint64 serial);

    VnMediaGraph& graph_;
    const VnMediaController::Hooks& hooks_;
    VnMediaControllerRist& net_;
    Events events_;
    double openTimeoutSec_ = 3.0;
    VnCapturerTable<VideoCapturer> capturers_;
    int32_t reopenPendingCount_ = 0;
    QSet<quint32> reopeningIndices_;
    QMap<quint32, QString> reopenUuids_;
};
