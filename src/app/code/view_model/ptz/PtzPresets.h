#pragma once

#include "PresetPosConfig.h"
#include "PtzDeviceContext.h"
#include "VideoDeviceInfo.h"

#include <QList>
#include <QString>
#include <QVariant>

// Camera movement of the controlled device: the preset buttons (motor presets, or stored
// view windows on cameras without motors), the joystick and its arrows, and the power-on
// position with its screenshot. GUI thread only.
class PtzPresets : private PtzFeature {
public:
    static constexpr float kShortPressStep = 1.0f;
    static constexpr float kLongPressStep = 30.0f;

    explicit PtzPresets(const PtzDeviceContext& context);

    QVariantList presetPosGroupData() const { return presetPosGroupData_; }
    void setPresetPosGroupData(const QVariantList& v);
    QString presetPosKey() const { return presetPosKey_; }
    QVariantMap powerOnPosData() const;
    bool hasPowerOnPos() const;
    bool supportsPowerOnPos() const;

    void changePresetPosKey(QString deviceKey, QString presetPosKey);
    void addPresetPos();
    void updatePresetPos(QString deviceKey, QString presetPosKey);
    void deletePresetPos(QString deviceKey, QString presetPosKey);
    void updateJoystickPos(QString deviceKey, float yawPos, float pitchPos, float rollPos);
    void updateRelativePosForPresss(QString deviceKey, int direction, bool isLongPress);
    void setPowerOnPos();
    void updatePowerOnPos();
    void clearPowerOnPos();

    void onDevicePresetPosListChanged(QString deviceKey, QList<PresetPosConfig> presetPosList);
    void onRemoteAppliedPresetPos(QString deviceKey, QString presetPosKey);
    void onPowerOnPosChanged(QString deviceKey);

private:
    bool isVirtualPtz(const VideoDeviceInfo& device) const;
    QString refreshedUrl(const QString& path) const;

    QVariantList presetPosGroupData_;
    QString presetPosKey_;
};
