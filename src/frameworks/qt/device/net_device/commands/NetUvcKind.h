#pragma once

// Kind of a network image parameter, as the camera's image replies carry it.
enum class NetUvcKind : int {
    Brightness = 1,
    Contrast = 2,
    Hue = 3,
    Saturation = 4,
    Sharpness = 5,
    WhiteBalanceMode = 6,
    WhiteBalance = 7,
    BacklightCompensation = 8,
    Gain = 9,
    PowerLineFrequency = 10,
    ExposureMode = 11,
    ExposureTime = 12,
};
