#pragma once

#include "DeviceType.h"
#include "VnInstalled.h"

#include <QHash>
#include <QList>

// Named capability bits of a model.
enum DeviceCapability : quint64 {
    CAP_DEVICE_MODE = 1ull << 3,
    CAP_CLOUD_CONTROL = 1ull << 4,
    CAP_PRESET_POS = 1ull << 5,
    CAP_FOCUS = 1ull << 6,
    CAP_METER = 1ull << 7,
    CAP_UVC_PARAM = 1ull << 8,
    CAP_UVC_ADVANCE = 1ull << 9,
    CAP_ANTI_FLICKER = 1ull << 10,
    CAP_HDR = 1ull << 11,
    CAP_EFFECTS_RESTORE = 1ull << 12,
    CAP_DEVICE_LIGHT = 1ull << 13,
    CAP_AUTO_PRIVACY = 1ull << 14,
    CAP_GESTURE_CONTROL = 1ull << 15,
    CAP_AUTO_ROTATE = 1ull << 16,
    CAP_UNION_REMOTE = 1ull << 17,
    CAP_AUDIO_MODE = 1ull << 18,
    CAP_MIC_WIRED = 1ull << 19,
    CAP_MIC_WIRELESS = 1ull << 20,
    CAP_SD_RECORDING = 1ull << 21,
    CAP_AUTO_POWER_OFF = 1ull << 22,
    CAP_POWER_ON_WHEN_USB = 1ull << 23,
    CAP_LED_BRIGHTNESS = 1ull << 24,
    CAP_SINGLE_CLICK_POWER = 1ull << 25,
    CAP_WIRED_STATUS = 1ull << 26,
    CAP_DEVICE_INFO = 1ull << 27,
    CAP_WIFI_INFO = 1ull << 28,
    CAP_SD_INFO = 1ull << 29,
    CAP_DEVICE_REMOVE = 1ull << 30,
    CAP_UVC_EXT_LOCK = 1ull << 31,
    CAP_FOCUS_MODE = 1ull << 33,
    CAP_ANTI_FLICKER_AUTO = 1ull << 34,
    CAP_VIRTUAL_PTZ = 1ull << 37,
    CAP_DEVICE_ALIAS = 1ull << 38,
    CAP_MULTI_SPECTRAL = 1ull << 39,
    CAP_HDMI_OUTPUT = 1ull << 40,
    CAP_UVC_VIDEO_DIR = 1ull << 41,
    CAP_ZOOM_PARAM = 1ull << 42,
    CAP_WB_FINE_TUNE = 1ull << 43,
    CAP_HDR_FPS_LIMITED = 1ull << 44,
    CAP_TRACK_EVERYTHING = 1ull << 45,
    CAP_ROLL_AXIS = 1ull << 46,
    CAP_STABILIZATION = 1ull << 47,
    CAP_LOW_LIGHT = 1ull << 48,
    CAP_GESTURE_YES = 1ull << 50,
    CAP_POWER_ON_POS = 1ull << 51,
    CAP_VIDEO_FILTER_INTENSITY = 1ull << 52,
    CAP_MOTOR_SOFT_LIMIT = 1ull << 53,
    CAP_MOTOR_ENABLE = 1ull << 54,
    CAP_NO_GAIN = 1ull << 55,
    CAP_FOLLOW_DEVICE_EV_WB = 1ull << 56,
};

// How a mask is matched: MatchAny needs one common bit; any other value all bits.
enum CapabilityMatchMode : qint32 {
    MatchAll = 0,
    MatchAny = 1,
};

// Capability mask per model. Immutable after construction; read from any thread.
// Mapped product ids are answered with their template's mask.
class DeviceCapabilityConfig {
public:
    // The process's table: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static DeviceCapabilityConfig* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<DeviceCapabilityConfig>& installed();

    DeviceCapabilityConfig();

    quint64 getCapabilities(DeviceType type) const;
    bool hasCapability(DeviceType type, DeviceCapability cap) const;
    bool hasAnyCapability(DeviceType type, quint64 mask) const;
    bool hasAllCapabilities(DeviceType type, quint64 mask) const;
    bool matchCapabilities(DeviceType type, quint64 mask, CapabilityMatchMode mode) const;
    QList<DeviceType> getDevicesWithCapability(DeviceCapability cap) const;
    QList<DeviceType> getDevicesMatchingCapabilities(quint64 mask, CapabilityMatchMode mode) const;

private:
    void initCapabilities();

    QHash<DeviceType, quint64> capabilities_;
};
