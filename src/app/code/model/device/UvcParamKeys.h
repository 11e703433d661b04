#pragma once

#include "FilterModel.h"

#include <QList>

// The twelve keys that a camera's standard UVC controls serve, in key order.
inline const QList<FilterParamKey>& standardUvcParamKeys()
{
    static const QList<FilterParamKey> keys = {
        FilterParamKey::Brightness,
        FilterParamKey::Contrast,
        FilterParamKey::EV,
        FilterParamKey::Gain,
        FilterParamKey::Sharpness,
        FilterParamKey::Saturation,
        FilterParamKey::Hue,
        FilterParamKey::WhiteBalance,
        FilterParamKey::BacklightContrast,
        FilterParamKey::PowerLineFrequency,
        FilterParamKey::Zoom,
        FilterParamKey::Focus,
    };
    return keys;
}
