#pragma once

// Device-parameter enumerations and small records of the HID command catalogue.
// Every enumeration has a fixed one-byte underlying type: values arrive from the
// device and are handed through, so a value without a named member is valid.

#include <QtGlobal>

// Working mode of a device (system family).
enum class DeviceMode : quint8 {
    Manual = 0,
    Tracking = 1,
    Privacy = 2,
};

// Charging state; 1 and 2 count as charging.
enum class ChargeSta : quint8 {};

// Power-management mode, handed through unchanged.
enum class PowerMngMode : quint8 {};

// Video coding format of the SD recorder, as the device names it.
enum class VideoFormat : quint8 {};

// Audio coding format of the SD recorder, as the device names it.
enum class AudioFormat : quint8 {};

// Recording error of the SD recorder; 1 means the card is too slow.
enum class SdRecordErrType : quint8 {
    LowSpeed = 1,
};

// Microphone pickup mode.
enum class MusicMode : quint8 {
    NoiseReduction = 1,
    Live = 2,
    Unprocessed = 3,
};

// Denoise state byte as the camera reports it (0 off, any other value on).
enum class DenoiseMode : quint8 {
    Off = 0,
    On = 1,
};

// Axis a motor command addresses.
enum class MotorType : quint8 {
    Yaw = 1,
    Pitch = 2,
    Roll = 3,
};

// Stabilisation mode of the gimbal.
enum class GimbalMode : quint8 {
    Free = 1,
    Default = 2,
    Horizontal = 3,
    Omnidirectional = 4,
};

// How fast the gimbal follows.
enum class GimbalFollowSpeed : quint8 {
    Low = 1,
    Middle = 2,
    High = 3,
};

// Mode of the power-on position and of a preset position.
enum class DefaultPosMode : quint8 {
    None = 0,
    User = 1,
};

// How the device is mounted (0 to 5); 2, 3 and 4 are side-mounted postures.
enum class DevicePostureMode : quint8 {};

// Fill-light mode.
enum class RepairLightMode : quint8 {
    Cool = 0,
    Warm = 1,
    Balanced = 2,
    Ambient = 3,
    Blue = 5,
};

// Fill-light colour type, handed through.
enum class LightColorType : quint8 {};

// One fill-light colour in HSL form.
struct HidHslColor {
    quint16 h = 0;
    quint8 s = 0;
    quint8 l = 0;
    bool operator==(const HidHslColor&) const = default;
};

// Focus and metering mode.
enum class FocusMode : quint8 {
    Center = 0,
    Face = 1,
    Custom = 2,  // carries a SquareInfo
    Average = 3, // metering only
    Spot = 4,    // metering only
};

// Area of the custom focus or metering mode, each on a 0 to 255 scale.
struct SquareInfo {
    quint8 x = 0;
    quint8 y = 0;
    quint8 w = 0;
    quint8 h = 0;
    bool operator==(const SquareInfo&) const = default;
};

// Picture flip axis or reversed pan/tilt.
enum class ReverseType : quint8 {
    Horizontal = 1,
    Vertical = 2,
    Both = 3,
    ReversePtz = 4,
};

// Object-tracking mode.
enum class ObjectTrackMode : quint8 {
    Off = 0,
    Box = 1,
    Point = 2,
};

// Target-tracking mode; 0 means no target.
enum class TargetTrackMode : quint8 {
    None = 0,
};

// Gesture of a gesture command; 0 and 1 are accepted on the wire as well.
enum class GestureType : quint8 {
    Palm = 2,
    Yes = 3,
};

// Small one-byte number used as a selector or level (sub-device, preset slot,
// Wi-Fi signal level).
enum class Order : quint8 {};
