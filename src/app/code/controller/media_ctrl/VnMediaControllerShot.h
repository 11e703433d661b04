#pragma once

// Per-camera and canvas pictures of the media controller. A request whose frames never
// come is answered false after kScreenshotTimeoutMs; a later answer of that request is
// dropped. Controller's thread.

#include "VnMediaController.h"

#include <QString>

#include <functional>
#include <map>

struct VnMediaGraph;

class VnMediaControllerShot {
public:
    struct Events {
        std::function<void(uint index, bool success, QString path)> screenshotSaved;
        std::function<void(bool success, QString path)> canvasScreenshotSaved;
        // The stage's answers are to reach the controller's onStageScreenshotSaved.
        std::function<void(VideoEffectManager* stage)> followStage;
    };
    VnMediaControllerShot(VnMediaGraph& graph, Events events);

    void captureCamera(quint32 cameraIndex, QString saveDir, QString fileName, QString format);
    void onStageSaved(quint32 cameraIndex, bool success, const QString& path);
    void captureCanvas(const QString& saveDir, const QString& fileName, const QString& format);
    void onCanvasSaved(bool success, const QString& path);
    bool canvasShotPending() const { return pendingCanvasShot_ != 0; }

private:
    VnMediaGraph& graph_;
    Events events_;
    std::map<uint, quint64> pendingCameraShots_;  // request serial per camera
    quint64 nextShotSerial_ = 0;
    quint64 pendingCanvasShot_ = 0;  // 0: none
};
