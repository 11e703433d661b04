#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>

class AvDeviceInfo;
class QObject;

// The capture side as the preset and power-on services ask it.
class PresetCaptureSide {
public:
    using ScreenshotSlot = std::function<void(quint32 cameraIndex, bool success, QString filePath)>;

    virtual ~PresetCaptureSide() = default;
    // Asks for a picture of the camera; the side adds the extension of its format.
    virtual void captureScreenshot(quint32 cameraIndex, const QString& saveDir, const QString& fileName,
                                   const QString& format) = 0;
    // The camera's AV record; null when it has none.
    virtual std::shared_ptr<AvDeviceInfo> avDeviceInfo(const QString& deviceKey) = 0;
    // Runs slot on receiver's thread for every saved picture; the picture may be saved on any thread.
    virtual QMetaObject::Connection connectScreenshotSaved(QObject* receiver, ScreenshotSlot slot) = 0;

    // The process's side, set by the start-up; null before.
    static void install(std::shared_ptr<PresetCaptureSide> side);
    static std::shared_ptr<PresetCaptureSide> installed();
};
