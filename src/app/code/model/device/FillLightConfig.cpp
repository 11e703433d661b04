#include "FillLightConfig.h"

#include "JsonRead.h"

QJsonObject FillLightConfig::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("enabled"), enabled);
    o.insert(QStringLiteral("lightMode"), int(lightMode));
    o.insert(QStringLiteral("ambientEnabled"), ambientEnabled);
    o.insert(QStringLiteral("ambientColor"), int(ambientColor));
    o.insert(QStringLiteral("brightness"), int(brightness));
    o.insert(QStringLiteral("limitBrightness"), int(limitBrightness));
    o.insert(QStringLiteral("rgbColor"), rgbColor);
    o.insert(QStringLiteral("breathingEnabled"), breathingEnabled);
    o.insert(QStringLiteral("colorType"), int(colorType));
    o.insert(QStringLiteral("paletteHsl"), paletteHsl);
    o.insert(QStringLiteral("favoriteHslColors"), QJsonArray::fromStringList(favoriteHslColors));
    o.insert(QStringLiteral("powerOnEffectEnabled"), powerOnEffectEnabled);
    return o;
}

void FillLightConfig::fromJson(const QJsonObject& o)
{
    auto flag = [&o](const char* key, bool& out) {
        if (o.contains(QLatin1String(key))) {
            out = o.value(QLatin1String(key)).toBool(false);
        }
    };
    auto byte = [&o](const char* key, quint8& out) {
        if (o.contains(QLatin1String(key))) {
            out = static_cast<quint8>(vn::json::toInt32OrZero(o.value(QLatin1String(key))) & 0xFF);
        }
    };
    auto text = [&o](const char* key, QString& out) {
        if (o.contains(QLatin1String(key))) {
            out = o.value(QLatin1String(key)).toString();
        }
    };
    flag("enabled", enabled);
    byte("lightMode", lightMode);
    flag("ambientEnabled", ambientEnabled);
    byte("ambientColor", ambientColor);
    byte("brightness", brightness);
    byte("limitBrightness", limitBrightness);
    text("rgbColor", rgbColor);
    flag("breathingEnabled", breathingEnabled);
    byte("colorType", colorType);
    text("paletteHsl", paletteHsl);
    if (o.contains(QLatin1String("favoriteHslColors"))) {
        favoriteHslColors.clear();
        for (const QJsonValue& v : o.value(QLatin1String("favoriteHslColors")).toArray()) {
            favoriteHslColors.append(v.toString());
        }
    }
    flag("powerOnEffectEnabled", powerOnEffectEnabled);
}
