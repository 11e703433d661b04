#pragma once

// Device-parameter enumerations and small records of the HID command catalogue.
// Every enumeration has a fixed one-byte underlying type: values arrive from the
// device and are handed through, so a value without a named member is valid.

#include <QString>
#include <QtGlobal>

// Working mode of a device (system family).
enum class DeviceMode : quint8 {
    Manual = 0,
    Tracking = 1,
    Privacy = 2,
};

// Charging state; 1 and 2 count as charging.
enum class ChargeSta : quint8 {};

// Upgrade state of a device, handed through unchanged.
enum class DeviceUpgSta : quint8 {};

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

// Capacity of an SD card as the card-information reply carries it.
struct SdInfo {
    quint8 mounted = 0;  // non-zero when a card is mounted
    quint8 spare = 0;
    quint64 total = 0;   // bytes
    quint64 used = 0;    // bytes
    bool operator==(const SdInfo&) const = default;
};

// Recording parameters of the SD recorder (16 bytes on the wire, in this order).
struct SdRecordInfo {
    quint8 audioFormat = 0;
    quint8 audioChannels = 0;
    quint32 audioBitrate = 0;
    quint16 width = 0;
    quint16 height = 0;
    quint32 videoBitrate = 0;
    quint8 fps = 0;
    quint8 videoFormat = 0;
    bool operator==(const SdRecordInfo&) const = default;
};

// One supported video format (SD recorder list and UVC video-parameter list).
struct SupportVideoParam {
    quint16 width = 0;
    quint16 height = 0;
    quint8 fps = 0;
    quint32 bitrate = 0;
    quint32 format = 0;
    bool operator==(const SupportVideoParam&) const = default;
};

// One network of the camera's Wi-Fi scan list.
struct ScanWifiInfo {
    quint8 reserved0[2] = {};
    quint8 rssi = 0;       // signal strength 0 to 255
    quint8 encrypt = 0;    // non-zero when encrypted
    quint8 reserved1[3] = {};
    quint8 bssid[6] = {};
    quint8 ssidLen = 0;    // at most 32
    quint8 ssid[32] = {};
};

// Station (client) state of the camera's Wi-Fi.
struct NetStaInfo {
    quint8 state = 0;
    quint8 rssi = 0;
    quint8 reserved[2] = {};
    quint8 mac[6] = {};
    quint8 ssidLen = 0;    // at most 32
    quint8 ssid[32] = {};
};

// Result of a Wi-Fi connect request; any value other than 0 is a failure.
enum class WifiConnType : quint8 {
    Connected = 0,
};

// Stream-push parameters (21 bytes on the wire) and the push URL.
struct StartStreamPushInfo {
    quint8 pushField1 = 0;
    quint8 pushField2 = 0;
    quint32 pushField3 = 0;
    quint16 pushField4 = 0;
    quint16 pushField5 = 0;
    quint8 pushField6 = 0;
    quint8 pushField7 = 0;
    quint32 pushField8 = 0;
    quint8 pushField9 = 0;
    quint32 pushField10 = 0;
    QString url;
    bool operator==(const StartStreamPushInfo&) const = default;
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

// One supported zoom configuration of the UVC stream.
struct SupportZoomParam {
    quint16 width = 0;
    quint16 height = 0;
    quint8 fps = 0;       // 30 or 60
    quint32 extra = 0;
    quint16 minZoom = 0;
    quint16 maxZoom = 0;  // zoom is available when minZoom < maxZoom
    quint8 zoomKind = 0;
    bool operator==(const SupportZoomParam&) const = default;
};

// Picture flip axis or reversed pan/tilt.
enum class ReverseType : quint8 {
    Horizontal = 1,
    Vertical = 2,
    Both = 3,
    ReversePtz = 4,
};

// Flip selector of the legacy protocol; valid values 1 to 3.
enum class FlipType : quint8 {
    Horizontal = 1,
    Vertical = 2,
    Both = 3,
};

// Object-tracking mode (3 is accepted on the wire as well).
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
