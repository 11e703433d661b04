#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AvDeviceInfo;
class QObject;
class VideoDeviceInfo;
class VideoDeviceManage;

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

// What the preset and power-on services keep their pictures with.
struct PresetPictureSetup {
    VideoDeviceManage* registry = nullptr;
    // Configuration folder, ending with a slash.
    QString configPath;
    std::shared_ptr<PresetCaptureSide> capture;

    // The registry's record of the key; none without a registry.
    std::optional<VideoDeviceInfo> findDevice(const QString& deviceKey) const;
    // Makes the picture folder `name` inside the configuration folder; its path.
    QString makeFolder(const QString& name) const;
};
