#pragma once

#include "FilterModel.h"
#include "VnDeviceSetting.h"
#include "VnHidConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

// Rotation of a device's picture; values are set by their users.
enum class RotationType : qint32 {
    None = 0,
};

// The view's mutually exclusive buttons; 4 and 5 turn the picture a quarter anticlockwise
// and clockwise.
enum class ViewMutexType : qint32 {
    RotateAnticlockwise = 4,
    RotateClockwise = 5,
};

// How a microphone's audio is picked up.
enum class AudioFollowMode : quint8 {
    FollowVideo = 0,
    AudioOn = 1,
    AudioOff = 2,
};

// Output of the view's microphones: all mixed, or one microphone only.
enum class AudioOutputMode : quint8 {
    Mix = 0,
    Singer = 1,
};

// Which part of a device record or of a scene a save copies into the active scene.
enum class SceneConfigType : qint32 {
    Video = 0,
    Audio = 1,
    Devices = 2,
    ActiveFilter = 3,
    CustomFilter = 4,
    UvcParams = 5,
    HidConfig = 6,
    ActiveAndCustomFilter = 7,
    CustomFilterAndUvcParams = 8,
    All = 9,
};

// One selectable option of the device view (resolutions, audio modes).
struct OptionConfig {
    QString key;
    QString label;
    qint32 id = 0;
    bool enabled = true;
    bool operator==(const OptionConfig&) const = default;
};

// One microphone's audio settings.
class VnAudioDeviceConfig {
public:
    explicit VnAudioDeviceConfig(quint32 micIndex = 1, int secondIndex = 1, QString name = {},
                                 AudioFollowMode mode = AudioFollowMode::AudioOn, double volume = 50.0,
                                 double volume2 = 100.0, double volume3 = 0.0, bool isMuted = false,
                                 double offset = 0.0, double offset2 = 0.0, double offset3 = 3.0, bool flag1 = true,
                                 bool flag2 = false);

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

    quint32 micIndex = 1;
    int secondIndex = 1;
    QString deviceKey;
    QString name;
    AudioFollowMode mode = AudioFollowMode::AudioOn;
    double volume = 50.0;
    double volume2 = 100.0;
    double volume3 = 0.0;
    bool isMuted = false;
    double offset = 0.0;
    double offset2 = 0.0;
    double offset3 = 3.0;
    bool flag1 = true;
    bool flag2 = false;
    bool flag3 = false;
};

// The audio settings of a scene or of the live view.
class VnAudioConfig {
public:
    VnAudioConfig();

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

    bool isMonitorOn = false;
    double monitorVolume = 100.0;
    bool isMuteMonitor = false;
    QString monitorSpeakerKey;
    AudioOutputMode audioOutPutMode = AudioOutputMode::Mix;
    int activeSingleModeMicDeviceIndex = 0;
    QString activeSingleModeMicDeviceKey;
    QMap<QString, VnAudioDeviceConfig> micDevicesMap;
    QMap<AudioOutputMode, OptionConfig> outputModeOptions;
};

// The video settings of a scene and of the controller.
class VnVideoConfig {
public:
    bool getRotationAntiClockWiseOpened() const { return isRotationAntiClockWiseOpened_; }
    void setRotationAntiClockWiseOpened(bool v) { isRotationAntiClockWiseOpened_ = v; }
    bool getRotationClockWiseOpened() const { return isRotationClockWiseOpened_; }
    void setRotationClockWiseOpened(bool v) { isRotationClockWiseOpened_ = v; }
    int getResolutionId() const { return resolutionId_; }
    void setResolutionId(int id) { resolutionId_ = id; }
    bool getIsVertical() const { return isVertical_; }
    void setVertical(bool v) { isVertical_ = v; }
    double getMinScalingFactor() const { return minScalingFactor_; }
    double getMaxScalingFactor() const { return maxScalingFactor_; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

private:
    bool isRotationAntiClockWiseOpened_ = false;
    bool isRotationClockWiseOpened_ = false;
    int resolutionId_ = 2;
    bool isVertical_ = false;
    double minScalingFactor_ = 1.0;
    double maxScalingFactor_ = 2.0;
};

// One device's slider positions.
class VnDevicePositionConfig {
public:
    VnDevicePositionConfig() = default;

