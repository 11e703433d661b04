#pragma once

#include "DeviceType.h"
#include "HidDeviceParams.h"
#include "PresetCaptureSide.h"
#include "VnInstalled.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DeviceControlManage;
class VideoDeviceInfo;
class VideoDeviceManage;

// The power-on position of PTZ cameras: the camera's mode and the picture that marks it.
// GUI thread only.
class PowerOnPosManage : public QObject {
    Q_OBJECT
public:
    struct Options : PresetPictureSetup {
        // Its two reports are connected when set.
        DeviceControlManage* control = nullptr;
        std::function<void(const QString& deviceKey, DefaultPosMode mode)> sendSetPowerOnDefaultPosMode;
        std::function<quint64(DeviceType type)> capabilities;
        // The developer switch that skips the firmware check.
        std::function<bool()> forceOpen;
    };

    static constexpr const char* kMinWirelessVersion = "2.0.7";

    // The process's service: the one the start-up installed, or with make-on-first-use the
    // one made over processOptions() on the first call; null once taken down.
    static PowerOnPosManage* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<PowerOnPosManage>& installed();
    // Over the process's registry, device control, capture side and settings.
    static Options processOptions();

    explicit PowerOnPosManage(Options options, QObject* parent = nullptr);
    ~PowerOnPosManage() override;

    void initialize();
    void initConfigDir();
    QString screenshotFolder() const { return folder_; }

    bool supportsPowerOnPos(const QString& deviceKey) const;
    bool hasPowerOnPos(const QString& deviceKey) const;
    QString getScreenshotPath(const QString& deviceKey) const;
    void setPowerOnPos(const QString& deviceKey);
    void captureScreenshot(const QString& deviceKey);
    void clearPowerOnPos(const QString& deviceKey);
    void clearPowerOnPosLocal(const QString& deviceKey);

public slots:
    void onScreenshotSaved(quint32 cameraIndex, bool success, QString filePath);
    void onResetFactoryResult(const QString& deviceKey, bool isSuccess, bool isRestart);
    void onPowerOnDefaultPosModeChanged(const QString& deviceKey, DefaultPosMode mode);

signals:
    void sigPowerOnPosChanged(QString deviceKey);

private:
    std::optional<VideoDeviceInfo> findDevice(const QString& deviceKey) const;
    void sendMode(const QString& deviceKey, DefaultPosMode mode);
    // findDevice, logging a key the registry does not hold under operation.
    std::optional<VideoDeviceInfo> deviceFor(const QString& deviceKey, const char* operation) const;
    // Logs operation and sends mode to the device; false when there is no such device.
    bool sendModeFor(const QString& deviceKey, const char* operation, DefaultPosMode mode);

    Options options_;
    QString folder_;
    // Devices whose power-on picture was asked for and has not arrived.
    QSet<QString> pending_;
};
