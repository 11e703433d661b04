#pragma once

// Small value types of device control held by the device records.

#include <QtGlobal>

// Preset light colour, 0 to 11; 255 names no colour.
enum class LightColor : quint8 {
    None = 255,
};

// HDMI output orientation.
enum class HdmiVideoDir : quint8 {
    Auto = 0,
    Rotate0 = 1,
    Rotate90 = 2,
    Rotate180 = 3,
    Rotate270 = 4,
};

// Orientation of the USB video stream.
enum class UvcVideoDir : quint8 {
    Portrait = 0,
    Landscape = 1,
};

// LED whose level a report or command carries.
enum class LedIndicatorType : quint32 {
    StatusLight = 1,
    BatteryLight = 3,
};

// Key whose single click a function is assigned to.
enum class SingleClickKeyType : quint32 {
    Power = 0,
};

// Function of a single click of the power key.
enum class SingleClickFunType : quint32 {
    None = 0,
    StartSdRecording = 1,
    ShowWifiSignalInfo = 2,
};

// Outcome of a request that a device reports later (an SD format, for instance).
enum class RequestSta : quint8 {
    Succeeded = 2,
    Failed = 3,
};

// Direction of a PTZ button: 0 and 1 pitch up and down by the step, 2 and 3 yaw by
// plus and minus the step, 4 stops all motion.
enum CloudPlatformDirect : quint8 {
    Direct_PitchPlus = 0,
    Direct_PitchMinus = 1,
    Direct_YawPlus = 2,
    Direct_YawMinus = 3,
    Direct_Stop = 4,
};
