#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// State of a camera's built-in fill light as last learned from the device.
struct FillLightConfig {
    bool enabled = false;
    quint8 lightMode = 255;  // RepairLightMode; 255 not set
    bool ambientEnabled = false;
    quint8 ambientColor = 255;  // LightColor; 255 not set
    quint8 brightness = 0;
    quint8 limitBrightness = 100;
    QString rgbColor;  // "#rrggbb"
    bool breathingEnabled = false;
    quint8 colorType = 255;  // LightColorType; 255 not set
    QString paletteHsl;      // "h,s,l"
    QStringList favoriteHslColors;
    bool powerOnEffectEnabled = false;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

    bool operator==(const FillLightConfig&) const = default;
};
