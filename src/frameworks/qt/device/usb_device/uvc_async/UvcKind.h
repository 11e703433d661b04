#pragma once

#include <QMetaType>
#include <QtGlobal>

// The fields of a UVC request and report.

// Get or set.
enum class UvcType : quint16 {
    Get = 0,
    Set = 1,
};

// The standard controls of UvcAsyncCtrl's get/set pairs, in their order: X(name, UvcKind value).
#define VN_UVC_ASYNC_KINDS(X)   \
    X(Brightness, 1)            \
    X(Contrast, 2)              \
    X(Hue, 3)                   \
    X(Saturation, 4)            \
    X(Sharpness, 5)             \
    X(Gamma, 6)                 \
    X(ColorEnable, 7)           \
    X(WhiteBalance, 8)          \
    X(BacklightCompensation, 9) \
    X(Gain, 10)                 \
    X(PowerLineFrequency, 11)   \
    X(Pan, 12)                  \
    X(Tilt, 13)                 \
    X(Roll, 14)                 \
    X(Zoom, 15)                 \
    X(Exposure, 16)             \
    X(Iris, 17)                 \
    X(Focus, 18)

// The standard control of a request or report; 1 to 18 follow the get/set pairs of
// UvcAsyncCtrl.
enum class UvcKind : quint16 {
    None = 0,
#define VN_UVC_KIND_VALUE(Name, value) Name = value,
    VN_UVC_ASYNC_KINDS(VN_UVC_KIND_VALUE)
#undef VN_UVC_KIND_VALUE
};

// Who caused a request; copied unchanged into the report that follows it.
enum class UvcParamSource : quint8 {
    Default = 0,
    User = 1,  // a user's change
};

Q_DECLARE_METATYPE(UvcKind)
Q_DECLARE_METATYPE(UvcParamSource)
