#pragma once

#include "DeviceCtrlConfig.h"
#include "DeviceType.h"
#include "ListItemConfig.h"
#include "PtzDeviceContext.h"
#include "VideoDeviceInfo.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The fill light of the light-equipped cameras: option lists by model and firmware,
// the state the pages highlight, brightness ranges, palette colours and favourites.
// GUI thread only.
class PtzFillLight : private PtzFeature {
public:
    static constexpr int kFillLightFavoriteColorsMax = 7;

    using List = QList<ListItemConfig*>;

    // The models with a fill light.
    static bool isFillLightCapableDevice(DeviceType type);
    static bool isOrvelLXDevice(DeviceType type);
    // Whether a light's firmware is newer than "1.0.22" (a leading "v" is not part of the number).
    static bool checkOrvelLightNewFirmware(const QString& version);
    // The light's colour text "H,S,L" (hue 0..360, saturation and lightness 0..100).
    static QString quantizeColorToHslStr(const QColor& color);
    // Reads "H,S,L"; the numbers are written whenever there are three parts, valid or not.
    static bool parseHslStr(const QString& text, int& h, int& s, int& l);

    explicit PtzFillLight(const PtzDeviceContext& context);
    ~PtzFillLight();

    List fillLightColorTempOptions() const { return fillLightColorTempOptions_; }
    List fillLightAmbientColorOptions() const { return fillLightAmbientColorOptions_; }
    List morrinLightColorOptions() const { return morrinLightColorOptions_; }
    void setFillLightColorTempOptions(const List& v);
    void setFillLightAmbientColorOptions(const List& v);
    void setMorrinLightColorOptions(const List& v);
    bool fillLightShowAmbientColors() const { return fillLightShowAmbientColors_; }
    int fillLightHighlightedMode() const { return fillLightHighlightedMode_; }
    bool fillLightBreathingActive() const { return fillLightBreathingActive_; }
    void setFillLightShowAmbientColors(bool v);
    void setFillLightHighlightedMode(int v);
    void setFillLightBreathingActive(bool v);

    void changeFillLightEnabled(QString deviceKey, bool enabled);
    void changeFillLightColorTemp(QString deviceKey, int colorTemp);
    void changeFillLightAmbientEnabled(QString deviceKey, bool enabled);
    void changeFillLightAmbientColor(QString deviceKey, int color);
    void changeFillLightBrightness(QString deviceKey, int brightness, int colorTemp);
    QVariantMap getFillLightBrightnessRange(int colorTemp) const;
    void changeFillLightPaletteHsl(QString deviceKey, QString hslStr);
    void changeFillLightBreathingEnabled(QString deviceKey, bool enabled);
    void changeFillLightPowerOnEffectEnabled(QString deviceKey, bool enabled);
    bool addFillLightFavoriteColor(QString hexColor);
    QString getFillLightFavoriteUiColor(QString hslStr) const;
    void removeFillLightFavoriteColor(QString hslStr);

    // The breathing switch sent again to a light that keeps it on.
    void resendBreathingIfEnabled(QString deviceKey);

    // The lists and the highlighted state of the device's model and firmware.
    void updateFillLightOptionsForDevice(QString deviceKey);
    // The highlighted state follows a new control record of a light model.
    void followFillLightState(const VideoDeviceInfo& device, const std::optional<DeviceCtrlConfig>& config);
    void updateFillLightUIState(int lightMode, bool breathingEnabled);
    void initFillLightColorTempOptions(bool newFirmware);
    void initOrvelLXLightModeOptions();
    void initFillLightAmbientColorOptions(bool newFirmware);
    void initMorrinLightColorOptions();

private:
    using Setter = void (PtzFillLight::*)(const List&);
    // Deletes the old items at once, after the new list is published.
    void replaceLightList(const List& current, Setter setter, List next);

    List fillLightColorTempOptions_;
    List fillLightAmbientColorOptions_;
    List morrinLightColorOptions_;
    bool fillLightShowAmbientColors_ = false;
    int fillLightHighlightedMode_ = 0;
    bool fillLightBreathingActive_ = false;
    bool orvelLightNewFirmware_ = false;
};
