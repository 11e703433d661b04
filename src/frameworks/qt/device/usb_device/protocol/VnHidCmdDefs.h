#pragma once

// Types shared by the HID framings and every command family (the head types are in
// VnHidWire.h).

#include "VnHidWire.h"

#include <QtGlobal>

#include <functional>

class UsbHidCtrl;

// Sub-device addressed by a V2 command: the top 3 bits of the type byte.
enum LibDeviceType_e : quint8 {};

// Command family: the low 5 bits of the V2 type byte.
enum LibFunctionType_e : quint8 {
    LIB_FUNC_TYPE_POWER = 0,
    LIB_FUNC_TYPE_SYSTEM = 1,
    LIB_FUNC_TYPE_INTERACTION = 2,
    LIB_FUNC_TYPE_MOTOR = 3,
    LIB_FUNC_TYPE_VIDEO = 4,
    LIB_FUNC_TYPE_AUDIO = 5,
    LIB_FUNC_TYPE_NETWORK = 6,
    LIB_FUNC_TYPE_RTC = 8,
    LIB_FUNC_TYPE_UPGRADE = 9,
    LIB_FUNC_TYPE_SDCARD = 10,
};

// Chip addressed by a targeted upgrade report (2 the CSK chip, 3 the motor controller).
enum LibHidDeviceType_e : quint8 {};

// Outcome handed to a response callback.
enum class RetType : quint8 {
    Success = 0,
    SendFail = 1,
    RecvFail = 2,
    WaitTimeout = 3,
};

// Response callbacks; the data pointer is valid only during the call.
using HidCmdCallback = std::function<void(RetType, const quint8* data, quint16 len)>;
// Interface variant with an 8-bit length, kept for single-report callers.
using HidCmdCallbackU8 = std::function<void(RetType, const quint8* data, quint8 len)>;
