#pragma once

#include <QMetaType>
#include <QtGlobal>

// The fields of a UVC request and report.

// Get or set.
enum class UvcType : quint16 {
    Get = 0,
    Set = 1,
};

// The standard control of a request or report; 1 to 18 follow the get/set pairs of
// UvcAsyncCtrl.
enum class UvcKind : quint16 {
    None = 0,
    Brightness = 1,
    Contrast = 2,
    Hue = 3,
    Saturation = 4,
    Sharpness = 5,
    Gamma = 6,
    ColorEnable = 7,
    WhiteBalance = 8,
    BacklightCompensation = 9,
    Gain = 10,
    PowerLineFrequency = 11,
    Pan = 12,
    Tilt = 13,
    Roll = 14,
    Zoom = 15,
    Exposure = 16,
    Iris = 17,
    Focus = 18,
};

// Who caused a request; copied unchanged into the report that follows it.
enum class UvcParamSource : quint8 {
    Default = 0,
    User = 1,  // a user's change
};

Q_DECLARE_METATYPE(UvcKind)
Q_DECLARE_METATYPE(UvcParamSource)
