#include "LedIndicatorConfig.h"

#include "JsonRead.h"

QJsonObject LedIndicatorConfig::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("color"), int(color));
    return o;
}

void LedIndicatorConfig::fromJson(const QJsonObject& o)
{
    if (o.contains(QLatin1String("color"))) {
        color = static_cast<LightColor>(vn::json::toInt32OrZero(o.value(QLatin1String("color"))) & 0xFF);
    }
}
