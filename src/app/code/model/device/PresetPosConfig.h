#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One PTZ preset of a device: motor positions, zoom and the digital PTZ window.
struct PresetPosConfig {
    QString presetPosKey;
    QString icon;
    float yawPos = 0.0f;
    float pitchPos = 0.0f;
    std::optional<float> rollPos;
    qint64 zoomValue = 0;
    bool isVirtualPreset = false;
    float softZoom = 1.0f;
    float ptzX = 0.0f;
    float ptzY = 0.0f;
    float ptzW = 1.0f;
    float ptzH = 1.0f;
    int resolutionWidth = 0;
    int resolutionHeight = 0;
    float fps = 30.0f;
    qint64 hardwareZoom = 0;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

    bool operator==(const PresetPosConfig&) const = default;
};
