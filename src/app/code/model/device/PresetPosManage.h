#pragma once

#include "DeviceCapabilityConfig.h"
#include "DeviceType.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "PresetCaptureSide.h"
#include "PresetPosConfig.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VideoDeviceInfo;
class VideoDeviceManage;

// PTZ presets of the cameras: motor positions and zoom, or the digital PTZ window, with a
// picture of the view. The presets live in the registry records; GUI thread only.
class PresetPosManage : public QObject {
    Q_OBJECT
public:
    struct Options : PresetPictureSetup {
        std::function<void(const QString& deviceKey, MotorType motor, float pos)> sendSetMotorPos;
        std::function<void(const QString& deviceKey, const QString& presetPosKey)> sendGetMotorPos;
        std::function<void(const QString& deviceKey, FilterParamKey key, qint64 value, bool isAuto)> changeUvcParam;
        std::function<bool(DeviceType type, DeviceCapability cap)> hasCapability;
        std::function<QString()> newPresetKey;
        // A recalled digital preset wants the camera in another capture format.
        std::function<void(uint cameraIndex, int width, int height, float fps)> presetFormatChanged;
    };

    static constexpr int kPresetLimit = 7;
    // Zoom read from a record without image parameters; never written back to a camera.
    static constexpr qint64 kNoZoom = -1;

    // The process's service over the process's registry, device control and capture side.
    static PresetPosManage* Instance();
    // The capture side of the process's service; the service made later takes it too.
    static void installCaptureSide(std::shared_ptr<PresetCaptureSide> side);

    explicit PresetPosManage(Options options, QObject* parent = nullptr);
    ~PresetPosManage() override;

    void attachCaptureSide(std::shared_ptr<PresetCaptureSide> side);
    QString screenshotFolder() const { return folder_; }

    // Motor presets.
    bool checkPresetPosLimit(const QString& deviceKey) const;
    void addPresetPos(const QString& deviceKey);
    void updatePresetPos(const QString& deviceKey, const QString& presetPosKey);
    void updateMotorPosOfPresetPos(const QString& deviceKey, const QString& presetPosKey, const MotorType& motorType,
                                   float value);
    void updatePresetImgConfig(quint32 cameraIndex, QString presetPosKey, const QString& filePath);
    void setMotorPos(const QString& deviceKey, const QString& presetPosKey);
    void deletePresetPos(const QString& deviceKey, const QString& presetPosKey);
    void initConfigDir();

    // Digital presets: models with capability 37 and without 5.
    bool isVirtualPtzDevice(const DeviceType& type) const;
    void addVirtualPresetPos(const QString& deviceKey);
    void updateVirtualPresetPos(const QString& deviceKey, const QString& presetPosKey);
    void applyVirtualPresetPos(const QString& deviceKey, const QString& presetPosKey);

public slots:
    void onScreenshotSaved(quint32 cameraIndex, bool success, QString filePath);

private:
    std::optional<VideoDeviceInfo> findDevice(const QString& deviceKey) const;
    bool hasCapability(DeviceType type, DeviceCapability cap) const;
    void publish(const VideoDeviceInfo& device);
    // Screenshot request and pending entry of a save.
    void requestScreenshot(const VideoDeviceInfo& device, const QString& presetPosKey);
    QString newPresetKey() const;

    Options options_;
    QString folder_;
    // Device key -> key of the preset saved last on it.
    QHash<QString, QString> pendingKeys_;
    // Device key -> screenshot name asked for -> preset key.
    QHash<QString, QHash<QString, QString>> requestedShots_;
    QMetaObject::Connection shotConnection_;
};
