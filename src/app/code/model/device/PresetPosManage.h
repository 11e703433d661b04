#pragma once

#include "DeviceCapabilityConfig.h"
#include "DeviceType.h"
#include "FilterModel.h"
#include "HidDeviceParams.h"
#include "PresetCaptureSide.h"
#include "PresetPosConfig.h"
#include "VnInstalled.h"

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

    // The process's service: the one the start-up installed, or with make-on-first-use the
    // one made over processOptions() on the first call; null once taken down. The first
    // call readies the installed one (capture side and picture folder).
    static PresetPosManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<PresetPosManage>& installed();
    // Over the process's registry, device control and settings; the capture side is the
    // installed one when the service is readied.
    static Options processOptions();
    // The program's: over processOptions(), readied by the first Instance() call as the
    // service made on first use was at its making.
    static std::unique_ptr<PresetPosManage> createUnready();
    // The capture side of the process's service; the service readied later takes it too.
    static void installCaptureSide(std::shared_ptr<PresetCaptureSide> side);

    // Ready at once: takes the capture side of the options and makes the picture folder.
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
    struct Unready {};
    PresetPosManage(Options options, Unready);
    // Once: the installed capture side and the picture folder.
    void ready();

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
    bool ready_ = false;
};
