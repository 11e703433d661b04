#pragma once

#include "DeviceControlTypes.h"

#include <QJsonObject>
#include <QObject>

// Colour setting of a camera's LED indicator.
class LedIndicatorConfig {
    Q_GADGET
    Q_PROPERTY(LightColor color MEMBER color)
public:
    LightColor color = LightColor::None;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);

    bool operator==(const LedIndicatorConfig&) const = default;
};
