#pragma once

// The rows of the UVC control table: X(group, ending, name, unit kind, unit-id key,
// selector, type string, availability bit). Rows 0 to 38 are the standard camera-terminal
// and processing-unit controls; the extension unit's commands follow.

#define VN_UVC_STANDARD_ROWS(X)                                                                                        \
    X(TerminalControl, ScanningMode, "scanning-mode", CameraTerminal, kUvcInputTerminalIdKey, 0x01, "{B}", 0)          \
    X(TerminalControl, AutoExposureMode, "auto-exposure-mode", CameraTerminal, kUvcInputTerminalIdKey, 0x02, "{M1}",   \
      1)                                                                                                               \
    X(TerminalControl, AutoExposurePriority, "auto-exposure-priority", CameraTerminal, kUvcInputTerminalIdKey, 0x03,   \
      "{U1}", 2)                                                                                                       \
    X(TerminalControl, ExposureTimeAbsolute, "exposure-time-abs", CameraTerminal, kUvcInputTerminalIdKey, 0x04,        \
      "{U4}", 3)                                                                                                       \
    X(TerminalControl, ExposureTimeRelative, "exposure-time-rel", CameraTerminal, kUvcInputTerminalIdKey, 0x05,        \
      "{S1}", 4)                                                                                                       \
    X(TerminalControl, FocusAbsolute, "focus-abs", CameraTerminal, kUvcInputTerminalIdKey, 0x06, "{U2}", 5)            \
    X(TerminalControl, FocusRelative, "focus-rel", CameraTerminal, kUvcInputTerminalIdKey, 0x07,                       \
      "{S1 focus-relative; U1 focus-speed}", 6)                                                                        \
    X(TerminalControl, AutoFocus, "auto-focus", CameraTerminal, kUvcInputTerminalIdKey, 0x08, "{B}", 17)               \
    X(TerminalControl, IrisAbsolute, "iris-abs", CameraTerminal, kUvcInputTerminalIdKey, 0x09, "{U2}", 7)              \
    X(TerminalControl, IrisRelative, "iris-rel", CameraTerminal, kUvcInputTerminalIdKey, 0x0A, "{S1}", 8)              \
    X(TerminalControl, ZoomAbsolute, "zoom-abs", CameraTerminal, kUvcInputTerminalIdKey, 0x0B, "{U2}", 9)              \
    X(TerminalControl, ZoomRelative, "zoom-rel", CameraTerminal, kUvcInputTerminalIdKey, 0x0C,                         \
      "{S1 zoom; B digital-zoom; U1 speed}", 10)                                                                       \
    X(TerminalControl, PanTiltAbsolute, "pan-tilt-abs", CameraTerminal, kUvcInputTerminalIdKey, 0x0D,                  \
      "{S4 pan; S4 tilt}", 11)                                                                                         \
    X(TerminalControl, PanTiltRelative, "pan-tilt-rel", CameraTerminal, kUvcInputTerminalIdKey, 0x0E,                  \
      "{S1 pan-relative; U1 pan-speed; S1 tilt-relative; U1 tilt-speed}", 12)                                          \
    X(TerminalControl, RollAbsolute, "roll-abs", CameraTerminal, kUvcInputTerminalIdKey, 0x0F, "{S2}", 13)             \
    X(TerminalControl, RollRelative, "roll-rel", CameraTerminal, kUvcInputTerminalIdKey, 0x10,                         \
      "{S1 roll-relative; U1 roll-speed}", 14)                                                                         \
    X(TerminalControl, Privacy, "privacy", CameraTerminal, kUvcInputTerminalIdKey, 0x11, "{B}", 18)                    \
    X(TerminalControl, FocusSimple, "focus-simple", CameraTerminal, kUvcInputTerminalIdKey, 0x12, "{U1}", 19)          \
    X(TerminalControl, Window, "window", CameraTerminal, kUvcInputTerminalIdKey, 0x13,                                 \
      "{U2 window-top; U2 window-left; U2 window-bottom; U2 window-right; U2 num-steps; M2 num-steps-units}", 20)      \
    X(TerminalControl, RegionOfInterest, "region-of-interest", CameraTerminal, kUvcInputTerminalIdKey, 0x14,           \
      "{U2 roi-top; U2 roi-left; U2 roi-bottom; U2 roi-right; M2 auto-controls}", 21)                                  \
    X(ProcessingUnitControl, BacklightCompensation, "backlight-compensation", ProcessingUnit, kUvcProcessingUnitIdKey, \
      0x01, "{U2}", 8)                                                                                                 \
    X(ProcessingUnitControl, Brightness, "brightness", ProcessingUnit, kUvcProcessingUnitIdKey, 0x02, "{S2}", 0)       \
    X(ProcessingUnitControl, Contrast, "contrast", ProcessingUnit, kUvcProcessingUnitIdKey, 0x03, "{U2}", 1)           \
    X(ProcessingUnitControl, Gain, "gain", ProcessingUnit, kUvcProcessingUnitIdKey, 0x04, "{U2}", 9)                   \
    X(ProcessingUnitControl, PowerLineFrequency, "power-line-frequency", ProcessingUnit, kUvcProcessingUnitIdKey,      \
      0x05, "{U1}", 10)                                                                                                \
    X(ProcessingUnitControl, Hue, "hue", ProcessingUnit, kUvcProcessingUnitIdKey, 0x06, "{S2}", 2)                     \
    X(ProcessingUnitControl, Saturation, "saturation", ProcessingUnit, kUvcProcessingUnitIdKey, 0x07, "{U2}", 3)       \
    X(ProcessingUnitControl, Sharpness, "sharpness", ProcessingUnit, kUvcProcessingUnitIdKey, 0x08, "{U2}", 4)         \
    X(ProcessingUnitControl, Gamma, "gamma", ProcessingUnit, kUvcProcessingUnitIdKey, 0x09, "{U2}", 5)                 \
    X(ProcessingUnitControl, WhiteBalanceTemperature, "white-balance-temp", ProcessingUnit, kUvcProcessingUnitIdKey,   \
      0x0A, "{U2}", 6)                                                                                                 \
    X(ProcessingUnitControl, AutoWhiteBalanceTemperature, "auto-white-balance-temp", ProcessingUnit,                   \
      kUvcProcessingUnitIdKey, 0x0B, "{B}", 12)                                                                        \
    X(ProcessingUnitControl, WhiteBalanceComponent, "white-balance-component", ProcessingUnit,                         \
      kUvcProcessingUnitIdKey, 0x0C, "{U2 blue; U2 red}", 7)                                                           \
    X(ProcessingUnitControl, AutoWhiteBalanceComponent, "auto-white-balance-component", ProcessingUnit,                \
      kUvcProcessingUnitIdKey, 0x0D, "{B}", 13)                                                                        \
    X(ProcessingUnitControl, DigitalMultiplier, "digital-multiplier", ProcessingUnit, kUvcProcessingUnitIdKey, 0x0E,   \
      "{U2}", 14)                                                                                                      \
    X(ProcessingUnitControl, DigitalMultiplierLimit, "digital-multiplier-limit", ProcessingUnit,                       \
      kUvcProcessingUnitIdKey, 0x0F, "{U2}", 15)                                                                       \
    X(ProcessingUnitControl, AutoHue, "auto-hue", ProcessingUnit, kUvcProcessingUnitIdKey, 0x10, "{B}", 11)            \
    X(ProcessingUnitControl, AnalogVideoStandard, "analog-video-standard", ProcessingUnit, kUvcProcessingUnitIdKey,    \
      0x11, "{U1}", 16)                                                                                                \
    X(ProcessingUnitControl, AnalogLockStatus, "analog-lock-status", ProcessingUnit, kUvcProcessingUnitIdKey, 0x12,    \
      "{U1}", 17)                                                                                                      \
    X(ProcessingUnitControl, AutoContrast, "auto-contrast", ProcessingUnit, kUvcProcessingUnitIdKey, 0x13, "{U1}", 18)

