#pragma once

// The standard image and camera controls of one USB camera.

#include "UVCParameter.h"
#include "VnUsbDevice.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// A control of the camera, by its row in the standard control table.
using UvcControlId = quint32;

class UsbUvcCtrl {
public:
    virtual ~UsbUvcCtrl() = default;
    // Whether the object can be used; always true.
    virtual bool isAvailable() = 0;

    // Gets return the control's state (result 0 when it was read, -1 when the camera or
    // the control could not be read); sets return 0 when the camera took the value, -1
    // otherwise. Callers may call from several threads.
    virtual UVCParameter getBrightness() = 0;
    virtual int setBrightness(long value, bool isAuto) = 0;
    virtual UVCParameter getContrast() = 0;
    virtual int setContrast(long value, bool isAuto) = 0;
    virtual UVCParameter getHue() = 0;
    virtual int setHue(long value, bool isAuto) = 0;
    virtual UVCParameter getSaturation() = 0;
    virtual int setSaturation(long value, bool isAuto) = 0;
    virtual UVCParameter getSharpness() = 0;
    virtual int setSharpness(long value, bool isAuto) = 0;
    virtual UVCParameter getGamma() = 0;
    virtual int setGamma(long value, bool isAuto) = 0;
    virtual UVCParameter getColorEnable() = 0;
    virtual int setColorEnable(long value, bool isAuto) = 0;
    virtual UVCParameter getWhiteBalance() = 0;
    virtual int setWhiteBalance(long value, bool isAuto) = 0;
    virtual UVCParameter getBacklightCompensation() = 0;
    virtual int setBacklightCompensation(long value, bool isAuto) = 0;
    virtual UVCParameter getGain() = 0;
    virtual int setGain(long value, bool isAuto) = 0;
    virtual UVCParameter getPowerLineFrequency() = 0;
    virtual int setPowerLineFrequency(long value, bool isAuto) = 0;
    virtual UVCParameter getPan() = 0;
    virtual int setPan(long value, bool isAuto) = 0;
    virtual UVCParameter getTilt() = 0;
    virtual int setTilt(long value, bool isAuto) = 0;
    virtual UVCParameter getRoll() = 0;
    virtual int setRoll(long value, bool isAuto) = 0;
    virtual UVCParameter getZoom() = 0;
    virtual int setZoom(long value, bool isAuto) = 0;
    virtual UVCParameter getExposure() = 0;
    virtual int setExposure(long value, bool isAuto) = 0;
    virtual UVCParameter getIris() = 0;
    virtual int setIris(long value, bool isAuto) = 0;
    virtual UVCParameter getFocus() = 0;
    virtual int setFocus(long value, bool isAuto) = 0;
    virtual int cameraReset() = 0;

    // The function gets the changed control, on a thread of the platform layer.
    virtual void setControlChangeCallback(std::function<void(UvcControlId)> callback) = 0;
    virtual bool isSystemChangeMonitorSupported() = 0;
};

class UsbUvcCtrlFactory {
public:
    // A control object for the camera; never fails and never writes error (whether the
    // camera answers is known at the first call).
    static std::shared_ptr<UsbUvcCtrl> createOne(const VnUsbDevice& device, long* error);
};