    QString getDeviceKey() const { return deviceKey_; }
    void setDeviceKey(const QString& key) { deviceKey_ = key; }
    QMap<int, double> getSliders() const { return sliders_; }
    void setSlider(int id, double value) { sliders_.insert(id, value); }
    void removeSliderKey(int id) { sliders_.remove(id); }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

private:
    QString deviceKey_;
    QMap<int, double> sliders_;
};

// One device's view settings inside a scene.
class VnDeviceViewConfig {
public:
    VnDeviceViewConfig() = default;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);
    void setUvcParamJson(QJsonObject& json) const;
    void setCustomFiltersJson(QJsonObject& json) const;
    void setHidConfigJson(QJsonObject& json) const;
    void setActiveFilterJson(QJsonObject& json) const;

    void setWhiteBoardStatus(bool v) { whiteBoardStatus_ = v; }
    bool getWhiteBoardStatus() const { return whiteBoardStatus_; }
    void setWhiteBoardMode(bool v) { whiteBoardMode_ = v; }
    bool getWhiteBoardMode() const { return whiteBoardMode_; }
    void setManualWhiteBoardData(const QVariant& v) { manualWhiteBoardData_ = v; }
    QVariant getManualWhiteBoardData() const { return manualWhiteBoardData_; }
    void setDeskModeStatus(bool v) { deskModeStatus_ = v; }
    bool getDeskModeStatus() const { return deskModeStatus_; }
    void setLastDeviceMode(DeviceMode v) { lastDeviceMode_ = v; }
    DeviceMode getLastDeviceMode() const { return lastDeviceMode_; }

    void setScalingFactor(double v) { scalingFactor_ = v; }
    double getScalingFactor() const { return scalingFactor_; }
    void setRotationType(const RotationType& v) { rotationType_ = v; }
    RotationType getRotationType() const { return rotationType_; }
    void setHorizontalFlip(bool v) { horizontalFlip_ = v; }
    bool getHorizontalFlip() const { return horizontalFlip_; }
    void setVerticalFlip(bool v) { verticalFlip_ = v; }
    bool getVerticalFlip() const { return verticalFlip_; }

    quint32 deviceIndex = 0;
    QString deviceKey;
    int deviceType = 0;
    VnDeviceSetting deviceSetting;
    VnAudioDeviceConfig audioDevice;
    QMap<FilterParamKey, FilterParam> uvcParamsMap;
    QList<PresetFilterParam> customFilters;
    std::optional<VnHidConfig> hidConfig;
    VnVideoConfig videoConfig;
    int activeFilterIndex = -1;

private:
    bool whiteBoardStatus_ = false;
    bool whiteBoardMode_ = false;
    QVariant manualWhiteBoardData_;
    DeviceMode lastDeviceMode_ = DeviceMode{0};
    bool deskModeStatus_ = false;
    double scalingFactor_ = 1.0;
    RotationType rotationType_ = RotationType::None;
    bool horizontalFlip_ = false;
    bool verticalFlip_ = false;
};

// One scene of "deviceView.json".
class VnDeviceViewSceneConfig {
public:
    VnDeviceViewSceneConfig() = default;
    VnDeviceViewSceneConfig(int order, const QString& sceneName, qint64 deviceCount);

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

    int order = 0;
    QString sceneName;
    qint64 deviceCount = 0;
    bool withVideoConfig = false;
    bool withAudioConfig = false;
    QMap<QString, VnDeviceViewConfig> devicesMap;
    VnVideoConfig videoConfig;
    VnAudioConfig audioConfig;
    qint32 extra = -1;
};

// Scene map <-> "deviceView.json" root object, and the slider list <->
// "positionSilder.json" array.
namespace vn::device_view {
QJsonObject scenesToJson(const QMap<int, VnDeviceViewSceneConfig>& scenes);
// Replaces the saved parts of the scenes that exist; returns false (after the warning)
// when the document is not an object.
bool mergeScenesFromDocument(const QJsonDocument& doc, QMap<int, VnDeviceViewSceneConfig>& scenes);
// False (after the warning) when the document is not an array; `out` is then empty.
bool positionsFromDocument(const QJsonDocument& doc, QList<VnDevicePositionConfig>& out);
QJsonArray positionsToJson(const QList<VnDevicePositionConfig>& list);
}  // namespace vn::device_view