#define VN_UVC_EXTENSION_ROWS(X)                                                                            \
    X(ExtensionCmd, Start, "start", ExtensionUnit, kUvcExtensionCmdIdKey, 0x01, "{U1}", 1)                  \
    X(ExtensionCmd, Check, "check", ExtensionUnit, kUvcExtensionCmdIdKey, 0x02, "{U1}", 2)                  \
    X(ExtensionCmd, Ver, "ver", ExtensionUnit, kUvcExtensionCmdIdKey, 0x03, "{U2}", 3)                      \
    X(ExtensionCmd, DataStart, "data_start", ExtensionUnit, kUvcExtensionCmdIdKey, 0x04, "{U2}", 4)         \
    X(ExtensionCmd, DataAddrInfo, "data_addr_info", ExtensionUnit, kUvcExtensionCmdIdKey, 0x05, "{U10}", 5) \
    X(ExtensionCmd, DatData, "dat_data", ExtensionUnit, kUvcExtensionCmdIdKey, 0x06, "{U2}", 6)             \
    X(ExtensionCmd, DatCrc, "dat_crc", ExtensionUnit, kUvcExtensionCmdIdKey, 0x07, "{U1}", 7)               \
    X(ExtensionCmd, DatStop, "dat_stop", ExtensionUnit, kUvcExtensionCmdIdKey, 0x08, "{U1}", 8)             \
    X(ExtensionCmd, GetPackUnitLength, "packet_unit", ExtensionUnit, kUvcExtensionCmdIdKey, 0x09, "{U2}", 9)
