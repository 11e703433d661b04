#pragma once

#include "FillLightConfig.h"
#include "HidConfigContext.h"
#include "HidConfigLight.h"
#include "HidDeviceParams.h"

#include <QList>
#include <QString>

#include <functional>

// The fill-light record of a device in the registry: each update reads the record,
// changes the field(s) and writes the whole control configuration back; an unknown key
// changes nothing. GUI thread only.
class HidConfigFillLight : private HidConfigConcern {
public:
    using HidLedIndicatorType = HidConfigLight::HidLedIndicatorType;

    explicit HidConfigFillLight(const HidConfigContext& context) : HidConfigConcern(context) {}

    // Switches and effects.
    void setFillLightSwitchConfig(const QString& deviceKey, const HidLedIndicatorType& type, bool enabled);
    void setFillLightPowerOnEffectConfig(const QString& deviceKey, bool enabled);
    void setFillLightBreathingConfig(const QString& deviceKey, bool enabled);
    // Mode and brightness.
    void setFillLightModeAndBrightnessConfig(const QString& deviceKey, const RepairLightMode& mode, quint8 brightness);
    void setFillLightModeConfig(const QString& deviceKey, const RepairLightMode& mode);
    void setFillLightLimitBrightnessConfig(const QString& deviceKey, quint8 limitBrightness);
    void setFillLightBrightnessConfig(const QString& deviceKey, quint8 brightness);
    // Colours.
    void setFillLightRgbColorConfig(const QString& deviceKey, quint8 red, quint8 green, quint8 blue);
    void setFillLightPaletteColorConfig(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    void setFillLightFavoriteColorsConfig(const QString& deviceKey, const QList<HidHslColor>& colors);
    void setFillLightColorTypeConfig(const QString& deviceKey, const LightColorType& type);

private:
    // change returns false to write nothing.
    void updateFillLight(const QString& deviceKey, const std::function<bool(FillLightConfig&)>& change);
};
