// Per-camera and canvas pictures of the media controller.

#include "VnMediaControllerShot.h"

#include "CanvasCapture.h"
#include "FileStoreManager.h"
#include "VideoEffectManager.h"
#include "VnMediaGraph.h"

#include <QDateTime>
#include <QDebug>

namespace {
// Both time-outs below use the controller's public constant, so a camera shot and a canvas shot
// wait equally long.
constexpr int kScreenshotTimeoutMs = VnMediaController::kScreenshotTimeoutMs;
}  // namespace

VnMediaControllerShot::VnMediaControllerShot(VnMediaGraph& graph, Events events)
    : graph_(graph), events_(std::move(events))
{}

// Empty arguments get defaults, so a call without a file name still writes a dated jpeg. The
// answer comes from onStageSaved(), from the timer, or at once when the camera has no stage.
void VnMediaControllerShot::captureCamera(quint32 cameraIndex, QString saveDir, QString fileName, QString format)
{
    if (saveDir.isEmpty())
        saveDir = FileStoreManager::getMoviePath();
    if (fileName.isEmpty())
        fileName = QStringLiteral("VANTREL-Screenshot-") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (format.isEmpty())
        format = QStringLiteral("jpeg");
    const bool requested = graph_.stages.with(
        cameraIndex,
        [&](VideoEffectManager* stage) {
            if (!stage)
                return false;
            // Connected before the request, so that the stage's answer already has a way back to
            // the controller.
            events_.followStage(stage);
            stage->requestScreenshot(saveDir, fileName, format);
            qInfo().noquote() << QStringLiteral("Screenshot requested for VideoEffectManager:%1, dir:%2, file:%3.%4")
                                     .arg(cameraIndex)
                                     .arg(saveDir, fileName, format);
            // The serial tells the timer which request it belongs to. If request 5 for a camera is
            // followed by request 6, the map holds 6: the timer of 5 finds another number and
            // returns, and only the timer of 6 can report a time-out.
            const quint64 serial = ++nextShotSerial_;
            pendingCameraShots_[cameraIndex] = serial;
            graph_.singleShot(kScreenshotTimeoutMs, [this, cameraIndex, serial] {
                const auto p = pendingCameraShots_.find(cameraIndex);
                if (p == pendingCameraShots_.end() || p->second != serial)
                    return;
                // Erased before the answer goes out, so a late picture finds no entry in
                // onStageSaved() and a listener may ask for a new shot from within the callback.
                pendingCameraShots_.erase(p);
                qWarning() << "Screenshot not taken within" << kScreenshotTimeoutMs << "ms for camera:" << cameraIndex;
                events_.screenshotSaved(cameraIndex, false, QString());
            });
            return true;
        },
        false);
    if (requested)
        return;
    qCritical() << "VideoEffectManager not found for screenshot:" << cameraIndex;
    events_.screenshotSaved(cameraIndex, false, QString());
}

// The entry in pendingCameraShots_ decides whether an answer still counts: the first answer or the
// time-out removes it, and whatever comes after is only logged.
void VnMediaControllerShot::onStageSaved(quint32 cameraIndex, bool success, const QString& path)
{
    const auto p = pendingCameraShots_.find(cameraIndex);
    if (p == pendingCameraShots_.end()) {
        qInfo() << "Screenshot answer after its time-out dropped, camera:" << cameraIndex << "success:" << success;
        return;
    }
    pendingCameraShots_.erase(p);
    events_.screenshotSaved(cameraIndex, success, path);
}

void VnMediaControllerShot::captureCanvas(const QString& saveDir, const QString& fileName, const QString& format)
{
    qInfo() << "saveDir = " << saveDir << "fileName = " << fileName << "format = " << format;
    const bool requested = graph_.canvas.with([&](CanvasCapture* canvas) {
        if (!canvas)
            return false;
        canvas->screenshot(saveDir, fileName, format);
        // The counter is shared with the camera shots and is incremented before use, so the first
        // serial is 1 and 0 stays free to mean that no canvas shot is pending.
        const quint64 serial = ++nextShotSerial_;
        pendingCanvasShot_ = serial;
        graph_.singleShot(kScreenshotTimeoutMs, [this, serial] {
            if (pendingCanvasShot_ != serial)
                return;
            pendingCanvasShot_ = 0;
            qWarning() << "Canvas screenshot not taken within" << kScreenshotTimeoutMs << "ms";
            events_.canvasScreenshotSaved(false, QString());
            // Runs after the serial was cleared, so canvasShotPending() already returns false
            // here.
            graph_.canvas.updateCaptureState();
        });
        return true;
    });
    if (requested)
        return;
    qCritical() << "Canvas is nullptr";
    events_.canvasScreenshotSaved(false, saveDir + fileName);
}

void VnMediaControllerShot::onCanvasSaved(bool success, const QString& path)
{
    // Only one canvas shot is tracked at a time. A newer request replaces the serial, and the
    // first answer to arrive settles it.
    if (pendingCanvasShot_ == 0) {
        qInfo() << "Canvas screenshot answer after its time-out dropped, success:" << success;
        return;
    }
    pendingCanvasShot_ = 0;
    events_.canvasScreenshotSaved(success, path);
}
