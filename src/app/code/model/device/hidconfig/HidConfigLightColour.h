#pragma once

#include "DeviceControlTypes.h"
#include "HidConfigContext.h"
#include "HidConfigLight.h"
#include "HidDeviceParams.h"
#include "LightColorTables.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class UsbHidCtrl;

// Fill-light and LED colours: preset colours through the two preset tables, raw RGB, the
// palette colour, the colour type and the favourites the device keeps. GUI thread only.
class HidConfigLightColour : private HidConfigConcern {
public:
    using LightId = HidConfigLight::LightId;

    // The current preset table when useCurrent, else the legacy one.
    static const LightColorRgbMap& getPresetLightColorRgbMap(bool useCurrent);
    static QString paletteRgbText(quint16 hue, quint8 saturation, quint8 lightness);

    explicit HidConfigLightColour(const HidConfigContext& context) : HidConfigConcern(context) {}

    void setUseNewPresetRgbSource(std::function<bool()> source);
    void sendGetLightRgbColor(const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, const LightId& id);
    void sendSetLightRgbColor(const QString& deviceKey, const LightId& id, const LightColor& color);
    void sendSetLightRgbColorRaw(const QString& deviceKey, const LightId& id, quint8 red, quint8 green, quint8 blue);
    void sendSetLightPaletteColor(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    void ensureLightColorType(const QString& deviceKey, const LightColorType& type);
    void sendSaveLightFavoriteColor(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    void sendDeleteLightFavoriteColor(const QString& deviceKey, quint16 hue, quint8 saturation, quint8 lightness);
    // True when it knew the head.
    bool dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length,
                       DeviceType type, const std::shared_ptr<UsbHidCtrl>& ctrl);

private:
    // Source of the developer flag "orvellxUseNewPresetRgb"; AppConfig's when empty.
    std::function<bool()> useNewPresetRgb_;
};
