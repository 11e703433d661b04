// Per-camera and canvas pictures. A request whose frames never come is answered false
// after kScreenshotTimeoutMs; a later answer of that request is dropped.

#include "CanvasCapture.h"
#include "FileStoreManager.h"
#include "VideoEffectManager.h"
#include "VnMediaController.h"

#include <QDateTime>
#include <QDebug>

void VnMediaController::captureScreenshotSlot(uint cameraIndex, QString saveDir, QString fileName, QString format)
{
    if (saveDir.isEmpty())
        saveDir = FileStoreManager::getMoviePath();
    if (fileName.isEmpty())
        fileName = QStringLiteral("VANTREL-Screenshot-") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (format.isEmpty())
        format = QStringLiteral("jpeg");
    {
        std::lock_guard<std::mutex> g(effectMapMutex_);
        const auto it = indexEffectMap_.find(cameraIndex);
        if (it != indexEffectMap_.end() && it->second) {
            VideoEffectManager* stage = it->second.get();
            connect(stage, &VideoEffectManager::sigScreenshotSaved, this, &VnMediaController::onStageScreenshotSaved,
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
            stage->requestScreenshot(saveDir, fileName, format);
            qInfo().noquote() << QStringLiteral("Screenshot requested for VideoEffectManager:%1, dir:%2, file:%3.%4")
                                     .arg(cameraIndex)
                                     .arg(saveDir, fileName, format);
            const quint64 serial = ++nextShotSerial_;
            pendingCameraShots_[cameraIndex] = serial;
            singleShot(kScreenshotTimeoutMs, [this, cameraIndex, serial] {
                const auto p = pendingCameraShots_.find(cameraIndex);
                if (p == pendingCameraShots_.end() || p->second != serial)
                    return;
                pendingCameraShots_.erase(p);
                qWarning() << "Screenshot not taken within" << kScreenshotTimeoutMs << "ms for camera:" << cameraIndex;
                emit sigScreenshotSaved(cameraIndex, false, QString());
            });
            return;
        }
    }
    qCritical() << "VideoEffectManager not found for screenshot:" << cameraIndex;
    emit sigScreenshotSaved(cameraIndex, false, QString());
}

void VnMediaController::onStageScreenshotSaved(quint32 cameraIndex, bool success, const QString& path)
{
    const auto p = pendingCameraShots_.find(cameraIndex);
    if (p == pendingCameraShots_.end()) {
        qInfo() << "Screenshot answer after its time-out dropped, camera:" << cameraIndex << "success:" << success;
        return;
    }
    pendingCameraShots_.erase(p);
    emit sigScreenshotSaved(cameraIndex, success, path);
}

void VnMediaController::requestScreenshot(QString saveDir, QString fileName, QString format)
{
    qInfo() << "saveDir = " << saveDir << "fileName = " << fileName << "format = " << format;
    {
        std::lock_guard<std::mutex> g(canvasMutex_);
        if (canvasCapture_) {
            canvasCapture_->screenshot(saveDir, fileName, format);
            const quint64 serial = ++nextShotSerial_;
            pendingCanvasShot_ = serial;
            singleShot(kScreenshotTimeoutMs, [this, serial] {
                if (pendingCanvasShot_ != serial)
                    return;
                pendingCanvasShot_ = 0;
                qWarning() << "Canvas screenshot not taken within" << kScreenshotTimeoutMs << "ms";
                emit sigCanvasScreenshotSaved(false, QString());
                updateCanvasCaptureState();
            });
            return;
        }
    }
    qCritical() << "Canvas is nullptr";
    emit sigCanvasScreenshotSaved(false, saveDir + fileName);
}

void VnMediaController::answerCanvasShot(bool success, const QString& path)
{
    if (pendingCanvasShot_ == 0) {
        qInfo() << "Canvas screenshot answer after its time-out dropped, success:" << success;
        return;
    }
    pendingCanvasShot_ = 0;
    emit sigCanvasScreenshotSaved(success, path);
}
