// The fill-light record of a device: each update reads the registry's copy, changes
// its field(s) and writes the whole control configuration back.

#include "HidConfigFillLight.h"

#include "HidConfigDispatch.h"
#include "HidConfigLightColour.h"
#include "VideoDeviceManage.h"

#include <QColor>
#include <QDebug>
#include <QStringList>

using namespace hidconfig;

// Edits the stored fill-light settings of a device; the methods here send no HID request
// themselves. A setter wraps its change in a lambda, and updateFillLight finds the device, runs
// the lambda on a copy of the record and hands the result to the registry. The lambda runs before
// updateFillLight returns, which is why the setters may capture their arguments by reference.
// ambientColor, rgbColor and paletteHsl describe the colour together, so the palette and RGB
// setters write all three.
void HidConfigFillLight::updateFillLight(const QString& deviceKey, const std::function<bool(FillLightConfig&)>& change)
{
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device)
        return;
    // A device with no stored configuration, or none for the fill light, starts from default
    // values, so its first update also creates the record.
    DeviceCtrlConfig config = device->deviceCtrlConfig().value_or(DeviceCtrlConfig());
    FillLightConfig light = config.fillLightConfig.value_or(FillLightConfig());
    if (!change(light))
        return;
    // An equal record is not assigned again, but the registry call below still runs, so an update
    // that changes nothing is passed on too.
    if (!config.fillLightConfig || *config.fillLightConfig != light)
        config.fillLightConfig = light;
    context_.registry()->updateDeviceCtrlConfig(deviceKey, config);
}

void HidConfigFillLight::setFillLightSwitchConfig(const QString& deviceKey, const HidLedIndicatorType& type,
                                                  bool enabled)
{
    // Other indicator types have no field in the record, so they leave before the registry is read
    // or written.
    if (type != HidLedIndicatorType::FillLight && type != HidLedIndicatorType::AmbientLight)
        return;
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        if (type == HidLedIndicatorType::FillLight)
            light.enabled = enabled;
        else
            light.ambientEnabled = enabled;
        qInfo().noquote() << "setFillLightSwitchConfig - hidLedId:" << quint32(type)
                          << "| enabled:" << boolText(enabled);
        return true;
    });
}

void HidConfigFillLight::setFillLightBreathingConfig(const QString& deviceKey, bool enabled)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.breathingEnabled = enabled;
        qInfo().noquote() << "setFillLightBreathingConfig - breathingEnabled:" << boolText(enabled);
        return true;
    });
}

void HidConfigFillLight::setFillLightPowerOnEffectConfig(const QString& deviceKey, bool enabled)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.powerOnEffectEnabled = enabled;
        qInfo().noquote() << "setFillLightPowerOnEffectConfig - powerOnEffectEnabled:" << boolText(enabled);
        return true;
    });
}

namespace {

// Mode 4 is the ambient light in its own colour 9.
void applyLightMode(FillLightConfig& light, RepairLightMode mode)
{
    light.lightMode = quint8(mode);
    // Other modes leave ambientColor alone, so the 9 stays after mode 4 is left, until a mode 4,
    // palette or RGB update writes the field again.
    if (quint8(mode) == 4)
        light.ambientColor = 9;
}

QString hslText(quint16 h, quint8 s, quint8 l)
{
    // Plain decimal numbers joined by commas: hue 210, saturation 80 and lightness 50 give
    // "210,80,50".
    return QStringLiteral("%1,%2,%3").arg(h).arg(s).arg(l);
}

}  // namespace

void HidConfigFillLight::setFillLightModeConfig(const QString& deviceKey, const RepairLightMode& mode)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        applyLightMode(light, mode);
        return true;
    });
}

void HidConfigFillLight::setFillLightModeAndBrightnessConfig(const QString& deviceKey, const RepairLightMode& mode,
                                                             quint8 brightness)
{
    // Both fields change in one update, so the registry never holds the new mode with the old
    // brightness in between.
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        applyLightMode(light, mode);
        light.brightness = brightness;
        return true;
    });
}

void HidConfigFillLight::setFillLightBrightnessConfig(const QString& deviceKey, quint8 brightness)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.brightness = brightness;
        return true;
    });
}

void HidConfigFillLight::setFillLightLimitBrightnessConfig(const QString& deviceKey, quint8 limitBrightness)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        // The limit is stored as given: it is not compared with brightness, and a brightness
        // already above it stays as it is.
        light.limitBrightness = limitBrightness;
        return true;
    });
}

// Colours.

void HidConfigFillLight::setFillLightPaletteColorConfig(const QString& deviceKey, quint16 hue, quint8 saturation,
                                                        quint8 lightness)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.paletteHsl = hslText(hue, saturation, lightness);
        light.rgbColor = HidConfigLightColour::paletteRgbText(hue, saturation, lightness);
        // A palette colour stores the fixed value 255 here, where setFillLightRgbColorConfig
        // derives the value from the RGB parts.
        light.ambientColor = 255;
        qInfo().noquote() << "setFillLightPaletteColorConfig - HSL:" << hue << int(saturation) << int(lightness)
                          << "| rgb:" << light.rgbColor;
        return true;
    });
}

void HidConfigFillLight::setFillLightColorTypeConfig(const QString& deviceKey, const LightColorType& type)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        light.colorType = quint8(type);
        qInfo().noquote() << "setFillLightColorTypeConfig - colorType:" << int(type);
        return true;
    });
}

void HidConfigFillLight::setFillLightFavoriteColorsConfig(const QString& deviceKey, const QList<HidHslColor>& colors)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        // The new list replaces the stored one as a whole: order and duplicates are kept, and an
        // empty list clears the favourites.
        QStringList texts;
        for (const HidHslColor& c : colors)
            texts << hslText(c.h, c.s, c.l);
        light.favoriteHslColors = texts;
        qInfo().noquote() << "setFillLightFavoriteColorsConfig - colors:" << texts;
        return true;
    });
}

void HidConfigFillLight::setFillLightRgbColorConfig(const QString& deviceKey, quint8 red, quint8 green, quint8 blue)
{
    updateFillLight(deviceKey, [&](FillLightConfig& light) {
        qInfo().noquote() << "setFillLightRgbColorConfig - Input RGB:" << int(red) << int(green) << int(blue);
        light.ambientColor = quint8(lightColorFromRgb(red, green, blue));
        // QColor::name() gives lower-case "#rrggbb" text: 255, 128, 0 becomes "#ff8000".
        light.rgbColor = QColor(red, green, blue).name();
        // The palette text would still describe the colour chosen before, so it is emptied when
        // the colour comes as RGB.
        light.paletteHsl.clear();
        qInfo().noquote() << "setFillLightRgbColorConfig - ambientColor=" << int(light.ambientColor);
        return true;
    });
}
